// Verbs of liking and disliking (aimer, adorer, pr\xE9f\xE9rer, d\xE9tester,
// appr\xE9cier, ha\xEFr): what they take is a whole kind, said with the defined
// article ("Marie aime les chats"), a kind of time as well ("Les enfants
// aiment les beaux jours"). Everything runs under the memory lock held by
// the caller.
#pragma once

#include "language/understanding/element_analysis.h"

struct MEMORY;

namespace TAL {

// True when the infinitive (Windows-1252) is one of a verb of liking.
bool IsLikingVerb(const char* infinitive);
// True when an action the element means is one that a verb of liking says.
bool MeansLiking(MEMORY* memory, const ELEMENT_INFO& element);

} // namespace TAL
