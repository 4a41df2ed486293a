#!/usr/bin/env bash
# The hosts of a photo show side by side, in one run on the same Xvfb and
# llvmpipe: Facetry's native Linux host, the Windows saver under Wine, and
# XScreenSaver's photo hacks glslideshow, carousel and photopile, on the six
# mate-backgrounds photos (Garden, Aqua, LadyBird, TwoWings, YellowFlower,
# Wood), at 800 x 600 and at 1920 x 1080.
#
#   bench/hosts/run.sh
#   SECONDS_RUN=20 RUNS=5 ONLY=native,wine SIZES=1920x1080 bench/hosts/run.sh
#
# Each size gets an X server of its own of that size (and a Wine server
# started on it); every program fills the screen: the native programs in a
# window of the screen's size at 0, 0 (-window -geometry), the Windows saver
# full screen (/s). Facetry plays a cube show of the six photos made by the
# native showmaker with its defaults; the native host and the Windows saver
# play the same show file. The hacks run with their defaults and load only
# the six photos: a private HOME whose .xscreensaver turns off desktop and
# video grabs and names a folder of links to them as the image directory,
# with XScreenSaver's helpers on the PATH as the daemon puts them.
#
# Figures, each program started RUNS (3) times:
# - frames/s over SECONDS_RUN (10) seconds from WARMUP (4) seconds after its
#   start, in the last run: the mean, and the fewest and most frames in any
#   whole second of that window, and the longest time without a frame, so
#   that swings and stalls show. Native frames are counted by swaplog.so,
#   preloaded, which logs each glXSwapBuffers and eglSwapBuffers; the Windows
#   saver's from Wine's own trace of SwapBuffers.
# - CPU seconds per second over the same window, of the whole process tree:
#   the program and its children (the hacks' image loaders), and for Wine
#   every process of the private prefix, wineserver, the desktop and Wine's
#   services included. Then CPU milliseconds per frame. The X server's CPU is
#   shown beside it. This Wine renders the saver's GL window into an X
#   window parked off the screen under a 1 x 1 parent, so the X server puts
#   nothing of its frames on the screen: its Xvfb figure is not comparable,
#   the process tree's is (llvmpipe draws in the client).
# - memory: the proportional set size (PSS) of the same tree at the end of
#   the window, so that libraries shared inside the tree count once.
# - start to first photo: from the moment the program is started to the
#   first capture of its window that shows photo content (see firstphoto.c),
#   captured every 20 ms; the median of the RUNS starts. The native programs'
#   windows cover the screen and are read from it; the saver's frames from
#   Wine's offscreen window, which holds exactly what its window draws.
#
# Ratios: each figure against the Windows saver's and against the best
# peer's (the best of the three hacks in that figure) at the same size, all
# measured in this run. The goal for the native host: CPU per frame at or
# below the Windows saver's and at most half the best peer's, at 40 frames/s.
#
# PEER_ARGS adds options to the hacks' command lines (say "-delay 25000",
# for a frame every 25 ms as Facetry's).
# ONLY=a,b picks hosts among native, wine, glslideshow, carousel, photopile.
# FACETRY_NATIVE=PATH (default build/native/linux/facetry; when it is
# missing, its rows say "native host: not built"). The native preset builds
# it with sanitizers, which its rows then say; for figures of the host as it
# ships, build it without and name that one:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
#     -DFACETRY_SANITIZE=OFF -Wno-dev && cmake --build build/release --target facetry
#   FACETRY_NATIVE=build/release/linux/facetry bench/hosts/run.sh
# SCR=PATH measures another Facetry.scr (default the build's);
# FACETRY_BUILD=DIR takes showmaker and the saver from DIR/native and
# DIR/win32 (default build/, built beforehand with both presets);
# XSCREENSAVER_HACKS=DIR finds the hacks elsewhere than Debian's
# /usr/libexec/xscreensaver. KEEP=1 keeps the work folder: frame logs and
# Wine's trace, each first photo as captured, the process trees measured.
# Reports; never a test.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}
measure=${SECONDS_RUN:-10}
warm=${WARMUP:-4}
runs=${RUNS:-3}
sizes=${SIZES:-800x600 1920x1080}
only=${ONLY:-native,wine,glslideshow,carousel,photopile}
native=${FACETRY_NATIVE:-$build/native/linux/facetry}
scr=${SCR:-$build/win32/saver/Facetry.scr}
showmaker=$build/native/tools/showmaker/showmaker
hacks=${XSCREENSAVER_HACKS:-/usr/libexec/xscreensaver}
peers=(glslideshow carousel photopile)
peer_args=${PEER_ARGS:-}

[ -x "$showmaker" ] || { echo "missing $showmaker: build the native preset first" >&2; exit 1; }
for tool in cc Xvfb wine; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh)" >&2; exit 1; }
done
[ "$runs" -ge 1 ] || { echo "RUNS must be at least 1" >&2; exit 1; }

photos=()
for p in Garden Aqua LadyBird TwoWings YellowFlower Wood; do
  photos+=("/usr/share/backgrounds/mate/nature/$p.jpg")
  [ -f "${photos[-1]}" ] || { echo "missing ${photos[-1]} (mate-backgrounds)" >&2; exit 1; }
done

work=$(mktemp -d)
running_group=""
# Ends the program being measured (its whole process group), the Wine server
# and the X server; the work folder goes last.
cleanup() {
  [ -n "$running_group" ] && kill -KILL -- "-$running_group" 2>/dev/null
  if declare -F facetry_env_stop >/dev/null; then facetry_env_stop; fi
  if [ -n "${KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

here="$root/bench/hosts"
cc -O2 -Wall -shared -fPIC -o "$work/swaplog.so" "$here/swaplog.c" -ldl
cc -O2 -Wall -o "$work/firstphoto" "$here/firstphoto.c" -lX11
cc -O2 -Wall -o "$work/clock" "$here/clock.c"
clock() { "$work/clock"; }

# The hacks' home: their image loader reads ~/.xscreensaver and keeps its
# list of the folder in ~/.xscreensaver-getimage.cache.
peer_home="$work/peer-home"
mkdir -p "$peer_home" "$work/photos"
for p in "${photos[@]}"; do ln -s "$p" "$work/photos/"; done
cat >"$peer_home/.xscreensaver" <<EOF
grabDesktopImages:	False
grabVideoFrames:	False
chooseRandomImages:	True
imageDirectory:	$work/photos
EOF

show="$work/Photo Cube/Photo Cube.dat"
mkdir -p "$work/Photo Cube"
"$showmaker" create "$show" --name "Photo Cube" --mode cube "${photos[@]}" >/dev/null
have_scr=""
if [ -f "$scr" ]; then
  cp "$scr" "$work/Photo Cube/Photo Cube.scr"
  have_scr=1
fi

wanted() { [[ ",$only," == *",$1,"* ]]; }

ticks=$(getconf CLK_TCK)

# Processes of a session (a native program started with setsid), or of the
# private Wine prefix, less the idle program that holds Wine's desktop open.
tree_of() {  # native SID | wine
  if [ "$1" = wine ]; then
    local file pid
    # Processes come and go while grep reads them: it may say so, and fail.
    { grep -lxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null || true; } | while read -r file; do
      pid=${file#/proc/}
      pid=${pid%/environ}
      [ "$pid" = "${keeper_pid:-}" ] && continue
      tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'notepad\.exe' && continue
      echo "$pid"
    done
  else
    ps -e -o pid=,sid= | awk -v sid="$2" '$2 == sid { print $1 }'
  fi
}

# cpu_ticks and pss_kb of the tree (the hacks' short-lived loaders count).
# shellcheck source=bench/proc.sh
source "$root/bench/proc.sh"

xvfb_ticks() { sed 's/.*) //' "/proc/$facetry_xvfb_pid/stat" | awk '{ print $12 + $13 }'; }

sleep_until() {  # CLOCK_MONOTONIC seconds
  local left
  left=$(awk -v t="$1" -v n="$(clock)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')
  sleep "$left"
}

# Ends a session: TERM, then KILL to whatever is left after 3 s.
stop_group() {  # SID
  local sid=$1
  kill -TERM -- "-$sid" 2>/dev/null || true
  for _ in $(seq 60); do
    kill -0 -- "-$sid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL -- "-$sid" 2>/dev/null || true
  { wait "$sid"; } 2>/dev/null || true
  running_group=""
}

# The saver's process, should Wine have started it outside the session, and
# a wait until it is gone.
stop_wine_saver() {
  local pid
  for pid in $(tree_of wine); do
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'Photo Cube' && kill -KILL "$pid" 2>/dev/null
  done
  # A saver still running would take the next start for a second instance.
  for _ in $(seq 100); do
    pid=""
    for pid in $(tree_of wine); do
      tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'Photo Cube' && break
      pid=""
    done
    [ -z "$pid" ] && break
    sleep 0.05
  done
}

# The native programs draw in the window they are given, and keep their
# caches in the private home.
clean_env=(-u XSCREENSAVER_WINDOW -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME)

# Starts one host in a session of its own, filling the screen; its frame
# times go to $frames (CLOCK_MONOTONIC for the native programs, Wine's clock
# for the Windows saver, each with a start line on the same clock).
start_host() {  # host, size, frames file
  local host=$1 size=$2 frames=$3
  rm -f "$frames"
  case "$host" in
  wine)
    setsid env WINEDEBUG=+timestamp,trace+loaddll,trace+wgl \
      wine "$work/Photo Cube/Photo Cube.scr" /s >/dev/null 2>"$frames" &
    ;;
  native)
    # A sanitized build checks that its runtime is the first library loaded.
    setsid env "${clean_env[@]}" ${native_sanitized:+ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0} BENCH_SWAP_LOG="$frames" LD_PRELOAD="$work/swaplog.so" \
      "$native" -window -geometry "$size+0+0" -show "$show" >"$work/native.out" 2>&1 &
    ;;
  *)
    # shellcheck disable=SC2086 # PEER_ARGS is a list of options
    setsid env "${clean_env[@]}" HOME="$peer_home" PATH="$hacks:$PATH" BENCH_SWAP_LOG="$frames" LD_PRELOAD="$work/swaplog.so" \
      "$hacks/$host" -window -geometry "$size+0+0" $peer_args >"$work/$host.out" 2>&1 &
    ;;
  esac
  running_group=$!
}

# Frame figures over the CPU's window [t0, t1), given on CLOCK_MONOTONIC
# with the moment the program was launched: frames/s, fewest and most frames
# in a whole second, longest time without a frame. The native logs are on
# that clock; Wine's trace is on Wine's own, placed by its first line (the
# first module loaded, within a few tens of milliseconds of the launch).
frame_figures() {  # host, frames file, launched, t0, t1
  if [ "$1" = wine ]; then
    awk '/^ *[0-9]+\.[0-9]+:/ { split($0, f, ":"); t = f[1] + 0
           if (!started) { printf "%.3f start\n", t; started = 1 }
           if (/wglSwapBuffers/) printf "%.3f\n", t }' "$2"
  else
    cat "$2"
  fi | awk -v wine="$([ "$1" = wine ] && echo 1)" -v launched="$3" -v t0="$4" -v t1="$5" '
    $2 == "start" && !have_start {
      shift = wine ? $1 - launched : 0
      from = t0 + shift; to = t1 + shift; span = to - from; have_start = 1; next }
    have_start && $1 >= from && $1 < to {
      ++n; b = int($1 - from); ++bin[b]
      gap = ($1 - (n > 1 ? last : from)); if (gap > longest) longest = gap
      last = $1 }
    END {
      if (!have_start || span <= 0) { print "0 0 0 0"; exit }
      if (n > 0 && to - last > longest) longest = to - last
      if (n == 0) longest = span
      low = -1; high = 0
      for (b = 0; b < int(span); ++b) { c = bin[b] + 0; if (low < 0 || c < low) low = c; if (c > high) high = c }
      printf "%.1f %d %d %.2f\n", n / span, low, high, longest }'
}

# Where a host's own messages go: the hacks' and the native host's output;
# Wine's trace holds the Windows saver's.
output_of() {  # host, frames file
  case "$1" in
  wine) echo "$2" ;;
  *) echo "$work/$1.out" ;;
  esac
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[n++] = $1 } END { if (n) print v[int((n - 1) / 2)]; else print "" }'; }

# One host at one size: RUNS starts for the first photo, the last one kept
# running for the steady figures. Sets the result in results[host size].
declare -A results
measure_host() {  # host, size
  local host=$1 size=$2 frames="$work/frames-$1-$2.txt" firsts="" r launched seen c0 c1 x0 x1 t0 t1 pss tree sid
  for r in $(seq "$runs"); do
    launched=$(clock)
    start_host "$host" "$size" "$frames"
    sid=$running_group
    export FIRSTPHOTO_SAVE=${KEEP:+$work/first-$host-$size.ppm}
    local where=(root)
    [ "$host" = wine ] && where=(offscreen "$size")
    seen=$("$work/firstphoto" 30 "$sid" "${where[@]}" 2>>"$work/firstphoto.err" | awk '{ print $1 }') || seen=""
    if ! kill -0 -- "-$sid" 2>/dev/null; then
      { wait "$sid"; } 2>/dev/null || true
      running_group=""
      results["$host $size"]="missing ended early: $(head -n 1 "$(output_of "$host" "$frames")" 2>/dev/null)"
      return 0
    fi
    [ -n "$seen" ] && firsts+=" $(awk -v a="$launched" -v b="$seen" 'BEGIN { printf "%.3f", b - a }')"
    if [ "$r" -lt "$runs" ]; then
      stop_group "$sid"
      [ "$host" = wine ] && stop_wine_saver
      sleep 0.5
      continue
    fi
    sleep_until "$(awk -v t="$launched" -v w="$warm" 'BEGIN { print t + w }')"
    if [ "$host" = wine ]; then tree=$(tree_of wine); else tree=$(tree_of native "$sid"); fi
    # shellcheck disable=SC2086
    c0=$(cpu_ticks $tree)
    x0=$(xvfb_ticks)
    t0=$(clock)
    sleep "$measure"
    if [ "$host" = wine ]; then tree=$(tree_of wine); else tree=$(tree_of native "$sid"); fi
    # shellcheck disable=SC2086
    c1=$(cpu_ticks $tree)
    x1=$(xvfb_ticks)
    t1=$(clock)
    # shellcheck disable=SC2086
    pss=$(pss_kb $tree)
    if [ -n "${KEEP:-}" ]; then
      # shellcheck disable=SC2086
      ps -o pid=,rss=,args= -p "$(echo $tree | tr ' ' ,)" >"$work/tree-$host-$size.txt" || true
    fi
    stop_group "$sid"
    [ "$host" = wine ] && stop_wine_saver
  done
  local fps low high gap
  read -r fps low high gap < <(frame_figures "$host" "$frames" "$launched" "$t0" "$t1")
  local first
  first=$(echo "$firsts" | median)
  results["$host $size"]=$(awk -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    -v fps="$fps" -v low="$low" -v high="$high" -v gap="$gap" -v pss="$pss" -v first="${first:-nan}" \
    -v seen="$(echo "$firsts" | wc -w)" -v runs="$runs" 'BEGIN {
      span = t1 - t0; cpu = (c1 - c0) / hz / span
      printf "%s %d %d %s %.3f %s %.3f %.1f %s %d/%d\n", fps, low, high, gap, cpu,
        (fps > 0 ? sprintf("%.2f", cpu / fps * 1000) : "nan"), (x1 - x0) / hz / span, pss / 1024, first, seen, runs }')
}

hosts=()
wanted native && hosts+=(native)
wanted wine && hosts+=(wine)
for p in "${peers[@]}"; do wanted "$p" && hosts+=("$p"); done

# The native preset builds with sanitizers, for the tests: its figures say
# little about the host as it ships.
native_sanitized=""
if [ -x "$native" ] && ldd "$native" 2>/dev/null | grep -q -E 'libasan|libubsan'; then native_sanitized=1; fi

label_of() {
  case "$1" in
  native) echo "facetry (native${native_sanitized:+, ASan})" ;;
  wine) echo "Facetry.scr (Wine)" ;;
  *) echo "$1" ;;
  esac
}

# What stops a host from running, if anything.
missing_of() {
  case "$1" in
  native) [ -x "$native" ] || echo "native host: not built ($native)" ;;
  wine) [ -n "$have_scr" ] || echo "Windows saver: not built ($scr)" ;;
  *) [ -x "$hacks/$1" ] || echo "not installed ($hacks/$1)" ;;
  esac
}

export FACETRY_RUN_DIR="$build/run-bench-hosts"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

for size in $sizes; do
  echo "$size: starting X and Wine" >&2
  FACETRY_SCREEN="${size}x24" facetry_env_start
  trap cleanup EXIT
  keeper_pid=""
  if wanted wine && [ -n "$have_scr" ]; then
    # Wine closes its desktop a moment after its last program ends, and the
    # next start would wait for a new one: an idle program holds it open.
    wine notepad.exe >/dev/null 2>&1 &
    keeper_pid=$!
    sleep 2
  fi
  for host in "${hosts[@]}"; do
    why=$(missing_of "$host")
    if [ -n "$why" ]; then
      results["$host $size"]="missing $why"
      continue
    fi
    echo "$size: $(label_of "$host")" >&2
    measure_host "$host" "$size"
  done
  if [ -n "$keeper_pid" ]; then
    for pid in $(pgrep -f 'notepad\.exe'); do
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill "$pid" 2>/dev/null
    done
    wait "$keeper_pid" 2>/dev/null || true
  fi
  facetry_env_stop
done

# The table, then the ratios.
field() { echo "${results["$1 $2"]}" | awk -v i="$3" '{ print $i }'; }
is_missing() { [[ "${results["$1 $2"]}" == missing* ]]; }

echo
printf 'SECONDS_RUN=%s from %s s after start, RUNS=%s; frames/s mean [fewest, most in a second], longest gap without a frame\n' \
  "$measure" "$warm" "$runs"
printf '%-24s %-9s %9s %11s %7s %8s %9s %8s %8s %10s\n' host size "frames/s" "[min, max]" "gap s" "CPU s/s" \
  "CPU ms/fr" "Xvfb s/s" "PSS MB" "1st photo s"
for size in $sizes; do
  for host in "${hosts[@]}"; do
    if is_missing "$host" "$size"; then
      printf '%-24s %-9s %s\n' "$(label_of "$host")" "$size" "${results["$host $size"]#missing }"
      continue
    fi
    read -r fps low high gap cpu cpf xcpu mem first seen <<<"${results["$host $size"]}"
    printf '%-24s %-9s %9s %11s %7s %8s %9s %8s %8s %10s\n' "$(label_of "$host")" "$size" "$fps" "[$low, $high]" \
      "$gap" "$cpu" "$cpf" "$xcpu" "$mem" "$first ($seen)"
  done
done

# Best peer per figure: the most frames/s, the least of the rest.
best_peer() {  # size, field, more|less
  local p v best=""
  for p in "${peers[@]}"; do
    if ! wanted "$p" || is_missing "$p" "$1"; then continue; fi
    v=$(field "$p" "$1" "$2")
    [ "$v" = nan ] && continue
    best=$(awk -v a="$v" -v b="$best" -v way="$3" 'BEGIN {
      if (b == "") print a; else if (way == "more") print (a > b ? a : b); else print (a < b ? a : b) }')
  done
  echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "nan" || b == "nan" || b + 0 == 0) print "-"; else printf "%.2fx", a / b }'; }

echo
echo "Ratios: each figure against the Windows saver's (W) and the best peer's (P) at the same size"
printf '%-24s %-9s %15s %15s %15s %15s %15s\n' host size "frames/s W|P" "CPU s/s W|P" "CPU/frame W|P" "PSS W|P" "1st photo W|P"
# Fields: 1 frames/s, 5 CPU s/s, 6 CPU ms/frame, 8 PSS, 9 first photo.
for size in $sizes; do
  for host in "${hosts[@]}"; do
    is_missing "$host" "$size" && continue
    line=$(printf '%-24s %-9s' "$(label_of "$host")" "$size")
    for spec in 1:more 5:less 6:less 8:less 9:less; do
      f=${spec%:*}
      v=$(field "$host" "$size" "$f")
      w=""
      { wanted wine && ! is_missing wine "$size"; } && w=$(field wine "$size" "$f")
      line+=$(printf ' %15s' "$(ratio "$v" "$w")|$(ratio "$v" "$(best_peer "$size" "$f" "${spec#*:}")")")
    done
    echo "$line"
  done
done

echo
if wanted native && [ -n "$native_sanitized" ]; then
  echo "note: $native is built with AddressSanitizer and UndefinedBehaviorSanitizer (the native preset);"
  echo "      for the host as it ships, build one without and name it in FACETRY_NATIVE (see this script's header)"
fi
for size in $sizes; do
  if ! wanted native; then continue; fi
  if is_missing native "$size"; then
    echo "goal at $size: ${results["native $size"]#missing }"
    continue
  fi
  n_fps=$(field native "$size" 1)
  n_cpf=$(field native "$size" 6)
  w_cpf=""
  { wanted wine && ! is_missing wine "$size"; } && w_cpf=$(field wine "$size" 6)
  p_cpf=$(best_peer "$size" 6 less)
  awk -v size="$size" -v fps="$n_fps" -v n="$n_cpf" -v w="${w_cpf:-nan}" -v p="${p_cpf:-nan}" 'BEGIN {
    vw = (w == "nan") ? "no Windows saver figure" : sprintf("%.2fx the Windows saver'\''s (goal at most 1.00x)", n / w)
    vp = (p == "nan") ? "no peer figure" : sprintf("%.2fx the best peer'\''s (goal at most 0.50x)", n / p)
    printf "goal at %s: native CPU per frame %.2f ms, %s, %s; %.1f frames/s (goal 40)\n", size, n, vw, vp, fps }'
done
