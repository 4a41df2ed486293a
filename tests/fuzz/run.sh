#!/usr/bin/env bash
# Builds the picture pipeline's libFuzzer target with clang and runs it.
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

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" -isystem "$jpeg" -isystem "$root/build/deps/libjpeg-turbo" "$root/tests/fuzz/PictureFuzzer.cpp" \
  "$root/saver/picture/ExtractPicture.cpp" "$root/saver/picture/DecodeScale.cpp" "$root/saver/picture/BitmapFile.cpp" \
  "$root/saver/picture/BitmapMemoryNative.cpp" "$jpeg/libjpeg.a" -o "$work/picture_fuzzer"

# Seeds: mode byte 0 + libjpeg-turbo's JPEG test images, mode byte 1 + its
# bitmap test images.
seeds=$work/seeds
mkdir -p "$seeds"
images=$root/build/deps/libjpeg-turbo/testimages
for f in "$images"/*.jpg; do
  [ -e "$f" ] && { printf '\0'; cat "$f"; } >"$seeds/jpeg-$(basename "$f")"
done
for f in "$images"/*.bmp; do
  [ -e "$f" ] && { printf '\1'; head -c 20000 "$f"; } >"$seeds/bmp-$(basename "$f")"
done

cd "$work"
FACETRY_FUZZ_DIR="$work/tmp" ./picture_fuzzer -max_total_time="$seconds" -max_len=65536 \
  -malloc_limit_mb=8192 -timeout=30 -artifact_prefix="$work/crashes/" -print_final_stats=1 -close_fd_mask=2 \
  "$@" corpus "$seeds"
