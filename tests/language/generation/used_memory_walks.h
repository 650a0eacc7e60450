// The plain walks along a concept's whole array that the generation's
// shortcuts through the concepts' indexes must answer as: whether a link is
// one of a sentence kind's model links, where a sentence kind's model
// starts, and where a thing is placed among a relation's ends.
#pragma once

#include "dialog_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/own_relations.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"

#include <map>

// <kind, situationAction, link> among the kind's records, read along the
// whole array.
inline bool IsSituationByWalk(CONCEPT* kind, CONCEPT* link, CONCEPT* situation)
{
    for (int32_t i = 0; i < kind->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = kind->relationEnds[i];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        if (r && !IsDestroyedElement(r) && entry->EndIndex() == 0 && LinkIsA(r, situation) &&
            EndConcept(r, 2) == link)
            return true;
    }
    return false;
}

// The first of the concept's relations, in the order of its array, where it
// stands at one of the slots (bit i: slot i) and visit(relation) holds.
template <typename VISIT>
RELATION* FirstRelationByWalk(CONCEPT* node, uint32_t slots, VISIT visit)
{
    for (int32_t i = 0; node && i < node->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        const int32_t slot = entry ? entry->EndIndex() : -1;
        if (r && !IsDestroyedElement(r) && slot >= 0 && (slots & (1u << slot)) && visit(r))
            return r;
    }
    return nullptr;
}

// The element a sentence kind's model ends at: from the subject of the
// relation its first situation record names, on through each element's
// first follower step whose link is one of the kind's model links.
inline CONCEPT* ModelStartByWalk(CONCEPT* kind, CONCEPT* situation, CONCEPT* follow, int32_t limit)
{
    RELATION* situated = FirstRelationByWalk(
        kind, 0x1, [&](RELATION* r) { return LinkIsA(r, situation) && RELATION::Cast(EndConcept(r, 2)); });
    CONCEPT* current = EndConcept(RELATION::Cast(EndConcept(situated, 2)), 0);
    for (int32_t step = 0; current && step < limit; ++step) {
        RELATION* next = FirstRelationByWalk(current, 0x3, [&](RELATION* r) {
            return LinkIsA(r, follow) && IsSituationByWalk(kind, EndConcept(r, 1), situation);
        });
        if (!next)
            break;
        current = EndConcept(next, 2);
    }
    return current;
}

// The relation's end that the last of from's placing relations (from their
// subject, or through their link when from is a position) reaches; -1 when
// none does.
inline int32_t PlacedEndByWalk(GENERATED_SENTENCE* said, CONCEPT* from, RELATION* relation, LINK_KIND& placing)
{
    int32_t index = -1;
    const bool position = placing.Link(from);
    for (int32_t i = 0; i < from->RelationEndCount(); ++i) {
        COMPLETE_RELATION* entry = from->relationEnds[i];
        const int32_t slot = entry ? entry->EndIndex() : -1;
        if (!(slot == 0 || (position && slot == 1)))
            continue;
        RELATION* r = entry->relation.Get();
        if (!r || IsDestroyedElement(r) || !placing(r))
            continue;
        if (const int32_t at = GENERATED_SENTENCE::GetEndIndex(said, EndConcept(r, 2), relation); at != -1)
            index = at;
    }
    return index;
}

// The place's own placing first; else that of the link of the last of its
// subject relations whose link is placed at one of the relation's ends.
inline int32_t PlaceEndByWalk(GENERATED_SENTENCE* said, CONCEPT* place, RELATION* relation, LINK_KIND& placing)
{
    int32_t index = PlacedEndByWalk(said, place, relation, placing);
    std::map<CONCEPT*, int32_t> seen; // a link holds every relation of its kind
    if (index == -1)
        for (int32_t i = 0; i < place->RelationEndCount(); ++i) {
            COMPLETE_RELATION* entry = place->relationEnds[i];
            RELATION* r = entry ? entry->relation.Get() : nullptr;
            if (!r || IsDestroyedElement(r) || entry->EndIndex() != 0 || !EndConcept(r, 1))
                continue;
            const auto [at, made] = seen.try_emplace(EndConcept(r, 1), -1);
            if (made)
                at->second = PlacedEndByWalk(said, EndConcept(r, 1), relation, placing);
            if (at->second != -1)
                index = at->second;
        }
    return index != -1 ? index : GENERATED_SENTENCE::GetEndIndex(said, place, relation);
}
