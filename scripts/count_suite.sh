# count_suite, sourced by scripts/test.sh: a GoogleTest suite that ran as one
# CTest test, counted test by test into the caller's passed, failed, skipped
# and status (tests/scripts/count_suite_test.sh checks it).

# count_suite <ctest log> <CTest name> <report> <tests>
# The suite, counted as one CTest test (a pass, or a failure listed as
# "<n> - <name> (<reason>)"), gives its place to its tests: each as its
# report says (a failure, a skip, else a pass). A test the report does not
# hold (the process stopped before the report was written) is a failure; the
# process's own failure when no test failed (the leak check at its exit, a
# crash after the last test) is one more.
count_suite() {
  local log=$1 name=$2 report=$3 count=$4 suite_failed=0 run=0 bad=0 skips=0
  grep -qF -- " - $name (" "$log" && suite_failed=1
  if [ -f "$report" ]; then
    read -r run bad skips < <(awk '
      /^[[:space:]]*<testcase / { if ($0 ~ /status="run"/) { run++; if ($0 ~ /result="skipped"/) skips++ } open = ($0 !~ /\/>[[:space:]]*$/); failing = 0; next }
      /^[[:space:]]*<failure/ { if (open && !failing) { bad++; failing = 1 } next }
      /^[[:space:]]*<\/testcase>/ { open = 0 }
      END { print run + 0, bad + 0, skips + 0 }' "$report")
  fi
  local missing=$((count > run ? count - run : 0)) own=0
  if [ "$missing" -gt 0 ]; then
    echo "$name: $missing of $count tests without a result"
  elif [ "$suite_failed" -eq 1 ] && [ "$bad" -eq 0 ]; then
    own=1
    echo "$name: no test failed, the process did (see its output above)"
  fi
  # The suite was counted once, as a pass or a failure.
  if [ "$suite_failed" -eq 1 ]; then failed=$((failed - 1)); else passed=$((passed - 1)); fi
  passed=$((passed + run - bad - skips))
  failed=$((failed + bad + missing + own))
  skipped=$((skipped + skips))
  [ $((bad + missing + own)) -eq 0 ] || status=1
}
