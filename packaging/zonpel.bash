# bash completion for zonpel.
#
#   zonpel <TAB>            the drives whose ZONPEL_DRIVE_X is set and exported (A: C: ...;
#                           a: c: after a small letter), --help, --version and the commands
#   zonpel A: -<TAB>        the option words
#   zonpel A: -F<TAB>       file names after the -F, with no blank between
#   zonpel --map <TAB>      the drives
#   zonpel --map A: <TAB>   the files and directories of the disk itself, one level at a
#                           time, as zonpel --map A: lists them (for a drive that is a file
#                           or a block device: a pipe's bytes are not read for it)
#   zonpel --map A: -<TAB>  the command's options
#   zonpel --copy A: / -F<TAB>  the folders after the -F (--raw: the file names)
#
# zonpel cuts its command line at blanks only, so the words are counted here the same way
# (bash would also cut at the colon of A:). A path with blanks is offered with each blank
# escaped.

# The commands of zonpel (src/main/commands.cpp) and the options that each takes
# (src/main/options.cpp); a new command is one word here and its options.
_zonpel_commands=(--map --find --list --copy --info --raw --view)
declare -gA _zonpel_command_options=(
  [--map]="-B -E -L --picture"
  [--find]="-B -E -L -0 -1 -2"
  [--list]="-a"
  [--copy]="-F -a"
  [--info]=""
  [--raw]="-B -E -L -F"
  [--view]="-B -C -0 -1 -2"
)
# The commands whose word after the drive is a PATH on the disk.
declare -gA _zonpel_command_paths=([--map]=1 [--list]=1 [--copy]=1 [--view]=1)

# The drive words whose variable is set and exported, as cur began to type them.
_zonpel_drives() {
  local name reply
  for name in $(compgen -e ZONPEL_DRIVE_); do  # exported: only those reach zonpel
    [[ $name == ZONPEL_DRIVE_[A-Z] && -n ${!name} ]] || continue
    reply=${name#ZONPEL_DRIVE_}:
    [[ $1 == [a-z]* ]] && reply=${reply,,}
    replies+=("$reply")
  done
}

# The paths of the disk of drive word $2 that go on from $3, up to their next "/", as the
# program $1 maps them. Nothing for a drive that is not a file or a block device.
_zonpel_disk_paths() {
  local letter=${2:0:1} cur=$3
  local variable=ZONPEL_DRIVE_${letter^^}
  [[ $letter == [A-Za-z] && ( -f ${!variable} || -b ${!variable} ) ]] || return
  local program=$1 run=()
  [[ $program == */* ]] || program=$(type -P "$program") || return
  command -v timeout >/dev/null && run=(timeout 10)
  local role path rest offer lower=${cur,,}
  declare -A seen=()
  while IFS=$'\t' read -r _ role _ path; do
    [[ $role == file || $role == dir ]] || continue
    [[ $role == dir ]] && path+=/
    [[ ${path,,} == "$lower"* ]] || continue
    rest=${path:${#cur}}
    [[ -z $rest && $role == dir ]] && continue  # the directory typed so far
    # The next level: up to the first "/" after what is typed (the leading one aside).
    if [[ -z $cur ]]; then
      rest=${rest:1}
      offer=/
    else
      offer=${path:0:${#cur}}  # as the disk spells it
    fi
    [[ $rest == */* ]] && rest=${rest%%/*}/
    offer+=$rest
    [[ -n ${seen[$offer]} ]] && continue
    seen[$offer]=1
    replies+=("$offer")
  done < <("${run[@]}" "$program" --map "$2" 2>/dev/null)
}

_zonpel() {
  local line=${COMP_LINE:0:COMP_POINT} cur="" words=()
  read -r -a words <<<"$line"
  if [[ -n $line && $line != *[[:blank:]] ]]; then
    cur=${words[${#words[@]} - 1]}
    unset 'words[${#words[@]}-1]'
  fi

  local replies=() reply paths=0
  local command=${words[1]-}
  if ((${#words[@]} <= 1)); then
    _zonpel_drives "$cur"
    replies+=(--help --version "${_zonpel_commands[@]}")
  elif [[ $command == --help || $command == --version ]]; then
    replies=()
  elif [[ -n ${_zonpel_command_options[$command]+set} ]]; then
    if ((${#words[@]} == 2)); then
      _zonpel_drives "$cur"
    elif [[ $cur == -[Ff]* && " ${_zonpel_command_options[$command]} " == *" -F "* ]]; then
      # --copy's folder, --raw's file: right after the -F.
      local prefix=${cur:0:2} file
      while IFS= read -r file; do
        [[ -d $file ]] && file+=/
        replies+=("$prefix$file")
      done < <(if [[ $command == --copy ]]; then compgen -d -- "${cur:2}"; else compgen -f -- "${cur:2}"; fi)
    elif [[ $cur == -* ]]; then
      read -r -a replies <<<"${_zonpel_command_options[$command]}"
    elif [[ -n ${_zonpel_command_paths[$command]} ]]; then
      _zonpel_disk_paths "${words[0]}" "${words[2]}" "$cur"
      paths=1
    fi
  elif [[ $command == --* ]]; then
    replies=()  # a command that this completion does not know yet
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
    if ((paths)); then
      # The disk's names match in either case, as zonpel takes them; blanks are escaped.
      COMPREPLY+=("${reply// /\\ }")
      continue
    fi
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
