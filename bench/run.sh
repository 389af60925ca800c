#!/usr/bin/env bash
# Benchmark, not a test: every speed and memory target of zonpel in one run, each as a ratio
# of paired runs. The two commands of a pair run alternately, ROUNDS times (default 7), and
# the median of the per-round ratios is printed with the median time of each, so that a
# machine shared with other work slows both sides of a pair alike.
#
#   bench/run.sh [path/to/zonpel]      (default: build/zonpel under the repository)
#   ROUNDS=11 SLOW_ROUNDS=3 bench/run.sh build/zonpel
#   SECTIONS="1 2" bench/run.sh      (only those parts; "table" is the README's table)
#
# Needs mkfs.fat and mcopy (dosfstools, mtools), iconv, script (util-linux), strace and GNU
# time (/usr/bin/time) for the terminal and memory parts, and xxd, hexdump, od and hexyl for
# the comparison table (each is skipped when missing). The images are made in a scratch
# directory: a 65535 x 512-byte FAT16 image of random bytes, Shift_JIS text and empty space,
# one of random bytes only and one of text only, a 1.44 MB floppy, a 65535 x 2048-byte
# image and a sparse 2 GiB FAT32 image.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zonpel=$(realpath "${1:-$root/build/zonpel}")
rounds=${ROUNDS:-7}
slow_rounds=${SLOW_ROUNDS:-3}
sections=" ${SECTIONS:-1 2 3 4 5 6 table} "
wants() { [[ "$sections" == *" $1 "* ]]; }

if [ ! -x "$zonpel" ]; then
  echo "no zonpel program at $zonpel (build it, or pass its path)" >&2
  exit 1
fi
for tool in mkfs.fat mcopy iconv awk; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
has() { command -v "$1" >/dev/null; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# --- Images -------------------------------------------------------------------------------

# Japanese text with halfwidth katakana and ASCII, in Shift_JIS, size bytes of it.
make_text() {
  printf '%s\r\n' '日本語のテキスト、ｶﾀｶﾅ and ASCII 0123456789 ダンプの速さを測ります。' >line.txt
  local i=0
  while [ "$i" -lt 18 ]; do
    cat line.txt line.txt >two.txt && mv two.txt line.txt
    i=$((i + 1))
  done
  iconv -f UTF-8 -t CP932 line.txt | head -c "$1" >"$2" || true  # iconv stops at the pipe's end
  rm -f line.txt
}

# A FAT16 image of 65535 sectors of 512 bytes (the largest 16-bit sector count) holding the
# files given.
make_fat16() {
  local img=$1
  shift
  truncate -s $((65535 * 512)) "$img"
  mkfs.fat -F 16 -S 512 -n BENCH "$img" >/dev/null
  mcopy -i "$img" "$@" ::
}

head -c $((12 * 1024 * 1024)) /dev/urandom >RANDOM.BIN
make_text $((8 * 1024 * 1024)) TEXT.TXT
make_fat16 mixed.img RANDOM.BIN TEXT.TXT
head -c $((31 * 1024 * 1024)) /dev/urandom >RANDOM.BIN
make_fat16 random.img RANDOM.BIN
make_text $((31 * 1024 * 1024)) TEXT.TXT
make_fat16 text.img TEXT.TXT
rm -f RANDOM.BIN TEXT.TXT

truncate -s 1474560 floppy.img
mkfs.fat -F 12 floppy.img >/dev/null
truncate -s $((65535 * 2048)) big2048.img
mkfs.fat -F 16 -S 2048 big2048.img >/dev/null
truncate -s 2G fat32.img
mkfs.fat -F 32 fat32.img >/dev/null

zonpel_on() {  # image, then options
  local img=$1
  shift
  ZONPEL_DRIVE_A="$work/$img" "$zonpel" A: "$@"
}
ZONPEL_DRIVE_A="$work/mixed.img" "$zonpel" A: >mixed.out

# --- Paired timing ------------------------------------------------------------------------

now() { date +%s%N; }

# Nanoseconds for one run of the shell function named, averaged over repeat runs.
time_of() {
  local repeat=$1 fn=$2 start end k
  start=$(now)
  for ((k = 0; k < repeat; k++)); do "$fn" >/dev/null 2>&1; done
  end=$(now)
  echo $(((end - start) / repeat))
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair LABEL LIMIT REPEAT ROUNDS FN_A FN_B: time FN_A against FN_B, alternating; prints the
# median ratio A / B, both median times and whether the ratio is within LIMIT ("-" for none).
pair() {
  local label=$1 limit=$2 repeat=$3 n=$4 a=$5 b=$6 r ta tb
  local as="" bs="" rs=""
  for ((r = 0; r < n; r++)); do
    ta=$(time_of "$repeat" "$a")
    tb=$(time_of "$repeat" "$b")
    as+="$ta"$'\n'
    bs+="$tb"$'\n'
    rs+=$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.6f", x / y }')$'\n'
  done
  local ma mb mr verdict=""
  ma=$(printf '%s' "$as" | median)
  mb=$(printf '%s' "$bs" | median)
  mr=$(printf '%s' "$rs" | median)
  if [ "$limit" != "-" ]; then
    verdict=$(awk -v r="$mr" -v l="$limit" 'BEGIN { print (r <= l) ? "ok" : "OVER" }')
    verdict="  (target <= $limit: $verdict)"
  fi
  printf '%-46s %7.3f   %9.1f ms / %9.1f ms%s\n' "$label" "$mr" "$(awk -v t="$ma" 'BEGIN { print t / 1e6 }')" \
    "$(awk -v t="$mb" 'BEGIN { print t / 1e6 }')" "$verdict"
  last_ratio=$mr
}

echo "zonpel: $zonpel"
echo "images in $work; mixed image $(stat -c %s mixed.img) bytes, dump $(stat -c %s mixed.out) bytes"
echo "ratio = median over rounds of (time of the first) / (time of the second)"
echo

# 1. The full default dump against xxd and against writing zonpel's own output.
full() { zonpel_on mixed.img; }
xxd_mixed() { xxd "$work/mixed.img"; }
cat_output() { cat "$work/mixed.out"; }
if wants 1; then
  echo "== 1. full default dump of the mixed image to /dev/null"
  if has xxd; then pair "zonpel / xxd" 0.15 1 "$rounds" full xxd_mixed; fi
  pair "zonpel / cat of zonpel's output" 2.5 1 "$rounds" full cat_output
  echo
fi

# 2. The other character codes and the character-only layout against the default.
wants 2 && echo "== 2. -0, -2 and -C against the default dump"
for data in random text; do
  wants 2 || break
  eval "default_$data() { zonpel_on $data.img; }"
  eval "ascii_$data() { zonpel_on $data.img -0; }"
  eval "jis_$data() { zonpel_on $data.img -2; }"
  eval "chars_$data() { zonpel_on $data.img -C; }"
  pair "-0 / default, $data" 1.1 1 "$rounds" "ascii_$data" "default_$data"
  pair "-2 / default, $data" 1.1 1 "$rounds" "jis_$data" "default_$data"
  pair "-C / default, $data" 1.1 1 "$rounds" "chars_$data" "default_$data"
done
wants 2 && echo

# 3. The UTF-8 console against the Shift_JIS bytes, both into a pipe.
utf8_pipe() { ZONPEL_CONSOLE=utf8 ZONPEL_DRIVE_A="$work/mixed.img" "$zonpel" A: | cat >/dev/null; }
sjis_pipe() { ZONPEL_CONSOLE=sjis ZONPEL_DRIVE_A="$work/mixed.img" "$zonpel" A: | cat >/dev/null; }
if wants 3; then
  echo "== 3. ZONPEL_CONSOLE=utf8 into a pipe"
  pair "utf8 / sjis, into a pipe" 1.3 1 "$rounds" utf8_pipe sjis_pipe
  echo
fi

# 4. A large FAT32 volume costs no more than a floppy before the first line.
one_fat32() { zonpel_on fat32.img -L1; }
one_floppy() { zonpel_on floppy.img -L1; }
status_fat32() { zonpel_on fat32.img -D; }
status_floppy() { zonpel_on floppy.img -D; }
if wants 4; then
  echo "== 4. a sparse 2 GiB FAT32 image against a 1.44 MB floppy (20 runs a time)"
  pair "-L1, FAT32 / floppy" 1.2 20 "$rounds" one_fat32 one_floppy
  pair "-D, FAT32 / floppy" 1.2 20 "$rounds" status_fat32 status_floppy
  echo
fi

# 5. Peak resident memory, the same for every size of drive.
wants 5 && echo "== 5. peak resident memory of a full dump (GNU time, maximum resident set)"
if ! wants 5; then
  :
elif [ -x /usr/bin/time ]; then
  peaks=""
  for img in floppy.img mixed.img big2048.img; do
    kb=$(ZONPEL_DRIVE_A="$work/$img" /usr/bin/time -f %M "$zonpel" A: 2>&1 >/dev/null | tail -1)
    peaks+="$kb"$'\n'
    printf '%-46s %7d KiB\n' "$img ($(stat -c %s "$img") bytes)" "$kb"
  done
  printf '%s' "$peaks" | awk '{ if (NR == 1 || $1 > hi) hi = $1; if (NR == 1 || $1 < lo) lo = $1 }
    END { printf "%-46s %7d KiB, spread %d KiB  (target <= 4096 KiB and flat: %s)\n",
          "largest", hi, hi - lo, (hi <= 4096 && hi - lo <= 512) ? "ok" : "OVER" }'
else
  echo "no /usr/bin/time: skipped"
fi
wants 5 && echo

# 6. On a terminal: one write per sector, and the progress lines each at once.
wants 6 && echo "== 6. writes to a terminal (under script, counted by strace)"
if ! wants 6; then
  :
elif has script && has strace; then
  terminal_writes() {  # console, keys to type, log file, then zonpel's options
    local console=$1 keys=$2 log=$3
    shift 3
    # Each key is typed a while after the one before, when zonpel waits for it: keys typed
    # ahead of a prompt are discarded.
    (for ((k = 0; k < keys; k++)); do sleep 0.5; printf x; done) |
      ZONPEL_DRIVE_A="$work/mixed.img" ZONPEL_CONSOLE=$console timeout 60 script -qec \
        "strace -qq -e trace=write -e signal=none -o '$log' '$zonpel' A: $*" /dev/null >/dev/null
    grep -c '^write(1,' "$log" || true
  }
  expect() {  # label, writes, expected
    printf '%-46s %7s writes  (target %s: %s)\n' "$1" "$2" "$3" "$([ "$2" = "$3" ] && echo ok || echo OVER)"
  }
  # -L20 is 0x20 sectors.
  expect "-L20, hex layout" "$(terminal_writes sjis 0 "$work/t1.log" -L20)" 32
  expect "-L20 -C, character-only layout" "$(terminal_writes sjis 0 "$work/t2.log" -L20 -C)" 32
  expect "-L20, UTF-8 console" "$(terminal_writes utf8 0 "$work/t3.log" -L20)" 32
  expect "-P -L3: six pages, each with its prompt" "$(terminal_writes sjis 5 "$work/t4.log" -P -L3)" 6
else
  echo "no script or strace: skipped"
fi
wants 6 && echo

# The comparison table of the README: each tool against zonpel on the mixed image.
wants table || exit 0
echo "== the README table: the same full dump by each tool, to /dev/null, as a multiple of zonpel"
printf '%-28s %9s\n' "tool" "time / zonpel"
printf '%-28s %9s\n' "zonpel A:" "1.00"
hexdump_mixed() { hexdump -C "$work/mixed.img"; }
od_mixed() { od -A x -t x1z "$work/mixed.img"; }
hexyl_mixed() { hexyl --color=never "$work/mixed.img"; }
for tool in xxd:xxd_mixed "hexdump -C:hexdump_mixed" "od -A x -t x1z:od_mixed" \
            "hexyl --color=never:hexyl_mixed" "cat of zonpel's output:cat_output"; do
  name=${tool%%:*}
  fn=${tool##*:}
  has "${name%% *}" || { printf '%-28s %9s\n' "$name" "missing"; continue; }
  n=$rounds
  case "$name" in hexdump* | od* | hexyl*) n=$slow_rounds ;; esac
  pair "$name / zonpel" - 1 "$n" "$fn" full >/dev/null
  printf '%-28s %9.2f\n' "$name" "$last_ratio"
done
