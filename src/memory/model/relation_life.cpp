// The life of a RELATION between allocation and destruction: queueing after
// creation, the derivation from its action model, replacing and merging ends
// and records, reinforcing, reactivation (its rank in the end concepts'
// relation arrays); its concept face; and the definitions the derivation
// reads: main and effective parents, a concept's defining relation.
//
// Index of this file:
// [SECTION] Parents and definitions
// [SECTION] Queueing and derivation
// [SECTION] Concept face
// [SECTION] Ends, merges and reinforcing
// [SECTION] Reactivation
//
// Callers hold the memory lock.
#include "memory/model/concept.h"
#include "memory/model/concept_merge.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/subject_index.h"

#include <cmath>

//-------------------------------------------------------------------------
// [SECTION] Parents and definitions
//-------------------------------------------------------------------------

namespace {

bool IsAction(const CONCEPT* node)
{
    return (node->conceptFlags & kConceptAction) != 0;
}

// Derivations create inheritance relations, whose own derivation may derive
// again: bounded, so that cyclic definitions end instead of exhausting the stack.
constexpr int32_t kMaxDerivationDepth = 32;
thread_local int32_t t_derivationDepth = 0;

} // namespace

CONCEPT::MAIN_PARENT CONCEPT::GetMainParent(CONCEPT* node)
{
    MAIN_PARENT kept = {SharedEndEntry(), nullptr};
    if (!node)
        return kept;
    float keptPower = 0.0f;
    FRAME_ARRAY<COMPLETE_RELATION*> parents = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(16);
    GatherPlainParentEntries(node, parents);
    for (COMPLETE_RELATION* entry : parents) {
        CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
        if (!parent || (IsAction(node) && !IsAction(parent)))
            continue;
        // A more general parent never replaces a more specific one.
        if (entry->relation->fPower > keptPower && !(kept.parent && IsA(kept.parent, parent))) {
            kept = {entry, parent};
            keptPower = entry->relation->fPower;
        }
    }
    return kept;
}

CONCEPT* CONCEPT::GetEffectiveParent(INTERFACEABLE* element)
{
    CONCEPT* node = CONCEPT::Cast(element);
    if (!node)
        return nullptr;
    RELATION* face = RELATION::GetInterface(node);
    if (!face || face->data.fTruth > 0.0f)
        return GetMainParent(node).parent;
    RELATION* best = nullptr;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &next)) {
        RELATION* relation = entry->relation;
        if (!relation || relation == face || !relation->data.IsInheritance(node, nullptr) ||
            relation->data.fTruth != face->data.fTruth)
            continue;
        float power = relation->fPower;
        if (power < 0.0f)
            continue;
        // Equal zero powers: the later relation is taken.
        if (!best || power > best->fPower || (power == 0.0f && best->fPower == 0.0f))
            best = relation;
    }
    return best ? CONCEPT::Cast(best->data.T) : nullptr;
}

RELATION* CONCEPT::GetDefiningRelation(CONCEPT* node)
{
    // Iterative: a chain of action parents that leads back to a concept met
    // before (or "Action" without a face) ends with null.
    MEMORY* memory = node ? INTERFACEABLE::GetMemory(node) : nullptr;
    CONCEPT* genericAction = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    constexpr int32_t kMaxSteps = 256;
    for (int32_t step = 0; node && step < kMaxSteps; ++step) {
        if (RELATION* face = RELATION::GetInterface(node))
            return face;
        CONCEPT* next = nullptr;
        int32_t position = 0;
        while (COMPLETE_RELATION* entry = NextSubjectEnd(node, &position)) {
            if (!IsPlainParentEntry(node, entry))
                continue;
            CONCEPT* parent = CONCEPT::Cast(entry->relation->data.T);
            if (parent && IsAction(parent)) {
                next = parent;
                break;
            }
        }
        if (!next)
            next = node == genericAction ? nullptr : genericAction;
        node = next;
    }
    return nullptr;
}

RELATION* RELATION::GetActionModel()
{
    CONCEPT* link = CONCEPT::Cast(data.L);
    if (!link)
        return nullptr;
    if (CONCEPT::GetInterface(this))
        if (CONCEPT* parent = CONCEPT::GetEffectiveParent(link))
            link = parent;
    return CONCEPT::GetDefiningRelation(link);
}

//-------------------------------------------------------------------------
// [SECTION] Queueing and derivation
//-------------------------------------------------------------------------

RELATION* RELATION::QueueAfterCreation(int32_t flags)
{
    if ((flags & 0x20) || !(data.flags & kRelationHeld) || (data.HasTransientEnd() && !(flags & 0x10)))
        return this;
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    if (!memory)
        return this;
    versionStamp = memory->stampCounter;
    if (memory->internalFlags & kMemoryNoQueueing)
        return this;
    bool atOnce = (flags & 0x10) || !(memory->options & kMemoryOptionPipeline) ||
                  (memory->internalFlags & kMemoryProcessAtOnce);
    if (atOnce) {
        if (memory->processRelation)
            return RELATION::Cast(memory->processRelation(memory, this, flags));
        return this;
    }
    // Waits on the first loop of the memory's pipeline for the update step.
    if (memory->pipeline.first)
        memory->pipeline.first->Enqueue(this, 0);
    return this;
}

void RELATION::AfterCreation()
{
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    if (!memory || (memory->internalFlags & kMemoryNoDerivation))
        return;
    CONCEPT* link = CONCEPT::Cast(data.L);
    if (!link || (memory->GetAccessConcept(AX_resultAction) && CONCEPT::IsA(link, memory->GetAccessConcept(AX_resultAction))))
        return;
    if (t_derivationDepth >= kMaxDerivationDepth)
        return;
    struct DEPTH_SCOPE {
        DEPTH_SCOPE() { ++t_derivationDepth; }
        ~DEPTH_SCOPE() { --t_derivationDepth; }
    } depth;
    if (link->conceptFlags & kConceptInheritanceLink) {
        RELATION* subjectFace = RELATION::GetInterface(data.S);
        RELATION* targetFace = RELATION::GetInterface(data.T);
        if (!subjectFace || !targetFace || subjectFace == this || targetFace == this)
            return;
        RELATION_DATA_t model = targetFace->data;
        AlignDefinitionEnds(subjectFace, model, creationFlags);
        return;
    }
    RELATION* model = GetActionModel();
    if (!model || model == this)
        return;
    if (data.fTruth > 0.0f) {
        RELATION_DATA_t copy = model->data;
        AlignDefinitionEnds(this, copy, creationFlags);
        return;
    }
    CONCEPT* subject = CONCEPT::Cast(data.S);
    CONCEPT* modelSubject = CONCEPT::Cast(model->data.S);
    if (model->data.T == data.T && subject && modelSubject)
        CONCEPT::AddParent(subject, modelSubject, data.fTruth, creationFlags);
}

void AlignDefinitionEnds(RELATION* relation, const RELATION_DATA_t& model, int32_t flags)
{
    MEMORY* memory = relation ? INTERFACEABLE::GetMemory(relation) : nullptr;
    if (!memory || !memory->GetAccessConcept(AX_inheriteAction))
        return;
    constexpr uint32_t kShortcutFlags = kConceptRoot | kConceptUniversalParent;
    const float truth = relation->data.fTruth;
    // The ends are read first: a creation below may change the relation.
    CONCEPT* ends[4] = {CONCEPT::Cast(relation->data.S), nullptr, CONCEPT::Cast(relation->data.T),
                        CONCEPT::Cast(relation->data.P)};
    for (int32_t i : {0, 2, 3}) {
        CONCEPT* end = ends[i];
        CONCEPT* modelEnd = CONCEPT::Cast(model.End(i));
        if (!end || !modelEnd || end == modelEnd)
            continue;
        if ((modelEnd->conceptFlags & kShortcutFlags) || (end->conceptFlags & kShortcutFlags))
            continue;
        const auto same = [&](const RELATION* candidate) {
            return candidate && candidate->data.S == end &&
                   candidate->data.L == memory->GetAccessConcept(AX_inheriteAction) && candidate->data.T == modelEnd &&
                   candidate->data.fTruth == truth;
        };
        RELATION* existing = nullptr;
        bool found = false;
        // The speaker's and the listener's records grow with every sentence
        // said: a long array's index keeps the records by link, and the
        // inheritance is the first of the end's records through the link that
        // matches.
        if (COMPLETE_RELATION* first = FirstIndexedEndOfLink(
                end, memory->GetAccessConcept(AX_inheriteAction), &found,
                [&](const COMPLETE_RELATION* entry) { return entry->EndIndex() == 0 && same(entry->relation); }))
            existing = first->relation;
        // Else the inheritance is looked for among the model end's records
        // when it has fewer, the first in the end's order being the one whose
        // record stands first in the end's array.
        if (!found && modelEnd->RelationEndCount() < end->RelationEndCount()) {
            found = true;
            int32_t firstPosition = end->relationEnds.count;
            for (int32_t k = 0; found && k < modelEnd->RelationEndCount(); ++k) {
                COMPLETE_RELATION* record = modelEnd->relationEnds[k];
                RELATION* candidate = record ? record->relation.Get() : nullptr;
                if (!candidate || record->EndIndex() != 2 || !same(candidate))
                    continue;
                COMPLETE_RELATION* own = candidate->FindEndEntry(0);
                const int32_t position = own && own->relation == candidate ? IndexedEndPosition(end, own) : -1;
                // A position word gone stale: the end's records are read.
                found = position >= 0;
                if (found && position < firstPosition) {
                    existing = candidate;
                    firstPosition = position;
                }
            }
        }
        if (!found) {
            int32_t next = 0;
            while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(end, &next)) {
                if (same(entry->relation)) {
                    existing = entry->relation;
                    break;
                }
            }
        }
        if (existing) {
            existing->Reinforce(1, 0.5f);
        } else if (RELATION* created = CONCEPT::AddParent(end, modelEnd, truth, flags | 0x20)) {
            INTERFACEABLE::SetWeight(created, 0.5f);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Concept face
//-------------------------------------------------------------------------

CONCEPT* GetOrCreateRelationConcept(RELATION* relation, CONCEPT* given)
{
    if (!relation)
        return nullptr;
    CONCEPT* face = CONCEPT::GetInterface(relation);
    if (face) {
        if (!given)
            return face;
        if (given != face)
            INTERFACEABLE::Attach(face, given, 1);
        return given;
    }
    INTERFACEABLE* link = relation->data.L;
    // Replacing the link can fold the relation into an equal one, which
    // frees it: it is not read after that, and it has no face to answer.
    int32_t gone = 0;
    if (given) {
        if (static_cast<INTERFACEABLE*>(given) != link)
            relation->ReplaceEnd(link, given, &gone);
        if (gone)
            return nullptr;
        INTERFACEABLE::Attach(given, relation, 1);
        return CONCEPT::Cast(relation->data.L);
    }
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    if (!memory)
        return nullptr;
    const bool unregistered = relation->id == -1;
    const uint32_t flags = (relation->data.IsGeneric() ? 0x200u : 0u) | (unregistered ? 0x400u : 0u);
    float truth = relation->data.fTruth;
    // A link that stands for a relation itself: the face agrees or disagrees
    // with it (a relation of truth exactly 0 keeps 0).
    if (RELATION* linkRelation = RELATION::GetInterface(link); linkRelation && truth != 0.0f)
        truth = SameTruthSign(truth, linkRelation->data.fTruth) ? 1.0f : -1.0f;
    face = memory->CreateConcept(CONCEPT::Cast(link), nullptr, flags, truth);
    if (!face)
        return nullptr;
    if (unregistered) {
        relation->flags |= kElementUnregisteredFace;
        face->flags |= kElementUnregisteredFace;
    }
    if (link)
        relation->ReplaceEnd(link, face, &gone);
    if (gone)
        return nullptr;
    INTERFACEABLE::Attach(face, relation, 1);
    return CONCEPT::Cast(relation->data.L);
}

RELATION* AddLinkGeoPos(RELATION* relation, CONCEPT* place)
{
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    if (!face || !place)
        return nullptr;
    return CONCEPT::AddGeoPos(face, place, 1.0f);
}

//-------------------------------------------------------------------------
// [SECTION] Ends, merges and reinforcing
//-------------------------------------------------------------------------

int32_t RELATION::ReplaceEnd(INTERFACEABLE* oldElement, INTERFACEABLE* newElement, int32_t* gone)
{
    if (gone)
        *gone = 0;
    if (oldElement == newElement)
        return -1;
    int32_t last = -1;
    for (int32_t i = 0; i < 4; ++i) {
        if (data.End(i) != oldElement)
            continue;
        int32_t done = data.SetEnd(i, newElement, 1);
        if (done < 0) {
            if (gone)
                *gone = 1;
            return last; // the relation is gone
        }
        last = i;
    }
    return last;
}

void RELATION::MergeFrom(INTERFACEABLE* other)
{
    RELATION* source = RELATION::GetInterface(other);
    if (!source || source == this || (source->data.flags & kRelationMerging))
        return;
    data.flags |= kRelationMerging;
    source->data.flags |= kRelationMerging;
    INTERFACEABLE::CLUSTER* sourceCluster = source->cluster;
    MergeRecord(source->data, sourceCluster ? &sourceCluster->weight : nullptr);
    data.flags &= ~kRelationMerging;
    source->data.flags &= ~kRelationMerging;
    if (ConceptFlagsOf(data.L) & kConceptInheritanceLink)
        SyncTruthWithFace();
}

void RELATION::MergeRecord(const RELATION_DATA_t& other, const WEIGHT_RECORD* otherWeight)
{
    if (other.flags & kRelationMarked)
        return;
    float a = otherWeight ? otherWeight->weight : 1.0f;
    INTERFACEABLE::CLUSTER* own = INTERFACEABLE::GetCluster(this);
    float b = own ? own->weight.weight : 1.0f;
    float d = (a + b) != 0.0f ? b / (a + b) : 0.5f;
    data.SetTruthPropagated(d * data.fTruth + (1.0f - d) * other.fTruth);
    ComputePower(1);
    // Differing ends (the link never) are merged as concepts. Queued: the
    // concept merge could destroy this relation or the other one while the
    // cluster merge that called this still holds them.
    for (int32_t j = 0; j < 4; ++j) {
        INTERFACEABLE* mine = data.End(j);
        INTERFACEABLE* theirs = other.End(j);
        if (j != 1 && mine && theirs && mine != theirs)
            QueueRelationEndMerge(this, j, mine, theirs);
    }
}

void RELATION::SyncTruthWithFace()
{
    CONCEPT* face = CONCEPT::GetInterface(this);
    if (!face)
        return;
    CONCEPT::MAIN_PARENT parent = CONCEPT::GetMainParent(face);
    float truth = parent.entry->relation ? parent.entry->relation->data.fTruth : -1.0f;
    data.SetTruthPropagated(truth);
}

void RELATION::RefreshPower()
{
    if (data.IsTruthNull())
        return;
    float before = fPower;
    if (ComputePower(0) == before)
        return;
    const ENERGY_RULE rule = CONCEPT::EnergyRuleOf(this);
    ApplyPowerDelta(fPower - before, rule);
    if (rule.inheritance)
        SyncTruthWithFace();
    float weight = INTERFACEABLE::GetWeight(this);
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = data.End(i);
        if (!end || INTERFACEABLE::GetWeight(end) >= weight)
            continue;
        if (INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(end))
            cluster->weight.weight = weight;
    }
}

void RELATION::OnClusterChanged()
{
    CONCEPT* face = CONCEPT::GetInterface(this);
    if (face && static_cast<INTERFACEABLE*>(face) != data.L)
        data.SetEnd(1, face, 1);
}

void RELATION::Reinforce(int32_t levelIncrease, float weight)
{
    if (uint32_t* counter = INTERFACEABLE::GetStampCounter(this)) {
        *counter += 1;
        versionStamp = *counter;
    }
    int32_t level = INTERFACEABLE::GetInstanceLevel(this);
    INTERFACEABLE::SetInstanceLevel(this, level + levelIncrease, 0);
    // The subject's categories read its parent relations' truths, order and
    // targets, never their levels or weights: they stand as they were.
    INTERFACEABLE::SetWeight(this, weight);
}

//-------------------------------------------------------------------------
// [SECTION] Reactivation
//-------------------------------------------------------------------------

int32_t COMPLETE_RELATION::ComputeReactivatedRank(COMPLETE_RELATION* entry, int32_t rank, int64_t energy)
{
    RELATION* relation = entry ? entry->relation.Get() : nullptr;
    CONCEPT* node = relation ? CONCEPT::Cast(relation->data.End(entry->EndIndex())) : nullptr;
    if (!node)
        return rank;
    // The powers of the relations that make children of the concept.
    float childPower = 0.0f;
    for (COMPLETE_RELATION* other : node->relationEnds) {
        if (!other)
            break;
        RELATION* child = other->relation;
        if (child && other->EndIndex() == 2 && child->data.S != node && child->data.fTruth > 0.0f &&
            (ConceptFlagsOf(child->data.L) & kConceptInheritanceLink) && !(child->data.flags & kRelationNoExpand))
            childPower += child->fPower;
    }
    float total = node->relationalEnergy + node->inheritanceEnergy + childPower;
    int32_t n = node->RelationEndCount();
    // Without any power to share the rank stays: a zero total would make the step infinite.
    if (!(total > 0.0f))
        return rank;
    double step = static_cast<double>(energy) * (static_cast<double>(relation->fPower) / total) * n;
    if (!(step > 0.0))
        return rank;
    if (step >= static_cast<double>(rank))
        return 0;
    return rank - static_cast<int32_t>(step);
}

int32_t COMPLETE_RELATION::Reactivate(COMPLETE_RELATION* entry, int64_t energy, int reset)
{
    RELATION* relation = entry ? entry->relation.Get() : nullptr;
    CONCEPT* node = relation ? CONCEPT::Cast(relation->data.End(entry->EndIndex())) : nullptr;
    if (!node)
        return -1;
    END_LIST& ends = node->relationEnds;
    int32_t i = ends.IndexOf(entry);
    if (i >= 0) {
        int32_t j = ComputeReactivatedRank(entry, i, energy);
        if (j < i) {
            for (int32_t k = i; k > j; --k) {
                ends[k] = ends[k - 1];
                ends[k]->SetPosition(k);
            }
            ends[j] = entry;
            entry->SetPosition(j);
            CONCEPT::NoteRecordMovedUp(node, i, j);
        }
    }
    MEMORY* memory = INTERFACEABLE::GetMemory(relation);
    if (!memory)
        return i;
    if (reset) {
        memory->reactivations.Forget(relation);
        return i;
    }
    memory->reactivationCounter += 1;
    memory->reactivations.Note(relation, memory->reactivationCounter);
    return i;
}
