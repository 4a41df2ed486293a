#!/usr/bin/env bash
# Installs what the build and the tests need, then builds the Windows-side
# third-party libraries into build/deps. Safe to run again: each step is
# skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/i686"

packages=(
  cmake ninja-build g++ g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  mingw-w64-tools nasm wine wine32:i386 wine64 xvfb xauth x11-apps
  imagemagick libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386
  libxcomposite1:i386 libjpeg62-turbo-dev libturbojpeg0-dev
  libjpeg-turbo-progs googletest sox gstreamer1.0-plugins-base:i386
  gstreamer1.0-plugins-good:i386 mate-backgrounds libcli11-dev libexif-dev
  pkg-config dpkg-dev autoconf automake libtool autopoint nsis locales
  xdotool x11-utils xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  libxinerama1:i386 libgl-dev libglu1-mesa-dev
  libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core libsdl2-mixer-dev
  xscreensaver xscreensaver-data xscreensaver-gl xscreensaver-gl-extra
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$deps"
toolchain="$root/cmake/mingw-i686.cmake"

# Debian's own sources, through a private list so that the machine's apt
# configuration is left as it is.
fetch_source() {
  local pkg=$1 dest=$2
  local aptdir="$deps/apt"
  if [ ! -d "$aptdir/lists" ] || [ -z "$(ls "$aptdir/lists" 2>/dev/null | grep _Sources || true)" ]; then
    mkdir -p "$aptdir/lists/partial" "$aptdir/sources.list.d"
    : >"$aptdir/sources.list"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      grep -E '^deb[[:space:]]' "$f" | grep -i debian | sed 's/^deb[[:space:]]/deb-src /' >>"$aptdir/sources.list" || true
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      grep -qi debian "$f" || continue
      sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$aptdir/sources.list.d/$(basename "$f")"
    done
    apt-get -q -o Dir::Etc::SourceList="$aptdir/sources.list" \
      -o Dir::Etc::SourceParts="$aptdir/sources.list.d" \
      -o Dir::State::Lists="$aptdir/lists" \
      -o APT::Sandbox::User=root update
  fi
  rm -rf "$dest.tmp" && mkdir -p "$dest.tmp"
  (cd "$dest.tmp" && apt-get -q -o Dir::Etc::SourceList="$aptdir/sources.list" \
      -o Dir::Etc::SourceParts="$aptdir/sources.list.d" \
      -o Dir::State::Lists="$aptdir/lists" \
      -o APT::Sandbox::User=root source "$pkg")
  local src
  src=$(find "$dest.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
  rm -rf "$dest" && mv "$src" "$dest" && rm -rf "$dest.tmp"
}

# libjpeg-turbo's source, which also holds the test images that the picture
# tests read (they fail without them).
[ -f "$deps/libjpeg-turbo/testimages/testorig12.jpg" ] || fetch_source libjpeg-turbo "$deps/libjpeg-turbo"

# libjpeg-turbo for Windows: static, with its SIMD code, and its TurboJPEG
# library for showmaker's lossless crops.
if [ ! -f "$prefix/lib/libjpeg.a" ] || [ ! -f "$prefix/lib/libturbojpeg.a" ]; then
  cmake -S "$deps/libjpeg-turbo" -B "$deps/libjpeg-turbo-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=ON -DWITH_TURBOJPEG=ON -DWITH_JPEG8=OFF -DREQUIRE_SIMD=ON \
    -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >/dev/null
  cmake --build "$deps/libjpeg-turbo-build" --target install >/dev/null
  echo "setup: libjpeg-turbo for Windows in $prefix"
fi

# libexif for Windows (showmaker reads the pictures' orientation with it):
# static, without translations.
if [ ! -f "$prefix/lib/libexif.a" ]; then
  if [ ! -x "$deps/libexif/configure" ]; then
    fetch_source libexif "$deps/libexif"
    (cd "$deps/libexif" && autoreconf -fi >/dev/null 2>&1)
  fi
  rm -rf "$deps/libexif-build" && mkdir -p "$deps/libexif-build"
  (cd "$deps/libexif-build" && "$deps/libexif/configure" --host=i686-w64-mingw32 \
      --prefix="$prefix" --disable-shared --enable-static --disable-nls \
      --disable-docs >/dev/null && make -j "$(nproc)" >/dev/null && make install >/dev/null)
  echo "setup: libexif for Windows in $prefix"
fi

# GoogleTest for Windows, from the sources Debian installs with googletest.
if [ ! -f "$prefix/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$deps/googletest-build" --target install >/dev/null
  echo "setup: GoogleTest for Windows in $prefix"
fi

# A Japanese locale of our own (LOCPATH) for the tests that run programs in
# a Shift-JIS character set; the machine's locales stay as they are.
if [ ! -f "$deps/locale/ja_JP.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$deps/locale"
  localedef -i ja_JP -f UTF-8 "$deps/locale/ja_JP.UTF-8" >/dev/null 2>&1 || true
  [ -f "$deps/locale/ja_JP.UTF-8/LC_CTYPE" ] || { echo "setup: localedef ja_JP.UTF-8 failed" >&2; exit 1; }
  echo "setup: ja_JP.UTF-8 locale in $deps/locale"
fi

# A Russian one likewise, for the tests that run programs in the Cyrillic
# ANSI code page 1251.
if [ ! -f "$deps/locale/ru_RU.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$deps/locale"
  localedef -i ru_RU -f UTF-8 "$deps/locale/ru_RU.UTF-8" >/dev/null 2>&1 || true
  [ -f "$deps/locale/ru_RU.UTF-8/LC_CTYPE" ] || { echo "setup: localedef ru_RU.UTF-8 failed" >&2; exit 1; }
  echo "setup: ru_RU.UTF-8 locale in $deps/locale"
fi

echo "setup: ready"
