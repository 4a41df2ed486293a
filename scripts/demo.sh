#!/usr/bin/env bash
# Builds everything, makes a show of real photos with showmaker and runs the
# saver full screen under Wine: on $DISPLAY when there is one (move the
# mouse or press a key to end it), otherwise on a private X server, saving
# screenshots into build/demo and printing their paths.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh
jobs=$(nproc)
cmake --preset native -Wno-dev >/dev/null
cmake --build --preset native -j "$jobs" --target showmaker
cmake --preset win32 -Wno-dev >/dev/null
cmake --build --preset win32 -j "$jobs" --target Facetry

photos=/usr/share/backgrounds/mate/nature
demo="$root/build/demo"
name="Facetry Demo"
rm -rf "$demo" && mkdir -p "$demo/$name"
cp build/win32/saver/Facetry.scr "$demo/$name/$name.scr"
build/native/tools/showmaker/showmaker create "$demo/$name/$name.dat" \
  --name "$name" --mode cube --distance 1 \
  --banner "Facetry: your photos on a turning cube. Make your own show with showmaker." \
  --description "Six photos of nature on a cube." \
  "$photos/Garden.jpg" "$photos/Dune.jpg" "$photos/Wood.jpg" \
  "$photos/Aqua.jpg" "$photos/Storm.jpg" "$photos/LadyBird.jpg"
echo "demo: show written to $demo/$name"

export FACETRY_RUN_DIR="$root/build/run-demo"
[ -n "${DISPLAY:-}" ] && export FACETRY_USE_DISPLAY=1
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start

wine "$demo/$name/$name.scr" /s &
saver=$!
if [ -n "${FACETRY_USE_DISPLAY:-}" ]; then
  echo "demo: the saver runs on $DISPLAY; move the mouse or press a key to end it"
  wait $saver || true
  exit 0
fi

shots=()
for i in 1 2 3; do
  sleep 3
  shot="$demo/screen-$i.png"
  import -window root "$shot"
  # Wine renders the scene window's OpenGL frame into an offscreen X window
  # (parked at -1, -1) and does not copy it to the screen here: lay it over
  # the screenshot where the scene window lies.
  scene=$(xwininfo -root -tree | awk '/\+0\+0 +\+-1\+-1/ {print $1; exit}')
  if [ -n "$scene" ]; then
    xwd -silent -id "$scene" | convert "$shot" xwd:- -geometry +1+1 -composite "$shot"
  fi
  shots+=("$shot")
done
kill $saver 2>/dev/null || true
wineserver -k || true
echo "demo: screenshots"
printf '  %s\n' "${shots[@]}"
