// Relation classification and derivation with bindings (relation_classification.h).
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Bindings
// [SECTION] Derivation
// [SECTION] Search
// [SECTION] Classification
//
// Relies on the object model's relation search (CONCEPT::FindRelation), the
// is-a tests and the sub-elements of an action (role 5: its results).
#include "memory/engine/relation_classification.h"

#include "memory/engine/preconditions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cmath>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

namespace {

// A link that is no concept counts as an ordinary link.
bool IsInheritanceLinkConcept(INTERFACEABLE* link)
{
    CONCEPT* c = CONCEPT::Cast(link);
    return c && (c->conceptFlags & kConceptInheritanceLink) != 0;
}

// Measures how costly a search from the node is; FindNextBindableRelation prefers the end with the
// smaller number.
int32_t EndCountOf(CONCEPT* node)
{
    return node ? node->RelationEndCount() : 0;
}

// The distance from child up to ancestor, -1 when ancestor is not reached.
int32_t DistanceUp(CONCEPT* child, CONCEPT* ancestor)
{
    if (child == ancestor)
        return 0;
    uint32_t distance = 0;
    uint32_t fromChild = 0;
    // The ancestor is reached only if it is itself the nearest common one. A grandparent gives 2;
    // for a sibling the common ancestor is the shared parent, so the answer is -1.
    CONCEPT* common = CONCEPT::FindNearestCommonAncestor(child, ancestor, &distance, 0, &fromChild);
    return common == ancestor ? static_cast<int32_t>(fromChild) : -1;
}

// Finds the value for element. In exact mode the variable must be element itself; otherwise a
// binding of an ancestor also applies, and the nearest ancestor wins.
CONCEPT* LookupBindingAt(const BINDING_SET* set, CONCEPT* element, int32_t depth)
{
    if (!set || !element)
        return nullptr;
    if (set->exact) {
        for (const BINDING_t& b : set->bindings)
            if (b.variable == element)
                return b.value;
        return nullptr;
    }
    CONCEPT* found = nullptr;
    int32_t bestDistance = 1000;
    for (const BINDING_t& b : set->bindings) {
        // A binding of the element itself beats every inherited one and ends the scan, and its
        // value is returned without following a chain.
        if (b.variable == element) {
            found = b.value;
            bestDistance = 0;
            break;
        }
        CONCEPT::IS_A_STRENGTH strength;
        CONCEPT::IsAWithStrength(element, &strength, b.variable);
        // Written as a negation so that a strength that is not a number is refused as well.
        if (!(strength.strength > 0.0f))
            continue;
        int32_t distance = DistanceUp(element, b.variable);
        // The element is a kind of the variable although the nearest common ancestor is another
        // concept; such a binding is ranked like one of a direct parent.
        if (distance < 0)
            distance = 1;
        // With bindings for the parent at 1 and the grandparent at 2 the parent's wins in either
        // order. At equal distance the earlier binding stays.
        if (distance >= bestDistance)
            continue;
        // A value that is merely an ancestor of element would replace it by something more
        // general, so that binding is passed over. Element itself is accepted as a value.
        if (b.value == element || !CONCEPT::IsA(element, b.value)) {
            found = b.value;
            bestDistance = distance;
        }
    }
    // A chain of bindings is followed from a value reached by inheritance;
    // its length is bounded so that a cycle of bindings ends.
    if (found && bestDistance > 0 && found != element && depth < kMaxBindingChain) {
        // The chain is followed only for an inherited value. If the value has no binding of its
        // own, it is the answer.
        if (CONCEPT* deeper = LookupBindingAt(set, found, depth + 1))
            return deeper;
    }
    return found;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Bindings
//-------------------------------------------------------------------------

void Bind(BINDING_SET* set, CONCEPT* variable, CONCEPT* value)
{
    // Missing concepts and self-bindings are ignored here, so callers can pass ends without
    // testing them first.
    if (!set || !variable || !value || variable == value)
        return;
    // Only the identical pair is refused. One variable may hold several values, and a lookup by
    // identity then returns the one bound first, so the order of Bind calls matters.
    for (const BINDING_t& b : set->bindings)
        if (b.value == value && b.variable == variable)
            return;
    *set->bindings.Push() = {value, variable};
}

void BindAll(BINDING_SET* set, CONCEPT* const* variables, CONCEPT* const* values, int32_t count)
{
    if (!variables || !values)
        return;
    for (int32_t i = 0; i < count; ++i)
        Bind(set, variables[i], values[i]);
}

// The ends of pattern become variables and the ends of relation at the same positions their
// values. The link is bound like the others.
void BindDefinitionEnds(const RELATION_DATA_t* relation, const RELATION_DATA_t* pattern, BINDING_SET* set)
{
    if (!relation || !pattern)
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (pattern->End(i))
            Bind(set, CONCEPT::Cast(pattern->End(i)), CONCEPT::Cast(relation->End(i)));
}

CONCEPT* LookupBinding(const BINDING_SET* set, CONCEPT* element)
{
    return LookupBindingAt(set, element, 0);
}

void CopyBindings(BINDING_SET* destination, const BINDING_SET* source)
{
    // Copying a set onto itself must stop here, because resetting the count below would empty the
    // source before it is read.
    if (!destination || !source || destination == source)
        return;
    destination->bindings.count = 0;
    for (const BINDING_t& b : source->bindings)
        *destination->bindings.Push() = b;
    // The lookup mode travels with the bindings, so trial copies made during a search resolve
    // variables as the original does.
    destination->exact = source->exact;
}

void ClearBindings(BINDING_SET* set)
{
    // Only the bindings go; the exact mode stays as it was.
    if (set)
        set->bindings.count = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Derivation
//-------------------------------------------------------------------------

void BuildDerivedEnds(const RELATION_DATA_t* relation, BINDING_SET* set, float truth, INTERFACEABLE* ends[4],
                      DYN_ARRAY<CONCEPT*>* created)
{
    (void)truth;
    // The four ends are cleared before the test of relation, so the caller reads nulls and not
    // uninitialised pointers when there is nothing to build.
    for (int32_t i = 0; i < 4; ++i)
        ends[i] = nullptr;
    if (!relation)
        return;
    MEMORY* memory = MemoryOf(relation->S ? relation->S : relation->L);
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = relation->End(i);
        if (!end)
            continue;
        // An end met earlier in the relation stands for the same participant.
        bool seen = false;
        for (int32_t k = 0; k < i; ++k)
            if (relation->End(k) == end) {
                // With the same class at ends 0 and 2, end 2 takes over whatever was chosen for
                // end 0, and one instance is made instead of two.
                ends[i] = ends[k];
                seen = true;
                break;
            }
        if (seen)
            continue;
        CONCEPT* node = CONCEPT::Cast(end);
        // The original end is the default and remains when no memory is available or a new concept
        // cannot be created.
        ends[i] = end;
        if (!node || !memory)
            continue;
        if (i == 1) {
            // A class used as link is kept. An instance link belongs to one relation, so the
            // derived one gets a new child of the same main parent.
            if (IsInstanceConcept(node)) {
                CONCEPT* parent = CONCEPT::GetMainParent(node).parent;
                if (parent)
                    if (CONCEPT* fresh = memory->CreateConcept(parent, nullptr, 0, 1.0f))
                        ends[i] = fresh;
            }
            continue;
        }
        // Instances are fixed participants and go into the derived relation unchanged; only class
        // ends are replaced, by their binding or by a new instance.
        if (IsInstanceConcept(node))
            continue;
        if (CONCEPT* bound = LookupBinding(set, node)) {
            ends[i] = bound;
            continue;
        }
        memory->GetDefaultSituation();
        CONCEPT* instance = memory->CreateConcept(node, nullptr, 0, 1.0f);
        if (!instance)
            continue;
        CONCEPT::SetUnknownToOwner(instance, 1);
        // Binding the new instance to its class lets later relations built with the same set refer
        // to the same participant. With a null set this holds only within the one relation.
        Bind(set, node, instance);
        // The list receives the new participants but not a new link concept.
        if (created)
            *created->Push() = instance;
        ends[i] = instance;
    }
}

RELATION* CreateDerivedRelation(const RELATION_DATA_t* relation, BINDING_SET* set, float truth,
                                DYN_ARRAY<CONCEPT*>* created)
{
    INTERFACEABLE* ends[4];
    BuildDerivedEnds(relation, set, truth, ends, created);
    CONCEPT* s = CONCEPT::Cast(ends[0]);
    // S and the link are required, whereas the other two ends may be null. The test comes after
    // the build, so instances may already exist when null is returned.
    if (!s || !ends[1])
        return nullptr;
    return CONCEPT::CreateRelation(s, ends[1], ends[2], ends[3], truth, 1);
}

// Takes relation as a case of patternRecord, binds the ends accordingly and builds the counterpart
// of pattern with them. InstantiatePrecondition uses it with a match, the precondition and its
// quantified definition in these roles.
RELATION* DeriveRelation(const RELATION_DATA_t* relation, const RELATION_DATA_t* pattern,
                         const RELATION_DATA_t* patternRecord, float truth, BINDING_SET* set)
{
    if (!relation || !pattern || !patternRecord)
        return nullptr;
    // This must precede the build: a class end without a binding would otherwise get a new
    // instance in place of the participant named by relation.
    BindDefinitionEnds(relation, patternRecord, set);
    // The derived link is the main parent of the pattern's link; it is put
    // in before the ends are built, so that no new concept is made for an
    // instance link only to be replaced by its parent.
    RELATION_DATA_t record;
    // The link is exchanged in a detached copy, so the relation that owns pattern keeps its own
    // ends.
    RELATION_DATA_t::AssignDetached(&record, pattern);
    CONCEPT* parent = CONCEPT::Cast(pattern->L) ? CONCEPT::GetMainParent(CONCEPT::Cast(pattern->L)).parent : nullptr;
    if (parent)
        record.SetEndNoLink(1, parent);
    INTERFACEABLE* ends[4];
    BuildDerivedEnds(&record, set, truth, ends, nullptr);
    // The build may have changed end 1, for instance when the same concept also stands at S and
    // was replaced there. The parent is put back so that the link is certain.
    if (parent)
        ends[1] = parent;
    CONCEPT* s = CONCEPT::Cast(ends[0]);
    if (!s || !ends[1])
        return nullptr;
    return CONCEPT::CreateRelation(s, ends[1], ends[2], ends[3], truth, 1);
}

int32_t DeriveResultRelation(RELATION* relation, const RELATION_DATA_t* pattern, const RELATION_DATA_t* patternRecord,
                             BINDING_SET* set, DYN_ARRAY<RELATION*>* output, float truth)
{
    RELATION* derived = relation ? DeriveRelation(&relation->data, pattern, patternRecord, truth, set) : nullptr;
    if (derived) {
        // The derived relation becomes a result of the concept that stands for the source
        // relation. Without such a concept it is still created and reported in output, but not
        // attached.
        CONCEPT* source = CONCEPT::GetInterface(relation);
        CONCEPT* face = GetOrCreateRelationConcept(derived, nullptr);
        if (source && face)
            CONCEPT::AddResult(source, face, 1.0f);
        if (output)
            *output->Push() = derived;
    }
    // The answer is 1 whether or not something was derived; callers see the difference only in
    // output.
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Search
//-------------------------------------------------------------------------

CONCEPT* FindNextBindableRelation(DYN_ARRAY<RELATION*>* patterns, int32_t start, const BINDING_SET* set,
                                  RELATION_DATA_t* out)
{
    if (!patterns || start < 0)
        return nullptr;
    // Patterns in which no end is bound or an instance are stepped over. They stay behind start
    // and can become searchable once other patterns have added bindings.
    for (int32_t p = start; p < patterns->count; ++p) {
        RELATION* pattern = (*patterns)[p];
        if (!pattern)
            continue;
        RELATION_DATA_t record;
        RELATION_DATA_t::AssignDetached(&record, &pattern->data);
        CONCEPT* pivot = nullptr;
        for (int32_t i = 0; i < 4; ++i) {
            if (i == 1)
                continue;
            CONCEPT* end = CONCEPT::Cast(record.End(i));
            if (!end)
                continue;
            CONCEPT* candidate = nullptr;
            // The binding is written into the record, so the caller receives the pattern with its
            // known participants filled in. A class end without a binding stays and cannot be the
            // pivot.
            if (CONCEPT* value = LookupBinding(set, end)) {
                record.SetEndNoLink(i, value);
                candidate = value;
            } else if (IsInstanceConcept(end)) {
                candidate = end;
            }
            // The search later runs over the pivot's relations, so the end with the fewest is
            // chosen: of ends with 40 and 3 relations, the one with 3. On a tie the earlier end
            // stays.
            if (candidate && (!pivot || EndCountOf(candidate) < EndCountOf(pivot)))
                pivot = candidate;
        }
        if (!pivot)
            continue;
        // The chosen pattern is swapped to start, which reorders the caller's array but leaves the
        // positions before start alone. With start 1 and p 3, entries 1 and 3 change places.
        if (p != start) {
            RELATION* moved = (*patterns)[start];
            (*patterns)[start] = pattern;
            (*patterns)[p] = moved;
        }
        if (out) {
            // The held flag describes the storage of out itself, so it survives the assignment
            // while the other flags come from the record.
            const uint32_t kept = out->flags & kRelationHeld;
            RELATION_DATA_t::AssignDetached(out, &record);
            out->flags = (out->flags & ~kRelationHeld) | kept;
        }
        return pivot;
    }
    return nullptr;
}

float ScoreMatch(const DYN_ARRAY<RELATION*>* patterns, const MATCH_STACK* stack)
{
    float score = 0.0f;
    if (!patterns || !stack)
        return score;
    // Entry i of the stack belongs to pattern i, which holds because the search swaps patterns
    // only at positions not yet matched.
    for (int32_t i = 0; i < patterns->count && i < stack->count; ++i) {
        const float patternTruth = (*patterns)[i] ? (*patterns)[i]->data.fTruth : 0.0f;
        RELATION* matched = (*stack)[i];
        // A negative pattern adds its own strength, with or without a matched relation. Patterns
        // of 1 and -0.5, the first matched by a relation of truth 0.8 and the second by null, give
        // 0.8 + 0.5 = 1.3.
        if (patternTruth < 0.0f)
            score += std::fabs(patternTruth);
        else if (matched)
            score += matched->data.fTruth;
    }
    return score;
}

namespace {

// Checks candidate u against the hypothesis record h; on acceptance the
// candidate's ends are bound in set.
bool AcceptCandidate(const RELATION_DATA_t& h, RELATION* u, BINDING_SET* set)
{
    const RELATION_DATA_t& c = u->data;
    // When S, T and P are already the same there is nothing left to bind.
    if (c.S == h.S && c.T == h.T && c.P == h.P)
        return true;
    for (int32_t k = 0; k < 4; ++k) {
        if (k == 1)
            continue;
        CONCEPT* g = CONCEPT::Cast(h.End(k));
        CONCEPT* i = CONCEPT::Cast(c.End(k));
        // An end missing in the hypothesis puts no condition on the candidate, but one that it has
        // must also be present in the candidate.
        if (!g || g == i)
            continue;
        if (!i)
            return false;
        // Two different instances are different participants, whatever classes they share.
        if (IsInstanceConcept(g) && IsInstanceConcept(i))
            return false;
        if (CONCEPT* bound = LookupBinding(set, g)) {
            // A variable keeps one value throughout a match, so a second pattern that needs
            // another value for it rejects the candidate.
            if (bound != i)
                return false;
            continue;
        }
        if (set->exact) {
            if (!CONCEPT::IsA(i, g))
                return false;
        } else {
            uint32_t distance = 0;
            uint32_t fromI = 0;
            // Outside exact mode a related concept is enough: a total distance of 3 to the common
            // ancestor passes, 4 does not.
            if (!CONCEPT::FindNearestCommonAncestor(i, g, &distance, 0, &fromI) || distance > 3)
                return false;
        }
        // Ends bound before a later end fails remain in set, which is why the search passes a
        // trial copy and drops it on rejection.
        Bind(set, g, i);
    }
    return true;
}

void RecordCompleteMatch(float* best, DYN_ARRAY<RELATION*>* patterns, BINDING_SET* set, MATCH_STACK* stack,
                         DYN_ARRAY<BINDING_SET*>* bindingsOut, DYN_ARRAY<MATCH_STACK*>* stacksOut, int32_t* bestIndex)
{
    const float score = ScoreMatch(patterns, stack);
    int32_t position = -1;
    if (bindingsOut) {
        // The search goes on changing set and stack, so each complete match is stored as its own
        // copy. The caller owns the copies and frees them with ReleaseSearchOutputs.
        BINDING_SET* copy = new BINDING_SET;
        CopyBindings(copy, set);
        *bindingsOut->Push(&position) = copy;
    }
    if (stacksOut) {
        MATCH_STACK* copy = new MATCH_STACK;
        for (RELATION* r : *stack)
            *copy->Push() = r;
        *stacksOut->Push() = copy;
    }
    // All complete matches are stored, but only a strictly higher score moves the best index, so
    // the first of equal matches keeps it. The index refers to bindingsOut and is -1 when that
    // array is not asked for.
    if (best && score > *best) {
        *best = score;
        if (bestIndex)
            *bestIndex = position;
    }
}

} // namespace

void SearchBestBinding(int32_t index, float* best, DYN_ARRAY<RELATION*>* patterns, BINDING_SET* set,
                       MATCH_STACK* stack, DYN_ARRAY<BINDING_SET*>* bindingsOut, DYN_ARRAY<MATCH_STACK*>* stacksOut,
                       int32_t* bestIndex, DYN_ARRAY<RELATION*>* leftovers)
{
    // Each pattern costs one level of recursion, so the limit on their number also bounds the
    // stack.
    if (!patterns || !set || !stack || index < 0 || patterns->count > kMaxPatterns)
        return;
    // Every pattern has its entry on the stack, so the match is complete.
    if (index >= patterns->count) {
        RecordCompleteMatch(best, patterns, set, stack, bindingsOut, stacksOut, bestIndex);
        return;
    }
    RELATION_DATA_t h;
    CONCEPT* pivot = FindNextBindableRelation(patterns, index, set, &h);
    // Read only after the call above, which may have swapped another pattern into this position.
    RELATION* pattern = (*patterns)[index];
    // None of the remaining patterns has an end to search from. This branch ends without a
    // complete match, and the pattern at index is reported.
    if (!pivot) {
        if (leftovers)
            *leftovers->Push() = pattern;
        return;
    }
    // The hypothesis stays a record: it is compared and never stored, so no
    // truth-0 relation is left in the memory by a search.
    CONCEPT* hLink = CONCEPT::Cast(h.L);
    CONCEPT* searchLink = hLink ? CONCEPT::GetModelIfInstance(hLink) : nullptr;
    // A link concept that itself stands for a relation is too special to search with; the search
    // moves two parents up if both exist.
    if (searchLink && RELATION::GetInterface(searchLink)) {
        if (CONCEPT* parent = CONCEPT::GetMainParent(searchLink).parent)
            if (CONCEPT* grand = CONCEPT::GetMainParent(parent).parent)
                searchLink = grand;
    }
    if (!searchLink)
        searchLink = hLink;
    DYN_ARRAY<RELATION*> candidates;
    if (searchLink) {
        RITER it(pivot, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT found;
        const uint32_t flags = set->exact ? 0x3A1 : 0x3A0;
        // The candidates are gathered before the recursion, so no iterator on the pivot is open
        // while deeper levels search.
        for (;;) {
            CONCEPT::FindRelation(pivot, &found, searchLink, flags, &it);
            if (!found.entry || !found.entry->relation)
                break;
            bool listed = false;
            for (RELATION* r : candidates)
                listed = listed || r == found.entry->relation;
            if (!listed)
                *candidates.Push() = found.entry->relation;
        }
    }
    RELATION* definition = hLink ? CONCEPT::GetDefiningRelation(hLink) : nullptr;
    const float patternTruth = h.fTruth;
    bool accepted = false;
    for (RELATION* u : candidates) {
        // The product requires truths of the same sign: a relation of 0.8 does not meet a pattern
        // of -1. Generic relations and the definition of the link are no evidence either.
        if (u->data.IsGeneric() || !(u->data.fTruth * patternTruth > 0.0f) || u == definition)
            continue;
        // Each candidate starts from the bindings of this level, so one attempt leaves no trace in
        // the next.
        BINDING_SET trial;
        CopyBindings(&trial, set);
        if (!AcceptCandidate(h, u, &trial))
            continue;
        accepted = true;
        *stack->Push() = u;
        SearchBestBinding(index + 1, best, patterns, &trial, stack, bindingsOut, stacksOut, bestIndex, leftovers);
        // The entry is taken off again so that the stack has the same length for the next
        // candidate as for this one.
        --stack->count;
        // For an inheritance link the first accepted candidate is enough; the others would only
        // repeat the search below.
        if (IsInheritanceLinkConcept(u->data.L))
            break;
    }
    // An accepted candidate settles this pattern even if the deeper patterns failed; they report
    // their own leftovers.
    if (accepted)
        return;
    // A negative pattern without a counterpart is met by that absence. The null entry keeps stack
    // and patterns in step, and the search continues with the bindings unchanged.
    if (patternTruth < 0.0f) {
        *stack->Push() = nullptr;
        SearchBestBinding(index + 1, best, patterns, set, stack, bindingsOut, stacksOut, bestIndex, leftovers);
        --stack->count;
    } else if (leftovers) {
        *leftovers->Push() = pattern;
    }
}

float ScorePreconditions(BINDING_SET* set, DYN_ARRAY<RELATION*>* patterns, DYN_ARRAY<BINDING_SET*>* bindingsOut,
                         DYN_ARRAY<MATCH_STACK*>* stacksOut, int32_t* bestIndex, DYN_ARRAY<RELATION*>* leftovers)
{
    // A class that requires nothing scores 1. With patterns the sum can be higher, for instance
    // 1.7 for two matches of 0.9 and 0.8, while 0 means that no complete match scored above zero.
    if (!patterns || patterns->count == 0)
        return 1.0f;
    float best = 0.0f;
    MATCH_STACK stack;
    SearchBestBinding(0, &best, patterns, set, &stack, bindingsOut, stacksOut, bestIndex, leftovers);
    return best;
}

// Deletes the copies made by the search and empties the arrays, which stay with the caller and can
// be filled again.
void ReleaseSearchOutputs(DYN_ARRAY<BINDING_SET*>* bindings, DYN_ARRAY<MATCH_STACK*>* stacks)
{
    if (bindings) {
        for (BINDING_SET* b : *bindings)
            delete b;
        bindings->count = 0;
    }
    if (stacks) {
        for (MATCH_STACK* s : *stacks)
            delete s;
        stacks->count = 0;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Classification
//-------------------------------------------------------------------------

int32_t ClassifyRelation(RELATION* relation, int withResults)
{
    // The answer 0 means that the relation does not qualify for classification; 1 means that the
    // children of the model link were examined, even if none fitted.
    if (!relation)
        return 0;
    RELATION* model = relation->data.GetModelRelation();
    if (!model)
        return 0;
    CONCEPT* modelLink = CONCEPT::Cast(model->data.L);
    CONCEPT* link = CONCEPT::Cast(relation->data.L);
    if (!modelLink || !link || IsInheritanceLinkConcept(modelLink))
        return 0;
    RELATION* linkDefinition = CONCEPT::GetDefiningRelation(link);
    CONCEPT* winner = nullptr;
    float bestScore = 0.0f;
    BINDING_SET kept;
    RITER children(modelLink, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    // The candidates are the children of the model's link, among which the relation's own link can
    // appear and is skipped. The best of them becomes a parent of that link.
    while (CONCEPT* child = CONCEPT::NextChildConcept(modelLink, &children)) {
        if (child == link)
            continue;
        BINDING_SET set;
        RELATION* childDefinition = CONCEPT::GetDefiningRelation(child);
        // The participants known from the link's definition are bound to the ends of the
        // candidate's definition, so the candidate's preconditions are searched for these
        // participants.
        if (linkDefinition && childDefinition)
            BindDefinitionEnds(&linkDefinition->data, &childDefinition->data, &set);
        // Each candidate class is scored by its own preconditions: those of
        // R's link would be the same for every candidate.
        DYN_ARRAY<RELATION*> patterns;
        CollectPreconditions(child, &patterns, 0, 0);
        DYN_ARRAY<BINDING_SET*> bindings;
        int32_t bestIndex = -1;
        const float score =
            ScorePreconditions(&set, &patterns, withResults ? &bindings : nullptr, nullptr, &bestIndex, nullptr);
        // The score must exceed the best so far, starting from 0. A candidate without
        // preconditions scores 1 and loses to one whose matches add up to 1.7; on a tie the first
        // child stays.
        if (score > bestScore) {
            bestScore = score;
            winner = child;
            if (withResults) {
                // There is no index when the candidate has no preconditions and nothing was
                // searched; the bindings of the ends are then all that is known.
                if (bestIndex >= 0 && bestIndex < bindings.count)
                    CopyBindings(&kept, bindings[bestIndex]);
                else
                    CopyBindings(&kept, &set);
            }
        }
        // The winner's bindings were copied into kept, so the outputs can go after each candidate.
        ReleaseSearchOutputs(&bindings, nullptr);
    }
    if (!winner)
        return 1;
    if (RELATION* inheritance = CONCEPT::AddParent(link, winner, 1.0f, 0)) {
        const float weight = INTERFACEABLE::GetWeight(link);
        // The level is the link's weight without its fraction, plus one: 2.7 gives 3.
        INTERFACEABLE::SetInstanceLevel(inheritance, static_cast<int32_t>(weight) + 1, 1);
    }
    if (!withResults)
        return 1;
    CONCEPT* results = CONCEPT::GetSubElement(winner, 5, 1);
    if (!results)
        return 1;
    // The result patterns are collected first, because deriving adds relations and concepts while
    // the iterator would still be open.
    DYN_ARRAY<RELATION*> patterns;
    RITER it(results, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* e = CONCEPT::NextChildConcept(results, &it))
        if (RELATION* face = RELATION::GetInterface(e))
            *patterns.Push() = face;
    for (RELATION* e : patterns) {
        DYN_ARRAY<CONCEPT*> created;
        // All results share kept, so an instance created for a class in one result stands for that
        // class in the next ones too.
        RELATION* derived = CreateDerivedRelation(&e->data, &kept, 1.0f, &created);
        if (!derived)
            continue;
        if (CONCEPT* face = GetOrCreateRelationConcept(derived, nullptr))
            CONCEPT::AddResult(link, face, 1.0f);
        // A new relation can complete the preconditions of its neighbours, so they are classified
        // again. This is the recursion that the depth limit bounds.
        ReclassifyNeighbours(derived);
    }
    return 1;
}

namespace {

// The relations classified in the current pass; shared by the process and
// safe only under the single memory lock the callers hold.
DYN_ARRAY<RELATION*>& ClassifiedScratch()
{
    // The list lives on between passes; the outermost call of ReclassifyNeighbours empties it, and
    // nested calls add to it.
    static DYN_ARRAY<RELATION*> list;
    return list;
}

// Derivations lead to new relations whose neighbours are classified in turn;
// the nesting is bounded so that a cyclic class structure ends.
int32_t g_reclassifyDepth = 0;
constexpr int32_t kMaxReclassifyDepth = 16;

} // namespace

void ReclassifyNeighbours(RELATION* relation)
{
    if (!relation || g_reclassifyDepth >= kMaxReclassifyDepth)
        return;
    // An ordinary relation is followed only when each of its ends apart from the link is an
    // instance, so statements about classes start no pass. Inheritance relations are exempt from
    // this.
    if (!IsInheritanceLinkConcept(relation->data.L)) {
        for (int32_t i = 0; i < 4; ++i) {
            if (i == 1 || !relation->data.End(i))
                continue;
            if (!IsInstanceConcept(CONCEPT::Cast(relation->data.End(i))))
                return;
        }
    }
    DYN_ARRAY<RELATION*>& done = ClassifiedScratch();
    // Only the outermost call starts a new list. A nested call that cleared it would make the
    // outer ones classify the same relations again.
    if (g_reclassifyDepth == 0)
        done.count = 0;
    ++g_reclassifyDepth;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = i == 1 ? nullptr : CONCEPT::Cast(relation->data.End(i));
        if (!end)
            continue;
        DYN_ARRAY<RELATION*> neighbours;
        // The neighbours are copied out first, since classifying them can add relations to this
        // very end.
        RITER it(end, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextRelation(end, &it);
            if (!entry || !entry->relation)
                break;
            if (entry->relation != relation)
                *neighbours.Push() = entry->relation;
        }
        for (RELATION* k : neighbours) {
            bool listed = false;
            for (RELATION* r : done)
                listed = listed || r == k;
            // A neighbour enters the list after its classification returned 1. One that answered 0
            // is not listed and may be tried again from another end.
            if (!listed && ClassifyRelation(k, 1) == 1)
                *done.Push() = k;
        }
    }
    // Each path that raised the depth arrives here; the early returns all lie before the
    // increment.
    --g_reclassifyDepth;
}

CONCEPT* AlignImpliedAction(INTERFACEABLE* element, RELATION* relation)
{
    (void)element;
    if (!relation)
        return nullptr;
    CONCEPT* target = CONCEPT::Cast(relation->data.T);
    MEMORY* memory = MemoryOf(relation);
    CONCEPT* link = CONCEPT::Cast(relation->data.L);
    // The return value is the T end on this and every later path; the alignment is a side effect
    // that the memory's flag 0x20 switches off.
    if (!memory || (memory->internalFlags & 0x20) || !link)
        return target;
    CONCEPT* resultAction = Handle(relation, AX_resultAction);
    // Result and inheritance relations are left as they are; no implied action is requested for
    // them.
    if ((resultAction && CONCEPT::IsA(link, resultAction)) || IsInheritanceLinkConcept(link))
        return target;
    CONCEPT* action = memory->GetImpliedAction(relation);
    CONCEPT* parent = action ? CONCEPT::GetMainParent(action).parent : nullptr;
    RELATION* definition = action ? CONCEPT::GetDefiningRelation(action) : nullptr;
    RELATION* model = parent ? CONCEPT::GetDefiningRelation(parent) : nullptr;
    // The action's definition is aligned with that of its main parent, so both must exist, and a
    // definition shared by the two needs no alignment.
    if (definition && model && definition != model) {
        // A copy of the model's record: an inheritance created below may change the model relation.
        const RELATION_DATA_t modelRecord = model->data;
        AlignDefinitionEnds(definition, modelRecord, relation->creationFlags);
    }
    return target;
}
