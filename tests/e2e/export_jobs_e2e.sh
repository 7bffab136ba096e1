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
tool="$1" exe="$2" fixtures="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/hv-e2e-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HV_SCREEN=headless
unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH \
      HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER HV_PRINTER_PATH

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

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
mkdir -p genuine/DATA
cp demo/HVPASS demo/PCODE demo/COLORS.DAT demo/HVHELP.DAT genuine/
place() { cp "$fixtures/$1" "genuine/DATA/$2.DAT" && chmod u+w "genuine/DATA/$2.DAT"; }
place VARIABLE.DAT PROPERTY
place MBBSEMU.DAT CUSTOMER
place GALTELA.DAT METERS
place MBMGEPLT.DAT RATES
place WCCACMS2.DAT INVOICE
place WGSMENU2.DAT HVDETAIL
place MULTIACS.DAT ACCOUNTS
place VARIABLE.DAT RATECLS
# PROPERTY's numbers from 100 on, INVOICE's keys from 1000 on and every
# RATES double above 9.9 are too long for their pictures (message 126).
# RATECLS's records (8 bytes) end inside its first field: Held and Kept are
# never in them and keep what earlier files' records left in those values.
printf '%s\r\n' "Genuine files." \
  "DEFINE FILE NAME: PROPERTY" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 2" \
  "DEFINE FIELD(0): Marker; 4; MARK(0); L; N; ###########0; 1" \
  "DEFINE FIELD(1): Group; 2; GROUP(0); I; N; 00; 2" \
  "DEFINE FIELD(2): Number; 2; NUMBER(1); I; N; 00; 3" \
  "DEFINE KEY(0) Group" "DEFINE KEY SEGMENT(Group): 0; 0;" \
  "DEFINE FILE NAME: CUSTOMER" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 4" "DEFINE FIELD(0): Lead; 2; LEAD(0); I; N; 0; 1" \
  "DEFINE FIELD(1): User; 32; USER(0); C; C; ; 2" \
  "DEFINE FIELD(2): Number; 4; NUM(0); L; N; ###########0; 3" \
  "DEFINE FIELD(3): Text; 32; TEXT(1); C; C; ; 4" "DEFINE FIELD(4): Id; 4; ID(1); L; N; 0; 5" \
  "DEFINE KEY(0) User" "DEFINE KEY SEGMENT(User): 0; 0;" \
  "DEFINE FILE NAME: METERS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
  "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Name; 16; NAME(0); C; C; ; 1" \
  "DEFINE FIELD(1): Class; 16; CLASS(1); C; C; ; 2" \
  "DEFINE FIELD(2): Rest; 60; REST(2); C; C; ; 3" \
  "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" "DEFINE KEY SEGMENT(Class): 0; 0;" \
  "DEFINE FILE NAME: RATES" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 1024" \
  "DEFINE NUMBER OF FIELDS: 5" "DEFINE FIELD(0): Id; 6; ID(0); C; C; ; 1" \
  "DEFINE FIELD(1): Kind; 2; KIND(0); I; N; 0; 2" \
  "DEFINE FIELD(2): Steps; 2; STEPS(1); I; N; 00; 3" \
  "DEFINE FIELD(3): Pad; 8; PAD(1); C; C; ; 4" \
  "DEFINE FIELD(4): First; 8; FIRST(0); N; N; 0.0; 5" \
  "DEFINE FIELD(5): Second; 8; SECOND(1); N; N; #,##0.000; 6" \
  "DEFINE KEY(0) Id" "DEFINE KEY SEGMENT(Id): 0; 0;" \
  "DEFINE FILE NAME: INVOICE" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
  "DEFINE NUMBER OF FIELDS: 4" "DEFINE FIELD(0): Key; 2; KEY(0); I; N; 000; 1" \
  "DEFINE FIELD(1): Zero; 2; ZERO(1); I; N; 0; 2" \
  "DEFINE FIELD(2): Long; 4; LONG(0); L; N; #,##0; 3" \
  "DEFINE FIELD(3): Money; 8; MONEY(0); $; N; #,##0.0000; 4" \
  "DEFINE FIELD(4): Text; 120; TEXT(0); C; C; ; 5" \
  "DEFINE KEY(0) Key" "DEFINE KEY SEGMENT(Key): 0; 0;" \
  "DEFINE FILE NAME: HVDETAIL" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
  "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Name; 17; NAME(0); C; C; ; 1" \
  "DEFINE FIELD(1): Parent; 17; PARENT(1); C; C; ; 2" \
  "DEFINE FIELD(2): Rest; 200; REST(2); C; C; ; 3" \
  "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" \
  "DEFINE FILE NAME: ACCOUNTS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 4096" \
  "DEFINE NUMBER OF FIELDS: 1" "DEFINE FIELD(0): Lead; 2; LEAD(0); C; C; ; 1" \
  "DEFINE FIELD(1): Name; 16; NAME(0); C; C; ; 2" \
  "DEFINE KEY(0) Name" "DEFINE KEY SEGMENT(Name): 0; 0;" \
  "DEFINE FILE NAME: RATECLS" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 2" "DEFINE FIELD(0): Code; 10; CODE(0); C; C; ; 1" \
  "DEFINE FIELD(1): Held; 2; GROUP(0); I; N; 0000; 2" \
  "DEFINE FIELD(2): Kept; 4; LONG(0); L; N; #,##0; 3" \
  "DEFINE KEY(0) Code" "DEFINE KEY SEGMENT(Code): 0; 0;" >genuine/HV6CRET.FYL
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
