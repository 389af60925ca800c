#!/usr/bin/env bash
# Benchmark, not a test (never run by CI): zonpel --view through a pseudo-terminal on the
# 2 GiB FAT32 image of bench/fat32_image.sh: the first screen, a step, the bytes written and
# the sectors read per step, and 10,000 PgDn held down (bench/view_bench.cpp says the
# targets). Builds the view_bench target in the build directory of the program.
#   bench/view_bench.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#   IMAGE=/tmp/x/fat32.img bench/view_bench.sh      (times an image made before)
# Needs libvterm (libvterm-dev) besides what bench/fat32_image.sh needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
build=$(dirname "$zonpel")
[ -x "$zonpel" ] || { echo "no zonpel program at $zonpel (build it, or pass its path)" >&2; exit 1; }
cmake --build "$build" --target view_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
if [ -n "${IMAGE:-}" ]; then
  image=$(realpath "$IMAGE")
else
  echo "making the image in $work ..."
  bash "$here/fat32_image.sh" "$work/fat32.img"
  image=$work/fat32.img
fi
cat "$image" >/dev/null  # into the page cache
"$build/view_bench" "$zonpel" "$image"
