// The place "y" takes up: where the previous reading went or happened
// ("Paul va à la gare. Marie y va aussi.", "Marie travaille à l'hôpital.
// Paul y travaille.").
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// The form is the pronoun y.
bool IsPlacePronoun(const ASSOCIATION* form);
// The previous reading's target when it is a place, else the place of the
// relation it made (<it, a kind of geoPosAction, place>); null when it
// named none.
CONCEPT* PlaceTakenUp(MEMORY* memory, const READING& previous);

} // namespace TAL
