# Our own targets build with these warnings; third-party headers come in as system
# includes so their warnings never count. Warnings are errors only when asked for
# (scripts/build and CI do), so a packager's plain build never fails on a new compiler's
# new warning.
option(KESTAL_WERROR "Treat warnings of our own code as errors" OFF)

function(kestal_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
        $<$<BOOL:${KESTAL_WERROR}>:-Werror>)
endfunction()
