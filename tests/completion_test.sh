#!/bin/bash
# The bash completion of zonpel, as bash calls it: for each command line typed so far, the
# words it offers.
#   tests/completion_test.sh packaging/zonpel.bash
set -u
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/images" && : >"$work/out.txt" && : >"$work/images/a.d88"
cd "$work" || exit 1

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
offers "zonpel "            "A: C: --help --version"
offers "zonpel C"           "C:"
offers "zonpel c"           "c:"
offers "zonpel --"          "--help --version"
offers "zonpel --help "     ""
# Options after the drive word, wherever it has its colon.
offers "zonpel A: "         "-P -B -E -L -C -0 -1 -2 -F -D -G"
offers "zonpel a -B10 -"    "-P -B -E -L -C -0 -1 -2 -F -D -G"
offers "zonpel A: -L"       "-L"
# After -F (or /F), file names with no blank between.
offers "zonpel A: -F"       "-Fimages/ -Fout.txt"
offers "zonpel A: -Fo"      "-Fout.txt"
offers "zonpel A: /fimages/" "/fimages/a.d88"
exit $failed
' completion "$completion"
