# ThreadSanitizer for the whole tree (third build of scripts/test). It cannot be combined
# with AddressSanitizer: the two runtimes claim the same address space.
option(KESTAL_TSAN "Build with ThreadSanitizer" OFF)
if(KESTAL_TSAN)
    if(KESTAL_SANITIZE)
        message(FATAL_ERROR "KESTAL_TSAN and KESTAL_SANITIZE cannot be on in the same tree")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    # The reports that lie wholly inside Qt or the C library, each with its reason.
    set(KESTAL_TSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/tsan.supp)
    # Any report fails the program that made it, so that CI catches a new race.
    set(KESTAL_TSAN_OPTIONS
        "TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${KESTAL_TSAN_SUPPRESSIONS}")
endif()
