#!/usr/bin/env bash
# Runs a Windows test program under Wine on two monitors, once for each place
# of the second monitor (right of, left of and above the primary), each on
# an X server and a Wine server of its own; the layout is the program's
# argument. Run by CTest in the Windows build; non-zero when any run fails.
set -euo pipefail
program=$1
facetry_root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$facetry_root/scripts/wine-env.sh"
trap facetry_stop_monitors EXIT

status=0
for layout in ${FACETRY_MONITOR_LAYOUTS:-right left above}; do
  echo "== two monitors, the second one: $layout"
  facetry_start_monitors "$layout"
  wine "$program" "$layout" </dev/null || status=1
  facetry_stop_monitors
done
exit $status
