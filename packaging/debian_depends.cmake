# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged, before they
# are archived. It sets the Depends field: the libraries that the staged programs and the
# module link, as dpkg-shlibdeps reads them from the binaries, merged with the dependencies
# stated in CPACK_DEBIAN_PACKAGE_DEPENDS the way dpkg-gencontrol merges ${shlibs:Depends}
# with those of a debian/control: one entry per package, with the strictest version.
#
# CPack can run dpkg-shlibdeps itself (CPACK_DEBIAN_PACKAGE_SHLIBDEPS), but not as this
# package needs it. CMake 3.25 then also gives the package postinst and postrm scripts that
# run ldconfig whenever a shared object lies in /usr/lib or a folder right below it, which
# the network module in /usr/lib/kestal, opened by its whole path, has no use for; and it
# appends what it finds to the stated dependencies as it is, so that a minimum version
# stated for a library would stand beside the one read from the binary.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(kestal_debian_depends)
    find_program(KESTAL_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
    find_program(KESTAL_PERL perl REQUIRED)

    file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
    set(binaries "")
    foreach(path IN LISTS staged)
        if(NOT IS_SYMLINK "${path}")
            file(READ "${path}" magic LIMIT 4 HEX)
            if(magic STREQUAL "7f454c46")
                list(APPEND binaries "${path}")
            endif()
        endif()
    endforeach()

    set(found "")
    if(binaries)
        # dpkg-shlibdeps wants a debian/control in its working folder (an empty one does),
        # and finds the root of the package, where an $ORIGIN run path starts, by the
        # DEBIAN folder in it.
        set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
        file(REMOVE_RECURSE "${work}")
        file(WRITE "${work}/debian/control" "")
        file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${KESTAL_DPKG_SHLIBDEPS} -O ${binaries}
            WORKING_DIRECTORY "${work}"
            OUTPUT_VARIABLE shlibdeps_output
            ERROR_VARIABLE shlibdeps_errors
            RESULT_VARIABLE shlibdeps_result)
        file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN" "${work}")
        if(NOT shlibdeps_result EQUAL 0)
            message(FATAL_ERROR "dpkg-shlibdeps failed:\n${shlibdeps_errors}")
        endif()
        if(shlibdeps_errors)
            message(WARNING "dpkg-shlibdeps:\n${shlibdeps_errors}")
        endif()
        if(shlibdeps_output MATCHES "shlibs:Depends=([^\n]*)")
            set(found "${CMAKE_MATCH_1}")
        endif()
    endif()

    set(all "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
    if(NOT found STREQUAL "")
        if(all STREQUAL "")
            set(all "${found}")
        else()
            string(APPEND all ", ${found}")
        endif()
    endif()
    if(all STREQUAL "")
        return()
    endif()
    # dpkg's own reading of dependencies (Dpkg::Deps, from dpkg-dev): an entry that another
    # one implies goes, e.g. "libcurl4 (>= 7.16.3)" beside "libcurl4 (>= 7.87.0)".
    execute_process(
        COMMAND ${KESTAL_PERL} -MDpkg::Deps -e [=[
            my $deps = deps_parse($ARGV[0]) or die "unreadable dependencies: $ARGV[0]\n";
            $deps->simplify_deps(Dpkg::Deps::KnownFacts->new());
            $deps->sort();
            print $deps->output();
        ]=] "${all}"
        OUTPUT_VARIABLE merged
        ERROR_VARIABLE merge_errors
        RESULT_VARIABLE merge_result)
    if(NOT merge_result EQUAL 0 OR merged STREQUAL "")
        message(FATAL_ERROR "Merging the dependencies \"${all}\" failed:\n${merge_errors}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${merged}" PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
    kestal_debian_depends()
endif()

cmake_policy(POP)
