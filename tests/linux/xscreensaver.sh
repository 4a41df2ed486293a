#!/usr/bin/env bash
# The hack under the real XScreenSaver daemon, as a user sets it up: a
# private Xvfb, a HOME whose .xscreensaver lists the build's facetry with a
# test show (mode "one", that hack selected), the daemon started, then
# activated with xscreensaver-command. The daemon's window must show the
# show's first picture, drawn by facetry in the window that the daemon gave
# it; -exit ends both. The daemon launches no hacks for root: run as root,
# the test runs it as "nobody". Arguments: the facetry program and showmaker.
set -uo pipefail
hack=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
showmaker=$2
scratch=$(mktemp -d)
server=
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# A process that has ended (a child of ours that is not yet waited for counts).
gone() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -z "$state" ] || [[ $state == Z* ]]
}
# shellcheck source=tests/support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# The show: a still panel whose front is solid red.
convert -size 64x48 xc:'#ff0000' "$scratch/red.jpg" && convert -size 64x48 xc:'#00ff00' "$scratch/green.jpg"
"$showmaker" create "$scratch/Red Panel.dat" -q --name "Red Panel" --mode panel --spin-x 0 --spin-y 0 \
  --banner "Under the daemon" \
  "$scratch/red.jpg" "$scratch/green.jpg" >"$scratch/showmaker.log" 2>&1 || {
  cat "$scratch/showmaker.log"
  echo "FAILED: showmaker create"
  exit 1
}

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$scratch/display")
export HOME=$scratch/home
mkdir -p "$HOME"
unset XSCREENSAVER_WINDOW
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 755 "$scratch"
  chown -R nobody:nogroup "$HOME"
fi
cat >"$HOME/.xscreensaver" <<SETTINGS
timeout:	0:30:00
cycle:		0:00:00
lock:		False
splash:		False
fade:		False
unfade:		False
mode:		one
selected:	0
programs:	\\
  GL: "Facetry" $hack --root --show "$scratch/Red Panel.dat" \\n\\

SETTINGS

"${as_user[@]}" xscreensaver -no-splash >"$scratch/daemon.log" 2>&1 &
daemon=$!
# The daemon answers once it is up.
for _ in $(seq 50); do xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.2; done
check "the daemon runs" sh -c 'xscreensaver-command -time >/dev/null 2>&1'

blank=$(convert x:root -crop 200x150+300+200 -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info: 2>/dev/null)
check "nothing red before the saver starts ($blank)" test "${blank%% *}" -lt 100

xscreensaver-command -activate >"$scratch/activate.log" 2>&1
activated=$?
check "the daemon takes the request to activate ($(cat "$scratch/activate.log"))" test $activated -eq 0

# The running hack: the build's program on this test's display (other tests
# may run it on theirs at the same time), given the daemon's window.
hackPid=
for _ in $(seq 50); do
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$hack" ] || continue
    if tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxE "DISPLAY=$DISPLAY(\.0)?"; then
      hackPid=${proc#/proc/}
      break
    fi
  done
  [ -n "$hackPid" ] && break
  sleep 0.2
done
check "the daemon started facetry" test -n "$hackPid"
window=
[ -n "$hackPid" ] && window=$(tr '\0' '\n' <"/proc/$hackPid/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p')
check "with the daemon's window to draw in ($window)" test -n "$window"

sleep 3
convert x:root "$scratch/screen.png" 2>/dev/null
centre=$(convert "$scratch/screen.png" -crop 100x100+350+230 \
  -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info: 2>/dev/null)
read -r red green blue <<<"$centre"
check "the screen shows the show's red first picture ($centre)" test "${red:-0}" -gt 200 -a "${green:-255}" -lt 60 -a "${blue:-255}" -lt 60
if [ -n "$window" ]; then
  geometry=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3} END {print w "x" h " " m}')
  check "the daemon's window covers the screen and is shown ($geometry)" test "$geometry" = "800x600 IsViewable"
fi

xscreensaver-command -exit >/dev/null 2>&1
for _ in $(seq 50); do gone "$daemon" && break; sleep 0.2; done
check "-exit ends the daemon" gone "$daemon"
for _ in $(seq 50); do [ -z "$hackPid" ] || gone "$hackPid" && break; sleep 0.2; done
[ -n "$hackPid" ] && check "and the hack with it" gone "$hackPid"
wait "$daemon" 2>/dev/null
daemon=

if [ $failed -ne 0 ]; then
  echo "--- the daemon's log, its end"; tail -n 30 "$scratch/daemon.log"
fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
