#!/bin/bash
# The bash completion of zonpel, as bash calls it: for each command line typed so far, the
# words it offers.
# With the program and a FAT image, the PATH of --map is completed from the disk itself.
#   tests/completion_test.sh packaging/zonpel.bash [ZONPEL IMAGE]
set -u
completion=$(realpath "$1")
program=${2:+$(realpath "$2")} image=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/images" && : >"$work/out.txt" && : >"$work/images/a.d88"
cd "$work" || exit 1
status=0

env -i PATH="$PATH" HOME="$work" ZONPEL_DRIVE_A=/a.img ZONPEL_DRIVE_C=/c.img ZONPEL_DRIVE_B= \
  ZONPEL_DRIVE_AB=/ab.img bash --norc --noprofile -c '
source "$1" || exit 1
ZONPEL_DRIVE_D=/d.img  # not exported, so zonpel would not see it
failed=0
offers() {  # offers LINE EXPECTED: what completing at the end of LINE offers
  COMP_LINE=$1 COMP_POINT=${#1} COMP_WORDS=() COMP_CWORD=0
  _zonpel
  local got="${COMPREPLY[*]}"
  if [[ $got == "$2" ]]; then echo "ok: [$1] -> [$got]"
  else echo "FAILED: [$1] -> [$got], expected [$2]"; failed=1; fi
}
# The drives whose variable is set and exported (not B, empty; not AB, no drive letter; not D,
# not exported), then the two words.
offers "zonpel "            "A: C: --help --version --map --find --list --copy --info --raw --view"
offers "zonpel C"           "C:"
offers "zonpel c"           "c:"
offers "zonpel --"          "--help --version --map --find --list --copy --info --raw --view"
offers "zonpel --m"         "--map"
offers "zonpel --help "     ""
# The commands: the drive, then the options that each takes; --find'"'"'s TEXT is the user'"'"'s.
offers "zonpel --map "      "A: C:"
offers "zonpel --find c"    "c:"
offers "zonpel --map A: -"  "-B -E -L --picture"
offers "zonpel --find A: -" "-B -E -L -0 -1 -2"
offers "zonpel --view A: -" "-B -C -0 -1 -2"
offers "zonpel --find A: "  ""
offers "zonpel --raw A: -"  "-B -E -L -F"
offers "zonpel --list A: -" "-a"
offers "zonpel --copy A: -" "-F -a"
# The folder of --copy and the file of --raw right after the -F.
offers "zonpel --copy A: / -F" "-Fimages/"
offers "zonpel --copy A: / -Fi" "-Fimages/"
offers "zonpel --raw A: -Fo" "-Fout.txt"
offers "zonpel --info A: -" ""
offers "zonpel --map A: /"  ""    # /a.img is no disk
offers "zonpel --later A: " ""    # a command that the completion does not know
# Options after the drive word, wherever it has its colon.
offers "zonpel A: "         "-P -B -E -L -C -0 -1 -2 -F -D -G"
offers "zonpel a -B10 -"    "-P -B -E -L -C -0 -1 -2 -F -D -G"
offers "zonpel A: -L"       "-L"
# After -F (or /F), file names with no blank between.
offers "zonpel A: -F"       "-Fimages/ -Fout.txt"
offers "zonpel A: -Fo"      "-Fout.txt"
offers "zonpel A: /fimages/" "/fimages/a.d88"
exit $failed
' completion "$completion" || status=1

# PATH from the disk: one level at a time, in either case, blanks escaped; never from a FIFO,
# whose bytes the map would take.
if [[ -n $program && -n $image ]]; then
  mkdir bin && ln -s "$program" bin/zonpel && mkfifo fifo
  env -i PATH="$work/bin:$PATH" HOME="$work" ZONPEL_DRIVE_A="$image" ZONPEL_DRIVE_F="$work/fifo" \
    bash --norc --noprofile -c '
source "$1" || exit 1
failed=0
offers() {
  COMP_LINE=$1 COMP_POINT=${#1}
  _zonpel
  local got="${COMPREPLY[*]}"
  if [[ $got == "$2" ]]; then echo "ok: [$1] -> [$got]"
  else echo "FAILED: [$1] -> [$got], expected [$2]"; failed=1; fi
}
offers "zonpel --map A: "            "/DOC/ /漢.TXT /ｶﾅ.txt /ONE.TXT /FRAG.TXT /THREE.TXT /SPAN.TXT /JIS.TXT"
offers "zonpel --map a: /d"          "/DOC/"
offers "zonpel --map A: /doc/"       "/DOC/SUB/ /DOC/MEMO.TXT"
offers "zonpel --map A: /DOC/SUB/A"  "/DOC/SUB/A\\ long\\ file\\ name.txt"
offers "zonpel --map A: /X"          ""
SECONDS=0
offers "zonpel --map F: "            ""
# zonpel on the FIFO would wait for a writer that never comes, until the completion gives up.
if ((SECONDS > 3)); then echo "FAILED: the FIFO was opened (${SECONDS}s)"; failed=1; fi
offers "zonpel --find A: /"          ""
exit $failed
' completion "$completion" || status=1
fi
exit $status
