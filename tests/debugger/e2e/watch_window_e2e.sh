#!/usr/bin/env bash
# End-to-end test of the process debugger: the real vote program as target,
# started from a subshell that then becomes the debugger (so the debugger is
# the target's parent, as the system's ptrace rule may ask), driven with real
# X input (xdotool): the watch window "Memory Watch [<pid>]" opens and shows
# the target's memory button after "Memoires : "; pressing it adds a row;
# "Display Mode" switches to the types; the memory's element list (its chord,
# CTRL+SHIFT+M) and the description window of its first element open; a
# reload ("Reset") keeps both on screen; ending the target, element list and
# description window open, ends the debugger with status 0.
#
#   watch_window_e2e.sh <folder of the built program> <artefact folder> [signal...]
#
# One session per signal named (default: TERM KILL), each ending its target
# with that signal; BREVANTA_E2E_RUNS repeats every session (default 1), as a
# check run does to count clean ends. The time from the target's end to the
# debugger's is printed for each session.
#
# The programs run from a temporary copy of their folder. Screenshots (xwd) of
# each step are kept in the artefact folder. Every wait is bounded, and
# generously: the sanitizer build on a loaded machine is many times slower.
# Without a display or a tool the test is skipped (exit 77), unless
# BREVANTA_E2E_REQUIRED is set: then it fails.
#
# Positions are window coordinates of the watch window's layout with the UI's
# built-in font; each step is checked by what it changes on screen.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
shift 2
signals=("$@")
[ "${#signals[@]}" -gt 0 ] || signals=(TERM KILL)
runs=${BREVANTA_E2E_RUNS:-1}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.xwd "$artefacts"/*.log

missing=77
[ -n "${BREVANTA_E2E_REQUIRED:-}" ] && missing=1
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: run under xvfb (scripts/test.sh provides one)"
  exit "$missing"
fi
for tool in xdotool xwd md5sum od; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh)"; exit "$missing"; }
done

work=
target=
debugger=
cleanup() {
  for p in $debugger $target; do
    kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null
  done
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($session): $*"
  tail -n 20 "$work/target.log" "$work/debugger.log" 2>/dev/null
  exit 1
}

# The window's pixels, its shot kept as $1: rows $2 to $3 (all when not
# given) of the shot without its header, whose size is in its first four
# bytes (big-endian) and which holds the window's title (the frame rate,
# changing by itself). The header's fields are read by one process: a wait
# takes many shots, and each process costs on a busy machine.
shot() {
  local file="$artefacts/$session-$1.xwd" fields header line
  xwd -silent -id "$wid" >"$file" 2>/dev/null || return 1
  read -r -d '' -a fields < <(od -An -v -tu4 --endian=big -N52 "$file")
  [ "${#fields[@]}" -eq 13 ] || return 1
  header=${fields[0]}
  line=${fields[12]}
  if [ "$#" -ge 3 ]; then
    # Cut from the front last: a reader that stops early would end its
    # writer with SIGPIPE, which pipefail turns into the shot's failure.
    head -c "$((header + $3 * line))" "$file" | tail -c "$((($3 - $2) * line))" | md5sum | cut -d' ' -f1
  else
    tail -c +"$((header + 1))" "$file" | md5sum | cut -d' ' -f1
  fi
}
# Waits (at most 60 s) until the window's shot (rows $3 to $4 when given)
# differs from checksum $2; the shot that differed is left in $changed.
changed=
wait_change() {
  local name=$1 before=$2 now
  shift 2
  for _ in $(seq 300); do
    now=$(shot "$name" "$@") && [ "$now" != "$before" ] && { changed=$now; return 0; }
    sleep 0.2
  done
  return 1
}
# Waits (at most 90 s) until two shots a second apart agree; prints the last.
# The program paints only when something changed, so no event tells that
# its last frame is painted: a second without a change stands for it. The
# first shot may be given as $2 (the whole window's shot of a wait_change
# just ended), so that the second is already the one a second later.
settle() {
  local name=$1 previous=${2:-} now
  [ -n "$previous" ] || previous=$(shot "$name")
  for _ in $(seq 90); do
    sleep 1
    now=$(shot "$name") || continue
    [ "$now" = "$previous" ] && { echo "$now"; return 0; }
    previous=$now
  done
  return 1
}
# The mouse away from every widget, so that no shot holds a hovered one.
rest_mouse() { xdotool mousemove --window "$wid" 900 650; }
# Ended: gone, or a zombie that only its parent (the debugger) can reap.
ended() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = "Z" ]; }

run_session() {
  local signal=$1
  work=$(mktemp -d /tmp/brevanta-debugger-e2e-XXXXXX)
  cp -r "$bin_dir"/. "$work"/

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
  for _ in $(seq 600); do [ -s "$work/target.pid" ] && break; sleep 0.1; done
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
  rest_mouse

  # The window may be painted already when it is found: the first frames
  # are drawn once two shots a second apart agree. The window follows its
  # target, which may still be loading on a slow machine.
  local opened row types list described before after
  opened=$(settle 1-opened) || fail "the watch window did not settle within 90 s"

  # The memory's button after "Memoires : " adds a row.
  xdotool mousemove --window "$wid" 121 46 click 1
  wait_change 2-memory-row "$opened" || fail "pressing the memory's button changed nothing"
  rest_mouse
  row=$(settle 2-memory-row) || fail "the row did not settle"

  # "Display Mode": the combo, then its second item once its list is drawn
  # (a slow frame may come long after the click). The pointer rests on the
  # combo first, until a frame shows it hovered (the combo's own rows); the
  # list is then awaited in the rows it covers below the combo, which the
  # hovering does not change. A frame that shows the list shows it whole.
  local combo closed
  combo=$(shot 3-combo 2 20)
  xdotool mousemove --window "$wid" 600 11
  wait_change 3-combo-hovered "$combo" 2 20 || fail "the pointer on \"Display Mode\" changed nothing"
  closed=$(shot 3-combo-hovered 24 64)
  xdotool click 1
  wait_change 3-combo-open "$closed" 24 64 || fail "clicking \"Display Mode\" opened nothing"
  xdotool mousemove --window "$wid" 600 47 click 1
  wait_change 3-types "$row" || fail "choosing the types view changed nothing"
  rest_mouse
  types=$(settle 3-types) || fail "the types view did not settle"

  # The element list: its chord held until a frame has seen it.
  xdotool keydown ctrl+shift+m
  wait_change 4-list "$types"
  local shown=$?
  xdotool keyup ctrl+shift+m
  [ "$shown" -eq 0 ] || fail "the chord CTRL+SHIFT+M changed nothing"
  list=$(settle 4-list "$changed") || fail "the element list did not settle"

  # Its first element's description window.
  xdotool mousemove --window "$wid" 39 88 click 1
  wait_change 5-description "$list" || fail "clicking the list's first element changed nothing"
  rest_mouse
  described=$(settle 5-description) || fail "the description window did not settle"

  # "Reset" reloads the whole copy in the frame: the element list and the
  # description window stay as they were (the band holds the list's head
  # and first rows and the window's first lines, below its title bar: the
  # click on the menu bar may take the focus from the window, which only
  # changes its title bar's colour).
  before=$(shot 6-before-reset 30 90)
  xdotool mousemove --window "$wid" 353 12 click 1
  rest_mouse
  settle 6-reset >/dev/null || fail "the window did not settle after \"Reset\""
  after=$(shot 6-reset 30 90)
  [ "$after" = "$before" ] || fail "\"Reset\" lost the element list or the description window"
  [ "$(shot 6-reset)" != "$types" ] || fail "the element list and the description window are gone"

  # The target ends: the debugger closes its window and answers 0. The
  # target's own end (its shutdown after a TERM) is its business: its end
  # is waited for first, then the debugger's.
  kill "-$signal" "$target"
  local bound=$((SECONDS + 120))
  until ended "$target"; do
    [ "$SECONDS" -lt "$bound" ] || fail "the target still runs 120 s after SIG$signal"
    sleep 0.1
  done
  local ended_at
  ended_at=$(date +%s%N)
  bound=$((SECONDS + 60))
  while kill -0 "$debugger" 2>/dev/null && ! ended "$debugger"; do
    [ "$SECONDS" -lt "$bound" ] || fail "the debugger still runs 60 s after its target ended"
    sleep 0.1
  done
  wait "$debugger"
  local rc=$?
  debugger=
  target=
  [ "$rc" -eq 0 ] || fail "the debugger's status is $rc after SIG$signal"
  echo "$session: the debugger ended $((($(date +%s%N) - ended_at) / 1000000)) ms after its target (SIG$signal), status 0"
  rm -rf "$work"
  work=
}

for ((run = 1; run <= runs; ++run)); do
  for signal in "${signals[@]}"; do
    session="$signal-$run"
    run_session "$signal"
  done
done
echo "PASS"
