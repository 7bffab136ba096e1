#!/usr/bin/env bash
# hvexport on a real terminal: run in tmux, its start screen must show the
# heading and the start line at their cells, and the terminal must be usable
# again after the program ends.
# Usage: terminal_e2e.sh HVEXPORT HVHELP.DAT SAMPLES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$(realpath "$1")" help="$(realpath "$2")" samples="$(cd "$3" && pwd)"
source "$(dirname "$0")/tmux_pane.sh"
tmux_scratch term

cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" "$samples/HV6CRET.FYL" "$suite/"
cp "$help" "$suite/HVHELP.DAT"
mkdir -p "$suite/DATA"
# A known data file that is not one: its open fails and the program waits
# in the message dialog, with the start screen behind it.
echo "not a data file" >"$suite/DATA/PROPERTY.DAT"

tmux_ -u new-session -d -s hv -x 80 -y 25 \
  env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
  HV_PROGRAM_TITLE="Export Data Files" bash --norc --noprofile
tmux_ send-keys -t hv "cd '$suite' && PS1='$ ' && clear && '$exe'; echo EXIT=\$?" Enter

wait_for "Writing ASCII files, do not disturb" || exit 1
expect_row() {
  local got
  got="$(row "$1")"
  [[ "$got" == "$2" ]] || fail "row $1: expected [$2], got [$got]"
}
bar() { printf '\u2550%.0s' $(seq "$1"); }
expect_row 1 "╒$(bar 21) CITY OF MILLBROOK UTILITY BILLING $(bar 22)╕"
expect_row 2 "│ Water & Sewer                Fiscal Year 2026               Billing Cycle 04 │"
expect_row 3 "│ Version 6.2.00               Export Data Files                               │"
expect_row 4 "╘$(bar 78)╛"
expect_row 5 ""
expect_row 6 "Writing ASCII files, do not disturb..."
wait_for "Data file not opened" || exit 1

tmux_ send-keys -t hv Escape
wait_for "^EXIT=" || exit 1
# Back in the shell: typed text echoes and lines are read whole again.
tmux_ send-keys -t hv "stty -a | tr ' ' '\n' | grep -x -e -icanon -e -echo | wc -l | sed 's/^/RAW=/'" Enter
wait_for "^RAW=" || exit 1
pane | grep -q "^RAW=0$" || fail "the terminal is left in raw mode: $(pane | grep '^RAW=')"
tmux_ send-keys -t hv "echo usable-\$((6 * 7))" Enter
wait_for "^usable-42$" || exit 1

# Ended by a signal in the middle of the dialog: the terminal comes back too.
tmux_ send-keys -t hv "clear && '$exe'; echo EXIT=\$?" Enter
wait_for "Data file not opened" || exit 1
shell_pid="$(tmux_ display-message -p -t hv '#{pane_pid}')"
program_pid="$(pgrep -P "$shell_pid" | head -1)"
[[ -n "$program_pid" ]] || { fail "hvexport is not running under the shell"; exit 1; }
kill -TERM "$program_pid"
wait_for "^EXIT=143" || exit 1
tmux_ send-keys -t hv "clear; stty -a | tr ' ' '\n' | grep -x -e -icanon -e -echo | wc -l | sed 's/^/RAW=/'" Enter
wait_for "^RAW=" || exit 1
pane | grep -q "^RAW=0$" || fail "after SIGTERM the terminal is left in raw mode"

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
