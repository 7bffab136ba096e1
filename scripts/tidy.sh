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
command -v run-clang-tidy >/dev/null || {
  echo "tidy.sh: run-clang-tidy is missing (Debian's clang-tidy package; scripts/install-deps.sh installs it)" >&2
  exit 2
}
[[ -f build/dev/compile_commands.json ]] || cmake --preset dev >/dev/null
log=build/dev/tidy.log
# The tests' macros expand to long bodies that are tables of cases, not
# functions a reader follows: only the sources of the programs are checked.
# A finding is a warning or an error with its check's name, wherever it is
# reported (an error of the compiler's own checks can stand in a system
# header, the line that asked for it in a note below).
set +e
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p build/dev -j "$jobs" "^(?!.*_test\.cpp$).*${regex}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log"
status=${PIPESTATUS[0]}
set -e
findings="$(grep -E '^/.*: (warning|error): .* \[[a-zA-Z0-9+_.-]+(,[a-zA-Z0-9+_.-]+)*\]$' "$log" | sort -u || true)"
if [[ -z "$findings" ]]; then
  if ((status != 0)); then
    echo "clang-tidy failed (status $status) with no finding to show; the end of $log:"
    tail -5 "$log"
    exit 1
  fi
  echo "clang-tidy: no findings"
  exit 0
fi
echo "clang-tidy findings:"
sed -E "s|^$PWD/||; s/: (warning|error): (.*) \[([a-zA-Z0-9+_.,-]+)\]$/: \3: \2/" <<<"$findings"
echo
echo "clang-tidy findings by check:"
grep -oE '\[[a-zA-Z0-9+_.,-]+\]$' <<<"$findings" | sort | uniq -c | sort -rn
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
