// "Ce livre est à moi", "Ce vélo est à Paul": être with à and a person says
// whose the subject is, not a quality of it nor a place ("Marie est à la
// gare" keeps its place).
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// Turns the reading <thing, attributeAction, person> whose person is said
// with à into <person, ownAction, thing>, as a possessive article reads.
void ReadBelongingTo(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);

} // namespace TAL
