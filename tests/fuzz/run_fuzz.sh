#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds from its committed seeds, on a scratch
# copy so that the seeds stay as committed. A finding fails the run and its input is shown
# in the log (as hex), so it can be made a test without the artifacts.
#   run_fuzz.sh TARGET SEEDS_DIR SECONDS
set -uo pipefail
target=$1 seeds=$2 seconds=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/found"
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/found/" "$work/corpus" "$seeds" 2>&1 | tail -n 60
status=${PIPESTATUS[0]}
found=$(ls "$work/found")
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
  echo "$(basename "$target"): failed with status $status"
  for f in "$work"/found/*; do
    [ -e "$f" ] || continue
    echo "== input $(basename "$f") ($(stat -c %s "$f") bytes):"
    od -An -tx1 -v "$f" | head -n 256
  done
  exit 1
fi
