#!/usr/bin/env bash
# hvexport on a real terminal (tmux): F9 in the message dialog lists the
# output devices; a text-file device takes a path typed and edited with the
# terminal's own keys, the file receives the driver's initialisation codes,
# the screen comes back as it was, and at the end the next program is handed
# the chosen device and driver.
# Usage: device_e2e.sh HVEXPORT HVHELP.DAT SAMPLES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$(realpath "$1")" help="$(realpath "$2")" samples="$(cd "$3" && pwd)"
source "$(dirname "$0")/tmux_pane.sh"
tmux_scratch device

cd "$suite" || exit 1
cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" "$samples/HV6CRET.FYL" . || exit 1
cp "$help" HVHELP.DAT
mkdir -p DATA REPORTS bin
# A known data file that is not one: the program waits in the message dialog.
echo "not a data file" >DATA/PROPERTY.DAT
# Device list -13 becomes a text file with its own driver. Line 1 of the
# passthru file is "L,F"; parameter n is on line n - F + 2.
first="$(head -1 HVPASS | tr -d '"\r' | cut -d, -f2)"
awk -v line=$((-13 - first + 2)) 'NR == line { print "\"ASCII(REPORTS/);TEXTDRV;Text file\"\r"; next } 1' \
  HVPASS >HVPASS.new && mv HVPASS.new HVPASS
# The text driver: the demo driver with its own initialisation codes
# (DriverCodes 36, line 40 of the file): Esc "@TXT".
awk 'NR == 40 { print "5,27,64,84,88,84\r"; next } 1' PCODE >TEXTDRV
# The next program: records what it was handed and whether the device file
# is there from where it runs.
cat >bin/NEXT <<'NEXT'
#!/bin/sh
{
  echo "HV_DEVICE_NAME=$HV_DEVICE_NAME"
  echo "HV_DRIVER_NAME=$HV_DRIVER_NAME"
  [ -f "$HV_DEVICE_NAME" ] && echo "device-file=found"
} >"$RECORD"
NEXT
chmod +x bin/NEXT
cursor() { tmux_ display-message -p -t hv '#{cursor_x},#{cursor_y}'; }
# Waits until the path field (row 16, from column 20) shows the text and the
# cursor is at the position in it (from 1).
field_row=16 field_col=19 fill="░"
wait_field() {
  local want i
  want="                 │ $1"
  for ((i = ${#1}; i < 40; i++)); do want+="$fill"; done
  want+="  │"
  for _ in $(seq 600); do
    [[ "$(row $field_row)" == "$want" && "$(cursor)" == "$((field_col + $2 - 1)),$((field_row - 1))" ]] &&
      return 0
    sleep 0.1
  done
  fail "field: expected [$1] with the cursor at position $2; row $field_row is [$(row $field_row)]," \
    "the cursor at $(cursor)"
  return 1
}
expect_row() {
  local got
  got="$(row "$1")"
  [[ "$got" == "$2" ]] || fail "row $1: expected [$2], got [$got]"
}

tmux_ -u new-session -d -s hv -x 80 -y 25 \
  env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
  HV_HOME_DIR="$suite" HV_RETURN_DIR="$suite/bin/" HV_RETURN_PROGRAM=NEXT RECORD="$suite/record" \
  bash --norc --noprofile
tmux_ send-keys -t hv "cd '$suite' && PS1='$ ' && clear && '$exe'; echo EXIT=\$?" Enter
wait_for "Data file not opened" || exit 1
dialog="$(tmux_ capture-pane -p -e -t hv)"

tmux_ send-keys -t hv F9
wait_for "Output device" || exit 1
expect_row 16 "   │  1 : Printer on LPT1                                                    │"
expect_row 17 "   │  2 : Office laser printer                                               │"
expect_row 18 "   │  3 : Text file                                                          │"
expect_row 21 "   │ <Current Selection: LPT1:>                                              │"

tmux_ send-keys -t hv 3
wait_for "Enter Output Path" || exit 1
expect_row 15 "   ╘═════════════╒══════╡ Enter Output Path/Filename ╞═══════╕═══════════════╛"
expect_row 17 "                 ╘═══════════════════════════════════════════╛"
wait_field "REPORTS/" 1 || exit 1
# Letters become upper case; Backspace, arrows, overtype, Delete, Home, End.
tmux_ send-keys -t hv End
wait_field "REPORTS/" 9 || exit 1
tmux_ send-keys -t hv -l lisx
wait_field "REPORTS/LISX" 13 || exit 1
tmux_ send-keys -t hv BSpace
wait_field "REPORTS/LIS" 12 || exit 1
tmux_ send-keys -t hv -l t.tzxt
wait_field "REPORTS/LIST.TZXT" 18 || exit 1
tmux_ send-keys -t hv Left Left Left
wait_field "REPORTS/LIST.TZXT" 15 || exit 1
tmux_ send-keys -t hv -l x
wait_field "REPORTS/LIST.TXXT" 16 || exit 1
tmux_ send-keys -t hv DC
wait_field "REPORTS/LIST.TXT" 16 || exit 1
tmux_ send-keys -t hv Home
wait_field "REPORTS/LIST.TXT" 1 || exit 1
tmux_ send-keys -t hv Right
wait_field "REPORTS/LIST.TXT" 2 || exit 1
tmux_ send-keys -t hv End
wait_field "REPORTS/LIST.TXT" 17 || exit 1
tmux_ send-keys -t hv Enter
wait_screen "$dialog" "after the choice" || exit 1
got="$(od -An -tx1 REPORTS/LIST.TXT 2>/dev/null | tr -d ' \n')"
[[ "$got" == "1b40545854" ]] || fail "the text file holds [$got], not the driver's initialisation codes"

# The list names the new device; Esc there leaves everything as it is.
tmux_ send-keys -t hv F9
wait_for "<Current Selection: REPORTS/LIST.TXT>" || exit 1
tmux_ send-keys -t hv Escape
wait_screen "$dialog" "after Esc at the list" || exit 1

tmux_ send-keys -t hv Escape
wait_for "^EXIT=" || exit 1
handed() { grep "^$1=" record 2>/dev/null | cut -d= -f2-; }
[[ -f record ]] || fail "the next program did not run"
[[ "$(handed HV_DEVICE_NAME)" == "REPORTS/LIST.TXT" ]] ||
  fail "HV_DEVICE_NAME: expected [REPORTS/LIST.TXT], got [$(handed HV_DEVICE_NAME)]"
[[ "$(handed HV_DRIVER_NAME)" == "TEXTDRV" ]] ||
  fail "HV_DRIVER_NAME: expected [TEXTDRV], got [$(handed HV_DRIVER_NAME)]"
[[ "$(handed device-file)" == "found" ]] || fail "the next program does not find the device file"
got="$(od -An -tx1 REPORTS/LIST.TXT 2>/dev/null | tr -d ' \n')"
[[ "$got" == "1b40545854" ]] || fail "at the end the text file holds [$got]"

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
