// Values a concept derives from the inheritance graph: its categories (the
// low 16 flag bits, inherited from parents), its level (depth below its
// parents), its two energy sums over its relations' powers, the energy derived
// from its ancestors, and the relation that says whether the owner knows it.
//
// Index of this file:
// [SECTION] Categories
// [SECTION] Levels
// [SECTION] Energies
// [SECTION] Owner knowledge
//
// Callers hold the memory lock. The walks here keep explicit work lists on
// the thread's frame allocator and bound their steps, so an inheritance cycle
// in loaded data ends them instead of exhausting the stack or looping.
#include "core/frame_array.h"
#include "memory/model/concept.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/subject_index.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t kLowBits = 0xFFFF;
// Upper bound of the steps of one propagation: beyond it the data holds a cycle.
constexpr int32_t kMaxWalkSteps = 1 << 20;

bool IsInheritanceLink(INTERFACEABLE* link)
{
    return (ConceptFlagsOf(link) & kConceptInheritanceLink) != 0;
}

// The subject records of the concept whose link is an inheritance link, in
// array order, gathered from the groups of its index whose link is one: the
// speaker's and the listener's arrays hold, beside their few parent
// relations, a record for every sentence said, each with a link of its own,
// and a child record and a link record beside it, all of which this passes
// over. False, nothing gathered, when the concept keeps no index or the
// index no longer matches the array.
bool GatherIndexedParentEntries(CONCEPT* node, FRAME_ARRAY<COMPLETE_RELATION*>& found)
{
    return GatherIndexedInheritanceEnds(node, found, [](const COMPLETE_RELATION* entry) {
        return entry->EndIndex() == 0;
    });
}

// The concept's parent relations of any truth (mode 4 of the parent walk),
// in array order: the fold of their categories depends on it.
template <typename VISIT>
void ForEachParentRelation(CONCEPT* node, VISIT visit)
{
    const auto offer = [&](RELATION* relation) {
        CONCEPT* parent = CONCEPT::Cast(relation->data.T);
        if (parent && parent != node)
            visit(relation, parent);
    };
    FRAME_ARRAY<COMPLETE_RELATION*> found = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
    if (GatherIndexedParentEntries(node, found)) {
        for (COMPLETE_RELATION* entry : found)
            offer(entry->relation);
        return;
    }
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next)) {
        RELATION* relation = entry->relation;
        if (relation && IsInheritanceLink(relation->data.L))
            offer(relation);
    }
}

// The concept's plain child relations: positive inheritances toward it whose
// relation flag 0x20 is clear.
template <typename VISIT>
void ForEachChild(CONCEPT* node, VISIT visit)
{
    // The speaker gains a parent with each group of persons said, beside a
    // record for every sentence: its array is not read for children it has not.
    if (node->KnownChildless())
        return;
    for (int32_t k = 0; k < node->relationEnds.count; ++k) {
        COMPLETE_RELATION* entry = node->relationEnds[k];
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation || entry->EndIndex() != 2 || !IsInheritanceLink(relation->data.L) ||
            relation->data.fTruth <= 0.0f || (relation->data.flags & kRelationNoExpand))
            continue;
        CONCEPT* child = CONCEPT::Cast(relation->data.S);
        if (child && child != node)
            visit(relation, child);
    }
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Categories
//-------------------------------------------------------------------------

uint32_t BuiltInCategories(int32_t id)
{
    switch (id) {
    case 0:
        return 0x20;
    case 9:
        return 0x1A0;
    case 12:
        return 0x22A0;
    case 13:
        return 0x2;
    case 15:
        return 0x2A0;
    case 17:
        return 0x42A0;
    case 20:
        return 0x420;
    case 24:
        return 0x60;
    case 28:
        return 0x10A0;
    case 32:
        return 0xA0;
    case 48:
        return 0x1;
    case 53:
        return 0x8A0;
    case 151:
    case 174:
    case 178:
        return 0x4;
    case 1198:
        return 0x8000;
    default:
        return 0;
    }
}

uint32_t ApplyActionRule(uint32_t flags)
{
    if ((flags & kConceptAction) && !(flags & (0x40 | 0x80 | 0x400)) && !(flags & kConceptRoot))
        flags |= 0x40;
    return flags;
}

namespace {

// One concept's recomputation; true when its categories changed. A concept
// that becomes an inheritance link, or stops being one, makes parent
// relations of the relations it links or unmakes them: their subjects are
// added to the pending work.
bool RecomputeOne(CONCEPT* node, FRAME_ARRAY<CONCEPT*>& pending)
{
    uint32_t before = node->conceptFlags & kLowBits;
    uint32_t flags = node->conceptFlags;
    if (!(flags & kConceptFrozen))
        flags = (flags & ~kLowBits) | BuiltInCategories(node->id);
    ForEachParentRelation(node, [&](RELATION* relation, CONCEPT* parent) {
        float truth = relation->data.fTruth;
        if (truth > 0.0f || (parent->conceptFlags & kConceptAction)) {
            flags |= parent->conceptFlags & kLowBits;
            if (flags & kConceptNotAction)
                flags &= ~kConceptAction;
            flags = ApplyActionRule(flags);
        }
        if (truth <= 0.0f)
            flags |= kConceptNegativeParent;
    });
    node->conceptFlags = flags;
    CONCEPT::RefreshFromRelationFace(node);
    // The relations it links are parent relations while it is an inheritance link.
    if ((node->conceptFlags ^ before) & kConceptInheritanceLink) {
        CONCEPT::MarkRecordsLinkedBy(node);
        for (int32_t k = 0; k < node->relationEnds.count; ++k) {
            COMPLETE_RELATION* entry = node->relationEnds[k];
            if (!entry)
                break;
            RELATION* relation = entry->relation;
            CONCEPT* subject = relation && entry->EndIndex() == 1 ? CONCEPT::Cast(relation->data.S) : nullptr;
            if (subject && subject != node)
                *pending.Push() = subject;
        }
    }
    NoteCategoriesChanged(node, before);
    return (node->conceptFlags & kLowBits) != before;
}

} // namespace

void CONCEPT::RecomputeInheritedFlags(CONCEPT* node)
{
    if (!node)
        return;
    // Depth first over the children whose parent changed.
    FRAME_ARRAY<CONCEPT*> pending = FRAME_ARRAY<CONCEPT*>::CreateReserved(16);
    *pending.Push() = node;
    for (int32_t steps = 0; pending.Count() > 0 && steps < kMaxWalkSteps; ++steps) {
        CONCEPT* at = pending[pending.Count() - 1];
        pending.array.count -= 1;
        if (!RecomputeOne(at, pending))
            continue;
        ForEachChild(at, [&](RELATION*, CONCEPT* child) { *pending.Push() = child; });
    }
}

void CONCEPT::RefreshFromRelationFace(CONCEPT* node)
{
    RELATION* face = node ? RELATION::GetInterface(node) : nullptr;
    if (!face)
        return;
    node->conceptFlags |= kConceptAction;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (!memory || !(memory->internalFlags & kMemoryNoLock)) {
        int32_t ends = face->data.EndCount();
        for (int32_t i = 0; i < ends; ++i) {
            COMPLETE_RELATION* entry = face->FindEndEntry(i);
            const bool inherits = (node->conceptFlags & kConceptInheritanceLink) != 0;
            if (!entry->relation || entry->IsInheritanceEnd() == inherits)
                continue;
            entry->SetInheritanceBit(inherits);
            // A child's parent relation is left out of its parent's index.
            if (i == 2)
                RebuildEndIndex(CONCEPT::Cast(face->data.End(2)));
        }
    }
    if (face->data.fTruth <= 0.0f)
        node->conceptFlags |= kConceptFalseRelation;
    else
        node->conceptFlags &= ~kConceptFalseRelation;
    if (node->conceptFlags & kConceptFalseRelation) {
        ForEachParentRelation(node, [&](RELATION* relation, CONCEPT* parent) {
            if (relation->data.fTruth < 0.0f && (parent->conceptFlags & kConceptAction)) {
                node->conceptFlags |= parent->conceptFlags & kLowBits;
                if (node->conceptFlags & kConceptNotAction)
                    node->conceptFlags &= ~kConceptAction;
                node->conceptFlags = ApplyActionRule(node->conceptFlags);
            }
        });
    }
    node->conceptFlags = ApplyActionRule(node->conceptFlags);
}

//-------------------------------------------------------------------------
// [SECTION] Levels
//-------------------------------------------------------------------------

namespace {

// The concepts a propagation raised, each once, in the order they were first
// raised: their kept answers are forgotten when the walk ends, once each. A
// cycle raises its concepts again and again until the levels reach their
// ceiling, and each note asks again about the records below the concept.
struct RAISED_CONCEPTS {
    std::vector<CONCEPT*> order;
    std::unordered_set<CONCEPT*> seen;

    void Add(CONCEPT* node)
    {
        if (seen.insert(node).second)
            order.push_back(node);
    }
    void NoteAll()
    {
        for (CONCEPT* node : order)
            NoteLevelChanged(node);
    }
};

void RaiseLevel(CONCEPT* node, int32_t level, RAISED_CONCEPTS& raised)
{
    if (level > 0xFFFF)
        level = 0xFFFF;
    node->level = static_cast<uint16_t>(level);
    raised.Add(node);
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->relation)
            entry->relation->data.RecomputeLevel();
    }
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (memory && memory->highestLevel < level)
        memory->highestLevel = level;
}

// Appends to the breadth-first list the plain parents of at that it does not
// hold yet: the upward walks of energies and owner knowledge share it.
void PushUnreachedParents(CONCEPT* at, FRAME_ARRAY<CONCEPT*>& reached)
{
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(at, &next)) {
        if (!IsPlainParentEntry(at, entry))
            continue;
        CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
        bool seen = false;
        for (CONCEPT* r : reached)
            seen = seen || r == parent;
        if (parent && !seen)
            *reached.Push() = parent;
    }
}

} // namespace

void CONCEPT::PropagateLevels(CONCEPT* node, RELATION* relation)
{
    if (!node)
        return;
    RAISED_CONCEPTS raised;
    if (relation) {
        CONCEPT* parent = CONCEPT::Cast(relation->data.T);
        if (parent && parent != node && parent->level >= node->level)
            RaiseLevel(node, parent->level + 1, raised);
    }
    // Only a concept whose level rose can push its children further down (a
    // child at its parent's level or above it moves below it); the step
    // bound ends a cycle, whose levels would otherwise rise forever.
    FRAME_ARRAY<CONCEPT*> pending = FRAME_ARRAY<CONCEPT*>::CreateReserved(16);
    *pending.Push() = node;
    for (int32_t steps = 0; pending.Count() > 0 && steps < kMaxWalkSteps; ++steps) {
        CONCEPT* at = pending[pending.Count() - 1];
        pending.array.count -= 1;
        ForEachChild(at, [&](RELATION*, CONCEPT* child) {
            if (child->level <= at->level && at->level < 0xFFFF) {
                RaiseLevel(child, at->level + 1, raised);
                *pending.Push() = child;
            }
        });
    }
    raised.NoteAll();
}

//-------------------------------------------------------------------------
// [SECTION] Energies
//-------------------------------------------------------------------------

void CONCEPT::AddEnergyContribution(CONCEPT* node, float power, RELATION* relation, int32_t slot, RELATION* face,
                                    int compute)
{
    if (!node || !relation || power == 0.0f)
        return;
    if (compute) {
        AddEnergyContribution(node, power, relation, slot, EnergyRuleOf(relation));
        return;
    }
    bool inheritance = IsInheritanceLink(relation->data.L);
    if ((inheritance && slot != 0) || (slot == 1 && relation != face))
        return;
    if (inheritance)
        node->inheritanceEnergy += power;
    else
        node->relationalEnergy += power;
}

ENERGY_RULE CONCEPT::EnergyRuleOf(const RELATION* relation)
{
    return {IsInheritanceLink(relation->data.L), RELATION::GetInterface(relation->data.L) != nullptr};
}


bool CONCEPT::RecomputeEnergies(CONCEPT* node)
{
    if (!node)
        return false;
    float relational = node->relationalEnergy;
    float inherited = node->inheritanceEnergy;
    node->relationalEnergy = node->inheritanceEnergy = node->derivedEnergy = 0.0f;
    RELATION* face = RELATION::GetInterface(node);
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        if (entry->relation)
            AddEnergyContribution(node, entry->relation->fPower, entry->relation, entry->EndIndex(), face, 0);
    }
    return relational != node->relationalEnergy || inherited != node->inheritanceEnergy;
}

float CONCEPT::ComputeEnergy(CONCEPT* node, int asked)
{
    if (!node)
        return 0.0f;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (!asked || (memory && (memory->internalFlags & kMemoryNoLock)))
        return node->derivedEnergy;
    // Upward, the concept first: the sum over its ancestors.
    float derived = -(node->relationalEnergy + node->inheritanceEnergy);
    FRAME_ARRAY<CONCEPT*> reached = FRAME_ARRAY<CONCEPT*>::CreateReserved(16);
    *reached.Push() = node;
    for (int32_t head = 0; head < reached.Count() && head < kMaxWalkSteps; ++head) {
        CONCEPT* at = reached[head];
        derived += at->relationalEnergy + at->inheritanceEnergy;
        PushUnreachedParents(at, reached);
    }
    // Kept for later readers: a new value is a change of the memory, also
    // when the caller only holds a reading take (a window that shows it).
    const float value = derived < 0.0f ? 0.0f : derived;
    if (node->derivedEnergy != value) {
        node->derivedEnergy = value;
        if (memory)
            memory->NoteChange();
    }
    return node->derivedEnergy;
}

//-------------------------------------------------------------------------
// [SECTION] Owner knowledge
//-------------------------------------------------------------------------

RELATION* CONCEPT::SetUnknownToOwner(CONCEPT* node, int on)
{
    if (!node)
        return nullptr;
    MEMORY* memory = INTERFACEABLE::GetMemory(node);
    if (on) {
        if (!node->ownerKnowledge && memory && memory->GetOwnerConcept() && memory->GetAccessConcept(AX_knowledgeAction))
            node->ownerKnowledge =
                CreateRelation(memory->GetOwnerConcept(), memory->GetAccessConcept(AX_knowledgeAction), node, nullptr, -1.0f, 0);
        return node->ownerKnowledge;
    }
    RELATION* stored = node->ownerKnowledge;
    node->ownerKnowledge = nullptr;
    if (stored && (stored->data.flags & kRelationHeld) && memory)
        memory->DeleteRelation(stored);
    return nullptr;
}

void CONCEPT::NoteOwnerKnowledge(RELATION* relation)
{
    MEMORY* memory = relation ? INTERFACEABLE::GetMemory(relation) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_knowledgeAction) || relation->data.fTruth <= 0.0f)
        return;
    if (relation->data.L != memory->GetAccessConcept(AX_knowledgeAction) || relation->data.S != memory->GetOwnerConcept() ||
        !memory->GetOwnerConcept())
        return;
    if (CONCEPT* target = CONCEPT::Cast(relation->data.T))
        target->ownerKnowledge = relation;
}

CONCEPT* CONCEPT::FindUnknownRelative(CONCEPT* node)
{
    if (!node)
        return nullptr;
    FRAME_ARRAY<CONCEPT*> reached = FRAME_ARRAY<CONCEPT*>::CreateReserved(16);
    *reached.Push() = node;
    for (int32_t head = 0; head < reached.Count() && head < kMaxWalkSteps; ++head) {
        CONCEPT* at = reached[head];
        if (at->ownerKnowledge)
            return at;
        PushUnreachedParents(at, reached);
    }
    return nullptr;
}
