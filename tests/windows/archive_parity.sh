#!/usr/bin/env bash
# zonpel.exe under Wine reads every compressed and archived fixture as the Linux build of the
# same commit does: the same standard output and standard error, byte for byte, and the same
# exit status, for a dump and a summary of each, the members asked for by name (in UTF-8,
# with "./", one that is not there, one of Latin letters that zonpel.exe gets from
# libarchive in UTF-16), a member asked of what is no archive, a copy cut at its limit, and
# the listing and the files of disks (--list, --copy -F-). Both run in tests/fixtures on the same relative paths, so that their reasons
# name the files alike. The copy cut at its limit is run by zonpel_limited of each build
# (zonpel with its copies cut at 100000 bytes), found beside zonpel and zonpel.exe. Every
# case runs twice: in English, and in Japanese (LANGUAGE=ja over C.UTF-8, for both), where
# the same sentences must come out in the same bytes.
#   tests/windows/archive_parity.sh LINUX_ZONPEL ZONPEL_EXE SOURCE_DIR
set -u
linux=$1 exe=$2 source=$3
linux_limited=$(dirname "$linux")/zonpel_limited exe_limited=$(dirname "$exe")/zonpel_limited.exe
for p in "$linux_limited" "$exe_limited"; do
  [ -x "$p" ] || { echo "FAILED: $p is not there (build the target zonpel_limited)"; exit 1; }
done
wine_run=$source/tests/windows/wine-run.sh
cd "$source/tests/fixtures" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0 cases=0

# compare WHAT ENV... -- ARGS...: one run of each, the same environment and arguments.
compare() {
  local what=$1 env=() args=()
  shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  args=("$@")
  env LC_ALL=C "${lang[@]}" "${env[@]}" timeout 60 "$linux" "${args[@]}" >"$scratch/l.out" \
    2>"$scratch/l.err"
  echo $? >"$scratch/l.status"
  # A run that writes nothing on either stream where the Linux build wrote something is a
  # start that Wine lost (seen about once in a hundred runs on a loaded machine, its launcher
  # silent under WINEDEBUG=-all): it is tried again, at most twice, and said so.
  local try
  for try in 1 2 3; do
    env "${lang[@]}" "${env[@]}" timeout 120 "$wine_run" "$exe" "${args[@]}" >"$scratch/w.out" \
      2>"$scratch/w.err"
    echo $? >"$scratch/w.status"
    if [ -s "$scratch/w.out" ] || [ -s "$scratch/w.err" ] ||
      { [ ! -s "$scratch/l.out" ] && [ ! -s "$scratch/l.err" ]; }; then
      break
    fi
    echo "note: $what: zonpel.exe wrote nothing under Wine (try $try)" >&2
  done
  cases=$((cases + 1))
  local s
  for s in out err status; do
    if ! cmp -s "$scratch/l.$s" "$scratch/w.$s"; then
      echo "FAILED: $what: standard $s differs (Linux, then Windows):"
      head -c 600 "$scratch/l.$s" | od -c | head -8
      head -c 600 "$scratch/w.$s" | od -c | head -8
      status=1
    fi
  done
}

run_cases() {
for f in archives/*; do
  compare "$f" ZONPEL_DRIVE_A="$f" -- A:
  compare "$f -D" ZONPEL_DRIVE_A="$f" -- A: -D
done
# ディスク.IMG in UTF-8, the name that two.lzh holds in Shift_JIS.
disk=$'\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG'
for member in floppy720.img ./floppy144.img floppy.img; do
  compare "two.zip, member $member" ZONPEL_DRIVE_A=archives/two.zip ZONPEL_MEMBER_A="$member" -- A: -D
done
compare "two.lzh, member ディスク.IMG" ZONPEL_DRIVE_A=archives/two.lzh ZONPEL_MEMBER_A="$disk" -- A: -L2
compare "latin.7z, member café.IMG" ZONPEL_DRIVE_A=archives/latin.7z ZONPEL_MEMBER_A=café.IMG -- A: -D
compare "a member of a gzip stream" ZONPEL_DRIVE_A=archives/floppy144.img.gz \
  ZONPEL_MEMBER_A=floppy144.img -- A:
compare "a member of a plain image" ZONPEL_DRIVE_A=floppy144.img ZONPEL_MEMBER_A=floppy144.img -- A:
# The same image, its copy cut at 100000 bytes: refused alike by both, with the reason that
# names the limit (which the ordinary programs above never meet).
linux_full=$linux exe_full=$exe
linux=$linux_limited exe=$exe_limited
for args in A: "A: -D" "--list A:"; do
  # shellcheck disable=SC2086
  compare "a copy past its limit, $args" ZONPEL_DRIVE_A=archives/floppy144.img.gz -- $args
  if ! grep -q "$limit_words" "$scratch/l.err"; then
    echo "FAILED: a copy past its limit, $args: no refusal of the limit:"
    head -c 600 "$scratch/l.err"
    status=1
  fi
done
linux=$linux_full exe=$exe_full
# The files of a disk: the listing, and files copied to standard output (a deleted one too),
# off raw images, a D88 file of several disks, zipped or not.
for f in map/map12.img map/map98.img map/map2k.img set5.d88 archives/set2.d88.zip; do
  compare "$f --list -a" ZONPEL_DRIVE_A="$f" -- --list A: -a
done
for p in /DOC/MEMO.TXT "/DOC/SUB/A long file name.txt" /FRAG.TXT "/?ONE.TXT" /NONE; do
  compare "map12.img --copy $p -F-" ZONPEL_DRIVE_A=map/map12.img -- --copy A: "$p" -F-
done
for n in 1 2 5; do
  compare "set5.d88 disk $n --copy -F-" ZONPEL_DRIVE_A=set5.d88 ZONPEL_DISK_A=$n -- \
    --copy A: /DISK$n.TXT -F-
done
compare "a disk that a D88 of one disk lacks" ZONPEL_DRIVE_A=damaged.d88 ZONPEL_DISK_A=2 -- --list A:
}
lang=() limit_words="is larger than 100000 bytes, more than zonpel copies"
run_cases
lang=(LC_ALL=C.UTF-8 LANGUAGE=ja) limit_words="100000 バイト より大きく"
run_cases
[ $status -eq 0 ] && echo "ok: $cases runs, the same bytes and statuses from zonpel.exe as from zonpel"
exit $status
