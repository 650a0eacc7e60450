// What a new relation implies for the participants of its action. The model
// relation of the action (its link's defining relation) has role concepts at
// its ends; relations the memory holds about a role ("rules") are carried
// over to the concrete filler of that role in the new relation, as a new
// relation of the filler tied to the new relation's context. Each role gives
// at most one consequence per new relation.
//
// Runs on the thread of the memory update (or the creating thread when a
// relation is processed at creation), under the memory lock.
#pragma once

#include "memory/engine/structure/accessors.h"

#include <cstdint>
#include <vector>

// Infers the consequences of r for the fillers of its roles; nothing for an
// inheritance relation or a relation whose truth is not above 0.
void InferRoleConsequences(RELATION* r);
// The consequences of r through the model m, role by role.
void InferFromModel(RELATION* r, RELATION* m);
// At most one consequence for the filler of the role at end i of m.
void InferFromRole(RELATION* m, RELATION* r, CONCEPT* role, INTERFACEABLE* filler, int32_t i);

// The relations a role holds as rules: its own relation records and those of
// its ancestors (each reached once, upwards through inheritance relations of
// positive truth), never those of its descendants nor the parent relations
// of its children. A class that thousands of instances are kinds of (Actor)
// is walked in the time of its own records, not of its instances'.
struct ROLE_RULES {
    std::vector<CONCEPT*> holders; // the role first, then its ancestors
    size_t at = 0;
    int32_t next = 0;

    explicit ROLE_RULES(CONCEPT* role);
    // The next record, or null when every holder has been read.
    COMPLETE_RELATION* Next();
};

// The next rule of the role the cursor walks that applies to the filler:
// a relation <role, X, far end> or <far end, X, role> of three ends, neither
// an inheritance nor a follow relation nor of the model's own kind, naming
// the model's link exactly, without a twin, whose consequence the filler
// does not hold yet. The end entry when none is left.
COMPLETE_RELATION* NextInferenceRule(INTERFACEABLE* filler, CONCEPT* role, ROLE_RULES* rules, INTERFACEABLE* rLink,
                                     RELATION* m);
// True when y has no concept face, or when the first end of x that y's link
// is a kind of is y's link itself (true when no end is).
bool ReferencesLinkExactly(RELATION* x, RELATION* y);
bool ReferencesLinksExactly(RELATION* x, RELATION* y);
// Another relation of the rule's role at the same slot matches the rule.
bool HasTwinRule(COMPLETE_RELATION* rule);
// The rule's consequence for the filler is not held yet in the context of
// r's action (search flags: mode).
bool IsConsequenceNew(COMPLETE_RELATION* rule, INTERFACEABLE* filler, INTERFACEABLE* rLink, uint32_t mode);
// The links of x and y are tied by a follow, situation or contextual
// existence relation.
bool AreContextLinked(RELATION* x, RELATION* y);
// {relation entry, element}: a relation of another role of m holding a kind
// of the rule's far end (the element). The null pair when none.
RELATION_PAIR* BindRuleEnds(RELATION_PAIR* out, RELATION* m, COMPLETE_RELATION* rule, int32_t i);
// The relation of r's other participant that stands where the binding's
// relation stands for its role; the end entry when none.
COMPLETE_RELATION* FindBindingRelation(RELATION* r, const RELATION_PAIR& binding, int32_t i);
// The record's end at the position the binding's element holds in the
// binding's relation; null when it holds none.
INTERFACEABLE* GetBoundTarget(const RELATION_DATA_t* record, const RELATION_PAIR& binding);
// B belongs to A's situation, or A is reached from B's action chain.
bool IsInSameSituation(CONCEPT* a, CONCEPT* b);
