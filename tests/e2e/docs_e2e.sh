#!/usr/bin/env bash
# The man pages and the bash completion: installed by cmake --install, the
# pages rendered by man without a warning, every subcommand of hvtool's
# --help in its page and offered by the completion, and every option of
# export and schema in the page.
# Usage: docs_e2e.sh HVTOOL BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" build="$2" source="$3"
work="$(scratch_dir docs)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -3 "$work/install.log")"
for f in bin/hvtool bin/hvexport share/man/man1/hvtool.1 share/man/man1/hvexport.1 \
         share/bash-completion/completions/hvtool; do
  [[ -e "$work/prefix/$f" ]] || fail "not installed: $f"
done
if command -v man >/dev/null; then
  for page in hvtool hvexport; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$source/man/$page.1" >"$work/$page.txt" 2>"$work/$page.warn" ||
      fail "man $page: $(cat "$work/$page.warn")"
    [[ -s "$work/$page.warn" ]] && fail "man $page warns: $(head -3 "$work/$page.warn")"
  done
fi
subcommands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[[ $(wc -w <<<"$subcommands") -ge 10 ]] || fail "hvtool --help lists: $subcommands"
for s in $subcommands; do
  grep -q "^\.BI\{0,1\} \"\{0,1\}$s[ \"]" "$source/man/hvtool.1" || fail "hvtool.1 has no subcommand $s"
done
for s in export schema; do
  for option in $("$tool" $s --help | sed -n 's/^  \(-[a-z],\)\{0,1\}--\([a-z][a-z-]*\).*/\2/p'); do
    [[ $option == help || $option == version || $option == passthru ]] && continue
    grep -q -- "\\\\-\\\\-${option//-/\\\\-}" "$source/man/hvtool.1" || fail "hvtool.1 does not name $s's --$option"
  done
done

# The completion, as bash runs it: subcommands, options, option values.
PATH="$(dirname "$tool"):$PATH" bash -c '
  source "$1"
  t() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _hvtool; echo "${COMPREPLY[*]}"; }
  echo "1 $(t hvtool "")"
  echo "2 $(t hvtool exp)"
  echo "3 $(t hvtool export --format "")"
  echo "4 $(t hvtool export --blank)"
  echo "5 $(t hvtool msg "")"
  echo "6 $(t hvtool describe suite --format j)"
' _ "$work/prefix/share/bash-completion/completions/hvtool" >"$work/complete.out" 2>&1
[[ $(sed -n 's/^1 //p' "$work/complete.out" | tr ' ' '\n' | sort) == $(tr ' ' '\n' <<<"$subcommands" | sort) ]] ||
  fail "completion of subcommands: $(cat "$work/complete.out")"
grep -qx '2 export' "$work/complete.out" || fail "completion of exp: $(cat "$work/complete.out")"
grep -qx '3 txt csv tsv jsonl sql sqlite postgres' "$work/complete.out" || fail "completion of --format: $(cat "$work/complete.out")"
grep -qx '4 --blank-as-null' "$work/complete.out" || fail "completion of --blank: $(cat "$work/complete.out")"
grep -qx '5 build dump' "$work/complete.out" || fail "completion under msg: $(cat "$work/complete.out")"
grep -qx '6 json' "$work/complete.out" || fail "completion of describe --format: $(cat "$work/complete.out")"
exit $((failures > 0))
