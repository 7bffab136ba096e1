#!/usr/bin/env bash
# End-to-end runs of the built hvexport in a temporary suite directory.
# Usage: hvexport_e2e.sh HVEXPORT SAMPLES_DIR CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$1" samples="$(cd "$2" && pwd)" case="$3"

suite="$(scratch_dir e2e)"
trap 'rm -rf "$suite"' EXIT
cd "$suite" || exit 1
cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" . || exit 1
mkdir -p DATA home bin

# The next program: records the values it was handed and where it runs.
cat >bin/NEXT <<'NEXT'
#!/bin/sh
{
  echo "pwd=$(pwd)"
  for v in HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH \
           HV_DRIVER_NAME HV_DEVICE_NAME; do
    eval "echo \"$v=\$$v\""
  done
} >"$RECORD"
exit 7
NEXT
chmod +x bin/NEXT

export RECORD="$suite/record"
headless_run_env

# Runs hvexport; sets status, out and err.
run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err"
  status=$?
  out="$(cat "$suite/out")" err="$(cat "$suite/err")"
}
handed() { grep "^$1=" "$RECORD" | cut -d= -f2-; }

case "$case" in
  hand-over)
    export HV_HOME_DIR="$suite/home" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    export HV_PROGRAM_TITLE="Export Data Files" HV_PROGRAM_PATH="$suite/HVEXPORT"
    run
    expect_eq "$status" 7 "the next program's status (control was passed on)"
    [[ -f "$RECORD" ]] || { fail "the next program did not run; stderr: $err"; exit 1; }
    expect_eq "$(handed pwd)" "$suite/home" "current directory of the next program"
    expect_eq "$(handed HV_HOME_DIR)" "$suite/home" "HV_HOME_DIR"
    expect_eq "$(handed HV_RETURN_DIR)" "$suite/bin/" "HV_RETURN_DIR"
    expect_eq "$(handed HV_RETURN_PROGRAM)" "NEXT" "HV_RETURN_PROGRAM"
    expect_eq "$(handed HV_PROGRAM_TITLE)" "Export Data Files" "HV_PROGRAM_TITLE"
    expect_eq "$(handed HV_PROGRAM_PATH)" "$suite/bin/NEXT" "HV_PROGRAM_PATH"
    expect_eq "$(handed HV_DRIVER_NAME)" "PCODE" "HV_DRIVER_NAME"
    expect_eq "$(handed HV_DEVICE_NAME)" "LPT1:" "HV_DEVICE_NAME"
    ;;
  hand-over-device)
    # A handed-over text-file device and driver come back as they were.
    cp PCODE LASER1
    export HV_HOME_DIR="$suite/home" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    export HV_DEVICE_NAME="$suite/LIST.TXT" HV_DRIVER_NAME=LASER1
    run
    expect_eq "$status" 7 "the next program's status"
    expect_eq "$(handed HV_DEVICE_NAME)" "$suite/LIST.TXT" "HV_DEVICE_NAME"
    expect_eq "$(handed HV_DRIVER_NAME)" "LASER1" "HV_DRIVER_NAME"
    [[ -f "$suite/LIST.TXT" ]] || fail "the device file was not created"
    ;;
  hand-over-broken-driver)
    # The default device list (passthru parameter -11, line -11 - F + 2 of
    # the file whose line 1 is "L,F") names a driver that cannot be read:
    # truncated, or not a file at all. The start-up driver stays in force,
    # and it is the one handed back.
    first="$(head -1 HVPASS | tr -d '"\r' | cut -d, -f2)"
    awk -v line=$((-11 - first + 2)) 'NR == line { print "\"ASCII(LIST.TXT);BROKEN;Text file\"\r"; next } 1' \
      HVPASS >HVPASS.new && mv HVPASS.new HVPASS
    export HV_HOME_DIR="$suite/home" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    for broken in truncated directory; do
      rm -rf BROKEN "$RECORD" LIST.TXT
      if [[ $broken == truncated ]]; then head -c 40 PCODE >BROKEN; else mkdir BROKEN; fi
      run
      expect_eq "$status" 7 "$broken driver: the next program's status"
      expect_eq "$(handed HV_DRIVER_NAME)" "PCODE" "$broken driver: HV_DRIVER_NAME"
      expect_eq "$(handed HV_DEVICE_NAME)" "LIST.TXT" "$broken driver: HV_DEVICE_NAME"
      [[ -f "$suite/LIST.TXT" ]] || fail "$broken driver: the default list's device was not created"
    done
    ;;
  no-program)
    export HV_DEVICE_NAME="$suite/LIST.TXT"
    run
    expect_eq "$status" 0 "exit status without a next program"
    expect_eq "$err" "hvexport: no known data file in DATA/" "standard error of a run without data files"
    [[ -f "$suite/LIST.TXT" ]] || fail "the run did not reach the library initialisation"
    [[ ! -f "$RECORD" ]] || fail "a program ran"
    ;;
  not-a-program)
    export HV_HOME_DIR="$suite/home" HV_RETURN_DIR="$suite/" HV_RETURN_PROGRAM=HVPASS
    export HV_DEVICE_NAME="$suite/LIST.TXT"
    run
    expect_eq "$status" 0 "exit status when the next program cannot be started"
    expect_eq "$(tail -n 1 "$suite/err")" \
      "hvexport: control could not be passed to $suite/HVPASS: Permission denied" \
      "standard error names the program that could not be started"
    [[ -f "$suite/LIST.TXT" ]] || fail "the run did not reach the library initialisation"
    ;;
  missing-program)
    export HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NOSUCH
    run
    expect_eq "$status" 0 "exit status when the next program does not exist"
    expect_eq "$(tail -n 1 "$suite/err")" \
      "hvexport: control could not be passed to $suite/bin/NOSUCH: No such file or directory" \
      "standard error names the missing program"
    ;;
  fatal-error)
    # A device path whose directory does not exist is a fatal error; the
    # shutdown still runs and, with no program to go to, the status is 1.
    export HV_DEVICE_NAME="$suite/no/such/dir/LIST.TXT"
    run
    expect_eq "$status" 1 "exit status after a fatal error"
    export HV_HOME_DIR="$suite/home" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    run
    expect_eq "$status" 7 "after a fatal error control is passed on as after a normal run"
    ;;
  passthru-missing)
    rm HVPASS
    export HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    run
    expect_eq "$status" 2 "exit status"
    expect_eq "$err" $'Passthru file unusable: HVPASS\n  Error#: 53' "standard error"
    [[ ! -f "$RECORD" ]] || fail "control was passed on"
    ;;
  passthru-unclosed-quote)
    printf '"12"\r\n"Fiscal Year 2026\r\n' >HVPASS
    run
    expect_eq "$status" 2 "exit status"
    expect_eq "$err" $'Passthru file unusable: HVPASS\n  Error#: 5' "standard error"
    ;;
  driver-missing)
    rm PCODE
    export HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT
    run
    expect_eq "$status" 2 "exit status"
    expect_eq "$err" "PCODE file missing." "standard error"
    [[ ! -f "$RECORD" ]] || fail "control was passed on"
    ;;
  driver-binary)
    head -c 300 "$exe" >PCODE
    run
    expect_eq "$status" 2 "exit status"
    expect_eq "$err" "PCODE file missing." "standard error"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
exit $((failures > 0))
