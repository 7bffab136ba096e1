#!/usr/bin/env bash
# Esc on a real terminal (tmux) in the middle of a file's walk, with line
# workers: the export ends the file after the record it is on, as without
# them. The walk is held without a race: the temporary text file is a pipe,
# held open here at both ends, so the export's writes stop once it is full
# (a few hundred lines in); Esc is typed in the middle of the walk, and the
# pipe is then drained.
# Usage: terminal_abort_e2e.sh HVEXPORT HVTOOL
set -uo pipefail
exe="$(realpath "$1")" tool="$(realpath "$2")"
command -v tmux >/dev/null || { echo "FAIL: tmux is needed for this test"; exit 1; }

suite="$(mktemp -d "${TMPDIR:-/tmp}/hv-abort-XXXXXX")"
tmux_() { tmux -S "$suite/tmux.socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$suite"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$(dirname "$0")/tmux_pane.sh"

cd "$suite" || exit 1
records=150000
"$tool" demo "$suite" --records "$records" --only HVDETAIL >/dev/null || { fail "hvtool demo"; exit 1; }
HV_SCREEN=headless "$exe" </dev/null >/dev/null 2>&1 || { fail "the headless export"; exit 1; }
mv DATA/HVDETAIL.TXT whole.txt

mkfifo DATA/HVDETAIL.TXT.new || { fail "cannot make the pipe"; exit 1; }
exec 9<>DATA/HVDETAIL.TXT.new
# The terminal's server would hold the pipe open for as long as it runs.
tmux_ -u new-session -d -s hv -x 80 -y 25 \
  env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
  HV_EXPORT_JOBS=8 bash --norc --noprofile 9>&-
tmux_ send-keys -t hv "cd '$suite' && PS1='$ ' && clear && '$exe'; echo EXIT=\$?" Enter
# The export holds the pipe open, its walk under way.
shell_pid="$(tmux_ display-message -p -t hv '#{pane_pid}')"
held=0
for _ in $(seq 6000); do
  pid="$(pgrep -P "$shell_pid" | head -1)"
  if [[ -n "$pid" && "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$exe" ]] &&
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF HVDETAIL.TXT.new; then
    held=1
    break
  fi
  sleep 0.01
done
[[ $held == 1 ]] || { fail "the export never opened its pipe"; pane; exit 1; }
# Its main thread waits in a write to the full pipe: the walk is under way,
# with records read and lines built ahead.
fd="$(ls -l "/proc/$pid/fd" | awk '/HVDETAIL\.TXT\.new/ {print $9}')"
waiting=0
for _ in $(seq 6000); do
  read -r call first _ <"/proc/$pid/syscall" 2>/dev/null
  [[ "$call" == 1 && $((first)) == "$fd" ]] && { waiting=1; break; }
  sleep 0.01
done
[[ $waiting == 1 ]] || { fail "the export never waited on its pipe"; exit 1; }
tmux_ send-keys -t hv Escape
wait_keys_queued || exit 1
cat <DATA/HVDETAIL.TXT.new >got.txt 9>&- &
reader=$!
exec 9>&-
wait_for "^EXIT=" || exit 1
wait "$reader"
pane | grep -q "^EXIT=0$" || fail "exit status: $(pane | grep '^EXIT=')"
lines="$(wc -l <got.txt)"
[[ "$lines" -gt 100 && "$lines" -lt $((records + 1)) ]] ||
  fail "Esc did not end the walk early: $lines lines of $((records + 1))"
cmp -s got.txt <(head -n "$lines" whole.txt) || fail "the lines before Esc differ from the whole file's"

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
