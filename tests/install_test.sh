#!/bin/sh
# cmake --install of the build into a scratch prefix: the program, both manuals and the
# completion land where man, bash and the shell look for them, and the installed program runs.
#   tests/install_test.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }

status=0
for file in bin/zonpel share/man/man1/zonpel.1 share/man/ja/man1/zonpel.1 \
  share/bash-completion/completions/zonpel share/doc/zonpel/copyright; do
  if [ -s "$prefix/$file" ]; then echo "ok: $file"; else echo "FAILED: no $file"; status=1; fi
done
[ -x "$prefix/bin/zonpel" ] || { echo "FAILED: bin/zonpel is not executable"; status=1; }
version=$("$prefix/bin/zonpel" --version | head -n 1 | tr -d '\r')
case $version in
  "zonpel "[0-9]*) echo "ok: $version" ;;
  *) echo "FAILED: --version printed [$version]"; status=1 ;;
esac
# The Japanese manual is UTF-8, as man expects under share/man/ja.
if iconv -f UTF-8 -t UTF-8 "$prefix/share/man/ja/man1/zonpel.1" >/dev/null 2>&1; then
  echo "ok: the Japanese manual is UTF-8"
else
  echo "FAILED: the Japanese manual is not UTF-8"; status=1
fi
exit $status
