#!/bin/sh
# Makes samples/floppy.img: a 1.44 MB FAT12 floppy with a few small files to dump.
#   SJIS.TXT  a short Japanese text in Shift_JIS, CR LF line ends
#   JIS.TXT   the same text in JIS (ISO-2022-JP), CR LF line ends
#   DATA.BIN  the 256 byte values 00 to FF in order, then 32 bytes of 0xE5
# Volume id, label and every time stamp are fixed, so the image comes out the same
# byte for byte on every run.
# Usage: samples/make_sample.sh [output image]   (default: samples/floppy.img)
set -eu

export TZ=UTC LC_ALL=C MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/floppy.img}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The text, written here in UTF-8.
cat >"$tmp/text.utf8" <<'TEXT'
ぞんぺるの見本ディスクです。
古いディスクのセクタを一つずつ読んで表示します。
ABC 123 漢字・かな・カナ「全角」
TEXT

sed 's/$/\r/' "$tmp/text.utf8" | iconv -f UTF-8 -t CP932 >"$tmp/SJIS.TXT"
sed 's/$/\r/' "$tmp/text.utf8" | iconv -f UTF-8 -t ISO-2022-JP >"$tmp/JIS.TXT"

i=0
: >"$tmp/DATA.BIN"
while [ "$i" -lt 256 ]; do
  printf "\\$(printf '%03o' "$i")" >>"$tmp/DATA.BIN"
  i=$((i + 1))
done
i=0
while [ "$i" -lt 32 ]; do
  printf '\345' >>"$tmp/DATA.BIN"
  i=$((i + 1))
done

touch -d '2026-12-20 09:00:00' "$tmp/SJIS.TXT"
touch -d '2026-12-20 09:00:02' "$tmp/JIS.TXT"
touch -d '2026-12-20 09:00:04' "$tmp/DATA.BIN"

rm -f "$out"
mkfs.fat --invariant -C -i 20261220 -n ZONPEL "$out" 1440 >/dev/null
for f in SJIS.TXT JIS.TXT DATA.BIN; do
  mcopy -m -i "$out" "$tmp/$f" "::$f"
done
