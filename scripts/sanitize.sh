#!/usr/bin/env bash
# The unit and widget tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own. Any report fails the test that made it. Called by ./test;
# VELMORA_ASAN_BUILD names another build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_ASAN_BUILD:-$here/build-asan}

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build"

# Leaks are reported too.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The programs on a real desktop, the package and the long runs are left to the main build.
ctest --test-dir "$build" --output-on-failure --parallel 2 -LE 'e2e|soak|package' -E '^(desktop|cli)_'
