#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test:
# the optimised tree (tests, then a short pass over the benchmarks so they keep
# working) and the sanitizer tree. Without a display the tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${BREVANTA_UNDER_XVFB:-}" ]; then
  export BREVANTA_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs=${BREVANTA_JOBS:-$(nproc)}

scripts/build.sh release
scripts/build.sh asan

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
echo "== tests (optimised) =="
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=1

echo "== benchmarks (smoke run) =="
for b in build/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  "$b" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark failed: $b"; status=1; }
done

echo "== tests (address and undefined-behaviour sanitizers) =="
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 || status=1

exit $status
