# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged, before they
# are archived: every folder of the package gets mode 0755, whatever the umask of whoever
# builds it.
#
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS asks for that mode already, but CMake 3.25
# makes the folders with mkdir, which takes away whatever the umask forbids: under a umask
# of 077 they would still be 0700, and the installed program out of reach of every user but
# root. Files are not concerned: install() sets their modes itself.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(kestal_debian_folder_modes)
    file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    set(folders "")
    foreach(path IN LISTS staged)
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            list(APPEND folders "${path}")
        endif()
    endforeach()
    if(folders)
        file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endfunction()
kestal_debian_folder_modes()

cmake_policy(POP)
