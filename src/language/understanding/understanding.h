// Understanding an utterance: the sentence is recognised reading by reading
// and each reading is written into the memory (`TAL::ApplyReading`): the
// relation it expresses, its concept and time, the links to the previous
// reading, the sentence's meaning and the speech act <speaker, act,
// listener, what was said>; an answer completes the question it answers.
// Also the flat list of relation records in which tests and panels keep a
// result (`TAL::UNDERSTANDING`) and the recognition into it without
// writing (`TAL::RecognizeUnderstanding`).
//
// Runs under the memory lock held by the caller; nothing is undone when a
// later reading fails.
#pragma once

#include "core/dyn_array.h"
#include "language/understanding/recognizer.h"

namespace TAL {

struct UNDERSTANDING {
    static constexpr int32_t kRecordsMax = 16;
    int32_t count = 0;
    RELATION_DATA_t records[kRecordsMax]; // ends may point at other records of the list
    DYN_ARRAY<CONCEPT*> concepts;

    UNDERSTANDING() = default;
    UNDERSTANDING(const UNDERSTANDING&) = delete;
    UNDERSTANDING& operator=(const UNDERSTANDING&) = delete;
};

// Recognises the text said in the utterance relation <speaker, sayAction,
// listener, sentence> and writes each reading; the previous utterance (or
// null) gives the context. Answers the sentence concept.
CONCEPT* Understand(const char* text, RELATION* utterance, RELATION* previousUtterance, CONCEPT* sentence);
// Writes one reading; the concept that now stands for its relation.
INTERFACEABLE* ApplyReading(READING* reading, CONCEPT* sentence, READING* previous, RELATION* utterance);
// The relations of a link word made of several verbs (a modal verb and an
// infinitive): the concept of the innermost one that the verbs mean.
CONCEPT* ExpandVerbChain(INTERFACEABLE* link, CONCEPT* instance, CONCEPT* sentence, CONCEPT* time, READING* reading);
// Lists the readings of the sentence as relation records (at most 16, the
// rest dropped with one log line) without writing relations.
void RecognizeUnderstanding(const char* text, CONCEPT* speaker, CONCEPT* listener, UNDERSTANDING* out);

} // namespace TAL
