#!/usr/bin/env bash
# The system's stretch as the saver once used it against the portable
# stretch it uses now, on noise pictures of photo sizes, in one run under
# Wine on a private X server.
#   bench/stretch/run.sh [RUNS]     (default 9 interleaved runs per size)
# Needs the Windows build (cmake --preset win32); reports only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FACETRY_BUILD:-$root/build}
cmake --build "$build/win32" --target texture_stretch_bench >/dev/null
export FACETRY_RUN_DIR="$build/run"
facetry_root=$root
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
facetry_env_start
wine "$build/win32/bench/stretch/texture_stretch_bench.exe" "${1:-9}" </dev/null
