#!/usr/bin/env bash
# hvexport on a real terminal (tmux): the keys as tmux sends them, read under
# three terminal descriptions: tmux's own (tmux-256color), xterm's (whose
# description names other sequences for Home, End and F1 to F4 than tmux
# sends) and one made here with keys of its own, sent as raw bytes. In a
# 12-line message with LENGTH 5, Home and End move to its ends; F1 to F8,
# F10, Insert and Delete are keys the dialog knows but does nothing with, so
# each rings the bell once; F9 opens the device list. In the path editor
# Alt-Backspace, sent as Esc DEL and as Esc BS, brings back the starting
# text.
# Usage: keys_e2e.sh HVEXPORT HVTOOL SAMPLES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$(realpath "$1")" tool="$(realpath "$2")" samples="$(cd "$3" && pwd)"
command -v tmux >/dev/null || { echo "FAIL: tmux is needed for this test"; exit 1; }
command -v tic >/dev/null || { echo "FAIL: tic is needed for this test"; exit 1; }

suite="$(scratch_dir keys)"
# One server for each terminal description.
tmux_() { tmux -S "$suite/tmux-$term.socket" -f /dev/null "$@"; }
term=none
trap 'for term in tmux-256color xterm-256color hv-own; do tmux_ kill-server 2>/dev/null; done
      rm -rf "$suite"' EXIT

cd "$suite" || exit 1
cp "$samples/HVPASS" "$samples/PCODE" "$samples/COLORS.DAT" "$samples/HV6CRET.FYL" . || exit 1
mkdir -p DATA REPORTS
# A known data file that is not one: the program waits in message 109.
echo "not a data file" >DATA/PROPERTY.DAT
# Message 109 as 12 lines under its title, 5 at a time.
awk '/^@@ / { skip = ($2 == 109) }
     /^@@ 109$/ { print; print "<<LENGTH(5)"; print "Data file not opened"
                  for (i = 1; i <= 12; i++) printf "Line %02d\n", i; next }
     !skip' "$samples/messages.txt" >messages.txt
"$tool" msg build messages.txt HVHELP.DAT >/dev/null || { echo "FAIL: the message file"; exit 1; }
# Device list -13 becomes a text file. Line 1 of the passthru file is "L,F";
# parameter n is on line n - F + 2.
first="$(head -1 HVPASS | tr -d '"\r' | cut -d, -f2)"
awk -v line=$((-13 - first + 2)) 'NR == line { print "\"ASCII(REPORTS/);PCODE;Text file\"\r"; next } 1' \
  HVPASS >HVPASS.new && mv HVPASS.new HVPASS
# A terminal whose description gives F1 and Home sequences no other sends.
mkdir -p terminfo
printf 'hv-own|a terminal with keys of its own,\n\tkf1=\\E[91~, khome=\\E[92~, use=tmux-256color,\n' \
  >hv-own.src
tic -x -o terminfo hv-own.src || { echo "FAIL: tic"; exit 1; }

fail() { echo "FAIL ($term): $*"; failures=$((failures + 1)); }
source "$(dirname "$0")/tmux_pane.sh"
# Waits until the dialog shows lines first to last of the 12 and no other.
wait_lines() {
  local shown
  for _ in $(seq 600); do
    shown="$(pane | grep -o 'Line [0-9][0-9]' | tr '\n' ' ')"
    [[ "$shown" == "$2" ]] && return 0
    sleep 0.1
  done
  fail "$1: expected lines [$2], the dialog shows [$shown]"
  return 1
}
# The path field's text (the row under the window's title), without its
# fill characters.
field() { pane | awk 'found { print; exit } /Enter Output Path/ { found = 1 }' | sed 's/^ *│ //; s/░*  │$//'; }
wait_field() {
  for _ in $(seq 600); do
    [[ "$(field)" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: the path field shows [$(field)], not [$1]"
  return 1
}

first5="Line 01 Line 02 Line 03 Line 04 Line 05 "
last5="Line 08 Line 09 Line 10 Line 11 Line 12 "
for term in tmux-256color xterm-256color hv-own; do
  rm -f bells
  tmux_ -u new-session -d -s hv -x 80 -y 25 \
    env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM="$term" \
    TERMINFO="$suite/terminfo" TERMINFO_DIRS="$suite/terminfo:/usr/share/terminfo:/lib/terminfo" \
    bash --norc --noprofile
  tmux_ set-hook -g alert-bell "run-shell 'echo bell >>\"$suite/bells\"'"
  tmux_ send-keys -t hv "cd '$suite' && PS1='$ ' && clear && '$exe'; echo EXIT=\$?" Enter
  wait_for "Data file not opened" || continue
  wait_lines "at first" "$first5" || continue

  if [[ "$term" == hv-own ]]; then
    tmux_ send-keys -t hv End
    wait_lines "End" "$last5"
    tmux_ send-keys -t hv -H 1b 5b 39 32 7e  # its own Home
    wait_lines "its own Home" "$first5"
    before="$(bells)"
    tmux_ send-keys -t hv -H 1b 5b 39 31 7e  # its own F1
    wait_bells $((before + 1)) "its own F1"
  else
    tmux_ send-keys -t hv End
    wait_lines "End" "$last5"
    tmux_ send-keys -t hv Home
    wait_lines "Home" "$first5"
    tmux_ send-keys -t hv PgDn
    wait_lines "PgDn" "Line 06 Line 07 Line 08 Line 09 Line 10 "
    tmux_ send-keys -t hv Up
    wait_lines "Up" "Line 05 Line 06 Line 07 Line 08 Line 09 "
    tmux_ send-keys -t hv PgUp
    wait_lines "PgUp" "$first5"
    # Each key the dialog knows and does nothing with rings once.
    n="$(bells)"
    for key in F1 F2 F3 F4 F5 F6 F7 F8 F10 IC DC; do
      tmux_ send-keys -t hv "$key"
      n=$((n + 1))
      wait_bells "$n" "$key" || break
    done
    wait_lines "after the function keys" "$first5"
  fi

  # F9: the device list; a text file, and its path edited.
  tmux_ send-keys -t hv F9
  wait_for "Output device" || continue
  tmux_ send-keys -t hv 3
  wait_for "Enter Output Path" || continue
  wait_field "REPORTS/" "the starting text"
  tmux_ send-keys -t hv End
  tmux_ send-keys -t hv -l abc
  wait_field "REPORTS/ABC" "typed"
  tmux_ send-keys -t hv M-BSpace  # Esc DEL
  wait_field "REPORTS/" "Alt-Backspace as Esc DEL"
  tmux_ send-keys -t hv End
  tmux_ send-keys -t hv -l xy
  wait_field "REPORTS/XY" "typed again"
  tmux_ send-keys -t hv -H 1b 08  # Esc BS
  wait_field "REPORTS/" "Alt-Backspace as Esc BS"
  # Esc leaves the path, then the list, as they were.
  tmux_ send-keys -t hv Escape
  wait_for "<Current Selection: LPT1:>" || continue
  tmux_ send-keys -t hv Escape
  wait_lines "back in the dialog" "$first5"
  tmux_ send-keys -t hv Escape
  wait_for "^EXIT=" || continue
done

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
