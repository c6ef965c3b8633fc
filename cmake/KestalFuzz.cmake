# libFuzzer targets (fuzz/). The whole tree is instrumented for coverage and built with
# AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzzers see into the
# libraries they link and every fault stops the run; only the targets link libFuzzer's main.
option(KESTAL_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(KESTAL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KESTAL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(KESTAL_SANITIZE)
        message(FATAL_ERROR "KESTAL_FUZZ already builds with the sanitizers; leave KESTAL_SANITIZE off")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
