// "Ce livre est \xE0 moi", "Ce v\xE9lo est \xE0 Paul": \xEAtre with \xE0 and a person says
// whose the subject is, not a quality of it nor a place ("Marie est \xE0 la
// gare" keeps its place).
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// The words grouped with the verb at linkWord end with \xE0 ("est \xE0",
// "sont \xE0"): the locution of possession took the \xE0 said right after
// it, a place or a thing keeping its article in a group of its own ("est \xE0
// la gare").
bool VerbGroupEndsWithA(RECOGNIZER* recognizer, int32_t linkWord);

// Turns the reading <thing, attributeAction, person> whose person is said
// with \xE0 (or whose person \xE0 gives the fourth end, the target said by
// no word) into <person, ownAction, thing>, as a possessive article reads.
void ReadBelongingTo(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);

} // namespace TAL
