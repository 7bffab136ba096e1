#!/usr/bin/env bash
# Snapshots and read-only data files, with real processes, on a suite made by
# `hvtool demo`: another program writing while hvexport walks a file, data
# files on a read-only medium, and interrupted writes (a journal or a log
# left behind) on files that may only be read. Each case checks what the
# user was told, the exit status and what is left on disk (text files, data
# files by hash, the error report's line, no side files left behind).
# Usage: [HELD_JOBS=N] snapshot_e2e.sh HVTOOL HVEXPORT CASE STOP_MID_WRITE
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3" stop_helper="${4:-}"

source "$(dirname "$0")/suite_checks.sh"
suite_scratch snapshot --others
need_root() { [[ $(id -u) == 0 ]] || { echo "SKIP: mounting needs root"; exit 77; }; }
run() {
  "$exe" </dev/null >"$suite/out" 2>"$suite/err"
  status=$?
}
# The data files of a directory (every file but text files, the report and
# the export's lock file) by hash.
hashes() {
  (cd "${2:-DATA}" && ls | grep -vE '\.TXT$|^VOKERROR|^HVEXPORT\.LCK$' | xargs sha256sum --) >"$suite/$1.sum"
}
same_hashes() { (cd "${2:-DATA}" && sha256sum -c --quiet "$suite/$1.sum") || fail "a data file changed"; }
# No log or log index of SQLite is left in the directory.
no_side_files() {
  local left
  left="$(ls "$1" | grep -E -- '-(wal|shm|journal)$')"
  [[ -z "$left" ]] || fail "side files left in $1: $left"
}
# Bind-mounts a file over itself, read-only: a read-only medium for that file
# alone, in a directory that can be written.
read_only_file() {
  mount --bind "$1" "$1" && mounted+=("$suite/$1") && mount -o remount,bind,ro "$1" ||
    { fail "cannot mount $1 read-only"; exit 1; }
  ! touch "$1" 2>/dev/null || fail "$1 can still be written"
}
# A directory on a tmpfs of its own, to be made read-only with read_only_dir.
tmpfs_dir() {
  mkdir "$1" && mount -t tmpfs -o size=16m tmpfs "$1" && mounted+=("$suite/$1") ||
    { fail "cannot mount a tmpfs"; exit 1; }
}
read_only_dir() { mount -o remount,ro "$1" || { fail "cannot make $1 read-only"; exit 1; }; }
# The hexadecimal bytes of text padded with blanks to n bytes.
hex_of() { printf '%-*s' "$2" "$1" | od -An -tx1 | tr -d ' \n'; }
# SQL on a data file through the sqlite3 shell, waiting at most 100 ms for
# a lock.
sql() { sqlite3 -batch -cmd ".timeout 100" "$@"; }
# A writer of SQLite killed in the middle of a transaction, after some of its
# changes reached the file: cache_size 2 makes it spill them before the end.
interrupted_write() {
  local file="$1" statement="$2"
  mkfifo "$suite/writer.in"
  sqlite3 -batch "$file" <"$suite/writer.in" >"$suite/writer.out" 2>&1 &
  local pid=$!
  helpers+=("$pid")
  exec 8>"$suite/writer.in"
  printf 'PRAGMA cache_size = 2;\nBEGIN;\n%s\n.print written\n' "$statement" >&8
  for _ in $(seq 6000); do
    grep -q written "$suite/writer.out" && break
    sleep 0.01
  done
  grep -q written "$suite/writer.out" || fail "the writer never wrote: $(cat "$suite/writer.out")"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  exec 8>&-
}

# Starts the export in the background; its pid in exe_pid. The command
# words before the program are given as arguments (a user to run it as).
# It runs with HELD_JOBS workers (default 1: no threads): with more, the
# walk reads ahead of the writes only as far as the workers' queue goes.
# It is held (stopped) in the middle of its walk of HVDETAIL, its data file
# open, its snapshot taken and its first lines written.
start_held() {
  HV_EXPORT_JOBS="${HELD_JOBS:-1}" "${stopped[@]}" "$@" "$exe" </dev/null >"$suite/out" 2>"$suite/err" &
  exe_pid=$!
  helpers+=("$exe_pid")
  hold_mid_write "$exe_pid" DATA/HVDETAIL.TXT || exit 1
}
# Lets the held export go on and waits for it (status in status).
go_on() {
  kill -CONT "$exe_pid"
  wait_for_end "$exe_pid"
}

case "$case" in
  writer-during-walk)
    # Another program inserts, changes and deletes records of HVDETAIL.DAT
    # while hvexport walks it: the text file holds the records as they were
    # when the walk started, and the writer never waits for the export.
    demo 20000 HVDETAIL
    run
    expect_eq "$status" 0 "the first export"
    cp DATA/HVDETAIL.TXT snapshot.txt
    # Records for the writer to insert: one before every key, one after.
    { head -1 snapshot.txt
      sed -n 2p snapshot.txt | sed 's/^INV[0-9]*/INV0000000/'
      tail -1 snapshot.txt | sed 's/^INV[0-9]*/INV9999999/'
    } >new.txt
    start_held
    # The writer: its own inserts through hvtool, a change and deletes
    # through SQL, the last records in key order (those the walk reads last).
    "$tool" load HV6CRET.FYL HVDETAIL DATA/HVDETAIL.DAT new.txt >load.out 2>&1 ||
      fail "hvtool load during the walk: $(cat load.out)"
    last="$(sql DATA/HVDETAIL.DAT "SELECT id FROM k0 WHERE key > x'' ORDER BY key DESC LIMIT 5")"
    gone="$(sed -n '2,4p' <<<"$last" | paste -sd,)"
    changed="$(sed -n 5p <<<"$last")"
    data="$(sql DATA/HVDETAIL.DAT "SELECT hex(data) FROM k0 WHERE id = $changed")"
    expect_eq "${#data}" 180 "hex digits of a record"
    data="${data:0:120}$(hex_of "Changed by another program" 30)"
    sql DATA/HVDETAIL.DAT "BEGIN; UPDATE k0 SET data = x'$data' WHERE id = $changed;
      DELETE FROM k0 WHERE id IN ($gone); DELETE FROM k1 WHERE id IN ($gone);
      UPDATE counts SET n = n - 3 WHERE k = -1; COMMIT;" >sql.out 2>&1 ||
      fail "the change and the deletes during the walk: $(cat sql.out)"
    expect_eq "$(sql DATA/HVDETAIL.DAT "SELECT n FROM counts WHERE k = -1")" 19999 "records after the writer"
    content="$(sql DATA/HVDETAIL.DAT .dump | sha256sum)"
    go_on
    cp DATA/HVDETAIL.TXT got.txt
    expect_eq "$status" 0 "exit status of the export"
    has "hvexport: DATA/HVDETAIL.DAT: 20000 records, 20000 lines written to DATA/HVDETAIL.TXT"
    cmp -s got.txt snapshot.txt ||
      fail "the text is not the snapshot: $(diff snapshot.txt got.txt | head -5)"
    expect_eq "$(sql DATA/HVDETAIL.DAT .dump | sha256sum)" "$content" "the records after the export"
    no_side_files DATA
    # The next export shows what the writer did.
    hashes after
    run
    expect_eq "$status" 0 "exit status of the next export"
    has "hvexport: DATA/HVDETAIL.DAT: 19999 records, 19999 lines written to DATA/HVDETAIL.TXT"
    grep -q '^INV0000000' DATA/HVDETAIL.TXT || fail "the record inserted first is missing"
    grep -q '^INV9999999' DATA/HVDETAIL.TXT || fail "the record inserted last is missing"
    expect_eq "$(grep -c 'Changed by another program' DATA/HVDETAIL.TXT)" 1 "changed records"
    same_hashes after
    no_side_files DATA
    ;;
  read-only-medium)
    # Data files that may not be written: METERS.DAT alone on a read-only
    # mount (hvexport writes its text file beside it), and the whole data
    # directory on a read-only tmpfs (hvtool export writes elsewhere).
    need_root
    demo 300 METERS RATES
    run
    expect_eq "$status" 0 "the first export"
    cp DATA/METERS.TXT meters.txt
    cp DATA/RATES.TXT rates.txt
    rm DATA/*.TXT
    hashes before
    read_only_file DATA/METERS.DAT
    run
    expect_eq "$status" 0 "exit status with METERS.DAT read-only"
    has "hvexport: DATA/METERS.DAT: 300 records, 300 lines written to DATA/METERS.TXT"
    cmp -s DATA/METERS.TXT meters.txt || fail "METERS.TXT differs"
    cmp -s DATA/RATES.TXT rates.txt || fail "RATES.TXT differs"
    same_hashes before
    no_side_files DATA
    tmpfs_dir ro
    cp DATA/METERS.DAT DATA/RATES.DAT HV6CRET.FYL ro/
    read_only_dir ro
    "$tool" export ro/METERS.DAT --dictionary ro/HV6CRET.FYL --output - >out.txt 2>err
    expect_eq "$?" 0 "exit status of hvtool export from a read-only directory: $(cat err)"
    cmp -s out.txt meters.txt || fail "hvtool's METERS text differs: $(diff meters.txt out.txt | head -3)"
    "$tool" count ro/RATES.DAT >count.out 2>&1 || fail "hvtool count: $(cat count.out)"
    grep -q 300 count.out || fail "hvtool count: $(cat count.out)"
    same_hashes before ro
    no_side_files ro
    ;;
  hot-journal)
    # A write interrupted in the middle (the writer killed) leaves its undo
    # journal; on a file that may only be read it cannot be played back, and
    # the file needs recovery: status 14, not 46.
    need_root
    demo 3000 METERS
    run
    cp DATA/METERS.TXT earlier.txt
    expect_eq "$(sql DATA/METERS.DAT "PRAGMA journal_mode = DELETE")" delete "the older journal mode"
    interrupted_write DATA/METERS.DAT "UPDATE k0 SET data = zeroblob(length(data));"
    [[ -s DATA/METERS.DAT-journal ]] || fail "no journal was left behind"
    hashes before
    read_only_file DATA/METERS.DAT
    run
    expect_eq "$status" 1 "exit status"
    has $'File Open Error\nFile: METERS.DAT\nOperation: 0\nStatus: 14\n'
    has "Status 14: the file needs recovery (a write to it was interrupted)."
    has ", opening DATA/METERS.DAT, recorded in DATA/VOKERROR.DAT"
    cmp -s DATA/METERS.TXT earlier.txt || fail "the earlier METERS.TXT was changed"
    expect_eq "$(report_lines)" 1 "report lines"
    expect_eq "$(report_field 9)" " 250" "report error number"
    expect_eq "$(report_field 13)" " 14" "report status"
    same_hashes before
    # Where it can be written, the next open plays the journal back.
    umount DATA/METERS.DAT
    rm DATA/VOKERROR.DAT
    run
    expect_eq "$status" 0 "exit status once the file can be written"
    cmp -s DATA/METERS.TXT earlier.txt || fail "the records after recovery differ from before"
    no_side_files DATA
    ;;
  log-without-index)
    # A writer killed after its commit leaves the log, which holds the
    # commit; copied to a read-only medium without the log's index, the log
    # cannot be read without recovery.
    need_root
    demo 300 METERS
    interrupted_write DATA/METERS.DAT "UPDATE k0 SET data = zeroblob(length(data)) WHERE id = 1; COMMIT;"
    [[ -s DATA/METERS.DAT-wal ]] || fail "no log was left behind"
    tmpfs_dir ro
    cp DATA/METERS.DAT DATA/METERS.DAT-wal HV6CRET.FYL ro/
    read_only_dir ro
    hashes before ro
    "$tool" count ro/METERS.DAT >count.out 2>&1
    expect_eq "$?" 1 "exit status of hvtool count"
    grep -q "cannot be read (status 14)" count.out || fail "hvtool count: $(cat count.out)"
    "$tool" export ro/METERS.DAT --dictionary ro/HV6CRET.FYL --output - >out.txt 2>err
    expect_eq "$?" 1 "exit status of hvtool export"
    grep -q "could not be opened (status 14)" err || fail "hvtool export: $(cat err)"
    same_hashes before ro
    ;;
  unwritable-file)
    # HVDETAIL.DAT belongs to one user (1000) and is read by another (65534)
    # who may not write it: the export leaves nothing beside it that would
    # keep its owner from writing, and when the owner's write changes the
    # file in the middle of the walk, the walk fails instead of reading a mix.
    need_root
    command -v setpriv >/dev/null || { fail "setpriv is needed for this test"; exit 1; }
    exe="$(reachable_copy "$exe" "$suite")" && tool="$(reachable_copy "$tool" "$suite")" ||
      { fail "cannot copy the programs into $suite"; exit 1; }
    as_reader() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_owner() { setpriv --reuid=1000 --regid=1000 --clear-groups "$@"; }
    # Twice the records the walk reads ahead of the writes: with workers,
    # their queue of 2 batches of 4096 records a worker and 2 more.
    jobs="${HELD_JOBS:-1}"
    records=$((jobs > 1 ? 2 * (2 * jobs + 2) * 4096 + 20000 : 20000))
    demo "$records" HVDETAIL
    run
    expect_eq "$status" 0 "the first export"
    cp DATA/HVDETAIL.TXT snapshot.txt
    { head -1 snapshot.txt; sed -n 2p snapshot.txt | sed 's/^INV[0-9]*/INV0000000/'; } >new.txt
    chmod 755 "$suite" && chmod 777 DATA && chmod 644 new.txt HV6CRET.FYL
    chown 1000:1000 DATA/HVDETAIL.DAT && chmod 644 DATA/HVDETAIL.DAT
    hashes before
    as_reader "$exe" </dev/null >"$suite/out" 2>"$suite/err"
    expect_eq "$?" 0 "exit status of the reader's export"
    has "hvexport: DATA/HVDETAIL.DAT: $records records, $records lines written to DATA/HVDETAIL.TXT"
    cmp -s DATA/HVDETAIL.TXT snapshot.txt || fail "the reader's text differs"
    same_hashes before
    no_side_files DATA
    # The reader again, held in the middle of the walk while the owner loads
    # a record (which ends with the log moved into the file). The file holds
    # more records than the export reads ahead of its writes, with every
    # worker and read thread busy.
    start_held setpriv --reuid=65534 --regid=65534 --clear-groups
    as_owner "$tool" load HV6CRET.FYL HVDETAIL DATA/HVDETAIL.DAT new.txt >load.out 2>&1 ||
      fail "the owner's load during the reader's walk: $(cat load.out)"
    no_side_files DATA
    go_on
    # A walk that read the whole file ahead before the owner's write ended
    # well.
    [[ $status == 0 ]] && { fail "the walk was not held in the middle of the file"; exit 1; }
    expect_eq "$status" 1 "exit status of the walk whose file changed"
    has $'File: HVDETAIL.DAT\nOperation: 6\nStatus: 85\n'
    grep -qE "^hvexport: DATA/HVDETAIL.DAT: $records records, the walk stopped at status 85 after [0-9]+ lines \([0-9]+ records not written\); DATA/HVDETAIL.TXT is left as it was$" err ||
      fail "no summary of the failed walk: $(cat err)"
    cmp -s DATA/HVDETAIL.TXT snapshot.txt || fail "the earlier HVDETAIL.TXT was changed"
    expect_eq "$(report_field 13)" " 85" "report status"
    no_side_files DATA
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
