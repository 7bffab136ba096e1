#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as the committed
# .clang-format says (clang-format --dry-run -Werror); names the files that
# are not. With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror -- "${files[@]}" 2>"$report"; then
  echo "Not formatted (scripts/check-format.sh --fix formats them):"
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/  /'
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
