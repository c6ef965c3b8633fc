# The Debian package of the program (`cpack -G DEB` in a build tree; scripts/package).
# Its library dependencies are read from the binary by dpkg-shlibdeps, so they follow
# whatever the program was built against.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <kestal@orvane.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ask an Orvane adviser to phone you back")
set(CPACK_PACKAGE_DESCRIPTION
    "Desktop client of the Orvane call-back service: log in with the Orvane customer account, choose what the request is about, and an adviser phones back on the number registered for the account.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not libraries, so not found in the binary: the authorities that verify the account
# service, and the platform plugin that a Wayland session needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS ca-certificates)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
include(CPack)
