#!/usr/bin/env bash
# Benchmark, not a test (never run by CI): zonpel --map and --find on a 2 GiB FAT32 image
# holding 20,000 files and directories, some fragmented, as ratios of paired runs (the two
# commands of a pair run alternately, ROUNDS times, default 5; the median of the per-round
# ratios is printed with the median time of each):
#   --map  against fsck.fat -n checking the same image          (target <= 1)
#   --find against grep -c -a -F of the same text over its bytes (target <= 1.5)
# and the peak resident memory of --map (GNU time), against a dump's and the FAT's size.
#
#   bench/map_bench.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#   ROUNDS=3 bench/map_bench.sh
#   KEEP=1 bench/map_bench.sh      (the scratch directory and its image are left behind)
#   IMAGE=/tmp/x/fat32.img bench/map_bench.sh      (times an image made before)
#   MAKE_ONLY=/tmp/x/fat32.img bench/map_bench.sh  (makes the image there, times nothing)
#
# Needs mkfs.fat and fsck.fat (dosfstools), mcopy, mmd and mdel (mtools), python3 and grep;
# the image (2 GiB, sparse where it is free) is made in a scratch directory under TMPDIR.
# How it is filled: 100 directories of 100 files of 2 to 20 KB, every other file deleted,
# then 100 directories of 150 files of 30 to 100 KB that fill the holes, in pieces.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
rounds=${ROUNDS:-5}
if [ ! -x "$zonpel" ]; then
  echo "no zonpel program at $zonpel (build it, or pass its path)" >&2
  exit 1
fi
for tool in mkfs.fat fsck.fat mcopy mmd mdel python3 grep; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
export MTOOLS_SKIP_CHECK=1
work=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT INT TERM  # KEEP=1: the image stays
cd "$work"

# --- The image ----------------------------------------------------------------------------

if [ -n "${IMAGE:-}" ]; then
  ln -s "$(realpath "$IMAGE")" fat32.img
else
  echo "making the image in $work ..."
  bash "$here/fat32_image.sh" "$work/fat32.img"
fi
if [ -n "${MAKE_ONLY:-}" ]; then
  cp --sparse=always fat32.img "$MAKE_ONLY"
  exit 0
fi
entries=$(ZONPEL_DRIVE_A="$work/fat32.img" "$zonpel" --map A: | awk -F'\t' '$2 == "file" || $2 == "dir" { print $4 }' | sort -u | wc -l)
pieces=$(ZONPEL_DRIVE_A="$work/fat32.img" "$zonpel" --map A: | awk -F'\t' '$2 == "file" { n[$4]++ } END { for (p in n) if (n[p] > 1) k++; print k + 0 }')
echo "image: $(stat -c %s fat32.img) bytes, $entries files and directories with clusters, $pieces files in more than one piece"
echo

# --- Paired timing ------------------------------------------------------------------------

. "$(dirname "$0")/paired.sh"

map_run() { ZONPEL_DRIVE_A="$work/fat32.img" "$zonpel" --map A:; }
fsck_run() { fsck.fat -n "$work/fat32.img"; }
find_run() { ZONPEL_DRIVE_A="$work/fat32.img" "$zonpel" --find A: ZONPELNEEDLE; }
grep_run() { grep -c -a -F ZONPELNEEDLE "$work/fat32.img"; }

echo "matches: zonpel --find $(find_run | wc -l), grep -c $(grep_run || true) (lines holding it)"
cat fat32.img >/dev/null  # into the page cache, for both sides alike
echo "ratio = median over $rounds rounds of (time of the first) / (time of the second)"
pair "--map / fsck.fat -n" 1 map_run fsck_run
pair "--find / grep -c -a -F" 1.5 find_run grep_run
if [ -x /usr/bin/time ]; then
  kb=$(ZONPEL_DRIVE_A="$work/fat32.img" /usr/bin/time -f %M "$zonpel" --map A: 2>&1 >/dev/null | tail -1)
  dump_kb=$(ZONPEL_DRIVE_A="$work/fat32.img" /usr/bin/time -f %M "$zonpel" A: -L1 2>&1 >/dev/null | tail -1)
  fat_kb=$(( $(od -An -tu4 -j36 -N4 fat32.img) * 512 / 1024 ))
  # What the map may take: the program as a dump of one sector takes it, and one FAT.
  echo "peak resident memory of --map: $kb KiB (a dump's $dump_kb KiB + one FAT's $fat_kb KiB = $((dump_kb + fat_kb)) KiB)"
fi
