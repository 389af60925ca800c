#!/bin/sh
# The manual as plain UTF-8 text with CR LF line ends, for the Windows zip.
#   packaging/manual_text.sh man/zonpel.1 zonpel.txt
set -e
LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou -rzonpel-windows=1 "$1" > "$2.lf"
sed 's/$/\r/' "$2.lf" > "$2"
rm -f "$2.lf"
