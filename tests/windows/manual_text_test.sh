#!/bin/sh
# The zip's zonpel.txt is the manual for Windows users: made from man/zonpel.1 with CR LF
# line ends, it shows cmd's and PowerShell's forms, the real drives and their rights, the
# console's font, and none of the POSIX shell's forms.
#   tests/windows/manual_text_test.sh build-windows/zonpel.txt
set -u
text=$1
status=0
# The text as one line of words: justified lines stretch the blanks between them, and a
# phrase may run over a line's end (a word broken by a hyphen is not looked for).
words=$(tr -s ' \r\n' '   ' <"$text")
has() {
  case "$words" in *"$1"*) ;; *) echo "FAILED: zonpel.txt lacks: $1"; status=1 ;; esac
}
lacks() {
  case "$words" in *"$1"*) echo "FAILED: zonpel.txt has: $1"; status=1 ;; esac
}
[ -s "$text" ] || { echo "FAILED: no $text"; exit 1; }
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
