#!/usr/bin/env bash
# End-to-end test of the agent tool ("brevanta --agent-tool"): starts the real
# program on the current X display and drives it with real X input (xdotool),
# as a developer would: the main tool window opens on the memory "Pemrod";
# CTRL+SHIFT+M shows the memory window; in it, the filter finds the user's
# concept, whose window lists the user's notes; the note of the NLU tester
# opens and runs its demonstration; a sentence typed into the tester's text
# box and "Analyser" pressed show a reading below the button; Escape closes
# the window and the process ends with status 0. Nothing of Res/ that the vote
# window reads is written.
#
#   agent_tool_e2e.sh <folder of the built program> <artefact folder>
#
# The memory tools show the notes and their demonstrations in a developers'
# tree: the test makes one in its temporary folder (BREVANTA_DEV_TREE), as the
# README tells. The notes are the ones shipped with the program (there is no
# notes file) and the user is the one the program makes at its first start.
# The program runs from a temporary copy of its folder. Screenshots (xwd) are kept in the artefact
# folder. Every wait is bounded. Without a display or a tool the test is
# skipped (exit 77), unless BREVANTA_E2E_REQUIRED is set: then it fails.
#
# Positions are window coordinates of the tool's layout in a 1280 x 720 window
# with the memory font; each step is checked by what it changes on screen.
set -uo pipefail

bin_dir=${1:?folder of the built program}
artefacts=${2:?artefact folder}
mkdir -p "$artefacts"
rm -f "$artefacts"/*.xwd "$artefacts"/*.log

work=$(mktemp -d /tmp/brevanta-agent-e2e-XXXXXX)
# shellcheck source=../../e2e_window.sh
. "$(dirname "$0")/../../e2e_window.sh"
e2e_require xdotool xwd od md5sum
mkdir -p "$work/program" "$work/dev/Code"
cp -r "$bin_dir"/. "$work/program"/
# The marker of a developers' tree.
echo "// developers' tree of the end-to-end test" >"$work/dev/Code/Interfaces.cpp"
fail() {
  echo "FAIL: $*"
  [ -n "$wid" ] && xwd -silent -id "$wid" >"$artefacts/failure.xwd" 2>/dev/null
  [ -f "$work/run.log" ] && tail -n 30 "$work/run.log"
  exit 1
}

# What the vote window reads of Res/, as it is before the run.
(cd "$work/program/Res" && find . -type f -exec md5sum {} + | sort -k2) >"$work/res-before"

wid=
X=0
Y=0
(cd "$work/program" && BREVANTA_DEV_TREE="$work/dev" exec ./brevanta --agent-tool >"$work/run.log" 2>&1) &
pid=$!
wait_for_window '^MemoryUI - Main Tool'
xdotool windowraise "$wid" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -ge 1200 ] && [ "$HEIGHT" -ge 700 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"
# The first frame: the main menu bar ("Plugins", "Memory") is painted.
deadline=$((SECONDS + 60))
until band_painted 2 14; do
  [ "$SECONDS" -lt "$deadline" ] || fail "nothing painted within 60 s"
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.2
done
xwd -silent -id "$wid" >"$artefacts/1-tool.xwd"

# Layout, window coordinates. Bands are rows: y and height.
MEMORY_BAND="40 600"
FILTER_INPUT="60 55"
FIRST_ENTRY="60 88"
NOTE_HEADER="794 137"
SHOW_DEMO="745 227"
SENTENCE_INPUT="1045 248"
ANALYSE="763 264"
READING_BAND="275 60"

# Clicks the text box at x y, waits until it shows the focus (its frame or
# its cursor, in rows $3 .. $3+20), then types $4: keys typed before the box
# has the focus would go to no box.
type_into() {
  local before
  before=$(band_hash "$3" 20)
  click "$1" "$2"
  wait_change "$3" 20 30 "$before" || fail "the text box at $1,$2 took no focus"
  xdotool type --delay 60 "$4"
}

# Waits until the rows $1 .. $1+$2 show the same pixels a second apart (at
# most 30 s): a window fills its lists over a few frames.
settle_band() {
  local previous now
  previous=$(band_hash "$1" "$2")
  for _ in $(seq 30); do
    sleep 1
    now=$(band_hash "$1" "$2")
    [ "$now" = "$previous" ] && return 0
    previous=$now
  done
  return 1
}

# The memory window.
before=$(band_hash $MEMORY_BAND)
xdotool mousemove $((X + 640)) $((Y + 500))
xdotool key ctrl+shift+m
wait_change $MEMORY_BAND 30 "$before" || fail "CTRL+SHIFT+M showed no memory window"
# The filter box is clicked once the window is whole: a change of the box's
# rows is then its focus, not the window still being drawn.
settle_band $MEMORY_BAND || fail "the memory window did not settle"
xwd -silent -id "$wid" >"$artefacts/2-memory.xwd"

# The user's concept, found by the filter, opens its window with its notes.
# The list's first row is looked at before the typing: the filter may narrow
# the list while the keys are still being typed, and its last row is the one
# waited for.
before=$(band_hash 80 20)
type_into $FILTER_INPUT 45 "TavUser_"
wait_change 80 20 30 "$before" || fail "the filter found nothing"
settle_band 80 20 || fail "the filtered list did not settle"
before=$(band_hash 120 40)
click $FIRST_ENTRY
wait_change 120 40 30 "$before" || fail "the user's concept window did not open"
xwd -silent -id "$wid" >"$artefacts/3-user.xwd"

# The note opens its card, and the card its demonstration.
before=$(band_hash 150 80)
click $NOTE_HEADER
wait_change 150 80 30 "$before" || fail "the note's card did not open"
before=$(band_hash 235 40)
click $SHOW_DEMO
wait_change 235 40 30 "$before" || fail "the NLU tester did not show"
xwd -silent -id "$wid" >"$artefacts/4-tester.xwd"

# A sentence analysed: a reading shows below "Analyser".
type_into $SENTENCE_INPUT 240 "Pierre mange une pomme."
before=$(band_hash $READING_BAND)
click $ANALYSE
xdotool mousemove $((X + 640)) $((Y + 700))
wait_change $READING_BAND 30 "$before" || fail "\"Analyser\" showed no reading"
grep -q "^Processing sentence = Pierre mange une pomme\.\$" "$work/run.log" ||
  fail "the sentence analysed is not the one typed"
xwd -silent -id "$wid" >"$artefacts/5-reading.xwd"

# Escape closes the tool; the process ends with status 0.
end_with_escape

# No file of Res/ changed; a new one is none of those the vote window reads.
(cd "$work/program/Res" && find . -type f -exec md5sum {} + | sort -k2) >"$work/res-after"
while read -r sum name; do
  now=$(awk -v n="$name" '$2 == n {print $1}' "$work/res-after")
  [ "$now" = "$sum" ] || fail "Res/${name#./} was changed or removed by the agent tool"
done <"$work/res-before"
for read_by_vote_window in MemDumpV2.json VotingCache.hjon ED-00014-00000001.soc Services.hjson User.ukey \
  ProxyConfig.hjson TranslatorCache.json; do
  if ! grep -q " ./$read_by_vote_window\$" "$work/res-before" && [ -e "$work/program/Res/$read_by_vote_window" ]; then
    fail "the agent tool wrote Res/$read_by_vote_window, which the vote window reads"
  fi
done
# The shipped notes were only read: no notes file was made from them.
[ ! -e "$work/program/Res/Notes.dat" ] || fail "the shipped notes were written into Res/Notes.dat"
echo "agent tool: window, memory window, NLU tester reading and exit status 0"
