#!/bin/bash
# Makes the seeds of map_fuzz in seeds/map_fuzz/ from the FAT volumes of the map's tests
# (tests/fixtures/map/), each cut to its first sectors so that the fuzzer works on small
# inputs (the map of a volume longer than its drive is cut at the drive's end), and a small
# FAT32 volume from the FAT formatter.
set -euo pipefail
cd "$(dirname "$0")"
fixtures=../fixtures/map
out=seeds/map_fuzz
rm -rf "$out" && mkdir -p "$out"
head -c 10240 "$fixtures/map128.img" >"$out/fat12_128.img"
head -c $((0x40 * 512)) "$fixtures/map12.img" >"$out/fat12.img"
head -c $((0x20 * 1024)) "$fixtures/map98.img" >"$out/fat12_1024.img"
head -c $((0x10 * 2048)) "$fixtures/map2k.img" >"$out/fat12_2048.img"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gzip -dc "$fixtures/map16.img.gz" >"$work/fat16.img"
head -c $((0x50 * 512)) "$work/fat16.img" >"$out/fat16.img"
mkfs.fat --invariant -C -F 32 -i 32AB34CD -n SEED32 -s 1 "$work/fat32.img" 600 >/dev/null 2>&1
head -c $((0x60 * 512)) "$work/fat32.img" >"$out/fat32.img"
# Hostile volumes that once crashed the map: a long-name part numbered 0 right after part 1
# (where /DOC/SUB's short entry stood), and the same with the part's first byte 0x40.
python3 - "$out/fat12.img" "$out" <<'PY'
import sys
image, out = bytearray(open(sys.argv[1], 'rb').read()), sys.argv[2]
sub = 0x24 * 512
at = image.index(b'ALONGF~1TXT', sub, sub + 512)
for name, first in (('lfn_zero.img', 0x20), ('lfn_zero_first.img', 0x40)):
    hostile = bytearray(image)
    hostile[at] = first
    hostile[at + 11] = 0x0F
    hostile[at + 13] = hostile[at - 32 + 13]
    open('%s/%s' % (out, name), 'wb').write(hostile)
PY

# The listing and the copy read the same volumes.
rm -rf seeds/files_fuzz && cp -r "$out" seeds/files_fuzz
