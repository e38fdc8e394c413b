# SPDX-License-Identifier: MIT
# Fails when a file of one layer includes a file of a higher one. The layers,
# lowest first; each may include its own files and those of the layers
# before it:
set(layers util persist compose desktop ui app)
#
#   cmake -DROOT=SOURCE_DIR -DLAYER=compose [-DSTAMP=FILE] -P CheckLayers.cmake
#
# Within compose/, picture/ and note/ stand side by side: neither includes
# the other (the compositions above them join the two).
set(compose_siblings picture note)
#
# Checks every .cpp and .h under ROOT/LAYER (subfolders too) and touches
# STAMP when all is well, so the build runs it again only when one of them
# changes. An include is looked up as the compiler does: beside the including
# file first (quotes only), then from ROOT; what is not found there (Qt,
# the system) is not Quillet's and is left alone.
cmake_minimum_required(VERSION 3.22)

foreach(variable ROOT LAYER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckLayers.cmake: -D${variable}= is missing")
  endif()
endforeach()
list(FIND layers "${LAYER}" rank)
if(rank EQUAL -1)
  message(FATAL_ERROR "CheckLayers.cmake: ${LAYER} is not a layer (${layers})")
endif()
get_filename_component(root "${ROOT}" ABSOLUTE)
string(REPLACE ";" " <- " order "${layers}")

# The layer a file of the tree belongs to: its top folder, when that is one.
function(layer_of path result)
  file(RELATIVE_PATH relative "${root}" "${path}")
  string(REGEX MATCH "^[^/]+/" top "${relative}")
  string(REGEX REPLACE "/$" "" top "${top}")
  list(FIND layers "${top}" found)
  if(found EQUAL -1 OR relative MATCHES "^\\.\\./")
    set(${result} "" PARENT_SCOPE)
  else()
    set(${result} "${top}" PARENT_SCOPE)
  endif()
endfunction()

# Which of compose/'s side-by-side folders a file of the tree is in, if any.
function(sibling_of path result)
  file(RELATIVE_PATH relative "${root}" "${path}")
  set(${result} "" PARENT_SCOPE)
  foreach(sibling IN LISTS compose_siblings)
    if(relative MATCHES "^compose/${sibling}/")
      set(${result} "${sibling}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The line number of the first line of `file` that is `text`.
function(line_of file text result)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${result} ${line} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${root}/${LAYER}/*.cpp" "${root}/${LAYER}/*.h")
list(SORT sources)
set(violations "")
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" quoted "${include}")
    set(name "${CMAKE_MATCH_1}")
    set(target "")
    if(quoted MATCHES "^\"" AND EXISTS "${folder}/${name}")
      get_filename_component(target "${folder}/${name}" ABSOLUTE)
    elseif(EXISTS "${root}/${name}")
      get_filename_component(target "${root}/${name}" ABSOLUTE)
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" included)
    list(FIND layers "${included}" included_rank)
    sibling_of("${source}" from)
    sibling_of("${target}" to)
    if(included_rank GREATER rank)
      set(why "${LAYER}/ includes TARGET, of the higher layer ${included}/")
    elseif(from AND to AND NOT from STREQUAL to)
      set(why "compose/${from}/ includes TARGET, of compose/${to}/ beside it")
    else()
      continue()
    endif()
    line_of("${source}" "${include}" line)
    file(RELATIVE_PATH shown "${root}" "${source}")
    file(RELATIVE_PATH target_shown "${root}" "${target}")
    string(REPLACE "TARGET" "${target_shown}" why "${why}")
    list(APPEND violations "${shown}:${line}: error: ${why}")
  endforeach()
endforeach()

if(violations)
  # One line each, unwrapped, in the compiler's form, so editors find them.
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")
  endforeach()
  message(FATAL_ERROR
          "Includes go downward only: ${order}; compose/picture/ and compose/note/ not to each other")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
