// The one spoken to, named and set off by a comma before or after an order:
// "Pierre, mange ta soupe !", "Viens ici, Marie !", "Les enfants, venez
// manger !". French never sets a subject off from its verb by a lone
// comma, and an imperative has no subject: the name is the listener's, not
// the subject of the verb. The recogniser reads the order without it, so
// that the order goes to the listener instead of becoming a statement
// about the one named.
//
// Only a name or a noun group (a definite or possessive determiner, nouns
// and adjectives) is taken for the one spoken to, and only beside a clause
// that opens with a verb in the imperative, after nothing but the
// negation's ne and, after ne, the object pronouns: "Pierre, lui, mange."
// and "Demain, Pierre mange." keep their words. A question keeps its
// words: a name set off before it may be its subject taken up ("Pierre,
// mange-t-il ?").
#pragma once

#include <string>

struct MEMORY;

namespace TAL {

struct ADDRESSED_ORDER {
    // The sentence without the one spoken to and its comma (Windows-1252);
    // the sentence itself when it names none.
    std::string words;
    // The words that name the one spoken to, as typed; empty for none.
    std::string address;
};

ADDRESSED_ORDER ReadAddressedOrder(MEMORY* memory, const char* text);

} // namespace TAL
