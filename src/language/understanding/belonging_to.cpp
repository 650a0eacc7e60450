// Possession said with être à (see belonging_to.h).
#include "language/understanding/belonging_to.h"

#include "memory/engine/structure/groups.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cstring>
#include <utility>

namespace TAL {

namespace {

// The words grouped with the verb end with à ("est \xE0", "sont \xE0"),
// the person said right after it: a place or a thing keeps its article in
// a group of its own ("est \xE0 la gare").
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

} // namespace

void ReadBelongingTo(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    MEMORY* memory = r->memory;
    const int32_t w = best.slotWords[2];
    if (!memory || w < 0 || w != best.linkWord + 1 || !VerbGroupEndsWithA(r, best.linkWord))
        return;
    // Only the copula itself: a narrower attribute ("est grand") has no à.
    CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
    CONCEPT* link = CONCEPT::Cast(reading->pattern.relation.L);
    if (!attribute || !link || (link != attribute && CONCEPT::GetEffectiveParent(link) != attribute))
        return;
    CONCEPT* owner = CONCEPT::Cast(reading->pattern.relation.T);
    CONCEPT* owned = CONCEPT::Cast(reading->pattern.relation.S);
    CONCEPT* person = memory->GetAccessConcept(AX_person);
    CONCEPT* own = memory->FindConceptByName("ownAction");
    if (!owner || !owned || !own || owner == owned ||
        !(owner == r->speaker || owner == r->listener || (person && CONCEPT::IsA(owner, person))))
        return;
    reading->pattern.relation.S = owner;
    reading->pattern.relation.L = own;
    reading->pattern.relation.T = owned;
    std::swap(reading->possessors[0], reading->possessors[2]);
}

} // namespace TAL
