#!/bin/sh
# The README's recipes for reading a saved dump as UTF-8, run as written over a dump of the
# sample floppy, whose binary sectors hold pairs that name no character in Shift_JIS: each
# gives every line of the dump, as valid UTF-8.
#   tests/readme_recipes_test.sh ZONPEL README.md samples/floppy.img
set -u
zonpel=$(realpath "$1") readme=$(realpath "$2") image=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir bin && ln -s "$zonpel" bin/zonpel
status=0
fail() { echo "FAILED: $1"; status=1; }
recipe() {  # the README's one indented command line that starts so
  sed -n "s/^    \\($1.*\\)\$/\\1/p" "$readme"
}

ZONPEL_DRIVE_A=$image "$zonpel" A: -F >/dev/null || fail "zonpel A: -F"
lines=$(wc -l <A_DRIVE.DMP)
# Without that, the recipes would have nothing to show.
if iconv -f CP932 -t UTF-8 A_DRIVE.DMP >/dev/null 2>&1; then
  fail "the sample's dump converts even without -c"
fi

command=$(recipe 'iconv ')
[ "$(printf '%s\n' "$command" | wc -l)" = 1 ] && [ -n "$command" ] || fail "one iconv recipe: [$command]"
if sh -c "$command" >converted 2>errors && [ ! -s errors ] &&
  iconv -f UTF-8 -t UTF-8 converted >/dev/null && [ "$(wc -l <converted)" = "$lines" ]; then
  echo "ok: $command"
else
  fail "$command gives $(wc -l <converted) of $lines lines: $(cat errors)"
fi

command=$(recipe 'ZONPEL_CONSOLE=utf8 zonpel A: >')
[ -n "$command" ] || fail "no ZONPEL_CONSOLE=utf8 recipe"
saved=$(printf '%s\n' "$command" | sed 's/.*>//')
if PATH="$work/bin:$PATH" ZONPEL_DRIVE_A=$image sh -c "$command" 2>errors && [ ! -s errors ] &&
  iconv -f UTF-8 -t UTF-8 "$saved" >/dev/null && [ "$(wc -l <"$saved")" = "$lines" ]; then
  echo "ok: $command"
else
  fail "$command gives $(wc -l <"$saved") of $lines lines: $(cat errors)"
fi
exit $status
