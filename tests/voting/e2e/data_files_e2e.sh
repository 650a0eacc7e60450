#!/usr/bin/env bash
# End-to-end test of the workbench's start on hostile data files: the real
# program starts with a named pipe in place of every data file it reads (the
# data set, the vote cache, the memory dump, the user key, the window
# settings), then with a memory dump whose concept id lies past the
# registry's range. Each time the window must open within its usual time, the
# log must name what was refused, the workbench must hold its voters, and the
# program must end cleanly (a sanitizer report would end it otherwise).
#
#   data_files_e2e.sh <folder of the built program> <artefact folder>
#
# The program runs from a temporary copy of its folder. Every wait is bounded.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.log

work=$(mktemp -d /tmp/brevanta-files-e2e-XXXXXX)
# shellcheck source=../../e2e_window.sh
. "$(dirname "$0")/../../e2e_window.sh"
e2e_require xdotool

fail() {
  echo "FAIL: $*"
  [ -f "$work/run/run.log" ] && tail -n 30 "$work/run/run.log"
  exit 1
}

# A fresh copy of the program's folder for one run.
fresh_copy() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp -r "$bin_dir"/. "$work/run"/
  rm -f "$work/run/Res/VotingCache.hjon" "$work/run/Res/MemDumpV2.json" "$work/run/Res/User.ukey" \
        "$work/run/Res/ED-00014-00000001.soc" "$work/run/imgui.ini"
}

# Starts the program from the run's folder and waits for its window.
start_program() {
  (cd "$work/run" && exec ./brevanta >>"$work/run/run.log" 2>&1) &
  pid=$!
  wait_for_window
}

# Closes the window with Escape (the pointer over it gives it the keys) and
# keeps the run's log.
close_program() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + 3)) $((Y + 716))
  sleep 0.3
  end_with_escape
  cp "$work/run/run.log" "$artefacts/$1.log"
}

expect_log() {
  grep -qF -- "$1" "$work/run/run.log" || fail "the log does not hold: $1"
}

echo "== named pipes in place of the data files"
fresh_copy
for file in Res/ED-00014-00000001.soc Res/VotingCache.hjon Res/MemDumpV2.json Res/User.ukey imgui.ini; do
  mkfifo "$work/run/$file" || fail "no pipe $file"
done
start_program
close_program pipes
for file in Res/ED-00014-00000001.soc Res/VotingCache.hjon Res/MemDumpV2.json Res/User.ukey imgui.ini; do
  expect_log "$work/run/$file\" is not a regular file"
done
# The embedded data set: 5,000 voters over ten options.
expect_log "Vote workbench: 5000 voters, 10 options"

echo "== a memory dump with an id past the registry's range"
fresh_copy
printf '{Con:[{I:2147483647}]}' >"$work/run/Res/MemDumpV2.json"
start_program
close_program id-out-of-range
expect_log "the concept record at line 1 asks for the id 2147483647"
expect_log "$work/run/Res/MemDumpV2.json lacks the concept"
expect_log "Vote workbench: 5000 voters, 10 options"
[ "$(cat "$work/run/Res/MemDumpV2.json")" = '{Con:[{I:2147483647}]}' ] || fail "the refused dump was changed"
echo "PASS"
