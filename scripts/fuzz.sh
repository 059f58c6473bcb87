#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time, from the
# seed corpus kept in fuzz/corpus/ (new inputs found go to the build folder, not the tree).
# Called by ./test. FUZZ_SECONDS sets the time per target (default 25), VELMORA_FUZZ_BUILD the
# build folder. A crash or a broken property fails the run; the input is kept in the build
# folder as crash-* and can be replayed with: build-fuzz/fuzz_NAME build-fuzz/crash-...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_FUZZ_BUILD:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-25}

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
passed=0
failed=0
for target in strtointdef profiletext inifile memofile; do
  work=$build/corpus/$target
  mkdir -p "$work"
  log=$build/fuzz_$target.log
  if "$build/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
      -artifact_prefix="$build/" -print_final_stats=1 "$work" "$here/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: ${runs:-?} runs, no crash"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz_$target: FAILED (see $log)"
    grep -E 'ERROR|property broken|runtime error|Test unit written' "$log" | head -n 5
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
