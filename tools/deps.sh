# Installs the Debian packages given as arguments that are not installed yet.
# Sourced by the start and test scripts; safe to run any number of times.
install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# DejaVu Sans and DejaVu Sans Mono set the printed pages (the PDF of sdk36
# and of the window); Liberation Sans stands in for the cells' "Arial".
# CaDiCaL's library runs one search of the complete solver's portfolio.
# libxcb lets the work dialog hear the window manager's close request on X11.
BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev libcadical-dev fonts-liberation
                fonts-dejavu-core)
# The printed pages read back (pdfinfo, pdffonts, pdftotext, pdftoppm).
PRINT_TEST_PACKAGES=(poppler-utils)
# The desktop files' validators, the manual pages' checkers, bash-completion
# for the completion's test, and what CPack needs to make the Debian package
# (dpkg-shlibdeps, file) and lintian to check it.
DESKTOP_TEST_PACKAGES=(desktop-file-utils appstream libxml2-utils shared-mime-info mandoc groff-base
                       bash-completion dpkg-dev file lintian)
# The format check of the changed lines (tools/check_format.sh: git clang-format).
FORMAT_CHECK_PACKAGES=(clang-format git)
