#!/usr/bin/env bash
# Soak of hvtool export --format postgres against a server stopped at once
# (pg_ctl stop -m immediate) at a random moment of a load: outside CI, a
# throwaway cluster of its own (tests/e2e/pg_cluster.sh). Each trial loads a
# small table and then a big one with --jobs 1 into a fresh database and
# stops the server 0 to WINDOW (1.5) s after the big table's COPY began (in its rows,
# its indexes or its commit). Whatever the moment, the load must either
# have ended (exit 0, both tables whole) or failed (exit 1, the big table
# named and absent after a restart, the small one named as committed and
# whole), or been stopped in the commit (exit 1, saying the outcome is not
# known, the table whole or absent); anything else is counted as a fault.
# With HV_SOAK_SIGNAL=INT the load gets Ctrl-C's SIGINT instead and the
# server stays up: exit 130 in place of 1, the table named "rolled back".
# Usage: bench/pg_stop_soak.sh HVTOOL [TRIALS] [RECORDS] [WINDOW_SECONDS]
set -uo pipefail
tool="$(readlink -f "$1")" trials="${2:-100}" records="${3:-200000}" window="${4:-1.5}"
signal="${HV_SOAK_SIGNAL:-}"
source "$(dirname "$0")/../tests/e2e/pg_cluster.sh"
pg_find_server
# The server runs as another user when this is root: a folder it can reach.
source "$(dirname "$0")/../tests/e2e/scratch.sh"
work="$(scratch_dir pgsoak --others)"
trap 'pg_stop_now; rm -rf "$work"' EXIT
cd "$work" || exit 1
pg_start "$work"
start() {
  "${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -l "$pg/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $pg -c fsync=off -p $pgport" start >/dev/null 2>&1
}
"$tool" demo suite --records 50 >/dev/null 2>&1
"$tool" demo big --records "$records" --only HVDETAIL >/dev/null 2>&1
mkdir -p load/DATA && cp suite/HV6CRET.FYL suite/HVPASS load/ && cp suite/DATA/ACCOUNTS.DAT big/DATA/HVDETAIL.DAT load/DATA/
failed=0 ended=0 unknown=0 faults=0
for trial in $(seq 1 "$trials"); do
  db="t$trial"
  q -d postgres -c "create database $db" || { echo "trial $trial: createdb"; faults=$((faults + 1)); continue; }
  # SIGINT's default given back: a script's background job starts with it ignored.
  python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
    "$tool" export load/DATA --format postgres --database "$(pg_url "$db")" --jobs 1 >out 2>err &
  loader=$!
  until q -d postgres -c "select 1 from pg_stat_progress_copy where datname = '$db' and tuples_processed > 100" 2>/dev/null |
        grep -q 1 || ! kill -0 $loader 2>/dev/null; do sleep 0.01; done
  sleep "$(awk -v r=$RANDOM -v w="$window" 'BEGIN { printf "%.3f", r / 32767 * w }')"
  if [[ $signal == INT ]]; then
    kill -INT $loader 2>/dev/null
  else
    pg_stop_now
  fi
  wait $loader
  status=$?
  [[ $signal == INT ]] || start || { echo "restart failed"; exit 1; }
  want=1
  [[ $signal == INT ]] && want=130
  small=$(q -d "$db" -c "select count(*) from accounts" 2>/dev/null)
  big=-1
  [[ $(q -d "$db" -c "select to_regclass('hvdetail') is null" 2>/dev/null) == f ]] &&
    big=$(q -d "$db" -c "select count(*) from hvdetail" 2>&1)
  if [[ $status == 0 && $small == 50 && $big == "$records" ]]; then
    ended=$((ended + 1))
  elif [[ $signal == INT && $status == 130 && $small == 50 && $big == "$records" ]] &&
       grep -q 'SIGINT came when every table was loaded' err &&
       grep -q 'tables loaded and committed: public.accounts, public.hvdetail$' err; then
    ended=$((ended + 1))  # the signal came after the last look: said so
  elif [[ $status == "$want" && $small == 50 && $big == -1 ]] &&
       grep -q 'table public.hvdetail not loaded\|table public.hvdetail rolled back$' err &&
       grep -q 'tables loaded and committed: public.accounts$' err; then
    failed=$((failed + 1))
  elif [[ $status == 1 && $small == 50 ]] && grep -q 'whether the table was committed is not known' err &&
       [[ $big == -1 || $big == "$records" ]]; then
    unknown=$((unknown + 1))  # stopped in the commit: said so, and whole or absent
  else
    faults=$((faults + 1))
    echo "trial $trial: exit $status, accounts $small, hvdetail $big: $(cat err)"
  fi
  q -d postgres -c "drop database $db" >/dev/null 2>&1
done
echo "$trials trials: $failed stopped mid-load (rolled back), $ended ended first," \
  "$unknown stopped in the commit (said so), $faults faults"
((faults == 0))
