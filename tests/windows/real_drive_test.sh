#!/usr/bin/env bash
# zonpel.exe and a real drive, under Wine: drive P: is made a device of Wine's prefix that
# reads a copy of the sample floppy (dosdevices/p::), and no ZONPEL_DRIVE_P names it, so
# zonpel reads it as \\.\P:. It dumps as the image does, and no -F name of the drive's device
# empties it: the drive is refused as a block device before anything is opened for writing.
#   real_drive_test.sh WINE_RUN ZONPEL_EXE SOURCE_DIR
set -euo pipefail
wine_run=$1 exe=$2 source=$3
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/zonpel-wineprefix-$(id -u)"
fi
"$wine_run" cmd /c exit 0 >/dev/null 2>&1 || true  # makes the prefix on first use
# Drive P: belongs to the prefix: another run of this test in the same prefix waits its turn.
# (The lock is not handed to Wine: a wineserver started here would hold it past the test.)
exec 9>"$WINEPREFIX/.real-drive.lock"
flock -w 100 9 || { echo "FAILED: drive P: of $WINEPREFIX stays taken by another run"; exit 1; }
scratch=$(mktemp -d)
device="$WINEPREFIX/dosdevices/p::"
trap 'rm -f "$device"; rm -rf "$scratch"' EXIT
cp "$source/samples/floppy.img" "$scratch/p.img"
ln -sfn "$scratch/p.img" "$device"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Only the variables named here: no ZONPEL_DRIVE_P, so P: is the real drive.
extra=()
run() { env -i PATH="$PATH" HOME="$HOME" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all "${extra[@]}" \
  timeout 60 "$wine_run" "$exe" "$@" 9>&-; }

run P: -L2 >"$scratch/real.out" 2>"$scratch/real.err" || fail "the real drive P: does not dump"
extra=("ZONPEL_DRIVE_P=Z:$scratch/p.img")
run P: -L2 >"$scratch/image.out" 2>/dev/null || true
extra=()
cmp -s "$scratch/real.out" "$scratch/image.out" || fail "the real drive dumps otherwise than its image"
[ -s "$scratch/real.out" ] || fail "nothing dumped from the real drive"

# The message "出力ファイルが作れません｡" and a line end, in Shift_JIS.
cannot_create=$(printf '\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1\xa1\r\n' | od -An -tx1)
for name in '\\.\P:' '//./P:' '\\?\P:' '\\.\p:'; do
  status=0
  run P: "-F$name" -L2 >"$scratch/f.out" 2>"$scratch/f.err" || status=$?
  [ "$status" = 1 ] || fail "-F$name: status $status, not 1"
  expected="zonpel: $name: cannot create the output file: a block device, and zonpel never writes onto a disk"
  [ "$(cat "$scratch/f.err")" = "$expected" ] || fail "-F$name: standard error: $(cat "$scratch/f.err")"
  [ "$(od -An -tx1 <"$scratch/f.out")" = "$cannot_create" ] || fail "-F$name: standard output differs"
  cmp -s "$source/samples/floppy.img" "$scratch/p.img" || fail "-F$name emptied or wrote the drive"
done
[ "$failed" = 0 ] && echo "the real drive P: dumps as its image, and no -F name of it writes to it"
exit "$failed"
