// The recogniser's shared memory from the generated base dump.
#include "recognition_fixture.h"

#include "base_memory.h"
#include "language/understanding/sentence_models.h"
#include "lexicon_fixture.h"
#include "core/crc32.h"
#include "language/understanding/tokenizer.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"

namespace {

MEMORY_OPTIONS_t Options()
{
    MEMORY_OPTIONS_t options;
    // No update thread, no concept passes, blocked, offline, no queueing,
    // no audio, no viewer link.
    MakeMemoryOptions(&options, 0x7F);
    return options;
}

void MakeRecognitionMemory(RECOGNITION_MEMORY* made, const char* name, uint32_t userFlags)
{
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    GetMemoryServices().load = LoadGeneratedBaseDump;
    made->memory = new MEMORY(name, Options());
    GetMemoryServices().load = saved;
    MEMORY_LOCK lock(made->memory);
    TAL::EnsureDefaultModels(made->memory);
    made->listener = made->memory->GetOwnerConcept();
    made->speaker = made->memory->userAccess ? CONCEPT::Cast(made->memory->userAccess->Get()) : nullptr;
    if (!made->speaker)
        made->speaker = made->memory->CreateConcept(made->memory->GetAccessConcept(AX_person), "testUser", userFlags, 1.0f);
}

} // namespace

RECOGNITION_MEMORY& RecognitionMemory()
{
    static RECOGNITION_MEMORY shared = [] {
        RECOGNITION_MEMORY made;
        MakeRecognitionMemory(&made, "Recognition", 0x200);
        return made;
    }();
    return shared;
}

FRESH_RECOGNITION_MEMORY::FRESH_RECOGNITION_MEMORY(const char* name)
{
    // The user made as the program makes one: an individual person
    // (instance level 0, no child), whom "tu" and "te" can name.
    MakeRecognitionMemory(this, name, 0);
}

FRESH_RECOGNITION_MEMORY::~FRESH_RECOGNITION_MEMORY()
{
    delete memory;
}

std::string ElementName(INTERFACEABLE* element)
{
    if (!element)
        return "-";
    const char* name = INTERFACEABLE::GetName(element);
    return name ? name : "?";
}

std::string EndNames(const RELATION_DATA_t& record)
{
    return "<" + ElementName(record.S) + "," + ElementName(record.L) + "," + ElementName(record.T) + "," + ElementName(record.P) + ">";
}

HAND_SENTENCE::HAND_SENTENCE(CONCEPT* group) : m(RecognitionMemory()), r(m.speaker, m.listener, "", nullptr, group) {}

bool HAND_SENTENCE::Add(const char* text)
{
    // The word as the tokeniser makes it (a conjugated form analysed).
    TAL::WORD_SEQUENCE one;
    TAL::Tokenize(m.memory, text, &one, 1);
    if (one.Count() != 1 || !one.words[0])
        return false;
    r.words.Push(one.words[0], one.masks[0]);
    TAL::ELEMENT_INFO* element = r.elements.Push();
    *element = TAL::ELEMENT_INFO{};
    TAL::AnalyseElement(element, one.words[0], one.masks[0]);
    if (element->flags & TAL::ELEM_QUESTION_WORD)
        r.questionWords.Set(r.WordCount() - 1);
    return true;
}

TAL::CANDIDATE HAND_SENTENCE::Candidate()
{
    TYPE_TABLE* models = m.memory->GetTableFor(g_TalModelType);
    TAL::CANDIDATE c;
    c.Init(static_cast<TAL::MODEL*>(models->elements[0]), &r);
    return c;
}
