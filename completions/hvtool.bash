# bash completion for hvtool. The subcommands, their options and the values
# an option takes are read from hvtool's own --help, so they are always
# those of the hvtool installed.
_hvtool_help() { # WORDS... : the help text of "hvtool WORDS... --help"
  "${COMP_WORDS[0]}" "$@" --help 2>/dev/null
}

_hvtool() {
  local cur prev words=() i
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  # The subcommand path typed so far ("msg build").
  local help sub
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -* ]] && break
    help=$(_hvtool_help "${words[@]}")
    sub=$(sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help")
    grep -qx -- "${COMP_WORDS[i]}" <<<"$sub" || break
    words+=("${COMP_WORDS[i]}")
  done
  help=$(_hvtool_help "${words[@]}")
  # An option's values: "--format TEXT:{txt,csv,...}".
  if [[ $prev == --* ]]; then
    local values
    values=$(sed -n "s/^  ${prev} [A-Z]*:{\([^}]*\)}.*/\1/p" <<<"$help" | tr ',' ' ')
    if [[ -n $values ]]; then
      COMPREPLY=($(compgen -W "$values" -- "$cur"))
      return
    fi
    if grep -q -- "^  ${prev} [A-Z]" <<<"$help"; then
      COMPREPLY=($(compgen -f -- "$cur"))
      return
    fi
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(sed -n 's/^  \(-[a-z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' <<<"$help")
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  sub=$(sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help")
  if [[ -n $sub ]]; then
    COMPREPLY=($(compgen -W "$sub" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _hvtool hvtool
