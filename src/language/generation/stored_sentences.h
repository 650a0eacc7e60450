// Generation through stored sentences: a link of the memory may be meant by
// ready-made sentences (concepts under "sentence" whose word group lists the
// words to say). A relation of such a link is said through one of them, then
// one sub-clause for each situation of the link that asks for one (its link
// carries concept flag 0x400), each after a comma.
//
// Where each thing lives, for a relation R of link L said through the
// stored sentence X:
//   <X, meanAction, L>                      X is a candidate for L;
//   <X, groupAction, W>, followAction       X's words in element order;
//   <speaker, speakAction, listener, X>     the utterance relation, U its concept;
//   <G, meanAction, L>, its concept M       G under wordGroup, M a situation of U;
//   <L, situation link (0x400), Y>          Y stands for the sub-clause's relation.
// Everything runs under the memory lock held by the caller.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct RELATION;
struct GENERATED_SENTENCE;
struct WORD_CHOICES_t;

// The fixed seed of the choice among stored sentences: the choice depends
// on their number alone (the second of three, the third of four).
constexpr uint32_t kStoredSentenceSeed = 0x600D5EED;

// The sentence made from a sentence stored for the relation's link, its
// utterance (the concept of the utterance relation) in *utterance: 1; 0
// when the link has none, and nothing is created. flags go unchanged to the
// sub-clauses.
int32_t GenerateRelationClause(RELATION* relation, CONCEPT** utterance, GENERATED_SENTENCE* sentence,
                               uint32_t flags);

// How a sub-clause is generated: the sentence entry's signature (speech act,
// relation, speaker, listener, sentence concept, flags, chain, word
// choices). The sentence entry unless replaced; without one the sub-clauses
// are left out (one log line each).
using SUB_CLAUSE_GENERATOR = GENERATED_SENTENCE* (*)(CONCEPT*, RELATION*, CONCEPT*, CONCEPT*, CONCEPT*, uint32_t,
                                                      DYN_ARRAY<RELATION*>*, WORD_CHOICES_t*);
// Installs the generator (null: none); answers the previous one.
SUB_CLAUSE_GENERATOR SetSubClauseGenerator(SUB_CLAUSE_GENERATOR generator);
