# A throwaway PostgreSQL cluster for a test, sourced by the tests that load
# into a real server: initdb in a temporary directory of the test's own,
# started with pg_ctl as an unprivileged user (postgres, or an hvtest user
# made for it, when the test runs as root), listening on a unix socket in
# that directory only (two tests, or two clones, never share one).
#   pg_find_server      sets bindir and psql; exits 77 when not installed
#   pg_start DIR        makes and starts the cluster in DIR (pg, pghost, pgport)
#   pg_scratch NAME     a scratch folder the server's user can reach (work,
#                       by scratch_dir of prologue.sh),
#                       made current, with a cluster started in it; the
#                       cluster is stopped and the folder removed at the exit
#   pg_stop_now         stops it at once, as a crash would (-m immediate)
#   q ARGS...           psql as the cluster's user hv, quiet and unaligned
#   pg_url DATABASE     the URL of a database of the cluster
pg_find_server() {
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
}

pg_start() {
  local dir="$1"
  run_as=()
  if [[ $(id -u) == 0 ]]; then
    local user=postgres
    if ! id "$user" >/dev/null 2>&1; then
      user=hvtest
      id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
        { echo "FAIL: cannot make an unprivileged user"; exit 1; }
    fi
    chown "$user" "$dir"
    run_as=(runuser -u "$user" --)
  fi
  pg="$dir/pg" pghost="$dir/pg" pgport=54329
  "${run_as[@]}" "$bindir/initdb" -D "$pg" -U hv -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { echo "FAIL: initdb: $(tail -5 "$dir/initdb.log")"; exit 1; }
  "${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -l "$pg/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $pg -c fsync=off -p $pgport" start >"$dir/pgctl.log" 2>&1 ||
    { echo "FAIL: pg_ctl start: $(tail -5 "$dir/pgctl.log"; tail -5 "$pg/server.log")"; exit 1; }
}

pg_stop_now() {
  [[ -n "${pg:-}" && -f "$pg/postmaster.pid" ]] &&
    "${run_as[@]}" "$bindir/pg_ctl" -D "$pg" -m immediate stop >/dev/null 2>&1
}

# The server runs as another user when this is root: a folder it can reach.
pg_scratch() {
  work="$(scratch_dir "$1" --others)"
  trap 'pg_stop_now; rm -rf "$work"' EXIT
  cd "$work" || exit 1
  pg_start "$work"
}

q() { "$psql" -X -q -A -t -h "$pghost" -p "$pgport" -U hv -v ON_ERROR_STOP=1 "$@"; }

pg_url() { echo "postgresql://hv@/$1?host=$pghost&port=$pgport"; }
