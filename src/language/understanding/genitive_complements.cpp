// The genitive de (see genitive_complements.h).
#include "language/understanding/genitive_complements.h"

#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>

namespace TAL {

namespace {

// The group's first element (its chain's first); null for none.
CONCEPT* FirstGroupElement(CONCEPT* group)
{
    RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    NextGroupElement(group, &pair, nullptr, &it, 0);
    return pair.entry->relation ? CONCEPT::Cast(pair.element) : nullptr;
}

// The word's first meaning when it is no action; null otherwise.
CONCEPT* ThingMeant(CONCEPT* word)
{
    MEANING_PAIR first;
    if (!word || !GetFirstMeaning(word, &first)->entry->relation)
        return nullptr;
    CONCEPT* m = CONCEPT::Cast(first.element);
    return m && !(m->conceptFlags & kConceptAction) ? m : nullptr;
}

bool IsNominalGroup(CONCEPT* word)
{
    CONCEPT* nominalGR = word ? Handle(word, AX_nominalGR) : nullptr;
    return nominalGR && !ASSOCIATION::GetInterface(word) && CONCEPT::IsA(word, nominalGR);
}

// The group opens with the preposition de, alone or joined to the article
// (du, des) or elided (d').
bool OpensWithDe(CONCEPT* group)
{
    CONCEPT* first = FirstGroupElement(group);
    ASSOCIATION* form = first ? ASSOCIATION::GetInterface(first) : nullptr;
    if (!form || !form->Type.Shares(bPrep))
        return false;
    for (const char* de : {"de", "du", "des", "d"})
        if (std::strcmp(form->szText, de) == 0)
            return true;
    return false;
}

// Who the "de" group names, when it may own: a kind of what ownAction's
// owner role is a kind of (a person).
CONCEPT* OwnerNamed(CONCEPT* group)
{
    if (!IsNominalGroup(group) || !OpensWithDe(group))
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(group);
    CONCEPT* own = memory ? memory->FindConceptByName("ownAction") : nullptr;
    CONCEPT* ownerRole = own ? CONCEPT::GetSubElement(own, 0, 0) : nullptr;
    CONCEPT* ownerKind = ownerRole ? CONCEPT::GetMainParent(ownerRole).parent : nullptr;
    CONCEPT* owner = ThingMeant(group);
    return owner && ownerKind && CONCEPT::IsA(owner, ownerKind) ? owner : nullptr;
}

} // namespace

void GroupGenitives(WORD_SEQUENCE* sequence)
{
    if (!sequence)
        return;
    for (int32_t i = 0; i + 1 < sequence->Count(); ++i) {
        CONCEPT* owned = sequence->words[i];
        if (!IsNominalGroup(owned) || OpensWithDe(owned) || GenitiveOwner(owned))
            continue;
        CONCEPT* kind = ThingMeant(owned);
        if (!kind || !OwnerNamed(sequence->words[i + 1]))
            continue;
        // One of the kind, the owner's: never the kind itself.
        MEMORY* memory = INTERFACEABLE::GetMemory(owned);
        CONCEPT* one = memory->CreateConcept(kind, nullptr, 0x200, 1.0f);
        if (!one)
            continue;
        const WORD_FLAGS_t mask = sequence->masks[i];
        if (MakeGroupForRun(sequence, i + 2, i, Handle(owned, AX_nominalGR), one, 0))
            sequence->masks[i] = mask; // the owner's words say nothing of the group's own role
        else
            INTERFACEABLE::Destroy(one);
    }
}

CONCEPT* GenitiveOwner(CONCEPT* word)
{
    if (!IsNominalGroup(word))
        return nullptr;
    CONCEPT* first = FirstGroupElement(word);
    if (!first || !IsNominalGroup(first) || OpensWithDe(first))
        return nullptr;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_PAIR pair;
    int32_t count = 0;
    CONCEPT* second = nullptr;
    while (NextGroupElement(word, &pair, nullptr, &it, 0)->entry->relation) {
        ++count;
        if (pair.element != first)
            second = CONCEPT::Cast(pair.element);
    }
    return count == 2 && second ? OwnerNamed(second) : nullptr;
}

} // namespace TAL
