# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack: cmake --build build --target package
# gives mosalix_<version>-1_<arch>.deb in the build folder. Its run-time
# dependencies are those dpkg-shlibdeps finds for the two programs, plus what
# the window loads without linking to it: Qt's platform plugins, Qt's French
# catalogue (the toolkit's own buttons and dialogs in French), Liberation
# Sans, which stands in for the cells' "Arial", and the DejaVu fonts of the
# printed pages. sdk36's PDF module (sdk36-pdf.so, in MOSALIX_INSTALL_MODULEDIR)
# is scanned by dpkg-shlibdeps too: its Qt GUI comes with it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mosalix)
set(CPACK_PACKAGE_VENDOR "The Mosalix team")
set(CPACK_PACKAGE_VERSION ${MOSALIX_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${MOSALIX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core")
# Under a Wayland session Qt falls back to X11 (XWayland) without this one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The synopsis line, then the extended description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helper for giant 36 x 36 sudoku grids")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Mosalix is a desktop helper for sudoku grids of 36 x 36 cells, whose symbols
are the digits 0 to 9 and the letters A to Z, in 36 boxes of 6 x 6 cells. Its
interface is in French.
.
Resting the mouse on an empty cell shows the symbols it can still take, and a
symbol it cannot take is refused. The Solution button fills, step by step,
every cell that follows from a single candidate or a hidden single, colouring
each cell by the rule that placed it. Grids are kept in .sdk text files, which
open from the file manager.
.
The package also holds sdk36, a command-line tool that works on grid files
without a window.")

include(CPack)
