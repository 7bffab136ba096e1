#!/usr/bin/env bash
# Walks that cannot be trusted, on engine data files damaged here for real:
# a page of key 0's records copied over a later one (key 0 runs backwards),
# a record copied beside itself (a unique key repeated), a record count
# lower than the records (more lines than records), a record cut short. Each
# is exported with HV_EXPORT_JOBS 1, 2 and 8: every run gives the same text
# files, standard output and error, error report and exit status; the walk
# stops at the first record that breaks its check (message 121, status 2,
# report line 251), the earlier text file is kept, the next file is exported
# whole and the data files are not changed. hvtool export says the same.
# Usage: walk_trust_e2e.sh HVTOOL HVEXPORT CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3"
here="$(cd "$(dirname "$0")" && pwd)"

suite="$(scratch_dir walk)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
headless_run_env
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed for this test"; exit 1; }

source "$here/suite_checks.sh"

# Runs hvexport on a copy of the suite with $1 workers, in run-$1.
run_jobs() {
  local jobs="$1"
  rm -rf "run-$jobs"
  mkdir "run-$jobs"
  cp -r DATA HV* PCODE COLORS.DAT "run-$jobs/"
  (cd "run-$jobs" && HV_EXPORT_JOBS="$jobs" "$exe" </dev/null >run.out 2>run.err; echo $? >run.status)
}
# What a run left: every text file, the report without its time, the
# output, the status.
outcome() {
  (cd "$1" && for f in DATA/* run.out run.err run.status; do
    [[ $f == DATA/VOKERROR.DAT ]] && { echo "$f $(cut -d, -f7- "$f")"; continue; }
    [[ -e "$f" ]] && echo "$f $(sha256sum <"$f")"
  done)
}
# Exports at 1, 2 and 8 jobs; all must agree. Leaves run-1's standard error
# in $suite/err for the checks.
export_at_every_jobs() {
  local plain
  run_jobs 1
  plain="$(outcome run-1)"
  for jobs in 2 8; do
    run_jobs "$jobs"
    [[ "$(outcome "run-$jobs")" == "$plain" ]] ||
      fail "HV_EXPORT_JOBS=$jobs differs from 1: $(diff <(echo "$plain") <(outcome "run-$jobs"))"
  done
  cp run-1/run.err err
  status="$(cat run-1/run.status)"
}
# The checks every case shares: the walk of CUSTOMER stopped after $1 lines
# with the breach $2; RATES exported whole; the data files unchanged.
stopped_after() {
  local lines="$1" why="$2" records="$3"
  expect_eq "$status" 1 "exit status"
  has "   Status:     2"
  has "hvexport: DATA/CUSTOMER.DAT: $records records, the walk stopped at status 2 after $lines lines"
  has "$why; DATA/CUSTOMER.TXT is left as it was"
  has "hvexport: DATA/RATES.DAT: $records records, $records lines written to DATA/RATES.TXT"
  (cd run-1 && cmp -s DATA/CUSTOMER.TXT ../earlier.txt) || fail "the earlier CUSTOMER.TXT was changed"
  ls run-1/DATA | grep -q 'TXT\.' && fail "a temporary text file was left: $(ls run-1/DATA)"
  cd run-1 || exit 1
  reported_once 251 "reading DATA/CUSTOMER.DAT"
  expect_eq "$(report_field 13)" " 2" "report status"
  cd .. || exit 1
  cmp -s run-1/DATA/CUSTOMER.DAT DATA/CUSTOMER.DAT || fail "the export changed CUSTOMER.DAT"
  # hvtool export walks the same way.
  mkdir -p tooltxt
  "$tool" export DATA/CUSTOMER.DAT --output tooltxt >tool.out 2>tool.err
  expect_eq "$?" 1 "hvtool export's exit status"
  grep -qF "hvtool: export: DATA/CUSTOMER.DAT not exported completely: reading stopped after $lines of $records records (status 2: $why)" tool.err ||
    fail "hvtool export: $(cat tool.err)"
  [[ ! -e tooltxt/CUSTOMER.TXT ]] || fail "hvtool export left a CUSTOMER.TXT"
}
# The suite with CUSTOMER and RATES of $1 records, exported once whole.
suite_of() {
  "$tool" demo . --records "$1" --seed 5 --only CUSTOMER --only RATES >demo.out 2>&1 ||
    { fail "hvtool demo: $(cat demo.out)"; exit 1; }
  "$exe" </dev/null >/dev/null 2>&1 || fail "the export of the sound suite failed"
  cp DATA/CUSTOMER.TXT earlier.txt
  [[ $(wc -l <earlier.txt) == $(($1 + 1)) ]] || fail "the sound export: $(wc -l <earlier.txt) lines"
}
sql() { sqlite3 DATA/CUSTOMER.DAT "$@"; }

case "$case" in
  page-backwards)
    # The first leaf of key 0's table copied over the third: after the
    # second leaf's records the walk meets the first's again. The table is
    # an index b-tree of one interior page, whose cells hold records too:
    # one after each leaf.
    suite_of 1000
    pagesize=$(sql "pragma page_size")
    mapfile -t leaves < <(sql "select pageno || ' ' || ncell from dbstat where name = 'k0' and pagetype = 'leaf' order by path")
    read -r first first_cells <<<"${leaves[0]}"
    read -r _ second_cells <<<"${leaves[1]}"
    read -r third _ <<<"${leaves[2]}"
    dd if=DATA/CUSTOMER.DAT of=DATA/CUSTOMER.DAT bs="$pagesize" skip=$((first - 1)) seek=$((third - 1)) count=1 conv=notrunc 2>/dev/null
    lines=$((first_cells + 1 + second_cells + 1))
    export_at_every_jobs
    stopped_after "$lines" "record $((lines + 1)) is out of key 0 order" 1000
    ;;
  repeated-record)
    # Record 500 in the key's order once more, beside itself: the file
    # counts 1000 records and holds 1001.
    suite_of 1000
    sql "insert into k0 select key, (select max(id) + 1 from k0), data from k0 order by key limit 1 offset 499"
    export_at_every_jobs
    stopped_after 500 "record 501 repeats a value of key 0, which is unique" 1000
    ;;
  counted-fewer)
    # The file's record count two lower than its records.
    suite_of 1000
    sql "update counts set n = n - 2 where k = -1"
    export_at_every_jobs
    expect_eq "$status" 1 "exit status"
    has "hvexport: DATA/CUSTOMER.DAT: 998 records, the walk stopped at status 2 after 998 lines: record 999 is one more than the 998 the file counts; DATA/CUSTOMER.TXT is left as it was"
    "$tool" export DATA/CUSTOMER.DAT --output . >tool.out 2>tool.err
    expect_eq "$?" 1 "hvtool export's exit status"
    grep -qF "reading stopped after 998 of 998 records (status 2: record 999 is one more than the 998 the file counts)" tool.err ||
      fail "hvtool export: $(cat tool.err)"
    ;;
  cut-record)
    # A record past the first runs of a long walk cut to 138 bytes: every
    # record before it in key 0's order is read, whatever reads ahead.
    suite_of 20000
    sql "update k0 set data = substr(data, 1, 138) where id = 12345"
    before=$(sql "select count(*) from k0 where key < (select key from k0 where id = 12345)")
    export_at_every_jobs
    expect_eq "$status" 1 "exit status"
    has "hvexport: DATA/CUSTOMER.DAT: 20000 records, the walk stopped at status 2 after $before lines ($((20000 - before)) records not written); DATA/CUSTOMER.TXT is left as it was"
    has "hvexport: DATA/RATES.DAT: 20000 records, 20000 lines written to DATA/RATES.TXT"
    (cd run-1 && cmp -s DATA/CUSTOMER.TXT ../earlier.txt) || fail "the earlier CUSTOMER.TXT was changed"
    "$tool" export DATA/CUSTOMER.DAT --output . >tool.out 2>tool.err
    grep -qF "reading stopped after $before of 20000 records (status 2)" tool.err ||
      fail "hvtool export: $(cat tool.err)"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
exit $((failures > 0))
