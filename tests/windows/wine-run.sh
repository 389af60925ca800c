#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, quietly: no debug channels, no offer to
# install Mono or Gecko, and a prefix of zonpel's own (WINEPREFIX when set, else one in the
# temporary directory) that is made silently on first use.
set -euo pipefail
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/zonpel-wineprefix-$(id -u)"
fi
# The prefix is ready once wineboot has made it (system.reg comes only when Wine's server
# first saves, up to half a minute later, so zonpel's own mark says so).
if [ ! -f "$WINEPREFIX/.zonpel-ready" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Concurrent first runs share one setup. The lock is not handed on (-o): the wineserver that
  # wineboot starts would hold it as long as it runs, and the other runs would wait for that.
  flock -o "$WINEPREFIX/.setup.lock" bash -c \
    '[ -f "$WINEPREFIX/.zonpel-ready" ] || { wineboot -i >/dev/null 2>&1 && touch "$WINEPREFIX/.zonpel-ready"; }'
fi
wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
