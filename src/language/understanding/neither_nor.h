// "Je ne mange ni pain ni viande": the negation denies each thing ni
// names, one by one: not bread, and not meat. The memory holds that as one
// negated relation per member, not one about the pair (which would deny
// only eating both).
#pragma once

#include "language/understanding/recognizer.h"

#include <cstdint>

namespace TAL {

// An end said as a coordination joined by ni becomes its first member; the
// other members are noted in the reading, each to be denied by a relation
// of its own. Answers the bits of the slots so split.
uint32_t SplitNeitherNor(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);
// The relation of each noted member: the reading's relation with that
// member in its slot, on the link's class.
void MakeNeitherNorRelations(const READING& reading, const RELATION* relation);

} // namespace TAL
