#!/usr/bin/env bash
# hvexport and hvtool on the paths a suite really has: a data directory
# with blanks in it, names listed with blanks at their ends, a data file that
# goes between the listing and the open, paths too long, files that may not
# be read, a data directory that may not be written, a file where a
# directory should be. Each case checks what the user was told, the exit
# status, and that nothing was made, replaced or exported under another name.
# Usage: paths_e2e.sh HVTOOL HVEXPORT CASE HOLD_LOCK
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" exe="$2" case="$3" hold_lock="${4:-}"

source "$(dirname "$0")/suite_checks.sh"
suite_scratch paths --others
# Runs hvexport headless (as_user, when set, in front); sets status and err.
as_user=()
run() {
  "${as_user[@]}" "$exe" </dev/null >"$suite/out" 2>"$suite/err" 7>&-
  status=$?
  err="$(cat "$suite/err")"
}
lacks() { grep -qF -- "$1" "$suite/err" && fail "stderr holds [$1]: $(cat "$suite/err")"; }
# Sets passthru parameter 6, the data directory, in HVPASS.
data_dir() { sed -i "s|^\"DATA/\"\r\$|\"$1\"\r|" HVPASS && grep -qF "\"$1\"" HVPASS || fail "HVPASS not changed"; }
# Every file under the suite, by path, but the scratch files of this script.
all_files() { find . -path ./ref -prune -o -type f -print | grep -vE '^\./(out|err|[a-z]+\.(out|err|sum|txt))$' | sort; }
hashes() { (cd "$2" && sha256sum -- *.DAT) >"$suite/$1.sum"; }
same_hashes() { (cd "$2" && sha256sum -c --quiet "$suite/$1.sum") || fail "a data file in $2 changed"; }
# Runs as an unprivileged user from here on (permissions do not stop root).
unprivileged() {
  if [[ $(id -u) == 0 ]]; then
    id nobody >/dev/null 2>&1 || { fail "no unprivileged user to run as"; exit 1; }
    chmod -R o+rX "$suite" && chmod o+w "$suite"
    # The build folder may lie where that user cannot pass.
    exe="$(reachable_copy "$exe" "$suite")" && tool="$(reachable_copy "$tool" "$suite")" ||
      { fail "cannot copy the programs into $suite"; exit 1; }
    as_user=(runuser -u nobody --)
  fi
}

case "$case" in
  blank-data-dir)
    # "My Data/" as the data directory: every file exported from there as
    # from "DATA/", and nothing opened or made at "My", the path cut at its
    # blank, not even when a data file stands there.
    demo 30 CUSTOMER METERS
    run
    expect_eq "$status" 0 "the export from DATA/"
    mkdir ref && mv DATA/*.TXT ref/
    mv DATA "My Data"
    cp "My Data/METERS.DAT" My
    data_dir "My Data/"
    hashes before "My Data"
    all_files >files.before
    run
    expect_eq "$status" 0 "exit status from My Data/"
    has "hvexport: My Data/CUSTOMER.DAT: 30 records, 30 lines written to My Data/CUSTOMER.TXT"
    has "hvexport: My Data/METERS.DAT: 30 records, 30 lines written to My Data/METERS.TXT"
    for n in CUSTOMER METERS; do
      cmp -s "My Data/$n.TXT" "ref/$n.TXT" || fail "My Data/$n.TXT differs from the export from DATA/"
    done
    cmp -s My "My Data/METERS.DAT" || fail "the file at the cut name was changed"
    same_hashes before "My Data"
    all_files | grep -vE '^\./My Data/[A-Z]+\.TXT$' | diff files.before - || fail "files were made"
    # The same as an absolute path, the suite's directory in front.
    rm My "My Data"/*.TXT
    mv "My Data" "Other Data"
    sed -i "s|^\"My Data/\"|\"$suite/Other Data/\"|" HVPASS
    run
    expect_eq "$status" 0 "exit status from an absolute path with a blank"
    has "hvexport: $suite/Other Data/CUSTOMER.DAT: 30 records, 30 lines written to $suite/Other Data/CUSTOMER.TXT"
    cmp -s "Other Data/CUSTOMER.TXT" ref/CUSTOMER.TXT || fail "Other Data/CUSTOMER.TXT differs"
    [[ ! -e Other ]] || fail "a file was made at the cut path $suite/Other"
    # hvtool takes the same paths.
    "$tool" count "Other Data/CUSTOMER.DAT" >count.out 2>&1
    expect_eq "$?:$(cat count.out)" "0:30" "hvtool count with a blank in the path"
    "$tool" export "Other Data/METERS.DAT" --output - >meters.txt 2>export.err
    expect_eq "$?" 0 "hvtool export with a blank in the path: $(cat export.err)"
    cmp -s meters.txt ref/METERS.TXT || fail "hvtool's METERS text differs"
    "$tool" load HV6CRET.FYL METERS "Other Data/NEW METERS.DAT" <ref/METERS.TXT >load.out 2>&1
    expect_eq "$?" 0 "hvtool load to a name with a blank: $(cat load.out)"
    expect_eq "$("$tool" count "Other Data/NEW METERS.DAT" 2>&1)" 30 "records loaded"
    [[ ! -e "Other Data/NEW" ]] || fail "hvtool load made Other Data/NEW"
    "$tool" dump "Other Data/NEW METERS.DAT" >dump.out 2>&1
    expect_eq "$?" 0 "hvtool dump with a blank in the path: $(head -3 dump.out)"
    # A name the record manager cannot take (its padding blanks are not part
    # of it) is refused by name, and nothing is made under another name.
    "$tool" load HV6CRET.FYL METERS "Other Data/LAST.DAT " <ref/METERS.TXT >load.out 2>&1
    expect_eq "$?" 1 "hvtool load to a name ending with a blank"
    grep -qF 'the data file'"'"'s path "Other Data/LAST.DAT " is empty or ends with a blank' load.out ||
      fail "the name ending with a blank is not named: $(cat load.out)"
    ls "Other Data" | grep -q '^LAST' && fail "a file was made for the name ending with a blank"
    ;;
  blank-listed-name)
    # " PROPERTY.DAT", listed with a blank in front, is another file than
    # PROPERTY.DAT: named, not exported as PROPERTY, and no empty
    # PROPERTY.DAT is made for it.
    demo 30 PROPERTY METERS
    mv DATA/PROPERTY.DAT "DATA/ PROPERTY.DAT"
    hashes before DATA
    run
    expect_eq "$status" 0 "exit status with METERS exported"
    has 'hvexport: DATA/ PROPERTY.DAT: not exported, the name " PROPERTY.DAT" is not PROPERTY.DAT (blanks at its ends)'
    has "hvexport: DATA/METERS.DAT: 30 records, 30 lines written to DATA/METERS.TXT"
    [[ ! -e DATA/PROPERTY.DAT ]] || fail "an empty PROPERTY.DAT was made"
    [[ ! -e DATA/PROPERTY.TXT ]] || fail "PROPERTY.TXT was written"
    same_hashes before DATA
    # With nothing else to export, the run failed.
    rm DATA/METERS.DAT DATA/METERS.TXT
    run
    expect_eq "$status" 1 "exit status with nothing exported"
    has 'not exported, the name " PROPERTY.DAT" is not PROPERTY.DAT'
    [[ ! -e DATA/PROPERTY.DAT ]] || fail "an empty PROPERTY.DAT was made"
    lacks "no known data file"
    ;;
  vanished-file)
    # RATES.DAT removed while the export waits for ACCOUNTS.DAT, after the
    # listing: its open fails, and the export makes no data file in its
    # place (an empty RATES.DAT exported as "0 records").
    demo 30 ACCOUNTS RATES
    run
    cp DATA/RATES.TXT earlier.txt
    mkfifo lock.in
    "$hold_lock" DATA/ACCOUNTS.DAT <lock.in >lock.out 2>&1 7>&- &
    helpers+=($!)
    exec 7>lock.in
    wait_for_text lock.out locked || exit 1
    HV_LOCK_WAIT=60 "$exe" </dev/null >out 2>err 7>&- &
    exe_pid=$!
    helpers+=("$exe_pid")
    wait_for_text err "hvexport: DATA/ACCOUNTS.DAT is locked by another program" || exit 1
    rm DATA/RATES.DAT
    exec 7>&-
    wait "$exe_pid"
    status=$?
    expect_eq "$status" 1 "exit status"
    has "hvexport: DATA/ACCOUNTS.DAT: 30 records, 30 lines written to DATA/ACCOUNTS.TXT"
    has $'File: RATES.DAT\nOperation: 0\nStatus: 12\n'
    has "Status 12: the file was not found."
    [[ ! -e DATA/RATES.DAT ]] || fail "the export made a data file RATES.DAT"
    cmp -s DATA/RATES.TXT earlier.txt || fail "the earlier RATES.TXT was changed"
    ;;
  long-path)
    # A data directory whose files' paths are longer than the record manager
    # takes (599 characters), though the system takes them: said as such,
    # exit status 1, nothing written there. hvtool says the same, and a
    # name longer than the system takes is called too long, not missing.
    demo 10 METERS
    long="$suite/$(printf 'd%.0s' {1..200})/$(printf 'e%.0s' {1..200})/"
    long+="$(printf 'f%.0s' $(seq $((588 - ${#long}))))/"
    mkdir -p "$long" && mv DATA/METERS.DAT "$long"
    expect_eq "${#long}" 589 "length of the data directory"
    data_dir "$long"
    hashes before "$long"
    run
    expect_eq "$status" 1 "exit status"
    has $'File: METERS.DAT\nOperation: 0\nStatus: 11\n'
    has "Status 11: the file's path is too long."
    lacks "Status 2:"
    [[ ! -e "${long}METERS.TXT" ]] || fail "METERS.TXT was written"
    ls "$long" | grep -vE '^(METERS\.DAT|VOKERROR\.DAT|HVEXPORT\.LCK)$' && fail "files were left in the data directory"
    same_hashes before "$long"
    "$tool" count "${long}METERS.DAT" >count.out 2>&1
    expect_eq "$?" 1 "exit status of hvtool count"
    grep -qF "METERS.DAT cannot be read (status 11: its path is too long)" count.out ||
      fail "hvtool count: $(cat count.out)"
    name="$(printf 'n%.0s' {1..300}).DAT"
    "$tool" count "$name" >count.out 2>&1
    expect_eq "$?" 1 "exit status of hvtool count, a name of 304 characters"
    grep -qF "$name cannot be reached: its path is too long" count.out || fail "hvtool count: $(cat count.out)"
    ;;
  unreadable-file)
    # A data file without the right to read it: status 94, permission
    # denied, not 46 (the file may only be read).
    demo 10 METERS RATES
    unprivileged
    chmod o+w DATA
    chmod 000 DATA/METERS.DAT
    run
    expect_eq "$status" 1 "exit status"
    has $'File: METERS.DAT\nOperation: 0\nStatus: 94\n'
    has "Status 94: permission denied"
    lacks "Status 46"
    "${as_user[@]}" "$tool" count DATA/METERS.DAT >count.out 2>&1
    expect_eq "$?" 1 "exit status of hvtool count"
    expect_eq "$(cat count.out)" "hvtool: count: DATA/METERS.DAT cannot be read (status 94: permission denied)" \
      "hvtool count"
    mkdir -m 777 elsewhere
    "${as_user[@]}" "$tool" export DATA/METERS.DAT --output elsewhere >export.out 2>&1
    expect_eq "$?" 1 "exit status of hvtool export"
    grep -qF "could not be opened (status 94: permission denied)" export.out ||
      fail "hvtool export: $(cat export.out)"
    grep -qF "status 46" export.out && fail "hvtool export says 46: $(cat export.out)"
    [[ ! -e elsewhere/METERS.TXT ]] || fail "hvtool export wrote METERS.TXT"
    ;;
  read-only-dir)
    # Data files in write-ahead-log mode that may be written, in a data
    # directory that may not: read as on a read-only medium, nothing left
    # beside them.
    demo 300 METERS RATES
    run
    expect_eq "$status" 0 "the first export"
    mkdir ref && mv DATA/*.TXT ref/
    hashes before DATA
    chmod 666 DATA/*.DAT
    chmod 555 DATA
    mkdir -m 777 elsewhere
    unprivileged
    "${as_user[@]}" "$tool" count DATA/RATES.DAT >count.out 2>&1
    expect_eq "$?:$(cat count.out)" "0:300" "hvtool count"
    "${as_user[@]}" "$tool" export DATA/METERS.DAT --output elsewhere >export.out 2>&1
    expect_eq "$?" 0 "hvtool export --output elsewhere: $(cat export.out)"
    cmp -s elsewhere/METERS.TXT ref/METERS.TXT || fail "hvtool's METERS text differs"
    # hvexport opens the files (its text files cannot be written there).
    run
    lacks "Status 46"
    lacks "Data file not opened"
    # The export's lock file is the first run's.
    expect_eq "$(ls DATA | grep -v '^HVEXPORT\.LCK$')" $'METERS.DAT\nRATES.DAT' "files in the data directory"
    same_hashes before DATA
    ;;
  not-a-directory)
    # A file where the data file's directory should be: named for what it is.
    demo 10 METERS
    echo "not a directory" >afile
    for command in count dump export; do
      "$tool" "$command" afile/METERS.DAT >tool.out 2>&1
      expect_eq "$?" 1 "exit status of hvtool $command"
      grep -qE "^hvtool: $command: afile/METERS.DAT (not exported completely: )?not found: afile/ is not a directory \(a regular file\)$" tool.out ||
        fail "hvtool $command: $(cat tool.out)"
    done
    expect_eq "$(cat afile)" "not a directory" "the file in place of the directory"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] && echo "PASS" || exit 1
