#!/usr/bin/env bash
# The outputs of hvexport and hvtool against others who share the directory:
# links and directories planted where the temporary file of a text file
# would go, two exports at once, a signal to one of them, the leftover of a
# run that was killed outright, and hvtool stopped by a signal in the middle
# of an output. Each case checks what the user was told, the exit status and
# what is left on disk (files others made untouched, earlier outputs intact,
# no temporary or side file left behind).
# Usage: outputs_e2e.sh HVTOOL HVEXPORT CASE STOP_MID_WRITE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3" stop_helper="$4"

source "$(dirname "$0")/suite_checks.sh"
suite_scratch outputs
run() {
  "$exe" </dev/null >"$suite/stdout" 2>"$suite/err"
  status=$?
}
# Starts a program stopped in the background, its standard error in err;
# its pid in pid. Job control on, so that SIGINT is not ignored in it.
start() {
  set -m
  "${stopped[@]}" "$@" </dev/null >"$suite/stdout" 2>"$suite/err" &
  pid=$!
  set +m
  helpers+=("$pid")
}
finish() {
  wait_for_end "$pid"
}
# Sends signal $1 to the held program, lets it go on and waits for its end.
signal_held() {
  kill "-$1" "$pid"
  kill -CONT "$pid"
  finish
}
# Every file of a directory with its bytes' hash, links as links.
listing() {
  (cd "$1" && for f in $(ls -A); do
    if [[ -L "$f" ]]; then echo "$f -> $(readlink "$f")"
    elif [[ -d "$f" ]]; then echo "$f/"
    else echo "$f $(sha256sum <"$f" | cut -c1-16)"; fi
  done)
}
# No file of the pattern is left in the directory $1.
none_left() {
  local left
  left="$(cd "$1" && ls -d -- $2 2>/dev/null)"
  [[ -z "$left" ]] || fail "left behind in $1: $left"
}

# A thing planted at NAME.TXT.new by someone else: the export writes its
# text file beside it, leaves it as it was, and a file it points to is
# never written.
planted_case() {
  local plant="$1"
  demo 300 METERS
  run
  expect_eq "$status" 0 "the first export"
  cp DATA/METERS.TXT expected.txt
  echo "the user's own file" >victim
  case "$plant" in
    symlink) ln -s "$suite/victim" DATA/METERS.TXT.new ;;
    hardlink) ln victim DATA/METERS.TXT.new ;;
    directory) mkdir DATA/METERS.TXT.new ;;
  esac
  listing DATA | grep -v '^METERS.TXT ' >planted.before
  run
  expect_eq "$status" 0 "exit status with a $plant at METERS.TXT.new"
  has "hvexport: DATA/METERS.DAT: 300 records, 300 lines written to DATA/METERS.TXT"
  expect_eq "$(cat victim)" "the user's own file" "the file the $plant names"
  [[ -f DATA/METERS.TXT && ! -L DATA/METERS.TXT ]] || fail "METERS.TXT is not a file of its own"
  cmp -s DATA/METERS.TXT expected.txt || fail "METERS.TXT is not the export"
  listing DATA | grep -v '^METERS.TXT ' >planted.after
  cmp -s planted.before planted.after ||
    fail "the directory changed: $(diff planted.before planted.after)"
  [[ ! -e DATA/VOKERROR.DAT ]] || fail "an error was reported: $(cat DATA/VOKERROR.DAT)"
}

# The first export of DATA/HVDETAIL.TXT, complete, kept as earlier.txt.
complete_first() {
  demo 20000 HVDETAIL
  run
  expect_eq "$status" 0 "the first, complete run"
  cp DATA/HVDETAIL.TXT earlier.txt
}

# hvtool export of DATA/HVDETAIL.DAT into out/ in a format, complete, kept as
# earlier.FORMAT.
tool_first() {
  local format="$1" output="${2:-out}"
  demo 20000 HVDETAIL
  mkdir -p out
  "$tool" export DATA/HVDETAIL.DAT --format "$format" --output "$output" >tool.out 2>&1 ||
    fail "the first hvtool export: $(cat tool.out)"
}

case "$case" in
  symlink-at-new) planted_case symlink ;;
  hardlink-at-new) planted_case hardlink ;;
  directory-at-new) planted_case directory ;;
  directory-at-text)
    # The text file's own name taken by a directory: named as one.
    demo 300 METERS
    mkdir DATA/METERS.TXT
    run
    expect_eq "$status" 1 "exit status"
    has ", creating DATA/METERS.TXT (a directory), recorded in DATA/VOKERROR.DAT"
    reported_once 70 "creating DATA/METERS.TXT (a directory)"
    [[ -d DATA/METERS.TXT ]] || fail "the directory is gone"
    no_temporary_files METERS
    ;;
  two-exports)
    # A second export while the first is in the middle of HVDETAIL: refused,
    # naming the first, nothing touched; the first then ends well.
    complete_first
    start "$exe"
    first="$pid"
    hold_mid_write "$first" DATA/HVDETAIL.TXT 1 .new || exit 1
    listing DATA >two.before
    run
    expect_eq "$status" 1 "exit status of the second export"
    has "hvexport: another export of DATA/ is running (process $first); nothing was exported"
    listing DATA >two.after
    cmp -s two.before two.after || fail "the second export changed DATA: $(diff two.before two.after)"
    pid="$first"
    kill -CONT "$pid"
    finish
    expect_eq "$status" 0 "exit status of the first export"
    has "hvexport: DATA/HVDETAIL.DAT: 20000 records, 20000 lines written to DATA/HVDETAIL.TXT"
    cmp -s DATA/HVDETAIL.TXT earlier.txt || fail "the first export's text differs"
    no_temporary_files HVDETAIL
    [[ ! -e DATA/VOKERROR.DAT ]] || fail "an error was reported: $(cat DATA/VOKERROR.DAT)"
    ;;
  term-one-of-two)
    # SIGTERM to the first of two: its own temporary file goes, the earlier
    # text stays; the next export then runs.
    complete_first
    start "$exe"
    first="$pid"
    hold_mid_write "$first" DATA/HVDETAIL.TXT 1 .new || exit 1
    run
    expect_eq "$status" 1 "exit status of the second export"
    pid="$first"
    signal_held TERM
    expect_eq "$status" 143 "exit status of the first export"
    has "hvexport: stopped by SIGTERM while writing DATA/HVDETAIL.TXT"
    earlier_text_kept HVDETAIL
    run
    expect_eq "$status" 0 "exit status of the next export"
    cmp -s DATA/HVDETAIL.TXT earlier.txt || fail "the next export's text differs"
    no_temporary_files HVDETAIL
    ;;
  leftover)
    # A run killed outright leaves its temporary file; the next run removes
    # it, and leaves one whose process still runs. The same for hvtool.
    complete_first
    start "$exe"
    hold_mid_write "$pid" DATA/HVDETAIL.TXT 1 .new || exit 1
    kill -9 "$pid"
    finish
    killed="$(cat held.path)"
    [[ -f "$killed" ]] || fail "the killed run left no temporary file"
    sleep 30 &
    live=$!
    helpers+=("$live")
    echo "a live run's lines" >"DATA/HVDETAIL.TXT.new-$live-abcdefgh"
    run
    expect_eq "$status" 0 "exit status of the next run"
    [[ ! -e "$killed" ]] || fail "the killed run's temporary file is still there"
    expect_eq "$(cat "DATA/HVDETAIL.TXT.new-$live-abcdefgh")" "a live run's lines" "a live run's file"
    mkdir -p out
    start "$tool" export DATA/HVDETAIL.DAT --format sql --output out
    hold_mid_write "$pid" out/HVDETAIL.SQL 1 "" || exit 1
    kill -9 "$pid"
    finish
    [[ -n "$(ls out)" ]] || fail "the killed hvtool left nothing"
    "$tool" export DATA/HVDETAIL.DAT --format sql --output out >tool.out 2>&1 ||
      fail "the next hvtool export: $(cat tool.out)"
    expect_eq "$(ls out)" "HVDETAIL.SQL" "what is in out/ after the next hvtool export"
    ;;
  tool-interrupted-sql)
    # hvtool export stopped by SIGINT in the middle of an SQL file: the
    # earlier file stays, nothing partial is left, a line names the signal.
    tool_first sql
    cp out/HVDETAIL.SQL earlier.sql
    start "$tool" export DATA/HVDETAIL.DAT --format sql --output out
    hold_mid_write "$pid" out/HVDETAIL.SQL 1 "" || exit 1
    signal_held INT
    expect_eq "$status" 130 "exit status after SIGINT"
    has "hvtool: export: stopped by SIGINT; not complete: out/HVDETAIL.SQL"
    cmp -s out/HVDETAIL.SQL earlier.sql || fail "the earlier SQL file was changed"
    expect_eq "$(ls out)" "HVDETAIL.SQL" "what is in out/"
    ;;
  tool-interrupted-sqlite)
    # hvtool export stopped by SIGINT in the middle of a new database: no
    # database and no journal are left; into an existing one: it is as it
    # was, without a journal.
    demo 20000 HVDETAIL
    mkdir -p out
    start "$tool" export DATA/HVDETAIL.DAT --format sqlite --output out/new.sqlite
    hold_mid_write "$pid" out/new.sqlite 1 "" || exit 1
    signal_held INT
    expect_eq "$status" 130 "exit status after SIGINT (new database)"
    has "hvtool: export: stopped by SIGINT; not complete: out/new.sqlite"
    none_left out '*'
    "$tool" export DATA/HVDETAIL.DAT --format sqlite --output out/old.sqlite >tool.out 2>&1 ||
      fail "the first export into old.sqlite: $(cat tool.out)"
    before="$(sqlite3 out/old.sqlite .dump | sha256sum)"
    start "$tool" export DATA/HVDETAIL.DAT --format sqlite --output out/old.sqlite
    hold_mid_write "$pid" out/old.sqlite 1 "" || exit 1
    signal_held TERM
    expect_eq "$status" 143 "exit status after SIGTERM (existing database)"
    expect_eq "$(ls out)" "old.sqlite" "what is in out/"
    expect_eq "$(sqlite3 out/old.sqlite .dump | sha256sum)" "$before" "the existing database"
    ;;
  tool-interrupted-load)
    # hvtool load into a new data file stopped by SIGHUP: no data file, no
    # journal or log is left.
    demo 20000 HVDETAIL
    run
    cp DATA/HVDETAIL.TXT input.txt
    start "$tool" load HV6CRET.FYL HVDETAIL DATA/NEW.DAT input.txt
    hold_mid_write "$pid" DATA/NEW.DAT 1 "" || exit 1
    signal_held HUP
    expect_eq "$status" 129 "exit status after SIGHUP"
    has "hvtool: load: stopped by SIGHUP; not complete: DATA/NEW.DAT"
    none_left DATA 'NEW.DAT*'
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
