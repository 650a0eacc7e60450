// Homeostatic variables and their planner. Where each value lives:
//   variable   face of <eater, HomeoVar, t>, eater the subject sub-element of
//              eatAction, t its own HomeoVarTarget instance (the face's T);
//   value      face of <owner, variable, t> (the face becomes the relation's
//              L, an instance of the variable), its truth the value;
//   history    <new value, followAction, previous value> and, for an effect,
//              <new value, followAction, event>, both of truth 1.0.
// The current value is the owner's value of the variable whose face has the
// highest identifier.
//
// Index of this file:
// [SECTION] Values
// [SECTION] Gains and plans
// [SECTION] Fixture

#include "demos/homeostasis.h"

#include "behaviour/behaviour_loop.h"
#include "core/log.h"
#include "demos/base_concepts.h"
#include "memory/engine/relation_instantiation.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <algorithm>

namespace {

// The relation whose face the element is, or null.
RELATION* FaceRelationOf(INTERFACEABLE* element)
{
    // The element may belong to a relation without being its face, so the second test asks that
    // the relation's L be this very element. Null passes through as null, which lets callers chain
    // on unchecked results.
    RELATION* relation = element ? RELATION::GetInterface(element) : nullptr;
    return relation && relation->data.L == element ? relation : nullptr;
}

// The default class for FollowNeighboursOfKind when its caller names none, looked up by name in
// the element's own memory.
CONCEPT* HomeoVarClassOf(INTERFACEABLE* element)
{
    MEMORY* memory = element ? MemoryOf(element) : nullptr;
    return memory ? BaseConcept(memory, "HomeoVar") : nullptr;
}

// Every far end of <X, followAction, element> (successors) or <element,
// followAction, X> (predecessors) that is a kind of cls, in creation order.
std::vector<CONCEPT*> FollowNeighboursOfKind(CONCEPT* element, CONCEPT* cls, bool successors)
{
    std::vector<CONCEPT*> out;
    MEMORY* memory = element ? MemoryOf(element) : nullptr;
    CONCEPT* follow = memory ? memory->GetAccessConcept(AX_followAction) : nullptr;
    if (!follow)
        return out;
    // A null class widens the search to values of all the variables, which is how a planned
    // precondition gets charged for its effect on any of them.
    if (!cls)
        cls = HomeoVarClassOf(element);
    if (!cls)
        return out;
    for (COMPLETE_RELATION* entry : element->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        // The record reads <later, followAction, earlier>. A successor is therefore the S of a
        // record where the element sits at end 2, and a predecessor is the T of one where it sits
        // at end 0.
        if (!r || entry->EndIndex() != (successors ? 2 : 0) || !CONCEPT::ElementIsA(r->data.L, follow))
            continue;
        CONCEPT* far = CONCEPT::Cast(successors ? r->data.S : r->data.T);
        // IsAOrNegated rather than a plain kind test, because a value below zero inherits from its
        // variable with negative truth and would otherwise be missed.
        if (far && far != element && IsAOrNegated(far, cls, 1))
            out.push_back(far);
    }
    return out;
}

// The class the other values of a value are kinds of: its variable.
CONCEPT* ValueClass(CONCEPT* value)
{
    if (!value)
        return nullptr;
    // An element that is no relation face counts as its own class, so null comes back just for a
    // null value or for a face without any parent.
    if (!FaceRelationOf(value))
        return value;
    CONCEPT* parent = CONCEPT::GetMainParent(value).parent;
    if (!parent)
        parent = CONCEPT::GetEffectiveParent(value);
    if (parent)
        return parent;
    // A value between -1 and 0 has neither: its inheritance carries its own
    // (negative) truth. The variable is then the end of that inheritance.
    RELATION* face = FaceRelationOf(value);
    for (COMPLETE_RELATION* entry : value->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        // End 0 means the value is the inheriting side. Its own face relation is passed over so
        // that just a separate inheritance record can name the variable.
        if (r && r != face && entry->EndIndex() == 0 && r->data.IsInheritance(value, nullptr))
            return CONCEPT::Cast(r->data.T);
    }
    return nullptr;
}

// Yields 0 both for a missing value and for a stored value of 0, so a caller that must tell them
// apart has to look at the face itself.
float TruthOfValue(CONCEPT* value)
{
    RELATION* relation = FaceRelationOf(value);
    return relation ? relation->data.fTruth : 0.0f;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Values
//-------------------------------------------------------------------------

CONCEPT* FindLatestHomeoValue(CONCEPT* variable)
{
    // The variable's own relation supplies the T that all its values share. That T, compared by
    // identity, is what tells one variable's values from another's.
    RELATION* definition = FaceRelationOf(variable);
    MEMORY* memory = variable ? MemoryOf(variable) : nullptr;
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    if (!definition || !owner)
        return nullptr;
    CONCEPT* latest = nullptr;
    for (COMPLETE_RELATION* entry : owner->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        // The definition is left out so that the variable can't be taken for a value of itself,
        // and the S test drops relations in which the owner is some other end.
        if (!r || r == definition || r->data.S != owner || r->data.T != definition->data.T)
            continue;
        CONCEPT* face = FaceRelationOf(r->data.L) ? CONCEPT::Cast(r->data.L) : nullptr;
        // The highest identifier wins, not the position in relationEnds, so the result doesn't
        // depend on the order of the walk.
        if (face && face != variable && IsAOrNegated(face, variable, 1) && (!latest || face->id > latest->id))
            latest = face;
    }
    return latest;
}

float GetHomeoValue(CONCEPT* variable)
{
    return TruthOfValue(FindLatestHomeoValue(variable));
}

// Each call makes a further relation of the owner and chains it to the value before it, so older
// values stay readable as history. The three steps depend on their order: find the current value,
// make the new one, link them.
CONCEPT* SetHomeoValue(CONCEPT* variable, int relative, float value)
{
    RELATION* definition = FaceRelationOf(variable);
    MEMORY* memory = variable ? MemoryOf(variable) : nullptr;
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    if (!definition || !owner)
        return nullptr;
    // Must come before CreateRelation: once the new face exists it could itself be found as the
    // latest, and the value would then be linked to itself.
    CONCEPT* current = FindLatestHomeoValue(variable);
    // Without a current value the change counts from 0, so a first relative value of 0.3 is stored
    // as 0.3.
    if (relative)
        value += TruthOfValue(current);
    // Clamped after the addition, so it is the total that is limited: 0.85 with a change of 0.3
    // gives 1.15 and is stored as 1.0.
    value = std::clamp(value, -1.0f, 1.0f);
    // The variable goes in as L. Making the relation's concept then puts the new face there, which
    // is the form FaceRelationOf and FindLatestHomeoValue look for.
    RELATION* relation = CONCEPT::CreateRelation(owner, variable, definition->data.T, nullptr, value, 0);
    CONCEPT* face = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (face && current)
        AddFollower(face, current, 1.0f, 0);
    return face;
}

// Gives the new value two predecessors, the former value and the event. Readers separate them by
// kind: FindPredecessorOfKind with the variable as class passes over the event, while
// EstimateHomeoGain starts from the event and reaches the value. A null event still changes the
// value.
CONCEPT* AddHomeoEffect(CONCEPT* event, CONCEPT* variable, float change)
{
    CONCEPT* value = SetHomeoValue(variable, 1, change);
    if (value && event)
        AddFollower(value, event, 1.0f, 0);
    return value;
}

CONCEPT* FindFollowerOfKind(CONCEPT* element, CONCEPT* cls)
{
    std::vector<CONCEPT*> found = FollowNeighboursOfKind(element, cls, true);
    // With several matches the earliest link wins, as the neighbours come in creation order.
    return found.empty() ? nullptr : found.front();
}

CONCEPT* FindPredecessorOfKind(CONCEPT* element, CONCEPT* cls)
{
    std::vector<CONCEPT*> found = FollowNeighboursOfKind(element, cls, false);
    return found.empty() ? nullptr : found.front();
}

float GetNextHomeoValue(CONCEPT* value)
{
    // The value's own variable is the class asked for, so an event that is also linked by
    // followAction isn't mistaken for a value.
    CONCEPT* cls = ValueClass(value);
    return cls ? TruthOfValue(FindFollowerOfKind(value, cls)) : 0.0f;
}

float GetPreviousHomeoValue(CONCEPT* value)
{
    CONCEPT* cls = ValueClass(value);
    return cls ? TruthOfValue(FindPredecessorOfKind(value, cls)) : 0.0f;
}

float HomeoBudget(float value)
{
    return 1.0f - (value + 1.0f) / 2.0f;
}

//-------------------------------------------------------------------------
// [SECTION] Gains and plans
//-------------------------------------------------------------------------

float EstimateHomeoGain(const RELATION_DATA_t* pattern, CONCEPT* cls)
{
    // Sums the effects of past events that resemble the pattern: same kind of action, by the
    // actor, on an object class the pattern's T belongs to. Missing actor, action or memory counts
    // as no gain.
    CONCEPT* actor = pattern ? CONCEPT::Cast(pattern->S) : nullptr;
    CONCEPT* action = pattern ? CONCEPT::Cast(pattern->L) : nullptr;
    MEMORY* memory = actor ? MemoryOf(actor) : nullptr;
    if (!actor || !action || !memory)
        return 0.0f;
    // The actor stands in the action's actor role for the walk only.
    CONCEPT* actorSlot = CONCEPT::GetSubElement(action, 0, 0);
    CONCEPT* inherit = memory->GetAccessConcept(AX_inheriteAction);
    // Made only if the actor isn't already a kind of the role, and destroyed before returning. Any
    // new exit added between here and the Destroy call would leave this inheritance in the memory.
    RELATION* temporary = actorSlot && inherit && !CONCEPT::IsA(actor, actorSlot)
                              ? CONCEPT::CreateRelation(actor, inherit, actorSlot, nullptr, 1.0f, 0)
                              : nullptr;
    float gain = 0.0f;
    {
        // The iterator keeps its place between FindRelation calls, so each pass of the loop gets a
        // further relation. The enclosing block ends its life before the temporary relation is
        // destroyed.
        RITER it(actor, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            CONCEPT::SEARCH_RESULT found{};
            CONCEPT::FindRelation(actor, &found, action, 0x1B0, &it);
            RELATION* r = found.entry ? found.entry->relation.Get() : nullptr;
            if (!r)
                break;
            // The test runs from the pattern to the past event: an instance of an apple class
            // matches an event recorded for that class, not the other way round.
            if (!CONCEPT::ElementIsA(pattern->T, r->data.T))
                continue;
            // Effects are linked to an event's face, so a relation without one has nothing to add.
            CONCEPT* face = FaceRelationOf(r->data.L) ? CONCEPT::Cast(r->data.L) : nullptr;
            if (!face)
                continue;
            for (CONCEPT* value : FollowNeighboursOfKind(face, cls, true)) {
                const float current = GetHomeoValue(ValueClass(value));
                // Values are stored as totals, so an event's own effect is the difference from the
                // value before it: 0.4 after 0.1 is a change of 0.3.
                const float change = TruthOfValue(value) - GetPreviousHomeoValue(value);
                // The limits are the room left from the current value. With hunger now at 0.85 a
                // past change of 0.3 counts as 0.15, whereas a change of -0.1 counts in full.
                gain += std::clamp(change, -1.0f - current, 1.0f - current);
            }
        }
    }
    if (temporary)
        INTERFACEABLE::Destroy(temporary);
    return gain;
}

namespace {

// Lets the planner compare how many of the four ends two records have filled.
int CountEnds(const RELATION_DATA_t& record)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += record.End(i) != nullptr;
    return n;
}

// Works on one budget shared by the whole recursion: each level adds its gain or cost to it, and
// it isn't restored when a branch fails. Nested calls pass an output record and make no plan
// relation; a call without one turns the plan into a relation.
int32_t PlanHomeoStep(const RELATION_DATA_t* pattern, float* budget, CONCEPT* cls, RELATION_DATA_t* output,
                      RELATION** created, std::vector<INTERFACEABLE*>* path)
{
    if (!pattern || !budget || !pattern->L)
        return 0;
    // The path holds one entry for each level being planned, so its size is the depth. This bounds
    // chains in which the actions all differ, which the repeat test below doesn't stop.
    if (static_cast<int32_t>(path->size()) >= kHomeoPlanDepthMax) {
        LogPrintf("PlanHomeoAction: preconditions deeper than %d levels, branch dropped\n", kHomeoPlanDepthMax);
        return 0;
    }
    // Compares the action element by identity. An action that needs itself, directly or through
    // others, would otherwise recurse up to the depth limit.
    if (std::find(path->begin(), path->end(), pattern->L) != path->end()) {
        LogPrintf("PlanHomeoAction: %s is already being planned, branch dropped\n",
                  INTERFACEABLE::GetName(pattern->L));
        return 0;
    }
    *budget += EstimateHomeoGain(pattern, cls);
    // A budget of exactly 0 also ends the branch. From hunger at 0.85 the start is 0.075; a gain
    // of 0.1 makes 0.175, and two later steps costing 0.1 each would leave -0.025 and drop the
    // plan.
    if (!(*budget > 0.0f))
        return 0;
    RELATION_DATA_t kept(*pattern);
    std::vector<RELATION*> met;
    std::vector<RELATION*> missing;
    CONCEPT* action = CONCEPT::Cast(pattern->L);
    // An action without a defining relation has no triggers to check, so both lists stay empty and
    // the pattern itself is the plan.
    RELATION* actionRelation = action ? CONCEPT::GetDefiningRelation(action) : nullptr;
    if (actionRelation)
        CheckBehaviourTriggers(actionRelation, &kept, &met, &missing, 0);
    // Pushed after the early returns above, so these need no cleanup. Each way out from here on
    // must pop it, or sibling branches would see this action as still being planned.
    path->push_back(pattern->L);
    for (RELATION* precondition : missing) {
        // The precondition's ends are the roles the pattern fills.
        INTERFACEABLE* roles[4] = {precondition->data.S, precondition->data.L, precondition->data.T,
                                   precondition->data.P};
        RELATION_DATA_t next;
        RELATION_DATA_t::FindMatching(&next, &kept, roles, 0, nullptr, 2, kRoleThreshold);
        // Fewer filled ends means the pattern couldn't supply one of the roles. Such a
        // precondition is skipped and doesn't fail the plan.
        if (CountEnds(next) != CountEnds(precondition->data))
            continue;
        RELATION_DATA_t planned;
        // The null class makes the nested estimate count all variables, so a step that tires the
        // owner lowers the budget of a plan meant for hunger. One failed precondition fails the
        // whole plan.
        if (!PlanHomeoStep(&next, budget, nullptr, &planned, nullptr, path)) {
            path->pop_back();
            return 0;
        }
        // The precondition's plan replaces the pattern, so the result is a step to be done
        // earlier, not the action first asked for. Any further missing precondition is filled from
        // this record.
        kept = planned;
    }
    path->pop_back();
    if (output) {
        // Bit 0 of the flags stays as the receiving record had it; the other bits come from the
        // plan.
        const uint32_t own = output->flags & 1u;
        *output = kept;
        output->flags = (output->flags & ~1u) | own;
        return 1;
    }
    RELATION* relation = CONCEPT::CreateRelation(CONCEPT::Cast(kept.S), kept.L, kept.T, kept.P, kept.fTruth, 0);
    CONCEPT* face = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (!face)
        return 0;
    for (RELATION* precondition : met) {
        CONCEPT* metFace = precondition ? GetOrCreateRelationConcept(precondition, nullptr) : nullptr;
        if (metFace && metFace != face)
            AddFollower(metFace, face, 1.0f, 0);
    }
    if (created)
        *created = relation;
    return 1;
}

} // namespace

int32_t PlanHomeoAction(const RELATION_DATA_t* pattern, float* budget, CONCEPT* cls, RELATION_DATA_t* output,
                        RELATION** created)
{
    // A fresh path for each outer call, shared by all the levels below it.
    std::vector<INTERFACEABLE*> path;
    return PlanHomeoStep(pattern, budget, cls, output, created, &path);
}

// Follows <variable, modifyRelValueAction, change> to its face, then <face, resultAction, action>
// to the action. The caller's iterator remembers the place in the outer walk, so repeated calls
// with it go on to the next modifying relation.
CONCEPT* NextModifyingAction(CONCEPT* variable, RITER* iterator)
{
    MEMORY* memory = variable ? MemoryOf(variable) : nullptr;
    CONCEPT* modify = memory ? BaseConcept(memory, "modifyRelValueAction") : nullptr;
    CONCEPT* actionClass = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    CONCEPT* result = memory ? memory->GetAccessConcept(AX_resultAction) : nullptr;
    if (!modify || !actionClass || !result || !iterator)
        return nullptr;
    for (;;) {
        CONCEPT::SEARCH_RESULT found{};
        CONCEPT::FindRelation(variable, &found, modify, 0x1B0, iterator);
        RELATION* r = found.entry ? found.entry->relation.Get() : nullptr;
        if (!r)
            return nullptr;
        if (r->data.S != variable || !CONCEPT::ElementIsA(r->data.T, actionClass))
            continue;
        RELATION* target = FaceRelationOf(r->data.T);
        CONCEPT* face = FaceRelationOf(r->data.L) ? CONCEPT::Cast(r->data.L) : nullptr;
        // A target relation of negative truth is passed over, and without a face there is nothing
        // the result link could start from.
        if (!target || target->data.fTruth < 0.0f || !face)
            continue;
        // A fresh walk on the modifying relation's face each time.
        RITER chain(face, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            CONCEPT::SEARCH_RESULT res{};
            CONCEPT::FindRelation(face, &res, result, 0x1B0, &chain);
            RELATION* link = res.entry ? res.entry->relation.Get() : nullptr;
            if (!link)
                break;
            // Returning here drops the inner walk, so one modifying relation yields at most one
            // action even if several results are linked to it.
            if (link->data.S == face && CONCEPT::Cast(link->data.T))
                return CONCEPT::Cast(link->data.T);
        }
    }
}

void PlanForHomeostasis(MEMORY* memory, std::vector<HOMEO_CANDIDATE>* candidates)
{
    CONCEPT* owner = memory ? memory->GetOwnerConcept() : nullptr;
    CONCEPT* homeoVar = memory ? BaseConcept(memory, "HomeoVar") : nullptr;
    if (!owner || !homeoVar || !candidates)
        return;
    // The walk below makes relations of the owner: take the values first.
    std::vector<CONCEPT*> values;
    for (COMPLETE_RELATION* entry : owner->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        // Keeps relations where the owner is S and whose L is their own face, of a HomeoVar kind:
        // the form SetHomeoValue creates.
        if (r && entry->EndIndex() == 0 && FaceRelationOf(r->data.L) == r && CONCEPT::ElementIsA(r->data.L, homeoVar))
            values.push_back(CONCEPT::Cast(r->data.L));
    }
    for (CONCEPT* value : values) {
        // A value with a non-zero successor is history. If hunger went 0.1, 0.4, 0.85, the first
        // two are skipped here and 0.85 is planned for.
        if (GetNextHomeoValue(value) != 0.0f)
            continue;
        CONCEPT* variable = ValueClass(value);
        RELATION* definition = FaceRelationOf(variable);
        if (!definition || !CONCEPT::IsA(variable, homeoVar))
            continue;
        const float budget = HomeoBudget(TruthOfValue(value));
        RITER it(variable, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (CONCEPT* action = NextModifyingAction(variable, &it)) {
            RELATION* model = CONCEPT::GetDefiningRelation(action);
            // The action must have the variable's role as one of its ends, since the owner is put
            // in that role below.
            if (!model || !model->data.ContainsElement(definition->data.S, nullptr, 0))
                continue;
            // The end opposite that role gives the class of objects to try: for <eater, eat,
            // eaten> it is the eaten.
            CONCEPT* objectClass = CONCEPT::Cast(model->data.S == definition->data.S ? model->data.T : model->data.S);
            if (!objectClass)
                continue;
            RITER children(objectClass, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            std::vector<CONCEPT*> objects;
            // The objects are gathered before planning starts, because planning makes relations
            // and concepts while this walk would still be running over the children.
            while (CONCEPT* child = CONCEPT::NextChildConcept(objectClass, &children))
                if (IsInstanceConcept(child))
                    objects.push_back(child);
            for (CONCEPT* object : objects) {
                RELATION_DATA_t pattern(owner, action, object, nullptr, 1.0f, 0);
                // PlanHomeoAction alters the budget it is given, so each object starts from its
                // own copy.
                float left = budget;
                RELATION* plan = nullptr;
                // With no output record, a successful plan is made as a relation in the memory and
                // is listed with what is left of its budget. Candidates stay in the order found,
                // unsorted.
                if (PlanHomeoAction(&pattern, &left, variable, nullptr, &plan) && plan)
                    candidates->push_back({plan, left});
            }
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Fixture
//-------------------------------------------------------------------------

namespace {

// A face made with its relation (truth 1.0, flags 0), or null.
CONCEPT* HomeoFixtureFace(CONCEPT* s, INTERFACEABLE* l, INTERFACEABLE* t)
{
    RELATION* r = CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0);
    return r ? GetOrCreateRelationConcept(r, nullptr) : nullptr;
}

} // namespace

void TestHomeostasis(MEMORY* memory, std::vector<HOMEO_CANDIDATE>* candidatesOut)
{
    if (!memory)
        return;
    // Held until the function returns, planning included; the value and planning functions here
    // take no lock themselves.
    MEMORY_LOCK lock(memory);
    CONCEPT* eat = BaseConcept(memory, "eatAction");
    CONCEPT* perform = memory->GetAccessConcept(AX_performAction);
    CONCEPT* targetClass = memory->GetAccessConcept(AX_Target);
    CONCEPT* result = memory->GetAccessConcept(AX_resultAction);
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* grab = BaseConcept(memory, "grabAction");
    CONCEPT* own = BaseConcept(memory, "ownAction");
    CONCEPT* movePos = BaseConcept(memory, "movePosAction");
    CONCEPT* posNear = BaseConcept(memory, "posNearAction");
    CONCEPT* owner = memory->GetOwnerConcept();
    // Tested before anything is created, so a memory lacking one of these is left without a
    // half-built fixture.
    if (!eat || !perform || !targetClass || !result || !follow || !grab || !own || !movePos || !posNear || !owner) {
        LogPrintf("TestHomeostasis: the memory lacks its owner, eatAction, grabAction, ownAction, movePosAction, "
                  "posNearAction or an access concept\n");
        return;
    }
    CONCEPT* eater = CONCEPT::GetSubElement(eat, 0, 1);
    CONCEPT* eaten = CONCEPT::GetSubElement(eat, 2, 1);
    // This name and modifyRelValueAction below must match the strings the planner passes to
    // BaseConcept, or it finds no variables and no modifying actions.
    CONCEPT* homeoVar = memory->CreateConcept(perform, "HomeoVar", 0x200, 1.0f);
    CONCEPT* homeoTarget = memory->CreateConcept(targetClass, "HomeoVarTarget", 0x200, 1.0f);
    CONCEPT* nutrition = memory->CreateConcept(targetClass, "ApportNutritif", 0x200, 1.0f);
    CONCEPT* modify = memory->CreateConcept(perform, "modifyRelValueAction", 0x200, 1.0f);
    if (!eater || !eaten || !homeoVar || !homeoTarget || !nutrition || !modify)
        return;
    memory->InstantiateAction(modify, nullptr);

    CONCEPT* variables[3] = {};
    const char* names[3] = {"Faim", "Fatigue", "Plaisir"};
    for (int i = 0; i < 3; ++i) {
        // Each variable needs a target of its own, as values are told apart by their T alone.
        CONCEPT* t = memory->CreateConcept(homeoTarget, nullptr, 0x200, 1.0f);
        variables[i] = t ? HomeoFixtureFace(eater, homeoVar, t) : nullptr;
        if (!variables[i])
            return;
        INTERFACEABLE::SetName(variables[i], names[i]);
    }
    CONCEPT* hunger = variables[0];
    CONCEPT* tiredness = variables[1];
    CONCEPT* pleasure = variables[2];

    // Builds the chain NextModifyingAction walks: what is eaten brings nutrition, that changes
    // hunger, and the result link leads to eating. Of the three variables, just hunger gets such a
    // chain here.
    CONCEPT* intake = HomeoFixtureFace(eaten, perform, nutrition);
    CONCEPT* modifying = intake ? HomeoFixtureFace(hunger, modify, intake) : nullptr;
    if (!modifying)
        return;
    CONCEPT::CreateRelation(modifying, result, eat, nullptr, 1.0f, 0);

    CONCEPT* apple = memory->CreateConcept(eaten, "Pomme", 0x200, 1.0f);
    CONCEPT* zombieMeat = memory->CreateConcept(eaten, "ViandeZombie", 0x200, 1.0f);
    CONCEPT* e1 = apple ? HomeoFixtureFace(owner, eat, apple) : nullptr;
    CONCEPT* e2 = zombieMeat ? HomeoFixtureFace(owner, eat, zombieMeat) : nullptr;
    if (!e1 || !e2)
        return;
    // The effects add up in call order: pleasure goes to 0.3 and then 0.45, hunger to 0.1 and then
    // 0.4. The differences give back the effect of each meal.
    AddHomeoEffect(e1, pleasure, 0.3f);
    AddHomeoEffect(e2, pleasure, 0.15f);
    AddHomeoEffect(e1, hunger, 0.1f);
    AddHomeoEffect(e2, hunger, 0.3f);

    CONCEPT* grabber = CONCEPT::GetSubElement(grab, 0, 1);
    CONCEPT* grabbed = CONCEPT::GetSubElement(grab, 2, 1);
    if (!grabber || !grabbed)
        return;
    CONCEPT* owning = HomeoFixtureFace(eater, own, eaten);
    CONCEPT* grabbing = HomeoFixtureFace(eater, grab, eaten);
    CONCEPT* near = HomeoFixtureFace(grabber, posNear, grabbed);
    CONCEPT* moving = HomeoFixtureFace(grabber, movePos, grabbed);
    if (!owning || !grabbing || !near || !moving)
        return;
    // Together these four links say that eating comes after owning, owning is tied to grabbing by
    // a result link, grabbing comes after being near, and being near comes after moving.
    CONCEPT::CreateRelation(grab, follow, near, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(near, follow, moving, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(owning, result, grabbing, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(eat, follow, owning, nullptr, 1.0f, 0);
    // Both costs are relative, so tiredness goes to -0.1 and then -0.2. Values below zero like
    // these are what the last search in ValueClass is for.
    AddHomeoEffect(moving, tiredness, -0.1f);
    AddHomeoEffect(grabbing, tiredness, -0.1f);

    CONCEPT* anApple = memory->CreateConcept(apple, nullptr, 0, 1.0f);
    memory->CreateConcept(zombieMeat, nullptr, 0, 1.0f);
    // Absolute values set after the effects, so they have the highest identifiers and become the
    // current ones, while the earlier values stay linked to their events.
    SetHomeoValue(hunger, 0, 0.85f);
    SetHomeoValue(tiredness, 0, 1.0f);
    SetHomeoValue(pleasure, 0, 0.5f);
    // The owner is placed near the apple but not near the meat, so the two objects differ in which
    // preconditions are already met.
    if (anApple)
        CONCEPT::CreateRelation(owner, posNear, anApple, nullptr, 1.0f, 0x10);

    std::vector<HOMEO_CANDIDATE> candidates;
    PlanForHomeostasis(memory, &candidates);
    if (candidatesOut)
        *candidatesOut = candidates;
}
