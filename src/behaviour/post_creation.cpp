// The post-creation loop's steps.
#include "behaviour/post_creation.h"

#include "behaviour/macro_actions.h"
#include "behaviour/role_consequences.h"
#include "behaviour/specialisation.h"
#include "core/frame_allocator.h"
#include "language/generation/dialog_chain.h"
#include "memory/engine/relation_instantiation.h"
#include "memory/engine/situation_ends.h"
#include "memory/engine/temporal_pass.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/activity_history.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <algorithm>

namespace {

// Creation flags read here.
constexpr int32_t kCreateNoSpecialisation = 0x04 | 0x40;
constexpr int32_t kCreateTemporalPass = 0x08;

MEMORY* PipelineMemory(PIPELINE_ELEM* loop)
{
    return loop && loop->pipeline ? loop->pipeline->memory : nullptr;
}

// The state's question becomes q, its pattern q's generalised record.
void TakeQuestion(POSTCREATION_STATE* state, RELATION* q)
{
    state->question = q;
    state->generalisedEnd = -1;
    if (q)
        state->generalisedEnd = q->data.Generalise(&state->pattern);
}

// The behaviour the asking act (the owner's utterance meaning q) was a
// trigger of gets its relation, the answer at its fourth end.
void CompleteAskingAction(MEMORY* memory, RELATION* q, CONCEPT* answer)
{
    MEANING_PAIR said;
    CONCEPT* speaker = memory->GetOwnerConcept();
    CONCEPT* link = CONCEPT::Cast(q->data.L);
    if (!speaker || !link)
        return;
    FindUtteranceMeaning(link, &said, speaker, nullptr, nullptr);
    RELATION* utterance = said.entry ? said.entry->relation.Get() : nullptr;
    CONCEPT* u = utterance ? CONCEPT::GetInterface(utterance) : nullptr;
    CONCEPT* situation = u ? GetUtteranceSituation(u) : nullptr;
    RELATION* b = situation ? RELATION::GetInterface(situation) : nullptr;
    if (!b)
        return;
    RELATION* a = nullptr;
    {
        CONCEPT* bLink = CONCEPT::Cast(b->data.L);
        if (!bLink)
            return;
        RITER it(bLink, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        a = RELATION::FindPrecedingAction(b, &it);
    }
    RELATION* model = a ? a->GetActionModel() : nullptr;
    if (!model)
        return;
    RELATION_DATA_t record;
    record.Clear();
    record.fTruth = 1.0f;
    INTERFACEABLE* roles[4] = {model->data.S, model->data.L, model->data.T, model->data.P};
    RELATION_DATA_t::FindMatching(&record, &b->data, roles, 0, nullptr, 0, kRoleThreshold);
    record.SetEndNoLink(3, answer);
    record.CreateRelation(0, record.fTruth);
}

} // namespace

int32_t PostCreationBegin(POSTCREATION_LOOP* loop)
{
    POSTCREATION_STATE* state = loop ? loop->State() : nullptr;
    MEMORY* memory = PipelineMemory(loop);
    if (!state || !memory)
        return 0;
    if (!(memory->options & kMemoryOptionPipeline)) {
        state->question = nullptr;
        return 0;
    }
    CONCEPT* owner = memory->GetOwnerConcept();
    TakeQuestion(state, owner ? ListPendingQuestions(owner, memory->GetUserConcept()) : nullptr);
    return 1;
}

namespace {

// A relation that a step may destroy: alive while its cell still holds it
// (same identifier, not marked destroyed); once gone, the relation now held
// with its record (the one it folded into), found from its subject.
struct RELATION_WATCH {
    RELATION* relation;
    int32_t id;
    RELATION_DATA_t record;

    explicit RELATION_WATCH(RELATION* r) : relation(r), id(r->id)
    {
        RELATION_DATA_t::AssignDetached(&record, &r->data);
    }
    bool Alive() const { return !IsDestroyedElement(relation) && relation->id == id; }
    // The same ends and truth sign, the link being the record's or, once
    // the survivor has its concept, an instance of it.
    bool IsFoldOf(const RELATION_DATA_t& d) const
    {
        if (d.S != record.S || d.T != record.T || d.P != record.P || (d.fTruth > 0.0f) != (record.fTruth > 0.0f))
            return false;
        return d.L == record.L || (d.L && record.L && CONCEPT::ElementIsA(d.L, record.L));
    }
    RELATION* Survivor() const
    {
        CONCEPT* s = CONCEPT::Cast(record.S);
        if (!s)
            return nullptr;
        for (COMPLETE_RELATION* entry : s->relationEnds) {
            if (!entry)
                break;
            RELATION* other = entry->relation;
            if (other && !IsDestroyedElement(other) && IsFoldOf(other->data))
                return other;
        }
        return nullptr;
    }
};

} // namespace

RELATION* PostCreationProcess(POSTCREATION_LOOP* loop, INTERFACEABLE* queued)
{
    RELATION* r = RELATION::Cast(queued);
    MEMORY* memory = PipelineMemory(loop);
    if (!r || !memory)
        return nullptr;
    FRAME_SCOPE frame;
    if (!(r->creationFlags & kCreateNoSpecialisation))
        SpecialiseRelation(r, 1);
    if (RELATION* d = r->FindDuplicate(nullptr))
        return ReinforceDuplicate(d);
    CONCEPT* link = CONCEPT::Cast(r->data.L);
    if (link && (link->conceptFlags & kConceptInheritanceLink) && r->data.fTruth > 0.0f)
        CONCEPT::MatchMembersWithParent(CONCEPT::Cast(r->data.S), CONCEPT::Cast(r->data.T));
    RefineSituationEnds(link, r);
    // The consequences may make, and post-process at once, a relation equal
    // to r, into which r then folds and is destroyed (its cell may already
    // hold another relation): the survivor is what the steps go on with.
    const RELATION_WATCH watch(r);
    InferRoleConsequences(r);
    if (!watch.Alive())
        return watch.Survivor();
    DetectMacroActions(r, 1);
    if (!watch.Alive())
        return watch.Survivor();
    if (POSTCREATION_STATE* state = loop->State())
        AnswerPendingQuestions(state, r);
    if (!watch.Alive())
        return watch.Survivor();
    if (r->creationFlags & kCreateTemporalPass)
        RunTemporalPass(r);
    if (!watch.Alive())
        return watch.Survivor();
    memory->stampCounter += 1;
    r->versionStamp = memory->stampCounter;
    return r;
}

void PostCreationEnd(POSTCREATION_LOOP* loop, TIME_BUDGET* budget)
{
    MEMORY* memory = PipelineMemory(loop);
    if (!memory || !budget)
        return;
    if (ACTIVITY_ROW_t* row = memory->activity.CurrentRow())
        row->values[AC_POST_CREATION] = static_cast<float>(TimeBudgetGetUsedRatio(budget));
}

INTERFACEABLE* ProcessAtCreation(MEMORY* memory, RELATION* relation, int32_t creationFlags)
{
    (void)creationFlags;
    if (!memory || !relation || !memory->postCreationLoop)
        return relation;
    const RELATION_WATCH watch(relation);
    RELATION* kept = PostCreationProcess(memory->postCreationLoop, relation);
    if (kept && memory->behaviourLoop)
        memory->behaviourLoop->Enqueue(kept, 1);
    // A relation folded away while it was processed is never answered.
    return kept || !watch.Alive() ? kept : relation;
}

RELATION* ReinforceDuplicate(RELATION* d)
{
    if (!d)
        return nullptr;
    CONCEPT* link = CONCEPT::Cast(d->data.L);
    if (!link || (link->conceptFlags & kConceptInheritanceLink))
        return d;
    RELATION* m = d->GetActionModel();
    MEMORY* memory = MemoryOf(d);
    CONCEPT* inherit = memory ? memory->GetAccessConcept(AX_inheriteAction) : nullptr;
    if (!m || !inherit)
        return d;
    const int32_t count = d->data.EndCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i == 1)
            continue;
        CONCEPT* end = CONCEPT::Cast(d->data.End(i));
        INTERFACEABLE* role = m->data.End(i);
        if (!end || !role)
            continue;
        const RELATION_DATA_t pattern(end, inherit, role, nullptr, 1.0f, 0);
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(end, &found, &pattern, nullptr, 0);
        if (!found.entry || !found.entry->relation)
            continue;
        if (INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(found.entry->relation)) {
            cluster->weight.level = static_cast<uint16_t>(cluster->weight.level + 1);
            cluster->weight.weight = std::max(0.0f, cluster->weight.weight + 1.0f);
            memory->stampCounter += 1;
        }
    }
    return d;
}

RELATION* AnswerPendingQuestions(POSTCREATION_STATE* state, RELATION* r)
{
    // Each turn takes a newer pending question than the one answered: the
    // answered one has a truth. An agreement of null truth leaves its
    // question pending and is no answer, so the chain always ends.
    RELATION* first = nullptr;
    MEMORY* memory = MemoryOf(r);
    while (state && r && memory && state->question) {
        RELATION* q = state->question;
        const bool agreementShape = r->data.IsTruthNull();
        int32_t agreement = 0;
        if (agreementShape || !RELATION::AnswerWith(q, r, &agreement, &state->pattern, state->generalisedEnd))
            return first;
        if (!first)
            first = q;
        if (agreement) {
            MEANING_PAIR said;
            if (CONCEPT* link = CONCEPT::Cast(r->data.L))
                FindUtteranceMeaning(link, &said, memory->GetUserConcept(), nullptr, nullptr);
            if (CONCEPT* sentence = said.element)
                if (CONCEPT* meaning = GetOrCreateRelationConcept(q, nullptr))
                    AddMeaning(sentence, meaning, 0);
        }
        CONCEPT* answer = GetOrCreateRelationConcept(agreement ? q : r, nullptr);
        if (answer)
            CompleteAskingAction(memory, q, answer);
        CONCEPT* owner = memory->GetOwnerConcept();
        RELATION* next = owner ? ListPendingQuestions(owner, memory->GetUserConcept()) : nullptr;
        if (!next || next == q) {
            state->question = next;
            return first;
        }
        TakeQuestion(state, next);
    }
    return first;
}
