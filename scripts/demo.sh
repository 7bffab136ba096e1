#!/usr/bin/env bash
# Builds hvtool and hvexport, makes a demo suite with `hvtool demo` (fifteen
# data files of synthetic utility-billing records) and runs hvexport in it as
# the suite's menu would start it: on this terminal when there is one, headless
# otherwise. The export hands control to a stand-in menu that shows what
# happened: the text files written with their line counts and the first
# lines of one of them.
#
# Usage: scripts/demo.sh [SUITE_DIR]   (default build/demo-suite)
# HV_DEMO_RECORDS sets the records per data file (default 60000: the export
# then takes a few seconds, long enough to watch the progress rows). The
# suite is made again only when the record count or hvtool changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target hvexport hvtool
tool="$PWD/build/release/src/apps/hvtool/hvtool"
exe="$PWD/build/release/src/apps/hvexport/hvexport"
suite="$(mkdir -p "${1:-build/demo-suite}" && cd "${1:-build/demo-suite}" && pwd)"
records="${HV_DEMO_RECORDS:-60000}"

stamp="$suite/.demo-records"
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$records" || "$tool" -nt "$stamp" ]]; then
  echo "Making the demo suite in $suite ($records records in each data file)..."
  rm -f "$suite"/DATA/*.DAT "$stamp"
  "$tool" demo "$suite" --records "$records"
  echo "$records" >"$stamp"
fi
rm -f "$suite"/DATA/*.TXT "$suite"/DATA/VOKERROR.DAT

cat >"$suite/MENU" <<'MENU'
#!/bin/sh
# The stand-in for the suite's menu: hvexport passes control here.
width=$(tput cols 2>/dev/null || echo 100)
echo
echo "hvexport handed control back to the menu (in $(pwd))."
echo "  device: $HV_DEVICE_NAME   driver: $HV_DRIVER_NAME   program path: $HV_PROGRAM_PATH"
echo
echo "Text files written in DATA/ (lines, the header line included):"
for f in DATA/*.TXT; do
  [ -f "$f" ] && printf '  %-14s %8d lines\n' "$(basename "$f")" "$(wc -l <"$f")"
done
if [ -f DATA/VOKERROR.DAT ]; then
  echo
  echo "Error report DATA/VOKERROR.DAT:"
  cat DATA/VOKERROR.DAT
fi
if [ -f DATA/CUSTOMER.TXT ]; then
  echo
  echo "The first lines of DATA/CUSTOMER.TXT (each tab shown as \" | \"):"
  head -n 5 DATA/CUSTOMER.TXT | tr -d '\r' | sed 's/\t/ | /g' | cut -c1-"$width"
fi
MENU
chmod +x "$suite/MENU"

cd "$suite"
export HV_HOME_DIR="$suite" HV_RETURN_DIR="$suite/" HV_RETURN_PROGRAM=MENU
export HV_PROGRAM_TITLE="Export Data Files" HV_PROGRAM_PATH="$suite/HVEXPORT"
export HV_SITE_NAME="${HV_SITE_NAME:-Millbrook Public Works}"
if [[ ! -t 0 || ! -t 1 ]]; then
  export HV_SCREEN=headless
fi
exec "$exe"
