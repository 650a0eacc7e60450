# Sourced by the end-to-end scripts, once $work names the run's temporary
# folder: the program's window and its end. The caller defines fail() and
# keeps the program's process id in $pid; every wait is bounded.

# When the script ends, however it ends: the program is stopped if it still
# runs, and the temporary folder goes.
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (at most 180 s: a sanitizer build on a busy machine loads slowly) for
# the program's window; sets $wid.
wait_for_window() {
  wid=
  for _ in $(seq 900); do
    wid=$(xdotool search --onlyvisible --name '^Brevanti' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window opened"
    sleep 0.2
  done
  [ -n "$wid" ] || fail "no window within 180 s"
}

# Waits (at most 180 s) until the log $1 holds more than $2 lines "Vote
# workbench: ": the workbench is built. Until then the window shows its
# loading notice.
wait_for_workbench() {
  for _ in $(seq 900); do
    [ "$(grep -c "^Vote workbench: " "$1" 2>/dev/null)" -gt "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its workbench was built"
    sleep 0.2
  done
  fail "no workbench within 180 s"
}

# Sends Escape until the program ends (at most 20 s), then checks its exit
# code (a sanitizer report would change it).
end_with_escape() {
  for _ in 1 2 3 4; do
    xdotool key Escape
    for _ in $(seq 25); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.2
    done
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the window did not close within 20 s"
  fi
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window"
}
