#!/usr/bin/env bash
# The frame table's still frames from the Windows scene window under Wine
# and from the Linux host's scene natively, side by side: each pair agrees
# within the stated tolerance. The Windows capture loses its top row and
# left column to the screen's edge, so a one-pixel border is left out of
# both. Cases on an orbit or with copies are left out: the orbit's tilt,
# which places the copies too, is drawn at random.
#   frames-match-native.sh WIN_FRAMES_EXE NATIVE_LINUX_FRAMES SUPPRESSIONS
set -euo pipefail

win_frames=$1
native_frames=$2
suppressions=$3
# At most this root-mean-square difference, as a fraction of full scale,
# and at most this share of pixels off by more than 10%.
max_rmse=0.03
max_share=0.01

if [ ! -x "$native_frames" ]; then
  echo "no native frame table at $native_frames: build the native preset beside this one (scripts/test.sh does)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/win" "$work/native"
still='-*Orbit*:*ExtraCopy*'
FACETRY_FRAMES_DIR="$work/win" wine "$win_frames" --gtest_filter="$still" >"$work/win.log" 2>&1 ||
  { cat "$work/win.log"; echo "the Windows frame table failed"; exit 1; }
FACETRY_FRAMES_DIR="$work/native" LSAN_OPTIONS="suppressions=$suppressions" \
  "$native_frames" --gtest_filter="$still" >"$work/native.log" 2>&1 ||
  { cat "$work/native.log"; echo "the native frame table failed"; exit 1; }

compared=0
failed=0
worst=0
for win in "$work"/win/*.png; do
  name=$(basename "$win")
  native="$work/native/$name"
  if [ ! -f "$native" ]; then
    echo "$name: the Windows frame has no native twin"
    failed=1
    continue
  fi
  convert "$win" -shave 1x1 "$work/a.png"
  convert "$native" -shave 1x1 "$work/b.png"
  # compare prints its figure on standard error and exits 1 when the images differ.
  rmse=$(compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
  off=$(compare -fuzz 10% -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  pixels=$(identify -format '%[fx:w*h]' "$work/a.png")
  share=$(awk -v o="$off" -v p="$pixels" 'BEGIN { printf "%.5f", o / p }')
  printf '%-44s RMSE %.4f  off by >10%%: %s of %s pixels\n' "$name" "$rmse" "$off" "$pixels"
  if awk -v r="$rmse" -v s="$share" -v mr="$max_rmse" -v ms="$max_share" 'BEGIN { exit !(r > mr || s > ms) }'; then
    echo "$name: differs beyond RMSE $max_rmse or a share of $max_share"
    failed=1
  fi
  worst=$(awk -v r="$rmse" -v w="$worst" 'BEGIN { print (r > w ? r : w) }')
  compared=$((compared + 1))
done
if [ "$compared" -eq 0 ]; then
  echo "no frames were compared"
  exit 1
fi
echo "$compared frames compared, worst RMSE $worst (limit $max_rmse)"
exit $failed
