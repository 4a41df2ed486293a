# Sourced by the test and demo scripts: a private X server, a private Wine
# prefix and a sound setup that records to a file, all under build/.
# Call facetry_env_start; facetry_env_stop runs on exit. With
# FACETRY_USE_DISPLAY set and $DISPLAY given, the programs run on that
# display and play through the machine's own sound instead.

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
  Xvfb -displayfd 3 -screen 0 "${FACETRY_SCREEN:-1024x768x24}" -nolisten tcp 3>"$fifo" >"$facetry_run/xvfb.log" 2>&1 &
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
