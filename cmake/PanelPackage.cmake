# `make package` (or `cpack` in the build folder): a Debian package of what
# `cmake --install` lays out, under /usr, named
# panelhost_VERSION_ARCH.deb. Its Depends come from dpkg-shlibdeps, which
# reads the libraries the program, the platform library and the modules
# link against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME panelhost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "glider cockpit panel: gauge modules and their Linux host")
set(CPACK_PACKAGE_DESCRIPTION
    "Five panel gauges of a glider's cockpit (the ROUTICA satellite navigator, a variometer, a "
    "turn-and-slip indicator, an airspeed indicator and a flashlight) and the host that loads them, "
    "flies them from IGC flight logs, FlightGear or NMEA 0183, shows them in a window and keeps "
    "pictures of a flight.")
set(CPACK_PACKAGE_CONTACT "Glider panel developers <panelhost@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform library is the package's own, beside the modules.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${PANEL_INSTALL_LIB_DIR})
# Fonts read from their files, not linked: the navigator's screen and the
# contact sheet's captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-terminus-otb, fonts-dejavu-core")
# Debian ships programs and libraries without their debugging sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
