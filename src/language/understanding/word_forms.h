// The lexicon's side of word forms: the operations that ASSOCIATION
// (memory/engine/word_meanings.h) declares for the lexicon, defined in
// word_forms.cpp, and the word-form hooks the lexicon installs in the memory.
#pragma once

#include "memory/engine/word_meanings.h"

// WORD_FORM_HOOKS::formDestroyed: the form leaves its root's list (unless
// the memory is being emptied) and its load's pending ids.
void LexiconFormDestroyed(ASSOCIATION* form, int tearingDown);
// WORD_FORM_HOOKS::setRootParent: WORD_ROOT::SetParent.
void LexiconSetRootParent(WORD_ROOT* parent, WORD_ROOT* root);
