#!/usr/bin/env bash
# Without a display the program must say so and stop at once, never run on
# with a window nobody can see. Two ways to have no display: DISPLAY naming no
# server, and a video driver asked for that shows no window.
#
#   no_display_exit.sh <folder of the built program>
#
# Each run is bounded (20 s); the exit code must be non-zero and the output
# must name the reason.
set -uo pipefail

bin_dir=${1:?folder of the built program}
work=$(mktemp -d /tmp/brevanta-nodisplay-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$bin_dir"/. "$work"/

fails=0
check() {
  local what=$1
  shift
  local started ended rc
  started=$(date +%s)
  (cd "$work" && exec timeout -k 5 20 env "$@" ./brevanta) >"$work/run.log" 2>&1
  rc=$?
  ended=$(date +%s)
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "FAIL ($what): exit code $rc after $((ended - started)) s"
    fails=$((fails + 1))
  elif ! grep -q "the vote window cannot be opened: " "$work/run.log"; then
    echo "FAIL ($what): no line naming the reason"
    fails=$((fails + 1))
  else
    echo "ok ($what): exit code $rc after $((ended - started)) s: $(grep -m1 'cannot be opened' "$work/run.log")"
  fi
  [ "$fails" -eq 0 ] || tail -n 20 "$work/run.log"
}

# Display :97 is one no test run starts; no Wayland either.
check "DISPLAY naming no server" -u WAYLAND_DISPLAY DISPLAY=:97
check "a driver that shows no window" SDL_VIDEODRIVER=offscreen
check "a driver that shows no window" SDL_VIDEODRIVER=dummy
[ "$fails" -eq 0 ] && echo PASS
exit $((fails > 0))
