// The readings of a text without writing them (`TAL::RecognizeReadings`,
// for the panels that show or check what a sentence would be understood
// as), and the resolution of a reading's general concepts into the
// concrete ones the conversation is about (`TAL::ResolveReadingSlots`):
// concepts of pending clusters first, then the most recently related.
//
// Runs under the memory lock; nothing is reported: a text without reading
// keeps no reading, a slot without acceptable candidate keeps its concept.
#pragma once

#include "language/understanding/recognizer.h"

struct RITER;

namespace TAL {

// A panel's record: the readings kept, the sentence and the memory.
struct SLOT_TABLE6 {
    READING_TABLE table;
    char text[256] = {};
    MEMORY* memory = nullptr;
};

// Up to six successive readings of the text (a seventh is computed, not
// kept), the memory's owner as speaker and listener.
void RecognizeReadings(SLOT_TABLE6* slots);

// Rewrites the reading's slots (0-3 the relation's ends, 4 the complement);
// bit i of the mask: slot i holds its word's own meaning.
// kept: bit n set leaves slot n as it is (a coordination, "le chat et le
// chien", means both, not the last one talked about).
void ResolveReadingSlots(READING* reading, uint32_t ownMeanings, uint32_t kept = 0);
// One slot; the best age found.
uint32_t ResolveSlot(READING* reading, int32_t slot, CONCEPT* node, CONCEPT* cls, bool bit);
// True when the candidate was taken for the slot.
bool ConsiderSlotCandidate(READING* reading, int32_t slot, CONCEPT* candidate, uint32_t* best,
                           COMPLETE_RELATION* entry, RITER* iterator, CONCEPT* cls, bool bit);

} // namespace TAL
