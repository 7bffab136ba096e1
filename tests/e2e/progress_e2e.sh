#!/usr/bin/env bash
# hvtool's progress bar: on a terminal (tmux) demo, export, load and convert
# draw it
# on standard error and erase it at the end; with standard error not a
# terminal there is none, only the lines per file.
# Usage: progress_e2e.sh HVTOOL FIXTURES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$(realpath "$1")" fixtures="$(realpath "$2")"
source "$(dirname "$0")/tmux_pane.sh"
tmux_scratch progress
work="$suite"

tmux_ -u new-session -d -s hv -x 100 -y 30 \
  env -i PATH="$PATH" HOME="$work" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen bash --norc --noprofile
# Everything the programs write to the terminal, escape codes included.
tmux_ pipe-pane -t hv -o "cat >>'$work/terminal.log'"
run() {
  rm -f "$work/done"
  tmux_ send-keys -t hv "cd '$work' && $1; echo \$? >'$work/done'" Enter
  for _ in $(seq 600); do
    [[ -f "$work/done" ]] && return 0
    sleep 0.1
  done
  fail "[$1] did not end"
  return 1
}
run "'$tool' demo suite --records 30000 --only HVDETAIL --only HVSUBDTL --jobs 1 >demo.out" || exit 1
[[ $(cat "$work/done") == 0 ]] || fail "demo ended with $(cat "$work/done")"
grep -aq 'making the demo suite \[=*' "$work/terminal.log" || fail "no bar while the demo suite was made"
grep -aEq '[0-9,]+ of 60,000 records, [0-9,]+/s, [0-9]+:[0-9]{2} left' "$work/terminal.log" ||
  fail "the bar shows no records, rate and time left: $(tr '\r' '\n' <"$work/terminal.log" | grep -a making | tail -2)"
tmux_ capture-pane -p -t hv | grep -q 'making the demo suite' && fail "the bar was not erased"

: >"$work/terminal.log"
run "'$tool' export suite/DATA --format csv --jobs 1 >export.out" || exit 1
grep -aq 'exporting \[=*' "$work/terminal.log" || fail "no bar while exporting"
tmux_ capture-pane -p -t hv | grep -q 'exporting' && fail "the export's bar was not erased"

: >"$work/terminal.log"
run "'$tool' load suite/HV6CRET.FYL HVDETAIL copy.dat suite/DATA/HVDETAIL.TXT >load.out 2>&1; '$tool' export suite/DATA --output . >/dev/null; '$tool' load suite/HV6CRET.FYL HVDETAIL copy.dat HVDETAIL.TXT >load.out" || exit 1
grep -aq 'loading \[=*' "$work/terminal.log" || fail "no bar while loading"

: >"$work/terminal.log"
run "'$tool' convert '$fixtures/WCCACMS2.DAT' converted.dat >convert.out" || exit 1
grep -aEq 'converting \[=* *\] [0-9,]+ of 7,639 records' "$work/terminal.log" || fail "no bar while converting"
tmux_ capture-pane -p -t hv | grep -q 'converting' && fail "the convert's bar was not erased"

# Not a terminal: no bar, one line per file.
(cd "$work" && "$tool" export suite/DATA --format tsv --jobs 2 >out 2>err) || fail "export: $(cat "$work/err")"
[[ ! -s "$work/err" ]] || fail "standard error not a terminal still got: $(cat -A "$work/err" | head -3)"
[[ $(grep -c ' records to ' "$work/out") == 2 ]] || fail "lines per file: $(cat "$work/out")"
(cd "$work" && rm -rf quiet && "$tool" demo quiet --records 5000 --only RATES >out 2>err) || fail "demo"
[[ ! -s "$work/err" ]] || fail "demo wrote to standard error: $(cat -A "$work/err" | head -3)"

exit $((failures > 0))
