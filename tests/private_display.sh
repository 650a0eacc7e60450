#!/usr/bin/env bash
# Runs a command on an X display of its own: a fresh Xvfb server that no other
# test sees. The end-to-end tests drive the display's real pointer and
# keyboard (xdotool); on a display of their own that input reaches only their
# windows, so they can run beside any other test.
#
#   private_display.sh <command> [argument...]
#
# The command runs with DISPLAY naming the new server (1280 x 1024, 24 bits,
# no TCP) and ends with the command's exit code. The server is stopped when
# this script ends, however it ends (a test's time-out included).
#
# A free display number is found by the server itself: a number already in
# use makes the server stop at once, and the next one is tried. Each start is
# bounded (30 s until the server says it is ready). Without Xvfb, or with no
# server started, the command is skipped (exit 77), unless
# BREVANTA_E2E_REQUIRED is set: then it fails. BREVANTA_XVFB names the server
# program to run (default: Xvfb on the path).
set -uo pipefail

[ "$#" -ge 1 ] || { echo "usage: $0 <command> [argument...]" >&2; exit 2; }

missing=77
[ -n "${BREVANTA_E2E_REQUIRED:-}" ] && missing=1
server=${BREVANTA_XVFB:-Xvfb}
command -v "$server" >/dev/null || { echo "missing tool: $server (scripts/install-deps.sh)"; exit "$missing"; }

work=$(mktemp -d /tmp/brevanta-display-XXXXXX) || { echo "no temporary folder"; exit 1; }
server_pid=
command_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
stop_server() {
  if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null
    # The server removes its socket and lock file on a TERM; it gets 5 s.
    for _ in $(seq 50); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  server_pid=
  rm -rf "$work"
}
trap stop_server EXIT
# A signal ends the script through its EXIT trap, with the usual code.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the server on display $1 and waits (at most 30 s) until it writes
# that number back (-displayfd): it then accepts clients. Returns 1 when the
# server stops first (the number is taken), 2 when it does not answer in time.
start_server() {
  local number=$1 ready="$work/ready"
  : >"$ready"
  "$server" ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$ready" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 300); do
    if [ "$(tr -d '\n' <"$ready")" = "$number" ]; then
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || { wait "$server_pid" 2>/dev/null; server_pid=; return 1; }
    sleep 0.1
  done
  echo "the X server on :$number did not answer within 30 s"
  tail -n 5 "$work/server.log"
  kill -KILL "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=
  return 2
}

# Numbers from a random start above those people pick by hand, so that
# copies started together seldom try the same one.
first=$((200 + RANDOM % 600))
display=
for offset in $(seq 0 39); do
  start_server $((first + offset))
  case $? in
    0) display=$((first + offset)); break ;;
    2) break ;;
  esac
done
if [ -z "$display" ]; then
  echo "no X server could be started (40 display numbers from :$first tried)"
  tail -n 5 "$work/server.log" 2>/dev/null
  exit "$missing"
fi

unset WAYLAND_DISPLAY XAUTHORITY
export DISPLAY=":$display"
# The command runs in the background so that a signal reaches this script
# (and its traps) at once rather than after the command ends.
"$@" &
command_pid=$!
wait "$command_pid"
rc=$?
command_pid=
exit "$rc"
