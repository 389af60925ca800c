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
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Concurrent first runs share one setup.
  flock "$WINEPREFIX/.setup.lock" bash -c \
    '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true'
fi
wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
