#!/bin/bash
# Remakes seeds/archive_fuzz: the small compressed and archived fixtures, a small LZH and
# tar, and one seed that names a member ("M", the name, a NUL byte, the archive).
set -euo pipefail
cd "$(dirname "$0")"
out=seeds/archive_fuzz
fixtures=../fixtures/archives
mkdir -p "$out"
rm -f "$out"/*
for f in floppy144.img.gz floppy144.img.xz floppy144.img.bz2 floppy144.img.zst \
  floppy144.fdi.7z disk160.tar.xz two.zip empty.zip encrypted.zip encrypted.7z \
  encrypted-names.7z truncated.xz truncated.zip; do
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
