#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test:
# the optimised tree (tests, then a short pass over the benchmarks so they keep
# working) and the sanitizer tree (tests, then each of its fuzzers for a
# bounded time). Without a display the tests run under Xvfb.
# The last line sums up both test runs and the fuzzers as
# "N passed, N failed, N skipped": a skipped test is no pass.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${BREVANTA_UNDER_XVFB:-}" ]; then
  export BREVANTA_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs=${BREVANTA_JOBS:-$(nproc)}
# Tests at a time: many tests wait more than they compute (threads, sockets,
# timers, the end-to-end scripts' pauses for the program's frames), so twice
# as many tests as build jobs keep the cores busy.
test_jobs=${BREVANTA_TEST_JOBS:-$((jobs * 2))}
# The display and the tools of the end-to-end tests are in place (Xvfb or the
# caller's display, and install-deps.sh): a test that finds them missing fails
# rather than skips.
export BREVANTA_E2E_REQUIRED=1
# Each fuzzer's time (below) is scaled by BREVANTA_FUZZ_TIME, in percent
# (default 100), and is at least a second: fewer seconds reach fewer inputs.
# A fuzzer runs its whole seed corpus before its time counts, however short.
fuzz_percent=${BREVANTA_FUZZ_TIME:-100}
if ! [[ "$fuzz_percent" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "BREVANTA_FUZZ_TIME must be a whole percentage from 1 to 9999, not '$fuzz_percent'" >&2
  exit 2
fi

scripts/build.sh release
scripts/build.sh asan

# The GL driver is loaded at run time and keeps thread-local blocks of its own;
# the sanitizer's record of such blocks can hold a stale entry after the driver
# is unloaded, and the leak checker then crashes at exit while the test passed.
# Our code's thread-local data is in the program's static block, scanned
# either way.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
passed=0
failed=0
skipped=0

# Runs ctest in one tree and adds its counts to the totals. ctest counts a
# skipped test among those that passed: its skips are listed apart
# ("The following tests did not run:", each "(Skipped)") and moved.
# A CTest test can be a whole GoogleTest suite run in
# one process (cmake/TestSuites.cmake): the manifests of tests/suites/ name
# each such CTest test, its GoogleTest report and its number of tests, and
# its tests are counted one by one from the report (count_suites).
run_tests() {
  local dir=$1 timeout=$2 log
  log=$(mktemp)
  # A report left by an earlier run would count for a suite that stopped
  # before writing its own.
  rm -f "$dir"/tests/suites/*/*.xml
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout "$timeout" 2>&1 | tee "$log" || status=1
  local line total bad skips
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    echo "no test result from $dir"
    status=1
  else
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
    passed=$((passed + total - bad - skips))
    failed=$((failed + bad))
    skipped=$((skipped + skips))
    [ "$bad" -eq 0 ] || status=1
    local manifests=("$dir"/tests/suites/*.list)
    [ ! -f "${manifests[0]}" ] || count_suites "$log" "${manifests[@]}"
  fi
  rm -f "$log"
}

# count_suites: the suites run in one process each, counted test by test.
# shellcheck source=scripts/count_suite.sh
source scripts/count_suite.sh

echo "== tests (optimised) =="
run_tests build 600

# The benchmarks and the fuzzers run as background jobs, a few at a time:
# start_job starts one; wait_one waits for one of them and answers 1 when it
# failed.
declare -A running_jobs=()
start_job() {
  "$@" &
  running_jobs[$!]=1
}
wait_one() {
  local rc=0 done_pid=
  wait -n -p done_pid "${!running_jobs[@]}" || rc=$?
  unset "running_jobs[$done_pid]"
  return $rc
}

echo "== benchmarks (smoke run) =="
# Each benchmark once, at its smallest size (BREVANTA_BENCH_SMOKE, bench/bench_sizes.h),
# as many programs at a time as the tests had jobs: no figure is read here.
# A benchmark that reports an error (it could not run what it measures)
# fails the pass as one that ends badly does.
run_benchmark() {
  local out
  out=$(BREVANTA_BENCH_SMOKE=1 "$1" --benchmark_min_time=0.01 2>&1) || { echo "$out" | tail -n 20; echo "benchmark failed: $1"; return 1; }
  if grep -q "ERROR OCCURRED" <<<"$out"; then
    grep "ERROR OCCURRED" <<<"$out"
    echo "benchmark reported an error: $1"
    return 1
  fi
}
for b in build/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  if [ "${#running_jobs[@]}" -ge "$jobs" ]; then
    wait_one || status=1
  fi
  start_job run_benchmark "$b"
done
while [ "${#running_jobs[@]}" -gt 0 ]; do
  wait_one || status=1
done

echo "== tests (address and undefined-behaviour sanitizers) =="
run_tests build-asan 900

echo "== fuzzing (libFuzzer, bounded time) =="
# Each fuzzer starts from a copy of its seed corpus, so the inputs it finds
# stay out of the source tree; a crash leaves its input in build-asan/fuzz/,
# beside the fuzzer and its log.

# run_fuzzer <program> <seed corpus folder> <seconds at 100 %> <longest input>
# Runs in the background beside at most jobs-1 others: each fuzzer keeps its
# own time and corpus, and its result comes back as its exit status. The
# longest input fits the format (at least its largest seed): libFuzzer's own
# bound would keep a larger file's parts out of reach.
run_fuzzer() {
  local name=$1 seeds=$2 seconds=$((($3 * fuzz_percent + 50) / 100)) max_len=$4 corpus rc=0
  [ "$seconds" -ge 1 ] || seconds=1
  corpus=$(mktemp -d)
  cp "$seeds"/* "$corpus"/
  if build-asan/fuzz/"$name" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix=build-asan/fuzz/ "$corpus" 2>build-asan/fuzz/"$name".log; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' build-asan/fuzz/"$name".log | tail -n 1)"
  else
    tail -n 60 build-asan/fuzz/"$name".log
    echo "fuzzer failed: $name"
    rc=1
  fi
  rm -rf "$corpus"
  return $rc
}

# One fuzzer per parser of outside input, run jobs at a time: its seconds of
# fuzzing at 100 % (420 s in all: a fuzzer whose coverage stops growing
# within seconds gets few, the slow ones whose coverage still grows after
# minutes the most), then the longest input it is given.
fuzzers=(
  "json_reader_fuzz fuzz/core/corpus/json 25 16384"
  "dump_reader_fuzz fuzz/memory/engine/corpus/dump 30 16384"
  "http_reply_head_fuzz fuzz/core/corpus/http_head 8 8192"
  "http_chunked_fuzz fuzz/core/corpus/http_chunked 20 8192"
  "http_reply_fuzz fuzz/core/corpus/http_reply 15 16384"
  "csv_reader_fuzz fuzz/core/corpus/csv 15 8192"
  "proxy_settings_fuzz fuzz/core/corpus/proxy_settings 15 2048"
  "memory_service_reply_fuzz fuzz/memory/engine/corpus/service_reply 15 8192"
  "user_key_fuzz fuzz/memory/engine/corpus/user_key 5 64"
  "viewer_request_fuzz fuzz/memory/engine/corpus/viewer_request 5 1024"
  "table_import_fuzz fuzz/memory/engine/corpus/table_import 25 8192"
  "soc_reader_fuzz fuzz/voting/corpus/soc 25 16384"
  "vote_cache_fuzz fuzz/voting/corpus/vote_cache 25 16384"
  "png_image_fuzz fuzz/shell/corpus/png 5 4096"
  "imgui_ini_fuzz fuzz/shell/corpus/imgui_ini 8 8192"
  "services_settings_fuzz fuzz/services/corpus/settings 10 4096"
  "cue_model_fuzz fuzz/services/corpus/cue_model 15 8192"
  "translator_cache_fuzz fuzz/services/corpus/translator_cache 10 4096"
  "speech_reply_fuzz fuzz/services/corpus/speech_reply 10 4096"
  "translation_reply_fuzz fuzz/services/corpus/translation_reply 8 4096"
  "notes_file_fuzz fuzz/memory_ui/corpus/notes 15 8192"
  "note_settings_fuzz fuzz/memory_ui/corpus/note_settings 8 1024"
  "help_file_fuzz fuzz/memory_ui/corpus/help 10 8192"
  "memory_filter_config_fuzz fuzz/memory_ui/corpus/filter_config 5 256"
  "window_layout_fuzz fuzz/memory_ui/corpus/window_layout 5 512"
  "reactivation_trace_fuzz fuzz/memory_ui/corpus/reactivation_trace 15 16384"
  "graph_layout_fuzz fuzz/behaviour/corpus/graph_layout 15 16384"
  "dialog_scenario_fuzz fuzz/language/generation/corpus/dialog_scenario 15 8192"
  "nlu_tests_fuzz fuzz/language/understanding/corpus/nlu_tests 15 16384"
  "verbs_test_fuzz fuzz/demos/corpus/verbs_test 8 8192"
  "remote_memory_fuzz fuzz/debugger/corpus/remote_memory 15 8192"
)
for f in "${fuzzers[@]}"; do
  if [ "${#running_jobs[@]}" -ge "$jobs" ]; then
    if wait_one; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
  fi
  # shellcheck disable=SC2086 # the entry is the call's four words
  start_job run_fuzzer $f
done
while [ "${#running_jobs[@]}" -gt 0 ]; do
  if wait_one; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
done

echo "$passed passed, $failed failed, $skipped skipped"
exit $status
