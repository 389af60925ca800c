#!/bin/sh
# Formats each manual as man shows it, with every groff warning on: the English one for an
# ASCII terminal (the C locale) and for a UTF-8 one, a translation (under man/LANG/) for a
# UTF-8 one, and the English one as the Windows zip's zonpel.txt (UTF-8, the register
# zonpel-windows set). Any warning fails; so does a line wider than an 80-column terminal (man
# formats for 78 there) and, in the ASCII form, any byte that is not ASCII.
#   tests/manual_lint.sh man/zonpel.1 man/ja/zonpel.1
status=0
fail() {
  echo "FAILED: $1"
  printf '%s\n' "$2"
  status=1
}
for manual in "$@"; do
  case "$manual" in
    */man/*/* | man/*/*) devices="utf8" ;;
    *) devices="ascii utf8 windows" ;;
  esac
  for form in $devices; do
    device=$form
    windows=0
    if [ "$form" = windows ]; then device=utf8 windows=1; fi
    # groff counts the columns of wide characters by the locale, as man runs it in one.
    if [ "$device" = utf8 ]; then locale=C.UTF-8; else locale=C; fi
    warnings=$(LC_ALL=$locale groff -k -T"$device" -rzonpel-windows=$windows -ww -z -man "$manual" 2>&1)
    if [ $? -ne 0 ] || [ -n "$warnings" ]; then
      fail "$manual (-T$form)" "$warnings"
      continue
    fi
    text=$(LC_ALL=$locale groff -k -T"$device" -rzonpel-windows=$windows -rLL=78n -P-cbou -man "$manual" 2>&1)
    widest=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 wc -L)
    if [ "$widest" -gt 80 ]; then
      wide=$(printf '%s\n' "$text" | while IFS= read -r line; do
        [ "$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -L)" -gt 80 ] && printf '%s\n' "$line"
      done)
      fail "$manual (-T$form)" "lines wider than 80 columns:
$wide"
      continue
    fi
    if [ "$device" = ascii ] && printf '%s' "$text" | LC_ALL=C grep -q '[^[:print:][:space:]]'; then
      fail "$manual (-T$form)" "bytes that are not ASCII:
$(printf '%s\n' "$text" | LC_ALL=C grep -n '[^[:print:][:space:]]' | head -5)"
      continue
    fi
    echo "ok: $manual (-T$form, at most $widest columns)"
  done
done
exit $status
