#!/usr/bin/env bash
# hvexport with a dictionary that defines none of the known data files
# usably, headless, on a suite made by `hvtool demo`: each known file is
# passed over with the dictionary reader's messages as before, then one
# plain line says that nothing was exported, the run fails (exit 1) and no
# text file is made. One file still defined is a run that succeeded.
# Usage: nothing_exported_e2e.sh HVTOOL HVEXPORT CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/suite_checks.sh" || exit 1

suite="$(scratch_dir nothing)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
headless_run_env

run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err"
  status=$?
}
nothing_exported() {
  local label="$1"
  run
  expect_eq "$status" 1 "$label: exit status"
  has "hvexport: DATA/METERS.DAT: not exported, no usable definition in HV6CRET.FYL"
  has "hvexport: DATA/RATES.DAT: not exported, no usable definition in HV6CRET.FYL"
  has "hvexport: the dictionary $(pwd -P)/HV6CRET.FYL holds no usable definition of the known data files in DATA/; nothing was exported"
  expect_eq "$(grep -c 'nothing was exported' "$suite/err")" 1 "$label: lines saying so"
  expect_eq "$(find DATA -name '*.TXT*' | wc -l)" 0 "$label: text files made"
}

demo 20 METERS RATES
case "$case" in
  empty-dictionary)
    : >HV6CRET.FYL
    nothing_exported "an empty dictionary"
    ;;
  garbage-dictionary)
    # Bytes of no text at all, and a text of no definitions.
    head -c 4096 /dev/urandom | tr -d 'D' >HV6CRET.FYL
    nothing_exported "a dictionary of random bytes"
    printf 'DEFINE NOTHING\r\nFIELD: a; b\r\n' >HV6CRET.FYL
    nothing_exported "a dictionary of no definition"
    ;;
  foreign-dictionary)
    # Definitions, but of other files only.
    sed -e 's/DEFINE FILE NAME: *METERS/DEFINE FILE NAME: GAUGES/' \
        -e 's/DEFINE FILE NAME: *RATES\b/DEFINE FILE NAME: TARIFFS/' HV6CRET.FYL >other.fyl
    grep -q 'GAUGES' other.fyl && grep -q 'TARIFFS' other.fyl || fail "the definitions were not renamed"
    mv other.fyl HV6CRET.FYL
    nothing_exported "a dictionary of other files"
    ;;
  one-defined)
    # RATES defined, METERS not: RATES exported, METERS passed over, exit 0.
    sed -e 's/DEFINE FILE NAME: *METERS/DEFINE FILE NAME: GAUGES/' HV6CRET.FYL >other.fyl
    mv other.fyl HV6CRET.FYL
    run
    expect_eq "$status" 0 "exit status"
    has "hvexport: DATA/METERS.DAT: not exported, no usable definition in HV6CRET.FYL"
    has "hvexport: DATA/RATES.DAT: 20 records, 20 lines written to DATA/RATES.TXT"
    ! grep -q 'nothing was exported' "$suite/err" || fail "nothing exported said: $(cat "$suite/err")"
    ;;
  *) unknown_case ;;
esac
end_of_checks
