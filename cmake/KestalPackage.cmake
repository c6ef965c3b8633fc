# The Debian package of the program (`cpack -G DEB` in a build tree; scripts/package).
# Its library dependencies are read from the binaries by dpkg-shlibdeps, so they follow
# whatever the program was built against (packaging/debian_depends.cmake).
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <kestal@orvane.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ask an Orvane adviser to phone you back")
# The extended description: lines within Debian's 80 columns, paragraphs apart.
set(CPACK_PACKAGE_DESCRIPTION [=[
Desktop client of the Orvane call-back service. A customer logs in with the
e-mail address and password of the Orvane customer account, chooses what the
request is about from the service's menu of topics, and an adviser phones back
on the number registered for the account.

It also sends password reset requests, greets the customer who logged in last
without a new login, and offers newer desktop versions. The window is in
French; every control can be reached from the keyboard and is named for screen
readers.
]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders of the package 0755, whatever the builder's umask: asked for here, and set again
# once the files are staged, as mkdir still takes away what the umask forbids
# (packaging/debian_folder_modes.cmake). Files get their modes from install(): 0644, and
# 0755 for the program.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The binaries are stripped as Debian strips those of its own packages, .comment and .note
# sections included (packaging/debian_strip.cmake), rather than by CPack's plain strip.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KESTAL_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# No maintainer scripts: nothing needs one. CPack's own dpkg-shlibdeps step would add
# postinst and postrm scripts that run ldconfig for the network module, a private module
# that is opened by its whole path; packaging/debian_depends.cmake runs it instead.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_folder_modes.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/debian_strip.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/debian_depends.cmake)
# What the binaries cannot tell, merged with what dpkg-shlibdeps reads from them: the
# authorities that verify the account service; and libcurl 7.87, the first with
# CURLOPT_QUICK_EXIT, which the network module's curl_exchange.cpp sets beside the
# CURLOPT_PROTOCOLS_STR of 7.85. An older libcurl would leave out, as the
# program runs, the options it does not know; the symbols the module uses ask for far less.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates, libcurl4 (>= 7.87.0)")
# The platform plugin that a Wayland session needs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
include(CPack)
