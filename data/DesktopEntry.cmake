# SPDX-License-Identifier: MIT
# Writes the menu entry at install time, when the prefix is known.
#   In: QUILLET_DESKTOP_IN, QUILLET_DESKTOP_OUT, QUILLET_APP_ID, QUILLET_BINDIR,
#       CMAKE_INSTALL_PREFIX.
# The entry starts the program by name where the system's PATH has it (/usr,
# /usr/local: packages). An install elsewhere (./setup.sh run into ~/.local,
# whose bin joins PATH only at the next login) names the installed program by
# its full path, so the entry starts it whatever PATH holds.
set(program "${CMAKE_INSTALL_PREFIX}/${QUILLET_BINDIR}/quillet")
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
  set(QUILLET_EXEC quillet)
elseif(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(QUILLET_EXEC "${program}")
else()
  # A quoted argument: the entry's quoting escapes, then its string escapes
  # (a backslash becomes four).
  string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\\\`" quoted "${quoted}")
  string(REPLACE "$" "\\\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(QUILLET_EXEC "\"${quoted}\"")
endif()
configure_file("${QUILLET_DESKTOP_IN}" "${QUILLET_DESKTOP_OUT}" @ONLY)
