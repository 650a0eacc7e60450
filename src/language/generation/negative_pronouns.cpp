// The negative pronoun that says an end of a negated relation by itself:
// someone new of no name, of a class a negative pronoun means, is
// "personne", whether it is the target ("Marie n'attend personne.") or the
// subject ("Personne ne dort."); persons joined by "et" never are.
// Everything runs under the memory lock held by the caller.
#include "language/generation/coordinated_groups.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/meaning_words.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

namespace {

// The word form bit of a word that says a negated end by itself (rien,
// personne).
constexpr WORD_FLAGS_t kNegativeFormBit = WordBit(50);
// Bound of the walk along the end's classes.
constexpr int32_t kClassWalkLimit = 16;

} // namespace

ASSOCIATION* GENERATED_SENTENCE::NegativePronounOf(CONCEPT* end)
{
    if (!end || !pRelation || pRelation->data.fTruth >= 0.0f || ASSOCIATION::GetInterface(end))
        return nullptr;
    // A word of its own names it: it is said by that word. (The word groups
    // that mean it are the sentences', this one's too.)
    if (FindMeaningWord(end, [](CONCEPT* word) { return ASSOCIATION::GetInterface(word) != nullptr; }))
        return nullptr;
    if (!IsNewToListener(end))
        return nullptr;
    // Persons joined by "et" are new as a group only: each is said by its
    // own name, and the negation keeps its second word.
    CONCEPT* members[kCoordinationMembersMax];
    if (FindCoordinationMembers(end, members) > 0)
        return nullptr;
    // Whatever was said is a kind of the meaning link's target role, and
    // whatever says it of its subject role: these roles hold the dialog's
    // words and what they meant, not a kind of thing a pronoun stands for,
    // and their words are read one record per concept ever said. They are
    // passed over (still counted as steps of the walk).
    CONCEPT* mean = Handle(end, AX_meanAction);
    CONCEPT* meaningRoles[2] = {CONCEPT::GetSubElement(mean, 0, 0), CONCEPT::GetSubElement(mean, 2, 0)};
    RITER parents(end, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kClassWalkLimit; ++step) {
        CONCEPT* cls = CONCEPT::NextParentConcept(end, &parents);
        if (!cls)
            break;
        if (cls == meaningRoles[0] || cls == meaningRoles[1])
            continue;
        if (ASSOCIATION* form = GetWordFormOfConcept(cls, nullptr, kNegativeFormBit, 1))
            return form;
    }
    return nullptr;
}
