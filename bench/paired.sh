# Paired timing for the bench scripts, sourced by them: `pair LABEL LIMIT FN_A FN_B` runs the
# two functions in turn for $rounds rounds and prints the median ratio of A's time to B's,
# both medians, and whether the ratio is within LIMIT. The script sets rounds and work (a
# scratch folder); it may set label_width and define its own time_of after sourcing this.

now() { date +%s%N; }
# Into a file, never /dev/null: grep stops at its first match when its output is discarded.
time_of() {
  local start end
  start=$(now)
  "$1" >"$work/out.txt" 2>&1 || true
  end=$(now)
  echo $((end - start))
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair LABEL LIMIT FN_A FN_B: the median ratio of FN_A's time to FN_B's over the rounds.
pair() {
  local label=$1 limit=$2 a=$3 b=$4 r ta tb as="" bs="" rs=""
  for ((r = 0; r < rounds; r++)); do
    ta=$(time_of "$a")
    tb=$(time_of "$b")
    as+="$ta"$'\n'
    bs+="$tb"$'\n'
    rs+=$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.6f", x / y }')$'\n'
  done
  local ma mb mr verdict
  ma=$(printf '%s' "$as" | median)
  mb=$(printf '%s' "$bs" | median)
  mr=$(printf '%s' "$rs" | median)
  verdict=$(awk -v r="$mr" -v l="$limit" 'BEGIN { print (r <= l) ? "ok" : "OVER" }')
  printf "%-${label_width:-40}s %7.3f   %9.1f ms / %9.1f ms  (target <= %s: %s)\n" "$label" "$mr" \
    "$(awk -v t="$ma" 'BEGIN { print t / 1e6 }')" "$(awk -v t="$mb" 'BEGIN { print t / 1e6 }')" \
    "$limit" "$verdict"
}
