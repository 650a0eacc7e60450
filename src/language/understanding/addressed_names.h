// The one spoken to, named and set off by commas before an order, after it
// or just after its verb: "Pierre, mange ta soupe !", "Viens ici, Marie !",
// "Mange, Pierre, ta soupe !", "Les enfants, venez manger !"; several named
// in turn before it are all spoken to ("Pierre, Marie, venez !"). French never
// sets a subject off from its verb by a lone comma, and an imperative has
// no subject: the name is the listener's, not the subject of the verb. The
// recogniser reads the order without it, so that the order goes to the
// listener instead of becoming a statement about the one named.
//
// Only a name or a noun group (a definite or possessive determiner, nouns
// and adjectives) is taken for the one spoken to, and only beside a clause
// that opens with a verb in the imperative, after nothing but the
// negation's ne and, after ne, the object pronouns: "Pierre, lui, mange."
// and "Demain, Pierre mange." keep their words. A question keeps its
// words: a name set off before it may be its subject taken up ("Pierre,
// mange-t-il ?").
//
// Set off between two commas, the name follows the order's verb alone
// (with its negation and pronouns): after an object, the groups set off
// are a list ("Prends le pain, le beurre, la confiture !").
//
// The words are the sentence's own analysis, read once by the tokeniser:
// each stretch between commas is judged from its words' records.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

#include <cstdint>

struct MEMORY;

namespace TAL {

// The words that name the one spoken to among the analysed words of a
// sentence: the first and their number, 0 for none.
struct ADDRESSED_NAME {
    int32_t first = 0;
    int32_t count = 0;
};

// text: the typed sentence (Windows-1252) that analysed holds the words of,
// split and analysed as the tokeniser does (NormaliseAndSplit then
// AnalyseWordList); its commas part the stretches. A question names no
// one spoken to: the caller does not ask for one.
ADDRESSED_NAME FindAddressedName(MEMORY* memory, const char* text, const FRAME_ARRAY<WORD_ANALYSIS_t>& analysed);

} // namespace TAL
