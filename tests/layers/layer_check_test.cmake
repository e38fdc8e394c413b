# SPDX-License-Identifier: MIT
# cmake/CheckLayers.cmake on a small tree of its own: each case writes one
# file holding one include line, and the check must fail, naming the file and
# line, exactly when that include reaches a higher layer, or compose/picture/
# and compose/note/ reach each other.
#
#   cmake -DCHECK=cmake/CheckLayers.cmake -DWORK=SCRATCH_FOLDER -P layer_check_test.cmake
cmake_minimum_required(VERSION 3.22)

# The files the includes can reach.
set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${tree}")
foreach(header desktop/WallpaperTarget.h persist/NoteFile.h ui/Unit1.h compose/note/NoteSheet.h
               compose/picture/PlacePicture.h compose/Monitor.h)
  file(WRITE "${tree}/${header}" "#pragma once\n")
endforeach()

# file | include line | fails
set(cases
  "compose/PlacePicture.cpp|#include \"desktop/WallpaperTarget.h\"|1"
  "compose/PlacePicture.cpp|#include <desktop/WallpaperTarget.h>|1"
  "compose/PlacePicture.cpp|  #  include \"ui/Unit1.h\"  // the window|1"
  "compose/picture/PlacePicture.cpp|#include \"../../desktop/WallpaperTarget.h\"|1"
  "util/AtomicFile.h|#include \"persist/NoteFile.h\"|1"
  "persist/NoteFile.cpp|#include \"ui/Unit1.h\"|1"
  "compose/PlacePicture.cpp|#include \"persist/NoteFile.h\"|0"
  "compose/picture/PlacePicture.cpp|#include \"compose/note/NoteSheet.h\"|1"
  "compose/picture/PlacePicture.cpp|#include \"../note/NoteSheet.h\"|1"
  "compose/note/NoteSheet.cpp|#include \"compose/picture/PlacePicture.h\"|1"
  "compose/note/NoteSheet.cpp|#include <compose/picture/PlacePicture.h>|1"
  "compose/picture/PlacePicture.cpp|#include \"compose/picture/PlacePicture.h\"|0"
  "compose/ComposeWallpaper.cpp|#include \"compose/note/NoteSheet.h\"|0"
  "compose/ComposeWallpaper.cpp|#include \"compose/picture/PlacePicture.h\"|0"
  "compose/picture/PlacePicture.cpp|#include \"compose/Monitor.h\"|0"
  "compose/note/NoteSheet.cpp|#include \"../Monitor.h\"|0"
  "compose/PlacePicture.cpp|// #include \"desktop/WallpaperTarget.h\"|0"
  "compose/PlacePicture.cpp|#include <QString>|0"
  "compose/PlacePicture.cpp|#include \"WallpaperTarget.h\"|0"
  "ui/Unit1.cpp|#include \"desktop/WallpaperTarget.h\"|0")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 include)
  list(GET fields 2 fails)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  # The include on line 3, below a licence line and a blank one.
  file(WRITE "${tree}/${file}" "// SPDX-License-Identifier: MIT\n\n${include}\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${tree}" "-DLAYER=${layer}" -P "${CHECK}"
    RESULT_VARIABLE result
    ERROR_VARIABLE output)
  file(REMOVE "${tree}/${file}")
  if(fails AND result EQUAL 0)
    list(APPEND failures "${file} passed with: ${include}")
  elseif(NOT fails AND NOT result EQUAL 0)
    list(APPEND failures "${file} failed with: ${include}\n${output}")
  elseif(fails AND NOT output MATCHES "(^|\n)${file}:3: error: ")
    list(APPEND failures "${file} with ${include}: the message does not name ${file}:3\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
