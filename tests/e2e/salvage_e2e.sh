#!/usr/bin/env bash
# hvtool salvage as the people who run the suite use it, on a demo suite:
# a folder of data files, one with a page of its records destroyed and one
# whole, and a file whose structure page is lost, salvaged with the
# dictionary's definition. The damaged files stay as they were.
# Usage: salvage_e2e.sh HVTOOL
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1"
suite="$(scratch_dir salvage)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
source "$(dirname "$0")/suite_checks.sh"
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed for this test"; exit 77; }
demo 3000 METERS RATES
leaf=$(sqlite3 DATA/METERS.DAT "select pageno from dbstat where name = 'k0' and pagetype = 'leaf' order by pageno limit 1 offset 5")
cells=$(sqlite3 DATA/METERS.DAT "select ncell from dbstat where pageno = $leaf")
structure=$(sqlite3 DATA/RATES.DAT "select pageno from dbstat where name = 'structure'")
counts=$(sqlite3 DATA/RATES.DAT "select pageno from dbstat where name = 'counts'")
printf '\xff%.0s' $(seq 16384) | dd of=DATA/METERS.DAT bs=16384 seek=$((leaf - 1)) conv=notrunc 2>/dev/null
sha256sum DATA/*.DAT >before.sum

# A folder: each file into the new folder, the worst exit status.
"$tool" salvage DATA --output SAVED >out 2>err
expect_eq "$?" 1 "exit status of the folder"
expect_eq "$(sed -n 's/^records recovered: //p' SAVED/METERS.DAT.salvage.txt)" $((3000 - cells)) "METERS recovered"
expect_eq "$(sed -n 's/^records lost: //p' SAVED/METERS.DAT.salvage.txt)" "$cells" "METERS lost"
expect_eq "$(sed -n 's/^exit status: //p' SAVED/RATES.DAT.salvage.txt)" "0 (nothing lost)" "RATES exit"
grep -qF "records recovered: 3000" err || fail "the report is not on stderr: $(cat err)"
"$tool" count SAVED/RATES.DAT | grep -q 3000 || fail "RATES: $("$tool" count SAVED/RATES.DAT)"
mkdir -p txt
"$tool" export SAVED/METERS.DAT --dictionary HV6CRET.FYL --output txt >/dev/null 2>export.err ||
  fail "the salvaged file does not export: $(cat export.err)"
expect_eq "$(($(wc -l <txt/METERS.TXT) - 1))" $((3000 - cells)) "lines exported from the salvaged file"
# Nothing is written over: a second run refuses.
"$tool" salvage DATA/RATES.DAT --output SAVED/RATES.DAT >out 2>err
expect_eq "$?" 2 "exit status over an existing file"
grep -qF "exists" err || fail "no reason given: $(cat err)"

# The structure and counts lost: the dictionary's definition gives the keys.
cp DATA/RATES.DAT lost.DAT
for page in "$structure" "$counts"; do
  dd if=/dev/zero of=lost.DAT bs=16384 seek=$((page - 1)) count=1 conv=notrunc 2>/dev/null
done
"$tool" salvage lost.DAT --output NEW/RATES.DAT >out 2>err
expect_eq "$?" 2 "exit status without the definition"
"$tool" salvage lost.DAT --output NEW/RATES.DAT --dictionary HV6CRET.FYL --definition RATES >out 2>err
expect_eq "$?" 1 "exit status with the definition (the count unknown)"
expect_eq "$(sed -n 's/^records recovered: //p' NEW/RATES.DAT.salvage.txt)" 3000 "RATES from the definition"
"$tool" salvage lost.DAT --output NEW/R2.DAT --definition RATES >out 2>err
expect_eq "$?" 2 "--definition without --dictionary"

sha256sum -c --quiet before.sum || fail "a damaged file changed"
ls DATA | grep -vE '^(METERS|RATES)\.(DAT|TXT)$' | grep -q . && fail "left beside the data: $(ls DATA)"
[[ $failures -eq 0 ]] && echo "PASS"
exit $((failures > 0))
