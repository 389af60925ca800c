#!/bin/sh
# The zip's zonpel.txt is the manual for Windows users: made from man/zonpel.1 with CR LF
# line ends, it shows cmd's and PowerShell's forms, the real drives and their rights, the
# console's font, and none of the POSIX shell's forms.
#   tests/windows/manual_text_test.sh build-windows/zonpel.txt
set -u
text=$1
status=0
# The words are looked for with runs of blanks as one: groff spreads a justified line's
# blanks from alternate ends, so what a line holds shifts with every line before it.
has() {
  printf '%s\n' "$squeezed" | grep -qF -- "$1" || { echo "FAILED: zonpel.txt lacks: $1"; status=1; }
}
lacks() {
  if printf '%s\n' "$squeezed" | grep -qF -- "$1"; then echo "FAILED: zonpel.txt has: $1"; status=1; fi
}
[ -s "$text" ] || { echo "FAILED: no $text"; exit 1; }
squeezed=$(tr -s ' ' <"$text")
# Every line ends in CR LF.
if [ "$(grep -c "$(printf '\r')\$" "$text")" != "$(wc -l <"$text")" ]; then
  echo "FAILED: a line of zonpel.txt ends without CR"
  status=1
fi
has 'set "ZONPEL_DRIVE_A=floppy.img"'
has '$env:ZONPEL_DRIVE_A = "disk.d88"'
has 'set "ZONPEL_PARTITION_A=5" && zonpel A:'
has '\\.\PhysicalDrive1'
has 'Run as administrator'
has 'MS Gothic'
has 'A pipe is no drive'
has 'WINDOWS'
lacks 'ZONPEL_DRIVE_A=floppy.img zonpel'
lacks '<(zcat'
lacks '/dev/sdb'
lacks '| less'
lacks 'libarchive.so'
lacks 'TMPDIR'
[ $status -eq 0 ] && echo "ok: $text"
exit $status
