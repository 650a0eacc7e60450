// Utterances and the dialog chain: everything said to or by the agent is an
// utterance relation {speaker, U, listener, sentence concept "S:'%s'"} whose
// own concept U is an instance of "sayAction", carries the whole text in a
// TAL::INSTANCE and follows the utterance made before it
// (<U, followAction, previous U>). The understanding of an utterance hangs
// off it: the illocution relation's concept I is tied by
// <I, situationAction, U>, the situations follow each other like their
// utterances, and the sentence means <sentence, meanAction, M>.
//
// Index of this file:
// [SECTION] Building utterances
// [SECTION] Walking the dialog
// [SECTION] Situations and meanings
//
// Nothing locks: every caller holds the memory lock. Each operation answers
// null when what it looks for is absent; the walks stop at the first missing
// link.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;
struct RELATION;
struct RITER;

//-------------------------------------------------------------------------
// [SECTION] Building utterances
//-------------------------------------------------------------------------

// A new child of "sentence" named "S:'%s'" with the text (the name cut to
// 255 characters, then to the concept-name limit), truth 1.0.
CONCEPT* MakeSentenceConcept(MEMORY* memory, const char* text);
// The utterance: relation, U, text holder, <listener, listenAction,
// speaker>, U's time when the listener is an individual, and the follow
// link to the utterance that was the last one. previous (when given)
// receives that utterance. U, or null when the relation was refused.
CONCEPT* CreateUtteranceRelation(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence,
                                 CONCEPT** previous = nullptr);
// The text kept by U's TAL::INSTANCE; null when U has none.
const char* GetUtteranceText(CONCEPT* utterance);
// Assigns the whole text to U's TAL::INSTANCE (nothing without one).
void SetUtteranceText(CONCEPT* utterance, const char* text);

//-------------------------------------------------------------------------
// [SECTION] Walking the dialog
//-------------------------------------------------------------------------

// The most recently created utterance of the memory, or null. The memory
// keeps the newest one; when that element was destroyed the instances of
// "sayAction" are walked (WalkLastUtterance).
CONCEPT* GetLastUtterance(MEMORY* memory);
// The walk itself: the individual below "sayAction" and its subclasses with
// the greatest element id.
CONCEPT* WalkLastUtterance(MEMORY* memory);
// The utterance U follows ({U, followAction, X} with X a kind of
// "sayAction"), or null.
CONCEPT* GetPreviousUtterance(CONCEPT* utterance);
// The sentence concept (fourth end of U's relation), or null.
CONCEPT* GetUtteranceSentence(CONCEPT* utterance);
// The speaker (first end) and the listener (third end) of U's relation.
CONCEPT* GetUtteranceSpeaker(CONCEPT* utterance);
CONCEPT* GetUtteranceListener(CONCEPT* utterance);
// {entry, U} of the utterance whose fourth end is the sentence; the null
// entry and null when none.
CONCEPT::SEARCH_RESULT* FindSentenceUtterance(CONCEPT* sentence, CONCEPT::SEARCH_RESULT* out);
// The speaker's questions still waiting for an answer (meanings of its
// sentences whose relation has a null truth), whoever they were said to:
// with no array the first one found (newest first), else null and the
// array filled newest utterance first, in the order of each sentence's
// meanings.
RELATION* ListPendingQuestions(CONCEPT* speaker, CONCEPT* listener, DYN_ARRAY<RELATION*>* out = nullptr);

//-------------------------------------------------------------------------
// [SECTION] Situations and meanings
//-------------------------------------------------------------------------

// Ties the illocution relation R to U: I = R's concept, <I,
// situationAction, U>, I given U's time when it is an individual, and I
// following the situation of U's previous utterance. Answers I.
CONCEPT* AttachUtteranceSituation(CONCEPT* utterance, RELATION* illocution);
// I of U: the subject of a <I, situationAction, U> whose I (or a parent)
// carries a sentence structure and whose time, when it has one, is U's.
CONCEPT* GetUtteranceSituation(CONCEPT* utterance);
// The utterance a situation belongs to, or null.
CONCEPT* GetSituationUtterance(CONCEPT* situation);
// The relation a situation means: the relation of its fourth end when that
// end is a relation's concept, else the situation's own relation.
RELATION* GetMeantRelation(CONCEPT* situation);
// The relation U means (through its situation), or null.
RELATION* GetUtteranceMeaning(CONCEPT* utterance);
