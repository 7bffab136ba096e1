#!/usr/bin/env bash
# Builds with the dev preset (warnings as errors, address and undefined
# sanitizers) and runs every test. With --tsan, builds the tsan preset
# (ThreadSanitizer, tests only) and runs the tests labelled "threaded".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=dev
filter=()
if [[ "${1:-}" == --tsan ]]; then
  preset=tsan
  filter=(-L threaded)
fi
# One compile job a core, and no more than a gibibyte of free memory each
# (a sanitizer build's compiles are large): two builds at once still fit.
cores="$(nproc)"
free_gib=$(($(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / 1048576))
jobs=$((free_gib < cores ? free_gib : cores))
jobs=$((jobs < 1 ? 1 : jobs))
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$jobs"
ctest --preset "$preset" -j"$cores" "${filter[@]}"
