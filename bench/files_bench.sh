#!/usr/bin/env bash
# Benchmark, not a test (never run by CI): zonpel --copy and --list on the 2 GiB FAT32 image
# of map_bench.sh (20,000 files and directories, some fragmented), as ratios of paired runs
# (the two commands of a pair run alternately, ROUNDS times, default 5; the median of the
# per-round ratios is printed with the median time of each):
#   --copy A: / -Fdir  against mcopy -s of the raw image into a directory  (target <= 1)
#   --list A: -a       against mdir -/ -a of the raw image                 (target <= 1)
# and the peak resident memory of the copy (GNU time) against a dump's and the FAT's size:
# the copy streams a piece of a file at a time, never a file whole.
#
#   bench/files_bench.sh [path/to/zonpel]     (default: build/zonpel under the repository)
#   IMAGE=/tmp/x/fat32.img bench/files_bench.sh   (times an image made before)
#
# Needs what map_bench.sh needs, and mdir; the copies go to a scratch directory under TMPDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
rounds=${ROUNDS:-5}
[ -x "$zonpel" ] || { echo "no zonpel program at $zonpel (build it, or pass its path)" >&2; exit 1; }
for tool in mcopy mdir; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
export MTOOLS_SKIP_CHECK=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
if [ -n "${IMAGE:-}" ]; then
  image=$(realpath "$IMAGE")
else
  echo "making the image in $work ..."
  MAKE_ONLY="$work/fat32.img" bash "$here/map_bench.sh" "$zonpel" >/dev/null
  image=$work/fat32.img
fi
cat "$image" >/dev/null  # into the page cache, for both sides alike

. "$here/paired.sh"
label_width=32

copy_zonpel() { ZONPEL_DRIVE_A="$image" "$zonpel" --copy A: / -F"$work/out"; }
copy_mcopy() { mkdir "$work/out" && mcopy -s -i "$image" ::/ "$work/out"; }
list_zonpel() { ZONPEL_DRIVE_A="$image" "$zonpel" --list A: -a >"$work/list.txt"; }
list_mdir() { mdir -/ -a -i "$image" ::/ >"$work/list.txt"; }

# One timed run of FN, the copy's folder gone before it (and not timed).
time_of() {
  local start end
  rm -rf "$work/out"
  start=$(now)
  "$1" >/dev/null 2>&1 || true
  end=$(now)
  echo $((end - start))
}


rm -rf "$work/out"
copy_zonpel
echo "copied: $(find "$work/out" -type f | wc -l) files, $(du -sb "$work/out" | cut -f1) bytes"
echo "ratio = median over $rounds rounds of (time of the first) / (time of the second)"
pair "--copy / mcopy -s" 1 copy_zonpel copy_mcopy
pair "--list -a / mdir -/ -a" 1 list_zonpel list_mdir
if [ -x /usr/bin/time ]; then
  rm -rf "$work/out"
  kb=$(ZONPEL_DRIVE_A="$image" /usr/bin/time -f %M "$zonpel" --copy A: / -F"$work/out" 2>&1 >/dev/null | tail -1)
  dump_kb=$(ZONPEL_DRIVE_A="$image" /usr/bin/time -f %M "$zonpel" A: -L1 2>&1 >/dev/null | tail -1)
  fat_kb=$(( $(od -An -tu4 -j36 -N4 "$image") * 512 / 1024 ))
  echo "peak resident memory of --copy: $kb KiB (a dump's $dump_kb KiB + one FAT's $fat_kb KiB = $((dump_kb + fat_kb)) KiB)"
fi
