#!/usr/bin/env bash
# Time from starting "Facetry.scr /s" on a cube of six real photos to its
# first frame, against the floor of decoding the same six photos with djpeg
# of the same libjpeg-turbo build (the Windows one, under the same Wine), in
# one run. Prints both and their ratio; reports, never fails a test run.
#
# FACETRY_BUILD=DIR uses DIR/native and DIR/win32 (default build/), built
# beforehand (scripts/test.sh builds both). RUNS=N repeats each side (3).
#
# The first frame is seen in the X window where Wine renders the scene
# window's OpenGL output: the moment it holds anything but black.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}
runs=${RUNS:-3}
showmaker="$build/native/tools/showmaker/showmaker"
scr="$build/win32/saver/Facetry.scr"
djpeg="$root/build/deps/i686/bin/djpeg.exe"
for f in "$showmaker" "$scr" "$djpeg"; do
  [ -e "$f" ] || { echo "missing $f: build first (scripts/test.sh)" >&2; exit 1; }
done

photos=(Garden Dune Wood Aqua Storm LadyBird)
paths=()
for p in "${photos[@]}"; do paths+=("/usr/share/backgrounds/mate/nature/$p.jpg"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Bench Cube"
cp "$scr" "$work/Bench Cube/Bench Cube.scr"
"$showmaker" create "$work/Bench Cube/Bench Cube.dat" --name "Bench Cube" --mode cube \
  --spin-x 0 --spin-y 0 "${paths[@]}" >/dev/null

export FACETRY_RUN_DIR="$build/run-bench"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start
trap 'rm -rf "$work"; facetry_env_stop' EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
less() { awk "BEGIN { exit !($1 < $2) }"; }

# True once the parked GL window of the screen's size holds a lit pixel.
frame_shown() {
  local id
  id=$(xwininfo -root -tree | awk '/1024x768\+0\+0 +\+-1\+-1/ {print $1; exit}')
  [ -n "$id" ] || return 1
  local max
  max=$(xwd -silent -id "$id" 2>/dev/null | convert xwd:- -format '%[fx:maxima]' info: 2>/dev/null) || return 1
  awk -v m="$max" 'BEGIN { exit !(m > 0.1) }'
}

first_frame() {
  local start end pid
  start=$(now)
  wine "$work/Bench Cube/Bench Cube.scr" /s >/dev/null 2>&1 &
  pid=$!
  until frame_shown; do
    kill -0 $pid 2>/dev/null || { echo "the saver ended before its first frame" >&2; return 1; }
  done
  end=$(now)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  calc "$end - $start"
}

decode_floor() {
  local start end cmdline=""
  for p in "${paths[@]}"; do
    cmdline+="$(printf '%s' "$djpeg" | sed 's|/|\\|g; s|^|Z:|') -bmp -outfile Z:${work//\//\\}\\out.bmp Z:${p//\//\\} & "
  done
  start=$(now)
  wine cmd /c "${cmdline% & }" >/dev/null 2>&1
  end=$(now)
  calc "$end - $start"
}

native_floor() {
  local start end
  start=$(now)
  for p in "${paths[@]}"; do djpeg -bmp -outfile "$work/out.bmp" "$p"; done
  end=$(now)
  calc "$end - $start"
}

first_frame >/dev/null  # Wine and the GL driver load once, as on a used system
best_saver=999; best_floor=999; best_native=999
for _ in $(seq "$runs"); do
  t=$(first_frame); less "$t" "$best_saver" && best_saver=$t
  t=$(decode_floor); less "$t" "$best_floor" && best_floor=$t
  t=$(native_floor); less "$t" "$best_native" && best_native=$t
done
printf 'first frame of a cube of six photos: %.3f s (best of %d)\n' "$best_saver" "$runs"
printf 'djpeg.exe of the same six photos under Wine: %.3f s\n' "$best_floor"
printf 'native djpeg of the same six photos (reference): %.3f s\n' "$best_native"
printf 'ratio first frame / decode floor: %.2f (target at most 1.5)\n' "$(calc "$best_saver / $best_floor")"
