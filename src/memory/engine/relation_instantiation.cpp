// Relation instantiation from patterns and roles: role elements, element
// paths inside nested relations, the search of the element that fills a
// role, the choice of the stored candidate closest in age, and the
// preparation of a record for creation.
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Element paths
// [SECTION] Roles and models
// [SECTION] Matching
// [SECTION] Preparation and creation
// [SECTION] Instantiation by score
//
// Relies on the object model's searches (CONCEPT::FindRelation,
// CONCEPT::SearchRelations), the similarity search of a record
// (RELATION_DATA_t::FindSimilar), the role lookups of sub_elements.h and
// the negation-aware is-a of word_meanings.h.
#include "memory/engine/relation_instantiation.h"

#include "core/frame_array.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/element_memory.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <climits>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// FindRelation with an iterator of its own on the default filtered walk.
bool FindRelationInFrame(CONCEPT* node, CONCEPT* cls, uint32_t flags)
{
    if (!node || !cls)
        return false;
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::FindRelation(node, &found, cls, flags, &it);
    return found.entry->relation != nullptr;
}

// The candidate's end that stands for the role when it is a kind of it.
bool IsKindOfRole(INTERFACEABLE* end, INTERFACEABLE* role)
{
    CONCEPT* node = CONCEPT::Cast(end);
    CONCEPT* cls = CONCEPT::Cast(role);
    if (end == role)
        return true;
    if (!node || !cls)
        return false;
    if (node->conceptFlags & kConceptAction)
        return IsAOrNegated(node, cls, 0) != 0;
    return CONCEPT::IsA(node, cls) != 0;
}

// The visited relations of one ContainsElement search, on the frame allocator.
struct CONTAINS_SEARCH {
    INTERFACEABLE* x;
    FRAME_ARRAY<const RELATION*> visited = FRAME_ARRAY<const RELATION*>::CreateReserved(8);

    bool Visit(const RELATION* relation)
    {
        for (const RELATION* seen : visited)
            if (seen == relation)
                return false;
        *visited.Push() = relation;
        return true;
    }
};

// The nested search is bounded by the path's room: a deeper (or cyclic)
// nesting is a failure, never a stack overflow.
bool ContainsIn(CONTAINS_SEARCH& search, const RELATION_DATA_t& record, ELEMENT_PATH_t* path, int32_t depth)
{
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = record.End(i);
        if (!end)
            continue;
        if (end == search.x) {
            if (path)
                path->Append(static_cast<uint8_t>(i));
            return true;
        }
        // Links are never descended into.
        if (end == record.L)
            continue;
        RELATION* face = RELATION::GetInterface(end);
        if (!face || &face->data == &record || depth + 1 >= ELEMENT_PATH_t::kCapacity || !search.Visit(face))
            continue;
        if (ContainsIn(search, face->data, path, depth + 1)) {
            if (path)
                path->Append(static_cast<uint8_t>(i));
            return true;
        }
    }
    return false;
}

} // namespace

int32_t IntAbs(int32_t value)
{
    if (value == INT32_MIN)
        return INT32_MAX;
    return value < 0 ? -value : value;
}

//-------------------------------------------------------------------------
// [SECTION] Element paths
//-------------------------------------------------------------------------

bool ELEMENT_PATH_t::Append(uint8_t i)
{
    if (count >= kCapacity)
        return false;
    index[count++] = i;
    return true;
}

bool RELATION_DATA_t::ContainsElement(INTERFACEABLE* element, ELEMENT_PATH_t* path, int nested) const
{
    if (!element)
        return false;
    CONTAINS_SEARCH search{element};
    search.Visit(Holder());
    if (ContainsIn(search, *this, path, 0))
        return true;
    if (path && !nested)
        path->Append(ELEMENT_PATH_t::kNotFound);
    return false;
}

INTERFACEABLE* RELATION_DATA_t::FollowPath(ELEMENT_PATH_t* path) const
{
    if (!path || path->count == 0)
        return nullptr;
    const RELATION_DATA_t* record = this;
    INTERFACEABLE* reached = nullptr;
    path->cursor = 0;
    while (path->cursor < path->count) {
        path->cursor += 1;
        const uint8_t i = path->index[path->count - path->cursor];
        reached = i < 4 ? record->End(i) : nullptr;
        if (path->cursor >= path->count)
            break;
        RELATION* face = reached ? RELATION::GetInterface(reached) : nullptr;
        if (!face)
            break;
        record = &face->data;
    }
    // The cursor always returns to 0, also for a path the record could not
    // follow to its end: a cursor left past the indices would read outside them.
    path->cursor = 0;
    return reached;
}

ELEMENT_PATH_t RELATION::GetElementPath(RELATION* relation, INTERFACEABLE* element)
{
    ELEMENT_PATH_t path;
    if (relation)
        relation->data.ContainsElement(element, &path, 0);
    return path;
}

//-------------------------------------------------------------------------
// [SECTION] Roles and models
//-------------------------------------------------------------------------

INTERFACEABLE* RELATION_DATA_t::GetRoleElement(INTERFACEABLE* const* roles, int32_t i) const
{
    if (i < 0 || i > 3)
        return nullptr;
    if (roles && roles[i])
        return roles[i];
    // A lookup, not a change: missing roles 3-6 are not made here.
    CONCEPT* link = CONCEPT::Cast(L);
    return link ? CONCEPT::GetSubElement(link, i, 0) : nullptr;
}

RELATION* RELATION_DATA_t::GetModelRelation() const
{
    RELATION* holder = Holder();
    if (!holder)
        return CONCEPT::GetDefiningRelation(CONCEPT::Cast(L));
    if (!L)
        return holder;
    if (CONCEPT::GetInterface(holder)) {
        INTERFACEABLE* c = L;
        if (RELATION::GetInterface(L))
            c = CONCEPT::GetEffectiveParent(L);
        return c ? RELATION::GetInterface(c) : nullptr;
    }
    return RELATION::GetInterface(L);
}

int32_t RELATION_DATA_t::GetAge() const
{
    RELATION* holder = Holder();
    MEMORY* memory = MemoryOf(holder);
    if (!memory)
        return 0;
    return static_cast<int32_t>(memory->stampCounter - holder->versionStamp);
}

INTERFACEABLE* RELATION_DATA_t::FindRoleFiller(const RELATION_DATA_t* model, INTERFACEABLE* role, float threshold,
                                               int trySimilar) const
{
    (void)model;
    if (!role)
        return nullptr;
    if (trySimilar) {
        float bound = threshold;
        if (INTERFACEABLE* similar = FindSimilar(role, nullptr, &bound))
            return similar;
    }
    CONCEPT* subject = CONCEPT::Cast(S);
    CONCEPT* cls = CONCEPT::Cast(role);
    CONCEPT* link = CONCEPT::Cast(L);
    if (!subject || !cls)
        return nullptr;
    RITER it(subject, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        // Any end but the link can fill a role.
        CONCEPT::FindRelation(subject, &found, cls, 0x40, &it);
        RELATION* x = found.entry->relation;
        if (!x)
            return nullptr;
        CONCEPT* xLink = CONCEPT::Cast(x->data.L);
        if (!link || !xLink || !FindRelationInFrame(xLink, link, 0))
            continue;
        if (T && x->data.ContainsElement(T, nullptr, 0))
            return found.element;
    }
}

bool RELATION::LinkParentHasPrecondFor(RELATION* relation, INTERFACEABLE* element, INTERFACEABLE* other)
{
    if (element == other)
        return true;
    CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
    MEMORY* memory = MemoryOf(link);
    CONCEPT* precond = memory ? memory->GetAccessConcept(AX_precondAction) : nullptr;
    if (!link || !precond || !element)
        return false;
    RITER it(link, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* parent = CONCEPT::NextParentConcept(link, &it)) {
        if (!(parent->conceptFlags & kConceptAction) || !FindRelationInFrame(parent, precond, 0))
            continue;
        RELATION* definition = CONCEPT::GetDefiningRelation(parent);
        if (definition && definition->data.ContainsElement(element, nullptr, 0))
            return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Matching
//-------------------------------------------------------------------------

void RELATION_DATA_t::AdaptEndsToRoles(INTERFACEABLE* const* roles, const RELATION_DATA_t* source)
{
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* role = GetRoleElement(roles, i);
        if (!role)
            continue;
        INTERFACEABLE* end = End(i);
        if (end && IsKindOfRole(end, role))
            continue;
        INTERFACEABLE* replacement = source ? source->GetEndIfA(role, i) : nullptr;
        if (SetEnd(i, replacement ? replacement : role) < 0)
            return;
    }
}

RELATION* RELATION_DATA_t::MatchCandidates(RELATION_DATA_t* output, const RELATION_DATA_t* pattern,
                                           INTERFACEABLE* const* roles, uint32_t flags, const RELATION_DATA_t* model,
                                           int32_t kind, float threshold)
{
    (void)kind;
    if (!output || !pattern)
        return nullptr;
    RELATION_DATA_t ownModel;
    if (!model) {
        // Without a model relation the model is empty: no role has a path.
        if (RELATION* defining = pattern->GetModelRelation())
            ownModel = defining->data;
        else
            ownModel.Clear();
        model = &ownModel;
    }
    const int32_t n = pattern->EndCount();
    bool searchStored = (flags & kMatchStored) != 0;
    MEMORY* memory = MemoryOf(pattern->S);
    CONCEPT* resultAction = memory ? memory->GetAccessConcept(AX_resultAction) : nullptr;

    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* role = output->GetRoleElement(roles, i);
        if (!role || output->End(i))
            continue;
        if (i == 1) {
            INTERFACEABLE* similar = pattern->FindSimilar(role, nullptr, nullptr);
            output->SetEnd(1, similar && CONCEPT::ElementIsA(similar, role) ? similar : role);
            continue;
        }
        // A role that is the result of the action is made, never looked for.
        CONCEPT* roleConcept = CONCEPT::Cast(role);
        INTERFACEABLE* actionRole = output->GetRoleElement(roles, 1);
        if (roleConcept && resultAction && actionRole) {
            RELATION_DATA_t isResult(roleConcept, resultAction, actionRole, nullptr, 1.0f, 0);
            CONCEPT::SEARCH_RESULT found;
            CONCEPT::SearchRelations(roleConcept, &found, &isResult, nullptr, 0);
            if (found.entry->relation) {
                searchStored = false;
                continue;
            }
        }
        ELEMENT_PATH_t path;
        if (model->ContainsElement(role, &path, 0))
            output->SetEnd(i, pattern->FollowPath(&path));
        else
            output->SetEnd(i, pattern->FindRoleFiller(model, role, threshold, i < n ? 1 : 0));
    }

    RELATION* best = nullptr;
    if (searchStored) {
        const int64_t referenceAge = pattern->GetAge();
        int64_t bestDifference = 0;
        for (int32_t k = 0; k < 4; ++k) {
            INTERFACEABLE* role = output->GetRoleElement(roles, k);
            CONCEPT* roleConcept = CONCEPT::Cast(role);
            if (!roleConcept || output->End(k))
                continue;
            RELATION_DATA_t candidate = *output;
            candidate.SetEnd(k, role);
            candidate.AdaptEndsToRoles(roles, nullptr);
            if (flags & (kMatchStored | kMatchAnyTruth))
                candidate.fTruth = kTruthUnset;
            RITER it(roleConcept, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            for (;;) {
                CONCEPT::SEARCH_RESULT found;
                CONCEPT::SearchRelations(roleConcept, &found, &candidate, &it, 0);
                RELATION* relation = found.entry->relation;
                if (!relation)
                    break;
                const int64_t age = relation->data.GetAge();
                const int64_t difference = age > referenceAge ? age - referenceAge : referenceAge - age;
                // The first candidate is always taken (the memory's stamp
                // counter is no bound: a relation read without a stamp has
                // exactly that age); a later one only when strictly closer.
                if (!best || difference < bestDifference) {
                    const uint32_t ownBit = output->flags & kRelationHeld;
                    *output = relation->data;
                    output->flags = (output->flags & ~kRelationHeld) | ownBit;
                    best = relation;
                    bestDifference = difference;
                }
            }
        }
    }
    output->FillFromFaceDefinition();
    return best;
}

RELATION* RELATION_DATA_t::FindMatching(RELATION_DATA_t* output, const RELATION_DATA_t* pattern,
                                        INTERFACEABLE* const* roles, uint32_t flags, const RELATION_DATA_t* model,
                                        int32_t kind, float threshold)
{
    if (!output)
        return nullptr;
    output->Clear();
    if (RELATION* found = MatchCandidates(output, pattern, roles, flags, model, kind, threshold))
        return found;
    PrepareCreate(output, roles, kind);
    return nullptr;
}

RELATION* RELATION_DATA_t::FindMatchingAmong(RELATION_DATA_t* output, const DYN_ARRAY<INTERFACEABLE*>* candidates,
                                             INTERFACEABLE* const* roles, uint32_t flags, int32_t kind,
                                             float threshold)
{
    if (!output)
        return nullptr;
    output->Clear();
    if (!candidates)
        return nullptr;
    for (INTERFACEABLE* element : *candidates) {
        RELATION* relation = RELATION::GetInterface(element);
        if (!relation)
            continue;
        // Each candidate is tried on a clear output: the ends an earlier try
        // filled would otherwise stand in the later candidate's place.
        output->Clear();
        if (RELATION* found = MatchCandidates(output, &relation->data, roles, flags, nullptr, kind, threshold))
            return found;
    }
    if (kind != 0 && candidates->count > 0)
        PrepareCreate(output, roles, kind);
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Preparation and creation
//-------------------------------------------------------------------------

void RELATION_DATA_t::PrepareCreate(RELATION_DATA_t* output, INTERFACEABLE* const* roles, int32_t kind)
{
    if (!output)
        return;
    bool filled = false;
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* role = output->GetRoleElement(roles, i);
        if (!role || output->End(i))
            continue;
        INTERFACEABLE* end = role;
        CONCEPT* cls = CONCEPT::Cast(role);
        CONCEPT* instance = nullptr;
        if ((kind & (kInstantiateNew | kInstantiateNewAlt)) && cls && !IsInstanceConcept(cls)) {
            if (MEMORY* memory = MemoryOf(cls))
                instance = memory->CreateConcept(cls, nullptr, 0, 1.0f);
            if (instance)
                end = instance;
        }
        output->SetEnd(i, end);
        filled = true;
        if (!instance)
            continue;
        if (kind == kInstantiateUnknown) {
            CONCEPT::SetUnknownToOwner(instance, 1);
        } else if (kind == kInstantiateQuestion) {
            MEMORY* memory = MemoryOf(instance);
            if (CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr)
                CONCEPT::AddParent(instance, whWord, 1.0f, 0);
        }
    }
    if (filled)
        output->FillFromFaceDefinition();
}

RELATION* RELATION_DATA_t::FindOrCreateFrom(RELATION* pattern, RELATION* roles)
{
    if (!pattern || !roles)
        return nullptr;
    RELATION_DATA_t output = roles->data;
    INTERFACEABLE* const roleEnds[4] = {roles->data.S, roles->data.L, roles->data.T, roles->data.P};
    FindMatching(&output, &pattern->data, roleEnds, 0, nullptr, kInstantiateUnknown, kRoleThreshold);
    return output.CreateRelation(0, kTruthUnset);
}

//-------------------------------------------------------------------------
// [SECTION] Instantiation by score
//-------------------------------------------------------------------------

void RELATION_DATA_t::InstantiateByScore(RELATION_SCORER scorer)
{
    RELATION* holder = Holder();
    // Only a relation put aside (its skip mark set) may change its ends here.
    if (!scorer || !holder || !(holder->flags & kElementHidden))
        return;
    constexpr int32_t kScoredEnds[3] = {0, 2, 3};
    for (int32_t i : kScoredEnds) {
        CONCEPT* end = CONCEPT::Cast(End(i));
        if (!end)
            continue;
        // Candidates are the end's direct parents, each scored in its place.
        INTERFACEABLE* best = nullptr;
        float bestScore = 0.0f;
        RITER it(end, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* parent = CONCEPT::NextParentConcept(end, &it)) {
            INTERFACEABLE* ends[4] = {S, L, T, P};
            ends[i] = parent;
            const float score = scorer(ends[0], ends[2], ends[3]);
            if (score > bestScore) {
                bestScore = score;
                best = parent;
            }
        }
        if (best && SetEnd(i, best) < 0)
            return; // the relation was deleted
    }
    SetTruth(scorer(S, T, P), 1);
}
