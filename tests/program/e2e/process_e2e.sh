#!/usr/bin/env bash
# End-to-end test of what the running vote workbench ("brevanta") shows of
# itself to the system: its main thread keeps the program's name (ps -C and
# pgrep find it by that name), every other thread of its own has a name of its
# own; its log reaches the standard output once, in UTF-8, and nothing of it
# is written again on the standard error.
#
#   process_e2e.sh <folder of the built program> <artefact folder>
#
# The program runs from a temporary copy of its folder. Every wait is
# bounded. Without a display or a tool the test is skipped (exit 77), unless
# BREVANTA_E2E_REQUIRED is set: then it fails.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.log "$artefacts"/*.txt

work=$(mktemp -d /tmp/brevanta-process-e2e-XXXXXX)
# shellcheck source=../../e2e_window.sh
. "$(dirname "$0")/../../e2e_window.sh"
e2e_require xdotool iconv
cp -r "$bin_dir"/. "$work"/

fail() {
  echo "FAIL: $*"
  cp "$work"/out.log "$work"/err.log "$artefacts"/ 2>/dev/null
  exit 1
}

wid=
(cd "$work" && exec ./brevanta >"$work/out.log" 2>"$work/err.log") &
pid=$!
wait_for_window
wait_for_workbench "$work/out.log" 0

# The threads, as process listings read them.
for task in /proc/"$pid"/task/*; do
  printf '%s %s\n' "${task##*/}" "$(cat "$task/comm" 2>/dev/null)"
done >"$work/threads.txt"
cp "$work/threads.txt" "$artefacts/threads.txt"
main=$(awk -v p="$pid" '$1 == p {sub(/^[0-9]+ /, ""); print}' "$work/threads.txt")
[ "$main" = brevanta ] || fail "the main thread is named \"$main\", not brevanta"
pgrep -x brevanta | grep -qx "$pid" || fail "pgrep -x brevanta does not find the program"
ps -C brevanta -o pid= | tr -d ' ' | grep -qx "$pid" || fail "ps -C brevanta does not find the program"
unnamed=$(awk -v p="$pid" '$1 != p && $2 == "brevanta" && NF == 2 {print $1}' "$work/threads.txt")
[ -z "$unnamed" ] || fail "threads without a name of their own: $(echo $unnamed)"

end_with_escape

# The log: UTF-8, on the standard output only.
[ -s "$work/out.log" ] || fail "nothing logged on the standard output"
iconv -f UTF-8 -t UTF-8 "$work/out.log" >/dev/null 2>&1 || fail "the log is not UTF-8"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  if grep -qxF -- "$line" "$work/err.log"; then
    fail "a log line is written on both outputs: $line"
  fi
done <"$work/out.log"
echo "main thread brevanta, $(($(wc -l <"$work/threads.txt") - 1)) other threads named; the log once, in UTF-8"
