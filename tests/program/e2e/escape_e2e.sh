#!/usr/bin/env bash
# End-to-end test of Escape with real X input (xdotool), in the vote
# workbench ("brevanta") and in the agent tool ("brevanta --agent-tool"): with
# a combo's list or a menu open, Escape closes it and the program goes on;
# the next Escape, with nothing open, closes the window and the process ends
# with status 0.
#
#   escape_e2e.sh <folder of the built program> <artefact folder>
#
# The program runs from a temporary copy of its folder. Screenshots (xwd) are
# kept in the artefact folder. Every wait is bounded. Without a display or a
# tool the test is skipped (exit 77), unless BREVANTA_E2E_REQUIRED is set:
# then it fails.
#
# Positions are window coordinates in a 1280 x 720 window: the workbench's
# voting rule combo at the top, the agent tool's first menu ("Plugins") at the
# left of its menu bar.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.xwd

work=$(mktemp -d /tmp/brevanta-escape-e2e-XXXXXX)
# shellcheck source=../../e2e_window.sh
. "$(dirname "$0")/../../e2e_window.sh"
e2e_require xdotool xwd od md5sum
cp -r "$bin_dir"/. "$work"/

fail() {
  echo "FAIL: $*"
  [ -n "$wid" ] && xwd -silent -id "$wid" >"$artefacts/failure.xwd" 2>/dev/null
  [ -f "$work/run.log" ] && tail -n 30 "$work/run.log"
  exit 1
}

wid=
X=0
Y=0
# Starts the program with the switches given and waits for its window, whose
# title matches $1, and for its first painted frame (rows 2 .. 16).
start() {
  local title=$1
  shift
  (cd "$work" && exec ./brevanta "$@" >"$work/run.log" 2>&1) &
  pid=$!
  wait_for_window "$title"
  xdotool windowraise "$wid" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  local deadline=$((SECONDS + 60))
  until band_painted 2 14; do
    [ "$SECONDS" -lt "$deadline" ] || fail "nothing painted within 60 s"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
}

# Clicks at x y, which opens a list or a menu over rows $3 .. $3+$4: the rows
# change. Escape then closes it: the rows are as before the click, and the
# program still runs. $5 names the step.
escape_closes() {
  # The rows settle first (two looks a second apart agree), so that only the
  # click changes them, however slowly the window finishes its first frames.
  local before now deadline=$((SECONDS + 60))
  before=$(band_hash "$3" "$4")
  while sleep 1; now=$(band_hash "$3" "$4"); [ "$now" != "$before" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$5: the window did not settle within 60 s"
    before=$now
  done
  click "$1" "$2"
  wait_change "$3" "$4" 30 "$before" || fail "$5: the click opened nothing"
  xwd -silent -id "$wid" >"$artefacts/$5-open.xwd"
  xdotool key Escape
  wait_same "$3" "$4" 30 "$before" || {
    kill -0 "$pid" 2>/dev/null || fail "$5: Escape ended the program instead of closing what was open"
    fail "$5: Escape did not close what was open"
  }
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$5: Escape ended the program instead of closing what was open"
  xwd -silent -id "$wid" >"$artefacts/$5-closed.xwd"
}

# The workbench: the voting rule combo's list.
start '^Brevanti'
wait_for_workbench "$work/run.log" 0
escape_closes 400 15 25 60 workbench-combo
end_with_escape

# The agent tool: the "Plugins" menu of the main menu bar.
start '^MemoryUI - Main Tool' --agent-tool
escape_closes 25 8 20 120 agent-menu
end_with_escape
echo "Escape closes an open combo list or menu first, then the window"
