#!/bin/bash
# Runs the README's commands as root on a fresh Debian, as a new user would: a minimal root
# made by mmdebstrap, this repository copied in without git (git archive of HEAD, as an
# unpacked archive has it), then every command of the README's build, install, package
# and Windows sections in order, each as written. Also: man shows both manuals without a
# warning, and lintian -I names no tag. Not part of ctest (it downloads a system and takes
# minutes); run it as root after changing the README or what its commands need.
#   tests/readme_fresh_root.sh [SUITE]      (SUITE: bookworm unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
suite=${1:-bookworm}
command -v mmdebstrap >/dev/null || { echo "needs mmdebstrap: apt-get install -y mmdebstrap"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zonpel-fresh-root.XXXXXX")
root=$work/root
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[$i]}" || true; done
  # Never removed while something is still mounted inside: /dev and /sys are the host's.
  if grep -q " $work/" /proc/mounts; then
    echo "left $work: something is still mounted inside it"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

echo "== a fresh $suite root (mmdebstrap --variant=apt)"
mmdebstrap --variant=apt --mode=root "$suite" "$root" >"$work/mmdebstrap.log" 2>&1 ||
  { cat "$work/mmdebstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/root/zonpel"
git archive HEAD | tar -x -C "$root/root/zonpel"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
for d in sys dev; do mount --rbind "/$d" "$root/$d" && mounted+=("$root/$d"); done

# The README's commands: its indented lines that install or build, outside the benchmarks.
mapfile -t commands < <(sed -n 's/^    \(apt-get .*\|cmake --install .*\)$/\1/p' README.md |
  grep -v 'bench/')
# What the README says in words about man.
commands+=("apt-get install -y man-db")

status=0
in_root() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb LANG="${2:-}" \
    chroot "$root" bash -c "cd /root/zonpel && $1"
}
for command in "${commands[@]}"; do
  echo "== $command"
  if ! in_root "$command" >"$work/out" 2>&1; then
    tail -n 40 "$work/out"
    echo "FAILED: the command above"
    status=1
    break
  fi
  # lintian -I: any tag, even a note, fails.
  if [[ $command == *lintian* ]] && grep -E '^[EWIPXN]: ' "$work/out"; then
    echo "FAILED: lintian names the tags above"
    status=1
  fi
done

if [ $status -eq 0 ]; then
  for locale in "" C.UTF-8; do
    for page in zonpel "-L ja zonpel"; do
      [ -z "$locale" ] && [ "$page" != zonpel ] && continue
      echo "== man $page (LANG=${locale:-unset})"
      warnings=$(in_root "man $page 2>&1 >/dev/null" "$locale")
      if [ -n "$warnings" ]; then
        printf '%s\n' "$warnings" | head -n 10
        echo "FAILED: man warns"
        status=1
      fi
    done
  done
fi

if [ $status -eq 0 ]; then
  echo "ok: every command of the README ran as root on a fresh $suite root"
fi
exit $status
