// Sentence registration: the three entry points and the frame of each call.
//
// Index of this file:
// [SECTION] Recogniser
// [SECTION] Relation notation
// [SECTION] Entry points
//
// A part of relation notation is built on the memory's bracket stack; its
// entry is popped once its relation is read, so the stack is as it was
// after every call.
#include "language/generation/sentence_registration.h"

#include "core/frame_allocator.h"
#include "core/log.h"
#include "language/generation/dialog_chain.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/understanding.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Recogniser
//-------------------------------------------------------------------------

namespace {

UNDERSTAND_FUNCTION g_understand = TAL::Understand;

} // namespace

UNDERSTAND_FUNCTION ExchangeUnderstandFunction(UNDERSTAND_FUNCTION function)
{
    UNDERSTAND_FUNCTION previous = g_understand;
    g_understand = function ? function : TAL::Understand;
    return previous;
}

//-------------------------------------------------------------------------
// [SECTION] Relation notation
//-------------------------------------------------------------------------

namespace {

// The first structure of the memory's table of negative weight, or null.
// (The sign test of the structure look-up lets a negative truth match the
// question's weight of 0.)
TAL::MODEL::STRUCTURE* FirstNegativeStructure(MEMORY* memory)
{
    TYPE_TABLE* table = memory->GetTableFor(g_TalModelStructureType);
    for (int32_t i = 0; table && i < table->elements.count; ++i)
        if (auto* structure = static_cast<TAL::MODEL::STRUCTURE*>(table->elements[i]); structure && structure->truth < 0.0f)
            return structure;
    return nullptr;
}

// Builds one part: its meaning and its illocution relation. Nothing when it
// does not parse.
void RegisterRelationPart(MEMORY* memory, const char* part, CONCEPT* sentence, CONCEPT* speaker, CONCEPT* listener)
{
    const int32_t depth = memory->io.BracketCount();
    RELATION* relation = nullptr;
    if (memory->CreateRelationFromText(part))
        if (BRACKET_ENTRY* top = memory->GetTopBracket())
            relation = top->relation;
    // Left on the stack, the entry would grow it with every input.
    while (memory->io.BracketCount() > depth)
        memory->PopBracket();
    CONCEPT* meant = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (!meant)
        return;
    AddMeaning(sentence, meant, 0);
    // The structure of the truth's sign: a negated statement takes a
    // structure of negative weight when the memory has one. With none, it is
    // still a statement: the structure of the positive truth, not the first
    // structure of the table (a question).
    const float truth = relation->GetTruth();
    TAL::MODEL::STRUCTURE* structure = truth < 0.0f ? FirstNegativeStructure(memory) : nullptr;
    if (!structure)
        structure = TAL::FindStructureByTruth(memory, truth < 0.0f ? -truth : truth);
    CONCEPT* act = TAL::StructureConcept(structure);
    if (act)
        CONCEPT::CreateRelation(speaker, act, listener, meant, 1.0f, 0);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Entry points
//-------------------------------------------------------------------------

CONCEPT* RegisterDialogEventTAL(const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    MEMORY* memory = speaker ? INTERFACEABLE::GetMemory(speaker) : nullptr;
    if (!memory || !text)
        return nullptr;
    LogPrintf("RegisterDialogEventTAL : %s\n", text);
    CONCEPT* sentence = MakeSentenceConcept(memory, text);
    return RegisterSentence_INTERNAL(speaker, listener, sentence, text, 1);
}

CONCEPT* RegisterRelationSentence(const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    MEMORY* memory = speaker ? INTERFACEABLE::GetMemory(speaker) : nullptr;
    if (!memory || !text)
        return nullptr;
    CONCEPT* sentence = MakeSentenceConcept(memory, text);
    const char* start = text;
    for (;;) {
        const char* slash = std::strchr(start, '/');
        const size_t length = slash ? static_cast<size_t>(slash - start) : std::strlen(start);
        if (length > static_cast<size_t>(kRelationPartMax)) {
            LogPrintf("RegisterRelationSentence : part of %zu characters refused (at most %d)\n", length,
                      kRelationPartMax);
        } else if (sentence) {
            char part[kRelationPartMax + 1];
            std::memcpy(part, start, length);
            part[length] = '\0';
            RegisterRelationPart(memory, part, sentence, speaker, listener);
        }
        if (!slash)
            break;
        start = slash + 1;
    }
    return RegisterSentence_INTERNAL(speaker, listener, sentence, text, 0);
}

CONCEPT* RegisterSentence_INTERNAL(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence, const char* text,
                                   int32_t understand)
{
    MEMORY* memory = speaker ? INTERFACEABLE::GetMemory(speaker) : nullptr;
    if (!memory)
        return nullptr;
    FRAME_SCOPE frame;
    memory->SetBlockReason(2, "RegisterSentence_INTERNAL");
    CONCEPT* previous = nullptr;
    CONCEPT* utterance = CreateUtteranceRelation(speaker, listener, sentence, &previous);
    // The utterance relation and U are two faces of one element.
    RELATION* relation = utterance ? RELATION::GetInterface(utterance) : nullptr;
    if (relation)
        memory->activity.AddEvent(AE_SENSOR_INPUTS, relation, relation->GetTruth());
    if (understand == 1 && relation)
        g_understand(text, relation, previous ? RELATION::GetInterface(previous) : nullptr, sentence);
    SetUtteranceText(utterance, text);
    return utterance;
}
