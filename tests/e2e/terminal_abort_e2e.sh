#!/usr/bin/env bash
# Esc on a real terminal (tmux) in the middle of a file's walk, with line
# workers: the export ends the file after the record it is on, as without
# them. The walk is held without a race: the export is stopped (SIGSTOP)
# once its temporary text file holds a few hundred lines, Esc is typed while
# it stands still, and it then goes on and finds the key.
# Usage: terminal_abort_e2e.sh HVEXPORT HVTOOL STOP_MID_WRITE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
exe="$(realpath "$1")" tool="$(realpath "$2")" stop_helper="$(realpath "$3")"
source "$(dirname "$0")/tmux_pane.sh"
tmux_scratch abort

cd "$suite" || exit 1
records=150000
"$tool" demo "$suite" --records "$records" --only HVDETAIL >/dev/null || { fail "hvtool demo"; exit 1; }
HV_SCREEN=headless "$exe" </dev/null >/dev/null 2>&1 || { fail "the headless export"; exit 1; }
mv DATA/HVDETAIL.TXT whole.txt

tmux_ -u new-session -d -s hv -x 80 -y 25 \
  env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
  HV_EXPORT_JOBS=8 bash --norc --noprofile
# Without job control the shell leaves its stopped child in the terminal's
# foreground, where it reads its keys again once it goes on.
# It starts stopped, and the helper lets it go on once it watches.
tmux_ send-keys -t hv "set +m; cd '$suite' && PS1='$ ' && clear && bash -c 'kill -STOP \$\$; exec \"\$0\"' '$exe'; echo EXIT=\$?" Enter
shell_pid="$(tmux_ display-message -p -t hv '#{pane_pid}')"
pid=""
for _ in $(seq 6000); do
  pid="$(pgrep -P "$shell_pid" | head -1)"
  [[ -n "$pid" ]] && grep -q '^State:.*(stopped)' "/proc/$pid/status" 2>/dev/null && break
  pid=""
  sleep 0.01
done
[[ -n "$pid" ]] || { fail "the export never started"; pane; exit 1; }
# Held with 256 KiB of lines written, the walk under way with records read
# and lines built ahead.
"$stop_helper" "$pid" "$(realpath DATA)/HVDETAIL.TXT.new-" 262144 60 >/dev/null ||
  { fail "the export was never held in the middle of its walk"; pane; exit 1; }
tmux_ send-keys -t hv Escape
sleep 0.3
kill -CONT "$pid"
wait_for "^EXIT=" || exit 1
pane | grep -q "^EXIT=0$" || fail "exit status: $(pane | grep '^EXIT=')"
cp DATA/HVDETAIL.TXT got.txt
lines="$(wc -l <got.txt)"
[[ "$lines" -gt 100 && "$lines" -lt $((records + 1)) ]] ||
  fail "Esc did not end the walk early: $lines lines of $((records + 1))"
cmp -s got.txt <(head -n "$lines" whole.txt) || fail "the lines before Esc differ from the whole file's"

[[ $failures -eq 0 ]] && echo "PASS" || exit 1
