#!/usr/bin/env bash
# hvtool export --format postgres into a real server (a throwaway cluster,
# pg_cluster.sh): the demo suite loaded straight from the walk holds what
# the SQL file loads; a second schema; appending, --replace, a table of
# other columns; no password in anything said; and a server stopped at
# once (pg_ctl stop -m immediate) in the middle of a table: exit 1, that
# table rolled back and named, the table committed before it named and
# kept; and Ctrl-C in the middle of a table, which rolls it back too.
# Skipped (exit 77) only when the server's programs are not installed.
# Usage: postgres_load_e2e.sh HVTOOL
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1"
source "$(dirname "$0")/pg_cluster.sh"
pg_find_server
pg_scratch pgload
# Waits (at most about a minute) until a COPY into database $1 has passed
# 1000 rows (more than the test's small tables hold) while process $2
# runs; false when it never did. The table is
# made in the load's transaction, so no other session sees its name: the
# server's progress of the COPY is what shows it under way.
copy_under_way() {
  local copying
  for _ in $(seq 1 1200); do
    copying=$(q -d postgres -c "select tuples_processed from pg_stat_progress_copy
      where datname = '$1' and tuples_processed > 1000" 2>/dev/null)
    [[ -n $copying ]] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
q -d postgres -c "create database fromsql" -c "create database direct" || { echo "FAIL: createdb"; exit 1; }

# The suite straight into the server, against the COPY SQL of the same
# files: every table holds the same rows.
"$tool" demo suite --records 50 --seed 7 >/dev/null 2>&1 || { echo "FAIL: hvtool demo"; exit 1; }
mkdir sql
"$tool" export suite/DATA --format sql --dialect postgres --output sql >/dev/null 2>err || fail "export sql: $(cat err)"
for f in sql/*.SQL; do q -d fromsql -f "$f" >/dev/null 2>err || fail "$(basename "$f"): $(head -3 err)"; done
"$tool" export suite/DATA --format postgres --database "$(pg_url direct)" --jobs 4 >load.out 2>err ||
  fail "--format postgres: $(cat err)"
[[ $(grep -c ' 50 records loaded into table public\.' load.out) == 15 ]] || fail "load lines: $(cat load.out)"
grep -q "^loading into database direct as hv on $pghost:$pgport, schema public$" load.out || fail "target line: $(head -1 load.out)"
tables=$(q -d fromsql -c "select tablename from pg_tables where schemaname = 'public' order by 1")
digest="select md5(string_agg(t::text, '|' order by t::text)) from %s t"
for t in $tables; do
  [[ $(q -d direct -c "$(printf "$digest" "\"$t\"")") == $(q -d fromsql -c "$(printf "$digest" "\"$t\"")") ]] ||
    fail "$t loaded directly differs from the SQL file's"
done
[[ $(q -d direct -c "select count(*) from pg_indexes where schemaname = 'public'") == \
   $(q -d fromsql -c "select count(*) from pg_indexes where schemaname = 'public'") ]] || fail "the indexes differ"
[[ $(q -d direct -c "select data_type from information_schema.columns where table_name = 'invoice' and column_name = 'bill_date'") == date ]] ||
  fail "invoice.bill_date is not a date"

# A schema of its own, made when missing.
"$tool" export suite/DATA/RATES.DAT --format postgres --database "$(pg_url direct)" --schema "Old Rates" >/dev/null 2>err ||
  fail "--schema: $(cat err)"
[[ $(q -d direct -c 'select count(*) from "Old Rates".rates') == 50 ]] || fail "the schema's table"

# Again: a table with a primary key refuses the same rows (and is left as
# it was), one without appends them; --replace empties first.
"$tool" export suite/DATA/RATES.DAT suite/DATA/HVDETAIL.DAT --format postgres --database "$(pg_url direct)" \
  --jobs 1 >again.out 2>again.err
[[ $? == 1 ]] || fail "a second load of a keyed table did not fail"
grep -q 'RATES.DAT not exported completely: table public.rates not loaded: .*duplicate key' again.err ||
  fail "the refused table: $(cat again.err)"
keyed=$(q -d direct -c "select count(*) from pg_index where indisprimary and indrelid = 'hvdetail'::regclass")
if [[ $keyed == 0 ]]; then want=100; else want=50; fi
[[ $(q -d direct -c "select count(*) from rates")/$(q -d direct -c "select count(*) from hvdetail") == 50/$want ]] ||
  fail "after the second load: rates $(q -d direct -c 'select count(*) from rates'), hvdetail $(q -d direct -c 'select count(*) from hvdetail')"
"$tool" export suite/DATA/RATES.DAT --format postgres --database "$(pg_url direct)" --replace >/dev/null 2>err ||
  fail "--replace: $(cat err)"
[[ $(q -d direct -c "select count(*) from rates") == 50 ]] || fail "--replace: $(q -d direct -c 'select count(*) from rates') rows"
q -d direct -c 'alter table rates add column extra int' || fail "alter"
"$tool" export suite/DATA/RATES.DAT --format postgres --database "$(pg_url direct)" >/dev/null 2>err
[[ $? == 1 ]] && grep -q 'table public.rates not loaded: it exists with other columns' err || fail "other columns: $(cat err)"
"$tool" export suite/DATA/RATES.DAT --format postgres --database "$(pg_url direct)" --replace >/dev/null 2>err ||
  fail "--replace of other columns: $(cat err)"
[[ $(q -d direct -c "select count(*) from information_schema.columns where table_name = 'rates' and column_name = 'extra'") == 0 ]] ||
  fail "--replace kept the other columns"

# Every column type: a table made by the load takes a second load as the
# same columns (appended), and holds the records' values.
mkdir -p types/DATA
printf '%s\r\n' "DEFINE FILE NAME: TYPES" "DEFINE FILE PATH: 6" "DEFINE PAGE SIZE: 512" \
  "DEFINE NUMBER OF FIELDS: 8" "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1" \
  "DEFINE FIELD(1): Small; 2; SMALL(0); I; N; ##0; 2" \
  "DEFINE FIELD(2): Big; 4; BIG(0); L; N; 0; 3" \
  "DEFINE FIELD(3): Money; 8; MONEY(0); \$; N; #,##0.00; 4" \
  "DEFINE FIELD(4): Ratio; 4; RATIO(0); S; N; 0.00; 5" \
  "DEFINE FIELD(5): Exact; 8; EXACT(0); N; N; 0.0000; 6" \
  "DEFINE FIELD(6): Day; 4; DAY(1); L; N; 0000-00-00; 7" \
  "DEFINE FIELD(7): Stamp; 8; STAMP(1); N; N; yyyy-mm-dd hh:mm:ss; 8" \
  "DEFINE FIELD(8): Clock; 8; CLOCK(2); N; N; hh:mm; 9" \
  "DEFINE KEY(0) Code" "DEFINE KEY SEGMENT(Code): 1; 0;" >types/HV6CRET.FYL
python3 -c '
import struct
print((b"T001" + struct.pack("<hiqfdidd", -7, 2000000000, -12345678, 0.5, 1234.5678, 20240229,
                              46024.5451388889, 0.75)).hex())' >types.hex
"$tool" load types/HV6CRET.FYL TYPES types/DATA/TYPES.DAT types.hex --format hex >/dev/null 2>err || fail "load types: $(cat err)"
q -d postgres -c "create database types" || fail "createdb types"
for n in 1 2; do
  "$tool" export types/DATA --format postgres --database "$(pg_url types)" >/dev/null 2>err || fail "types load $n: $(cat err)"
done
[[ $(q -d types -c "select format_type(atttypid, atttypmod) from pg_attribute where attrelid = 'types'::regclass and attnum > 0 order by attnum" | paste -sd,) == \
   "text,smallint,integer,numeric(19,4),real,double precision,date,timestamp without time zone,time without time zone" ]] ||
  fail "types: $(q -d types -c '\d types')"
[[ $(q -d types -F'|' -c "select count(*), min(code), min(small), min(big), min(money), min(ratio), min(exact), min(day), min(stamp), min(clock) from types") == \
   "2|T001|-7|2000000000|-1234.5678|0.5|1234.5678|2024-02-29|2026-01-02 13:05:00|18:00:00" ]] ||
  fail "types' values: $(q -d types -c 'select * from types')"

# No password in anything said: a wrong server, a wrong argument, a
# refused password. The URL's password is taken (trust asks for none).
secret=Pa55-w0rd-XyZ
said() { # what the export says for its arguments after the data file
  "$tool" export suite/DATA/RATES.DAT --format postgres --replace "$@" >said.out 2>said.err
  grep -q "$secret" said.out said.err && fail "the password was shown for $*: $(cat said.out said.err)"
  [[ -s said.out || -s said.err ]] || fail "nothing said for $*"
}
said --database "postgresql://hv:$secret@/direct?host=$pghost&port=$pgport"
grep -q 'records loaded' said.out || fail "a URL with a password: $(cat said.err)"
said --database "postgresql://hv:$secret@/nosuchdb?host=$pghost&port=$pgport"
said --database "host=$pghost port=1 user=hv password=$secret dbname=direct"
said --database "postgresql://hv@/direct?host=$pghost&port=$pgport&password=$secret"
# A connection string split by the shell: its words taken as data files.
said --database host=$pghost user=hv password=$secret dbname=direct
said --database "postgresql://hv@/direct?host=$pghost&port=$pgport" "postgresql://u:$secret@h/x"
said --database "postgresql://hv:$secret@/direct?host=$pghost&port=$pgport" --output "x:$secret@y"
PGPASSWORD=$secret "$tool" export suite/DATA/RATES.DAT --format postgres --database "$(pg_url direct)" --replace \
  >said.out 2>said.err || fail "PGPASSWORD: $(cat said.err)"
grep -q "$secret" said.out said.err && fail "PGPASSWORD was shown"

# Ctrl-C (SIGINT) in the middle of a table: that table rolled back and
# named, the one committed before it named and kept, the one after it not
# begun; exit status 130. (A background job of a script starts with SIGINT
# ignored, which hvtool keeps, as under nohup: the signal's default is given
# back for it first.)
mkdir -p int/DATA
cp suite/HV6CRET.FYL suite/HVPASS int/
cp suite/DATA/ACCOUNTS.DAT suite/DATA/RATES.DAT int/DATA/
"$tool" demo big --records 200000 --only HVDETAIL >/dev/null 2>&1 || fail "demo big"
cp big/DATA/HVDETAIL.DAT int/DATA/
q -d postgres -c "create database interrupted" || fail "createdb interrupted"
python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
  "$tool" export int/DATA --format postgres --database "$(pg_url interrupted)" --jobs 1 >int.out 2>int.err &
loader=$!
copy_under_way interrupted $loader ||
  fail "the load of hvdetail was not seen under way before Ctrl-C: $(cat int.out int.err)"
kill -INT $loader
wait $loader
status=$?
[[ $status == 130 ]] || fail "Ctrl-C mid-load gave exit status $status: $(cat int.err)"
grep -q 'HVDETAIL.DAT not loaded: stopped after [0-9]* of 200000 records by SIGINT, table public.hvdetail rolled back$' int.err ||
  fail "the table being loaded is not named: $(cat int.err)"
grep -q 'RATES.DAT not loaded: stopped before it began by SIGINT$' int.err || fail "the table not begun: $(cat int.err)"
grep -q 'tables loaded and committed: public.accounts$' int.err || fail "the committed table is not named: $(cat int.err)"
[[ $(q -d interrupted -c "select count(*) from accounts") == 50 ]] || fail "accounts after Ctrl-C"
[[ $(q -d interrupted -c "select to_regclass('hvdetail') is null and to_regclass('rates') is null") == t ]] ||
  fail "a table stayed after Ctrl-C: $(q -d interrupted -c '\dt')"
[[ $(q -d postgres -c "select count(*) from pg_stat_activity where datname = 'interrupted'") == 0 ]] ||
  fail "a connection stayed after Ctrl-C"

# The server stopped at once in the middle of a table: a small table
# committed before it, the big one rolled back, both named, exit 1.
mkdir -p crash/DATA
cp suite/HV6CRET.FYL suite/HVPASS crash/
cp suite/DATA/ACCOUNTS.DAT crash/DATA/
cp big/DATA/HVDETAIL.DAT crash/DATA/
q -d postgres -c "create database crash" || fail "createdb crash"
"$tool" export crash/DATA --format postgres --database "$(pg_url crash)" --jobs 1 >crash.out 2>crash.err &
loader=$!
copy_under_way crash $loader || fail "the load of hvdetail was not seen under way: $(cat crash.out crash.err)"
pg_stop_now
wait $loader
status=$?
[[ $status == 1 ]] || fail "a server stopped mid-load gave exit status $status: $(cat crash.err)"
grep -q 'HVDETAIL.DAT not exported completely: table public.hvdetail not loaded: ' crash.err ||
  fail "the table being loaded is not named: $(cat crash.err)"
grep -q 'tables loaded and committed: public.accounts$' crash.err || fail "the committed table is not named: $(cat crash.err)"
grep -q 'ACCOUNTS.DAT: 50 records loaded into table public.accounts' crash.out || fail "accounts: $(cat crash.out)"
"${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -l "$pg/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $pg -c fsync=off -p $pgport" start >/dev/null 2>&1 || fail "restart"
[[ $(q -d crash -c "select count(*) from accounts") == 50 ]] || fail "accounts after the crash"
[[ $(q -d crash -c "select to_regclass('hvdetail') is null") == t ]] ||
  fail "half a table: hvdetail holds $(q -d crash -c 'select count(*) from hvdetail') rows"

exit $((failures > 0))
