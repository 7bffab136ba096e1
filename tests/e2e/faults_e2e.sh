#!/usr/bin/env bash
# hvexport against real faults, headless, on a suite made by `hvtool demo`:
# each case makes one fault happen for real and then checks what the user
# was told, the exit status and what is left on disk (data files unchanged
# by hash, earlier text files intact, the error report's line).
# Usage: faults_e2e.sh HVTOOL HVEXPORT CASE HOLD_LOCK STOP_MID_WRITE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3" hold_lock="${4:-}" stop_helper="${5:-}"

source "$(dirname "$0")/suite_checks.sh"
suite_scratch faults --others
# Runs hvexport headless; sets status and err.
run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err" 7>&-
  status=$?
  err="$(cat "$suite/err")"
}
# Starts hold_lock on a file, its standard input a pipe kept open on fd 7;
# closing fd 7 releases the lock.
hold() {
  mkfifo "$suite/lock.in"
  "$hold_lock" "$1" <"$suite/lock.in" >"$suite/lock.out" 2>&1 7>&- &
  helpers+=($!)
  exec 7>"$suite/lock.in"
  wait_for_text "$suite/lock.out" locked || exit 1
}
# Starts hvexport headless in the background (job control on, so that
# SIGINT is not ignored in it); its pid in exe_pid. With "stopped" as its
# argument it starts stopped, for hold_mid_write.
start() {
  local how=()
  [[ "${1:-}" == stopped ]] && how=("${stopped[@]}")
  set -m
  "${how[@]}" "$exe" </dev/null >"$suite/out" 2>"$suite/err" 7>&- 9>&- &
  exe_pid=$!
  set +m
  helpers+=("$exe_pid")
}
finish() {
  wait_for_end "$exe_pid"
  err="$(cat "$suite/err")"
}
# Sends a signal while HVDETAIL.TXT is being written: the export is held
# (stopped) in the middle of its walk when the signal comes, and sees it at
# its next record once it goes on.
signal_mid_walk() {
  local sig="$1"
  hold_mid_write "$exe_pid" DATA/HVDETAIL.TXT || return 1
  kill "-$sig" "$exe_pid"
  kill -CONT "$exe_pid"
}
# The signal cases: a complete HVDETAIL.TXT first, then a run ended by the
# signal in the middle of the next export of it.
signal_case() {
  local sig="$1" number="$2"
  demo 20000 HVDETAIL
  run
  expect_eq "$status" 0 "the first, complete run"
  cp DATA/HVDETAIL.TXT earlier.txt
  hashes before
  start stopped
  signal_mid_walk "$sig"
  finish
  expect_eq "$status" $((128 + number)) "exit status after SIG$sig"
  has "hvexport: stopped by SIG$sig while writing DATA/HVDETAIL.TXT; DATA/HVDETAIL.TXT is left as it was; recorded in DATA/VOKERROR.DAT"
  earlier_text_kept HVDETAIL
  reported_once $((128 + number)) "SIG$sig while writing DATA/HVDETAIL.TXT"
  same_hashes before
}

hashes() { (cd DATA && sha256sum -- *.DAT) >"$suite/$1.sum"; }
same_hashes() { (cd DATA && sha256sum -c --quiet "$suite/$1.sum") || fail "a data file changed"; }

case "$case" in
  damaged-page)
    # A page in the middle of METERS.DAT's records overwritten: the walk
    # fails part way with status 2.
    demo 3000 METERS RATES
    run
    cp DATA/METERS.TXT earlier.txt
    printf '\xff%.0s' $(seq 100) | dd of=DATA/METERS.DAT bs=1 seek=$((19 * 16384)) conv=notrunc 2>/dev/null
    hashes before
    run
    expect_eq "$status" 1 "exit status"
    has $'Record Manager Error\nKey: '
    has $'File: METERS.DAT\nOperation: 6\nStatus: 2\n'
    grep -qE '^hvexport: DATA/METERS.DAT: 3000 records, the walk stopped at status 2 after [0-9]+ lines \([0-9]+ records not written\); DATA/METERS.TXT is left as it was; hvtool salvage DATA/METERS.DAT --output SAVED/METERS.DAT saves its readable records$' err ||
      fail "no summary of the failed walk: $(grep METERS err)"
    has "hvexport: DATA/RATES.DAT: 3000 records, 3000 lines written to DATA/RATES.TXT"
    earlier_text_kept METERS
    reported_once 251 "reading DATA/METERS.DAT"
    expect_eq "$(report_field 13)" " 2" "report status"
    same_hashes before
    # The way the summary gives: every record but those of the damaged page.
    "$tool" salvage DATA/METERS.DAT --output SAVED/METERS.DAT >salvage.out 2>salvage.err
    expect_eq "$?" 1 "hvtool salvage's exit status"
    saved=$(sed -n 's/^records recovered: //p' SAVED/METERS.DAT.salvage.txt)
    lines=$(grep -oE 'after [0-9]+ lines' err | grep -oE '[0-9]+')
    [[ "$saved" -gt "$lines" && "$saved" -lt 3000 ]] || fail "salvage saved $saved records: $(cat salvage.err)"
    "$tool" count SAVED/METERS.DAT | grep -q "$saved" || fail "the saved file: $("$tool" count SAVED/METERS.DAT)"
    same_hashes before
    ;;
  damaged-page-early-end)
    # The first or the last leaf page of the table behind METERS.DAT's key 0
    # overwritten: the record manager finds the end of the file too soon and
    # the walk reaches what looks like the end of its range with most
    # records missing. Key 0 has no null segment, so that is a failure too,
    # for hvtool export as well.
    command -v sqlite3 >/dev/null || { fail "the sqlite3 shell is needed for this test"; exit 1; }
    demo 3000 METERS RATES
    run
    cp DATA/METERS.TXT earlier.txt
    cp DATA/METERS.DAT meters.orig
    pagesize=$(sqlite3 meters.orig "pragma page_size")
    leaves=$(sqlite3 meters.orig "select min(pageno), max(pageno) from dbstat where name = 'k0' and pagetype = 'leaf'")
    for page in ${leaves//|/ }; do
      cp meters.orig DATA/METERS.DAT
      rm -f DATA/VOKERROR.DAT
      printf '\xff%.0s' $(seq 100) | dd of=DATA/METERS.DAT bs=1 seek=$(((page - 1) * pagesize)) conv=notrunc 2>/dev/null
      hashes before
      run
      expect_eq "$status" 1 "exit status, page $page"
      has $'Record Manager Error\nKey: '
      has $'File: METERS.DAT\n'
      has $'Status: 9\n'
      grep -qE '^hvexport: DATA/METERS.DAT: 3000 records, the record manager ended the walk after [0-9]+ lines? \([0-9]+ records not written, although key 0 leaves no record out\); DATA/METERS.TXT is left as it was; hvtool salvage DATA/METERS.DAT --output SAVED/METERS.DAT saves its readable records$' err ||
        fail "page $page: no summary of the walk that ended early: $(grep METERS err)"
      grep -qF "not in key 0" err && fail "page $page: blamed on null keys: $(grep METERS err)"
      has "hvexport: DATA/RATES.DAT: 3000 records, 3000 lines written to DATA/RATES.TXT"
      earlier_text_kept METERS "page $page"
      reported_once 251 "reading DATA/METERS.DAT" "page $page"
      expect_eq "$(report_field 13)" " 9" "report status, page $page"
      # hvtool export says the same of it.
      mkdir -p tooltxt
      "$tool" export DATA/METERS.DAT --output tooltxt >tool.out 2>tool.err
      expect_eq "$?" 1 "hvtool export's exit status, page $page"
      grep -qE "^hvtool: export: DATA/METERS.DAT not exported completely: reading stopped after [0-9]+ of 3000 records \(status 9\); hvtool salvage DATA/METERS.DAT --output SAVED/METERS.DAT saves its readable records$" tool.err ||
        fail "page $page: hvtool export: $(cat tool.err)"
      [[ ! -e tooltxt/METERS.TXT ]] || fail "page $page: hvtool export left a METERS.TXT"
      same_hashes before
    done
    ;;
  lock-held)
    # Another program holds METERS.DAT locked for longer than the wait.
    demo 3000 METERS
    run
    cp DATA/METERS.TXT earlier.txt
    hashes before
    hold DATA/METERS.DAT
    HV_LOCK_WAIT=1 run
    exec 7>&-
    expect_eq "$status" 1 "exit status"
    has "hvexport: DATA/METERS.DAT is locked by another program; waiting up to 1 s"
    has "hvexport: DATA/METERS.DAT: still locked after"
    has $'File Open Error\nFile: METERS.DAT\nOperation: 0\nStatus: 85\n'
    has "hvexport: error 250 (data file cannot be opened) at line "
    has ", opening DATA/METERS.DAT, recorded in DATA/VOKERROR.DAT"
    cmp -s DATA/METERS.TXT earlier.txt || fail "the earlier METERS.TXT was changed"
    expect_eq "$(report_lines)" 1 "report lines"
    expect_eq "$(report_field 9)" " 250" "report error number"
    expect_eq "$(report_field 11)" "" "report ErrorContext of 250"
    expect_eq "$(report_field 13)" " 85" "report status"
    wait_for_text "$suite/lock.out" released
    same_hashes before
    ;;
  lock-released)
    # The lock is released while the export waits: it goes on and completes.
    demo 3000 METERS
    hashes before
    hold DATA/METERS.DAT
    HV_LOCK_WAIT=60 start
    wait_for_text "$suite/err" "hvexport: DATA/METERS.DAT is locked by another program; waiting up to 60 s"
    exec 7>&-
    finish
    expect_eq "$status" 0 "exit status"
    has "hvexport: DATA/METERS.DAT: the lock came free after"
    has "hvexport: DATA/METERS.DAT: 3000 records, 3000 lines written to DATA/METERS.TXT"
    expect_eq "$(wc -l <DATA/METERS.TXT)" 3001 "lines of METERS.TXT"
    [[ ! -e DATA/VOKERROR.DAT ]] || fail "an error report was written: $(cat DATA/VOKERROR.DAT)"
    same_hashes before
    ;;
  signal-tmux)
    # The same on a terminal: the terminal comes back as the shell had it.
    command -v tmux >/dev/null || { fail "tmux is needed for this test"; exit 1; }
    demo 20000 HVDETAIL
    run
    cp DATA/HVDETAIL.TXT earlier.txt
    hashes before
    # The terminal's server, on a socket in this test's own folder.
    tmux_() { tmux -S "$suite/tmux.socket" -f /dev/null "$@"; }
    trap 'tmux_ kill-server 2>/dev/null; suite_cleanup' EXIT
    tmux_ -u new-session -d -s hv -x 80 -y 25 \
      env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
      bash --norc --noprofile 9>&-
    tmux_ send-keys -t hv "set +m; cd '$suite' && PS1='$ ' && stty -a >before.stty && clear && bash -c 'kill -STOP \$\$; exec \"\$0\"' '$exe'; echo EXIT=\$?; stty -a >after.stty" Enter
    shell_pid="$(tmux_ display-message -p -t hv '#{pane_pid}')"
    exe_pid=""
    for _ in $(seq 6000); do
      exe_pid="$(pgrep -P "$shell_pid" | head -1)"
      [[ -n "$exe_pid" ]] && break
      sleep 0.01
    done
    [[ -n "$exe_pid" ]] || { fail "hvexport is not running under the shell"; exit 1; }
    signal_mid_walk TERM || exit 1
    for _ in $(seq 6000); do
      tmux_ capture-pane -p -t hv | grep -q "^EXIT=" && [[ -s after.stty ]] && break
      sleep 0.01
    done
    pane="$(tmux_ capture-pane -p -t hv)"
    grep -q "^EXIT=143$" <<<"$pane" || fail "no EXIT=143 on the terminal: $pane"
    grep -qF "hvexport: stopped by SIGTERM while writing DATA/HVDETAIL.TXT" <<<"$pane" ||
      fail "the stop line is not on the terminal: $pane"
    cmp -s before.stty after.stty || fail "stty -a changed: $(diff before.stty after.stty)"
    earlier_text_kept HVDETAIL
    expect_eq "$(report_field 11)" "SIGTERM while writing DATA/HVDETAIL.TXT" "report ErrorContext"
    same_hashes before
    ;;
  full-disk)
    # DATA on a small tmpfs that the text file fills: the temporary file is
    # removed, the report line is written and names the file.
    [[ $(id -u) == 0 ]] || { echo "SKIP: mounting a tmpfs needs root"; exit 77; }
    demo 300 METERS
    run
    cp DATA/METERS.TXT earlier.txt
    mkdir disk
    mount -t tmpfs -o size=256k tmpfs disk || { fail "cannot mount a tmpfs"; exit 1; }
    mounted+=("$suite/disk")
    cp DATA/* disk/ && rm -rf DATA && ln -s disk DATA
    hashes before
    # Leave about 4 KiB free: less than the text file needs.
    free=$(( $(stat -f -c '%a*%S' disk/) ))
    head -c $((free - 4096)) /dev/zero >disk/FILLER 2>/dev/null
    run
    expect_eq "$status" 1 "exit status"
    has "Error Number:  61"
    has ", writing DATA/METERS.TXT, recorded in DATA/VOKERROR.DAT"
    earlier_text_kept METERS
    reported_once 61 "writing DATA/METERS.TXT"
    same_hashes before
    ;;
  size-limit)
    # A file-size limit: the program itself ignores SIGXFSZ, so the write
    # fails with 61 instead of the process dying.
    demo 300 METERS
    run
    cp DATA/METERS.TXT earlier.txt
    (ulimit -f 4; "$exe" </dev/null >"$suite/out" 2>"$suite/err")
    status=$?
    expect_eq "$status" 1 "exit status"
    has ", writing DATA/METERS.TXT, recorded in DATA/VOKERROR.DAT"
    earlier_text_kept METERS
    expect_eq "$(report_field 9)" " 61" "report error number"
    ;;
  stderr-closed)
    # Standard error read by a program that stops after one line: the run
    # goes on without it and writes every text file.
    demo 300 METERS RATES
    "$exe" </dev/null 2>&1 >/dev/null | head -1 >/dev/null
    status=${PIPESTATUS[0]}
    expect_eq "$status" 0 "exit status"
    expect_eq "$(wc -l <DATA/METERS.TXT)" 301 "lines of METERS.TXT"
    expect_eq "$(wc -l <DATA/RATES.TXT)" 301 "lines of RATES.TXT"
    ;;
  missing-data-dir)
    demo 10 METERS
    rm -rf DATA
    run
    expect_eq "$status" 1 "exit status"
    has "hvexport: the data directory DATA/ does not exist; nothing was exported"
    ;;
  unreadable-data-dir)
    # A data directory that is there but cannot be listed: said plainly,
    # nothing opened, exit status 1. Permissions do not stop root, so the
    # run then goes as an unprivileged user.
    demo 10 METERS
    as_user=()
    if [[ $(id -u) == 0 ]]; then
      id nobody >/dev/null 2>&1 || { fail "no unprivileged user to run as"; exit 1; }
      chmod -R o+rX "$suite" && chmod o+w "$suite"
      as_user=(runuser -u nobody -- "$(reachable_copy "$exe" "$suite")")
    else
      as_user=("$exe")
    fi
    chmod 000 DATA
    "${as_user[@]}" </dev/null >"$suite/out" 2>"$suite/err" 7>&-
    status=$?
    chmod 755 DATA
    expect_eq "$status" 1 "exit status, DATA/ unreadable"
    expect_eq "$(cat "$suite/err")" \
      "hvexport: the data directory DATA/ cannot be read (Permission denied); nothing was exported" \
      "standard error, DATA/ unreadable"
    [[ ! -e DATA/METERS.TXT ]] || fail "METERS.TXT was written"
    # A file where the directory should be.
    rm -rf DATA
    echo "not a directory" >DATA
    run
    expect_eq "$status" 1 "exit status, DATA a file"
    expect_eq "$err" \
      "hvexport: the data directory DATA/ is not a directory (a regular file); nothing was exported" \
      "standard error, DATA a file"
    expect_eq "$(cat DATA)" "not a directory" "the file in place of DATA"
    ;;
  not-regular)
    # Known names that are a directory, a FIFO and a looping link: each is
    # named, none is opened (the FIFO would hang the run), the rest exported.
    demo 10 METERS RATES ACCOUNTS PROPERTY
    rm DATA/METERS.DAT DATA/ACCOUNTS.DAT DATA/PROPERTY.DAT
    mkdir DATA/METERS.DAT
    mkfifo DATA/ACCOUNTS.DAT
    ln -s PROPERTY.DAT DATA/PROPERTY.DAT
    timeout 60 "$exe" </dev/null >"$suite/out" 2>"$suite/err"
    status=$?
    expect_eq "$status" 0 "exit status with RATES exported"
    has "hvexport: DATA/METERS.DAT: not exported, not a regular file (a directory)"
    has "hvexport: DATA/ACCOUNTS.DAT: not exported, not a regular file (a FIFO)"
    has "hvexport: DATA/PROPERTY.DAT: not exported, not a regular file (a looping link)"
    expect_eq "$(wc -l <DATA/RATES.TXT)" 11 "lines of RATES.TXT"
    for n in METERS ACCOUNTS PROPERTY; do
      [[ ! -e DATA/$n.TXT ]] || fail "DATA/$n.TXT was written"
    done
    # With nothing left to export, the run failed.
    rm DATA/RATES.DAT
    timeout 60 "$exe" </dev/null >"$suite/out" 2>"$suite/err"
    status=$?
    expect_eq "$status" 1 "exit status with nothing exported"
    has "hvexport: DATA/ACCOUNTS.DAT: not exported, not a regular file (a FIFO)"
    grep -qF "no known data file" "$suite/err" && fail "said no known data file: $(cat "$suite/err")"
    expect_eq "$(grep -c 'not a regular file' "$suite/err")" 3 "lines naming no regular file"
    ;;
  missing-dictionary)
    # No dictionary: named once with its full path, then each file passed
    # over as before.
    demo 10 METERS RATES
    rm HV6CRET.FYL
    run
    has "hvexport: the dictionary $(pwd -P)/HV6CRET.FYL does not exist; no data file can be exported"
    expect_eq "$(grep -c 'the dictionary' "$suite/err")" 1 "lines naming the dictionary"
    has "hvexport: DATA/METERS.DAT: not exported, no usable definition in HV6CRET.FYL"
    has "hvexport: DATA/RATES.DAT: not exported, no usable definition in HV6CRET.FYL"
    expect_eq "$status" 1 "exit status with nothing exported"
    ;;
  closing-lines-tmux)
    # On a terminal the lines of a run that could export nothing come once
    # the terminal is the shell's again, and the run fails.
    command -v tmux >/dev/null || { fail "tmux is needed for this test"; exit 1; }
    demo 10 METERS RATES
    tmux_() { tmux -S "$suite/tmux.socket" -f /dev/null "$@"; }
    trap 'tmux_ kill-server 2>/dev/null; suite_cleanup' EXIT
    tmux_ -u new-session -d -s hv -x 80 -y 25 \
      env -i PATH="$PATH" HOME="$suite" HISTFILE=/dev/null LANG=C.UTF-8 TERM=screen \
      bash --norc --noprofile
    # Runs the export in the pane, pressing Esc at every dialog, until the
    # shell prompt is back; the pane (wrapped lines joined) then in pane_text.
    # Each run's status line is marked with its number, so that an earlier
    # run's, still on the screen, is never taken for it.
    runs=0
    in_pane() {
      runs=$((runs + 1))
      tmux_ send-keys -t hv "clear; cd '$suite' && PS1='$ ' && '$exe'; echo RUN$runs EXIT=\$?" Enter
      for _ in $(seq 600); do
        pane_text="$(tmux_ capture-pane -p -J -t hv)"
        grep -q "^RUN$runs EXIT=" <<<"$pane_text" && return 0
        grep -q "<ESC>" <<<"$pane_text" && tmux_ send-keys -t hv Escape
        sleep 0.1
      done
      fail "the export never ended: $pane_text"
    }
    mv HV6CRET.FYL dictionary.keep
    in_pane
    grep -q "^RUN1 EXIT=1$" <<<"$pane_text" || fail "no EXIT=1 without the dictionary: $pane_text"
    grep -qF "hvexport: the dictionary $(pwd -P)/HV6CRET.FYL does not exist; no data file can be exported" <<<"$pane_text" ||
      fail "the missing dictionary is not named on the terminal: $pane_text"
    mv dictionary.keep HV6CRET.FYL
    mv DATA data.keep
    echo "not a directory" >DATA
    in_pane
    grep -q "^RUN2 EXIT=1$" <<<"$pane_text" || fail "no EXIT=1 with a file for DATA: $pane_text"
    grep -qF "hvexport: the data directory DATA/ is not a directory (a regular file); nothing was exported" <<<"$pane_text" ||
      fail "the data directory is not named on the terminal: $pane_text"
    ;;
  signal-term) signal_case TERM 15 ;;
  signal-int) signal_case INT 2 ;;
  signal-hup) signal_case HUP 1 ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
