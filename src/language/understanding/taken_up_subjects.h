// The one a third-person subject pronoun stands for: il, elle, ils and
// elles take up the subject of the sentence said before when it agrees
// with them ("Paul arrive. Il mange une pomme."), never the one who types
// nor the one spoken to (je, tu).
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// The reading's subject, when the candidate's subject word is such a
// pronoun: the previous reading's subject when it agrees in gender and
// number and the verb is no impersonal one ("il fait beau"); without one,
// the subject is left as it was read.
void TakeUpPreviousSubject(RECOGNIZER* r, READING* reading, const CANDIDATE& best);

} // namespace TAL
