#!/usr/bin/env bash
# Benchmark, not a test (never run by CI): zonpel --raw of a 2 GiB HDI into a file against
# cat of the same HDI into a file, as paired runs through farm-bench (A and B in turn, the
# ratio taken pair by pair; target: the median ratio at most 1.2), and the peak memory of
# --raw of the 2 GiB HDI against --raw of a 1.44 MB floppy (target: flat, the same few MiB).
#
#   bench/raw_bench.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#   RUNS=9 bench/raw_bench.sh                 (pairs to time, default 5)
#
# Needs farm-bench on PATH. The HDI (random bytes behind a 4096-byte header, its first two
# sectors zeros so that it is one whole disk) and the copies go to a scratch directory under
# TMPDIR, which needs about 6 GiB free.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
runs=${RUNS:-5}
[ -x "$zonpel" ] || { echo "no zonpel program at $zonpel (build it, or pass its path)" >&2; exit 1; }
command -v farm-bench >/dev/null || { echo "farm-bench is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The HDI: 8192 cylinders of 16 heads and 32 sectors of 512 bytes, 2 GiB of data.
python3 - "$work/disk.hdi" <<'PY'
import os, struct, sys
data = 8192 * 16 * 32 * 512
with open(sys.argv[1], 'wb') as out:
    out.write(struct.pack('<8I', 0, 0, 4096, data, 512, 32, 16, 8192) + bytes(4096 - 32))
    out.write(bytes(1024))
    left = data - 1024
    block = os.urandom(1 << 20)
    while left > 0:
        n = min(left, len(block))
        out.write(block[:n])
        left -= n
PY
cat "$work/disk.hdi" >/dev/null  # into the page cache, for both sides alike
cat > "$work/raw.sh" <<SH
ZONPEL_DRIVE_A="$work/disk.hdi" exec "$zonpel" --raw A: -F"$work/raw.img" 2>>"$work/raw.err"
SH
echo "--raw of a 2 GiB HDI against cat of it into a file (target: ratio <= 1.2)"
farm-bench -n "$runs" --timeout 600 --vs "sh -c 'exec cat $work/disk.hdi >$work/cat.img'" \
  -- sh "$work/raw.sh"
cmp -n $((2 << 30)) "$work/raw.img" <(tail -c +4097 "$work/disk.hdi") && echo "the image is the HDI's disk"

echo
echo "peak memory: --raw of the 2 GiB HDI against --raw of a 1.44 MB floppy (target: flat)"
cat > "$work/small.sh" <<SH
ZONPEL_DRIVE_A="$root/tests/fixtures/floppy144.img" exec "$zonpel" --raw A: -F"$work/small.img"
SH
farm-bench -n 3 --timeout 600 --vs "sh $work/small.sh" -- sh "$work/raw.sh"
