# Windows: the DLLs the program, its network module, the tools and the tests load, copied beside
# them into the tree's bin/ and installed beside the program, with the Qt plugins they use in
# the sub-folders Qt looks for beside the program. Windows looks for a program's libraries in
# its own folder, and the program allows no other folder but the system's (it never takes a
# DLL from the current folder or PATH), so the tree runs as it is installed.
if(NOT WIN32)
    return()
endif()

# The cross compiler's own run-time libraries.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
        find_file(found ${runtime} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
                  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    endif()
    list(APPEND kestal_compiler_runtime "${found}")
    unset(found CACHE)
endforeach()

# The libraries of the Windows prefix, named by their imported targets where those name the
# DLL itself, by file otherwise (FindOpenSSL and FindPNG know only the import libraries).
get_filename_component(kestal_prefix_bin "${CURL_DIR}/../../../bin" ABSOLUTE)
set(kestal_libraries
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:CURL::libcurl> ${kestal_prefix_bin}/libcrypto-3-x64.dll
    ${kestal_prefix_bin}/libssl-3-x64.dll ${kestal_prefix_bin}/libpng16.dll
    ${kestal_compiler_runtime})
# What the program needs of Qt's plugins: the windows platform (the offscreen one serves the
# tests) and the style of the desktop's own controls.
set(kestal_platform_plugins $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(kestal_style_plugins $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)

set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(kestal_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kestal_libraries}
            $<TARGET_FILE:Qt6::Test> ${bin}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kestal_platform_plugins}
            $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${bin}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kestal_style_plugins} ${bin}/styles
    COMMENT "Copying the DLLs and Qt plugins beside the programs"
    VERBATIM)

install(FILES ${kestal_libraries} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${kestal_platform_plugins} DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES ${kestal_style_plugins} DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
