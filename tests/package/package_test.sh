#!/usr/bin/env bash
# The Debian package as a user gets it: CPack makes it from the build folder,
# its control fields and content are listed and checked, and it is unpacked
# into a scratch root (dpkg -x) where the installed programs run on their own.
#
#   package_test.sh BUILD_DIR SOURCE_DIR WORK_DIR PACKAGE_VERSION PROGRAM_VERSION APP_ID
#
# The package is left in WORK_DIR/out for the lintian test.
set -euo pipefail
build=${1:?} source=${2:?} work=${3:?} package_version=${4:?} version=${5:?} app_id=${6:?}
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/out"
arch=$(dpkg --print-architecture)
deb="$work/out/mosalix_${package_version}-1_${arch}.deb"

echo "-- cpack"
start=$SECONDS
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
echo "package made in $((SECONDS - start)) s"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }

echo "-- control"
dpkg-deb --field "$deb" | tee "$work/control"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = mosalix ] || fail "Package"
[ "$(field Version)" = "${package_version}-1" ] || fail "Version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture"
[ "$(field Section)" = games ] || fail "Section"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'Name <address>'"
# Computed from the binaries by dpkg-shlibdeps, and what the window loads
# without linking to it.
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
               qt6-qpa-plugins qt6-translations-l10n fonts-liberation fonts-dejavu-core; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

echo "-- content"
dpkg-deb --contents "$deb" | tee "$work/contents"
# Every file, with its mode and owner; folders are left out.
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $2, $6 }' "$work/contents" | sort >"$work/files"
sort >"$work/expected" <<EOF
-rwxr-xr-x root/root usr/games/mosalix
-rwxr-xr-x root/root usr/games/sdk36
-rw-r--r-- root/root usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/mosalix/sdk36-pdf.so
-rw-r--r-- root/root usr/share/applications/$app_id.desktop
-rw-r--r-- root/root usr/share/bash-completion/completions/sdk36
-rw-r--r-- root/root usr/share/doc/mosalix/changelog.Debian.gz
-rw-r--r-- root/root usr/share/doc/mosalix/copyright
-rw-r--r-- root/root usr/share/icons/hicolor/128x128/apps/mosalix.png
-rw-r--r-- root/root usr/share/icons/hicolor/32x32/apps/mosalix.png
-rw-r--r-- root/root usr/share/icons/hicolor/64x64/apps/mosalix.png
-rw-r--r-- root/root usr/share/man/fr/man6/mosalix.6.gz
-rw-r--r-- root/root usr/share/man/fr/man6/sdk36.6.gz
-rw-r--r-- root/root usr/share/man/man6/mosalix.6.gz
-rw-r--r-- root/root usr/share/man/man6/sdk36.6.gz
-rw-r--r-- root/root usr/share/metainfo/$app_id.metainfo.xml
-rw-r--r-- root/root usr/share/mime/packages/mosalix.xml
EOF
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list above (- expected, + found)"
awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") { bad = 1; print } END { exit bad }' "$work/contents" ||
  fail "a folder is not drwxr-xr-x root/root"

echo "-- unpacked into a scratch root"
root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"

# The pieces name each other: the desktop entry opens the MIME types the
# package defines (grid files and game files), the metadata launches that
# entry and lists those types.
grep -qx 'MimeType=application/x-mosalix-grid;application/x-mosalix-game;' "$share/applications/$app_id.desktop" ||
  fail "desktop entry MimeType"
grep -qx 'Exec=mosalix %f' "$share/applications/$app_id.desktop" || fail "desktop entry Exec"
for type in application/x-mosalix-grid application/x-mosalix-game; do
  grep -q "<mime-type type=\"$type\">" "$share/mime/packages/mosalix.xml" || fail "MIME type $type"
  grep -q "<mediatype>$type</mediatype>" "$share/metainfo/$app_id.metainfo.xml" || fail "metadata mediatype $type"
done
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$share/metainfo/$app_id.metainfo.xml" ||
  fail "metadata launchable"
grep -q "<release version=\"$version\"" "$share/metainfo/$app_id.metainfo.xml" || fail "metadata release $version"
zcat "$share/doc/mosalix/changelog.Debian.gz" | head -1 | grep -q "^mosalix (${package_version}-1) " ||
  fail "changelog's first entry is not ${package_version}-1"

# Compressed as Debian wants: gzip's best compression (flag byte 2) and no
# time stamp (bytes 4 to 7 zero).
for gz in "$share"/man/man6/*.gz "$share"/man/fr/man6/*.gz "$share/doc/mosalix/changelog.Debian.gz"; do
  header=$(od -An -tx1 -N9 "$gz" | tr -d ' \n')
  [ "${header:8:8}" = 00000000 ] || fail "$gz has a time stamp"
  [ "${header:16:2}" = 02 ] || fail "$gz is not compressed with -9"
done
zcat "$share/man/fr/man6/sdk36.6.gz" | grep -q '^\.SH NOM' || fail "the French sdk36 page is not French"
zcat "$share/man/man6/sdk36.6.gz" | grep -q '^\.SH NAME' || fail "the English sdk36 page is not English"

# The installed programs run as they are: no library path, no display, and
# no run path pointing back into the build folder.
for program in games/mosalix games/sdk36 lib/*/mosalix/sdk36-pdf.so; do
  if readelf -d "$root/usr/$program" | grep -Eq 'RPATH|RUNPATH'; then fail "$program has a run path"; fi
  if ldd "$root/usr/$program" | grep -q 'not found'; then fail "$program: a library is missing"; fi
done
# sdk36 links no Qt: only "pdf" loads it, through the module.
if ldd "$root/usr/games/sdk36" | grep -q 'libQt'; then fail "sdk36 links Qt"; fi
run() { env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

echo "-- $root/usr/games/sdk36 run small-10.sdk"
run "$root/usr/games/sdk36" run "$source/tests/grids/small-10.sdk" >"$work/solved" || fail "sdk36 run failed"
tr -d '\r' <"$source/tests/grids/small-10.solution.sdk" | cmp - "$work/solved" || fail "sdk36 run: wrong grid"
echo "-- $root/usr/games/sdk36 pdf small-10.sdk, without a display"
run "$root/usr/games/sdk36" pdf "$source/tests/grids/small-10.sdk" -o "$work/small-10.pdf" || fail "sdk36 pdf failed"
pdfinfo "$work/small-10.pdf" | grep -q '^Pages: *1$' || fail "sdk36 pdf: not one page"
run "$root/usr/games/sdk36" --version | tee "$work/sdk36-version"
[ "$(cat "$work/sdk36-version")" = "sdk36 (Mosalix) $version" ] || fail "sdk36 --version"

echo "-- $root/usr/games/mosalix --version"
run "$root/usr/games/mosalix" --version | tee "$work/mosalix-version"
[ "$(cat "$work/mosalix-version")" = "mosalix (Mosalix) $version" ] || fail "mosalix --version"
echo "PASS"
