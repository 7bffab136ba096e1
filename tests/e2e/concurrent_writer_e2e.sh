#!/usr/bin/env bash
# hvexport while other programs write the data file it walks, on a suite made
# by `hvtool demo` (CUSTOMER.DAT alone). A writer runs without a pause in the
# background, each step a program of its own: in case `append`, `hvtool load`
# adds a batch of BATCH records with new customer numbers; in case `update`,
# the sqlite3 shell changes every record's phone number to the step's number
# in one transaction. After each step it asks for a checkpoint, of each kind
# in turn (PASSIVE, FULL, RESTART, TRUNCATE). Meanwhile hvexport exports the
# file TRIALS times with HV_EXPORT_JOBS 1, 2 and 8, and each text file must
# be exactly one state the writer left: all the batches of the first k steps
# or none of a step, every phone number of one step. Every export must end
# well, name as many lines as records, and leave no temporary file; at the
# end nothing is left beside the data file, which is sound.
#
# Each export's outcome is printed as a line "outcome JOBS WHAT" (ok STATE,
# signal-N, failed, sanitizer, false-success, lost-text), which
# bench/concurrent_soak.sh counts.
# Usage: [RECORDS=N] [BATCH=N] [TRIALS=N] concurrent_writer_e2e.sh HVTOOL HVEXPORT CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3"
records="${RECORDS:-30000}" batch="${BATCH:-500}" trials="${TRIALS:-8}"

suite="$(scratch_dir concurrent)"
writer_pid=""
cleanup() {
  [[ -n "$writer_pid" ]] && { kill "$writer_pid" 2>/dev/null; wait "$writer_pid" 2>/dev/null; }
  rm -rf "$suite"
}
trap cleanup EXIT
cd "$suite" || exit 1
headless_run_env

source "$(dirname "$0")/suite_checks.sh"
# SQL on the data file; a lock held by another program (the last export to
# close the file copies the log into it) is waited for up to WAIT ms (5 s).
sql() { sqlite3 -batch -cmd ".timeout ${WAIT:-5000}" DATA/CUSTOMER.DAT "$@"; }
kinds=(PASSIVE FULL RESTART TRUNCATE)
# The phone number (bytes 121-134 of a record) of every record set to text.
set_phones() {
  sql "UPDATE k0 SET data = CAST(substr(data, 1, 120) ||
         CAST(printf('%-14s', '$1') AS BLOB) || substr(data, 135) AS BLOB)" >/dev/null
}

# Batch n for `hvtool load`: the first records again under new customer
# numbers, which come after every other in key 0's order, batch after batch.
make_batch() {
  { head -1 expected0.txt
    sed -n "2,$((batch + 1))p" expected0.txt | awk -v n="$1" 'BEGIN {FS = OFS = "\t"}
      {$1 = sprintf("D%02d%05d", n, NR - 1); print}'
  } >"batch$1.txt"
}
# Step n of the writer (a line in writer.log), then a checkpoint. The
# appends end at batch 99; the checkpoints go on.
write_step() {
  local n="$1"
  if [[ "$case" == append ]] && ((n <= 99)); then
    make_batch "$n"
    "$tool" load HV6CRET.FYL CUSTOMER DATA/CUSTOMER.DAT "batch$n.txt" >load.out 2>&1 ||
      { echo "load $n failed: $(cat load.out)" >>writer.errors; return; }
    echo "$n" >>writer.log
  elif [[ "$case" == update ]]; then
    set_phones "Step $n" 2>>writer.errors || { echo "update $n failed" >>writer.errors; return; }
    echo "$n" >>writer.log
  fi
  # A checkpoint that finds a reader in its way answers busy (or, with the
  # file locked for longer than its 100 ms, fails as locked), which is fine.
  WAIT=100 sql "PRAGMA wal_checkpoint(${kinds[n % 4]})" >/dev/null 2>checkpoint.err ||
    grep -q 'database is locked' checkpoint.err ||
    echo "checkpoint ${kinds[n % 4]} after $n failed: $(cat checkpoint.err)" >>writer.errors
}
writer() {
  local n=0
  while [[ ! -e stop ]]; do
    n=$((n + 1))
    write_step "$n"
  done
}
steps() { [[ -e writer.log ]] && wc -l <writer.log || echo 0; }

# The state a text file shows: k for the text of the first k steps, nothing
# when it shows no state the writer left.
state_of() {
  local text="$1" lines
  lines=$(($(wc -l <"$text") - 1))
  if [[ "$case" == append ]]; then
    ((lines >= records && (lines - records) % batch == 0)) || return
    local k=$(((lines - records) / batch)) i
    for ((i = 1; i <= k; i++)); do
      [[ -e "expected$i.txt" ]] && continue
      [[ -e "batch$i.txt" ]] || return
      { cat "expected$((i - 1)).txt"; tail -n +2 "batch$i.txt"; } >"expected$i.txt"
    done
    cmp -s "$text" "expected$k.txt" && echo "$k"
  else
    ((lines == records)) || return
    local phones
    phones="$(awk -F'\t' 'NR > 1 {print $8}' "$text" | sort -u)"
    [[ "$phones" =~ ^Step\ ([0-9]+)$ ]] || return
    cmp -s <(cut -f1-7,9- "$text") unchanged.txt && echo "${BASH_REMATCH[1]}"
  fi
}

# One export with jobs workers: its outcome in outcome (and on a line), a
# failure counted for anything but ok.
trial() {
  local jobs="$1" status temp state n
  cp DATA/CUSTOMER.TXT before.txt
  HV_EXPORT_JOBS="$jobs" "$exe" </dev/null >out 2>err
  status=$?
  temp="$(ls DATA | grep -E '^CUSTOMER\.TXT.' | head -1)"
  if ((status > 128)); then
    outcome="signal-$((status - 128))"
    fail "jobs $jobs: killed by signal $((status - 128)) (left: ${temp:-nothing}): $(tail -5 err)"
  elif [[ ! -f DATA/CUSTOMER.TXT || -n "$temp" ]]; then
    outcome=lost-text
    fail "jobs $jobs: the text file is missing or a temporary file is left ($temp): $(tail -3 err)"
  elif ((status != 0)); then
    outcome=failed
    cmp -s DATA/CUSTOMER.TXT before.txt || outcome=lost-text
    fail "jobs $jobs: exit status $status ($outcome): $(tail -5 err)"
  elif grep -q Sanitizer err; then
    outcome=sanitizer
    fail "jobs $jobs: $(grep -m1 -A5 Sanitizer err)"
  elif state="$(state_of DATA/CUSTOMER.TXT)"; [[ -z "$state" ]]; then
    outcome=false-success
    fail "jobs $jobs: the text ($(($(wc -l <DATA/CUSTOMER.TXT) - 1)) lines) is no state the writer left"
  else
    n=$records
    [[ "$case" == append ]] && n=$((records + state * batch))
    outcome="ok $state"
    grep -qxF "hvexport: DATA/CUSTOMER.DAT: $n records, $n lines written to DATA/CUSTOMER.TXT" err ||
      { outcome=false-success; fail "jobs $jobs: the summary: $(grep '^hvexport:' err)"; }
  fi
  echo "outcome $jobs $outcome"
}

case "$case" in
  append | update) ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
((batch <= records && batch <= 100000)) || { echo "BATCH must be at most RECORDS and 100000"; exit 2; }
"$tool" demo . --records "$records" --seed 5 --only CUSTOMER >demo.out 2>&1 ||
  { fail "hvtool demo: $(cat demo.out)"; exit 1; }
[[ "$case" == update ]] && set_phones "Step 0"
HV_EXPORT_JOBS=1 "$exe" </dev/null >out 2>err || { fail "the first export: $(cat err)"; exit 1; }
cp DATA/CUSTOMER.TXT expected0.txt
cut -f1-7,9- DATA/CUSTOMER.TXT >unchanged.txt
expect_eq "$(state_of DATA/CUSTOMER.TXT)" 0 "the state before the writer"

writer &
writer_pid=$!
states=()
for jobs in 1 2 8; do
  before="$(steps)"
  for _ in $(seq "$trials"); do
    trial "$jobs"
    states+=("${outcome#ok }")
  done
  # The exports ran while the writer wrote, or they showed nothing.
  (($(steps) - before >= 2)) || fail "jobs $jobs: the writer made $(($(steps) - before)) steps meanwhile"
done
touch stop
wait "$writer_pid"
writer_pid=""
[[ -s writer.errors ]] && fail "the writer: $(head -5 writer.errors)"
echo "the writer made $(steps) steps; the exports showed $(printf '%s\n' "${states[@]}" | sort -u | wc -l) of them"
# The last program to close the file took its log and index away.
left="$(ls DATA | grep -E -- '-(wal|shm|journal)$')"
[[ -z "$left" ]] || fail "side files left in DATA: $left"
expect_eq "$(sql "PRAGMA integrity_check")" ok "the data file's integrity"
expect_eq "$(sql "SELECT n FROM counts WHERE k = -1")" "$(sql "SELECT count(*) FROM k0")" "the record count"
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
