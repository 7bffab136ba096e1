#!/usr/bin/env bash
# The demo suite into SQLite and into a real PostgreSQL server, the same
# counts and sums read back from both; the COPY SQL into the tables of
# hvtool schema, and the default CSV through psql's \copy, the same again;
# the date columns' least, greatest and NULL values those the records hold.
# The server is a throwaway cluster (pg_cluster.sh).
# The genuine fixtures' METERS (a key 0 of two segments, records alike in
# the first) into the server too.
# Skipped (exit 77) only when the server's programs are not installed.
# Usage: postgres_e2e.sh HVTOOL FIXTURES_DIR
set -uo pipefail
source "$(dirname "$0")/prologue.sh" || exit 1
tool="$1" fixtures="$2"
source "$(dirname "$0")/genuine_suite.sh"

source "$(dirname "$0")/pg_cluster.sh"
pg_find_server
command -v sqlite3 >/dev/null || { echo "FAIL: no sqlite3 shell"; exit 1; }
pg_scratch pg
q -d postgres -c "create database suite" -c "create database ddl" || { echo "FAIL: createdb"; exit 1; }

# The suite: SQL for PostgreSQL into the server, the SQLite database beside it.
"$tool" demo suite --records 60 --seed 11 >/dev/null 2>&1 || { echo "FAIL: hvtool demo"; exit 1; }
mkdir sql
"$tool" export suite/DATA --format sql --dialect postgres --output sql >/dev/null 2>err || fail "export sql: $(cat err)"
for f in sql/*.SQL; do
  q -d suite -f "$f" >/dev/null 2>err || fail "PostgreSQL refuses $(basename "$f"): $(head -3 err)"
done
"$tool" export suite/DATA --format sqlite --output suite.sqlite >/dev/null 2>err || fail "export sqlite: $(cat err)"
"$tool" schema suite/HV6CRET.FYL --dialect postgres >schema.sql 2>err || fail "schema: $(cat err)"
q -d ddl -f schema.sql >/dev/null 2>err || fail "PostgreSQL refuses the schema: $(head -3 err)"
[[ $(q -d ddl -c "select count(*) from information_schema.tables where table_schema='public'") == 15 ]] ||
  fail "the schema did not make 15 tables"
"$tool" schema suite/HV6CRET.FYL | sqlite3 schema.db 2>err || fail "sqlite3 refuses the schema: $(cat err)"

# Every table: its count, and the sum of every integer and decimal column.
tables=$(sqlite3 suite.sqlite "select name from sqlite_master where type='table' order by name")
[[ $(echo "$tables" | wc -l) == 15 ]] || fail "sqlite has $(echo "$tables" | wc -l) tables"
sums=0
for t in $tables; do
  lite=$(sqlite3 suite.sqlite "select count(*) from \"$t\"")
  post=$(q -d suite -c "select count(*) from \"$t\"")
  [[ "$lite" == "$post" && "$lite" == 60 ]] || fail "$t: $lite records in SQLite, $post in PostgreSQL"
  while IFS='|' read -r column type; do
    [[ "$type" == INTEGER || "$type" == NUMERIC ]] || continue
    lite=$(sqlite3 suite.sqlite "select printf('%.4f', coalesce(sum(\"$column\"), 0)) from \"$t\"")
    post=$(q -d suite -c "select to_char(coalesce(sum(\"$column\"), 0), 'FM9999999999999990.0000') from \"$t\"")
    [[ "$lite" == "$post" ]] || fail "$t.$column: sum $lite in SQLite, $post in PostgreSQL"
    sums=$((sums + 1))
  done < <(sqlite3 suite.sqlite "select name, type from pragma_table_info('$t')")
done
((sums > 30)) || fail "only $sums sums compared"
# Code page 437 text arrives as UTF-8 in both.
[[ $(q -d suite -c "select count(*) from property where notes like '%'") == 60 ]] || fail "text query"

# The COPY SQL alone (--data-only) into the tables hvtool schema made,
# after a second schema that leaves them be (--if-not-exists); the default
# CSV (raw values, UTF-8, ISO dates, the SQL names) through psql's \copy
# into the same tables: both hold what the SQL file made.
q -d postgres -c "create database copied" -c "create database csv" || fail "createdb copied, csv"
for db in copied csv; do
  q -d $db -f schema.sql >/dev/null 2>err || fail "schema into $db: $(head -3 err)"
  "$tool" schema suite/HV6CRET.FYL --dialect postgres --if-not-exists | q -d $db -f - >/dev/null 2>err ||
    fail "a second schema --if-not-exists into $db: $(head -3 err)"
done
mkdir data csv
"$tool" export suite/DATA --format sql --dialect postgres --data-only --output data >/dev/null 2>err || fail "--data-only: $(cat err)"
grep -q 'CREATE' data/*.SQL && fail "--data-only creates: $(grep -h CREATE data/*.SQL | head -2)"
grep -q '^COPY "invoice" (' data/INVOICE.SQL || fail "no COPY block: $(head -3 data/INVOICE.SQL)"
for f in data/*.SQL; do
  q -d copied -f "$f" >/dev/null 2>err || fail "PostgreSQL refuses $(basename "$f") --data-only: $(head -3 err)"
done
"$tool" export suite/DATA --format csv --output csv >/dev/null 2>err || fail "csv: $(cat err)"
for f in csv/*.CSV; do
  t=$(basename "$f" .CSV | tr A-Z a-z)
  q -d csv -c "\\copy \"$t\" from '$f' csv header" >/dev/null 2>err || fail "\\copy of $(basename "$f"): $(head -3 err)"
done
digest="select md5(string_agg(t::text, '|' order by t::text)) from %s t"
for t in $tables; do
  want=$(q -d suite -c "$(printf "$digest" "\"$t\"")")
  for db in copied csv; do
    [[ $(q -d $db -c "$(printf "$digest" "\"$t\"")") == "$want" ]] || fail "$t in $db differs from the SQL file's"
  done
done
# Every date column: its least and greatest date and its NULLs (the
# records' zeros) those of the stored YYYYMMDD numbers.
mkdir numbers
"$tool" export suite/DATA --format jsonl --dates number --output numbers >/dev/null 2>err || fail "jsonl numbers: $(cat err)"
q -d suite -F ' ' -c "select table_name, column_name from information_schema.columns
  where table_schema = 'public' and data_type = 'date' order by 1, 2" >date.columns
[[ $(wc -l <date.columns) -ge 10 ]] || fail "only $(wc -l <date.columns) date columns: $(cat date.columns)"
while read -r t c; do
  q -d suite -F ' ' -c "select coalesce(min(\"$c\")::text, '-'), coalesce(max(\"$c\")::text, '-'),
    count(*) - count(\"$c\") from \"$t\"" >>date.server
  python3 - "numbers/$(echo "$t" | tr a-z A-Z).JSONL" "$c" >>date.records <<'PY'
import datetime, json, sys
values = [json.loads(l)[sys.argv[2]] for l in open(sys.argv[1], encoding='utf-8')]
dates = [datetime.date(v // 10000, v // 100 % 100, v % 100).isoformat() for v in values if v]
print(min(dates, default='-'), max(dates, default='-'), values.count(0))
PY
done <date.columns
cmp -s date.server date.records || fail "date columns: server $(paste -d'|' date.server date.records | head -5)"
grep -qv ' 0$' date.records || fail "no date column holds a zero: the NULL check shows nothing"

# The genuine METERS: every record, under a primary key of both segments'
# columns, as the schema of its definition has it too.
genuine_suite genuine suite
q -d postgres -c "create database genuine" || fail "createdb genuine"
"$tool" export genuine/DATA/METERS.DAT --format sql --dialect postgres --output - >meters.sql 2>err ||
  fail "export of the genuine METERS: $(cat err)"
q -d genuine -f meters.sql >/dev/null 2>err || fail "PostgreSQL refuses the genuine METERS: $(head -3 err)"
records=$("$tool" count genuine/DATA/METERS.DAT)
[[ -n $records && $(q -d genuine -c "select count(*) from meters") == "$records" ]] ||
  fail "meters: $(q -d genuine -c 'select count(*) from meters') records in PostgreSQL, hvtool count says $records"
key="select string_agg(a.attname, ',' order by k.n) from pg_index i
  cross join lateral unnest(i.indkey) with ordinality as k(attnum, n)
  join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
  where i.indrelid = 'meters'::regclass and i.indisprimary"
[[ $(q -d genuine -c "$key") == "name,class" ]] || fail "meters' primary key: $(q -d genuine -c "$key")"
q -d postgres -c "create database gddl" || fail "createdb gddl"
"$tool" schema genuine/HV6CRET.FYL METERS --dialect postgres | q -d gddl -f - >/dev/null 2>err ||
  fail "PostgreSQL refuses the genuine METERS's schema: $(head -3 err)"
[[ $(q -d gddl -c "$key") == "name,class" ]] || fail "the schema's primary key of meters: $(q -d gddl -c "$key")"

exit $((failures > 0))
