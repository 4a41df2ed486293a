#!/usr/bin/env bash
# Builds the picture pipeline's libFuzzer target with clang and runs it.
# (The native test layer runs the same target a fixed number of times:
# unit_fuzz_runs, from tests/unit/fuzz.cmake.)
#   tests/fuzz/run.sh [SECONDS] [extra libFuzzer flags...]
# Work folder: $FACETRY_BUILD/fuzz (default build/fuzz): binary, corpus,
# crashes and log. Not part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
shift || true
work=${FACETRY_BUILD:-$root/build}/fuzz
mkdir -p "$work/corpus" "$work/crashes" "$work/tmp"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y clang libclang-rt-14-dev
fi

# libjpeg-turbo from its source package (fetched by setup.sh), built with
# coverage and ASan so the fuzzer is guided through the decoder too.
jpeg=$work/libjpeg-build
if [ ! -e "$jpeg/libjpeg.a" ]; then
  cmake -S "$root/build/deps/libjpeg-turbo" -B "$jpeg" -G Ninja -Wno-dev \
    -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
    -DWITH_SIMD=0 >/dev/null
  cmake --build "$jpeg" --target jpeg-static >/dev/null
fi

# The saver's picture pipeline and its show-file readers, as the target calls them.
sources=("$root/saver/picture/ExtractPicture.cpp" "$root/saver/picture/DecodeScale.cpp"
  "$root/saver/picture/ScanLimit.cpp" "$root/saver/picture/BitmapFile.cpp" "$root/saver/picture/BitmapMemoryNative.cpp"
  "$root/saver/show/ShowFile.cpp" "$root/saver/show/PictureSequencing.cpp")
includes=(-I"$root" -isystem "$jpeg" -isystem "$root/build/deps/libjpeg-turbo")
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "${includes[@]}" \
  "$root/tests/fuzz/PictureFuzzer.cpp" "${sources[@]}" "$jpeg/libjpeg.a" -o "$work/picture_fuzzer"

# Seeds, as the native test layer's fixed runs make them: mode byte 0 +
# libjpeg-turbo's JPEG test images, 1 + its bitmap test images, 2 + show
# files of each mode holding them.
clang++ -std=c++20 -g -O1 -fsanitize=address "${includes[@]}" "$root/tests/fuzz/PictureFuzzer.cpp" \
  "$root/tests/fuzz/FixedRuns.cpp" "${sources[@]}" "$jpeg/libjpeg.a" -o "$work/seed_writer"
seeds=$work/seeds
mkdir -p "$seeds"
FACETRY_FUZZ_DIR="$work/tmp" "$work/seed_writer" 0 "$root/build/deps/libjpeg-turbo/testimages" "$seeds"

cd "$work"
FACETRY_FUZZ_DIR="$work/tmp" ./picture_fuzzer -max_total_time="$seconds" -max_len=65536 \
  -malloc_limit_mb=8192 -timeout=30 -artifact_prefix="$work/crashes/" -print_final_stats=1 -close_fd_mask=2 \
  "$@" corpus "$seeds"
