#!/usr/bin/env bash
# showmaker installed with `cmake --install` into a scratch prefix, then
# moved elsewhere, as a packager or a user would: it must find the saver, the
# uninstaller, the setup template and the icon beside itself, and carry no
# path of the tree that built it. Arguments: the native build tree and the
# source tree. Needs the Windows build (for the saver) and makensis.
set -uo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  echo "FAILED: cmake --install"
  exit 1
}
mv "$scratch/first" "$scratch/moved"
prefix=$scratch/moved
sm=$prefix/bin/showmaker
check "the saver and the uninstaller are installed beside showmaker's data" \
  test -f "$prefix/share/facetry/Facetry.scr" -a -f "$prefix/share/facetry/uninstaller.exe"
# The program as shipped, without its debugging information (the
# sanitizers' own source-file names stay, and name no file that it opens).
cp "$sm" "$scratch/stripped" && strip "$scratch/stripped"
check "no path of the build trees, the template or the icon in the program" \
  sh -c '! grep -aqF -e "$1" -e "$2" -e "$3" -e "$4" "$5"' - "$(cd "$build" && pwd)" "$(cd "$build/.." && pwd)/win32" \
  "$(cd "$source" && pwd)/installer" "$(cd "$source" && pwd)/saver/resources" "$scratch/stripped"

"$sm" build --help >"$scratch/help.txt" 2>&1
check "build --help names the installed saver" grep -qF "$prefix/share/facetry/Facetry.scr" "$scratch/help.txt"
check "build --help names no build path" sh -c '! grep -qF "$1" "$2"' - "$(cd "$build" && pwd)" "$scratch/help.txt"

picture=/usr/share/backgrounds/mate/nature/Garden.jpg
(cd "$scratch" && "$sm" build "Moved Show" -q --name "Moved Show" --mode panel "$picture" "$picture") \
  >"$scratch/build.log" 2>&1
check "build without --saver copies the installed saver" \
  cmp -s "$scratch/Moved Show/Moved Show.scr" "$prefix/share/facetry/Facetry.scr"
(cd "$scratch" && "$sm" setup "Moved Show" -q) >"$scratch/setup.log" 2>&1
check "setup without --uninstaller makes the setup" test -s "$scratch/Moved Show Setup.exe"
if [ $failed -ne 0 ]; then cat "$scratch/build.log" "$scratch/setup.log"; fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
