#!/bin/sh
# Benchmark, not a test: the peak resident memory of zonpel while it copies a 1 GiB stream
# into its temporary file, through a pipe as /dev/stdin, plain and gzip-compressed, and a
# 1 GiB xz file unpacked from disk. Memory must not grow with the image: each peak is
# printed in KiB beside the 8 MiB that it must stay under.
#
#   bench/stream_memory.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#
# The raw stream is the floppy fixture followed by random bytes, so that its copy is real
# data, not holes; the compressed ones are the fixture over and over (quick to make, and
# mostly holes once unpacked). It needs about 3 GiB free in TMPDIR (else /tmp).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=${1:-$root/build/zonpel}
for tool in /usr/bin/time gzip xz; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
image=$work/stream.img
gib=$((1024 * 1024 * 1024))
floppy=$root/tests/fixtures/floppy144.img
{ cat "$floppy"; head -c $((gib - 1474560)) /dev/urandom; } >"$image"
i=0
while [ $i -lt 729 ]; do cat "$floppy"; i=$((i + 1)); done | head -c $gib >"$work/floppies.img"
gzip -1 -c "$work/floppies.img" >"$image.gz"
xz -0 -T1 -c "$work/floppies.img" >"$image.xz"
rm "$work/floppies.img"

peak() {  # peak() LABEL: runs the rest of the line as zonpel's drive A: and prints its peak
  label=$1
  shift
  kib=$("$@" 2>&1 >/dev/null | tail -n 1)
  printf '%-34s %8s KiB peak (limit 8192 KiB)\n' "$label" "$kib"
}
export TMPDIR="${TMPDIR:-/tmp}"
peak "1 GiB raw stream through a pipe" sh -c \
  "cat '$image' | ZONPEL_DRIVE_A=/dev/stdin /usr/bin/time -f %M '$zonpel' A: -L1"
peak "1 GiB gzip stream through a pipe" sh -c \
  "cat '$image.gz' | ZONPEL_DRIVE_A=/dev/stdin /usr/bin/time -f %M '$zonpel' A: -L1"
peak "1 GiB xz file" sh -c \
  "ZONPEL_DRIVE_A='$image.xz' /usr/bin/time -f %M '$zonpel' A: -L1"
peak "the plain file, for comparison" sh -c \
  "ZONPEL_DRIVE_A='$image' /usr/bin/time -f %M '$zonpel' A: -L1"
