# SPDX-License-Identifier: GPL-3.0-or-later
# What names this release, kept here once for every file that shows it: the
# programs' --version (through a generated header), the manual pages, the
# AppStream metadata, the Debian package and its changelog.
#
#   MOSALIX_RELEASE_DATE   the day of the release, ISO 8601
#   MOSALIX_APP_ID         the reverse-DNS id of the desktop program: the name of
#                          its desktop entry and of its AppStream component, and
#                          the application's desktop file name (the Wayland app
#                          id); software centres and user settings key on it, so
#                          it must never change once released
#   MOSALIX_PACKAGE_VERSION  the version as Debian counts it, three numbers
#   MOSALIX_LICENSE        the licence, as an SPDX expression (COPYING holds
#                          its text; packaging/copyright states it for Debian)
#
# The target mosalix_version gives its users <mosalix_version.h>.
set(MOSALIX_RELEASE_DATE 2026-12-01)
set(MOSALIX_APP_ID org.mosalix.Mosalix)
set(MOSALIX_LICENSE GPL-3.0-or-later)
set(MOSALIX_AUTHOR "l'équipe Mosalix")
set(MOSALIX_MAINTAINER "Mosalix <mosalix@mosalix.invalid>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"")

set(_mosalix_month_names janvier février mars avril mai juin juillet août septembre
    octobre novembre décembre)

if(PROJECT_VERSION_PATCH STREQUAL "")
  set(MOSALIX_PACKAGE_VERSION ${PROJECT_VERSION}.0)
else()
  set(MOSALIX_PACKAGE_VERSION ${PROJECT_VERSION})
endif()

# The month of release in French, as the window's credits say it ("décembre 2026").
string(REGEX MATCH "^([0-9]+)-([0-9]+)-" _mosalix_date_parts ${MOSALIX_RELEASE_DATE})
math(EXPR _mosalix_month_index "${CMAKE_MATCH_2} - 1")
list(GET _mosalix_month_names ${_mosalix_month_index} _mosalix_month)
set(MOSALIX_RELEASE_MONTH "${_mosalix_month} ${CMAKE_MATCH_1}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/mosalix_version.h.in
               ${PROJECT_BINARY_DIR}/generated/mosalix_version.h @ONLY)
add_library(mosalix_version INTERFACE)
target_include_directories(mosalix_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
