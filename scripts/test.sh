#!/usr/bin/env bash
# Builds with the dev preset (warnings as errors, address and undefined
# sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"
