# The start every end-to-end script shares, sourced first: failures (the
# count of failed checks) starts at 0, fail records one, expect_eq compares;
# scratch_dir and reachable_copy (scratch.sh) make the scratch folders.
# headless_run_env makes the programs run as they do without a terminal
# (HV_SCREEN=headless), with none of the values the shell that started the
# test may hold: the hand-over values, the device and driver names, the
# printer path, the lock wait and the pause points of the test helpers.
source "${BASH_SOURCE[0]%/*}/scratch.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: expected [$2], got [$1]"; }
headless_run_env() {
  export HV_SCREEN=headless
  unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH \
        HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER HV_PRINTER_PATH HV_LOCK_WAIT \
        HV_PAUSE_AT HV_PAUSE_DIR
}
