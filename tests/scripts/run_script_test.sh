#!/usr/bin/env bash
# What scripts/run.sh builds before it starts the program, asked of the
# configured tree's build plan: the program and the files it reads beside
# itself at run time, no test program, no benchmark; and it says so while it
# builds.
#
#   run_script_test.sh <configured release tree>
set -uo pipefail
tree=${1:?configured build tree}
run=$(dirname "$0")/../../scripts/run.sh
fail=0

# The targets run.sh hands to build.sh (none: every target of the tree).
line=$(grep -E '^[[:space:]]*scripts/build\.sh' "$run")
read -r -a words <<<"$line"
targets=("${words[@]:2}")
[ "${#targets[@]}" -gt 0 ] || targets=(all)

# Every command the targets need, those of their order-only dependencies too.
plan=$(ninja -C "$tree" -t commands "${targets[@]}") ||
  { echo "ninja cannot list the commands of ${targets[*]}"; exit 1; }
for needed in "-o bin/brevanta" bin/Res/FrenchNouns.bin bin/Res/VerbsTest.json bin/Res/MemoryFont.ttf \
  bin/Res/MemoryHelp.json; do
  grep -qF -- "$needed" <<<"$plan" || { echo "run.sh does not build ${needed#-o }"; fail=1; }
done
# No test or benchmark program is compiled or linked.
extra=$(grep -oE -- '-o (tests|bench)/[^ ]+' <<<"$plan" | head -5)
[ -z "$extra" ] || { echo "run.sh builds tests or benchmarks:"; echo "$extra"; fail=1; }

grep -q 'echo .*building the program, the first time takes a few minutes' "$run" ||
  { echo "run.sh does not say what it does while it builds"; fail=1; }
exit $fail
