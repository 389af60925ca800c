#!/bin/bash
# Remakes seeds/archive_fuzz: the small compressed and archived fixtures, a small LZH and
# tar, one seed that names a member ("M", the name, a NUL byte, the archive), and small
# archives each with one byte of a member's data changed.
set -euo pipefail
cd "$(dirname "$0")"
out=seeds/archive_fuzz
fixtures=../fixtures/archives
mkdir -p "$out"
rm -f "$out"/*
for f in floppy144.img.gz floppy144.img.xz floppy144.img.bz2 floppy144.img.zst \
  floppy144.fdi.7z disk160.tar.xz two.zip empty.zip encrypted.zip encrypted.7z \
  encrypted-names.7z truncated.xz truncated.zip jlha.lzh names.zip names.7z nested.zip \
  two.tar.gz floppy144.img.gz.gz padded.gz sparse.tar.gz; do
  cp "$fixtures/$f" "$out/$f"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 700 ../fixtures/floppy144.img >"$work/A.IMG"
printf 'second file' >"$work/B.IMG"
python3 ../fixtures/make_lzh.py "$out/small.lzh" "A.IMG=$work/A.IMG" \
  '\x83\x66.IMG='"$work/B.IMG"
tar -C "$work" --format=ustar --owner=0 --group=0 --mtime='1995-07-14 12:34:56' \
  -cf "$out/small.tar" A.IMG B.IMG
{ printf 'Mfloppy720.img\0'; cat "$fixtures/two.zip"; } >"$out/member.zip"
{ printf 'M\x83\x66\x83\x42\x83\x58\x83\x4e.IMG\0'; cat "$fixtures/names.zip"; } >"$out/member-sjis.zip"
# One byte changed inside a member's data, where only its CRC or checksum tells.
damage() { # file offset seed
  cp "$fixtures/$1" "$out/$3"
  printf '\x5a' | dd of="$out/$3" bs=1 seek="$2" conv=notrunc status=none
}
damage floppy144.d88.zip 6000 damaged-deflated.zip
damage floppy144.fdi.7z 300 damaged.7z
damage jlha.lzh 500 damaged.lzh
damage floppy144.img.zst 300 damaged.zst
damage floppy144.img.bz2 300 damaged.bz2
damage two.tar.gz 700 damaged.tar.gz
damage floppy144.img.gz.gz 400 damaged.gz.gz
