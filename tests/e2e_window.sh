# Sourced by the end-to-end scripts, once $work names the run's temporary
# folder: the program's window, its pixels, clicks and its end. The caller
# defines fail() and keeps the program's process id in $pid (and, for
# click(), the window's position in $X and $Y); every wait is bounded.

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

# Stops the script unless there is a display and each tool named is on the
# path: a skip (exit 77), or a failure when the caller said both are there
# (BREVANTA_E2E_REQUIRED, which scripts/test.sh sets).
e2e_require() {
  local missing=77 tool
  [ -n "${BREVANTA_E2E_REQUIRED:-}" ] && missing=1
  if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run under xvfb (scripts/test.sh provides one)"
    exit "$missing"
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)"; exit "$missing"; }
  done
}

# Waits (at most 180 s: a sanitizer build on a busy machine loads slowly) for
# the program's window, whose title matches $1 (default: the vote window's);
# sets $wid.
wait_for_window() {
  local title=${1:-^Brevanti}
  wid=
  for _ in $(seq 900); do
    wid=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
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

# The xwd header's 32-bit big-endian fields of file $1, from the first, one
# per word in $fields (one process: a wait looks many times, and each
# process costs on a busy machine).
read_xwd_header() {
  read -r -d '' -a fields < <(od -An -v -tu4 --endian=big -N100 "$1")
  [ "${#fields[@]}" -eq 25 ]
}
# The pixel bytes of rows y .. y+h-1 (window coordinates) of the window, on
# standard output. Whole rows: the header gives where they start (its size,
# field 0, and its colour table, field 19, 12 bytes per entry) and how long
# they are (field 12), so no image tool is needed.
band_bytes() {
  local shot="$work/band.xwd" fields
  xwd -silent -id "$wid" >"$shot" 2>/dev/null || return 1
  read_xwd_header "$shot" || return 1
  local header=${fields[0]} line=${fields[12]} colours=${fields[19]}
  tail -c +$((header + colours * 12 + $1 * line + 1)) "$shot" | head -c $(($2 * line))
}
band_hash() {
  band_bytes "$1" "$2" | md5sum | cut -d' ' -f1
}
# True when rows y .. y+h-1 hold anything but black.
band_painted() {
  [ "$(band_bytes "$1" "$2" | tr -d '\000' | head -c 1 | wc -c)" -gt 0 ]
}
# Waits (at most $3 s) until rows y .. y+h-1 differ from the hash $4. The
# bound is kept on the clock: each look takes a screenshot, which on a busy
# machine lasts longer than the pause between looks.
wait_change() {
  local deadline=$((SECONDS + $3))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(band_hash "$1" "$2")" != "$4" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
  return 1
}
# Waits (at most $3 seconds) until band y height ($1 $2) hashes to $4: a
# loaded machine may paint the frame that shows a change several seconds late.
wait_same() {
  local deadline=$((SECONDS + $3))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(band_hash "$1" "$2")" = "$4" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
  return 1
}
# A press and a release a few frames apart (the UI sees each in its own
# frame), as a hand makes them. Nothing is waited for after the release: the
# caller waits for what the click changes on screen before it goes on.
click() {
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
