#!/usr/bin/env bash
# Damage trials outside CI: an engine data file with one page copied over
# another (at random), or one record cut short, exported with
# HV_EXPORT_JOBS=1 and 8. Each trial's outcome at each jobs is counted:
#   ok      exit 0, the text file equals the undamaged file's
#   kept    exit 1, the earlier text file kept, no temporary left
#   FALSE   exit 0 with a text file that differs (a false success)
#   other   anything else (a crash, a lost text file, ...)
# and whether jobs 1 and 8 gave the same stderr, report and status.
# Usage: bench/walk_damage_soak.sh BIN_DIR TRIALS RECORDS KIND(page|cut) [SEED]
# HV_SOAK_TIMEOUT: seconds an export may take (20) before it counts as other.
# Needs the sqlite3 shell; e.g. bench/walk_damage_soak.sh build/release 1000
# 20000 page (the same trials are the same with the same SEED).
set -uo pipefail
bin="$1" trials="$2" records="$3" kind="$4" seed="${5:-1}"
tool="$bin/src/apps/hvtool/hvtool" exe="$bin/src/apps/hvexport/hvexport"
work="$(mktemp -d "${TMPDIR:-/tmp}/hv-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HV_SCREEN=headless
RANDOM=$seed
"$tool" demo base --records "$records" --seed 5 --only CUSTOMER >/dev/null 2>&1 || exit 1
(cd base && "$exe" </dev/null >/dev/null 2>&1) || { echo "the undamaged export failed"; exit 1; }
cp base/DATA/CUSTOMER.TXT good.txt
cp base/DATA/CUSTOMER.DAT good.dat
pagesize=$(sqlite3 good.dat "pragma page_size")
pages=$(( $(stat -c %s good.dat) / pagesize ))
declare -A count
same=0 differ=0
for ((t = 1; t <= trials; t++)); do
  cp good.dat damaged.dat
  if [[ $kind == page ]]; then
    from=$((RANDOM % pages)) to=$((RANDOM % pages))
    while ((to == from)); do to=$((RANDOM % pages)); done
    dd if=good.dat of=damaged.dat bs=$pagesize skip=$from seek=$to count=1 conv=notrunc 2>/dev/null
    what="page $((from + 1)) over $((to + 1))"
  else
    id=$(( (RANDOM * 32768 + RANDOM) % records + 1 )) len=$((RANDOM % 150))
    sqlite3 damaged.dat "update k0 set data = substr(data, 1, $len) where id = $id" 2>/dev/null
    what="record $id cut to $len bytes"
  fi
  outcomes=()
  for jobs in 1 8; do
    rm -rf "run$jobs"
    mkdir -p "run$jobs/DATA"
    cp base/HV* base/COLORS.DAT base/PCODE "run$jobs/" 2>/dev/null
    cp damaged.dat "run$jobs/DATA/CUSTOMER.DAT"
    cp good.txt "run$jobs/DATA/CUSTOMER.TXT"
    (cd "run$jobs" && HV_EXPORT_JOBS=$jobs timeout "${HV_SOAK_TIMEOUT:-20}" "$exe" </dev/null >out 2>err; echo $? >status)
    st=$(cat "run$jobs/status")
    if [[ $st == 0 ]] && cmp -s "run$jobs/DATA/CUSTOMER.TXT" good.txt; then o=ok
    elif [[ $st == 1 ]] && cmp -s "run$jobs/DATA/CUSTOMER.TXT" good.txt &&
         ! ls "run$jobs/DATA" | grep -q 'TXT\.'; then o=kept
    elif [[ $st == 0 ]]; then o=FALSE
    else o=other; fi
    count[$jobs-$o]=$(( ${count[$jobs-$o]:-0} + 1 ))
    outcomes+=("$o")
    [[ $o == FALSE || $o == other ]] && echo "trial $t ($what), jobs $jobs: $o, status $st: $(grep CUSTOMER "run$jobs/err" | tail -1)"
  done
  if cmp -s run1/err run8/err && cmp -s run1/status run8/status &&
     cmp -s run1/DATA/CUSTOMER.TXT run8/DATA/CUSTOMER.TXT &&
     { [[ ! -e run1/DATA/VOKERROR.DAT && ! -e run8/DATA/VOKERROR.DAT ]] ||
       diff -q <(cut -d, -f9- run1/DATA/VOKERROR.DAT) <(cut -d, -f9- run8/DATA/VOKERROR.DAT) >/dev/null; }; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "trial $t ($what): jobs 1 and 8 differ: [$(grep CUSTOMER run1/err | tail -1)] [$(grep CUSTOMER run8/err | tail -1)]"
  fi
done
for jobs in 1 8; do
  echo "jobs $jobs: ok ${count[$jobs-ok]:-0}, kept ${count[$jobs-kept]:-0}, FALSE ${count[$jobs-FALSE]:-0}, other ${count[$jobs-other]:-0}"
done
echo "jobs 1 and 8 alike: $same, differ: $differ (of $trials $kind trials on $records records)"
