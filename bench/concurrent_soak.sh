#!/usr/bin/env bash
# Soak of the exports beside a writer (tests/e2e/concurrent_writer_e2e.sh),
# outside CI: the trials of both cases, `append` (hvtool load's batches) and
# `update` (the sqlite3 shell's changes of every record), each with
# checkpoints of every kind, repeated until each case has made at least
# EXPORTS exports (a third each with HV_EXPORT_JOBS 1, 2 and 8), on the
# release build. Prints the count of every outcome by case and number of
# jobs (ok, signal-N, failed, sanitizer, false-success, lost-text), the
# runs whose closing checks failed (side files left, a damaged data file, a
# writer that failed) and how many states of the writer the exports showed.
#
# Usage: bench/concurrent_soak.sh
# EXPORTS (1000) per case; RECORDS (200000) and BATCH (20000) as in the test;
# TRIALS (10) exports per number of jobs in one run of the test;
# HVTOOL and HVEXPORT: other programs to soak (default: the release build's);
# HV_SOAK_LOG: where the runs' failures are kept (default build/soak.log),
# and beside it (.outcomes) every export's outcome.
set -uo pipefail

# The runs of one case until it has made $exports exports.
soak_case() {
  local case="$1" runs=0 failed_runs=0 made=0 others=0 out status
  while ((made < exports)); do
    out="$(bash "$scripts/concurrent_writer_e2e.sh" "$tool" "$exe" "$case" 2>&1)"
    status=$?
    runs=$((runs + 1))
    grep '^outcome ' <<<"$out" | sed "s/^outcome /$case /" >>"$outcomes"
    made=$(grep -c "^$case " "$outcomes")
    others=$((others + $(grep '^FAIL: ' <<<"$out" | grep -vc '^FAIL: jobs')))
    if ((status != 0)); then
      failed_runs=$((failed_runs + 1))
      { echo "== $case run $runs (exit $status)"; grep -v '^outcome ' <<<"$out"; } >>"$log"
    fi
  done
  echo "$case: $runs runs, $failed_runs with a failure (in $log), $others failed checks" \
    "after the exports (side files, the data file, the writer)"
}

# The count of every outcome, and how many of the writer's states the
# exports that ended well showed.
summary() {
  echo "exports by case, jobs and outcome (states: the writer's states the ok exports showed):"
  awk '{ key = $1 " jobs " $2; count[key " " $3]++
         if ($3 == "ok" && !((key, $4) in seen)) { seen[key, $4] = 1; states[key]++ } }
       END { for (k in count) print "  " k ": " count[k]
             for (k in states) print "  " k " states: " states[k] }' "$outcomes" | sort
}

main() {
  cd "$(dirname "$0")/.." || return 1
  root="$PWD"
  exports="${EXPORTS:-1000}"
  export RECORDS="${RECORDS:-200000}" BATCH="${BATCH:-20000}" TRIALS="${TRIALS:-10}"
  if [[ -z "${HVTOOL:-}" || -z "${HVEXPORT:-}" ]]; then
    cmake --preset release >/dev/null &&
      cmake --build --preset release -j4 --target hvexport hvtool >/dev/null || return 1
  fi
  tool="${HVTOOL:-$root/build/release/src/apps/hvtool/hvtool}"
  exe="${HVEXPORT:-$root/build/release/src/apps/hvexport/hvexport}"
  log="${HV_SOAK_LOG:-$root/build/soak.log}"
  outcomes="$log.outcomes"
  mkdir -p "$(dirname "$log")"
  : >"$log"
  : >"$outcomes"
  # The test as it is now: changes to the tree during the soak do not reach it.
  scripts="$(mktemp -d)"
  cp "$root/tests/e2e/"{concurrent_writer_e2e,suite_checks,scratch}.sh "$scripts/"
  trap 'rm -rf "$scripts"' EXIT
  echo "soak: $RECORDS records, batches of $BATCH, $TRIALS exports a run and number of jobs," \
    "at least $exports exports a case; nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
  local start=$SECONDS
  soak_case append
  soak_case update
  summary
  echo "load $(cut -d' ' -f1-3 /proc/loadavg), $((SECONDS - start)) s"
}

# Read whole before it runs: an edit of this file during a soak does not
# change the soak.
main "$@"
exit
