#!/usr/bin/env bash
# hvexport against real faults, headless, on a suite made by `hvtool demo`:
# each case makes one fault happen for real and then checks what the user
# was told, the exit status and what is left on disk (data files unchanged
# by hash, earlier text files intact, the error report's line).
# Usage: faults_e2e.sh HVTOOL HVEXPORT CASE
set -uo pipefail
tool="$1" exe="$2" case="$3"

suite="$(mktemp -d "${TMPDIR:-/tmp}/hv-faults-XXXXXX")"
helpers=()
mounted=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$suite"
}
trap cleanup EXIT
cd "$suite" || exit 1
export HV_SCREEN=headless
unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH \
      HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER HV_PRINTER_PATH HV_LOCK_WAIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: expected [$2], got [$1]"; }
has() { grep -qF -- "$1" "$suite/err" || fail "stderr lacks [$1]; it holds: $(cat "$suite/err")"; }
# Runs hvexport headless; sets status and err.
run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err"
  status=$?
  err="$(cat "$suite/err")"
}
# The demo suite with only the named data files kept (fewer files, faster).
demo() {
  local records="$1"
  shift
  "$tool" demo . --records "$records" --seed 5 >demo.out 2>&1 || { fail "hvtool demo: $(cat demo.out)"; exit 1; }
  local keep=" $* "
  for f in DATA/*.DAT; do
    local n
    n="$(basename "$f" .DAT)"
    [[ "$keep" == *" $n "* ]] || rm -f "$f"
  done
}
report_lines() { [[ -f DATA/VOKERROR.DAT ]] && grep -c $'\r$' DATA/VOKERROR.DAT || echo 0; }
# Field n (1-13) of line l of the error report.
report_field() {
  sed -n "${2:-1}p" DATA/VOKERROR.DAT | tr -d '\r' | awk -v n="$1" -F'","' '{
    gsub(/^"|"$/, ""); print $n }'
}
hashes() { (cd DATA && sha256sum -- *.DAT) >"$suite/$1.sum"; }
same_hashes() { (cd DATA && sha256sum -c --quiet "$suite/$1.sum") || fail "a data file changed"; }

case "$case" in
  damaged-page)
    # A page in the middle of METERS.DAT's records overwritten: the walk
    # fails part way with status 2.
    demo 3000 METERS RATES
    run
    cp DATA/METERS.TXT earlier.txt
    printf '\xff%.0s' $(seq 100) | dd of=DATA/METERS.DAT bs=1 seek=$((19 * 16384)) conv=notrunc 2>/dev/null
    hashes before
    run
    expect_eq "$status" 1 "exit status"
    has $'Record Manager Error\nKey: '
    has $'File: METERS.DAT\nOperation: 6\nStatus: 2\n'
    grep -qE '^hvexport: DATA/METERS.DAT: 3000 records, the walk stopped at status 2 after [0-9]+ lines \([0-9]+ records not written\); DATA/METERS.TXT is left as it was$' err ||
      fail "no summary of the failed walk: $(grep METERS err)"
    has "hvexport: DATA/RATES.DAT: 3000 records, 3000 lines written to DATA/RATES.TXT"
    cmp -s DATA/METERS.TXT earlier.txt || fail "the earlier METERS.TXT was changed"
    [[ ! -e DATA/METERS.TXT.new ]] || fail "the temporary text file was left behind"
    expect_eq "$(report_lines)" 1 "report lines"
    expect_eq "$(report_field 9)" " 251" "report error number"
    expect_eq "$(report_field 11)" "reading DATA/METERS.DAT" "report ErrorContext"
    expect_eq "$(report_field 13)" " 2" "report status"
    same_hashes before
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
