#!/usr/bin/env bash
# Smooth pictures against the fixed look and against a floor, in one run,
# on the six mate-backgrounds photos (Garden, Aqua, LadyBird, TwoWings,
# YellowFlower, Wood, stored as they come: --max-edge 16384 --fit stretch).
#
#   bench/smooth/run.sh
#   FACETRY_BUILD=/tmp/b ONLY=quality QUALITY_SIZES="800x600 1920x1080" bench/smooth/run.sh
#
# Shows, each made by the native showmaker: a turning cube (--spin-x 2
# --spin-y 3 --spin-z 1) at distance 0 and 2, each with and without
# --orbit, and a gallery; each in three variants: smooth (the default,
# "Smooth"=1 written in its settings key), the fixed look ("Smooth"=0), and
# smooth made of 64 x 64 copies of the photos, the floor.
#
# perf: the Windows saver (Facetry.scr /s, full screen) under Wine, on a
#   private Xvfb (+extension GLX) of each size in SIZES, a Wine server started
#   on it and an idle program holding Wine's desktop open. For every show and
#   variant, over SECONDS_RUN seconds from WARMUP seconds after its start:
#   frames/s (Wine's own trace of SwapBuffers; frames less than 0.2 s apart,
#   so that a gallery's resting page does not count), CPU seconds per second
#   of every process of the private Wine prefix (the saver, wineserver, the
#   desktop and Wine's services; user + system, reaped children included),
#   the saver's resident memory (RSS) and the prefix's proportional set size
#   (PSS). Then the first frame of the distance-0 cube without orbit in each
#   variant, from the process's first line in Wine's trace to its first
#   SwapBuffers, best of RUNS, beside native djpeg of the six photos, best of
#   as many runs. Ratios: smooth / 64x64 CPU (goal at most 1.2), fixed /
#   64x64 CPU, smooth first frame / djpeg (goal at most 1.0), and the memory
#   the photos add (smooth RSS - 64x64 RSS) over the bytes of their textures
#   as made: six textures of edge^2 * 4 bytes * 4/3 (with their levels), the
#   edge by the saver's own rule for that show and screen (goal at most 1.0).
#
# quality: natively, the Linux host's scene (the same GL calls on the same
#   llvmpipe) in smooth_quality_bench, on a private Xvfb of each size in
#   QUALITY_SIZES: the distance-0 ("near") and distance-2 ("far") cube
#   without orbit, TICKS consecutive ticks in the fixed look and smooth at
#   W x H, against a reference: the same ticks drawn at SCALE x the size
#   (SCALE^2 samples a pixel), in W x H tiles of the large viewport, and
#   box-averaged SCALE x SCALE down to W x H. Each reference in REFERENCE
#   ("fixed filtered"): "fixed", the fixed look's textures of up to 2048
#   from the full-size photo (about a texel a pixel at that size, but each
#   texel the nearest photo pixel, so rows and columns of the photo are
#   dropped); "filtered", smooth pictures made for the large viewport (up to
#   2048, area-filtered, sampled linearly), which drop none. PSNR: over every RGB value of every frame, against the reference
#   (goal for smooth at least 40 dB). Unexplained change: the mean, per
#   channel in 0-255 units, of |(F[t+1] - F[t]) - (R[t+1] - R[t])| (goal:
#   smooth below half the fixed look's). A crop, fixed | smooth | reference,
#   of the most detailed quarter of the reference's middle frame is kept as
#   a PNG in OUT_DIR. Beside, the PSNR over only the pixels a picture covers
#   (around the cube the clear colour is black in all three), and the
#   unexplained change inside the faces alone ("inner": where a pixel and its
#   four neighbours show a picture in all three, this tick and the last),
#   without the outline, which both looks draw alike without antialiasing.
#
# monitors: the Windows saver on two monitors (Xorg's dummy driver with
#   Xinerama, 800 x 600 and 640 x 480, see scripts/wine-env.sh; needs root)
#   with "EveryMonitor"=1, against the same show with "EveryMonitor"=0, the
#   smooth distance-0 cube: CPU s/s of the prefix as above (goal at most
#   2.1x). Skipped, and said so, where Xorg cannot start.
#
# Settings: SECONDS_RUN (10), WARMUP (4), RUNS (3), SIZES ("800x600
# 1920x1080"), QUALITY_SIZES (800x600), TICKS (40), SCALE (8), REFERENCE ("fixed filtered"),
# ONLY=perf,quality,monitors (all), OUT_DIR (/tmp/smooth-bench), SCR=PATH
# (default the build's Facetry.scr), FACETRY_BUILD=DIR (default build/; uses
# DIR/native and DIR/win32, built beforehand), KEEP=1 keeps the work folder.
# Reports; never a test.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}
measure=${SECONDS_RUN:-10}
warm=${WARMUP:-4}
runs=${RUNS:-3}
sizes=${SIZES:-800x600 1920x1080}
quality_sizes=${QUALITY_SIZES:-800x600}
ticks_played=${TICKS:-40}
scale=${SCALE:-8}
references=${REFERENCE:-fixed filtered}
only=${ONLY:-perf,quality,monitors}
out=${OUT_DIR:-/tmp/smooth-bench}
scr=${SCR:-$build/win32/saver/Facetry.scr}
showmaker=$build/native/tools/showmaker/showmaker
helper=$build/native/bench/smooth/smooth_quality_bench

wanted() { [[ ",$only," == *",$1,"* ]]; }
for f in "$showmaker" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build the native preset first" >&2; exit 1; }
done
if wanted perf || wanted monitors; then
  [ -f "$scr" ] || { echo "missing $scr: build the win32 preset first" >&2; exit 1; }
fi
for tool in cc Xvfb wine djpeg convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ "$runs" -ge 1 ] || { echo "RUNS must be at least 1" >&2; exit 1; }

photos=()
for p in Garden Aqua LadyBird TwoWings YellowFlower Wood; do
  photos+=("/usr/share/backgrounds/mate/nature/$p.jpg")
  [ -f "${photos[-1]}" ] || { echo "missing ${photos[-1]} (mate-backgrounds)" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d)
running_group=""
cleanup() {
  [ -n "$running_group" ] && kill -KILL -- "-$running_group" 2>/dev/null
  if declare -F facetry_env_stop >/dev/null; then facetry_env_stop; fi
  if declare -F facetry_stop_monitors >/dev/null; then facetry_stop_monitors; fi
  if [ -n "${KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cc -O2 -Wall -o "$work/clock" "$root/bench/hosts/clock.c"
clock() { "$work/clock"; }
ticks=$(getconf CLK_TCK)

small=()
for p in "${photos[@]}"; do
  convert "$p" -resize '64x64!' -quality 90 "$work/small-$(basename "$p")"
  small+=("$work/small-$(basename "$p")")
done

# The shows: name, showmaker options.
declare -A show_options show_edge_args
kinds=("cube d0" "cube d0 orbit" "cube d2" "cube d2 orbit" "gallery")
spin=(--spin-x 2 --spin-y 3 --spin-z 1)
show_options["cube d0"]="--mode cube --distance 0 ${spin[*]}"
show_options["cube d0 orbit"]="--mode cube --distance 0 --orbit ${spin[*]}"
show_options["cube d2"]="--mode cube --distance 2 ${spin[*]}"
show_options["cube d2 orbit"]="--mode cube --distance 2 --orbit ${spin[*]}"
show_options["gallery"]="--mode gallery --page-step -5 --page-delay 3"
show_edge_args["cube d0"]="cube 0 0"
show_edge_args["cube d0 orbit"]="cube 0 1"
show_edge_args["cube d2"]="cube 2 0"
show_edge_args["cube d2 orbit"]="cube 2 1"
show_edge_args["gallery"]="gallery 0 0"
variants=(smooth fixed 64x64)

# A show's name and folder: "Cube d0 orbit fixed" and so on.
show_name() { echo "${1^} $2"; }  # kind, variant
make_show() {  # kind, variant
  local name pictures=("${photos[@]}")
  name=$(show_name "$1" "$2")
  [ "$2" = 64x64 ] && pictures=("${small[@]}")
  mkdir -p "$work/$name"
  cp "$scr" "$work/$name/$name.scr" 2>/dev/null || true
  # shellcheck disable=SC2086 # the options are a list
  "$showmaker" create "$work/$name/$name.dat" --name "$name" --max-edge 16384 --fit stretch \
    ${show_options[$1]} "${pictures[@]}" >/dev/null
}
for kind in "${kinds[@]}"; do
  for v in "${variants[@]}"; do make_show "$kind" "$v"; done
done

# The settings of every show, as the saver's settings dialog stores them.
settings_key='HKEY_CURRENT_USER\Software\Orlenbrook\Made with Fotovane'
write_settings() {  # every-monitor (0|1)
  local file="$work/settings.reg" kind v value
  {
    printf 'REGEDIT4\n\n'
    for kind in "${kinds[@]}"; do
      for v in "${variants[@]}"; do
        value=1
        [ "$v" = fixed ] && value=0
        printf '[%s\\%s]\n"Smooth"=dword:%08x\n"EveryMonitor"=dword:%08x\n\n' "$settings_key" "$(show_name "$kind" "$v")" \
          "$value" "$1"
      done
    done
  } >"$file"
  wine reg import "$(winepath -w "$file")" >/dev/null 2>&1
}

# Every process of the private Wine prefix, less the program that holds
# Wine's desktop open.
tree_of_wine() {
  local file pid
  { grep -lxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null || true; } | while read -r file; do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "${keeper_pid:-}" ] && continue
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'notepad\.exe' && continue
    echo "$pid"
  done
}
# shellcheck source=bench/proc.sh
source "$root/bench/proc.sh"
# The saver: of the prefix's processes whose command line names its file,
# the largest.
saver_pid() {  # show name
  local pid best="" size=-1 rss
  for pid in $(tree_of_wine); do
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "$1.scr" || continue
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && [ "$rss" -gt "$size" ] && { best=$pid; size=$rss; }
  done
  echo "$best"
}

# Ends the saver's session, then anything of it Wine started outside, and
# waits until it is gone: a saver still running would take the next start
# for a second instance.
stop_saver() {  # SID, show name
  kill -TERM -- "-$1" 2>/dev/null || true
  for _ in $(seq 60); do kill -0 -- "-$1" 2>/dev/null || break; sleep 0.05; done
  kill -KILL -- "-$1" 2>/dev/null || true
  { wait "$1"; } 2>/dev/null || true
  running_group=""
  local pid
  for _ in $(seq 100); do
    pid=$(saver_pid "$2")
    [ -z "$pid" ] && break
    kill -KILL "$pid" 2>/dev/null || true
    sleep 0.05
  done
}

start_saver() {  # show name, trace file
  setsid env WINEDEBUG=+timestamp,trace+loaddll,trace+wgl wine "$work/$1/$1.scr" /s >/dev/null 2>"$2" &
  running_group=$!
}

# Prints "frames/s CPU-s/s saver-RSS-KB prefix-PSS-KB" over the window.
running() {  # show name
  local name=$1 trace="$work/trace.txt" launched sid c0 c1 t0 t1 rss pss pid tree
  launched=$(clock)
  start_saver "$name" "$trace"
  sid=$running_group
  sleep "$warm"
  tree=$(tree_of_wine)
  # shellcheck disable=SC2086
  c0=$(cpu_ticks $tree)
  t0=$(clock)
  sleep "$measure"
  tree=$(tree_of_wine)
  # shellcheck disable=SC2086
  c1=$(cpu_ticks $tree)
  t1=$(clock)
  # shellcheck disable=SC2086
  pss=$(pss_kb $tree)
  pid=$(saver_pid "$name")
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  stop_saver "$sid" "$name"
  # Wine's trace runs on its own clock: its first line (the first module
  # loaded) places the launch on it.
  awk -v launched="$launched" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v hz="$ticks" -v rss="$rss" -v pss="$pss" '
    /^ *[0-9]+\.[0-9]+:/ { split($0, f, ":"); t = f[1] + 0
      if (!started) { shift = t - launched; from = t0 + shift; to = t1 + shift; started = 1 }
      if (/wglSwapBuffers/ && t >= from && t < to) {
        if (have && t - last < 0.2) { moving += t - last; ++frames }
        last = t; have = 1 } }
    END { span = t1 - t0
      printf "%.1f %.3f %d %d\n", (moving > 0 ? frames / moving : 0), (c1 - c0) / hz / span, rss, pss }' "$trace"
}

first_frame() {  # show name
  local trace sid waited=0
  trace=$(mktemp "$work/first.XXXXXX")
  sleep 1
  start_saver "$1" "$trace"
  sid=$running_group
  until grep -q wglSwapBuffers "$trace" 2>/dev/null; do
    sleep 0.02
    waited=$((waited + 1))
    [ $waited -lt 1500 ] || { echo "no frame from $1" >&2; stop_saver "$sid" "$1"; return 0; }
  done
  stop_saver "$sid" "$1"
  awk '/^ *[0-9.]+:/ && !start { split($0, f, ":"); start = f[1] }
       /wglSwapBuffers/ { split($0, f, ":"); printf "%.3f\n", f[1] - start; exit }' "$trace"
}

native_decode() {
  local s e p
  s=$(clock)
  for p in "${photos[@]}"; do djpeg -bmp -outfile /dev/null "$p"; done
  e=$(clock)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || (a != "" && a + 0 < b + 0) ? a : b) }'; }

export FACETRY_RUN_DIR="$build/run-bench-smooth"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# The same server as the other scripts', with GLX asked for by name.
export FACETRY_XVFB_OPTIONS="+extension GLX"

start_keeper() {
  wine notepad.exe >/dev/null 2>&1 &
  keeper_pid=$!
  sleep 2
}
stop_keeper() {
  local pid
  for pid in $(pgrep -f 'notepad\.exe'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill "$pid" 2>/dev/null
  done
  wait "$keeper_pid" 2>/dev/null || true
  keeper_pid=""
}

report="$work/report.txt"
: >"$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }

# Texture bytes of six textures with levels, the edge by the saver's rule.
texture_mb() {  # kind, size
  local edge
  # shellcheck disable=SC2086
  edge=$("$helper" edge ${show_edge_args[$1]} "${2%x*}" "${2#*x}")
  awk -v e="$edge" 'BEGIN { printf "%d %.1f\n", e, 6 * e * e * 4 * 4 / 3 / 1048576 }'
}

declare -A fps cpu rss pss first
if wanted perf; then
  mkdir -p "$FACETRY_RUN_DIR"
  for size in $sizes; do
    echo "perf $size: starting X and Wine" >&2
    FACETRY_SCREEN="${size}x24" facetry_env_start
    trap cleanup EXIT
    write_settings 0
    start_keeper
    first_frame "$(show_name "cube d0" 64x64)" >/dev/null  # Wine and the GL load once
    for kind in "${kinds[@]}"; do
      for v in "${variants[@]}"; do
        name=$(show_name "$kind" "$v")
        echo "perf $size: $name" >&2
        read -r f c r p < <(running "$name")
        fps["$size $kind $v"]=$f; cpu["$size $kind $v"]=$c; rss["$size $kind $v"]=$r; pss["$size $kind $v"]=$p
      done
    done
    for v in "${variants[@]}"; do first["$size $v"]=""; done
    first["$size djpeg"]=""
    for _ in $(seq "$runs"); do
      for v in "${variants[@]}"; do
        first["$size $v"]=$(min "$(first_frame "$(show_name "cube d0" "$v")")" "${first["$size $v"]}")
      done
      first["$size djpeg"]=$(min "$(native_decode)" "${first["$size djpeg"]}")
    done
    stop_keeper
    facetry_env_stop
  done

  say "Windows saver under Wine: SECONDS_RUN=$measure s from $warm s after start; CPU of every process of the Wine prefix"
  say ""
  line=$(printf '%-10s %-16s %-7s %9s %9s %9s %9s' size show variant "frames/s" "CPU s/s" "RSS MB" "PSS MB")
  say "$line"
  for size in $sizes; do
    for kind in "${kinds[@]}"; do
      for v in "${variants[@]}"; do
        k="$size $kind $v"
        line=$(printf '%-10s %-16s %-7s %9s %9s %9.1f %9.1f' "$size" "$kind" "$v" "${fps[$k]}" "${cpu[$k]}" \
          "$(awk -v k="${rss[$k]}" 'BEGIN { print k / 1024 }')" "$(awk -v k="${pss[$k]}" 'BEGIN { print k / 1024 }')")
        say "$line"
      done
    done
  done
  say ""
  line=$(printf '%-10s %-16s %12s %12s %7s %9s %10s %10s' size show "smooth/64 CPU" "fixed/64 CPU" edge "tex MB" "added MB" "added/tex")
  say "$line  (goals: smooth/64 CPU at most 1.20, added/tex at most 1.00)"
  for size in $sizes; do
    for kind in "${kinds[@]}"; do
      read -r edge tex < <(texture_mb "$kind" "$size")
      line=$(awk -v s="${cpu["$size $kind smooth"]}" -v x="${cpu["$size $kind fixed"]}" -v f="${cpu["$size $kind 64x64"]}" \
        -v rs="${rss["$size $kind smooth"]}" -v rf="${rss["$size $kind 64x64"]}" -v tex="$tex" -v edge="$edge" \
        -v size="$size" -v kind="$kind" 'BEGIN {
          added = (rs - rf) / 1024
          printf "%-10s %-16s %12s %12s %7d %9.1f %10.1f %10s", size, kind,
            (f > 0 ? sprintf("%.2fx", s / f) : "-"), (f > 0 ? sprintf("%.2fx", x / f) : "-"), edge, tex, added,
            (tex > 0 ? sprintf("%.2fx", added / tex) : "-") }')
      say "$line"
    done
  done
  say ""
  say "first frame of the distance-0 cube (start to first SwapBuffers, best of RUNS=$runs) against native djpeg of the six photos"
  for size in $sizes; do
    line=$(awk -v s="${first["$size smooth"]}" -v x="${first["$size fixed"]}" -v f="${first["$size 64x64"]}" \
      -v d="${first["$size djpeg"]}" -v size="$size" 'BEGIN {
        printf "%-10s smooth %.3f s, fixed %.3f s, 64x64 %.3f s, djpeg %.3f s; smooth/djpeg %.2f (goal at most 1.00), fixed/djpeg %.2f;",
          size, s, x, f, d, (d > 0 ? s / d : 0), (d > 0 ? x / d : 0)
        printf " (smooth - 64x64)/djpeg %.2f, the photos without the start of Wine and the saver", (d > 0 ? (s - f) / d : 0) }')
    say "$line"
  done
  say ""
fi

if wanted quality; then
  say "Picture quality, natively (the Linux host's scene on llvmpipe): TICKS=$ticks_played consecutive ticks of a turning cube"
  say "(no orbit), the fixed look and smooth at W x H against a reference drawn at ${scale}W x ${scale}H (${scale}x${scale} samples"
  say "a pixel, in W x H tiles) box-averaged to W x H, its pictures the fixed look's (fixed) or area-filtered for that size (filtered)."
  say "PSNR over all RGB values of all frames; unexplained change:"
  say "mean |(F[t+1]-F[t]) - (R[t+1]-R[t])| per channel, 0-255; motion: mean |F[t+1]-F[t]|; PSNR cover: PSNR over"
  say "only the pixels a picture covers in any of the three (the rest is black in all), their share on the crop's line;"
  say "inner: the unexplained change inside the faces only (a pixel and its four neighbours show a picture in all three,"
  say "this tick and the last), without the shape's outline, which both looks draw alike without antialiasing."
  say "Goals: smooth PSNR at least 40 dB; smooth unexplained change below half the fixed look's."
  say ""
  line=$(printf '%-10s %-10s %-10s %9s %12s %9s %11s %7s' size show variant "PSNR dB" "unexplained" "motion" "PSNR cover" "inner")
  say "$line"
  for size in $quality_sizes; do
    echo "quality $size: starting X" >&2
    mkdir -p "$build/run-bench-smooth"
    facetry_run="$build/run-bench-smooth"
    FACETRY_SCREEN="${size}x24" facetry_start_xvfb
    for reference in $references; do
    for far in "near 0" "far 2"; do
      read -r label distance <<<"$far"
      echo "quality $size: $label cube, $reference reference" >&2
      qshow="$work/quality-$label.dat"
      "$showmaker" create "$qshow" --name "Quality $label" --max-edge 16384 --fit stretch --mode cube \
        --distance "$distance" "${spin[@]}" "${photos[@]}" >/dev/null
      qdir="$work/quality-$label-$size-$reference"
      mkdir -p "$qdir"
      ASAN_OPTIONS=detect_leaks=0 "$helper" frames "$qshow" "${size%x*}" "${size#*x}" "$ticks_played" "$scale" \
        "$qdir" "$reference" >"$qdir/figures.txt"
      fixed_change=$(awk '$2 == "fixed" { print $6 }' "$qdir/figures.txt")
      fixed_inner=$(awk '$2 == "fixed" { print $14 }' "$qdir/figures.txt")
      while read -r what v a b c d e f g h _ _ _ l; do
        case "$what $v" in
        "variant reference") line=$(printf '%-10s %-10s %-10s %9s %12s %9s %11s %7s' "$size" "$label" "$reference" - - "$b" - -) ;;
        variant\ *)
          # variant NAME psnr DB change MEAN motion MEAN covered DB share PART inner MEAN
          line=$(printf '%-10s %-10s %-10s %9s %12s %9s %11s %7s' "$size" "$label" "$v" "$b" "$d" "$f" "$h" "$l")
          [ "$v" = smooth ] && line+=$(awk -v p="$b" -v s="$d" -v x="$fixed_change" -v si="$l" -v xi="$fixed_inner" 'BEGIN {
            printf "   PSNR %s 40 dB; change %.2fx the fixed look'\''s, %.2fx inside the faces (goal below 0.50x)",
              (p >= 40 ? "meets" : "below"), s / x, (xi > 0 ? si / xi : 0) }')
          ;;
        crop*) crop_at="$v,$a ${b}x$c at tick $d"; continue ;;
        *) continue ;;
        esac
        say "$line"
      done <"$qdir/figures.txt"
      cp "$qdir/figures.txt" "$out/figures-$label-$size-$reference.txt"
      png="$out/crop-$label-$size-$reference.png"
      convert "$qdir/crop.ppm" "$png"
      for v in fixed smooth reference; do convert "$qdir/frame-$v.ppm" "$out/frame-$label-$size-$reference-$v.png"; done
      share=$(awk '$2 == "smooth" { print $12 }' "$qdir/figures.txt")
      say "  pixels a picture covers: $share of all; crop fixed | smooth | $reference reference, the most detailed area of the reference ($crop_at), 2x: $png"
    done
    done
    kill "$facetry_xvfb_pid" 2>/dev/null || true
    wait "$facetry_xvfb_pid" 2>/dev/null || true
    facetry_xvfb_pid=""
  done
  say ""
fi

if wanted monitors; then
  echo "monitors: starting Xorg with two monitors" >&2
  if [ "$(id -u)" -ne 0 ] || ! command -v Xorg >/dev/null || ! facetry_start_monitors right >/dev/null 2>&1; then
    say "Two monitors: skipped (Xorg's dummy driver could not start here; it needs root)"
    facetry_stop_monitors
  else
    keeper_pid=""
    start_keeper
    name=$(show_name "cube d0" smooth)
    declare -A mon
    for every in 0 1; do
      write_settings "$every"
      first_frame "$name" >/dev/null
      echo "monitors: EveryMonitor=$every" >&2
      read -r f c r p < <(running "$name")
      mon["$every"]="$f $c $r $p"
    done
    stop_keeper
    facetry_stop_monitors
    say "Two monitors (800x600 and 640x480, Xinerama), smooth distance-0 cube, CPU of every process of the Wine prefix"
    read -r f0 c0 r0 _ <<<"${mon[0]}"
    read -r f1 c1 r1 _ <<<"${mon[1]}"
    say "$(printf '  one monitor (EveryMonitor=0): %s frames/s (of every window), %s CPU s/s, RSS %.1f MB' "$f0" "$c0" "$(awk -v k="$r0" 'BEGIN { print k / 1024 }')")"
    say "$(printf '  every monitor (EveryMonitor=1): %s frames/s (of every window), %s CPU s/s, RSS %.1f MB' "$f1" "$c1" "$(awk -v k="$r1" 'BEGIN { print k / 1024 }')")"
    say "$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "  two monitors / one: CPU %.2fx (goal at most 2.10x)", (a > 0 ? b / a : 0) }')"
    say ""
  fi
fi

cp "$report" "$out/report.txt"
echo "report: $out/report.txt" >&2
