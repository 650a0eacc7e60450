// What a new relation implies for the participants of its action.
#include "behaviour/role_consequences.h"

#include "core/log.h"
#include "memory/engine/structure/action_chain.h"
#include "memory/model/element_memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <algorithm>
#include <vector>

namespace {

// Carries what is known about the role concepts of an action's model over to the concrete
// participants of a new relation. InferRoleConsequences finds the models, InferFromModel pairs
// each role with its filler, and InferFromRole walks the role's rules until one can be completed.
// Completing a rule takes three steps in order: bind its far end to another role of the model,
// find the matching relation of the other participant, and read the target from it. The new
// relation is created after the walk, and its creation can come back into this code on the same
// thread. A thread-local chain shared by those nested calls keeps the recursion finite.
constexpr uint32_t kConceptFollowLink = 0x800;
// Either of these two bits on a link is enough for AreContextLinked, while NextInferenceRule tests
// the follow bit alone.
constexpr uint32_t kConceptSituationLink = 0x400;
// An instance of the first level, for a bound target the rule already names.
constexpr uint32_t kCreateInstance = 0x200;

bool IsInheritanceRecord(const RELATION_DATA_t& record)
{
    return (ConceptFlagsOf(record.L) & kConceptInheritanceLink) != 0;
}

// The other of S and T for a slot.
int32_t FarSlot(int32_t slot)
{
    // Slot 0 gives 2 and anything else gives 0, so callers must have ruled out slot 1 first.
    return slot == 0 ? 2 : 0;
}

// Gives the entry of a null pair, so that "nothing found" looks the same here as after a search.
// Callers test both the entry and its relation before using it.
COMPLETE_RELATION* EndEntry()
{
    RELATION_PAIR none;
    NullPair(&none);
    return none.entry;
}

// A consequence creates a relation, whose creation infers its own
// consequences at once: rules that name each other's links (several links
// defined on the same roles) would go on making relations, each about fresh
// instances, without end. A chain (a consequence and all that its creation
// infers in turn) carries each (model, rule, end) over once, and stops
// deeper than kMaxInferenceDepth; its first cut is logged.
struct INFERENCE_KEY {
    // The filler is deliberately not part of the key: fresh instances would make every key
    // different and the chain would never be cut.
    RELATION* model;
    RELATION* rule;
    // Index of the role's end in the model, so one rule may still serve two different roles of the
    // same model.
    int32_t end;
    bool operator==(const INFERENCE_KEY&) const = default;
};

constexpr size_t kMaxInferenceDepth = 64;

struct INFERENCE_CHAIN {
    // Keys stay listed after their own scope has closed, until the outermost one ends. A rule used
    // in one branch of the chain is therefore refused in its sibling branches too.
    std::vector<INFERENCE_KEY> inferred;
    size_t depth = 0;
    bool logged = false;
};

// One chain per thread, because nested inferences run on the thread that creates the consequence.
thread_local INFERENCE_CHAIN t_chain;

bool IsCutFromChain(const INFERENCE_KEY& key)
{
    // With 64 consequences still being created, a 65th nested one is refused whatever its key. At
    // depth 0 the list is empty, so the start of a chain is never cut.
    const bool tooDeep = t_chain.depth >= kMaxInferenceDepth;
    const bool cut =
        tooDeep || std::find(t_chain.inferred.begin(), t_chain.inferred.end(), key) != t_chain.inferred.end();
    if (cut && !t_chain.logged) {
        t_chain.logged = true;
        LogPrintf("Role consequences: a chain of inferences %s; the rule gives nothing more in it\n",
                  tooDeep ? "is too deep" : "comes back to a rule it has carried over");
    }
    return cut;
}

// A consequence being created: its rule is carried over in this chain.
class INFERENCE_SCOPE {
public:
    explicit INFERENCE_SCOPE(const INFERENCE_KEY& key)
    {
        // Key and depth go in together, before the relation is created, so that nested inferences
        // already see this rule as used.
        t_chain.inferred.push_back(key);
        ++t_chain.depth;
    }
    ~INFERENCE_SCOPE()
    {
        // Only the outermost scope resets the chain. Clearing earlier would let an inner branch
        // reuse the rules that its callers are still carrying over.
        if (--t_chain.depth == 0) {
            t_chain.inferred.clear();
            t_chain.logged = false;
        }
    }
    // A copy would lower the depth a second time on destruction and reset the chain too early.
    INFERENCE_SCOPE(const INFERENCE_SCOPE&) = delete;
    INFERENCE_SCOPE& operator=(const INFERENCE_SCOPE&) = delete;
};

} // namespace

void InferRoleConsequences(RELATION* r)
{
    if (!r || IsInheritanceRecord(r->data) || r->data.fTruth <= 0.0f)
        return;
    CONCEPT* face = CONCEPT::Cast(r);
    // Without a concept of its own, the relation has a single model: the defining relation of its
    // link, if there is one.
    if (!face) {
        CONCEPT* link = CONCEPT::Cast(r->data.L);
        if (RELATION* m = link ? CONCEPT::GetDefiningRelation(link) : nullptr)
            InferFromModel(r, m);
        return;
    }
    // The models of the reified relation: the relation faces of its parents.
    // Gathered first, since the inference creates relations of the face.
    std::vector<RELATION*> models;
    {
        RITER it(face, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (;;) {
            COMPLETE_RELATION* entry = CONCEPT::NextParent(face, &it, 0);
            if (!entry || !entry->relation)
                break;
            if (RELATION* m = RELATION::GetInterface(entry->relation->data.T))
                models.push_back(m);
        }
    }
    for (RELATION* m : models)
        InferFromModel(r, m);
}

void InferFromModel(RELATION* r, RELATION* m)
{
    if (!r || !m)
        return;
    // The ends are counted on r, not on the model. End 1 is the action itself and plays no role.
    const int32_t count = r->data.EndCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i == 1)
            continue;
        INTERFACEABLE* role = m->data.End(i);
        INTERFACEABLE* filler = r->data.End(i);
        // When model and relation hold the same element at this end, there is no more concrete
        // filler to carry the rules to.
        if (role && role != filler && CONCEPT::Cast(role))
            InferFromRole(m, r, CONCEPT::Cast(role), filler, i);
    }
}

// Worked example: with r <shopper1, buy, book1>, model <buyer, buy, goods> and rule <buyer, pay,
// price>, BindRuleEnds finds <goods, have, price>. FindBindingRelation then finds <book1, have,
// price1>, GetBoundTarget reads price1, and the consequence is <shopper1, pay, price1>. A rule
// that fails at any step is skipped and the next one is tried; the first that succeeds ends the
// walk.
void InferFromRole(RELATION* m, RELATION* r, CONCEPT* role, INTERFACEABLE* filler, int32_t i)
{
    CONCEPT* fillerConcept = CONCEPT::Cast(filler);
    if (!m || !r || !role || !fillerConcept)
        return;
    // The consequence is made once the walk over the role's rules has ended:
    // relations made while an iterator lives are deferred.
    RELATION_DATA_t consequence;
    // The rule is filled in once one is chosen. A key with a null rule never enters the chain,
    // since the function returns first when nothing was found.
    INFERENCE_KEY key{m, nullptr, i};
    bool found = false;
    {
        ROLE_RULES rules(role);
        for (;;) {
            COMPLETE_RELATION* rule = NextInferenceRule(filler, role, &rules, r->data.L, m);
            if (!rule || !rule->relation)
                break;
            const RELATION_DATA_t& ruleRecord = rule->relation->data;
            if (IsCutFromChain(INFERENCE_KEY{m, rule->relation, i}))
                continue;
            // For a relation with this flag, rules whose link already lies in the situation or
            // action chain of r's link are passed over.
            if (r->IsFlag80() && IsInSameSituation(CONCEPT::Cast(r->data.L), CONCEPT::Cast(ruleRecord.L)))
                continue;
            RELATION_PAIR binding;
            BindRuleEnds(&binding, m, rule, i);
            if (!binding.entry || !binding.entry->relation)
                continue;
            COMPLETE_RELATION* d = FindBindingRelation(r, binding, i);
            if (!d || !d->relation)
                continue;
            INTERFACEABLE* target = GetBoundTarget(&d->relation->data, binding);
            if (!target)
                continue;
            if (binding.entry->relation->data.ContainsElement(target, nullptr, 1)) {
                // The binding names the target itself: the consequence is
                // about a new instance of it.
                MEMORY* memory = MemoryOf(r);
                CONCEPT* instance = memory ? memory->CreateConcept(CONCEPT::Cast(target), nullptr, kCreateInstance,
                                                                   1.0f)
                                           : nullptr;
                if (!instance)
                    continue;
                target = instance;
            }
            // The filler takes the slot the role held in the rule: slot 0 gives <filler, link,
            // target>, slot 2 gives <target, link, filler>.
            const int32_t slot = rule->EndIndex();
            consequence.Clear();
            consequence.L = ruleRecord.L;
            // The consequence is as true as the rule, not as true as r.
            consequence.fTruth = rule->relation->GetTruth();
            consequence.flags = 0;
            consequence.level = 0;
            if (slot == 0) {
                consequence.S = filler;
                consequence.T = target;
            } else {
                consequence.S = target;
                consequence.T = filler;
            }
            key.rule = rule->relation;
            found = true;
            break;
        }
    }
    if (!found)
        return;
    // Must be opened before CreateRelation, whose nested inferences consult the chain, and lives
    // until the function returns by either path.
    const INFERENCE_SCOPE scope(key);
    RELATION* made = consequence.CreateRelation(r->creationFlags, consequence.fTruth);
    if (!made)
        return;
    // Asked for only after the consequence exists, so rules that lead nowhere do not give r a
    // concept.
    CONCEPT* context = GetOrCreateRelationConcept(r, nullptr);
    if (CONCEPT* link = CONCEPT::Cast(made->data.L); link && context)
        CONCEPT::AddContextualExistence(link, context, nullptr);
}

ROLE_RULES::ROLE_RULES(CONCEPT* role)
{
    // A null role leaves no holders, and Next then returns null at once.
    if (!role)
        return;
    holders.push_back(role);
    // Breadth first, each ancestor once; a cyclic or very deep hierarchy
    // stops at the bound.
    constexpr size_t kMaxHolders = 256;
    // Indexed rather than iterated because the body appends to the vector. The bound is tested
    // between holders, so the last one expanded may take the list past 256.
    for (size_t k = 0; k < holders.size() && holders.size() < kMaxHolders; ++k) {
        CONCEPT* node = holders[k];
        // This local hides the member of the same name, which has to stay 0 for Next to start at
        // the first record.
        int32_t next = 0;
        while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next)) {
            RELATION* relation = entry->relation;
            // Written as a negated comparison so that a NaN truth is rejected as well.
            if (!relation || !IsInheritanceRecord(relation->data) || !(relation->data.fTruth > 0.0f))
                continue;
            CONCEPT* parent = CONCEPT::Cast(relation->data.T);
            if (parent && std::find(holders.begin(), holders.end(), parent) == holders.end())
                holders.push_back(parent);
        }
    }
}

COMPLETE_RELATION* ROLE_RULES::Next()
{
    while (at < holders.size()) {
        if (COMPLETE_RELATION* entry = CONCEPT::NextNonChildEnd(holders[at], &next))
            return entry;
        // The record cursor belongs to one holder, so it restarts at 0 for the next.
        ++at;
        next = 0;
    }
    return nullptr;
}

// The position is kept in the ROLE_RULES object, so a further call resumes after the rule last
// returned. The cheap tests on the record come before the ones that search the memory.
COMPLETE_RELATION* NextInferenceRule(INTERFACEABLE* filler, CONCEPT* role, ROLE_RULES* rules, INTERFACEABLE* rLink,
                                     RELATION* m)
{
    if (!role || !rules || !m)
        return EndEntry();
    for (;;) {
        COMPLETE_RELATION* entry = rules->Next();
        if (!entry || !entry->relation)
            return entry ? entry : EndEntry();
        RELATION* b = entry->relation;
        const RELATION_DATA_t& record = b->data;
        const int32_t slot = entry->EndIndex();
        if (slot == 1)
            continue;
        if (slot != 0 && slot != 2)
            continue;
        if (record.EndCount() != 3 || IsInheritanceRecord(record))
            continue;
        // A rule whose link is a kind of the model's link would only restate the same sort of
        // action.
        if ((ConceptFlagsOf(record.L) & kConceptFollowLink) || CONCEPT::ElementIsA(record.L, m->data.L))
            continue;
        if (!ReferencesLinksExactly(b, m))
            continue;
        if (HasTwinRule(entry))
            continue;
        // The second test drops rules whose far end is r's own link, which speak of the action
        // rather than of another participant.
        if (IsConsequenceNew(entry, filler, rLink, 0) && record.End(FarSlot(slot)) != rLink)
            return entry;
    }
}

bool ReferencesLinkExactly(RELATION* x, RELATION* y)
{
    if (!x || !y || !CONCEPT::Cast(y))
        return true;
    INTERFACEABLE* link = y->data.L;
    const int32_t count = x->data.EndCount();
    for (int32_t i = 0; i < count; ++i) {
        INTERFACEABLE* end = x->data.End(i);
        // The first end that the link is a kind of decides, and later ends are not looked at. If
        // the link is a kind of "move" and x names "move" itself, the answer is false, because x
        // speaks of the broader action.
        if (end && CONCEPT::ElementIsA(link, end))
            return link == end;
    }
    return true;
}

bool ReferencesLinksExactly(RELATION* x, RELATION* y)
{
    return ReferencesLinkExactly(x, y) && ReferencesLinkExactly(y, x);
}

bool HasTwinRule(COMPLETE_RELATION* rule)
{
    if (!rule || !rule->relation)
        return false;
    const int32_t slot = rule->EndIndex();
    // Read from the rule itself, so for an inherited rule the twin is sought on the ancestor that
    // holds it, not on the role first asked about.
    CONCEPT* role = CONCEPT::Cast(rule->relation->data.End(slot));
    if (!role)
        return false;
    RITER it(role, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(role, &it);
        if (!entry || !entry->relation)
            return false;
        if (entry == rule || entry->relation == rule->relation || entry->EndIndex() != slot)
            continue;
        if (entry->relation->data.MatchScore(&rule->relation->data, 0) != 0.0f)
            return true;
    }
}

bool IsConsequenceNew(COMPLETE_RELATION* rule, INTERFACEABLE* filler, INTERFACEABLE* rLink, uint32_t mode)
{
    CONCEPT* fillerConcept = CONCEPT::Cast(filler);
    if (!rule || !rule->relation || !fillerConcept)
        return false;
    // A copy of the rule with the filler in the role's place, without the rule's truth value, is
    // what the filler's relations are searched for.
    RELATION_DATA_t pattern = rule->relation->data;
    pattern.SetEndNoLink(rule->EndIndex(), filler);
    pattern.fTruth = kTruthUnset;
    CONCEPT* link = CONCEPT::Cast(rLink);
    RELATION* model = link ? CONCEPT::GetDefiningRelation(link) : nullptr;
    RITER it(fillerConcept, (mode & 0x1) ? &RITER_FILTERS[1] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR found;
        CONCEPT::SearchRelations(fillerConcept, &found, &pattern, &it, mode);
        // Coming upon the rule itself ends the search in the same way as finding nothing more.
        if (!found.entry || !found.entry->relation || found.entry->relation == rule->relation)
            return true;
        // A match counts as already held only if it is tied to the model of r's link. Without such
        // a model every match is passed over and the consequence is new.
        if (model && AreContextLinked(found.entry->relation, model))
            return false;
    }
}

bool AreContextLinked(RELATION* x, RELATION* y)
{
    if (!x || !y)
        return false;
    // The walk starts from the link of x when x has a concept, otherwise from that of y, and looks
    // for the other link.
    const bool fromX = CONCEPT::Cast(x) != nullptr;
    CONCEPT* start = CONCEPT::Cast(fromX ? x->data.L : y->data.L);
    CONCEPT* goal = CONCEPT::Cast(fromX ? y->data.L : x->data.L);
    if (!start || !goal)
        return false;
    CONCEPT* context = Handle(start, AX_contextualExistenceAction);
    RITER it(start, &RITER_FILTERS[3], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR found;
        NextEndDescendingFrom(start, &found, goal, &it);
        if (!found.entry || !found.entry->relation)
            return false;
        INTERFACEABLE* link = found.entry->relation->data.L;
        // If the contextual existence handle is null, the two flag bits alone decide.
        if ((ConceptFlagsOf(link) & (kConceptFollowLink | kConceptSituationLink)) ||
            (context && CONCEPT::ElementIsA(link, context)))
            return true;
    }
}

RELATION_PAIR* BindRuleEnds(RELATION_PAIR* out, RELATION* m, COMPLETE_RELATION* rule, int32_t i)
{
    if (!NullPair(out))
        return nullptr;
    if (!m || !rule || !rule->relation)
        return out;
    // The far end is what has to be bound: for a rule <buyer, pay, price> seen from buyer, it is
    // price.
    CONCEPT* z = CONCEPT::Cast(rule->relation->data.End(FarSlot(rule->EndIndex())));
    if (!z)
        return out;
    const int32_t count = m->data.EndCount();
    for (int32_t k = 0; k < count; ++k) {
        // Skips the role being inferred for and the action. The remaining ends are tried in index
        // order and the first usable relation wins.
        if (k == i || k == 1)
            continue;
        CONCEPT* end = CONCEPT::Cast(m->data.End(k));
        if (!end)
            continue;
        RITER it(end, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        for (;;) {
            RELATION_PAIR found;
            NextEndDescendingFrom(end, &found, z, &it);
            if (!found.entry || !found.entry->relation)
                break;
            // The rule cannot explain its own far end, and an inheritance only says what kind of
            // thing the role is.
            if (found.entry->relation == rule->relation || IsInheritanceRecord(found.entry->relation->data))
                continue;
            *out = found;
            return out;
        }
    }
    return out;
}

COMPLETE_RELATION* FindBindingRelation(RELATION* r, const RELATION_PAIR& binding, int32_t i)
{
    if (!r || !binding.entry || !binding.entry->relation)
        return EndEntry();
    RELATION* bound = binding.entry->relation;
    // If r already matches the binding's relation, it gives no separate fact to read a target
    // from.
    if (r->data.MatchScore(&bound->data, 0) != 0.0f)
        return EndEntry();
    // The participant across from the filler: end 2 when the role is at 0, otherwise end 0.
    CONCEPT* g = CONCEPT::Cast(r->data.End(i == 0 ? 2 : 0));
    if (!g)
        return EndEntry();
    const int32_t slot = binding.entry->EndIndex();
    // A participant that is not an action cannot stand in the action position of a relation.
    if (slot == 1 && !(g->conceptFlags & kConceptAction))
        return EndEntry();
    RELATION_DATA_t pattern = bound->data;
    pattern.SetEndNoLink(slot, g);
    RITER it(g, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    COMPLETE_RELATION* kept = nullptr;
    for (;;) {
        RELATION_PAIR found;
        CONCEPT::SearchRelations(g, &found, &pattern, &it, 0);
        if (!found.entry || !found.entry->relation)
            break;
        // The general relation itself is an acceptable answer, unless the target it gives is an
        // action.
        if (found.entry->relation == bound) {
            CONCEPT* target = CONCEPT::Cast(GetBoundTarget(&bound->data, binding));
            if (target && (target->conceptFlags & kConceptAction))
                continue;
        }
        // Among several matches the highest id is kept: ids 12, 40 and 31 give 40.
        if (!kept || found.entry->relation->id > kept->relation->id)
            kept = found.entry;
    }
    return kept ? kept : EndEntry();
}

INTERFACEABLE* GetBoundTarget(const RELATION_DATA_t* record, const RELATION_PAIR& binding)
{
    if (!record || !binding.entry || !binding.entry->relation || !binding.element)
        return nullptr;
    // The position comes from the binding's relation and is applied to the given record: if price
    // is end 2 of <goods, have, price>, then <book1, have, price1> gives price1.
    const int32_t position = binding.entry->relation->data.IndexOfEnd(binding.element);
    return position >= 0 ? record->End(position) : nullptr;
}

bool IsInSameSituation(CONCEPT* a, CONCEPT* b)
{
    if (!a || !b)
        return false;
    // Without a situation handle, or without a matching relation, the action chain decides.
    CONCEPT* situation = Handle(a, AX_situationAction);
    if (situation) {
        RELATION_PAIR found;
        SearchRelationPattern(a, &found, situation, b, nullptr, nullptr, 0x1);
        if (found.entry && found.entry->relation)
            return true;
    }
    return FindInActionChain(b, a);
}
