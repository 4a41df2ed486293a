#!/usr/bin/env bash
# Runs a Windows test program under Wine in a 32-bit prefix of its own, as
# on 32-bit Windows (the other tests run in a 64-bit prefix), on the test
# run's X server, with a Wine server of its own that ends with it. Arguments
# after the program are passed to it. Run by CTest in the Windows build.
set -euo pipefail
program=$1
shift
facetry_root=$(cd "$(dirname "$0")/.." && pwd)
run=${FACETRY_RUN_DIR:-$facetry_root/build/run}
mkdir -p "$run"
export WINEPREFIX="$run/wineprefix32" WINEARCH=win32
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine: creating the 32-bit prefix in $WINEPREFIX"
  wineboot -i >"$run/wineboot32.log" 2>&1
  wineserver -w
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
# Wine's services start with the first program and outlive it: away from
# CTest's pipes, which would otherwise stay open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$program" "$@" </dev/null
