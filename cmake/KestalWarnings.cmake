# Our own targets build with warnings as errors; third-party headers come in as
# system includes so their warnings never break the build.
function(kestal_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
        -Werror)
endfunction()
