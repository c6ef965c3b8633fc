# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged, before they
# are archived: strips the program and the network module the way Debian's dh_strip strips
# the binaries of its own packages. Besides the symbols and the debug information, that takes
# away the .comment section (the compiler's version, once per object file linked in) and
# the .note section, which nothing reads at run time; the build id note stays.
#   executables     strip --remove-section=.comment --remove-section=.note
#   shared objects  the same and --strip-unneeded: their dynamic symbols are what they are for
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(kestal_debian_strip)
    if(NOT CPACK_KESTAL_STRIP)
        message(FATAL_ERROR "debian_strip.cmake: no strip program (CMAKE_STRIP) was found")
    endif()
    file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(path IN LISTS staged)
        if(IS_SYMLINK "${path}")
            continue()
        endif()
        file(READ "${path}" magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            continue()
        endif()
        set(options --remove-section=.comment --remove-section=.note)
        get_filename_component(name "${path}" NAME)
        if(name MATCHES "\\.so(\\.|$)")
            list(APPEND options --strip-unneeded)
        endif()
        execute_process(COMMAND "${CPACK_KESTAL_STRIP}" ${options} "${path}"
                        RESULT_VARIABLE result ERROR_VARIABLE errors)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Stripping ${path} failed:\n${errors}")
        endif()
    endforeach()
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
    kestal_debian_strip()
endif()

cmake_policy(POP)
