# kestal_version_resource(<target> <description> [ICON <file>]): gives a Windows binary the
# project's version resource (packaging/windows/version.rc.in), and the program its icon.
# Nothing elsewhere.
function(kestal_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(V "" "ICON" "" ${ARGN})
    get_target_property(type ${target} TYPE)
    set(KESTAL_RC_DESCRIPTION "${description}")
    set(KESTAL_RC_NAME ${target})
    set(KESTAL_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
    if(type STREQUAL "EXECUTABLE")
        set(KESTAL_RC_FILE_TYPE VFT_APP)
    else()
        set(KESTAL_RC_FILE_TYPE VFT_DLL)
    endif()
    set(KESTAL_RC_ICON "")
    if(V_ICON)
        set(KESTAL_RC_ICON "1 ICON \"${V_ICON}\"")
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/version.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in @ONLY)
    # The file name is known once the target is generated.
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc
         INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()
