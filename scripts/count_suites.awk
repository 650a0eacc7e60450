# The suites' counts in one pass (scripts/count_suite.sh runs it): the first
# file is the CTest log, each further file a manifest of suites, one per line
# "<CTest name> <report> <tests>". Prints a line for each suite whose result
# needs a word, then "<passed> <failed> <skipped> <status>": what to add to
# the totals, the suites having been counted once each by CTest already.

# A CTest test listed in the log as "<n> - <name> (<reason>)" failed (or did
# not run).
FILENAME == ARGV[1] {
    if ($0 ~ /^[[:space:]]*[0-9]+ - .* \([^()]*\)[[:space:]]*$/) {
        name = $0
        sub(/^[[:space:]]*[0-9]+ - /, "", name)
        sub(/ \([^()]*\)[[:space:]]*$/, "", name)
        listed[name] = 1
    }
    next
}

NF >= 3 { count_suite($1, $2, $3 + 0) }

# Each test as its report says (a failure, a skip, else a pass); a test the
# report does not hold (the process stopped before writing it) is a failure;
# the process's own failure when no test failed (the leak check at its exit,
# a crash after the last test) is one more.
function count_suite(name, report, count,    suite_failed, run, bad, skips, open, failing, line, missing, own) {
    suite_failed = (name in listed)
    run = bad = skips = open = failing = 0
    while ((getline line < report) > 0) {
        if (line ~ /^[[:space:]]*<testcase /) {
            if (line ~ /status="run"/) {
                run++
                if (line ~ /result="skipped"/)
                    skips++
            }
            open = (line !~ /\/>[[:space:]]*$/)
            failing = 0
        } else if (line ~ /^[[:space:]]*<failure/) {
            if (open && !failing) {
                bad++
                failing = 1
            }
        } else if (line ~ /^[[:space:]]*<\/testcase>/) {
            open = 0
        }
    }
    close(report)
    missing = count > run ? count - run : 0
    own = 0
    if (missing > 0) {
        print name ": " missing " of " count " tests without a result"
    } else if (suite_failed && bad == 0) {
        own = 1
        print name ": no test failed, the process did (see its output above)"
    }
    # The suite was counted once, as a pass or a failure.
    if (suite_failed)
        failed_total--
    else
        passed_total--
    passed_total += run - bad - skips
    failed_total += bad + missing + own
    skipped_total += skips
    if (bad + missing + own > 0)
        status = 1
}

END { print passed_total + 0, failed_total + 0, skipped_total + 0, status + 0 }
