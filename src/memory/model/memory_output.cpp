// The memory's output list, its bracket stack (relation notation turned into
// relations through parsed patterns) and the least forms of the dialog
// services that MEMORY::Output and MEMORY::InputText hand their work to.
//
// Index of this file:
// [SECTION] Conversation state
// [SECTION] Output list
// [SECTION] Bracket stack
// [SECTION] Dialog services
// [SECTION] Deferred-change hooks
//
// Everything here runs under the memory lock held by the caller.
#include "memory/model/memory_output.h"

#include "core/log.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation_face.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

//-------------------------------------------------------------------------
// [SECTION] Conversation state
//-------------------------------------------------------------------------

MEMORY_IO_STATE::~MEMORY_IO_STATE()
{
    ClearOutputs();
    ClearBrackets();
    delete brackets;
    if (scenarioPlayer && releaseScenarioPlayer)
        releaseScenarioPlayer(scenarioPlayer);
}

void MEMORY_IO_STATE::ClearOutputs()
{
    for (STRING* text : outputs)
        delete text;
    outputs.count = 0;
}

void MEMORY_IO_STATE::ClearBrackets()
{
    if (!brackets)
        return;
    for (BRACKET_ENTRY& entry : *brackets)
        entry.Clear();
    brackets->count = 0;
}

int32_t MEMORY_IO_STATE::BracketCount() const
{
    return brackets ? brackets->count : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Output list
//-------------------------------------------------------------------------

void MEMORY::Output(const char* text, RELATION* relation)
{
    if (!text)
        return;
    if (!relation) {
        MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
        CONCEPT* speaker = GetOwnerConcept();
        CONCEPT* listener = userAccess ? CONCEPT::GetInterface(userAccess->Get()) : nullptr;
        CONCEPT* sentence = services.makeSentenceConcept ? services.makeSentenceConcept(this, text)
                                                         : MakeLeastSentenceConcept(this, text);
        relation = services.createUtteranceRelation ? services.createUtteranceRelation(speaker, listener, sentence)
                                                    : CreateLeastUtteranceRelation(speaker, listener, sentence);
        if (relation && services.setUtteranceText)
            services.setUtteranceText(relation, text);
    }
    // The utterance is kept even when no relation could be made for it (no
    // owner or user yet): an agent's answer must not be lost on the way.
    STRING* copy = new (std::nothrow) STRING();
    if (!copy)
        return;
    copy->Assign(text, -1);
    *io.outputs.Push() = copy;
    LogPrintf("MEMORY::Output::%s\n", text);
}

//-------------------------------------------------------------------------
// [SECTION] Bracket stack
//-------------------------------------------------------------------------

BRACKET_ENTRY* MEMORY::GetTopBracket()
{
    DYN_ARRAY<BRACKET_ENTRY>* stack = io.brackets;
    return stack && stack->count > 0 ? &(*stack)[stack->count - 1] : nullptr;
}

void MEMORY::PopBracket()
{
    if (BRACKET_ENTRY* top = GetTopBracket()) {
        top->Clear();
        --io.brackets->count;
    }
}

int32_t MEMORY::CreateRelationFromText(const char* text)
{
    if (!text)
        return 0;
    if (!io.brackets) {
        io.brackets = new (std::nothrow) DYN_ARRAY<BRACKET_ENTRY>();
        if (!io.brackets)
            return 0;
    }
    BRACKET_ENTRY* entry = io.brackets->Push();
    // A fresh slot holds whatever the stack's storage held: Parse gives the
    // entry's pattern back first, so it must start empty.
    std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    if (!entry->Parse(this, text)) {
        PopBracket();
        return 0;
    }
    return BRACKET::Build(entry, this);
}

int32_t MEMORY::CreateRelationFromBracket(const BRACKET_ENTRY* entry)
{
    if (!entry)
        return 0;
    // The entry may lie in this very stack, which the push can move: its
    // text is copied first.
    char text[kBracketTextMax + 1];
    std::memcpy(text, entry->text, sizeof text);
    text[kBracketTextMax] = '\0';
    return CreateRelationFromText(text);
}

int32_t BRACKET::Build(BRACKET_ENTRY* entry, MEMORY* memory)
{
    if (!entry)
        return 0;
    entry->buildTime = static_cast<int64_t>(std::time(nullptr));
    if (entry->queryFlag)
        return 0;
    RELATION* relation = BuildRelation(entry->bracket);
    if (!relation) {
        // Only an entry on top of the stack is popped: popping another one
        // would discard an entry that had nothing to do with this build.
        if (memory && memory->GetTopBracket() == entry)
            memory->PopBracket();
        return 0;
    }
    GetOrCreateRelationConcept(relation, nullptr);
    entry->relation = relation;
    return 1;
}

RELATION* BRACKET::BuildRelation(const BRACKET* pattern)
{
    if (!pattern)
        return nullptr;
    INTERFACEABLE* ends[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int32_t slot = 0; slot < 4; ++slot) {
        if (pattern->nestedMask & (1u << slot)) {
            RELATION* nested = BuildRelation(pattern->GetNested(slot));
            ends[slot] = nested ? GetOrCreateRelationConcept(nested, nullptr) : nullptr;
        } else {
            ends[slot] = pattern->GetConcept(slot);
        }
    }
    CONCEPT* subject = CONCEPT::Cast(ends[0]);
    if (!subject || !ends[1] || !ends[2])
        return nullptr;
    return CONCEPT::CreateRelation(subject, ends[1], ends[2], ends[3], pattern->truth, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Dialog services
//-------------------------------------------------------------------------

MEMORY_DIALOG_SERVICES_t& GetMemoryDialogServices()
{
    static MEMORY_DIALOG_SERVICES_t services;
    return services;
}

CONCEPT* MakeLeastSentenceConcept(MEMORY* memory, const char* text)
{
    if (!memory || !text)
        return nullptr;
    // Longer texts share the concept of their first characters: a sentence
    // concept names the sentence, it does not hold it.
    char name[1024];
    std::snprintf(name, sizeof name, "S:'%s'", text);
    if (CONCEPT* found = memory->FindConceptByName(name))
        return found;
    return memory->CreateConcept(nullptr, name, 0, 1.0f);
}

RELATION* CreateLeastUtteranceRelation(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence)
{
    if (!speaker || !listener || !sentence)
        return nullptr;
    return CONCEPT::CreateRelation(speaker, sentence, listener, nullptr, 1.0f, 0);
}

int32_t RegisterLeastDialogEvent(MEMORY* memory, const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
    CONCEPT* sentence = services.makeSentenceConcept ? services.makeSentenceConcept(memory, text)
                                                     : MakeLeastSentenceConcept(memory, text);
    RELATION* relation = services.createUtteranceRelation ? services.createUtteranceRelation(speaker, listener, sentence)
                                                          : CreateLeastUtteranceRelation(speaker, listener, sentence);
    return relation ? 1 : 0;
}

bool IsRelationNotation(const char* text)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    return *text == '<';
}

//-------------------------------------------------------------------------
// [SECTION] Deferred-change hooks
//-------------------------------------------------------------------------

void CallChangeBeginHook(MEMORY* memory, int32_t end)
{
    if (!memory || !memory->io.changeBeginHook)
        return;
    int32_t word = end == -1 ? memory->deferredChanges.count
                             : static_cast<int32_t>(memory->internalFlags & kMemoryNoLock);
    memory->io.changeBeginHook(memory, word);
}

void CallChangeEndHook(MEMORY* memory)
{
    if (memory && memory->io.changeEndHook)
        memory->io.changeEndHook(memory);
}

namespace {

// Exchanges the storage and counts of two arrays.
void SwapArrays(END_LIST& a, END_LIST& b)
{
    std::swap(a.count, b.count);
    std::swap(a.capacity, b.capacity);
    std::swap(a.data, b.data);
}

// Gives storage back to the memory for the next change; a hook that flushed
// again in between may have left storage there already, and one block is
// enough.
void KeepViewStorage(MEMORY* memory, END_LIST& storage)
{
    if (memory->io.changeView.capacity < storage.capacity)
        SwapArrays(memory->io.changeView, storage);
    storage.Free();
}

// Fills view with the concept's array as it was before the change took the
// entry from previousRank up to its rank now (found below previousRank).
void BuildOrderBefore(END_LIST& view, const END_LIST& ends,
                      COMPLETE_RELATION* entry, int32_t previousRank)
{
    view.count = 0;
    view.EnsureCapacity(ends.count);
    if (ends.count > 0)
        std::memcpy(static_cast<void*>(view.data), ends.data, sizeof(END_RECORD_REF) * static_cast<size_t>(ends.count));
    view.count = ends.count;
    if (previousRank <= 0 || previousRank >= view.count)
        return;
    int32_t now = previousRank;
    while (now >= 0 && view[now] != entry)
        --now;
    if (now < 0)
        return;
    for (int32_t k = now; k < previousRank; ++k)
        view[k] = view[k + 1];
    view[previousRank] = entry;
}

// Whether the hook left the view as it was built: the same storage and count
// and the moved entry back in its place. (A hook that adds or removes an end
// changes the count; the reactivation monitor, the hook the program installs,
// only reads.)
bool IsOrderBefore(const END_LIST& view, const END_RECORD_REF* built, int32_t count,
                   COMPLETE_RELATION* entry, int32_t previousRank)
{
    if (view.data != built || view.count != count)
        return false;
    return previousRank < 0 || previousRank >= count || view[previousRank] == entry;
}

// The hook changed the concept's ends in the view: its changes stay, and the
// change's move is made again on them.
void RedoMove(END_LIST& ends, COMPLETE_RELATION* entry, int32_t rank)
{
    const int32_t at = ends.IndexOf(entry);
    if (at > rank && rank >= 0) {
        for (int32_t k = at; k > rank; --k)
            ends[k] = ends[k - 1];
        ends[rank] = entry;
    }
    for (int32_t k = 0; k < ends.count; ++k)
        if (ends[k])
            ends[k]->SetPosition(k);
}

} // namespace

void FinishRelationChange(MEMORY* memory, const RELATION_CHANGE_t& change, int32_t previousRank)
{
    COMPLETE_RELATION* entry = change.entry;
    if (!memory || !entry || !entry->relation)
        return;
    CONCEPT* node = CONCEPT::Cast(entry->relation->data.End(entry->EndIndex()));
    if (change.notify && memory->reactivationCallback) {
        RELATION_CHANGE_t copy = change;
        if (node) {
            // The view takes the storage kept by the memory, so that a hook
            // that flushes again builds its own.
            END_LIST view;
            SwapArrays(view, memory->io.changeView);
            BuildOrderBefore(view, node->relationEnds, entry, previousRank);
            END_RECORD_REF* shown = view.data;
            SwapArrays(view, node->relationEnds);
            memory->reactivationCallback(entry, &copy);
            // The concept's own array comes back, unless the hook changed the
            // concept's ends: those changes live in the view, which then
            // stays (giving the old array back would lose added entries and
            // keep removed ones).
            if (IsOrderBefore(node->relationEnds, shown, view.count, entry, previousRank)) {
                SwapArrays(view, node->relationEnds);
            } else {
                RedoMove(node->relationEnds, entry, view.IndexOf(entry));
                CONCEPT::NoteRecordsReordered(node);
            }
            KeepViewStorage(memory, view);
        } else {
            memory->reactivationCallback(entry, &copy);
        }
    }
    if (node)
        CONCEPT::RecomputeEnergies(node);
}
