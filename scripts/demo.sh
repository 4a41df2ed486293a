#!/usr/bin/env bash
# Builds everything, makes two savers of real photos with showmaker (a cube
# and a gallery, each with songs made by sox) and the cube's setup program
# ("Nature Cube Setup.exe", to give to others), then shows them. On $DISPLAY
# when there is one: the cube (or the gallery when asked) in a window of the
# Linux host, facetry, where Wine would draw the scene black (close the
# window or press q to end it). Otherwise both in turn on a private X
# server, the Windows saver under Wine and then the Linux host, saving
# screenshots of each into build/demo and printing their paths.
#   scripts/demo.sh [cube|gallery]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
show=${1:-cube}
case "$show" in cube|gallery) ;; *) echo "usage: scripts/demo.sh [cube|gallery]" >&2; exit 2 ;; esac

scripts/setup.sh
jobs=$(nproc)
cmake --preset native -Wno-dev >/dev/null
cmake --build --preset native -j "$jobs" --target showmaker facetry
cmake --preset win32 -Wno-dev >/dev/null
cmake --build --preset win32 -j "$jobs" --target Facetry uninstaller

photos=/usr/share/backgrounds/mate/nature
demo="$root/build/demo"
showmaker=build/native/tools/showmaker/showmaker
facetry=build/native/linux/facetry
rm -rf "$demo" && mkdir -p "$demo/songs"

# Three short songs: a chord each.
sox -q -n -r 22050 -c 1 "$demo/songs/morning.wav" synth 6 sine 262 sine 330 sine 392 gain -12
sox -q -n -r 22050 -c 1 "$demo/songs/noon.wav" synth 6 sine 294 sine 370 sine 440 gain -12
sox -q -n -r 22050 -c 1 "$demo/songs/evening.wav" synth 6 sine 220 sine 277 sine 330 gain -12
songs=(--song "$demo/songs/morning.wav" --song "$demo/songs/noon.wav" --song "$demo/songs/evening.wav")

"$showmaker" build "$demo/Nature Cube" --name "Nature Cube" --mode cube --distance 1 --spin-x 1 --spin-y 2 \
  --banner "Facetry: your photos on a turning cube. Make your own show with showmaker." \
  --description "Six photos of nature on a turning cube." "${songs[@]}" \
  "$photos/Garden.jpg" "$photos/Dune.jpg" "$photos/Wood.jpg" \
  "$photos/Aqua.jpg" "$photos/Storm.jpg" "$photos/LadyBird.jpg"
"$showmaker" build "$demo/Nature Gallery" --name "Nature Gallery" --mode gallery --page-step -5 --page-delay 2 \
  --banner "Facetry: a gallery of every nature photo, turning page by page." \
  --description "All the nature photos as pages." "${songs[@]}" --shuffle-songs \
  "$photos"/*.jpg
"$showmaker" setup "$demo/Nature Cube" --publisher "Facetry demo"

export FACETRY_RUN_DIR="$root/build/run-demo"
[ -n "${DISPLAY:-}" ] && export FACETRY_USE_DISPLAY=1
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start

# Four screenshots of a running saver, three seconds apart.
screenshots() {
  local name=$1 tag=$2 shot scene
  wine "$demo/$name/$name.scr" /s &
  local saver=$!
  for i in 1 2 3 4; do
    sleep 3
    shot="$demo/$tag-$i.png"
    import -window root "$shot"
    # Wine renders the scene window's OpenGL frame into an offscreen X window
    # (parked at -1, -1) and does not copy it to the screen here: lay it over
    # the screenshot where the scene window lies.
    scene=$(xwininfo -root -tree | awk '/\+0\+0 +\+-1\+-1/ && !found {print $1; found = 1}')
    if [ -n "$scene" ]; then
      xwd -silent -id "$scene" | convert "$shot" xwd:- -geometry +1+1 -composite "$shot"
    fi
    shots+=("$shot")
  done
  kill $saver 2>/dev/null || true
  wineserver -k || true
  wineserver -p
}

# The same show through the Linux host, in a window of the screen's size:
# two screenshots, three seconds apart. Headless there is no sound card.
native_screenshots() {
  local name=$1 tag=$2 shot size
  size=$(xdpyinfo | awk '/dimensions:/ && !found {print $2; found = 1}')
  SDL_AUDIODRIVER=dummy "$facetry" -window -geometry "$size+0+0" -folder "$demo/$name" &
  local host=$!
  for i in 1 2; do
    sleep 3
    shot="$demo/$tag-linux-$i.png"
    import -window root "$shot"
    shots+=("$shot")
  done
  kill $host 2>/dev/null || true
  wait $host 2>/dev/null || true
}

if [ -n "${FACETRY_USE_DISPLAY:-}" ]; then
  if [ "$show" = cube ]; then name="Nature Cube"; else name="Nature Gallery"; fi
  echo "demo: \"$name\" runs on $DISPLAY in a window of the Linux host; close it or press q to end it"
  "$facetry" -window -geometry 1024x768 -folder "$demo/$name" || true
else
  shots=()
  screenshots "Nature Cube" cube
  screenshots "Nature Gallery" gallery
  native_screenshots "Nature Cube" cube
  native_screenshots "Nature Gallery" gallery
  echo "demo: screenshots of the turning cube and the gallery, under Wine and with the Linux host (-linux-)"
  printf '  %s\n' "${shots[@]}"
fi

cat <<HOW

Both savers are in $demo: copy a folder to Windows as it is and run its
.scr with /s (or install it). On Linux, play a folder with the native host
(see "On Linux" in README.md to add it to XScreenSaver):

  $facetry -window -folder "$demo/Nature Cube"

To give the cube to others, hand them its setup program, which installs it
and removes it again:

  $demo/Nature Cube Setup.exe

Make your own from your photos and songs:

  $showmaker build "My Show" --name "My Show" --mode cube \\
      --banner "My holiday" --song song.mp3 a.jpg b.jpg c.jpg d.jpg e.jpg f.jpg

  $showmaker setup "My Show"      # makes "My Show Setup.exe" beside the folder

"$showmaker --help" lists the commands; "showmaker info" checks a show.
HOW
