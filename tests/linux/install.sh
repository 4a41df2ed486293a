#!/usr/bin/env bash
# The hack installed with `cmake --install` for Debian's XScreenSaver, into
# a scratch DESTDIR: the program where the daemon looks for hacks, its
# settings file where xscreensaver-settings looks for them, with the command
# and the options it offers. Arguments: the native build tree.
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  echo "FAILED: cmake --install"
  exit 1
}
hack=$scratch/root/usr/libexec/xscreensaver/facetry
xml=$scratch/root/usr/share/xscreensaver/config/facetry.xml
check "the hack is installed beside Debian's hacks" test -x "$hack"
check "its settings file is installed beside theirs" test -f "$xml"
# Beside Debian's own files, the two folders are the ones its packages use.
check "Debian's XScreenSaver uses the same two folders" \
  test -d /usr/libexec/xscreensaver -a -f /usr/share/xscreensaver/config/glslideshow.xml
# What XScreenSaver reads of it: the hack's name, an OpenGL hack, the
# daemon's window, and the two options it offers.
check "the settings file names the hack" grep -q '<screensaver name="facetry" _label="Facetry" gl="yes">' "$xml"
check "it runs the hack on the daemon's window" grep -q '<command arg="--root"/>' "$xml"
check "it offers the saver folder" grep -q '<file id="folder" .*arg="--folder %"/>' "$xml"
check "and the frame rate" grep -q '<boolean id="showfps" .*arg-set="--fps"/>' "$xml"
check "it ends as it begins" sh -c 'test "$(grep -c "<screensaver " "$1")" = 1 && tail -n 1 "$1" | grep -q "^</screensaver>$"' - "$xml"
"$hack" --help >"$scratch/help.txt" 2>&1
check "the installed hack runs" grep -q -- "-folder DIR" "$scratch/help.txt"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
