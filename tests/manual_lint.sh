#!/bin/sh
# Formats each manual as man shows it at a UTF-8 terminal, with every groff warning on;
# any warning fails.
#   tests/manual_lint.sh man/zonpel.1 man/ja/zonpel.1
status=0
for manual in "$@"; do
  warnings=$(groff -k -Tutf8 -ww -z -man "$manual" 2>&1)
  if [ $? -ne 0 ] || [ -n "$warnings" ]; then
    echo "FAILED: $manual"
    printf '%s\n' "$warnings"
    status=1
  else
    echo "ok: $manual"
  fi
done
exit $status
