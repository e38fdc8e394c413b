# SPDX-License-Identifier: MIT
# cpack -G DEB: the /usr install as a Debian package. scripts/build-deb.sh
# builds it and runs lintian on it.
set(QUILLET_MAINTAINER "Quillet developers <quillet@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "The Quillet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUILLET_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps a reminder note in view on the desktop wallpaper")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillet keeps a short reminder note in view by writing it into the desktop\n"
    "wallpaper: the note, typed on a yellow note sheet, is composed with today's\n"
    "date onto a picture of your choice, which is then set as the wallpaper of\n"
    "GNOME, KDE Plasma, Xfce, Cinnamon, MATE, LXQt, sway or a bare X11 session.\n"
    "quillet-render composes it without a window, for scripts and timers.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUILLET_DOWNLOAD_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them: Qt's extra platform
# plugins and its Wayland one (the window runs natively on Wayland; the X11
# plugin comes with Qt's GUI library), and the fonts the note sheet is drawn
# with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")

# Debian's own documentation files: the copyright and the changelog. They go
# into the package only (component "debian"), not into a plain install.
execute_process(COMMAND date -u -R -d "${QUILLET_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE QUILLET_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${debian_dir}/changelog @ONLY)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUILLET_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" QUILLET_LICENSE_TEXT "${QUILLET_LICENSE_TEXT}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" QUILLET_LICENSE_TEXT "${QUILLET_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${debian_dir}/copyright @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${debian_dir}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c changelog > changelog.gz
  DEPENDS ${debian_dir}/changelog
  WORKING_DIRECTORY ${debian_dir}
  VERBATIM)
add_custom_target(quillet_debian_docs ALL DEPENDS ${debian_dir}/changelog.gz)
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEBIAN_PACKAGE_NAME quillet)

include(CPack)
