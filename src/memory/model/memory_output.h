// The memory's conversation state: the output list of the agent's
// utterances, the bracket stack through which relation notation becomes
// relations, the two callbacks of the plug-in interface, the running dialog
// situation with its scenario player, and the begin and end hooks of the
// deferred relation changes. One record per memory (a
// member of MEMORY); its methods live in memory_output.cpp.
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"
#include "memory/model/end_record_ref.h"
#include "memory/model/memory_interface.h"

#include <cstdint>

struct BRACKET_ENTRY;
struct COMPLETE_RELATION;
struct RELATION_CHANGE_t;
struct SCENARIO_PLAYER;

struct MEMORY_IO_STATE {
    // The output texts, oldest first. The output text element of the dialog
    // side is not kept here: the list holds its own copy of each text.
    DYN_ARRAY<STRING*> outputs;
    // The text PopOutput answered last: valid until its next call.
    STRING popped;
    // The bracket stack, top at the end; made on the first push.
    DYN_ARRAY<BRACKET_ENTRY>* brackets = nullptr;
    MEMORY_INPUT_CALLBACK inputCallback = nullptr;
    // The newest utterance of the dialog and its element id when it was made
    // (the dialog side keeps both; a destroyed or reused cell shows another id).
    CONCEPT* lastUtterance = nullptr;
    int32_t lastUtteranceId = -1;
    // The dialog scenario situation running in this memory (the dialog side's
    // record), or null: each memory scores only its own relations.
    void* runningSituation = nullptr;
    // The dialog side's scenario player of this memory and how it is freed,
    // both set by the player when it makes its state; freed with the memory.
    SCENARIO_PLAYER* scenarioPlayer = nullptr;
    void (*releaseScenarioPlayer)(SCENARIO_PLAYER* player) = nullptr;
    MEMORY_FOCUS_CALLBACK focusCallback = nullptr;
    // Around every flush of the deferred relation changes (the reactivation
    // monitor installs them): begin gets the count, or the no-lock bit for
    // an explicit range.
    void (*changeBeginHook)(MEMORY* memory, int32_t word) = nullptr;
    void (*changeEndHook)(MEMORY* memory) = nullptr;
    // Storage of the order view the per-change hook is shown, kept from one
    // change to the next so that a flush allocates only when a concept has
    // more relations than any before it.
    END_LIST changeView;

    MEMORY_IO_STATE() = default;
    MEMORY_IO_STATE(const MEMORY_IO_STATE&) = delete;
    MEMORY_IO_STATE& operator=(const MEMORY_IO_STATE&) = delete;
    ~MEMORY_IO_STATE();

    void ClearOutputs();
    // Clears every entry (their parsed patterns go back) and empties the stack.
    void ClearBrackets();
    int32_t BracketCount() const;
};

// Steps of the deferred-change flush around the hooks. Around a flush of
// first .. end - 1: the begin hook gets the queue's count when end is -1,
// else the memory's no-lock bit; the end hook follows the last change.
void CallChangeBeginHook(MEMORY* memory, int32_t end);
void CallChangeEndHook(MEMORY* memory);
// After one change was applied to the entry's relation: the per-change hook
// (when the change asks for it) runs while the concept at the entry's end
// shows a copy of its relation-end array in the order before the change
// (previousRank is where the change took the entry from, -1 when it did not
// move it), so that the hook may walk it while the change's consequences
// rearrange the real one; then the concept's energy sums are recomputed.
void FinishRelationChange(MEMORY* memory, const RELATION_CHANGE_t& change, int32_t previousRank = -1);
