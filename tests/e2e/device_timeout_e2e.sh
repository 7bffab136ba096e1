#!/usr/bin/env bash
# hvexport on a real terminal (tmux): a device list that times out (message
# 128 given DELAY(2)) rings the terminal bell and is shown again, time-out
# after time-out, until a key ends it; Esc then brings back the screen it
# was opened over.
# Usage: device_timeout_e2e.sh HVEXPORT HVTOOL SAMPLES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$(realpath "$1")" tool="$(realpath "$2")" samples="$(cd "$3" && pwd)"
source "$(dirname "$0")/tmux_pane.sh"
tmux_scratch device-timeout

cd "$suite" || exit 1
cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" "$samples/HV6CRET.FYL" . || exit 1
mkdir -p DATA
# A known data file that is not one: the program waits in the message dialog.
echo "not a data file" >DATA/PROPERTY.DAT
# The demo messages with the device list (128) closing itself after 2 s.
awk '/^@@ / { in128 = ($2 == 128) } in128 && /^<<LENGTH/ { print $0 ";DELAY(2)"; in128 = 0; next } 1' \
  "$samples/messages.txt" >messages.txt
grep -q 'EXITKEY(123456789<ESC>);DELAY(2)$' messages.txt || { echo "FAIL: message 128 not changed"; exit 1; }
"$tool" msg build messages.txt HVHELP.DAT >/dev/null || { echo "FAIL: the message file"; exit 1; }

tmux_ -u new-session -d -s hv -x 80 -y 25 \
  env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
  bash --norc --noprofile
# Every bell the program rings is one line in the file "bells".
tmux_ set-hook -g alert-bell "run-shell 'echo bell >>\"$suite/bells\"'"
tmux_ send-keys -t hv "cd '$suite' && PS1='$ ' && clear && '$exe'; echo EXIT=\$?" Enter
wait_for "Data file not opened" || exit 1
dialog="$(tmux_ capture-pane -p -e -t hv)"
before="$(bells)"

tmux_ send-keys -t hv F9
wait_for "Output device" || exit 1
wait_for "1 : Printer on LPT1" || exit 1
# Each time-out rings once and the list is there again for the next one.
for n in 1 2; do
  wait_bells $((before + n)) || exit 1
  wait_for "Output device" || exit 1
  wait_for "<Current Selection: LPT1:>" || exit 1
done

tmux_ send-keys -t hv Escape
wait_screen "$dialog" "after Esc at the list" || exit 1
tmux_ send-keys -t hv Escape
wait_for "^EXIT=" || exit 1

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
