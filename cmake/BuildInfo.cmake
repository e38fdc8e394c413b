# SPDX-License-Identifier: MIT
# What the programs know about themselves from the build: the version from
# project(), the application id and where the installed layout puts things,
# as relative paths from the directory of an installed program so that a
# prefix chosen at install time (cmake --install --prefix) still holds.
include(GNUInstallDirs)
# The documentation folder is named after the package, as distributions do,
# unless the one configuring chose another.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quillet")
endif()

# One reverse-DNS id names the desktop entry, the metainfo, the icon and the
# window's desktop file name.
set(QUILLET_APP_ID "org.example.quillet")
set(QUILLET_RELEASE_DATE "2026-12-16")

# Installed only by an install: its presence beside the programs tells an
# installed copy from a build tree or a copied folder.
set(QUILLET_INSTALL_MARKER "${CMAKE_INSTALL_DATADIR}/quillet/installed")

file(RELATIVE_PATH QUILLET_MARKER_FROM_BIN
  "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${QUILLET_INSTALL_MARKER}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/QuilletBuild.h.in
  ${PROJECT_BINARY_DIR}/generated/QuilletBuild.h @ONLY)
add_library(quillet_build_info INTERFACE)
target_include_directories(quillet_build_info INTERFACE ${PROJECT_BINARY_DIR}/generated)
