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
// among the subjects); none for the subject's own possessive of a third.
void NotePossessors(RECOGNIZER* recognizer, const CANDIDATE& best, READING* reading);
// Makes <possessor, ownAction, end> for each noted end of the relation.
void MakePossessions(MEMORY* memory, const READING& reading, RELATION* relation);

} // namespace TAL
