#!/usr/bin/env bash
# Benchmark, not a test (never run by CI): zonpel --find over a 256 MiB FAT16 image holding
# one Shift_JIS text file of Japanese, halfwidth katakana and ASCII, against
# grep -c -a -F (in the C locale, its fastest) of the same Shift_JIS bytes over the image file, as the median ratio of
# paired runs (the two commands of a pair run alternately, ROUNDS times, default 7):
#   --find ぬるぽ (once in the text, every other byte of its 82 lead a common one)  target <= 1
#   --find ASCII (once in the text)                                               target <= 1
#
#   bench/find_bench.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#   ROUNDS=11 bench/find_bench.sh
#   KEEP=1 bench/find_bench.sh      (the scratch directory and its image are left behind)
#
# Needs mkfs.fat (dosfstools), mcopy (mtools), iconv, grep and awk; the image is made in a
# scratch directory under TMPDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
rounds=${ROUNDS:-7}
if [ ! -x "$zonpel" ]; then
  echo "no zonpel program at $zonpel (build it, or pass its path)" >&2
  exit 1
fi
for tool in mkfs.fat mcopy iconv grep awk; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
export MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8
work=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# --- The image ----------------------------------------------------------------------------

# 120 MiB of text, the two needles, 120 MiB more: the file fills the volume all but 16 MiB.
printf '%s\r\n' '日本語のテキスト、ｶﾀｶﾅ and ASCII 0123456789 ダンプの速さを測ります。' >line.txt
for _ in $(seq 16); do cat line.txt line.txt >two.txt && mv two.txt line.txt; done
iconv -f UTF-8 -t CP932 line.txt >block.txt
half() { for _ in $(seq 40); do cat block.txt; done | head -c $((120 * 1024 * 1024)) || true; }
{
  half
  printf 'ぬるぽ NEEDLE-OF-ASCII\r\n' | iconv -f UTF-8 -t CP932
  half
} >TEXT.TXT
rm -f line.txt block.txt
truncate -s 256M text.img
mkfs.fat -F 16 -n FINDBENCH text.img >/dev/null
mcopy -i text.img TEXT.TXT ::
rm -f TEXT.TXT
jp=$(printf 'ぬるぽ' | iconv -f UTF-8 -t CP932)

# --- Paired timing ------------------------------------------------------------------------

. "$(dirname "$0")/paired.sh"

find_jp() { ZONPEL_DRIVE_A="$work/text.img" "$zonpel" --find A: ぬるぽ; }
grep_jp() { LC_ALL=C grep -c -a -F "$jp" "$work/text.img"; }
find_ascii() { ZONPEL_DRIVE_A="$work/text.img" "$zonpel" --find A: NEEDLE-OF-ASCII; }
grep_ascii() { LC_ALL=C grep -c -a -F NEEDLE-OF-ASCII "$work/text.img"; }

echo "matches: zonpel --find $(find_jp | wc -l), grep -c $(grep_jp || true)"
cat text.img >/dev/null  # into the page cache, for both sides alike
echo "ratio = median over $rounds rounds of (time of the first) / (time of the second)"
pair "--find ぬるぽ / grep -c -a -F" 1 find_jp grep_jp
pair "--find ASCII / grep -c -a -F" 1 find_ascii grep_ascii
