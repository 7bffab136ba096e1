#!/usr/bin/env bash
# hvexport with HV_EXPORT_JOBS 1, 2 and 8 gives the same text files byte for
# byte, the same standard output and error, the same error report and the
# same exit status: on a suite made by `hvtool demo` (every data file over
# several batches of records), and on every genuine record-manager fixture
# under a known name (numbers too long for their pictures among them, an
# empty file, and records shorter than their definition's first field, whose
# later fields keep the values an earlier file left).
# Usage: export_jobs_e2e.sh HVTOOL HVEXPORT FIXTURES
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" fixtures="$3"

work="$(scratch_dir e2e)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
headless_run_env

source "$(dirname "$0")/genuine_suite.sh"

# Runs hvexport on a copy of suite $1 with $2 workers, in run-$1-$2, and
# leaves what it wrote there.
run() {
  local suite="$1" jobs="$2" copy="run-$1-$2"
  rm -rf "$copy"
  cp -r "$suite" "$copy"
  (cd "$copy" && HV_EXPORT_JOBS="$jobs" "$exe" </dev/null >run.out 2>run.err; echo $? >run.status)
}

# The outcome of a run: every text file and the report, the output, the
# status.
outcome() {
  (cd "$1" && for f in DATA/*.TXT DATA/VOKERROR.DAT run.out run.err run.status; do
    [[ -e "$f" ]] && echo "$f $(sha256sum <"$f")"
  done)
}

same_for_every_jobs() {
  local suite="$1"
  run "$suite" 1
  local plain
  plain="$(outcome "run-$suite-1")"
  for jobs in 2 8; do
    run "$suite" "$jobs"
    [[ "$(outcome "run-$suite-$jobs")" == "$plain" ]] ||
      fail "$suite with HV_EXPORT_JOBS=$jobs: $(diff <(echo "$plain") <(outcome "run-$suite-$jobs"))"
  done
}

# --- The demo suite: 700 records a file, three batches and more.
"$tool" demo demo --records 700 --seed 3 >demo.out 2>demo.err || { fail "hvtool demo: $(cat demo.err)"; exit 1; }
same_for_every_jobs demo
[[ $(cat run-demo-1/run.status) == 0 ]] || fail "the demo export ended with $(cat run-demo-1/run.status)"
[[ $(ls run-demo-1/DATA/*.TXT | wc -l) == 15 ]] || fail "not 15 text files: $(ls run-demo-1/DATA)"
[[ $(wc -l <run-demo-1/DATA/HVDETAIL.TXT) == 701 ]] || fail "HVDETAIL.TXT: $(wc -l <run-demo-1/DATA/HVDETAIL.TXT) lines"

# --- Every genuine fixture under a known name.
genuine_suite genuine demo
same_for_every_jobs genuine
r=run-genuine-1
for n in PROPERTY CUSTOMER METERS RATES INVOICE HVDETAIL ACCOUNTS RATECLS; do
  [[ -f $r/DATA/$n.TXT ]] || fail "no $n.TXT: $(cat $r/run.err | grep -v 'Format\|record\|Number\|Type' | head)"
done
[[ $(wc -l <$r/DATA/INVOICE.TXT) == 7640 ]] || fail "INVOICE.TXT: $(wc -l <$r/DATA/INVOICE.TXT) lines"
[[ $(wc -l <$r/DATA/ACCOUNTS.TXT) == 1 ]] || fail "ACCOUNTS.TXT is not the header alone"
grep -q 'DATA/INVOICE.DAT: record 7639 in key 0 order, field Key$' $r/run.err ||
  fail "no message 126 for the last invoice key"
grep -q 'DATA/PROPERTY.DAT: record 1024 in key 0 order, field Number$' $r/run.err ||
  fail "no message 126 for the last property number"
# Every line of RATECLS (whose codes may hold tabs) ends with the group of
# PROPERTY's last record (63) and its marker, the last long value decoded.
held=$(sed 1d $r/DATA/RATECLS.TXT | tr -d '\000' | awk -F'\t' '{print $(NF-2) "|" $(NF-1)}' | sort -u)
[[ $held == "0063|-559,038,737"* && $(wc -l <<<"$held") == 1 ]] || fail "RATECLS's held values: $held"

exit $((failures > 0))
