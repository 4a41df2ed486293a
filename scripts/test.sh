#!/usr/bin/env bash
# Installs what is missing, builds both presets and runs every layer of
# tests: the native unit tests, then the Windows builds under Wine on a
# private X server. Ends with CTest's summary; non-zero on any failure.
#
# FACETRY_BUILD=DIR builds and runs in DIR/native, DIR/win32 and DIR/run
# instead of build/, so several working copies of a tree can test at once.
# Arguments are passed to the Windows CTest run (for example -R e2e_saver).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${FACETRY_BUILD:-$root/build}

scripts/setup.sh

jobs=$(nproc)
cmake --preset native -B "$build/native" -Wno-dev >/dev/null
cmake --build "$build/native" -j "$jobs"
cmake --preset win32 -B "$build/win32" -Wno-dev >/dev/null
cmake --build "$build/win32" -j "$jobs"

export FACETRY_RUN_DIR="$build/run"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
facetry_env_start

native=0
echo "== native: unit"
ctest --test-dir "$build/native" --output-on-failure -j "$jobs" || native=1
echo "== win32 under Wine: unit, win, e2e"
win=0
ctest --test-dir "$build/win32" --output-on-failure "$@" || win=1
if [ $native -ne 0 ]; then
  echo "native unit tests FAILED (see above)"
fi
exit $((native | win))
