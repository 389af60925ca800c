#!/bin/sh
# Formats each manual as man shows it at a UTF-8 terminal, with every groff warning on, and
# as the Windows zip's zonpel.txt (the register zonpel-windows set); any warning fails.
#   tests/manual_lint.sh man/zonpel.1 man/ja/zonpel.1
status=0
for manual in "$@"; do
  for windows in 0 1; do
    warnings=$(groff -k -Tutf8 -ww -z -man -rzonpel-windows=$windows "$manual" 2>&1)
    if [ $? -ne 0 ] || [ -n "$warnings" ]; then
      echo "FAILED: $manual (zonpel-windows=$windows)"
      printf '%s\n' "$warnings"
      status=1
    else
      echo "ok: $manual (zonpel-windows=$windows)"
    fi
  done
done
exit $status
