#!/usr/bin/env bash
# Installs what is missing, builds both presets and runs every layer of
# tests: the native unit tests, then the Windows builds under Wine on a
# private X server. Ends with CTest's summary; non-zero on any failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh

jobs=$(nproc)
cmake --preset native -Wno-dev >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset win32 -Wno-dev >/dev/null
cmake --build --preset win32 -j "$jobs"

facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start

native=0
echo "== native: unit"
ctest --preset native -j "$jobs" || native=1
echo "== win32 under Wine: unit, win, e2e"
win=0
ctest --preset win32 || win=1
if [ $native -ne 0 ]; then
  echo "native unit tests FAILED (see above)"
fi
exit $((native | win))
