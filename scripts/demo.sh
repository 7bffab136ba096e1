#!/usr/bin/env bash
# Builds hvexport and runs it in a small sample suite directory, as the
# suite's menu would start it; the export hands control back to a stand-in
# menu that shows the values it received.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target hvexport hvtool
exe="$PWD/build/release/src/export/hvexport"
suite="${1:-$PWD/build/demo-suite}"
mkdir -p "$suite/DATA"
cp samples/demo/HVPASS samples/demo/PCODE samples/demo/COLORS.DAT samples/demo/HV6CRET.FYL "$suite/"
cat >"$suite/MENU" <<'MENU'
#!/bin/sh
echo "Back in the menu (in $(pwd))."
echo "  device:       $HV_DEVICE_NAME"
echo "  driver:       $HV_DRIVER_NAME"
echo "  program path: $HV_PROGRAM_PATH"
MENU
chmod +x "$suite/MENU"
cd "$suite"
export HV_HOME_DIR="$suite" HV_RETURN_DIR="$suite/" HV_RETURN_PROGRAM=MENU
export HV_PROGRAM_TITLE="Export Data Files" HV_PROGRAM_PATH="$suite/HVEXPORT"
export HV_SITE_NAME="${HV_SITE_NAME:-Millbrook Public Works}"
exec "$exe"
