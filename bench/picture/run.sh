#!/usr/bin/env bash
# ExtractPicture against `djpeg -bmp` (the same libjpeg-turbo build, from
# Debian) on the mate-backgrounds photos, in one run. Prints the median
# time of each per photo, their ratio, and the ratio of the summed medians.
#   bench/picture/run.sh [RUNS]     (default 7 runs of each per photo)
# Builds an optimised, unsanitised helper in $FACETRY_BUILD/bench (default
# build/bench). Reports only; never part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
work=${FACETRY_BUILD:-$root/build}/bench
command -v djpeg >/dev/null || { echo "djpeg missing: scripts/setup.sh installs libjpeg-turbo-progs" >&2; exit 1; }

cmake -S "$root" -B "$work" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DFACETRY_SANITIZE=OFF >/dev/null
cmake --build "$work" --target picture_extract_bench >/dev/null
helper=$work/bench/picture/picture_extract_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

python3 - "$helper" "$out" "$runs" /usr/share/backgrounds/mate/*/*.jpg <<'PY'
import statistics, subprocess, sys, time, filecmp
helper, out, runs, photos = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
if not photos:
    sys.exit("no photos in /usr/share/backgrounds/mate: scripts/setup.sh installs mate-backgrounds")

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

ours_total = ref_total = 0.0
ratios = []
print(f"{'photo':40} {'ExtractPicture':>14} {'djpeg -bmp':>11} {'ratio':>6}")
for photo in photos:
    mine, ref = f"{out}/ours.bmp", f"{out}/djpeg.bmp"
    ours, theirs = [], []
    for _ in range(runs):  # interleaved, so drift hits both alike
        ours.append(timed([helper, photo, mine]))
        theirs.append(timed(["djpeg", "-bmp", "-outfile", ref, photo]))
    same = filecmp.cmp(mine, ref, shallow=False)
    o, t = statistics.median(ours), statistics.median(theirs)
    ours_total += o
    ref_total += t
    ratios.append(o / t)
    name = "/".join(photo.split("/")[-2:])
    print(f"{name:40} {o*1000:11.1f} ms {t*1000:8.1f} ms {o/t:6.3f}{'' if same else '  (files differ)'}")
print(f"{'all photos (sum of medians)':40} {ours_total*1000:11.1f} ms {ref_total*1000:8.1f} ms {ours_total/ref_total:6.3f}")
print(f"median of the per-photo ratios: {statistics.median(ratios):.3f} (target: at most 1.15)")
PY
