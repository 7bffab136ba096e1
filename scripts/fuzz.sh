#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, address and undefined
# sanitizers) and runs every fuzz target, or the ones named, for a time.
#
#   scripts/fuzz.sh [-t SECONDS] [-j WORKERS] [TARGET...]
#
# SECONDS per target (default 60); WORKERS parallel fuzzing processes per
# target (default 1). Each target grows its corpus in build/fuzz/corpus/
# TARGET, starting from fuzz/seeds/TARGET; a crash, a hang (10 s) or an
# allocation past 2 GB leaves its input in build/fuzz/artifacts/TARGET and
# makes the script fail. Replay one with: build/fuzz/fuzz/TARGET FILE
# A token list fuzz/TARGET.dict, when there is one, guides the mutations.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
workers=1
while getopts "t:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) workers=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j WORKERS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

root=$PWD
build=$root/build/fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/seeds/*/; do targets+=("$(basename "$dir")"); done
fi

failed=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  artifacts=$build/artifacts/$t
  # Targets write their inputs to files: a memory file system keeps that fast.
  scratch=$build/tmp/$t
  [[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm/hvfuzz-$$/$t
  mkdir -p "$corpus" "$artifacts" "$scratch"
  extra=()
  ((workers > 1)) && extra+=(-fork="$workers")
  [[ -f fuzz/$t.dict ]] && extra+=(-dict="$root/fuzz/$t.dict")
  echo "== $t: ${seconds}s, $workers worker(s)"
  if ! TMPDIR=$scratch "$build/fuzz/$t" "${extra[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/seeds/$t"; then
    failed+=("$t")
  fi
  rm -rf "$scratch"
done
rm -rf "/dev/shm/hvfuzz-$$"

if ((${#failed[@]})); then
  echo "faults found by: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
echo "no faults found"
