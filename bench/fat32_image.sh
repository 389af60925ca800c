#!/usr/bin/env bash
# Makes the 2 GiB FAT32 image that bench/map_bench.sh and bench/view_bench.sh time: 20,000
# files and directories, some fragmented, sparse where it is free.
#   bench/fat32_image.sh OUT.img
# How it is filled: 100 directories of 100 files of 2 to 20 KB, every other file deleted,
# then 100 directories of 150 files of 30 to 100 KB that fill the holes, in pieces.
# Needs mkfs.fat (dosfstools), mcopy, mmd and mdel (mtools) and python3.
set -euo pipefail
out=$(realpath "$1")
export MTOOLS_SKIP_CHECK=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# tree DIR PREFIX DIRS FILES LOW HIGH: DIRS directories of FILES files of LOW to HIGH bytes
# of text; one file in 100 holds the word the search looks for.
tree() {
  python3 - "$@" <<'EOF'
import os, random, sys
top, prefix, dirs, files, low, high = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
rng = random.Random(prefix)
line = b"The quick brown fox jumps over the lazy dog 0123456789 MAP BENCH.\r\n"
block = line * (high // len(line) + 2)
n = 0
for d in range(dirs):
    path = os.path.join(top, "%s%03d" % (prefix, d))
    os.makedirs(path)
    for f in range(files):
        size = rng.randint(low, high)
        data = bytearray(block[:size])
        if n % 100 == 0:
            at = rng.randint(0, size - 16)
            data[at:at + 12] = b"ZONPELNEEDLE"
        with open(os.path.join(path, "F%03d.TXT" % f), "wb") as out:
            out.write(data)
        n += 1
EOF
}

truncate -s 2G "$out"
mkfs.fat -F 32 -n MAPBENCH "$out" >/dev/null
mkdir one two
tree one/A D 100 100 2048 20480
mcopy -s -i "$out" one/A ::/
for d in $(seq -w 0 099); do
  mdel -i "$out" "::/A/D$d/F??[13579].TXT"
done
# The copy tool allocates from the FSInfo sector's next free cluster on: told that it is
# cluster 2, it fills the holes of the deleted files first, each file in pieces.
printf '\002\000\000\000' | dd of="$out" bs=1 seek=$((512 + 492)) conv=notrunc status=none
tree two/B E 100 150 30720 102400
mcopy -s -i "$out" two/B ::/
