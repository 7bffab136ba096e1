#!/usr/bin/env bash
# Builds hvexport and runs it in a small sample suite directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target hvexport hvtool
suite="${1:-$PWD/demo}"
mkdir -p "$suite"
cd "$suite"
"$OLDPWD/build/release/src/export/hvexport"
