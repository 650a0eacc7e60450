// Planned actions: the action relation made (or found) for a planned record
// and placed in its situation after its predecessor, the record filled from a
// relation, the next step of a plan (after an action model, and in a plan
// being realised step by step), and the search for the action that realises
// a relation's link, going on through the actions at the relation's time.
//
// Relies on the accessors (AddSituation, AddFollower, NextActionAtTime), the
// relation's concept face (GetOrCreateRelationConcept), the sub-element
// searches (CONCEPT::FindResultOwner) and the role search of stored relations
// (RELATION_DATA_t::FindMatching).
#include "memory/engine/relation_questions.h"

#include "memory/engine/relation_instantiation.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/action_chain.h"
#include "memory/model/concept.h"
#include "memory/model/relation_face.h"
#include "memory/model/element_memory.h"
#include "memory/model/riter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Creation flags of a planned action relation: relation flag 0x80 (0x100)
// and processed at once (0x10).
constexpr int32_t kPlannedCreationFlags = 272;
// The search for a stored planned action: stored relations (0x2) of any
// truth (0x4), with the role fillers' similarity threshold.
constexpr uint32_t kPlannedSearchFlags = 14;
constexpr float kPlannedSimilarity = 0.9f;
// A planned step's record: new instances unknown to the owner for its class roles.
constexpr int32_t kPlannedStepKind = 14;
// Macro-actions are walked upwards this far at most.
constexpr size_t kMaxPlanDepth = 64;

// The stored relation whose ends are kinds of the record's ends, found against
// the model of the record's action (the defining relation of its link): the
// pattern holds the link alone, so that every other end is searched among the
// stored relations of its role. Null when none matches.
RELATION* FindStoredPlannedAction(const RELATION_DATA_t& data)
{
    RELATION_DATA_t pattern(nullptr, data.L, nullptr, nullptr, data.fTruth, 0);
    INTERFACEABLE* const roles[4] = {data.S, data.L, data.T, data.P};
    RELATION_DATA_t output;
    return RELATION_DATA_t::FindMatching(&output, &pattern, roles, kPlannedSearchFlags, nullptr, 0,
                                         kPlannedSimilarity);
}

// The action that realises a link: the action whose result the link is.
// No group is reported.
CONCEPT* FindRealisingAction(CONCEPT* link, CONCEPT** group)
{
    *group = nullptr;
    return link ? CONCEPT::FindResultOwner(link) : nullptr;
}

// The relation an action concept stands for: its own face, else its definition.
RELATION* ActionRelationOf(CONCEPT* action)
{
    if (RELATION* face = RELATION::GetInterface(action))
        return face;
    return CONCEPT::GetDefiningRelation(action);
}

// A truth of a held relation that counts as present.
bool IsHeld(const RELATION_DATA_t& d)
{
    return d.fTruth > 0.0f;
}

// Which end of the relation the neighbour of a walked concept stands at: a
// container or a follower at the subject (the walked concept is the target),
// a held step or a predecessor at the target (the walked concept is the
// subject).
enum class NEIGHBOUR_END { Subject, Target };

// Walks the concept's relation ends in order (to the first empty entry) and
// offers accept every neighbour through a held relation whose link is a kind
// of link; returns the first neighbour accept takes, or null.
template <typename ACCEPT>
CONCEPT* FindHeldNeighbour(CONCEPT* walked, NEIGHBOUR_END end, CONCEPT* link, ACCEPT accept)
{
    const bool atSubject = end == NEIGHBOUR_END::Subject;
    for (COMPLETE_RELATION* entry : walked->relationEnds) {
        if (!entry || !entry->relation)
            break;
        const RELATION_DATA_t& d = entry->relation->data;
        CONCEPT* neighbour = CONCEPT::Cast(atSubject ? d.S : d.T);
        if ((atSubject ? d.T : d.S) == walked && neighbour && IsHeld(d) && CONCEPT::ElementIsA(d.L, link) &&
            accept(neighbour))
            return neighbour;
    }
    return nullptr;
}

// The container holds the step in its situation: <container, situationAction, step>.
bool HoldsInSituation(CONCEPT* container, CONCEPT* step, CONCEPT* situation)
{
    return FindHeldNeighbour(step, NEIGHBOUR_END::Subject, situation,
                             [container](CONCEPT* holder) { return holder == container; }) != nullptr;
}

// The action of the container's situation that comes right after the step.
CONCEPT* NextSubStep(CONCEPT* container, CONCEPT* step, CONCEPT* follow, CONCEPT* situation)
{
    return FindHeldNeighbour(step, NEIGHBOUR_END::Subject, follow, [&](CONCEPT* after) {
        return after != step && HoldsInSituation(container, after, situation);
    });
}

// The instance of the container whose situation holds the done action, or null.
CONCEPT* ContainerInstance(CONCEPT* done, CONCEPT* container, CONCEPT* situation)
{
    if (!done)
        return nullptr;
    return FindHeldNeighbour(done, NEIGHBOUR_END::Subject, situation, [&](CONCEPT* holder) {
        return holder != done && CONCEPT::IsA(holder, container);
    });
}

// The record of the step bound with the ends of the action taken on; false
// when the step has no model or no end of it could be bound.
bool BindStep(PLANNED_ACTION_t* record, CONCEPT* step)
{
    RELATION* stepModel = CONCEPT::GetDefiningRelation(step);
    if (!stepModel)
        return false;
    INTERFACEABLE* const roles[4] = {stepModel->data.S, stepModel->data.L, stepModel->data.T, stepModel->data.P};
    RELATION_DATA_t bound;
    bound.Clear();
    RELATION_DATA_t::FindMatching(&bound, &record->data, roles, 0, nullptr, kPlannedStepKind, kPlannedSimilarity);
    if (!bound.S || !bound.L)
        return false;
    record->data = bound;
    return true;
}

// The plan step a realised step stands for: the link of its relation, or,
// once the relation's concept has taken the link's place, the link it was
// made under (its main parent).
CONCEPT* RealisedStepModel(CONCEPT* realised)
{
    RELATION* face = realised ? RELATION::GetInterface(realised) : nullptr;
    CONCEPT* link = face ? CONCEPT::Cast(face->data.L) : nullptr;
    return link == realised ? CONCEPT::GetMainParent(realised).parent : link;
}

// The steps the container holds in its situation, in the order of its relations.
std::vector<CONCEPT*> SituationSteps(CONCEPT* container, CONCEPT* situation)
{
    std::vector<CONCEPT*> steps;
    FindHeldNeighbour(container, NEIGHBOUR_END::Target, situation, [&](CONCEPT* step) {
        if (step != container)
            steps.push_back(step);
        return false;
    });
    return steps;
}

// Whether the realised container holds a realisation of the plan step.
bool IsRealisedIn(CONCEPT* realised, CONCEPT* step, CONCEPT* situation)
{
    for (CONCEPT* held : SituationSteps(realised, situation))
        if (RealisedStepModel(held) == step)
            return true;
    return false;
}

// The first step of the model's situation that the realised container does
// not hold yet and whose predecessors in that situation it all holds; a
// predecessor outside the situation (a trap laid beside the plan) is no
// condition. Null when none is left.
CONCEPT* NextPendingStep(CONCEPT* model, CONCEPT* realised, CONCEPT* follow, CONCEPT* situation)
{
    const std::vector<CONCEPT*> steps = SituationSteps(model, situation);
    for (CONCEPT* step : steps) {
        if (IsRealisedIn(realised, step, situation))
            continue;
        // A predecessor in the situation not realised yet holds the step back.
        const CONCEPT* waitingFor = FindHeldNeighbour(step, NEIGHBOUR_END::Target, follow, [&](CONCEPT* before) {
            return std::find(steps.begin(), steps.end(), before) != steps.end() &&
                   !IsRealisedIn(realised, before, situation);
        });
        if (!waitingFor)
            return step;
    }
    return nullptr;
}

// The realised step whose situation holds the realised one, or null.
CONCEPT* RealisedContainer(CONCEPT* realised, CONCEPT* situation)
{
    return FindHeldNeighbour(realised, NEIGHBOUR_END::Subject, situation, [realised](CONCEPT* holder) {
        return holder != realised && RELATION::GetInterface(holder) != nullptr;
    });
}

} // namespace

bool FindPlannedStep(RELATION* model, PLANNED_ACTION_t* record)
{
    CONCEPT* x = model ? CONCEPT::GetInterface(model) : nullptr;
    if (!x || !record)
        return false;
    CONCEPT* follow = Handle(x, AX_followAction);
    CONCEPT* situation = Handle(x, AX_situationAction);
    if (!follow || !situation)
        return false;
    CONCEPT* done = record->source ? CONCEPT::GetInterface(record->source) : nullptr;
    // Upwards: the step after x in a macro-action that holds it, else the
    // step after that macro-action in its own container; each macro once.
    std::vector<CONCEPT*> visited{x};
    for (size_t at = 0; at < visited.size() && at < kMaxPlanDepth; ++at) {
        CONCEPT* current = visited[at];
        RITER it(current, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            RELATION_PAIR pair;
            NextActionInSituation(current, &pair, &it);
            CONCEPT* container = CONCEPT::Cast(pair.element);
            if (!pair.entry->relation || !container)
                break;
            if (container == current || std::find(visited.begin(), visited.end(), container) != visited.end())
                continue;
            if (CONCEPT* next = NextSubStep(container, current, follow, situation)) {
                if (!BindStep(record, next))
                    return false;
                record->situation = ContainerInstance(done, container, situation);
                record->predecessor = done;
                return true;
            }
            visited.push_back(container);
        }
    }
    return false;
}

RELATION* CreatePlannedAction(const PLANNED_ACTION_t* record, PLANNED_RELATIONS* out)
{
    if (out)
        *out = PLANNED_RELATIONS{};
    CONCEPT* s = record ? CONCEPT::Cast(record->data.S) : nullptr;
    if (!s)
        return nullptr;
    // A matching relation already held is reused rather than doubled.
    RELATION* relation = FindStoredPlannedAction(record->data);
    if (!relation)
        relation = record->data.CreateRelation(kPlannedCreationFlags, kTruthUnset);
    if (!relation)
        return nullptr;
    CONCEPT* face = GetOrCreateRelationConcept(relation, nullptr);
    RELATION* situation = nullptr;
    RELATION* follower = nullptr;
    if (face) {
        // The situation holds the step: <situation, situationAction, step>.
        situation = record->situation ? AddSituation(record->situation, face, 1.0f, 0) : nullptr;
        follower = record->predecessor ? AddFollower(face, record->predecessor, 1.0f, 0) : nullptr;
    }
    if (out)
        *out = PLANNED_RELATIONS{relation, situation, follower};
    return relation;
}

void FillActionRecord(PLANNED_ACTION_t* record, RELATION* relation, CONCEPT* time)
{
    if (!record)
        return;
    record->time = time;
    record->source = relation;
    if (relation) {
        const RELATION_DATA_t& data = relation->data;
        record->data.Set(data.S, data.L, data.T, data.P, data.fTruth);
    } else {
        record->data.Set(nullptr, nullptr, nullptr, nullptr, 1.0f);
    }
}

int32_t FindActionChain(RELATION* relation, PLANNED_ACTION_t* record)
{
    if (!record)
        return 0;
    record->group = nullptr;
    if (!relation)
        return 0;
    CONCEPT* time = relation->GetTimeConcept();
    // One walk through the actions at that time: each is tried once, so a
    // time whose actions realise nothing ends the chain.
    CONCEPT* walked = time ? time : CONCEPT::Cast(relation->data.S);
    RITER atTime(walked, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION* current = relation;
    for (int32_t step = 0; current && step < kMaxActionChainSteps; ++step) {
        CONCEPT* group = nullptr;
        CONCEPT* link = CONCEPT::Cast(current->data.L);
        if (CONCEPT* action = FindRealisingAction(link, &group)) {
            record->group = group;
            FillActionRecord(record, ActionRelationOf(action), time);
            return 1;
        }
        if (!time)
            return 0;
        RELATION* next = nullptr;
        while (!next) {
            RELATION_PAIR pair;
            NextActionAtTime(time, &pair, &atTime, 0);
            if (!pair.entry->relation)
                return 0;
            RELATION* face = pair.element ? RELATION::GetInterface(pair.element) : nullptr;
            if (face && face != current)
                next = face;
        }
        current = next;
    }
    return 0;
}

int32_t FindNextAction(CONCEPT* node, CONCEPT* link, PLANNED_ACTION_t* record)
{
    if (!node || !link || !record)
        return 0;
    COMPLETE_RELATION* latest = CONCEPT::FindLatestRelationByLink(node, link, 0);
    if (!latest->relation)
        return 0;
    return FindActionChain(latest->relation, record);
}

int32_t PlanNextStep(CONCEPT* actor, CONCEPT* done, PLANNED_ACTION_t* record)
{
    RELATION* doneFace = done ? RELATION::GetInterface(done) : nullptr;
    if (!actor || !doneFace || !record)
        return 0;
    CONCEPT* follow = Handle(done, AX_followAction);
    CONCEPT* situation = Handle(done, AX_situationAction);
    if (!follow || !situation)
        return 0;
    // Down into the step just realised, then across its container and up:
    // the first level whose plan step still holds a pending step places it.
    CONCEPT* predecessor = nullptr;
    CONCEPT* container = done;
    for (size_t depth = 0; container && depth < kMaxPlanDepth; ++depth) {
        CONCEPT* model = RealisedStepModel(container);
        if (CONCEPT* step = model ? NextPendingStep(model, container, follow, situation) : nullptr) {
            const RELATION_DATA_t& held = RELATION::GetInterface(container)->data;
            record->data.Set(actor, step, held.T, held.P, held.fTruth);
            record->situation = container;
            record->predecessor = predecessor;
            record->source = doneFace;
            return 1;
        }
        predecessor = container;
        container = RealisedContainer(container, situation);
    }
    // A lone action (in no realised container, no sub-step of its own): the
    // step its action model is followed by in the plan, if any.
    CONCEPT* doneModel = RealisedStepModel(done);
    if (!RealisedContainer(done, situation) && (!doneModel || SituationSteps(doneModel, situation).empty())) {
        FillActionRecord(record, doneFace, record->time);
        return doneModel && FindPlannedStep(CONCEPT::GetDefiningRelation(doneModel), record) ? 1 : 0;
    }
    return 0;
}
