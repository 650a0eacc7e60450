#!/usr/bin/env bash
# End-to-end test of the process debugger: the real vote program as target,
# started from a subshell that then becomes the debugger (so the debugger is
# the target's parent, as the system's ptrace rule may ask), driven with real
# X input (xdotool): the watch window "Memory Watch [<pid>]" opens and shows
# the target's memory button after "Memoires : "; pressing it adds a row;
# "Display Mode" switches to the types; ending the target ends the debugger
# with status 0.
#
#   watch_window_e2e.sh <folder of the built program> <artefact folder>
#
# The programs run from a temporary copy of their folder. Screenshots (xwd) of
# each step are kept in the artefact folder. Every wait is bounded. Without a
# display or a tool the test is skipped (exit 77), unless
# BREVANTA_E2E_REQUIRED is set: then it fails.
#
# Positions are window coordinates of the watch window's layout with the UI's
# built-in font; each step is checked by what it changes on screen.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.xwd "$artefacts"/*.log

missing=77
[ -n "${BREVANTA_E2E_REQUIRED:-}" ] && missing=1
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: run under xvfb (scripts/test.sh provides one)"
  exit "$missing"
fi
for tool in xdotool xwd md5sum; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)"; exit "$missing"; }
done

work=$(mktemp -d /tmp/brevanta-debugger-e2e-XXXXXX)
target=
debugger=
cleanup() {
  for p in $debugger $target; do
    kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$bin_dir"/. "$work"/

fail() {
  echo "FAIL: $*"
  tail -n 20 "$work/target.log" "$work/debugger.log" 2>/dev/null
  exit 1
}

# The target, then (once its window is up) the debugger in its place.
(
  cd "$work" || exit 1
  ./brevanta >"$work/target.log" 2>&1 &
  echo $! >"$work/target.pid"
  for _ in $(seq 900); do
    xdotool search --onlyvisible --name '^Brevanti' >/dev/null 2>&1 && break
    sleep 0.2
  done
  exec ./brevanta --debug-other-process "$(cat "$work/target.pid")" >"$work/debugger.log" 2>&1
) &
debugger=$!
for _ in $(seq 50); do [ -s "$work/target.pid" ] && break; sleep 0.1; done
target=$(cat "$work/target.pid" 2>/dev/null)
[ -n "$target" ] || fail "the target did not start"

wid=
for _ in $(seq 900); do
  wid=$(xdotool search --onlyvisible --name "^Memory Watch \[$target\]" 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
  kill -0 "$debugger" 2>/dev/null || fail "the debugger ended before its window opened"
  sleep 0.2
done
[ -n "$wid" ] || fail "no window \"Memory Watch [$target]\" within 180 s"
xdotool windowraise "$wid" 2>/dev/null

# The checksum of the window's pixels, its shot kept as $1. The shot's header
# (its size in its first four bytes, big-endian) holds the window's title,
# which shows the frame rate and changes by itself: it is left out.
band() {
  local shot="$artefacts/$1.xwd" header
  xwd -silent -id "$wid" >"$shot" 2>/dev/null || return 1
  header=$(od -An -N4 -tu4 --endian=big "$shot" | tr -d ' ') || return 1
  [ -n "$header" ] || return 1
  tail -c +"$((header + 1))" "$shot" | md5sum | cut -d' ' -f1
}
# Waits (at most 30 s) until the window's shot differs from checksum $2.
wait_change() {
  local name=$1 before=$2 now
  for _ in $(seq 150); do
    now=$(band "$name") && [ "$now" != "$before" ] && return 0
    sleep 0.2
  done
  return 1
}

# The window may be painted already when it is found: wait (at most 90 s)
# until two shots a second apart agree, the first frames being drawn. The
# window follows its target, which may still be loading on a slow machine.
opened=
previous=$(band 1-opened)
for _ in $(seq 90); do
  sleep 1
  now=$(band 1-opened) || continue
  [ "$now" = "$previous" ] && { opened=$now; break; }
  previous=$now
done
[ -n "$opened" ] || fail "the watch window did not settle within 90 s"

# The memory's button after "Memoires : " adds a row.
xdotool mousemove --window "$wid" 121 46 click 1
wait_change 2-memory-row "$opened" || fail "pressing the memory's button changed nothing"
sleep 1
row=$(band 2-memory-row)

# "Display Mode": the combo, then its second item.
xdotool mousemove --window "$wid" 600 11 click 1
sleep 0.5
xdotool mousemove --window "$wid" 600 47 click 1
wait_change 3-types "$row" || fail "choosing the types view changed nothing"

# The target ends: the debugger closes its window and answers 0. Its end
# (the window's teardown, and the leak check at exit in the sanitizer tree)
# took over 10 s on a loaded machine: the bound is 30 s.
kill "$target"
ended_by=$((SECONDS + 30))
while [ "$SECONDS" -lt "$ended_by" ]; do
  kill -0 "$debugger" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$debugger" 2>/dev/null && fail "the debugger still runs 30 s after its target ended"
wait "$debugger"
rc=$?
debugger=
[ "$rc" -eq 0 ] || fail "the debugger's status is $rc"
echo "PASS"
