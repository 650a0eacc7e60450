// The one entry of French sentence generation: a relation of the memory
// said as a sentence by a speaker to a listener with a speech act.
//
// Besides the sentence record (kept in the memory's table of sentences), a
// generation writes into the speaker's memory: the sentence concept with its
// meaning, the utterance relation, a word-group concept for each end said
// and the situations that tie them to the utterance. The first generation
// blocks the memory (kind 2, "GenerateSentenceFromRel"): a memory in which
// the agent spoke is not written back. The caller holds the memory lock.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct RELATION;
struct GENERATED_SENTENCE;
struct WORD_CHOICES_t;

// The sentence whose szText says the relation: a statement, a question or
// a command by the speech act ("informAction", "askAction",
// "commandToPerformAction"). sentenceConcept: the sentence concept of an
// utterance already made (its utterance relation is reused), null for a new
// one. flags: the generation flags (0x4 past...); chain: the caller's chain
// of relations being said (null at the top). The text is empty when no kind
// of sentence says the relation for the speech act or its model cannot be
// applied; null without a relation, a speaker or a memory, and for a
// sub-clause nested deeper than 16 clauses (logged).
GENERATED_SENTENCE* GenerateSentenceFromRel(CONCEPT* speechAct, RELATION* relation, CONCEPT* speaker,
                                            CONCEPT* listener, CONCEPT* sentenceConcept, uint32_t flags,
                                            DYN_ARRAY<RELATION*>* chain, WORD_CHOICES_t* wordChoices);

// Gives the memory viewer its sentence generation (the concept window's
// relations said as sentences) and the text of a sentence concept; done at
// start-up, may be called again.
void InstallSentenceViewerHooks();
