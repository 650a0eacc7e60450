#!/usr/bin/env bash
# count_suites (scripts/count_suite.sh): a suite run as one CTest test is
# counted test by test from GoogleTest's XML report, whatever the report and
# the CTest result say. Each case starts from the suite counted once by ctest
# (a pass, or a failure when the log lists it) and checks the totals after.
set -uo pipefail
source "$(dirname "$0")/../../scripts/count_suite.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count_suite <ctest log> <CTest name> <report> <tests>: one suite, from a
# manifest of its own.
count_suite() {
  count_suites "$1" <(printf '%s %s %s\n' "$2" "$3" "$4")
}

# A test case of the report, as GoogleTest writes it: "pass", "skip",
# "fail" (two failed assertions, the second's text holding a line that
# starts like an element) or "notrun" (disabled).
testcase() {
  local name=$1 kind=$2 head="    <testcase name=\"$1\" file=\"s.cpp\" line=\"1\""
  case $kind in
    pass) echo "$head status=\"run\" result=\"completed\" time=\"0.\" timestamp=\"t\" classname=\"S\" />" ;;
    notrun) echo "$head status=\"notrun\" result=\"suppressed\" time=\"0.\" timestamp=\"t\" classname=\"S\" />" ;;
    skip) echo "$head status=\"run\" result=\"skipped\" time=\"0.\" timestamp=\"t\" classname=\"S\">"
          echo "      <skipped message=\"s.cpp:2&#x0A;\"><![CDATA[s.cpp:2"
          echo "]]></skipped>"
          echo "    </testcase>" ;;
    fail) echo "$head status=\"run\" result=\"completed\" time=\"0.\" timestamp=\"t\" classname=\"S\">"
          echo "      <failure message=\"s.cpp:3&#x0A;x\" type=\"\"><![CDATA[s.cpp:3"
          echo "<failure of the first kind"
          echo "]]></failure>"
          echo "      <failure message=\"s.cpp:4&#x0A;y\" type=\"\"><![CDATA[s.cpp:4"
          echo "]]></failure>"
          echo "    </testcase>" ;;
  esac
}

# report <file> <kind...>: a report of one suite holding these tests.
report() {
  local file=$1 i=0 kind
  shift
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<testsuites name="AllTests">'
    echo '  <testsuite name="S">'
    for kind in "$@"; do
      testcase "T$i" "$kind"
      i=$((i + 1))
    done
    echo '  </testsuite>'
    echo '</testsuites>'
  } >"$file"
}

failures=0
# check <what> <ctest failed: 0/1> <tests registered> <expected "passed failed skipped status"> <kind...>
# With no kind, the suite left no report.
check() {
  local what=$1 ctest_failed=$2 count=$3 expected=$4 xml="$work/S.xml" log="$work/ctest.log"
  shift 4
  rm -f "$xml"
  [ "$#" -eq 0 ] || report "$xml" "$@"
  : >"$log"
  passed=0 failed=0 skipped=0 status=0
  if [ "$ctest_failed" -eq 1 ]; then
    printf '\t 12 - S.* (Failed)\n' >"$log"
    failed=1
  else
    printf '\t 12 - S.*Other (Failed)\n' >"$log"
    passed=1
  fi
  count_suite "$log" "S.*" "$xml" "$count" >/dev/null
  local got="$passed $failed $skipped $status"
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $what: passed failed skipped status are $got, expected $expected"
    failures=$((failures + 1))
  fi
}

check "every test passed" 0 3 "3 0 0 0" pass pass pass
check "a skip is no pass" 0 3 "2 0 1 0" pass skip pass
check "a failed test counts once, whatever its assertions" 1 3 "2 1 0 1" pass fail pass
check "failures and skips together" 1 4 "1 2 1 1" fail skip pass fail
check "a disabled test is not counted" 0 2 "2 0 0 0" pass notrun pass
check "no report: every test failed" 1 3 "0 3 0 1"
check "a report short of tests: the missing ones failed" 1 4 "2 2 0 1" pass pass
check "the process failed after its tests passed" 1 2 "2 1 0 1" pass pass
check "a failure outside the tests (the suite's set-up) is counted" 1 1 "1 1 0 1" pass fail

# Several suites from two manifests in one pass: A passed, B failed one of
# its two tests, C (listed in the log like B) left no report; a suite whose
# name starts like a failed one's is not taken for it.
several() {
  local log="$work/ctest.log" got
  report "$work/A.xml" pass pass
  report "$work/B.xml" pass fail
  report "$work/Bee.xml" pass
  rm -f "$work/C.xml"
  printf '\t 3 - B.* (Failed)\n\t 9 - C.* (SEGFAULT)\n' >"$log"
  printf 'A.* %s 2\nB.* %s 2\n' "$work/A.xml" "$work/B.xml" >"$work/one.list"
  printf 'C.* %s 2\nB.*e %s 1\n' "$work/C.xml" "$work/Bee.xml" >"$work/two.list"
  passed=2 failed=2 skipped=0 status=0
  count_suites "$log" "$work/one.list" "$work/two.list" >"$work/words"
  got="$passed $failed $skipped $status"
  if [ "$got" != "4 3 0 1" ]; then
    echo "FAILED: several suites in one pass: passed failed skipped status are $got, expected 4 3 0 1"
    failures=$((failures + 1))
  fi
  if ! grep -qx 'C\.\*: 2 of 2 tests without a result' "$work/words" || [ "$(wc -l <"$work/words")" -ne 1 ]; then
    echo "FAILED: several suites in one pass: the words were: $(cat "$work/words")"
    failures=$((failures + 1))
  fi
}
several

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "count_suite: every case passed"
