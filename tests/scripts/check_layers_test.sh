#!/usr/bin/env bash
# The order-of-building check on a small tree: an include of a folder built
# later is named with its file and line, one of a folder built before is not,
# and the deeper of two nested folders decides a file's rank.
set -uo pipefail
check=$(dirname "$0")/../../scripts/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{core,shell,lang/low,lang/high}
echo 'set(BREVANTA_FOLDERS core lang/low shell lang/high)' >"$tree/CMakeLists.txt"
printf '#include "core/a.h"\n' >"$tree/shell/ok.cpp"
printf '#include "lang/low/b.h"\n#include "core/a.h"\n' >"$tree/lang/high/ok.cpp"
printf '#include "core/a.h"\n#include "shell/s.h"\n' >"$tree/lang/low/bad.cpp"
printf '  #  include "lang/high/h.h" // later\n' >"$tree/core/bad.h"

out=$("$check" "$tree")
rc=$?
fail=0
[ "$rc" -eq 1 ] || { echo "exit $rc, expected 1"; fail=1; }
grep -qx 'lang/low/bad.cpp:2: lang/low includes "shell/s.h" of shell, built after it' <<<"$out" ||
  { echo "the later shell header is not named"; fail=1; }
grep -qx 'core/bad.h:1: core includes "lang/high/h.h" of lang/high, built after it' <<<"$out" ||
  { echo "the indented include is not named"; fail=1; }
[ "$(wc -l <<<"$out")" -eq 2 ] || { echo "expected two lines, got:"; echo "$out"; fail=1; }

rm "$tree/lang/low/bad.cpp" "$tree/core/bad.h"
"$check" "$tree" >/dev/null || { echo "a tree in order is refused"; fail=1; }
exit "$fail"
