// The fixed bench of sentence generation: on a loaded memory it makes
// sample people, places, vehicles and situations, builds 26 sample
// relations of growing complexity (questions, suggestions, positions,
// goals, reasons, abilities, warnings) and says each one as a French
// sentence. Each row's sentence is logged ("HLG2::TestGeneration %d: %s");
// from row 2 on every result is copied into row 2's sentence, which ends
// with the state of the last one. Everything made stays in the memory,
// which the bench blocks (kind 2, "HLG2::TestGeneration").
//
// The caller holds the memory lock.
#pragma once

struct MEMORY;

namespace HLG2 {

// 0 when the 26 rows ran; -1 without a memory or when a concept the bench
// names is missing (its name logged, nothing made).
int TestGeneration(MEMORY* memory);

} // namespace HLG2
