#!/usr/bin/env bash
# CPU time per second of a running show under Wine on Xvfb: a cube of six
# 512 x 512 pictures turning, and a gallery of the same pictures turning its
# pages, against an OpenGL window that only clears and swaps at the same
# 25 ms rate, all in one run on the same Wine and X server. Counts the
# Windows process's own CPU (user + system, all threads), not the X server's
# nor wineserver's. Prints the figures and the ratios; never fails a build.
#
# FACETRY_BUILD=DIR uses DIR/native and DIR/win32 (default build/), built
# beforehand. SECONDS_RUN=N measures N seconds each (10), after 3 s of start.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}
measure=${SECONDS_RUN:-10}
showmaker="$build/native/tools/showmaker/showmaker"
scr="$build/win32/saver/Facetry.scr"
idle="$build/win32/bench/motion/gl_idle_bench.exe"
for f in "$showmaker" "$scr" "$idle"; do
  [ -e "$f" ] || { echo "missing $f: build first (scripts/test.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
for p in Garden Dune Wood Aqua Storm LadyBird; do
  convert "/usr/share/backgrounds/mate/nature/$p.jpg" -resize '512x512!' -quality 90 "$work/$p.jpg"
  pictures+=("$work/$p.jpg")
done
make_show() {  # folder name, showmaker options...
  local name=$1; shift
  mkdir -p "$work/$name"
  cp "$scr" "$work/$name/$name.scr"
  "$showmaker" create "$work/$name/$name.dat" --name "$name" "$@" "${pictures[@]}" >/dev/null
}
make_show "Bench Spin" --mode cube --spin-x 2 --spin-y 3 --spin-z 1
make_show "Bench Pages" --mode gallery --page-step -5 --page-delay 1

export FACETRY_RUN_DIR="$build/run-bench"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start
trap 'rm -rf "$work"; facetry_env_stop' EXIT

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts a Windows program, finds its own Linux process by the program's
# file name, and prints its CPU seconds per wall second over the window.
cpu_per_second() {  # program file name, wine arguments...
  local name=$1; shift
  wine "$@" >/dev/null 2>&1 &
  local launcher=$! pid=""
  # Wine usually runs the program in the launcher's own process; otherwise
  # it is the newest process of that file name.
  sleep 1
  if tr '\0' ' ' < "/proc/$launcher/cmdline" 2>/dev/null | grep -qF "$name"; then
    pid=$launcher
  else
    pid=$(pgrep -n -f "$name" || true)
  fi
  [ -n "$pid" ] || { echo "no process for $name" >&2; return 1; }
  sleep 3
  local c0 t0 c1 t1
  c0=$(cpu_of "$pid"); t0=$(date +%s.%N)
  sleep "$measure"
  c1=$(cpu_of "$pid"); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  kill "$launcher" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$ticks" 'BEGIN { printf "%.4f", (b - a) / hz / (e - s) }'
}

idle_cpu=$(cpu_per_second gl_idle_bench.exe "$idle" $((measure + 5)))
cube_cpu=$(cpu_per_second "Bench Spin.scr" "$work/Bench Spin/Bench Spin.scr" /s)
pages_cpu=$(cpu_per_second "Bench Pages.scr" "$work/Bench Pages/Bench Pages.scr" /s)
printf 'empty GL window, clear and swap every 25 ms: %.3f CPU s/s\n' "$idle_cpu"
printf 'cube of six 512-edge pictures, turning:      %.3f CPU s/s\n' "$cube_cpu"
printf 'gallery of the same pictures, turning pages: %.3f CPU s/s\n' "$pages_cpu"
awk -v i="$idle_cpu" -v c="$cube_cpu" -v g="$pages_cpu" \
  'BEGIN { if (i > 0) printf "ratio cube / empty: %.2f, gallery / empty: %.2f\n", c / i, g / i }'
