#!/bin/sh
# small-disk.sh mount|unmount DIR: a 4 MB tmpfs at DIR, where the showmaker
# tests fill the disk for real. Mounting needs root: as another user it goes
# through sudo, as scripts/setup.sh does for its packages.
set -eu
dir=$2
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
case $1 in
mount)
  mkdir -p "$dir"
  if mountpoint -q "$dir"; then as_root umount "$dir"; fi
  if ! as_root mount -t tmpfs -o size=4m,mode=0777 tmpfs "$dir"; then
    echo "small-disk.sh: cannot mount a tmpfs at $dir (run the tests as root, or with sudo that asks no password)" >&2
    exit 1
  fi
  ;;
unmount)
  if mountpoint -q "$dir"; then as_root umount "$dir"; fi
  rmdir "$dir" 2>/dev/null || true
  ;;
*)
  echo "usage: small-disk.sh mount|unmount DIR" >&2
  exit 2
  ;;
esac
