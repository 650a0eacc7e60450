// Possession said with \xEAtre \xE0 (see belonging_to.h).
#include "language/understanding/belonging_to.h"

#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cstring>

namespace TAL {

bool VerbGroupEndsWithA(RECOGNIZER* r, int32_t linkWord)
{
    if (linkWord < 0 || linkWord >= r->WordCount())
        return false;
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(r->words.words[linkWord], nullptr, &members, &visits);
    const ASSOCIATION* last = nullptr;
    for (CONCEPT* member : members)
        if (const ASSOCIATION* form = member ? ASSOCIATION::GetInterface(member) : nullptr)
            last = form;
    return last && (std::strcmp(last->szKey, "a") == 0 || std::strcmp(last->szKey, "\xE0") == 0);
}

void ReadBelongingTo(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    MEMORY* memory = r->memory;
    if (!memory)
        return;
    // The person right after "est \xE0"; or, the verb parted from its \xE0
    // by the negation ("n'est pas \xE0 moi"), a group opened by \xE0 taken
    // as whom the action goes to, while no word says the target.
    int32_t ownerSlot = -1;
    const int32_t target = best.slotWords[2];
    const int32_t toWhom = best.slotWords[3];
    if (target >= 0 && target == best.linkWord + 1 && VerbGroupEndsWithA(r, best.linkWord)) {
        ownerSlot = 2;
    } else if (target < 0 && toWhom > best.linkWord && toWhom < r->WordCount() &&
               (r->elements[toWhom].flags & ELEM_HAS_PREPOSITION)) {
        const ASSOCIATION* preposition = r->FormOf(toWhom);
        if (preposition && std::strcmp(preposition->szKey, "a") == 0)
            ownerSlot = 3;
    }
    if (ownerSlot < 0)
        return;
    // Only the copula itself: a narrower attribute ("est grand") has no \xE0.
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    CONCEPT* link = CONCEPT::Cast(reading->pattern.relation.L);
    if (!attribute || !link || (link != attribute && CONCEPT::GetEffectiveParent(link) != attribute))
        return;
    CONCEPT* owner = CONCEPT::Cast(reading->pattern.relation.End(ownerSlot));
    CONCEPT* owned = CONCEPT::Cast(reading->pattern.relation.S);
    CONCEPT* person = memory->GetAccessConcept(AX_person);
    CONCEPT* own = memory->FindConceptByName("ownAction");
    if (!owner || !owned || !own || owner == owned ||
        !(owner == r->speaker || owner == r->listener || (person && CONCEPT::IsA(owner, person))))
        return;
    reading->pattern.relation.S = owner;
    reading->pattern.relation.L = own;
    reading->pattern.relation.T = owned;
    reading->pattern.relation.P = nullptr;
    CONCEPT* ownedPossessor = reading->possessors[0];
    CONCEPT* ownerPossessor = reading->possessors[ownerSlot];
    reading->possessors[0] = ownerPossessor;
    reading->possessors[2] = ownedPossessor;
    reading->possessors[3] = nullptr;
}

} // namespace TAL
