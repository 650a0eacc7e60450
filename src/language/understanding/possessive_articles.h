// The possessor a possessive article names ("mon livre", "ta clé", "leur
// chien"), or a genitive ("le chien de Marie", genitive_complements.h):
// each end of a reading said with one is owned by it, <possessor,
// ownAction, the end>.
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// Notes in the reading, for each end said with a genitive, its owner; for
// each end whose words open with a possessive article, who owns it: the speaker (mon, ma, mes), the listener (ton,
// votre), the subject (son, sa, ses, leur, and notre with the speaker
// among the subjects); none for the subject's own possessive of a third,
// nor for one of a third when the subject is the speaker or the listener
// (je, tu, nous, vous: "Je lis son livre"). Each member of a coordinated
// end keeps the possessor of its own article ("mon fr\xE8re et ton fils").
void NotePossessors(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);
// Makes <possessor, ownAction, end> for each noted end of the relation,
// each noted member of a coordinated end and the noted place.
void MakePossessions(MEMORY* memory, const READING& reading, RELATION* relation);

} // namespace TAL
