#!/usr/bin/env bash
# The demo suite into SQLite and into a real PostgreSQL server, the same
# counts and sums read back from both. The server is a throwaway cluster:
# initdb in a temporary directory, started with pg_ctl as an unprivileged
# user (postgres, or an hvtest user made for it, when the test runs as
# root), listening on a unix socket in that directory only.
# The genuine fixtures' METERS (a key 0 of two segments, records alike in
# the first) into the server too.
# Skipped (exit 77) only when the server's programs are not installed.
# Usage: postgres_e2e.sh HVTOOL FIXTURES_DIR
set -uo pipefail
tool="$1" fixtures="$2"
source "$(dirname "$0")/genuine_suite.sh"

bindir=""
for candidate in "$(command -v pg_config >/dev/null 2>&1 && pg_config --bindir)" \
                 /usr/lib/postgresql/*/bin; do
  [[ -n "$candidate" && -x "$candidate/initdb" && -x "$candidate/pg_ctl" && -x "$candidate/postgres" ]] &&
    { bindir="$candidate"; break; }
done
if [[ -z "$bindir" ]] && command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
  bindir="$(dirname "$(readlink -f "$(command -v initdb)")")"
fi
if [[ -z "$bindir" ]]; then
  echo "SKIP: the PostgreSQL server (initdb, pg_ctl, postgres) is not installed"
  exit 77
fi
psql="$bindir/psql"
[[ -x "$psql" ]] || psql="$(command -v psql)" || { echo "FAIL: no psql"; exit 1; }
command -v sqlite3 >/dev/null || { echo "FAIL: no sqlite3 shell"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/hv-pg-XXXXXX")"
# The server's user: the current one, or an unprivileged one for root.
run_as=()
if [[ $(id -u) == 0 ]]; then
  user=postgres
  if ! id "$user" >/dev/null 2>&1; then
    user=hvtest
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
      { echo "FAIL: cannot make an unprivileged user"; exit 1; }
  fi
  chown "$user" "$work"
  run_as=(runuser -u "$user" --)
fi
pg="$work/pg"
stop() {
  [[ -f "$pg/postmaster.pid" ]] && "${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap stop EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"${run_as[@]}" "$bindir/initdb" -D "$pg" -U hv -A trust -E UTF8 --no-sync >initdb.log 2>&1 ||
  { echo "FAIL: initdb: $(tail -5 initdb.log)"; exit 1; }
"${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -l "$pg/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $pg -c fsync=off -p 54329" start >pgctl.log 2>&1 ||
  { echo "FAIL: pg_ctl start: $(tail -5 pgctl.log; tail -5 "$pg/server.log")"; exit 1; }
q() { "$psql" -X -q -A -t -h "$pg" -p 54329 -U hv -v ON_ERROR_STOP=1 "$@"; }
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
