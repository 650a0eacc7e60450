// The negation table of a generation: the second words of the negation
// (plus, jamais, pas) that the memory's grammar holds under negationAdverb,
// each with the check that says when it fits the negated relation.
//
// A generation builds its table in its own frame and points the sentence at
// it while it runs; the verb group takes the word of the first check that
// holds. Everything runs under the memory lock held by the caller.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct RELATION;

// A check of the table: 1 when its adverb fits the negated relation, else 0.
using NEGATION_CHECK = int32_t (*)(RELATION* relation);

// CRC-32 of the Windows-1252 texts of the adverbs the table knows.
constexpr uint32_t kNegationPlusId = 0x90f2e0f1;
constexpr uint32_t kNegationJamaisId = 0x4195adc3;
constexpr uint32_t kNegationPasId = 0x1e5acb22;

struct NEGATION_TABLE {
    DYN_ARRAY<NEGATION_CHECK> checks;
    // The adverb's word concept, at the index of its check.
    DYN_ARRAY<CONCEPT*> words;
    CONCEPT* negationClass = nullptr;

    // Empty, then filled for the memory (nothing without a memory).
    explicit NEGATION_TABLE(MEMORY* memory);
    ~NEGATION_TABLE();
    NEGATION_TABLE(const NEGATION_TABLE&) = delete;
    NEGATION_TABLE& operator=(const NEGATION_TABLE&) = delete;

    // The children of negationAdverb, in child order, whose form is plus or
    // jamais, then the one that is pas: so pas, which always fits where
    // plus does not, is tried last.
    void Fill(MEMORY* memory);
    // The word of the first check that holds for the relation; null when
    // none does or the table is empty.
    CONCEPT* ChooseWord(RELATION* relation) const;
};

// The checks look at the relations Q of the negated relation's subject (as
// subject or link) that hold a kind of its target, related to it: two
// individual links of the same effective parent, or Q's link a kind of the
// relation's by the relation's truth.
// Some related Q is held true (truth above 0): "no longer".
int32_t NegationCheckPlus(RELATION* relation);
// No related Q other than the relation is held exactly true, and one is
// held exactly false: "never".
int32_t NegationCheckJamais(RELATION* relation);
// No related Q is held true.
int32_t NegationCheckPas(RELATION* relation);
