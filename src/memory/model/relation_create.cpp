// Relation creation: CONCEPT::CreateRelation with its cycle refusal and
// inheritance reinforcing, the inheritance shortcuts built on it, and the
// memory's unchecked NewRelation and DeleteRelation.
//
// Index of this file:
// [SECTION] Memory side
// [SECTION] CreateRelation and the inheritance shortcuts
// [SECTION] Record helpers and the scoped relation
//
// Callers hold the memory lock.
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <utility>

//-------------------------------------------------------------------------
// [SECTION] Memory side
//-------------------------------------------------------------------------

namespace {

// Asks for the places that recording the end will write (its arrays' tails)
// and its cluster; reads the end itself.
void PrefetchWhatRecordingReaches(INTERFACEABLE* element)
{
    CONCEPT* end = CONCEPT::Cast(element);
    if (!end)
        return;
    if (end->relationEnds.count > 0)
        __builtin_prefetch(end->relationEnds.data + end->relationEnds.count - 1, 1);
    if (end->subjectIndexed)
        __builtin_prefetch(end->subjectEnds->data + end->subjectEnds->count, 1);
    __builtin_prefetch(end->cluster);
}

} // namespace

RELATION* MEMORY::NewRelation(const RELATION_DATA_t& record, int32_t creationFlags)
{
    // In a large memory the ends lie anywhere, each a cache miss away, and
    // recording them reaches further (their arrays' tails, their clusters).
    // The subject and the link are most often at hand (a caller has just
    // read them): what recording them reaches is asked for at once. The
    // target and the fourth end are only asked for here and read once the
    // relation's cell is made and set, so that their misses pass while that
    // work is done.
    PrefetchWhatRecordingReaches(record.S);
    PrefetchWhatRecordingReaches(record.L);
    for (int32_t i = 2; i < 4; ++i)
        if (INTERFACEABLE* end = record.End(i))
            PrefetchEndRecordingBytes(end);
    RELATION* relation = AllocRelation(0);
    if (!relation)
        return nullptr;
    // The level is read through the ends' clusters. Recording the ends of a
    // relation that is no inheritance reads no level (an inheritance may
    // raise levels while its subject records it), so such a relation takes
    // its level once its ends are recorded, by when those clusters have
    // come: in a memory larger than the cache, waiting for them here would
    // cost each relation a cache miss.
    const bool levelLater = !(ConceptFlagsOf(record.L) & kConceptInheritanceLink);
    relation->data.Set(record.S, record.L, record.T, record.P, record.fTruth, !levelLater);
    relation->data.flags = record.flags | kRelationHeld;
    relation->creationFlags = creationFlags;
    stampCounter += 1;
    relation->versionStamp = stampCounter;
    // A relation with an end outside the memory's tables stays out of the
    // relation table too: a registered relation must name registered ends.
    if (!record.HasTransientEnd())
        RegisterRelation(relation);
    for (int32_t i = 2; i < 4; ++i)
        if (INTERFACEABLE* end = record.End(i))
            PrefetchWhatRecordingReaches(end);
    // A bare reflexive inheritance is absorbed or deleted when its subject
    // records it: nothing of it may be touched afterwards.
    const bool vanishes = relation->IsReflexiveInheritance() && !CONCEPT::GetInterface(relation) &&
                          CONCEPT::Cast(record.S) != nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = CONCEPT::Cast(record.End(i));
        const int32_t linked = end ? CONCEPT::LinkRelationEnd(end, relation, i, 1) : 1;
        if (vanishes && i == 0)
            return nullptr;
        if (!linked) {
            // No record of it could be made at this end (the heap or the
            // table of record addresses refused): a relation its ends do not
            // list is no relation. Its records made so far go with it.
            DeleteRelation(relation);
            return nullptr;
        }
    }
    if (levelLater)
        relation->data.RecomputeLevel();
    // The running dialog scenario sees every new relation once its ends and
    // truth are set (it keeps its own situation per memory).
    if (io.runningSituation)
        if (auto notify = GetMemoryDialogServices().notifyScenarioEvent)
            notify(relation, kScenarioRelationEvent);
    if (!(creationFlags & 0x80))
        relation->AfterCreation();
    return relation;
}

void MEMORY::DeleteRelation(RELATION* relation)
{
    if (relation)
        vMEMORY::DestroyOwnedElement(relation);
}

int32_t MEMORY::ReinforceInheritance(const RELATION_DATA_t& pattern, RELATION** out)
{
    CONCEPT* s = CONCEPT::Cast(pattern.S);
    if (!(ConceptFlagsOf(pattern.L) & kConceptInheritanceLink) || (internalFlags & kMemoryNoDerivation) || !s)
        return -1;
    if (!(ConceptFlagsOf(pattern.T) & kConceptUniversalParent) && pattern.T != pattern.S)
        return -1;
    // Only the inheritance asked for is reinforced: S's first relation could
    // be any relation, and strengthening it would change unrelated knowledge.
    for (COMPLETE_RELATION* entry : s->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (relation && relation->data.S == pattern.S && relation->data.L == pattern.L &&
            relation->data.T == pattern.T) {
            INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(relation);
            if (cluster) {
                WEIGHT_RECORD unit;
                cluster->weight.Combine(unit, 1, 1);
                INTERFACEABLE::SetWeightRecord(relation, cluster->weight);
            }
            *out = relation;
            return 1;
        }
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] CreateRelation and the inheritance shortcuts
//-------------------------------------------------------------------------

RELATION* CONCEPT::CreateRelation(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                                  int32_t creationFlags)
{
    MEMORY* memory = s ? INTERFACEABLE::GetMemory(s) : nullptr;
    if (!memory)
        return nullptr;
    uint32_t recordFlags = 0;
    if (creationFlags & 0x40)
        recordFlags |= kRelationNoExpand;
    if (creationFlags & 0x100)
        recordFlags |= kRelationFlag80;
    // The pattern carries the ends and truth only: the new relation takes
    // its level from its ends itself, and reading it here, through the
    // target's cluster, would wait at once for two cache misses in turn.
    RELATION_DATA_t pattern(s, l, t, p, truth, recordFlags, false);
    // Only an inheritance reads the target before the relation is made
    // (NewRelation reads it as late as it can).
    if (ConceptFlagsOf(l) & kConceptInheritanceLink) {
        CONCEPT* target = CONCEPT::Cast(t);
        if (pattern.fTruth > 0.0f && target && IsA(target, s))
            return nullptr; // a cycle, or a positive <S, L, S>
        if (s->RelationEndCount() == 0 && t != s) {
            // The first parent of a fresh concept: the members of its entity
            // take their places beside those of the parent's.
            if (target)
                MatchMembersWithParent(s, target);
            return memory->NewRelation(pattern, creationFlags);
        }
        if (!pattern.HasTransientEnd()) {
            RELATION* reinforced = nullptr;
            int32_t applied = memory->ReinforceInheritance(pattern, &reinforced);
            if (applied == 1)
                return reinforced;
            if (applied == 0)
                return nullptr;
        }
    }
    RELATION* relation = memory->NewRelation(pattern, creationFlags);
    if (relation)
        NoteOwnerKnowledge(relation);
    if (!relation || pattern.HasTransientEnd())
        return relation;
    return relation->QueueAfterCreation(creationFlags);
}

RELATION* CONCEPT::AddParent(CONCEPT* child, CONCEPT* parent, float truth, int32_t creationFlags)
{
    MEMORY* memory = child ? INTERFACEABLE::GetMemory(child) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_inheriteAction) || !parent)
        return nullptr;
    return CreateRelation(child, memory->GetAccessConcept(AX_inheriteAction), parent, nullptr, truth, creationFlags);
}

RELATION* CONCEPT::AddGeoPos(CONCEPT* node, CONCEPT* place, float truth, int32_t creationFlags)
{
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_geoPosAction) || !place)
        return nullptr;
    return CreateRelation(node, memory->GetAccessConcept(AX_geoPosAction), place, nullptr, truth, creationFlags);
}

int32_t CONCEPT::RemoveParent(CONCEPT* node, CONCEPT* parent, RELATION* relation)
{
    if (!node)
        return 0;
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* candidate = entry->relation;
        if (!candidate || !(ConceptFlagsOf(candidate->data.L) & kConceptInheritanceLink))
            continue;
        if (candidate->data.S != node || candidate->data.T != parent || (relation && candidate != relation))
            continue;
        MEMORY* memory = INTERFACEABLE::GetMemory(candidate);
        if (memory)
            memory->DeleteRelation(candidate);
        else
            vMEMORY::DestroyOwnedElement(candidate);
        return 1;
    }
    return 0;
}

int32_t CONCEPT::StrengthenParentLink(CONCEPT* child, CONCEPT* parent)
{
    if (!child || !parent)
        return 0;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(child, &next)) {
        RELATION* relation = entry->relation;
        if (!relation || !relation->data.IsInheritance(child, parent) ||
            relation->data.fTruth <= 0.0f)
            continue;
        INTERFACEABLE::SetInstanceLevel(relation, static_cast<int32_t>(INTERFACEABLE::GetWeight(child)) + 1, 0);
        return 1;
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Record helpers and the scoped relation
//-------------------------------------------------------------------------

bool RELATION_DATA_t::IsGeneric() const
{
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = End(i);
        if (!end || INTERFACEABLE::GetInstanceLevel(end) != 0)
            continue;
        CONCEPT* node = CONCEPT::Cast(end);
        if (!node || !CONCEPT::HasChild(node))
            return false;
    }
    return true;
}

INTERFACEABLE* RELATION_DATA_t::GetEndIfA(INTERFACEABLE* element, int32_t i) const
{
    INTERFACEABLE* end = End(i);
    if (!end || !element)
        return nullptr;
    if (end == element)
        return end;
    CONCEPT* child = CONCEPT::Cast(end);
    CONCEPT* parent = CONCEPT::Cast(element);
    return child && parent && CONCEPT::IsA(child, parent) ? end : nullptr;
}

void RELATION_DATA_t::FillFromFaceDefinition()
{
    if (EndCount() != 3 || !S || !L || !T)
        return;
    RELATION* face = RELATION::GetInterface(T);
    if (!face || &face->data == this)
        return;
    const RELATION_DATA_t& d = face->data;
    CONCEPT* l = CONCEPT::Cast(L);
    CONCEPT* s = CONCEPT::Cast(S);
    CONCEPT* dl = CONCEPT::Cast(d.L);
    CONCEPT* ds = CONCEPT::Cast(d.S);
    if (!l || !s || !dl || !ds || !CONCEPT::IsA(dl, l) || !CONCEPT::IsA(ds, s))
        return;
    Set(d.S, d.L, d.T, nullptr, fTruth);
}

RELATION* RELATION_DATA_t::CreateRelation(int32_t creationFlags, float truth) const
{
    CONCEPT* s = CONCEPT::Cast(S);
    return s ? CONCEPT::CreateRelation(s, L, T, P, truth == kTruthUnset ? fTruth : truth, creationFlags) : nullptr;
}

RELATION_SCOPE::RELATION_SCOPE(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth)
{
    INTERFACEABLE* given[4] = {s, l, t, p};
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = CONCEPT::Cast(given[i]);
        if (!end || end->relationEnds.count == 0 || end->relationEnds.count != end->relationEnds.capacity)
            continue;
        // The concept works on a larger copy; the full storage stays untouched.
        END_LIST& copy = saved_[i];
        copy.Reserve(end->relationEnds.count + 1);
        for (COMPLETE_RELATION* entry : end->relationEnds)
            *copy.Push() = entry;
        std::swap(copy.data, end->relationEnds.data);
        std::swap(copy.count, end->relationEnds.count);
        std::swap(copy.capacity, end->relationEnds.capacity);
        ends_[i] = end;
        swapped_ |= 1u << i;
    }
    RELATION_DATA_t record(s, l, t, p, truth, 0);
    relation = record.CreateRelation(0, kTruthUnset);
}

RELATION_SCOPE::~RELATION_SCOPE()
{
    if (relation) {
        if (MEMORY* memory = INTERFACEABLE::GetMemory(relation))
            memory->DeleteRelation(relation);
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (!(swapped_ & (1u << i)))
            continue;
        CONCEPT* end = ends_[i];
        std::swap(saved_[i].data, end->relationEnds.data);
        std::swap(saved_[i].count, end->relationEnds.count);
        std::swap(saved_[i].capacity, end->relationEnds.capacity);
        end->relationEnds.capacity = end->relationEnds.count;
        saved_[i].Free();
    }
}
