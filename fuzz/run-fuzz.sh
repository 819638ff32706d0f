#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS TARGET...: runs each fuzz target of a fuzz build for SECONDS,
# as many processes at once as there are cores (FUZZ_JOBS), from the committed seeds and kept
# inputs plus what earlier runs in BUILD_DIR found. Fails when any target finds a crash, a hang,
# a leak or a huge allocation; the input that did it is left as BUILD_DIR/<target>-<kind>-<hash>.
#
# FUZZ_RUNS=N stops a target once it has tried N inputs (SECONDS still bounds it), and
# FUZZ_WORKERS=K (or "auto": the cores shared out among the targets) runs K processes per target,
# each trying its share of the N; a target's inputs are the sum over its processes.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
jobs=${FUZZ_JOBS:-$(nproc)}
runs=${FUZZ_RUNS:-}
workers=${FUZZ_WORKERS:-1}
if [ "$workers" = auto ]; then workers=$(( jobs / $# )); fi
[ "$workers" -ge 1 ] || workers=1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

# run_one TARGET WORKER: one fuzzing process, its log in BUILD_DIR/<target>.<worker>.log.
run_one() {
  local t=$1 w=$2
  local dirs=("$build/corpus/$t" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  local limit=()
  [ -n "$runs" ] && limit=(-runs=$(( (runs + workers - 1) / workers )))
  # -timeout: one input may take 10 s at most; -malloc_limit_mb: no single allocation above
  # 256 MiB (the readers promise memory in proportion to their input).
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="$build/$t-" "${dirs[@]}" >"$build/$t.$w.log" 2>&1
}

declare -A pid_of
for t in "$@"; do
  mkdir -p "$build/corpus/$t"
  rm -f "$build/$t".*.log
done
for w in $(seq 1 "$workers"); do
  for t in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_one "$t" "$w" &
    pid_of[$t.$w]=$!
  done
done

failed=0
for t in "$@"; do
  found=0 total=0 took=0
  for w in $(seq 1 "$workers"); do
    if ! wait "${pid_of[$t.$w]}"; then
      found=1
      continue
    fi
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.$w.log")
    total=$(( total + ${n:-0} ))
    s=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$build/$t.$w.log")
    [ "${s:-0}" -gt "$took" ] && took=${s:-0}
  done
  if [ "$found" = 0 ]; then
    echo "fuzz $t: $total inputs in ${took}s on $workers process(es) (${runs:+goal $runs inputs, }at most ${seconds}s), nothing found"
  else
    failed=1
    echo "fuzz $t: FOUND A FAULT (logs: $build/$t.*.log)"
    for log in "$build/$t".*.log; do
      grep -n -m1 -B2 -A40 -E '^==[0-9]+==ERROR|runtime error|fuzz check failed|^SUMMARY' "$log" | head -80
    done
    ls "$build/$t-"* 2>/dev/null
  fi
done
exit $failed
