# Sourced by the test and demo scripts: a private X server, a private Wine
# prefix and a sound setup that records to a file, all under build/.
# Call facetry_env_start; facetry_env_stop runs on exit. With
# FACETRY_USE_DISPLAY set and $DISPLAY given, the programs run on that
# display and play through the machine's own sound instead.
# FACETRY_XVFB_OPTIONS adds options to the private Xvfb (split at spaces).

facetry_root=${facetry_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
facetry_run=${FACETRY_RUN_DIR:-$facetry_root/build/run}

facetry_env_stop() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${facetry_xvfb_pid:-}" ]; then
    kill "$facetry_xvfb_pid" 2>/dev/null || true
    wait "$facetry_xvfb_pid" 2>/dev/null || true
    facetry_xvfb_pid=
  fi
}

facetry_start_xvfb() {
  local fifo="$facetry_run/displayfd"
  rm -f "$fifo" && mkfifo "$fifo"
  # shellcheck disable=SC2086  # FACETRY_XVFB_OPTIONS: more options, split at spaces
  Xvfb -displayfd 3 -screen 0 "${FACETRY_SCREEN:-1024x768x24}" ${FACETRY_XVFB_OPTIONS:-} -nolisten tcp 3>"$fifo" \
    >"$facetry_run/xvfb.log" 2>&1 &
  facetry_xvfb_pid=$!
  local display
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
}

facetry_env_start() {
  mkdir -p "$facetry_run/home"
  trap facetry_env_stop EXIT
  if [ -z "${FACETRY_USE_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    facetry_start_xvfb
  fi
  if [ -z "${FACETRY_USE_DISPLAY:-}" ]; then
    # ALSA's default device records into a file instead of a sound card.
    export HOME="$facetry_run/home"
    export FACETRY_SOUND_FILE="$facetry_run/sound.wav"
    cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default {
  type file
  slave.pcm "null"
  file "$FACETRY_SOUND_FILE"
  format "wav"
}
ASOUND
  fi
  export WINEPREFIX="$facetry_run/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix in $WINEPREFIX"
    wineboot -i >"$facetry_run/wineboot.log" 2>&1
    wineserver -w
  fi
  wineserver -p
  # Wine's own services start with the first program and outlive it; start
  # them here, away from the pipes of the test runner, which would otherwise
  # wait for them to close.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Two monitors for the tests that need them: Xorg's dummy driver with one
# screen per monitor joined by Xinerama (Xvfb puts all its screens at 0, 0,
# and Wine then sees one monitor), and a Wine prefix of its own, whose
# server reads the monitors when it starts. The primary monitor is 800 x 600,
# the second 640 x 480, placed by LAYOUT: right, left or above. The root is
# painted white, so an uncovered monitor shows in a screenshot. Needs root
# (Xorg). facetry_stop_monitors ends both.
facetry_start_monitors() {
  local layout=$1 where
  case "$layout" in
  right) where=RightOf ;;
  left) where=LeftOf ;;
  above) where=Above ;;
  *) echo "no monitor layout \"$layout\"" >&2; return 1 ;;
  esac
  local conf="$facetry_run/xorg-$layout.conf" fifo="$facetry_run/xorg-displayfd"
  mkdir -p "$facetry_run"
  {
    printf 'Section "ServerFlags"\n'
    printf '  Option "%s" "false"\n' AutoAddDevices AutoAddGPU AutoEnableDevices
    printf '  Option "DontVTSwitch" "true"\n  Option "Xinerama" "on"\nEndSection\n'
    local n mode
    for n in 0 1; do
      if [ $n -eq 0 ]; then
        mode='"800x600" 40.00 800 840 968 1056 600 601 605 628'
      else
        mode='"640x480" 25.18 640 656 752 800 480 490 492 525'
      fi
      local size=${mode#\"}
      size=${size%%\"*}
      printf 'Section "Device"\n  Identifier "card%s"\n  Driver "dummy"\n  VideoRam 32768\nEndSection\n' $n
      printf 'Section "Monitor"\n  Identifier "monitor%s"\n  HorizSync 5-1000\n  VertRefresh 5-200\n' $n
      printf '  Modeline %s\nEndSection\n' "$mode"
      printf 'Section "Screen"\n  Identifier "screen%s"\n  Device "card%s"\n  Monitor "monitor%s"\n' $n $n $n
      printf '  DefaultDepth 24\n  SubSection "Display"\n    Depth 24\n    Modes "%s"\n' "$size"
      printf '    Virtual %s\n  EndSubSection\nEndSection\n' "${size/x/ }"
    done
    printf 'Section "ServerLayout"\n  Identifier "layout"\n  Screen 0 "screen0" 0 0\n'
    printf '  Screen 1 "screen1" %s "screen0"\nEndSection\n' "$where"
  } >"$conf"
  rm -f "$fifo" && mkfifo "$fifo"
  Xorg -displayfd 3 -config "$conf" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$facetry_run/xorg-$layout.log" 3>"$fifo" </dev/null >/dev/null 2>&1 &
  facetry_xorg_pid=$!
  local display
  read -r -t 30 display <"$fifo" || { echo "Xorg did not start (see $facetry_run/xorg-$layout.log)" >&2; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
  xsetroot -solid white
  xdotool mousemove 400 300

  facetry_monitors_prefix="$facetry_run/wineprefix-monitors"
  export WINEPREFIX=$facetry_monitors_prefix
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix in $WINEPREFIX"
    wineboot -i >"$facetry_run/wineboot-monitors.log" 2>&1
    # Wine 8's display-mode code fails on the second adapter with XVidMode.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /d N /f >/dev/null 2>&1
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

facetry_stop_monitors() {
  if [ -n "${facetry_monitors_prefix:-}" ]; then
    WINEPREFIX=$facetry_monitors_prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$facetry_monitors_prefix wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "${facetry_xorg_pid:-}" ]; then
    kill "$facetry_xorg_pid" 2>/dev/null || true
    wait "$facetry_xorg_pid" 2>/dev/null || true
    facetry_xorg_pid=
  fi
}
