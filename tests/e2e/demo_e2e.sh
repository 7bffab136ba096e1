#!/usr/bin/env bash
# hvexport on a suite made by `hvtool demo`: every one of the fifteen data
# files gets its text file with a header and one line per record, the
# headless summary agrees, and no data file changes.
# Usage: demo_e2e.sh HVTOOL HVEXPORT
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2"
records=50

suite="$(scratch_dir e2e)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
headless_run_env

"$tool" demo . --records "$records" --seed 3 >demo.out 2>demo.err || { fail "hvtool demo: $(cat demo.err)"; exit 1; }
names=(PROPERTY CUSTOMER ACCOUNTS ACNTRATE METERS INVOICE HVDETAIL HVSUBDTL HV2GL RATES RATEDTL
       INVCHIST INVCRATE RATELBL RATECLS)
[[ -f HVHELP.DAT ]] || fail "no message file"
(cd DATA && sha256sum *.DAT) >before.sum

"$exe" </dev/null >out 2>err
status=$?
[[ $status == 0 ]] || fail "hvexport ended with $status: $(cat err)"
(cd DATA && sha256sum -c --quiet ../before.sum) || fail "a data file changed during the export"
# The programs have ended: no log of the data files is left beside them.
left="$(ls DATA | grep -E -- '-(wal|shm|journal)$')"
[[ -z "$left" ]] || fail "side files left in DATA: $left"

crlf=$'\r'
for n in "${names[@]}"; do
  text="DATA/$n.TXT"
  [[ -f "$text" ]] || { fail "no $text"; continue; }
  lines=$(wc -l <"$text")
  [[ $lines == $((records + 1)) ]] || fail "$text has $lines lines, not $((records + 1))"
  # Every line ends with a tab and CR LF; no line break inside a value
  # survives (the notes with CR LF are flattened).
  bad=$(grep -cv $'\t\r$' "$text")
  [[ $bad == 0 ]] || fail "$text: $bad lines do not end with a tab and CR LF"
  [[ $(tr -cd '\r' <"$text" | wc -c) == $((records + 1)) ]] || fail "$text: a CR inside a line"
  grep -q "^hvexport: DATA/$n.DAT: $records records, $records lines written to DATA/$n.TXT\$" err ||
    fail "no summary of $n: $(grep "$n" err)"
done
# The character values as the export shows them: the CR LF of a note
# flattened to two blanks, outer blanks removed, a blank field empty.
grep -q $'^P0000002\t.*\tGate code 4471  Dog in back yard\t\r$' DATA/PROPERTY.TXT ||
  fail "the note with a line break: $(sed -n 3p DATA/PROPERTY.TXT | cat -A)"
grep -q $'\tCorner lot, two curb boxes\t\r$' DATA/PROPERTY.TXT ||
  fail "the note with outer blanks: $(sed -n 4p DATA/PROPERTY.TXT | cat -A)"
grep -q $'^INV0000001\t003\tSN\t[A-Z0-9]*\t\t' DATA/HVDETAIL.TXT ||
  fail "the service charge without a meter: $(sed -n 4p DATA/HVDETAIL.TXT | cat -A)"
[[ $(grep -c "Format Too Short" err) == 0 ]] || fail "a number did not fit its picture"

exit $((failures > 0))
