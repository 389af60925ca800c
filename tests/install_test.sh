#!/bin/sh
# cmake --install of the build into a scratch prefix: the program, both manuals, the
# completion and the Japanese catalog land where man, bash, the shell and gettext look for
# them, and the installed program runs, in Japanese too; then the uninstall target takes them
# away again.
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
# Its first line says so: man-db takes a page under man/ja for EUC-JP unless the page
# declares its coding (and preconv reads the declaration too).
japanese='ユーザーコマンド'
if [ "$(head -n 1 "$prefix/share/man/ja/man1/zonpel.1")" = "'\\\" -*- coding: UTF-8 -*-" ]; then
  echo "ok: the Japanese manual declares its coding"
else
  echo "FAILED: the first line of the Japanese manual does not declare UTF-8"; status=1
fi
if ! command -v man >/dev/null; then
  echo "skipped: no man here"
elif MANPATH="$prefix/share/man" MANPAGER=cat MANWIDTH=80 LC_ALL=C.UTF-8 man -L ja zonpel 2>/dev/null |
  grep -qF "$japanese"; then
  echo "ok: man -L ja shows the Japanese"
else
  echo "FAILED: man -L ja zonpel drops the Japanese"; status=1
fi
# The way back: the uninstall target removes every file that the manifest lists, and
# leaves a file of someone else's beside them.
: >"$prefix/share/doc/zonpel/notes.txt"
if ! cmake --build "$build" --target uninstall >/dev/null; then
  echo "FAILED: the uninstall target"; status=1
fi
left=$(cd "$prefix" && find . -type f -o -type l | sort)
if [ "$left" = "./share/doc/zonpel/notes.txt" ]; then
  echo "ok: uninstall removes what was installed and nothing else"
else
  echo "FAILED: after uninstall, these are left: $left"; status=1
fi
exit $status
