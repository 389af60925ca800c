#!/bin/sh
# Benchmark, not a test: times a full default dump of a 65535-sector (32 MiB) FAT16 image
# with zonpel against xxd on the same file, both to /dev/null, and prints both times and
# their ratio. Each is run ROUNDS times (default 3) and its best time counts.
#
#   bench/run.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#
# The image holds random bytes, Shift_JIS text and empty space, so that the character
# column filters meet every kind of line.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=${1:-$root/build/zonpel}
rounds=${ROUNDS:-3}

if [ ! -x "$zonpel" ]; then
  echo "no zonpel program at $zonpel (build it, or pass its path)" >&2
  exit 1
fi
for tool in mkfs.fat mcopy xxd; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
img=$work/bench.img

# 65535 sectors of 512 bytes: the largest drive whose sector count fits in 16 bits.
truncate -s $((65535 * 512)) "$img"
mkfs.fat -F 16 -S 512 -n BENCH "$img" >/dev/null
head -c $((12 * 1024 * 1024)) /dev/urandom >"$work/RANDOM.BIN"
# Japanese text with halfwidth katakana and ASCII, in Shift_JIS, repeated to 8 MiB.
printf '%s\r\n' '日本語のテキスト、ｶﾀｶﾅ and ASCII 0123456789 ダンプの速さを測ります。' >"$work/line.txt"
i=0
while [ "$i" -lt 17 ]; do
  cat "$work/line.txt" "$work/line.txt" >"$work/two.txt"
  mv "$work/two.txt" "$work/line.txt"
  i=$((i + 1))
done
iconv -f UTF-8 -t CP932 "$work/line.txt" | head -c $((8 * 1024 * 1024)) >"$work/TEXT.TXT"
mcopy -i "$img" "$work/RANDOM.BIN" "$work/TEXT.TXT" ::
rm -f "$work/RANDOM.BIN" "$work/TEXT.TXT" "$work/line.txt"

now() { date +%s.%N; }

# Best wall time of $rounds runs of the command given, in seconds.
best() {
  best_time=
  n=0
  while [ "$n" -lt "$rounds" ]; do
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    best_time=$(awk -v s="$start" -v e="$end" -v b="$best_time" \
      'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.3f", b }')
    n=$((n + 1))
  done
  echo "$best_time"
}

run_zonpel() { ZONPEL_DRIVE_A="$img" "$zonpel" A:; }

lines=$(run_zonpel | wc -l)
zonpel_time=$(best run_zonpel)
xxd_time=$(best xxd "$img")

echo "image:  $img, $(stat -c %s "$img") bytes"
echo "zonpel: $zonpel_time s  (A:, default dump, $lines lines)"
echo "xxd:    $xxd_time s"
awk -v z="$zonpel_time" -v x="$xxd_time" \
  'BEGIN { printf "ratio:  zonpel / xxd = %.3f (xxd takes %.1f times as long)\n", z / x, x / z }'
