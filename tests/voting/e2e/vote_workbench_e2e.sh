#!/usr/bin/env bash
# End-to-end test of the vote workbench: starts the real program on the
# current X display and drives it with real X input (xdotool), as a user
# would: ticks "Use Dataset Generation parameters", runs "Re-do votes" under
# "PLURAL" and under "BORDA", hides one graph, shows the three views of
# "Display type", presses "Save" and closes the window. Then it checks the
# cache file, starts the program again and checks that it lists the same
# graphs with the same shown flags, and that typing 13 options shows the
# toast and keeps the count. A third run checks that a "Save" that cannot
# write shows its toast and that Esc pressed during a long batch closes the
# window once the batch ends. "Re-do votes" is pressed with back-to-back
# press and release (xdotool click), as a touchpad tap sends them.
#
#   vote_workbench_e2e.sh <folder of the built program> <artefact folder>
#
# The program runs from a temporary copy of its folder, so that it neither
# reads nor writes the repository's data. Screenshots (xwd) of each view are
# kept in the artefact folder. Every wait is bounded. Without a display or a
# tool the test is skipped (exit 77), unless BREVANTA_E2E_REQUIRED is set
# (scripts/test.sh provides both): then it fails.
#
# Positions are window coordinates of the panel's layout in a 1280 x 720
# window with the UI's built-in font; they are checked by what they change.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.xwd "$artefacts"/*.log "$artefacts"/*.hjon

work=$(mktemp -d /tmp/brevanta-e2e-XXXXXX)
# shellcheck source=../../e2e_window.sh
. "$(dirname "$0")/../../e2e_window.sh"
e2e_require xdotool xwd od md5sum
cp -r "$bin_dir"/. "$work"/
# No data set file beside the program: the embedded one is used.
rm -f "$work/Res/VotingCache.hjon" "$work/Res/ED-00014-00000001.soc"

fail() {
  echo "FAIL: $*"
  [ -f "$work/run.log" ] && tail -n 30 "$work/run.log"
  exit 1
}

wid=
X=0
Y=0
# Starts the program and waits (at most 180 s each: a sanitizer build on a
# busy machine loads slowly) for its window and its workbench.
start_program() {
  local built
  built=$(grep -c "^Vote workbench: " "$work/run.log" 2>/dev/null)
  (cd "$work" && exec ./brevanta >>"$work/run.log" 2>&1) &
  pid=$!
  wait_for_window
  wait_for_workbench "$work/run.log" "${built:-0}"
  xdotool windowraise "$wid" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" -ge 1200 ] && [ "$HEIGHT" -ge 700 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"
  # The first frame is painted once the window shows something other than
  # black at the "Save" button.
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    band_painted 8 20 && return 0
    sleep 0.2
  done
  fail "nothing painted within 60 s"
}
# Off every widget and off the plot (the window's bottom-left padding).
# The pause is not what the program needs (every caller then waits for a
# change it names), but it spares those waits' first looks, each a picture
# of the whole window: without it, runs on a busy machine took more
# processor time and no less time.
park_mouse() {
  xdotool mousemove $((X + 3)) $((Y + 716))
  sleep 0.3
}
shot() {
  xwd -silent -id "$wid" >"$artefacts/$1.xwd" || fail "no screenshot $1"
}
# Sends Escape until the program ends (at most 20 s), then checks its exit code.
close_program() {
  park_mouse
  end_with_escape
}

# Layout, window coordinates (after the generation switch is on, but for the
# check box). Bands are rows: y and height.
CHECKBOX="14 66"
SAVE="862 18"
RULE_COMBO="400 15"
RULE_PLURAL="100 36"
RULE_BORDA="100 55"
# The rows of the rule combo's list, below the combo.
RULE_LIST="28 40"
VIEW_COMBO="190 215"
# The rows of the view combo's list, below the combo, and the plot's rows
# below that list.
VIEW_LIST="228 50"
VIEW_BAND="292 400"
REDO="342 219"
SIMULATIONS_INPUT="900 131"
LIST_BAND="208 40"
# The plot's rows, below the "Re-do votes" button (whose look changes with the
# mouse): a batch's new curve shows there.
PLOT_BAND="258 400"
FIRST_ROW="420 216"
OPTIONS_INPUT="300 151"
OPTIONS_BAND="143 16"
TOAST_BAND="640 78"

# View item y = combo y + 21, 40, 59.
view_item_y() { echo $((215 + 21 + 19 * $1)); }

# Presses "Save" and waits (at most 30 s) for the cache file to be written.
save_cache() {
  local file="$work/Res/VotingCache.hjon" before
  before=$(stat -c %y "$file" 2>/dev/null)
  click $SAVE
  for _ in $(seq 150); do
    [ -s "$file" ] && [ "$(stat -c %y "$file" 2>/dev/null)" != "$before" ] && return 0
    sleep 0.2
  done
  fail "\"Save\" wrote no cache file"
}

# Types a number into the input at x y and confirms it with Return (a click
# in the input selects its text; Ctrl+A makes sure of it). The keys go once
# the input shows its focus, the pointer off it (keys typed before would go
# to no input); the UI reads a key chord and the characters typed after it
# in frames of their own.
type_number() {
  local before
  park_mouse
  before=$(band_hash $(($2 - 8)) 16)
  click "$1" "$2"
  park_mouse
  wait_change $(($2 - 8)) 16 30 "$before" || fail "the input at $1,$2 took no focus"
  xdotool key ctrl+a
  sleep 0.2
  xdotool type --delay 80 "$3"
  sleep 0.2
  xdotool key Return
}

# Opens the combo at x y ($1 $2) and, once its list shows in rows $3 .. $3+$4
# (below the combo), picks the entry at x y ($5 $6).
choose() {
  local before
  before=$(band_hash "$3" "$4")
  click "$1" "$2"
  wait_change "$3" "$4" 30 "$before" || fail "the combo at $1,$2 opened no list"
  click "$5" "$6"
}

# Press and release back to back, as a quick tap sends them: both may reach
# the program within one UI frame.
quick_click() {
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.3
  xdotool click 1
}

# Runs one batch and waits (at most 240 s) for its curve to show; the
# batch's time in milliseconds is left in batch_ms.
batch_ms=0
redo_votes() {
  local before started
  before=$(band_hash $PLOT_BAND)
  read -r rx ry <<<"$REDO"
  xdotool mousemove $((X + rx)) $((Y + ry))
  sleep 0.3
  started=$(date +%s%N)
  xdotool click 1
  park_mouse
  wait_change $PLOT_BAND 240 "$before" || fail "no new curve after \"Re-do votes\" ($1)"
  batch_ms=$((($(date +%s%N) - started) / 1000000))
}

#----------------------------------------------------------------------------
# First run: two batches, one graph hidden, the three views, Save.
#----------------------------------------------------------------------------
echo "== first run"
start_program
before=$(band_hash 60 120)
click $CHECKBOX
park_mouse
wait_change 60 120 10 "$before" || fail "\"Use Dataset Generation parameters\" did not open the generation cells"

choose $RULE_COMBO $RULE_LIST $RULE_PLURAL
redo_votes PLURAL
choose $RULE_COMBO $RULE_LIST $RULE_BORDA
redo_votes BORDA

# Hide the first graph (PLURAL): its entry loses its mark.
before=$(band_hash $LIST_BAND)
click $FIRST_ROW
park_mouse
wait_change $LIST_BAND 10 "$before" || fail "clicking a list entry changed nothing"

# Each view draws the rows below the combo's list anew (the view shown at
# the start is the last one).
for view in 0 1 2; do
  before=$(band_hash $VIEW_BAND)
  choose $VIEW_COMBO $VIEW_LIST 120 "$(view_item_y $view)"
  park_mouse
  wait_change $VIEW_BAND 10 "$before" || fail "view $view drew nothing new"
  shot "view$view"
done

save_cache
shown_list=$(band_hash $LIST_BAND)
xwd -silent -id "$wid" >"$artefacts/first-run-list.xwd"
close_program
cp "$work/Res/VotingCache.hjon" "$artefacts/VotingCache.hjon"

#----------------------------------------------------------------------------
# The cache file.
#----------------------------------------------------------------------------
echo "== cache file"
cache="$work/Res/VotingCache.hjon"
printf '{\n\t"accumulations":[\n' >"$work/head.txt"
printf '\t],\n}\n' >"$work/tail.txt"
head -c "$(wc -c <"$work/head.txt")" "$cache" | cmp -s - "$work/head.txt" || fail "cache does not start with the accumulations array"
tail -c "$(wc -c <"$work/tail.txt")" "$cache" | cmp -s - "$work/tail.txt" || fail "cache does not end with the array's and the document's ends"
[ "$(grep -c $'^\t\t{$' "$cache")" -eq 2 ] || fail "cache does not hold two graphs"
[ "$(grep -c $'^\t\t\t"r":0,$' "$cache")" -eq 1 ] || fail "no PLURAL graph"
[ "$(grep -c $'^\t\t\t"r":1,$' "$cache")" -eq 1 ] || fail "no BORDA graph"
# Graph list order is creation order: PLURAL (hidden) first, BORDA (shown).
mapfile -t shown_flags < <(grep -o $'^\t\t\t"b":[0-9]*' "$cache" | cut -d: -f2)
[ "${shown_flags[*]}" = "0 1" ] || fail "shown flags ${shown_flags[*]}, expected 0 1"
while IFS= read -r line; do
  # Every point ends with a comma, inside the brackets.
  points=$(sed -E 's/.*\[(.*)\].*/\1/' <<<"$line" | tr -cd ',' | wc -c)
  [ "$points" -eq 101 ] || fail "a graph holds $points points, expected 101"
  first=$(sed -E 's/.*"pts":\[([^,]*),.*/\1/' <<<"$line")
  [ "$first" = "125" ] || fail "point 0 is $first, expected the 125 simulations of the batch"
done < <(grep '"pts":\[' "$cache")
grep -qE $'^\t\t\t"avg":(0(\\.[0-9]+)?|1|[0-9.]+e-[0-9]+),$' "$cache" || fail "no average welfare in [0, 1]"

#----------------------------------------------------------------------------
# Second run: the same graphs, the same shown flags; 13 options refused.
#----------------------------------------------------------------------------
echo "== second run"
start_program
cp "$cache" "$work/first.hjon"
save_cache
cmp -s "$cache" "$work/first.hjon" || fail "saving the loaded graphs again changed the cache"

# With the switch on, the panel has the first run's layout: the list must
# look the same, pixel for pixel, once the frame after the click is painted.
click $CHECKBOX
park_mouse
wait_same $LIST_BAND 30 "$shown_list" || {
  xwd -silent -id "$wid" >"$artefacts/second-run-list.xwd"
  fail "the second run lists other graphs or other shown flags (see the list screenshots)"
}
options_before=$(band_hash $OPTIONS_BAND)
toast_before=$(band_hash $TOAST_BAND)
type_number $OPTIONS_INPUT 13
park_mouse
wait_change $TOAST_BAND 5 "$toast_before" || fail "no toast after typing 13 options"
shot toast-13-options
sleep 0.5
[ "$(band_hash $OPTIONS_BAND)" = "$options_before" ] || fail "the option count changed after typing 13"
close_program

#----------------------------------------------------------------------------
# Third run: a Save that cannot write; Esc during a long batch.
#----------------------------------------------------------------------------
echo "== third run"
# A folder where the cache file should be: nobody, the super-user included,
# can replace it with a file.
rm -f "$cache"
mkdir -p "$cache/kept"
start_program
before=$(band_hash 60 120)
click $CHECKBOX
park_mouse
# The toast's band is read once the switch's frame is painted.
wait_change 60 120 10 "$before" || fail "\"Use Dataset Generation parameters\" did not open the generation cells"
toast_before=$(band_hash $TOAST_BAND)
click $SAVE
park_mouse
wait_change $TOAST_BAND 5 "$toast_before" || fail "no toast after a Save that could not write"
shot toast-save-failed
grep -q "Vote cache not saved" "$work/run.log" || fail "the failed Save left no log line"

# A batch of at least about three seconds, from the first run's time for 125
# simulations (at least four times as many). A first-run batch of three
# seconds or more (a loaded machine, the sanitizers) is mostly simulation, not
# the wait for its frame: twice as many then outlast the checks below by far.
# One of six seconds or more holds three seconds of simulation at least, even
# if half of it was that wait: the same 125 outlast the checks (a second and a
# half) as far, where each further batch costs a minute under the sanitizers.
factor=$(((3000 + batch_ms) / (batch_ms + 1)))
least=4
[ "$batch_ms" -lt 3000 ] || least=2
[ "$batch_ms" -lt 6000 ] || least=1
[ "$factor" -ge "$least" ] || factor=$least
simulations=$((125 * factor))
[ "$simulations" -le 10000 ] || simulations=10000
type_number $SIMULATIONS_INPUT "$simulations"
park_mouse
quick_click $REDO
sleep 0.5
xdotool key Escape
started=$(date +%s)
# The window closes once the batch is over: not before it could have ended,
# and within a bound of ten times its expected time.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the window closed before the batch could end ($simulations simulations)"
bound=$((batch_ms * factor * 10 / 1000 + 30))
for _ in $(seq $((bound * 5))); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  fail "Esc pressed during the batch did not close the window within $bound s"
fi
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after Esc during a batch"
echo "Esc during a batch of $simulations simulations closed the window $(($(date +%s) - started)) s later"
echo "PASS"
