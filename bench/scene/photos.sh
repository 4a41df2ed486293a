#!/usr/bin/env bash
# Real photos against small pictures, in one run on the same Wine and X
# server: a turning cube and a gallery of six photos as they come (five of
# 2560 x 1600 and one of 2560 x 1920 from mate-backgrounds, six 2048-edge
# textures), beside the same shows made of the same photos at 64 x 64, and
# an OpenGL window that only clears and swaps every 25 ms.
#
# For each show: frames per second (counted from Wine's own trace of
# SwapBuffers), the process's CPU seconds per second (user + system, all its
# threads, from /proc) and its resident memory, over SECONDS_RUN seconds
# (10) after 4 s of start. Then the first frame of each cube (from the
# process's first line in Wine's trace to its first SwapBuffers), best of
# RUNS (5), against native djpeg of the six photos, best of as many runs.
#
# ONLY=motion or ONLY=first runs one half. SCR=PATH measures another Facetry.scr (default: the build's); REF_SCR=PATH
# measures a second one beside it in the same run, for a before and after.
# FACETRY_BUILD=DIR uses DIR/native and DIR/win32 (default build/), built
# beforehand (scripts/test.sh builds both). Reports; never fails a test run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}
measure=${SECONDS_RUN:-10}
runs=${RUNS:-5}
scr=${SCR:-$build/win32/saver/Facetry.scr}
ref_scr=${REF_SCR:-}
showmaker="$build/native/tools/showmaker/showmaker"
idle="$build/win32/bench/motion/gl_idle_bench.exe"
for f in "$showmaker" "$scr" "$idle" ${ref_scr:+"$ref_scr"}; do
  [ -e "$f" ] || { echo "missing $f: build first (scripts/test.sh)" >&2; exit 1; }
done
command -v djpeg >/dev/null || { echo "missing djpeg (libjpeg-turbo-progs)" >&2; exit 1; }

photos=()
for p in Garden Aqua LadyBird TwoWings YellowFlower Wood; do photos+=("/usr/share/backgrounds/mate/nature/$p.jpg"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
small=()
for p in "${photos[@]}"; do
  convert "$p" -resize '64x64!' -quality 90 "$work/small-$(basename "$p")"
  small+=("$work/small-$(basename "$p")")
done

# Pictures stored as they come: no smaller copy, no change of proportions.
store=(--max-edge 16384)
"$showmaker" create --help | grep -q -- '--fit' && store+=(--fit stretch)

make_show() {  # saver file, folder name, pictures (small|photos), showmaker options...
  local saver=$1 name=$2 set=$3; shift 3
  local pictures=("${photos[@]}")
  [ "$set" = small ] && pictures=("${small[@]}")
  mkdir -p "$work/$name"
  cp "$saver" "$work/$name/$name.scr"
  "$showmaker" create "$work/$name/$name.dat" --name "$name" "${store[@]}" "$@" "${pictures[@]}" >/dev/null
}
cube=(--mode cube --spin-x 2 --spin-y 3 --spin-z 1)
pages=(--mode gallery --page-step -5 --page-delay 3)
savers=("$scr")
[ -n "$ref_scr" ] && savers+=("$ref_scr")
for i in "${!savers[@]}"; do
  make_show "${savers[$i]}" "Small Cube $i" small "${cube[@]}"
  make_show "${savers[$i]}" "Photo Cube $i" photos "${cube[@]}"
  make_show "${savers[$i]}" "Small Pages $i" small "${pages[@]}"
  make_show "${savers[$i]}" "Photo Pages $i" photos "${pages[@]}"
done

export FACETRY_RUN_DIR="$build/run-bench"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start
trap 'rm -rf "$work"; facetry_env_stop' EXIT

ticks=$(getconf CLK_TCK)
uptime_now() { awk '{ print $1 }' /proc/uptime; }
# utime and stime, counted after the command name, which may hold spaces.
cpu_of() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
swaps() { grep -c 'wglSwapBuffers' "$1" 2>/dev/null || true; }

# The Linux process of a Windows program: of the processes whose command
# line holds its file name (the launcher among them), the largest.
process_of() {  # launcher pid, program file name
  local pid best="" size=-1 rss
  for pid in $(pgrep -f -- "$2") "$1"; do
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && [ "$rss" -gt "$size" ] && { best=$pid; size=$rss; }
  done
  echo "$best"
}

stop() {  # launcher pid, program pid
  kill "$2" 2>/dev/null || true
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  # A saver still running would take the next start for a second instance.
  local i
  for i in $(seq 100); do kill -0 "$2" 2>/dev/null || break; sleep 0.05; done
}

# Prints "frames/s CPU-s/s resident-KB" of a program over the measuring
# window. Frames per second count only while the show moves: a gallery's
# page at rest draws nothing, so runs of frames less than 0.2 s apart are
# the turns, and the rate is taken over them.
running() {  # program file name, wine arguments...
  local name=$1; shift
  local trace="$work/trace.txt"
  WINEDEBUG=+timestamp,trace+wgl wine "$@" >/dev/null 2>"$trace" &
  local launcher=$!
  sleep 1
  local pid; pid=$(process_of "$launcher" "$name")
  [ -n "$pid" ] || { echo "no process for $name" >&2; return 1; }
  sleep 3
  local c0 t0 c1 t1 rss
  c0=$(cpu_of "$pid"); t0=$(uptime_now)
  sleep "$measure"
  c1=$(cpu_of "$pid"); t1=$(uptime_now); rss=$(rss_of "$pid")
  stop "$launcher" "$pid"
  # Trace times run on Wine's clock: the window is placed by the first frame
  # after 4 s of start, on that same clock.
  awk -v span="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
      -v c0="$c0" -v c1="$c1" -v hz="$ticks" -v rss="$rss" '
    /wglSwapBuffers/ { split($0, f, ":"); t[n++] = f[1] + 0 }
    END {
      from = t[0] + 4; to = from + span
      for (i = 0; i < n; ++i) {
        if (t[i] < from || t[i] >= to) continue
        if (have && t[i] - last < 0.2) { moving += t[i] - last; ++frames }
        last = t[i]; have = 1
      }
      printf "%.1f %.3f %d\n", (moving > 0 ? frames / moving : 0), (c1 - c0) / hz / span, rss }' "$trace"
}

# Seconds from the process's first line in Wine's trace (its module loaded) to its first
# SwapBuffers, both on Wine's clock.
first_frame() {  # program file name, wine arguments...
  local name=$1; shift
  local trace launcher
  # A file of its own: a process of the run before, still dying, would write
  # its own SwapBuffers lines into a file of the same name.
  trace=$(mktemp "$work/first.XXXXXX")
  sleep 1  # the last run's process and its GL resources gone for good
  WINEDEBUG=+timestamp,trace+wgl,trace+loaddll wine "$@" >/dev/null 2>"$trace" &
  launcher=$!
  local waited=0
  until [ "$(swaps "$trace")" -gt 0 ]; do
    sleep 0.02
    waited=$((waited + 1))
    [ $waited -lt 1500 ] || { echo "no frame from $name" >&2; return 1; }
  done
  stop "$launcher" "$(process_of "$launcher" "$name")"
  awk '/^[0-9.]+:/ && !start { split($0, f, ":"); start = f[1] }
       /wglSwapBuffers/ { split($0, f, ":"); printf "%.3f\n", f[1] - start; exit }' "$trace"
}

native_decode() {
  local s e
  s=$(date +%s.%N)
  for p in "${photos[@]}"; do djpeg -bmp -outfile /dev/null "$p"; done
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'
}

# A run that gave no time (its message is on standard error) does not count.
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0 ? a : b) }'; }

# Bytes of the six textures: edges from the saver's rule, 4 bytes a texel.
texture_mb=0
for p in "${photos[@]}"; do
  read -r w h < <(identify -format '%w %h\n' "$p")
  texture_mb=$(awk -v w="$w" -v h="$h" -v t="$texture_mb" 'BEGIN {
    n = int((w + h) / 2); e = 1; while (e * 2 <= n && e < 16384) e *= 2; print t + e * e * 4 / 1048576 }')
done

first_frame "Small Cube 0.scr" "$work/Small Cube 0/Small Cube 0.scr" /s >/dev/null  # Wine and the GL load once

only=${ONLY:-}
declare -A fps cpu rss first
if [ "$only" != first ]; then
printf '%-44s %9s %9s %12s\n' "" "frames/s" "CPU s/s" "resident MB"
row() { printf '%-44s %9s %9s %12.1f\n' "$1" "$2" "$3" "$(awk -v k="$4" 'BEGIN { print k / 1024 }')"; }
read -r f c r < <(running gl_idle_bench.exe "$idle" $((measure + 6)))
row "empty GL window, clear and swap every 25 ms" "$f" "$c" "$r"
for i in "${!savers[@]}"; do
  label=""
  [ -n "$ref_scr" ] && { [ "$i" = 0 ] && label=" (SCR)" || label=" (REF_SCR)"; }
  for show in "Small Cube" "Photo Cube" "Small Pages" "Photo Pages"; do
    read -r f c r < <(running "$show $i.scr" "$work/$show $i/$show $i.scr" /s)
    fps["$show $i"]=$f; cpu["$show $i"]=$c; rss["$show $i"]=$r
    row "$show$label" "$f" "$c" "$r"
  done
done

fi

native=999
for i in "${!savers[@]}"; do first["small $i"]=999; first["photo $i"]=999; done
[ "$only" = motion ] && runs=0
# Wine closes the desktop a moment after its last program ends, and the next
# start would wait for a new one: an idle program holds it open meanwhile.
keeper=""
if [ "$runs" -gt 0 ]; then
  wine notepad.exe >/dev/null 2>&1 &
  keeper=$!
  sleep 2
fi
for _ in $(seq "$runs"); do
  for i in "${!savers[@]}"; do
    first["small $i"]=$(min "${first["small $i"]}" "$(first_frame "Small Cube $i.scr" "$work/Small Cube $i/Small Cube $i.scr" /s)")
    first["photo $i"]=$(min "${first["photo $i"]}" "$(first_frame "Photo Cube $i.scr" "$work/Photo Cube $i/Photo Cube $i.scr" /s)")
  done
  native=$(min "$native" "$(native_decode)")
done
[ -n "$keeper" ] && stop "$keeper" "$(process_of "$keeper" notepad.exe)"

echo
[ "$only" = motion ] || printf 'native djpeg of the six photos: %.3f s (best of %d)\n' "$native" "$runs"
printf 'six textures at 4 bytes a texel: %.1f MB\n' "$texture_mb"
for i in "${!savers[@]}"; do
  label="SCR"
  [ "$i" = 1 ] && label="REF_SCR"
  echo
  echo "$label: $(basename "${savers[$i]}")"
  if [ "$only" != first ]; then
    awk -v sc="${cpu["Small Cube $i"]}" -v pc="${cpu["Photo Cube $i"]}" -v sp="${cpu["Small Pages $i"]}" \
        -v pp="${cpu["Photo Pages $i"]}" -v fc="${fps["Photo Cube $i"]}" -v fp="${fps["Photo Pages $i"]}" 'BEGIN {
      printf "  photo cube: %.1f frames/s, CPU %.2fx the small cube (goal: 38 frames/s, at most 1.3x)\n", fc, pc / sc
      printf "  photo gallery: %.1f frames/s, CPU %.2fx the small gallery (goal: 38 frames/s, at most 1.3x)\n", fp, pp / sp }'
    awk -v s="${rss["Small Cube $i"]}" -v p="${rss["Photo Cube $i"]}" -v t="$texture_mb" 'BEGIN {
      d = (p - s) / 1024
      printf "  resident memory, photo cube less small cube: %.1f MB, %.2fx the textures (goal: at most 1.25x)\n", d, d / t }'
  fi
  [ "$only" = motion ] && continue
  awk -v s="${first["small $i"]}" -v p="${first["photo $i"]}" -v n="$native" 'BEGIN {
    printf "  first frame: small cube %.3f s, photo cube %.3f s; (photo - small) / djpeg = %.2f (required at most 3.0, goal 1.5)\n", s, p, (p - s) / n }'
done
