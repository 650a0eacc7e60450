// The learning demo's understanding step (see learning_demo.h): the
// recogniser proposes the sentence's relation records, the user fills new
// ones by clicking the entries in order (subject, link, target, fourth end),
// removes or closes records, and " OK " writes them into the memory.
//
// An entry shows either a chosen meaning (the target of its relation
// <word, meanAction, meaning>) or a record slot of the understanding. A
// record's end may point at another record of the understanding (a relation
// nested in another): the pointer is the record's address, as the
// recogniser and TAL::RecordIndexOf have it.
//
// Index of this file:
// [SECTION] Records and entries
// [SECTION] The step
// [SECTION] The commit
#include "demos/learning_demo.h"

#include "core/log.h"
#include "demos/learning_demo_state.h"
#include "language/understanding/nlu_test_panels.h"
#include "language/understanding/nlu_test_records.h"
#include "language/understanding/understanding.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>

//-------------------------------------------------------------------------
// [SECTION] Records and entries
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kChosenEntryColour = 0x4D666666u;
constexpr uint32_t kStateResultSubElement = 5;
constexpr uint32_t kTargetSubElement = 2;
constexpr uint32_t kActionCategoryBit = 0x80;
constexpr uint32_t kInstanceConcept = 0x200;

INTERFACEABLE* RecordAsEnd(TAL::UNDERSTANDING* understanding, int32_t index)
{
    return reinterpret_cast<INTERFACEABLE*>(&understanding->records[index]);
}

// What the entry shows: the meaning, or the record slot's address.
INTERFACEABLE* EntryShows(LEARNING_DEMO_STATE* state, const LEARNING_ENTRY& entry)
{
    if (entry.record >= 0)
        return RecordAsEnd(&state->understanding, entry.record);
    return entry.meaning ? entry.meaning->data.T : nullptr;
}

// Ends are filled in the order S, L, T, P: the number set before the first
// free one.
int32_t EndsSet(const RELATION_DATA_t& record)
{
    int32_t n = 0;
    while (n < 4 && record.End(n))
        ++n;
    return n;
}

void SetEnd(RELATION_DATA_t* record, int32_t index, INTERFACEABLE* element)
{
    INTERFACEABLE** ends[4] = {&record->S, &record->L, &record->T, &record->P};
    if (index >= 0 && index < 4)
        *ends[index] = element;
}

void EmptyRecord(RELATION_DATA_t* record)
{
    *record = RELATION_DATA_t{};
}

// Record removed has gone (the later records moved down one slot): its
// entries go, the later slots' entries and every end pointing at a later
// record follow the move, and an end that pointed at the removed one is
// cleared.
void FollowRemovedRecord(LEARNING_DEMO_STATE* state, int32_t removed)
{
    TAL::UNDERSTANDING* understanding = &state->understanding;
    std::vector<LEARNING_ENTRY> kept;
    uint64_t chosen = 0;
    for (size_t j = 0; j < state->entries.size(); ++j) {
        LEARNING_ENTRY entry = state->entries[j];
        if (entry.record == removed)
            continue;
        if (entry.record > removed)
            entry.record -= 1;
        if (j < 64 && (state->chosenEntries >> j & 1) && kept.size() < 64)
            chosen |= uint64_t{1} << kept.size();
        kept.push_back(entry);
    }
    state->entries.swap(kept);
    state->chosenEntries = chosen;
    // The records' own ends: addresses one slot higher than they are now.
    const auto* first = reinterpret_cast<const char*>(understanding->records);
    for (int32_t i = 0; i < understanding->count; ++i)
        for (int32_t e = 0; e < 4; ++e) {
            INTERFACEABLE* end = understanding->records[i].End(e);
            const intptr_t offset = reinterpret_cast<const char*>(end) - first;
            const intptr_t size = sizeof(RELATION_DATA_t);
            if (offset < 0 || offset % size != 0 || offset / size > understanding->count)
                continue;
            const int32_t k = static_cast<int32_t>(offset / size);
            if (k == removed)
                SetEnd(&understanding->records[i], e, nullptr);
            else if (k > removed)
                SetEnd(&understanding->records[i], e, RecordAsEnd(understanding, k - 1));
        }
}

// A click on an entry showing e: e goes into the record being built (a new
// one when none is), which is closed once it has as many ends as its link's
// own relation.
void TakeEntry(LEARNING_DEMO_STATE* state, INTERFACEABLE* e)
{
    TAL::UNDERSTANDING* understanding = &state->understanding;
    if (state->building < 0) {
        if (understanding->count >= TAL::UNDERSTANDING::kRecordsMax) {
            LogPrintf("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo: no room for a relation record beyond %d\n",
                      TAL::UNDERSTANDING::kRecordsMax);
            return;
        }
        state->building = understanding->count++;
        EmptyRecord(&understanding->records[state->building]);
    }
    RELATION_DATA_t* record = &understanding->records[state->building];
    const int32_t set = EndsSet(*record);
    if (set >= 4)
        return;
    // A relation is nested as an end, never as the link: the link is a concept.
    if (set == 1 && TAL::RecordIndexOf(understanding, e) >= 0)
        return;
    SetEnd(record, set, e);
    if (set + 1 < 3 || !record->L)
        return;
    RELATION* linkRelation = RELATION::GetInterface(record->L);
    if (linkRelation && EndsSet(linkRelation->data) == set + 1) {
        state->entries.push_back(LEARNING_ENTRY{nullptr, state->building});
        state->building = -1;
    }
}

} // namespace

void ResetLearningUnderstanding(LEARNING_DEMO_STATE* state)
{
    TAL::UNDERSTANDING* understanding = &state->understanding;
    for (int32_t i = 0; i < TAL::UNDERSTANDING::kRecordsMax; ++i)
        EmptyRecord(&understanding->records[i]);
    understanding->count = 0;
    understanding->concepts.Free();
    state->building = -1;
    state->chosenEntries = 0;
    state->needsUnderstanding = true;
}

int32_t DrawRelationPatternList(MEMORYGUI_CONTEXT* context, TAL::UNDERSTANDING* understanding,
                                const RELATION_DATA_t* selected, bool editable, int32_t* removed)
{
    for (int32_t i = 0; i < understanding->count; ++i) {
        ImGui::PushID(i);
        const RELATION_DATA_t* record = &understanding->records[i];
        int32_t answer = DrawRelationPatternIds(context, record, understanding, selected, editable);
        // The record's own line draws " Done! " only without its remove
        // button: the record being built gets both here.
        if (answer == 0 && editable && record == selected) {
            ImGui::SameLine();
            if (ImGui::Button(" Done! "))
                answer = 1;
        }
        ImGui::PopID();
        if (answer != 0) {
            if (answer == -1 && removed)
                *removed = i;
            return answer;
        }
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] The step
//-------------------------------------------------------------------------

int32_t DrawUnderstandingStep(MEMORY* memory, MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state)
{
    TAL::UNDERSTANDING* understanding = &state->understanding;
    ImGui::TextUnformatted("Concepts :");
    if (state->needsUnderstanding) {
        state->needsUnderstanding = false;
        CONCEPT* speaker = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
        CONCEPT* listener = memory->ownerAccess ? CONCEPT::Cast(memory->ownerAccess->Get()) : nullptr;
        TAL::RecognizeUnderstanding(state->sentence, speaker, listener, understanding);
        for (int32_t k = 0; k < understanding->count; ++k)
            state->entries.push_back(LEARNING_ENTRY{nullptr, k});
    }
    for (size_t j = 0; j < state->entries.size(); ++j) {
        const LEARNING_ENTRY entry = state->entries[j];
        INTERFACEABLE* e = EntryShows(state, entry);
        if (!e)
            continue;
        ImGui::SameLine();
        ImGui::PushID(static_cast<int>(j));
        const bool chosen = j < 64 && (state->chosenEntries >> j & 1);
        if (chosen)
            ImGui::PushStyleColor(ImGuiCol_Button, kChosenEntryColour);
        char label[160];
        if (entry.record >= 0)
            std::snprintf(label, sizeof label, "%s(%p)",
                          UiText(INTERFACEABLE::GetName(understanding->records[entry.record].L)),
                          static_cast<void*>(e));
        else
            std::snprintf(label, sizeof label, "%s", UiText(INTERFACEABLE::GetName(e)));
        const bool pressed = ImGui::Button(label);
        if (chosen)
            ImGui::PopStyleColor();
        ImGui::PopID();
        if (pressed) {
            if (j < 64)
                state->chosenEntries |= uint64_t{1} << j;
            TakeEntry(state, e);
        }
    }
    ImGui::Separator();
    const RELATION_DATA_t* selected = state->building >= 0 ? &understanding->records[state->building] : nullptr;
    int32_t removed = -1;
    const int32_t answer = DrawRelationPatternList(context, understanding, selected, true, &removed);
    if (answer == -1 && removed >= 0)
        FollowRemovedRecord(state, removed);
    else if (answer == 1 && state->building >= 0)
        state->entries.push_back(LEARNING_ENTRY{nullptr, state->building});
    if (answer != 0)
        state->building = -1;
    ImGui::Separator();
    ImGui::TextUnformatted(UiText("Valider la compr\xE9hension ?"));
    ImGui::SameLine();
    if (!ImGui::Button(" OK "))
        return kLearningUnderstand;
    CommitLearningUnderstanding(memory, state);
    return kLearningNextSentence;
}

//-------------------------------------------------------------------------
// [SECTION] The commit
//-------------------------------------------------------------------------

namespace {

// The link made an action when it is not one: a state (Action) when it is a
// category whose target is a kind of the state's result, else a performed
// action.
void MakeLinkAnAction(MEMORY* memory, CONCEPT* link, INTERFACEABLE* target)
{
    if (link->conceptFlags & kConceptAction)
        return;
    CONCEPT* stateResult = nullptr;
    if (CONCEPT* stateAction = memory->GetAccessConcept(AX_stateAction))
        stateResult = CONCEPT::GetSubElement(stateAction, kStateResultSubElement, 1);
    CONCEPT* targetConcept = CONCEPT::Cast(target);
    const bool isState = (link->conceptFlags & kActionCategoryBit) && targetConcept && stateResult &&
                         CONCEPT::IsA(targetConcept, stateResult);
    CONCEPT* parent = memory->GetAccessConcept(isState ? AX_Action : AX_performAction);
    if (parent)
        CONCEPT::AddParent(link, parent, 1.0f, 0);
    memory->InstantiateAction(link, nullptr);
}

// True when an end still points at a record of the understanding (one that
// comes later, not created yet).
bool PointsAtRecord(const TAL::UNDERSTANDING* understanding, const RELATION_DATA_t& record)
{
    for (int32_t e = 0; e < 4; ++e)
        if (TAL::RecordIndexOf(understanding, record.End(e)) >= 0)
            return true;
    return false;
}

// The relation of record i, or null when it cannot be made.
RELATION* CreateRecordRelation(MEMORY* memory, TAL::UNDERSTANDING* understanding, int32_t i)
{
    RELATION_DATA_t& record = understanding->records[i];
    if (EndsSet(record) < 2)
        return nullptr;
    // A record nested in a later one, or with no concept as subject or
    // link, names nothing the memory could hold.
    const bool nested = PointsAtRecord(understanding, record);
    CONCEPT* subject = nested ? nullptr : CONCEPT::Cast(record.S);
    CONCEPT* link = nested ? nullptr : CONCEPT::Cast(record.L);
    if (!subject || !link) {
        LogPrintf("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo: relation record %d dropped\n", i);
        return nullptr;
    }
    MakeLinkAnAction(memory, link, record.T);
    INTERFACEABLE* target = record.T;
    if (!target) {
        if (CONCEPT* kind = CONCEPT::GetSubElement(link, kTargetSubElement, 0))
            target = memory->CreateConcept(kind, nullptr, kInstanceConcept, 1.0f);
    }
    return CONCEPT::CreateRelation(subject, link, target, record.P, 1.0f, 0);
}

} // namespace

void CommitLearningUnderstanding(MEMORY* memory, LEARNING_DEMO_STATE* state)
{
    TAL::UNDERSTANDING* understanding = &state->understanding;
    state->chosenEntries = 0;
    state->entries.clear();
    state->building = -1;
    for (int32_t i = 0; i < understanding->count; ++i) {
        if (RELATION* relation = CreateRecordRelation(memory, understanding, i)) {
            CONCEPT* made = GetOrCreateRelationConcept(relation, nullptr);
            if (state->sentenceConcept && made)
                AddMeaning(state->sentenceConcept, made, 0);
            INTERFACEABLE* self = RecordAsEnd(understanding, i);
            for (int32_t m = i + 1; m < understanding->count && made; ++m)
                for (int32_t e = 0; e < 4; ++e)
                    if (understanding->records[m].End(e) == self)
                        SetEnd(&understanding->records[m], e, made);
        }
        EmptyRecord(&understanding->records[i]);
    }
    ResetLearningUnderstanding(state);
}
