# SPDX-License-Identifier: GPL-3.0-or-later
# Renders one language of a two-language manual page template:
#
#   cmake -DTEMPLATE=man/sdk36.6.in -DLANG=fr -DOUTPUT=sdk36.6 \
#         -DVERSION=1.8 -DDATE=2026-12-01 -P RenderManPage.cmake
#
# The template is roff. A line starting with "[fr] " or "[en] " belongs to that
# language alone (the tag is dropped); every other line belongs to both. A line
# "@include NAME" is replaced by the template NAME of the same folder, rendered
# by the same rules. @VERSION@ and @DATE@ are replaced.
cmake_minimum_required(VERSION 3.25)
foreach(var TEMPLATE LANG OUTPUT VERSION DATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderManPage.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT LANG MATCHES "^(fr|en)$")
  message(FATAL_ERROR "LANG must be fr or en, not '${LANG}'")
endif()

function(render path out)
  file(READ "${path}" text)
  get_filename_component(folder "${path}" DIRECTORY)
  # Work on "\n"-prefixed text so that every line start is "\n".
  set(text "\n${text}")
  while(text MATCHES "\n@include ([^\n]+)")
    set(name "${CMAKE_MATCH_1}")
    render("${folder}/${name}" included)
    string(REGEX REPLACE "\n$" "" included "${included}")
    string(REPLACE "\n@include ${name}" "\n${included}" text "${text}")
  endwhile()
  if(LANG STREQUAL "fr")
    set(other en)
  else()
    set(other fr)
  endif()
  string(REGEX REPLACE "\n\\[${other}\\]( [^\n]*)?" "" text "${text}")
  string(REGEX REPLACE "\n\\[${LANG}\\] ?" "\n" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

render("${TEMPLATE}" page)
if(page MATCHES "\n\\[(fr|en)\\]")
  message(FATAL_ERROR "${TEMPLATE}: a language tag must be followed by a space")
endif()
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATE@" "${DATE}" page "${page}")
file(WRITE "${OUTPUT}.tmp" "${page}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
