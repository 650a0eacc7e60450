// "Marie est \xE0 la gare", "Les enfants sont dans le jardin": \xEAtre with a
// place said after a preposition of position says where the subject is,
// not a quality of it nor whose it is ("Ce livre est \xE0 moi" keeps its
// owner).
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// Turns the reading of \xEAtre whose end after a preposition of position
// (\xE0, au, dans, sur...) is a place into <subject, that position, place>.
void ReadBeingAt(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);

} // namespace TAL
