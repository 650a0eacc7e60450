// Macro-actions completed by the relations of their sub-actions.
#include "behaviour/macro_actions.h"

#include "memory/engine/relation_instantiation.h"
#include "memory/engine/structure/action_chain.h"
#include "memory/model/element_memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <algorithm>
#include <vector>

namespace {

// A situation relation inherited with this record flag is not the
// macro-action's own sub-action.
constexpr uint32_t kRecordSkippedByWalks = 0x20;

const RELATION_DATA_t* CurrentRecord(RITER* iterator, COMPLETE_RELATION* entry)
{
    const RELATION_DATA_t* view = iterator->GetCurrentView();
    return view ? view : &entry->relation->data;
}

// The roles of a model relation, as the instantiation reads them.
void RolesOf(const RELATION_DATA_t& model, INTERFACEABLE* roles[4])
{
    for (int32_t i = 0; i < 4; ++i)
        roles[i] = model.End(i);
}

// The sub-action relations of m that hold for r's participants, and whether
// they complete m: every situation relation's power counted once as
// expected, and once more as found for each matching relation.
bool CollectSubActions(RELATION* r, CONCEPT* m, std::vector<RELATION*>* found)
{
    float expected = 0.0f;
    float matched = 0.0f;
    RITER it(m, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (;;) {
        RELATION_PAIR step;
        NextSituationAction(m, &step, &it, 0);
        if (!step.entry || !step.entry->relation)
            break;
        const RELATION_DATA_t* record = CurrentRecord(&it, step.entry);
        if (it.IsInherited() && (record->flags & kRecordSkippedByWalks))
            continue;
        CONCEPT* sub = step.element;
        RELATION* subModel = sub ? CONCEPT::GetDefiningRelation(sub) : nullptr;
        const float weight = step.entry->relation->data.GetPower();
        expected += weight;
        if (!subModel)
            continue;
        INTERFACEABLE* roles[4];
        RolesOf(subModel->data, roles);
        RELATION_DATA_t pattern;
        RELATION_DATA_t::FindMatching(&pattern, &r->data, roles, kMatchStored, nullptr, 0, kRoleThreshold);
        if (pattern.EndCount() != subModel->data.EndCount() || pattern.Equals(subModel->data))
            continue;
        CONCEPT* subject = CONCEPT::Cast(pattern.S);
        CONCEPT* link = CONCEPT::Cast(pattern.L);
        if (!subject || !link)
            continue;
        RITER byLink(subject, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        byLink.SetLinkFilter(link, 0xFF);
        for (;;) {
            RELATION_PAIR hit;
            CONCEPT::SearchRelations(subject, &hit, &pattern, &byLink, 0);
            if (!hit.entry || !hit.entry->relation)
                break;
            RELATION* q = hit.entry->relation;
            if (q == subModel || IsPartOfDetectedMacroAction(CONCEPT::Cast(q->data.L), m))
                continue;
            matched += weight;
            if (std::find(found->begin(), found->end(), q) == found->end())
                found->push_back(q);
        }
    }
    // Exact: both sums add the same powers in the same order when complete.
    return matched == expected && found->size() > 1;
}

} // namespace

bool IsPartOfDetectedMacroAction(CONCEPT* x, CONCEPT* m)
{
    CONCEPT* situation = Handle(x, AX_situationAction);
    if (!x || !m || !situation)
        return false;
    // The pattern <m, situationAction, x>: searched from x's side.
    RELATION_PAIR found;
    RELATION_DATA_t pattern(m, situation, x, nullptr, 1.0f, 0);
    RITER it(x, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    it.SetLinkFilter(situation, 0xFF);
    CONCEPT::SearchRelations(x, &found, &pattern, &it, 0);
    if (!found.entry || !found.entry->relation)
        return false;
    return CurrentRecord(&it, found.entry)->S != m;
}

CONCEPT* DetectMacroActions(RELATION* r, int create)
{
    if (!r)
        return nullptr;
    CONCEPT* link = CONCEPT::Cast(r->data.L);
    CONCEPT* situation = Handle(r, AX_situationAction);
    CONCEPT* subRole = situation ? CONCEPT::GetSubElement(situation, 2, 0) : nullptr;
    if (!link || !subRole || !CONCEPT::IsA(link, subRole))
        return nullptr;
    const bool reified = CONCEPT::Cast(r) != nullptr;
    // The macro-action candidates: the actions whose situation holds the
    // link (for a reified relation, those its link inherits from its kinds).
    std::vector<CONCEPT*> candidates;
    {
        RITER it(link, reified ? &RITER_FILTERS[3] : &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (;;) {
            RELATION_PAIR step;
            NextActionInSituation(link, &step, &it);
            if (!step.entry || !step.entry->relation)
                break;
            if (reified && !it.IsInherited())
                continue;
            if (step.element && std::find(candidates.begin(), candidates.end(), step.element) == candidates.end())
                candidates.push_back(step.element);
        }
    }
    for (CONCEPT* m : candidates) {
        if (reified && IsPartOfDetectedMacroAction(link, m))
            continue;
        std::vector<RELATION*> found;
        if (!CollectSubActions(r, m, &found))
            continue;
        if (!create)
            return m;
        RELATION* model = CONCEPT::GetDefiningRelation(m);
        if (!model)
            return nullptr;
        INTERFACEABLE* roles[4];
        RolesOf(model->data, roles);
        RELATION_DATA_t record;
        RELATION* instance = RELATION_DATA_t::FindMatching(&record, &r->data, roles, kMatchStored, nullptr,
                                                           kInstantiateUnknown, kRoleThreshold);
        if (!instance)
            instance = record.CreateRelation(0, record.fTruth);
        CONCEPT* instanceConcept = instance ? GetOrCreateRelationConcept(instance, nullptr) : nullptr;
        if (!instanceConcept)
            return nullptr;
        for (RELATION* q : found)
            if (CONCEPT* sub = GetOrCreateRelationConcept(q, nullptr))
                AddSituation(instanceConcept, sub, 1.0f, 0);
        return instanceConcept;
    }
    return nullptr;
}
