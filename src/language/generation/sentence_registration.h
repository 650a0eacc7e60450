// Sentence registration: a text somebody said becomes an utterance of the
// dialog. French text is handed to the recogniser; relation notation
// ("<S, L, T>/<S, L, T, P, truth>") is turned into relations whose
// concepts the sentence means, each said with the structure its truth
// calls for. Both end in RegisterSentence_INTERNAL, which marks the memory
// as not to be written back, makes the utterance, records it in the
// memory's activity history and stores the whole text on it.
//
// The caller holds the memory lock; the memory is the speaker's.
#pragma once

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct RELATION;

// The longest part of relation notation: longer ones are refused.
inline constexpr int32_t kRelationPartMax = 1023;

// A French sentence: logged, made an utterance, understood. U, or null when
// no utterance could be made.
CONCEPT* RegisterDialogEventTAL(const char* text, CONCEPT* speaker, CONCEPT* listener);
// Relation notation: one meaning and one illocution relation per part that
// parses; the recogniser does not run. U.
CONCEPT* RegisterRelationSentence(const char* text, CONCEPT* speaker, CONCEPT* listener);
// The common tail (understand 1 runs the recogniser). U.
CONCEPT* RegisterSentence_INTERNAL(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence, const char* text,
                                   int32_t understand);

// The recogniser as registration calls it (TAL::Understand by default);
// tests put a counting wrapper in its place.
using UNDERSTAND_FUNCTION = CONCEPT* (*)(const char* text, RELATION* utterance, RELATION* previousUtterance,
                                         CONCEPT* sentence);
UNDERSTAND_FUNCTION ExchangeUnderstandFunction(UNDERSTAND_FUNCTION function);
