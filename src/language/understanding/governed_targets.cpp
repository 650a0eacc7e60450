#include "language/understanding/governed_targets.h"

#include "memory/engine/word_meanings.h"
#include "memory/model/relation.h"

#include <cstring>

namespace TAL {

namespace {

// The link of the steps a verb allows: the grammar's relations <action,
// markerStepAllowed, step> carry it.
constexpr uint32_t kMarkerStepLinkFlag = 0x400;
// How far up its classes an action's allowed steps are looked for (the
// motions share moveAction's).
constexpr int32_t kFrameDepth = 6;

CONCEPT* EndOf(const RELATION* relation, int32_t slot)
{
    return relation ? CONCEPT::Cast(relation->data.End(slot)) : nullptr;
}

bool CarriesFlag(CONCEPT* link, uint32_t flag)
{
    CONCEPT* cls = link ? CONCEPT::GetEffectiveParent(link) : nullptr;
    return link && ((link->conceptFlags & flag) || (cls && (cls->conceptFlags & flag)));
}

// Calls visit(relation) for each of the concept's own relations in which
// it stands at the slot, until it answers true.
template <typename VISIT>
bool AnyOwnRelationAt(CONCEPT* node, int32_t slot, VISIT visit)
{
    if (!node)
        return false;
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        COMPLETE_RELATION* entry = node->relationEnds[i];
        if (!entry || static_cast<int32_t>(entry->EndIndex()) != slot)
            continue;
        RELATION* relation = entry->relation.Get();
        if (relation && !IsDestroyedElement(relation) && visit(relation))
            return true;
    }
    return false;
}

// The marker means the role: <marker, a kind of meanAction, role>.
bool MarkerMeans(CONCEPT* marker, CONCEPT* role)
{
    return AnyOwnRelationAt(marker, 0, [&](RELATION* r) {
        CONCEPT* meant = EndOf(r, 2);
        return meant && meant == role;
    });
}

// The step leads a marker meaning the role to the word of the key:
// <marker, step, word>.
bool StepToWordFor(CONCEPT* step, const char* key, CONCEPT* role)
{
    return AnyOwnRelationAt(step, 1, [&](RELATION* r) {
        const ASSOCIATION* word = ASSOCIATION::GetInterface(r->data.End(2));
        return word && std::strcmp(word->szKey, key) == 0 && MarkerMeans(EndOf(r, 0), role);
    });
}

} // namespace

bool TakesTargetAfter(CONCEPT* action, const char* prepositionKey)
{
    CONCEPT* frame = action;
    for (int32_t depth = 0; frame && depth < kFrameDepth; ++depth) {
        RELATION* definition = CONCEPT::GetDefiningRelation(frame);
        CONCEPT* role = EndOf(definition, 2);
        const bool takes = role && AnyOwnRelationAt(frame, 0, [&](RELATION* r) {
                               return CarriesFlag(EndOf(r, 1), kMarkerStepLinkFlag) &&
                                      StepToWordFor(EndOf(r, 2), prepositionKey, role);
                           });
        if (takes)
            return true;
        frame = CONCEPT::GetEffectiveParent(frame);
    }
    return false;
}

} // namespace TAL
