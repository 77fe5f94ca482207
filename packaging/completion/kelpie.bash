# bash completion for kelpie: commands, options, part names and ports.
# Part names and ports come from kelpie itself, so they are those of this
# machine at the moment of the Tab.

_kelpie_parts() {
  kelpie parts 2>/dev/null | awk '/^RZ-/ { print $1 }'
}

_kelpie_ports() {
  kelpie ports 2>/dev/null | awk '/^[^ ]/ { print $1 }'
}

# The value given after any of the options named, on the line so far.
_kelpie_given() {
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case " $* " in *" ${COMP_WORDS[i]} "*) echo "${COMP_WORDS[i+1]}"; return ;; esac
  done
}

# The chosen part's option names (the word before a blank is enough).
_kelpie_part_options() {
  local part=$(_kelpie_given -p --part)
  [ -n "$part" ] || return
  kelpie parts --lang en 2>/dev/null | awk -v part="$part" '
    /^RZ-/ { inside = ($1 == part); next }
    inside && /^           / { line = substr($0, 12); sub(/^\* /, "", line); sub(/^ +/, "", line); split(line, w, " "); print w[1] }'
}

# The programming rates the chosen part can make over the chosen link: the
# adapters' own list, or the common rates within a serial port's range.
_kelpie_rates() {
  local part=$(_kelpie_given -p --part) port=$(_kelpie_given -P --port)
  local common="1200 2400 4800 9600 19200 38400 57600 115200 230400 460800 921600"
  if [ -z "$part" ]; then echo "auto $common"; return; fi
  kelpie parts --lang en 2>/dev/null | awk -v part="$part" -v port="$port" -v common="$common" '
    /^RZ-/ { inside = ($1 == part); next }
    inside && /baud rates:/ {
      line = $0; sub(/.*baud rates: /, "", line)
      split(line, halves, "; ")
      serial = halves[1]; sub(/ on a serial port$/, "", serial)
      adapters = halves[2]; sub(/ over VB40 and VB60$/, "", adapters)
      out = "auto"
      if (port == "VB40" || port == "VB60") {
        n = split(adapters, r, ", "); for (k = 1; k <= n; k++) out = out " " r[k]
      } else if (serial ~ /^multiples of [0-9]+ from [0-9]+ to [0-9]+$/) {
        split(serial, m, " ")
        n = split(common, r, " ")
        for (k = 1; k <= n; k++) if (r[k] % m[3] == 0 && r[k] + 0 >= m[5] + 0 && r[k] + 0 <= m[7] + 0) out = out " " r[k]
      } else if (serial ~ /^[0-9]+ to [0-9]+$/) {
        split(serial, m, " ")
        n = split(common, r, " ")
        for (k = 1; k <= n; k++) if (r[k] + 0 >= m[1] + 0 && r[k] + 0 <= m[3] + 0) out = out " " r[k]
      } else {
        n = split(serial, r, ", "); for (k = 1; k <= n; k++) out = out " " r[k]
      }
      print out
    }'
}

_kelpie() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  command=${COMP_WORDS[1]}

  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "parts ports info dump update verify read erase hex2bin log recipe --help --version" -- "$cur"))
    return
  fi

  case $prev in
    -p|--part) COMPREPLY=($(compgen -W "$(_kelpie_parts)" -- "$cur")); return ;;
    -P|--port) COMPREPLY=($(compgen -W "$(_kelpie_ports)" -- "$cur")); return ;;
    --lang) COMPREPLY=($(compgen -W "en zh" -- "$cur")); return ;;
    -b|--baud) COMPREPLY=($(compgen -W "$(_kelpie_rates)" -- "$cur")); return ;;
    --option|--no-option) COMPREPLY=($(compgen -W "$(_kelpie_part_options)" -- "$cur")); return ;;
    --check-rate) COMPREPLY=($(compgen -W "9600 19200 38400 57600 115200" -- "$cur")); return ;;
    --repeat) COMPREPLY=($(compgen -W "forever" -- "$cur")); return ;;
    --serial-format) COMPREPLY=($(compgen -W "u32le u32be ascii: hex:" -- "$cur")); return ;;
    --result) COMPREPLY=($(compgen -W "pass fail" -- "$cur")); return ;;
    -o|--output|--log|--recipe|--key) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --wait|--station|--range|--serial-number|--serial-address|--since|--until|--serial|--limit|--name|--version)
      return ;;
  esac

  local common="--lang --json --help"
  local job="--part --port --check-rate --wait --log --no-log --station -q --quiet -v --verbose --events"
  local options
  case $command in
    parts) options="--json --lang --help" ;;
    ports) options="--json --lang --help" ;;
    info) options="$common $job" ;;
    dump) options="$common $job --output" ;;
    update)
      options="$common $job --recipe -b --baud --option --no-option --erase-by-file-size --external-rstn-cold-reset
               --lock --no-lock --repeat --stop-on-fail --no-verify --all-blocks --allow-overlap
               --serial-number --serial-address --serial-format --serial-overwrite" ;;
    verify) options="$common $job -b --baud --allow-overlap" ;;
    read) options="$common $job -b --baud --output --range" ;;
    erase) options="$common $job -b --baud --range --option --no-option --lock --no-lock" ;;
    hex2bin) options="--part --output --lang --json --help -q --quiet --allow-overlap" ;;
    recipe)
      if [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W "key make sign show check trust --help" -- "$cur"))
        return
      fi
      case ${COMP_WORDS[2]} in
        key) options="--output --help" ;;
        make) options="--name --version --output --part -b --baud --check-rate --option --no-option
                       --erase-by-file-size --external-rstn-cold-reset --lock --no-lock --no-verify --all-blocks
                       --allow-overlap --serial-number --serial-address --serial-format --serial-overwrite --log
                       --help" ;;
        sign) options="--key --output --help" ;;
        show) options="--json --help" ;;
        *) options="--help" ;;
      esac ;;
    log)
      options="--log --since --until --part --port --station --result --serial --limit --json --csv --output --lang --help"
      if [ "$COMP_CWORD" -eq 2 ] && [[ $cur != -* ]]; then
        COMPREPLY=($(compgen -W "report summary" -- "$cur"))
        return
      fi ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ "$command" = update ] || [ "$command" = verify ] || [ "$command" = hex2bin ] || [ "$command" = recipe ]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

complete -o filenames -F _kelpie kelpie
