#!/usr/bin/env bash
# The program's switches from a shell: "--help" prints the usage and exits 0
# without opening anything; an unknown switch is named on standard error with
# the usage, and the program exits 2 without starting.
#
#   switches_cli.sh <program>
set -uo pipefail
program=${1:?the built program}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0

# No display: neither run may try to open a window.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --help >"$out/help.out" 2>"$out/help.err"
rc=$?
[ "$rc" -eq 0 ] || { echo "--help exits $rc"; fail=1; }
grep -q '^Usage: brevanta ' "$out/help.out" || { echo "--help prints no usage"; fail=1; }
for name in --agent-tool --debug-other-process --help; do
  grep -q -- "$name" "$out/help.out" || { echo "the usage does not name $name"; fail=1; }
done
[ ! -s "$out/help.err" ] || { echo "--help wrote to standard error:"; cat "$out/help.err"; fail=1; }

env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" plain --no-such-switch >"$out/bad.out" 2>"$out/bad.err"
rc=$?
[ "$rc" -eq 2 ] || { echo "an unknown switch exits $rc, not 2"; fail=1; }
grep -q -- '"--no-such-switch"' "$out/bad.err" || { echo "the unknown switch is not named"; fail=1; }
grep -q '^Usage: brevanta ' "$out/bad.err" || { echo "no usage after an unknown switch"; fail=1; }
[ ! -s "$out/bad.out" ] || { echo "an unknown switch wrote to standard output"; fail=1; }
exit "$fail"
