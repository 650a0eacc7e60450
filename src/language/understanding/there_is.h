// "Il y a" (there is): the thing that is there, at the place a complement
// names ("il y a un chat dans le jardin": <cat, geoPosInsideAction,
// garden>), or, with no place, its existence in the context (<bread,
// contextualExistenceAction>), whose context the sentence does not name.
// Negated by the words of a negation or a negative pronoun ("il n'y a
// personne"), asked by a question ("y a-t-il ... ?", "est-ce qu'il y a
// ... ?"). "il" there stands for nothing and "avoir" says no having.
#pragma once

#include "language/understanding/recognizer.h"

namespace TAL {

// Reads the recogniser's remaining words as "il y a" and its thing into the
// reading (its statement or question structure and the first model); false,
// the reading untouched, when they do not open with "il y a" (or "y a-t-il")
// or name no thing.
bool ReadThereIs(RECOGNIZER* r, READING* reading);

} // namespace TAL
