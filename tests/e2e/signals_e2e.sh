#!/usr/bin/env bash
# hvexport and stop signals at the edges of its life, headless, on a suite
# made by `hvtool demo`: a signal in the libraries' start-up code before
# main, one after the last file while the hand-over is prepared (a next
# program named, and none), one at the hand-over itself, and the
# dispositions and signal mask the next program receives. A preloaded
# library (pause_at.cpp) holds hvexport at the moment; the signal is sent
# then, and the process let go on.
# Usage: signals_e2e.sh HVTOOL HVEXPORT PAUSE_LIBRARY CASE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" pause_lib="$3" case="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/suite_checks.sh" || exit 1

suite="$(scratch_dir signals)"
exe_pid=""
cleanup() {
  [[ -n "$exe_pid" ]] && kill -KILL "$exe_pid" 2>/dev/null
  rm -rf "$suite"
}
trap cleanup EXIT
cd "$suite" || exit 1
headless_run_env
# The sanitizers' runtime is not first among the libraries when another is
# preloaded; that is as it should be here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# The next program: notes the dispositions and the mask it was given, as
# the kernel shows them (read by the shell itself: a command it started
# would show the shell's mask of the moment instead).
export MENU_NOTE="$suite/menu.note"
mkdir bin
cat >bin/MENU <<'EOF'
#!/bin/sh
while IFS= read -r line; do
  case "$line" in SigIgn:* | SigBlk:*) echo "$line" ;; esac
done </proc/$$/status >"$MENU_NOTE"
EOF
chmod +x bin/MENU
hand_over_to_menu() {
  export HV_HOME_DIR="$suite" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=MENU
}

run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err"
  status=$?
  err="$(cat "$suite/err")"
}
texts() { (cd DATA && sha256sum -- *.TXT) >"$suite/$1.sum"; }
same_texts() { (cd DATA && sha256sum -c --quiet "$suite/$1.sum") || fail "$2: a text file changed"; }

# Starts hvexport in the background (job control on, so that SIGINT and
# SIGQUIT are not ignored in it), held at the moment by pause_at.
start_paused() {
  local moment="$1"
  rm -rf "$suite/pause" "$MENU_NOTE"
  mkdir "$suite/pause"
  set -m
  HV_PAUSE_AT="$moment" HV_PAUSE_DIR="$suite/pause" LD_PRELOAD="$pause_lib" \
    "$exe" </dev/null >"$suite/out" 2>"$suite/err" &
  exe_pid=$!
  set +m
  for _ in $(seq 6000); do
    [[ -e "$suite/pause/reached" ]] && return 0
    kill -0 "$exe_pid" 2>/dev/null || break
    sleep 0.01
  done
  fail "hvexport never reached the moment $moment: $(cat "$suite/err")"
  return 1
}
# Sends the signal to the held process and lets it go on to its end.
signal_and_go_on() {
  kill "-$1" "$exe_pid"
  touch "$suite/pause/go"
  wait "$exe_pid"
  status=$?
  exe_pid=""
  err="$(cat "$suite/err")"
}
# The run was stopped: 128 + N, the stop's line, one report line, no next
# program. Arguments: the signal's name and number, the label.
stopped_cleanly() {
  local sig="$1" number="$2" label="$3"
  expect_eq "$status" $((128 + number)) "$label: exit status"
  has "hvexport: stopped by SIG$sig; recorded in DATA/VOKERROR.DAT"
  reported_once $((128 + number)) "SIG$sig" "$label"
  [[ ! -e "$MENU_NOTE" ]] || fail "$label: control was passed on"
}

# For each stop signal: a run held at the moment, sent the signal and let
# go on, then checked by the function given (with the signal's name and
# number, and the moment's label).
each_signal_at() {
  local moment="$1" label="$2" check="$3" s
  for s in TERM:15 INT:2 HUP:1 QUIT:3; do
    rm -f DATA/VOKERROR.DAT
    start_paused "$moment" || continue
    signal_and_go_on "${s%:*}"
    "$check" "${s%:*}" "${s#*:}" "SIG${s%:*} $label"
  done
}

case "$case" in
  start)
    # A signal while the libraries start, before main: the run stops before
    # its first file, and every earlier text file stays as it was.
    demo 300 RATES METERS
    run
    expect_eq "$status" 0 "the first, complete run"
    texts before
    hand_over_to_menu
    stopped_before_any_file() {
      stopped_cleanly "$@"
      [[ "$err" != *"lines written"* ]] || fail "$3: a file was exported: $err"
      same_texts before "$3"
    }
    each_signal_at start "at the start" stopped_before_any_file
    ;;
  after-last-file | after-last-file-no-program)
    # A signal after the last file, while the hand-over is prepared (the
    # change to the home directory): every file is exported, and still the
    # run ends by the signal and control is not passed on.
    demo 300 RATES METERS
    if [[ "$case" == after-last-file ]]; then
      hand_over_to_menu
    else
      export HV_HOME_DIR="$suite/bin"  # changed to, but no program named
    fi
    stopped_after_every_file() {
      stopped_cleanly "$@"
      has "hvexport: DATA/RATES.DAT: 300 records, 300 lines written to DATA/RATES.TXT"
      has "hvexport: DATA/METERS.DAT: 300 records, 300 lines written to DATA/METERS.TXT"
    }
    each_signal_at chdir "after the last file" stopped_after_every_file
    ;;
  hand-over)
    # A signal at the hand-over itself (execv about to be called): the next
    # program never runs. The signal acts then by its default action, or
    # the run ends with its line and report; nothing in between.
    demo 300 RATES
    hand_over_to_menu
    never_handed_over() {
      expect_eq "$status" $((128 + $2)) "$3: exit status"
      [[ ! -e "$MENU_NOTE" ]] || fail "$3: control was passed on"
      if [[ "$err" == *"stopped by"* ]]; then
        reported_once $((128 + $2)) "SIG$1" "$3"
      else
        expect_eq "$(report_lines)" 0 "$3, ended by the signal: report lines"
      fi
    }
    each_signal_at execv "at the hand-over" never_handed_over
    ;;
  dispositions)
    # The next program gets the dispositions and the mask a program started
    # in hvexport's place would have had: the ignored SIGPIPE and SIGXFSZ
    # and the held stop signals are the run's own, not handed on. A caller
    # that ignores a signal itself (as nohup does) has it ignored in the
    # next program too.
    demo 300 RATES
    hand_over_to_menu
    for callers_ignore in "" "HUP PIPE"; do
      label="caller ignoring [${callers_ignore}]"
      (
        # shellcheck disable=SC2086
        [[ -n "$callers_ignore" ]] && trap '' $callers_ignore
        MENU_NOTE="$suite/probe.note" bin/MENU
        rm -f "$MENU_NOTE"
        run
        echo "$status" >"$suite/status"
      )
      expect_eq "$(cat "$suite/status")" 0 "$label: exit status"
      if [[ -e "$MENU_NOTE" ]]; then
        expect_eq "$(cat "$MENU_NOTE")" "$(cat "$suite/probe.note")" "$label: what the next program got"
      else
        fail "$label: control was not passed on"
      fi
    done
    ;;
  *) unknown_case ;;
esac
end_of_checks
