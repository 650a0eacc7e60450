// A comparison ("il est plus grand que Paul", "il boit plus de café que
// moi", "elle est aussi grande que sa mère"). The memory has no means for
// it: the sentence states its relation without the comparison, whose
// "plus" negates nothing and whose compared group is no end of the
// relation. The recogniser reads the sentence without them, before the
// words are grouped ("grande que Sophie" would join as a list).
#pragma once

#include "core/frame_array.h"
#include "language/understanding/word_analysis.h"

namespace TAL {

// Removes a comparison's "plus" or "aussi" and its "que" with the group
// compared after it from the analysed words: the comparing word after a
// verb with no "ne" before it, then, after "que", a single noun group, name
// or pronoun that no verb follows. True when it did.
bool DropComparison(FRAME_ARRAY<WORD_ANALYSIS_t>* analysed);

} // namespace TAL
