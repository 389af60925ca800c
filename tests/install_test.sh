#!/bin/sh
# cmake --install of the build into a scratch prefix: the program, both manuals, the
# completion and the Japanese catalog land where man, bash, the shell and gettext look for
# them, and the installed program runs, in Japanese too.
#   tests/install_test.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }

status=0
for file in bin/zonpel share/man/man1/zonpel.1 share/man/ja/man1/zonpel.1 \
  share/bash-completion/completions/zonpel share/doc/zonpel/copyright \
  share/locale/ja/LC_MESSAGES/zonpel.mo; do
  if [ -s "$prefix/$file" ]; then echo "ok: $file"; else echo "FAILED: no $file"; status=1; fi
done
[ -x "$prefix/bin/zonpel" ] || { echo "FAILED: bin/zonpel is not executable"; status=1; }
version=$("$prefix/bin/zonpel" --version | head -n 1 | tr -d '\r')
case $version in
  "zonpel "[0-9]*) echo "ok: $version" ;;
  *) echo "FAILED: --version printed [$version]"; status=1 ;;
esac
# The catalog is found from the program's own prefix, wherever it was installed.
licence=$(LC_ALL= LANG=ja_JP.UTF-8 "$prefix/bin/zonpel" --version | sed -n 2p)
case $licence in
  "MIT ライセンス"*) echo "ok: Japanese under LANG=ja_JP.UTF-8" ;;
  *) echo "FAILED: under LANG=ja_JP.UTF-8 --version printed [$licence]"; status=1 ;;
esac
# The Japanese manual is UTF-8, as man expects under share/man/ja.
if iconv -f UTF-8 -t UTF-8 "$prefix/share/man/ja/man1/zonpel.1" >/dev/null 2>&1; then
  echo "ok: the Japanese manual is UTF-8"
else
  echo "FAILED: the Japanese manual is not UTF-8"; status=1
fi
exit $status
