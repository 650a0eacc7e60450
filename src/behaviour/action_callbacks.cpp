// The agent's action callbacks and the side-action score.
#include "behaviour/action_callbacks.h"

#include "behaviour/actuators.h"
#include "behaviour/behaviour_loop.h"
#include "core/exports.h"
#include "core/log.h"
#include "language/generation/hardcoded_phrases.h"
#include "memory/engine/info_source.h"
#include "memory/engine/relation_instantiation.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cmath>
#include <vector>

namespace {

// Answers questions from the stored relations, opens questions about missing behaviour triggers,
// outputs phrases and scores how near two elements are. The two search callbacks start from their
// relation's P, get or make a relation and hand its concept to T through Attach; the say callback
// outputs a phrase for the meaning of P instead. A question is tried in the memory first, then
// with the information sources, and at last the owner's lack of knowledge is recorded. The running
// mark these callbacks clear is the one TriggerActuator set.
constexpr uint32_t kSearchCollect = 0x10000;
constexpr uint32_t kIteratorFlag8 = 0x8;
constexpr int32_t kMaxPlaceDepth = 32;
// The binding of the missing trigger: stored relations of any truth, open
// ends made children of whWord.
constexpr uint32_t kMissingSearch = 0;
constexpr int32_t kMissingKind = kInstantiateQuestion;

CONCEPT* ConceptOf(RELATION* r)
{
    return r ? GetOrCreateRelationConcept(r, nullptr) : nullptr;
}

// The next record of the node's relations matching the pattern at q's time
// (plain iterator with flag 8, collect mode), q itself passed over; null at the end.
const RELATION_DATA_t* NextStatement(CONCEPT* node, const RELATION_DATA_t& pattern, RITER* it, RELATION* q)
{
    // The iterator keeps its place between calls, so each call goes on after the statement
    // returned last. The question is a relation too and could match its own pattern, which would
    // make it its own answer.
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(node, &found, &pattern, it, kSearchCollect, q->GetTimeConcept());
        RELATION* r = found.entry ? found.entry->relation.Get() : nullptr;
        if (!r)
            return nullptr;
        if (r == q)
            continue;
        const RELATION_DATA_t* view = it->GetCurrentView();
        return view ? view : &r->data;
    }
}

// The truth the memory holds for the yes/no question q: 1.0 or -1.0 from the
// last statement found with a truth, 0.0 when none.
float StatementTruth(RELATION* q)
{
    if (q->IsReflexiveInheritance())
        return 1.0f;
    RELATION_DATA_t statement = q->data;
    if (CONCEPT* parent = CONCEPT::GetEffectiveParent(q->data.L))
        statement.SetEndNoLink(1, parent);
    statement.flags &= ~1u;
    // The truth is left unset because affirmed and denied statements both count here; the sign is
    // read from each record below.
    statement.fTruth = kTruthUnset;
    CONCEPT* s = CONCEPT::Cast(statement.S);
    if (!s)
        return 0.0f;
    float v = 0.0f;
    RITER it(s, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    it.flags |= kIteratorFlag8;
    // Truths smaller in size than 0.0001 leave v as it was. Found truths of 0.7, 0.0 and -0.4 set
    // v to 1.0, keep it, then set it to -1.0: the last one decides.
    while (const RELATION_DATA_t* found = NextStatement(s, statement, &it, q))
        if (std::fabs(found->fTruth) >= 0.0001f)
            v = found->fTruth > 0.0f ? 1.0f : -1.0f;
    return v;
}

// The answer of the open question q whose end k is sought; null when none.
RELATION* OpenAnswer(RELATION* q, int32_t k)
{
    // The search walks the relations of an end that is known: S when T (2) is sought, T when S (0)
    // or P (3) is sought. Without a concept there, nothing can be searched.
    CONCEPT* known = CONCEPT::Cast(k == 2 ? q->data.S : q->data.T);
    if (!known)
        return nullptr;
    RELATION_DATA_t pattern;
    RELATION_DATA_t::AssignDetached(&pattern, &q->data);
    pattern.SetEndNoLink(k, CONCEPT::GetMainParent(CONCEPT::Cast(q->data.End(k))).parent);
    if (CONCEPT::GetInterface(q))
        if (CONCEPT* parent = CONCEPT::GetEffectiveParent(q->data.L))
            pattern.SetEndNoLink(1, parent);
    // An open question is answered from affirmed statements, so unlike in StatementTruth the
    // pattern carries a truth.
    pattern.fTruth = 1.0f;
    // Copied before the iterator ends: a relation made while it lives is deferred.
    RELATION_DATA_t first;
    {
        RITER it(known, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        it.flags |= kIteratorFlag8;
        const RELATION_DATA_t* found = NextStatement(known, pattern, &it, q);
        if (!found)
            return nullptr;
        RELATION_DATA_t::AssignDetached(&first, found);
    }
    return first.CreateRelation(0, first.fTruth);
}

} // namespace

extern "C" float Actuator_SearchForInformationIntoMemoryAction(RELATION* a)
{
    MEMORY* memory = a ? MemoryOf(a) : nullptr;
    if (!memory)
        return 0.0f;
    char printed[512];
    a->data.Print(printed, sizeof(printed));
    LogPrintf("Actuator_SearchForInformationIntoMemoryAction : %s\n", printed);
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* answer = nullptr;
    if (RELATION* q = RELATION::GetInterface(a->data.P)) {
        // k is the end the question leaves open, -1 when it is a yes/no question. An open link (1)
        // has no search in the memory and goes straight to the information sources.
        const int32_t k = q->data.FindFlaggedEnd();
        if (k == -1) {
            const float v = StatementTruth(q);
            CONCEPT* agreement = memory->GetAccessConcept(AX_agreementAction);
            // A truth of 0.0 means that no statement decided the question, so no agreement is made
            // and the sources are asked next. Otherwise v becomes the agreement's truth: a denied
            // statement gives -1.0.
            if (v != 0.0f && owner && agreement)
                answer = ConceptOf(CONCEPT::CreateRelation(owner, agreement, q->data.L, nullptr, v, 0));
        } else if (k == 0 || k == 2 || k == 3) {
            answer = ConceptOf(OpenAnswer(q, k));
        }
        if (!answer)
            answer = ConceptOf(AskInfoSources(memory, q));
    }
    if (answer) {
        LogPrintf("Actuator_SearchForInformationIntoMemoryAction : Info Found\n");
    } else {
        // Not knowing is a result as well: the owner's knowledge of P is created with truth -1.0
        // and goes to T like an answer.
        CONCEPT* knowledge = memory->GetAccessConcept(AX_knowledgeAction);
        if (owner && knowledge)
            answer = ConceptOf(CONCEPT::CreateRelation(owner, knowledge, a->data.P, nullptr, -1.0f, 0));
        LogPrintf("Actuator_SearchForInformationIntoMemoryAction : Info Not Found\n");
    }
    if (answer && a->data.T && a->data.T != answer)
        INTERFACEABLE::Attach(answer, a->data.T, 1);
    a->data.flags &= ~kRecordRunning;
    return 0.0f;
}

// Goes through w's wants of d and, for each, through the actions FindPrecedingAction gives for d.
// The first one with a missing trigger decides: the strongest such trigger is bound to the present
// ones and created, and no later action or want is looked at.
RELATION* FindMissingInformation(RELATION* d, INTERFACEABLE* w)
{
    CONCEPT* wanter = CONCEPT::Cast(w);
    CONCEPT* dc = ConceptOf(d);
    MEMORY* memory = d ? MemoryOf(d) : nullptr;
    CONCEPT* want = memory ? memory->GetAccessConcept(AX_wantAction) : nullptr;
    CONCEPT* link = d ? CONCEPT::Cast(d->data.L) : nullptr;
    if (!wanter || !dc || !want || !link)
        return nullptr;
    RELATION_DATA_t pattern(wanter, want, dc, nullptr, kTruthUnset, 0);
    RITER wants(wanter, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    wants.flags |= kIteratorFlag8;
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(wanter, &found, &pattern, &wants, 0);
        RELATION* wanted = found.entry ? found.entry->relation.Get() : nullptr;
        if (!wanted)
            return nullptr;
        // BehaviourEnd sets a want to 0.0 once it has been acted on, so such a want no longer
        // calls for information.
        if (wanted->data.fTruth == 0.0f)
            continue;
        RITER it(link, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            RELATION* x = RELATION::FindPrecedingAction(d, &it);
            if (!x)
                break;
            std::vector<RELATION*> present;
            std::vector<RELATION*> missing;
            // When the triggers of one preceding action hold, nothing is missing for d: the whole
            // search ends, not just this action.
            if (CheckBehaviourTriggers(x, &d->data, &present, &missing, 1))
                return nullptr;
            // Only a greater power replaces the choice: of powers 0.3, 0.8 and 0.8 the second is
            // kept.
            RELATION* strongest = nullptr;
            for (RELATION* y : missing)
                if (!strongest || y->data.GetPower() > strongest->data.GetPower())
                    strongest = y;
            // The check failed but named no missing trigger, so there is nothing to ask about and
            // the next action is tried.
            if (!strongest) {
                it.Resync();
                continue;
            }
            DYN_ARRAY<INTERFACEABLE*> candidates;
            for (RELATION* r : present)
                *candidates.Push() = r;
            INTERFACEABLE* roles[4] = {strongest->data.S, strongest->data.L, strongest->data.T, strongest->data.P};
            RELATION_DATA_t record;
            RELATION_DATA_t::FindMatchingAmong(&record, &candidates, roles, kMissingSearch, kMissingKind,
                                               kRoleThreshold);
            record.fTruth = 0.0f;
            return record.CreateRelation(0, record.fTruth);
        }
    }
}

extern "C" float Actuator_SearchForMissingInformationLinkedTo(RELATION* a)
{
    if (!a)
        return 0.0f;
    RELATION* d = CONCEPT::GetDefiningRelation(CONCEPT::Cast(a->data.P));
    RELATION* g = d ? FindMissingInformation(d, a->data.S) : nullptr;
    CONCEPT* gc = ConceptOf(g);
    if (gc && a->data.T && a->data.T != gc)
        INTERFACEABLE::Attach(gc, a->data.T, 1);
    else if (!gc)
        a->data.flags |= kRecordMarked;
    a->data.flags &= ~kRecordRunning;
    return 0.0f;
}

// Only an action of the memory's owner is output; one by another, or one whose object means no
// relation, just loses its running mark.
extern "C" float Actuator_SayAction(RELATION* a)
{
    MEMORY* memory = a ? MemoryOf(a) : nullptr;
    if (!memory)
        return 0.0f;
    CONCEPT* ac = ConceptOf(a);
    // What is said is what the action's object means: a word or sentence
    // without a meaning says nothing, even when it stands for a relation.
    CONCEPT* meaning = GetBestMeaning(CONCEPT::Cast(a->data.P));
    RELATION* m = meaning ? RELATION::GetInterface(meaning) : nullptr;
    // The saying is the agent's utterance itself: the phrase is output with
    // the action's own concept, no second utterance is made for it.
    if (m && ac && a->data.S == memory->GetOwnerConcept())
        memory->Output(NLG::HARDCODE::FindPhrase(memory, &m->data), a);
    a->data.flags &= ~kRecordRunning;
    return 0.0f;
}

bool GetPosition3D(INTERFACEABLE* element, double out[3])
{
    // Moves up one place per turn: an element without a position, located at a place at (3, 4, 0),
    // yields 3, 4, 0. The depth limit ends the walk when places are located at each other. On
    // failure out is left unwritten.
    for (int32_t depth = 0; element && depth < kMaxPlaceDepth; ++depth) {
        if (IPOSITION3D* own = IPOSITION3D::GetInterface(element)) {
            out[0] = own->x;
            out[1] = own->y;
            out[2] = own->z;
            return true;
        }
        CONCEPT* node = CONCEPT::Cast(element);
        MEMORY* memory = node ? MemoryOf(node) : nullptr;
        CONCEPT* geoPos = memory ? memory->GetAccessConcept(AX_geoPosAction) : nullptr;
        if (!geoPos)
            return false;
        const RELATION_DATA_t pattern(node, geoPos, nullptr, nullptr, 1.0f, 0);
        // One location is fetched per element; if it leads to no position, other locations of that
        // element are not tried.
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(node, &found, &pattern, nullptr, 0);
        element = found.entry && found.entry->relation ? found.entry->relation->data.T : nullptr;
    }
    return false;
}

extern "C" float Verify_SideAction(INTERFACEABLE* first, INTERFACEABLE* second)
{
    double p1[3];
    double p2[3];
    if (!GetPosition3D(first, p1) || !GetPosition3D(second, p2))
        return 0.0f;
    // Height is left out: (0, 0, 5) and (3, 4, 9) are at d = 5 and score 1/6, about 0.17. The same
    // spot scores 1.0, and just below 10 the score is still about 1/11 before it drops to -1.0.
    const double dx = p1[0] - p2[0];
    const double dy = p1[1] - p2[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    return d < 10.0 ? static_cast<float>(1.0 / (d + 1.0)) : -1.0f;
}

// Actuators are bound to these callbacks by name, so renaming a function cuts off the actuators
// that ask for the old name.
BREVANTA_EXPORT(Actuator_SearchForInformationIntoMemoryAction, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Actuator_SearchForMissingInformationLinkedTo, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Actuator_SayAction, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Verify_SideAction, SIDE_ACTION_CHECK);
