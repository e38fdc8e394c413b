# SPDX-License-Identifier: MIT
# cmake --install: the programs and the desktop integration,
# under any prefix (/usr, /usr/local, ~/.local), chosen when configuring or
# at install time. The install also leaves the marker file by which an
# installed Quillet keeps the user's files in ~/.config/quillet/.
install(TARGETS quillet quillet-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_subdirectory(${PROJECT_SOURCE_DIR}/data ${PROJECT_BINARY_DIR}/data)
