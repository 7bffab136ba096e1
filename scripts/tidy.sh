#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of src/
# with the dev build's compile commands, and lists the findings (place and
# check), counts them by check, then gives the functions longer than the
# line threshold, longest first. Exits 1 when there is any finding (.ci/run
# runs it). The whole report, with clang-tidy's notes, is in
# build/dev/tidy.log.
# Usage: scripts/tidy.sh [-j N] [FILE-REGEX]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
if [[ "${1:-}" == -j ]]; then
  jobs="$2"
  shift 2
fi
regex="${1:-/src/.*\.cpp$}"
[[ -f build/dev/compile_commands.json ]] || cmake --preset dev >/dev/null
log=build/dev/tidy.log
# The tests' macros expand to long bodies that are tables of cases, not
# functions a reader follows: only the sources of the programs are checked.
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p build/dev -j "$jobs" "^(?!.*_test\.cpp$).*${regex}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
findings="$(grep -E '^/.*: warning: .* \[[a-z.-]+(,[a-z.-]+)*\]$' "$log" | sort -u || true)"
if [[ -z "$findings" ]]; then
  echo "clang-tidy: no findings"
  exit 0
fi
echo "clang-tidy findings:"
sed -E "s|^$PWD/||; s/: warning: (.*) \[([a-z.,-]+)\]$/: \2: \1/" <<<"$findings"
echo
echo "clang-tidy findings by check:"
grep -oE '\[[a-z.-]+\]$' <<<"$findings" | sort | uniq -c | sort -rn
echo
echo "Functions over the line threshold (lines, function, place):"
grep -F '[readability-function-size]' <<<"$findings" | while IFS= read -r line; do
  place="${line%%: warning:*}"
  name="$(sed -E "s/.*warning: function '([^']*)'.*/\1/" <<<"$line")"
  lines="$(grep -F -A3 -- "$place: warning: function '$name'" "$log" |
    sed -nE 's/.*note: ([0-9]+) lines including whitespace and comments.*/\1/p' | head -1)"
  echo "${lines:-?} $name ${place#"$PWD"/}"
done | sort -rn
exit 1
