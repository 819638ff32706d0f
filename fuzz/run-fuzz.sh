#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS TARGET...: runs each fuzz target of a fuzz build for SECONDS,
# as many at once as there are cores, from the committed seeds and kept inputs plus what earlier
# runs in BUILD_DIR found. Fails when any target finds a crash, a hang, a leak or a huge
# allocation; the input that did it is left as BUILD_DIR/<target>-<kind>-<hash>.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
jobs=$(nproc)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

run_one() {
  local t=$1
  local dirs=("$build/corpus/$t" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  mkdir -p "$build/corpus/$t"
  # -timeout: one input may take 10 s at most; -malloc_limit_mb: no single allocation above
  # 256 MiB (the readers promise memory in proportion to their input).
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$build/$t-" "${dirs[@]}" >"$build/$t.log" 2>&1
}

declare -A pid_of
for t in "$@"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$t" &
  pid_of[$t]=$!
done

failed=0
for t in "$@"; do
  if wait "${pid_of[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")
    echo "fuzz $t: ${seconds}s, ${runs:-?} inputs, nothing found"
  else
    failed=1
    echo "fuzz $t: FOUND A FAULT (full log: $build/$t.log)"
    grep -n -m1 -B2 -A40 -E '^==[0-9]+==ERROR|runtime error|fuzz check failed|^SUMMARY' "$build/$t.log" | head -80
    ls "$build/$t-"* 2>/dev/null
  fi
done
exit $failed
