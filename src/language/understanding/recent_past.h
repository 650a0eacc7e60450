// The recent past: venir in the present (or the imperfect), de and an
// infinitive ("je viens de manger", "Pierre vient de partir", "nous
// venons d'arriver") say that the infinitive's action was just done, not
// that anyone comes. Like the
// auxiliary of the compound past, venir de says only when, which a
// relation holds no mark of: its two words are left out and the subject
// is read with the infinitive ("je ... manger"). De before anything else
// keeps venir's coming ("je viens de la gare"), and so does an infinitive
// straight after venir ("je viens manger": coming to eat).
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

struct MEMORY;

namespace TAL {

// Leaves out, in the analysed words, each venir in the present or the
// imperfect indicative followed by de (d') and an infinitive, with at most
// the pronouns said before that infinitive between them ("je viens de me
// lever") and the subject pronoun of a question after venir ("Viens-tu de
// manger ?"), which stays. The number of recent pasts so read.
int32_t ReadRecentPasts(MEMORY* memory, FRAME_ARRAY<WORD_ANALYSIS_t>* analysed, uint32_t flags);

} // namespace TAL
