#!/usr/bin/env bash
# Records loaded with hvtool, exported by hvexport and loaded back from the
# export's text file come out the same.
# Usage: hvtool_data_e2e.sh HVTOOL HVEXPORT SAMPLES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" samples="$(cd "$3" && pwd)"

suite="$(scratch_dir e2e)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" "$samples/HV6CRET.FYL" . || exit 1
mkdir -p DATA
headless_run_env

records() { "$tool" dump "$1" --hex | sed '1,/^records by key/d'; }

# PROPERTY as the export writes it: numbers right-justified in their
# pictures' widths, a tab after every column, CR LF line ends.
tab=$'\t' crlf=$'\r\n'
{
  printf 'PROPERTY ID\tPARCEL NO\tSTREET NO\tSTREET NAME\tUNIT\tCITY\tZONE CODE\tLOT SIZE\tASSESSED VALUE\tYEAR BUILT\tNOTES\t\r\n'
  printf 'P-000002\t12-345-67\t    42\tMain Street\t2B\tMillbrook\tR1\t1,234.50\t    9,876.54\t1987\tCorner lot\t\r\n'
  printf 'P-000001\t\t     7\tElm Road\t\tMillbrook\tC\t    0.25\t       -1.00\t0000\t\t\r\n'
} >in.txt

"$tool" load HV6CRET.FYL PROPERTY DATA/PROPERTY.DAT in.txt >/dev/null || fail "load of the text"
"$exe" </dev/null >out 2>err || fail "hvexport ended with $?: $(cat err)"
[[ -f DATA/PROPERTY.TXT ]] || { fail "no export; stderr: $(cat err)"; exit 1; }
"$tool" load HV6CRET.FYL PROPERTY copy.dat DATA/PROPERTY.TXT >/dev/null || fail "load of the export"
[[ "$(records DATA/PROPERTY.DAT)" == "$(records copy.dat)" ]] || fail "the records differ"
[[ "$(records copy.dat | wc -l)" == 2 ]] || fail "two records expected"
# The export of the loaded records is the text they were loaded from, in
# key order.
{ sed -n 1p in.txt; sed -n 3p in.txt; sed -n 2p in.txt; } >expected.txt
cmp -s expected.txt DATA/PROPERTY.TXT || fail "the export differs from the text loaded: $(diff expected.txt DATA/PROPERTY.TXT | cat -A | head -5)"

# A bad line leaves the file as it was.
before="$(records copy.dat)"
printf 'P-000009\tX\t1\tY\t\tZ\tC\t0\t0\t0\t\t\r\n' | cat DATA/PROPERTY.TXT - >bad.txt
printf 'P-000010\tA name far too long for its field, which holds thirty\t1\tY\t\tZ\tC\t0\t0\t0\t\t\r\n' >>bad.txt
"$tool" load HV6CRET.FYL PROPERTY copy.dat bad.txt >/dev/null 2>err
[[ $? == 1 ]] || fail "a bad line did not fail the load"
grep -q "line 5" err || fail "the bad line is not named: $(cat err)"
[[ "$(records copy.dat)" == "$before" ]] || fail "a failed load changed the file"

exit $((failures > 0))
