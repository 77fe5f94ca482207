# bash completion for kelpie: commands, options, part names and ports.
# Part names and ports come from kelpie itself, so they are those of this
# machine at the moment of the Tab.

_kelpie_parts() {
  kelpie parts 2>/dev/null | awk '/^RZ-/ { print $1 }'
}

_kelpie_ports() {
  kelpie ports 2>/dev/null | awk '/^[^ ]/ { print $1 }'
}

_kelpie() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  command=${COMP_WORDS[1]}

  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "parts ports info dump update hex2bin log --help --version" -- "$cur"))
    return
  fi

  case $prev in
    -p|--part) COMPREPLY=($(compgen -W "$(_kelpie_parts)" -- "$cur")); return ;;
    -P|--port) COMPREPLY=($(compgen -W "$(_kelpie_ports)" -- "$cur")); return ;;
    --lang) COMPREPLY=($(compgen -W "en zh" -- "$cur")); return ;;
    --baud) COMPREPLY=($(compgen -W "auto 9600 19200 38400 57600 115200 230400 460800 921600" -- "$cur")); return ;;
    --check-rate) COMPREPLY=($(compgen -W "9600 19200 38400 57600 115200" -- "$cur")); return ;;
    --repeat) COMPREPLY=($(compgen -W "forever" -- "$cur")); return ;;
    --serial-format) COMPREPLY=($(compgen -W "u32le u32be ascii: hex:" -- "$cur")); return ;;
    --result) COMPREPLY=($(compgen -W "pass fail" -- "$cur")); return ;;
    -o|--output|--log) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --option|--no-option|--wait|--station|--serial-number|--serial-address|--since|--until|--serial|--limit)
      return ;;
  esac

  local common="--lang --json --help"
  local job="--part --port --check-rate --wait --log --no-log --station -q --quiet -v --verbose"
  local options
  case $command in
    parts) options="--json --help" ;;
    ports) options="--json --lang --help" ;;
    info) options="$common $job" ;;
    dump) options="$common $job --output" ;;
    update)
      options="$common $job --baud --option --no-option --erase-by-file-size --external-rstn-cold-reset
               --lock --no-lock --repeat --stop-on-fail --no-verify --serial-number --serial-address
               --serial-format" ;;
    hex2bin) options="--part --output --lang --json --help -q --quiet" ;;
    log)
      options="--log --since --until --part --port --station --result --serial --limit --json --csv --output --lang --help"
      if [ "$COMP_CWORD" -eq 2 ] && [[ $cur != -* ]]; then
        COMPREPLY=($(compgen -W "report summary" -- "$cur"))
        return
      fi ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ "$command" = update ] || [ "$command" = hex2bin ]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

complete -o filenames -F _kelpie kelpie
