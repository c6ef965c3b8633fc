#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property stops the run like a crash, so that libFuzzer keeps the input that
// broke it; the message says which property it was.
#define FUZZ_CHECK(condition, property)                                                            \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", property, __FILE__, __LINE__);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
