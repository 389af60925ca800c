# bash completion for zonpel.
#
#   zonpel <TAB>        the drives whose ZONPEL_DRIVE_X is set and exported (A: C: ...;
#                       a: c: after a small letter), and --help, --version
#   zonpel A: -<TAB>    the option words
#   zonpel A: -F<TAB>   file names after the -F, with no blank between
#
# zonpel cuts its command line at blanks only, so the words are counted here the same way
# (bash would also cut at the colon of A:).

_zonpel() {
  local line=${COMP_LINE:0:COMP_POINT} cur="" words=()
  read -r -a words <<<"$line"
  if [[ -n $line && $line != *[[:blank:]] ]]; then
    cur=${words[${#words[@]} - 1]}
    unset 'words[${#words[@]}-1]'
  fi

  local replies=() reply
  if ((${#words[@]} <= 1)); then
    local name
    for name in $(compgen -e ZONPEL_DRIVE_); do  # exported: only those reach zonpel
      [[ $name == ZONPEL_DRIVE_[A-Z] && -n ${!name} ]] || continue
      reply=${name#ZONPEL_DRIVE_}:
      [[ $cur == [a-z]* ]] && reply=${reply,,}  # as the user began to type it
      replies+=("$reply")
    done
    replies+=(--help --version)
  elif [[ ${words[1]} == --help || ${words[1]} == --version ]]; then
    replies=()
  elif [[ $cur == ?[Ff]* ]]; then
    local prefix=${cur:0:2} file
    while IFS= read -r file; do
      [[ -d $file ]] && file+=/
      replies+=("$prefix$file")
    done < <(compgen -f -- "${cur:2}")
  else
    replies=(-P -B -E -L -C -0 -1 -2 -F -D -G)
  fi

  COMPREPLY=()
  for reply in "${replies[@]}"; do
    [[ $reply == "$cur"* ]] || continue
    # bash replaces only the part of the word after its last colon.
    [[ $cur == *:* ]] && reply=${reply#"${cur%:*}":}
    COMPREPLY+=("$reply")
  done
  # A directory goes on to its files, so no blank after it.
  if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
    compopt -o nospace 2>/dev/null
  fi
}

complete -F _zonpel zonpel
