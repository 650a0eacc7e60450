# count_suites, sourced by scripts/test.sh: GoogleTest suites that ran as one
# CTest test each, counted test by test into the caller's passed, failed,
# skipped and status (scripts/count_suites.awk does the
# counting; tests/scripts/count_suite_test.sh checks it).

# count_suites <ctest log> <manifest>...
# Each suite the manifests name ("<CTest name> <report> <tests>" a line),
# counted once as a CTest test (a pass, or a failure listed as
# "<n> - <name> (<reason>)"), gives its place to its tests, all in one pass.
count_suites() {
  local log=$1 out counts p f s st
  shift
  [ "$#" -gt 0 ] || return 0
  if ! out=$(awk -f "$(dirname "${BASH_SOURCE[0]}")/count_suites.awk" "$log" "$@"); then
    echo "the suites' reports could not be counted"
    status=1
    return
  fi
  # Every line but the last is a word about one suite; the last, the counts.
  counts=${out##*$'\n'}
  [ "$out" = "$counts" ] || printf '%s\n' "${out%$'\n'*}"
  read -r p f s st <<<"$counts"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  [ "$st" -eq 0 ] || status=1
}
