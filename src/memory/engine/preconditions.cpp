// Preconditions, situations and action instantiation (preconditions.h).
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Event order
// [SECTION] Preconditions
// [SECTION] Situations
// [SECTION] Instantiation
//
// Relies on the accessors (NextSituationAction, NextActionAtTime,
// SearchRelationPattern), the sub-elements (AddPrecondition,
// FindChildOfRelation) and the bindings and derivation of
// relation_classification.h.
#include "memory/engine/preconditions.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

bool Listed(const DYN_ARRAY<CONCEPT*>& list, const CONCEPT* node)
{
    for (CONCEPT* c : list)
        if (c == node)
            return true;
    return false;
}

// The concepts reached from node through the next-relation records of the
// pair query, in order (gathered first: the walk below creates nothing, but
// the recursion must not hold iterators open across calls).
template <typename NEXT>
void GatherPairs(CONCEPT* node, NEXT next, DYN_ARRAY<CONCEPT*>* out)
{
    // The iterator carries the position between calls, so every call of next continues after the
    // record before it. The first record without a relation ends the walk; a record that has a
    // relation but no element is passed over. The guard bounds the walk at 100000 records.
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t guard = 0; guard < 100000; ++guard) {
        RELATION_PAIR found;
        next(node, &found, &it, 0);
        if (!found.entry || !found.entry->relation)
            return;
        if (found.element && !Listed(*out, found.element))
            *out->Push() = found.element;
    }
}

// Appends the relation unless the array already holds it.
void AppendOnce(DYN_ARRAY<RELATION*>* out, RELATION* relation)
{
    for (RELATION* r : *out)
        if (r == relation)
            return;
    *out->Push() = relation;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Event order
//-------------------------------------------------------------------------

int32_t LeadsTo(CONCEPT* a, CONCEPT* b, LEADS_TO_WALK* walk)
{
    if (!a || !b || !walk)
        return 0;
    // An event already visited answers 0, which ends cycles. One refused for its depth is not
    // marked as visited, so a shorter path may still reach it.
    if (Listed(walk->visited, a) || walk->depth >= kMaxLeadsToDepth)
        return 0;
    *walk->visited.Push() = a;
    CONCEPT* follow = Handle(a, AX_followAction);
    CONCEPT* action = Handle(a, AX_Action);
    if (!follow)
        return 0;
    RELATION_PAIR found;
    // The direct case is a relation <b, followAction, a>. Both ends are compared again, so a
    // record with other ends does not count as an answer.
    SearchRelationPattern(b, &found, follow, a, nullptr, nullptr, 0);
    if (found.entry && found.entry->relation && found.entry->relation->data.S == b &&
        found.entry->relation->data.T == a)
        return 1;
    DYN_ARRAY<CONCEPT*> next;
    if (action) {
        RITER it(a, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (int32_t guard = 0; guard < 100000; ++guard) {
            SearchRelationPattern(a, &found, follow, action, nullptr, &it, 0);
            RELATION* r = found.entry ? found.entry->relation.Get() : nullptr;
            if (!r)
                break;
            CONCEPT* t = CONCEPT::Cast(r->data.T);
            if (r->data.S == a && t && t != a && !Listed(next, t))
                *next.Push() = t;
        }
    }
    // The successors through time and situation links join the same array, and GatherPairs lists
    // each concept once. The array is complete before the first recursive call.
    GatherPairs(a, NextActionAtTime, &next);
    GatherPairs(a, NextSituationAction, &next);
    // The depth counts only the open calls and is taken back after the loop, while the visited
    // list is never unwound. An event that failed on one branch is therefore not walked again on
    // another, and one walk object must not be reused for a second question without being reset.
    ++walk->depth;
    int32_t answer = 0;
    for (CONCEPT* n : next)
        if (LeadsTo(n, b, walk)) {
            answer = 1;
            break;
        }
    --walk->depth;
    return answer;
}

//-------------------------------------------------------------------------
// [SECTION] Preconditions
//-------------------------------------------------------------------------

void CollectPreconditions(CONCEPT* cls, DYN_ARRAY<RELATION*>* out, uint32_t flags, int relationsOnly)
{
    CONCEPT* precond = Handle(cls, AX_precondAction);
    if (!cls || !out || !precond)
        return;
    // The defining relation of precondAction itself may turn up in the search; it describes the
    // link and is no precondition, so the loop below drops it.
    RELATION* own = CONCEPT::GetDefiningRelation(precond);
    const uint32_t searchFlags = flags | 0x1B0 | (IsInstanceConcept(cls) ? 2u : 0u);
    DYN_ARRAY<RELATION*> found;
    // The default walk: an instance (flag 2) takes the preconditions of its classes.
    RITER it(cls, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (int32_t guard = 0; guard < 100000; ++guard) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(cls, &result, precond, searchFlags, &it);
        RELATION* r = result.entry ? result.entry->relation.Get() : nullptr;
        if (!r)
            break;
        // Relations that use cls as their link are uses of the class, not statements about its
        // preconditions.
        if (r == own || r->data.L == cls)
            continue;
        // The walk through the classes can deliver one relation more than once. Duplicates are
        // removed within this call only; what out held before is not compared.
        bool listed = false;
        for (RELATION* f : found)
            listed = listed || f == r;
        if (!listed)
            *found.Push() = r;
    }
    // The output is written only after the search has ended. A precondition whose target is
    // missing or has no defining relation is dropped without notice, so with relationsOnly off the
    // result can be shorter than the list found.
    for (RELATION* r : found) {
        if (relationsOnly) {
            *out->Push() = r;
            continue;
        }
        CONCEPT* target = CONCEPT::Cast(r->data.T);
        if (RELATION* definition = target ? CONCEPT::GetDefiningRelation(target) : nullptr)
            *out->Push() = definition;
    }
}

// Goes from the relation to the concept that stands for it, finds the relation <concept, every, X>
// there and returns the defining relation of X. Null means that the relation is not quantified.
RELATION* GetQuantifiedDefinition(RELATION* relation)
{
    CONCEPT* face = relation ? CONCEPT::GetInterface(relation) : nullptr;
    CONCEPT* every = Handle(relation, AX_every);
    if (!face || !every)
        return nullptr;
    for (COMPLETE_RELATION* entry : face->relationEnds) {
        if (!entry)
            break;
        RELATION* r = entry->relation;
        CONCEPT* link = r ? CONCEPT::Cast(r->data.L) : nullptr;
        // The concept can also stand at another end of a relation, so only entries with the
        // concept at S and a link that is a kind of every are taken.
        if (!r || r->data.S != face || !link || !CONCEPT::IsA(link, every))
            continue;
        // The first fitting entry decides: when its target has no defining relation the answer is
        // null, and later entries are not tried.
        CONCEPT* target = CONCEPT::Cast(r->data.T);
        return target ? CONCEPT::GetDefiningRelation(target) : nullptr;
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Situations
//-------------------------------------------------------------------------

void CollectSituationRelations(CONCEPT* situation, DYN_ARRAY<RELATION*>* relations, DYN_ARRAY<RELATION*>* definitions)
{
    if (!situation || !relations)
        return;
    // firstClass is the target of the first record that has one and then stays fixed. currentClass
    // starts equal to it and names the class whose definition goes with the relations that follow.
    CONCEPT* resultAction = Handle(situation, AX_resultAction);
    CONCEPT* firstClass = nullptr;
    CONCEPT* currentClass = nullptr;
    RITER it(situation, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t guard = 0; guard < 100000; ++guard) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::NextRelatedAction(situation, &found, &it, 0);
        RELATION* through = found.entry ? found.entry->relation.Get() : nullptr;
        if (!through)
            return;
        CONCEPT* t = CONCEPT::Cast(through->data.T);
        if (!firstClass) {
            firstClass = t;
            // This first record does not skip the rest of the loop body, so its element is still
            // tested and can be listed like the later ones.
            currentClass = t;
        } else if (t && resultAction && CONCEPT::IsA(CONCEPT::Cast(through->data.L), resultAction) &&
                   CONCEPT::IsA(firstClass, t)) {
            // A result record that leads to firstClass or one of its ancestors changes the current
            // class and lists nothing. If firstClass is F and F is a G, a result record to G makes
            // the following relations carry the definition of G.
            currentClass = t;
            continue;
        }
        RELATION* face = found.element ? RELATION::GetInterface(found.element) : nullptr;
        if (!face)
            continue;
        *relations->Push() = face;
        // The two arrays run in parallel, so null is pushed where no definition is known. Leaving
        // it out would shift the definitions against their relations.
        if (definitions)
            *definitions->Push() = currentClass ? CONCEPT::GetDefiningRelation(currentClass) : nullptr;
    }
}

// Looks for a counterpart of relation among the relations of the other situations of the action,
// restricted to those that the given situation directly follows. The first counterpart is
// returned.
RELATION* FindRelationInPriorSituation(RELATION* relation, CONCEPT* action, CONCEPT* situation)
{
    CONCEPT* follow = Handle(action, AX_followAction);
    if (!relation || !action || !follow)
        return nullptr;
    DYN_ARRAY<CONCEPT*> situations;
    GatherPairs(action, NextSituationAction, &situations);
    for (CONCEPT* prior : situations) {
        // Without a situation there is no order to test, so each entry is skipped and the answer
        // is null.
        if (prior == situation || !situation)
            continue;
        RELATION_PAIR order;
        // The order is read from <situation, followAction, prior>; a prior situation reached only
        // through a third one does not qualify.
        SearchRelationPattern(situation, &order, follow, prior, nullptr, nullptr, 0);
        if (!order.entry || !order.entry->relation)
            continue;
        DYN_ARRAY<RELATION*> candidates;
        CollectSituationRelations(prior, &candidates, nullptr);
        for (RELATION* x : candidates) {
            CONCEPT* rl = CONCEPT::Cast(relation->data.L);
            CONCEPT* xl = CONCEPT::Cast(x->data.L);
            uint32_t distance = 0;
            uint32_t fromR = 0;
            // The links agree when they are the same or share an ancestor, at whatever distance;
            // the two numbers are required by the call but not used.
            if (!rl || !xl || (rl != xl && !CONCEPT::FindNearestCommonAncestor(rl, xl, &distance, 0, &fromR)))
                continue;
            bool agree = true;
            for (int32_t i = 0; i < 4 && agree; ++i) {
                // End 1 is the link, compared above. An end that relation leaves empty puts no
                // condition on the candidate.
                if (i == 1 || !relation->data.End(i))
                    continue;
                CONCEPT* re = CONCEPT::Cast(relation->data.End(i));
                CONCEPT* xe = CONCEPT::Cast(x->data.End(i));
                // The test has a direction: the end of relation must be the candidate's end or a
                // kind of it. A more special end in the prior situation does not match a general
                // one here.
                agree = re && xe && (re == xe || CONCEPT::IsA(re, xe));
            }
            if (agree)
                return x;
        }
    }
    return nullptr;
}

namespace {

// Each instance end of x is bound to the same end of the defining relation
// of the main parent of x's concept.
void BindInstanceEnds(RELATION* x, BINDING_SET* set)
{
    CONCEPT* face = x ? CONCEPT::GetInterface(x) : nullptr;
    CONCEPT* parent = face ? CONCEPT::GetMainParent(face).parent : nullptr;
    RELATION* definition = parent ? CONCEPT::GetDefiningRelation(parent) : nullptr;
    if (!definition)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = CONCEPT::Cast(x->data.End(i));
        // Class ends are left out, since they say nothing about a particular participant. Where
        // the definition lacks the end, Bind ignores the null variable.
        if (end && IsInstanceConcept(end))
            Bind(set, CONCEPT::Cast(definition->data.End(i)), end);
    }
}

} // namespace

// Lists the preconditions of the action itself, then those of its situations that no directly
// preceding situation already provides. The bindings gathered on the way go into set, which may be
// null because Bind then does nothing.
void CollectNewSituationRelations(CONCEPT* action, DYN_ARRAY<RELATION*>* out, BINDING_SET* set)
{
    if (!action || !out)
        return;
    CollectPreconditions(action, out, 0, 0);
    DYN_ARRAY<CONCEPT*> situations;
    GatherPairs(action, NextSituationAction, &situations);
    for (CONCEPT* situation : situations) {
        DYN_ARRAY<RELATION*> preconditions;
        CollectPreconditions(situation, &preconditions, 0, 0);
        for (RELATION* x : preconditions) {
            // The ends are bound before the test for a prior counterpart, so set also learns the
            // participants of relations that are not listed.
            BindInstanceEnds(x, set);
            // Situations of one class share its preconditions, and a situation may
            // require what the action does: each relation is listed once, or the
            // classification would count it twice.
            if (RELATION* prior = FindRelationInPriorSituation(x, action, situation))
                BindInstanceEnds(prior, set);
            else
                AppendOnce(out, x);
        }
    }
}

//-------------------------------------------------------------------------
// [SECTION] Instantiation
//-------------------------------------------------------------------------

int32_t MatchPreconditionInstances(CONCEPT* cls, RELATION* precondition, RELATION* context,
                                   DYN_ARRAY<RELATION*>* out)
{
    if (!cls || !precondition || !context || !out)
        return 0;
    BINDING_SET set;
    // The ends of the class definition are the variables and the ends of context their values, so
    // the precondition can be read in terms of the context's participants.
    if (RELATION* definition = CONCEPT::GetDefiningRelation(cls))
        BindDefinitionEnds(&context->data, &definition->data, &set);
    DYN_ARRAY<RELATION*> patterns;
    *patterns.Push() = precondition;
    RELATION_DATA_t record;
    // The pivot is the bound or instance end of the precondition with the fewest relations. The
    // record holds the ends after replacement, which is why the index is taken from it and not
    // from the precondition.
    CONCEPT* pivot = FindNextBindableRelation(&patterns, 0, &set, &record);
    if (!pivot)
        return 0;
    const int32_t index = record.IndexOfEnd(pivot);
    // The search runs on the main parent of the pivot, not on the pivot: relations are wanted that
    // have this parent at the same end as the pivot has in the record.
    CONCEPT* owner = CONCEPT::GetMainParent(pivot).parent;
    CONCEPT* link = CONCEPT::Cast(precondition->data.L);
    CONCEPT* linkParent = link ? CONCEPT::GetMainParent(link).parent : nullptr;
    if (!owner || !linkParent || index < 0)
        return 0;
    int32_t count = 0;
    for (COMPLETE_RELATION* entry : owner->relationEnds) {
        if (!entry)
            break;
        RELATION* r = entry->relation;
        CONCEPT* rl = r ? CONCEPT::Cast(r->data.L) : nullptr;
        // The link may be the main parent of the precondition's link or a kind of it, so relations
        // with a sibling of that link match as well.
        if (!r || !rl || r->data.End(index) != owner || (rl != linkParent && !CONCEPT::IsA(rl, linkParent)))
            continue;
        bool listed = false;
        for (RELATION* o : *out)
            listed = listed || o == r;
        if (listed)
            continue;
        *out->Push() = r;
        // Only relations new to out are counted. With three fitting relations of which out already
        // held two, the answer is 1.
        ++count;
    }
    return count;
}

RELATION* InstantiatePrecondition(CONCEPT* cls, RELATION* instanceRelation, RELATION* precondition,
                                  RELATION* quantified, RELATION* match)
{
    RELATION* definition = cls ? CONCEPT::GetDefiningRelation(cls) : nullptr;
    if (!instanceRelation || !precondition || !quantified || !match || !definition)
        return nullptr;
    BINDING_SET set;
    // With exact set a variable is found only by identity; a binding of one of its ancestors does
    // not stand in for it.
    set.exact = 1;
    // These bindings enter before those that DeriveRelation adds from match. An exact lookup takes
    // the first binding of a variable, so the participants of the new instance win when both bind
    // the same one.
    BindDefinitionEnds(&instanceRelation->data, &definition->data, &set);
    return DeriveRelation(&match->data, &precondition->data, &quantified->data, 1.0f, &set);
}

CONCEPT* InstantiateActionFor(CONCEPT* cls, RELATION* context)
{
    MEMORY* memory = MemoryOf(cls);
    if (!cls || !context || !memory)
        return nullptr;
    // An existing child that fits the context is returned as it is; its preconditions are not
    // built again.
    if (CONCEPT* existing = CONCEPT::FindChildOfRelation(cls, &context->data))
        return existing;
    CONCEPT* instance = memory->CreateConcept(cls, nullptr, 0x200, 1.0f);
    if (!instance)
        return nullptr;
    RELATION* instanceRelation = memory->InstantiateAction(instance, nullptr);
    DYN_ARRAY<RELATION*> preconditions;
    CollectPreconditions(cls, &preconditions, 0, 0);
    for (RELATION* q : preconditions) {
        // Only quantified preconditions are instantiated here, and a class without them yields an
        // instance with no added precondition.
        RELATION* quantified = GetQuantifiedDefinition(q);
        if (!quantified)
            continue;
        DYN_ARRAY<RELATION*> matches;
        // A failure leaves the new instance in the memory, as the callers expect.
        if (MatchPreconditionInstances(cls, quantified, context, &matches) == 0)
            return nullptr;
        // Each matching relation gives its own precondition: three matches for one quantified
        // precondition lead to up to three entries on the instance.
        for (RELATION* match : matches)
            if (RELATION* made = InstantiatePrecondition(cls, instanceRelation, q, quantified, match))
                CONCEPT::AddPrecondition(instance, made, 1.0f, 0);
    }
    return instance;
}

// Uses pattern to find the position and values to read the answer: if end 2 is the first end of
// pattern that is a cls, the result is end 2 of values. The link, end 1, takes part too.
CONCEPT* GetEndMatching(CONCEPT* cls, const RELATION_DATA_t* pattern, const RELATION_DATA_t* values)
{
    if (!cls || !pattern || !values)
        return nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = CONCEPT::Cast(pattern->End(i));
        // The first fitting position is final, even when values has nothing there and the answer
        // is null.
        if (end && CONCEPT::IsA(end, cls))
            return CONCEPT::Cast(values->End(i));
    }
    return nullptr;
}

CONCEPT* FindEqualOf(CONCEPT* element)
{
    CONCEPT* equality = Handle(element, AX_equalityAction);
    if (!element || !equality)
        return nullptr;
    RITER it(element, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT found;
    CONCEPT::FindRelation(element, &found, equality, 0x1B0, &it);
    RELATION* r = found.entry ? found.entry->relation.Get() : nullptr;
    // The answer is the S end of the first equality relation found; further equalities are not
    // looked at.
    return r ? CONCEPT::Cast(r->data.S) : nullptr;
}
