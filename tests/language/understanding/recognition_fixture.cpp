// The recogniser's shared memory from the generated base dump.
#include "recognition_fixture.h"

#include "language/understanding/sentence_models.h"
#include "lexicon_fixture.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"

namespace {

void LoadBaseDump(MEMORY* memory)
{
    MemoryLoadFrom(memory, BaseDumpFile());
}

MEMORY_OPTIONS_t Options()
{
    MEMORY_OPTIONS_t options;
    // No update thread, no concept passes, blocked, offline, no queueing,
    // no audio, no viewer link.
    MakeMemoryOptions(&options, 0x7F);
    return options;
}

} // namespace

RECOGNITION_MEMORY& RecognitionMemory()
{
    static RECOGNITION_MEMORY shared = [] {
        RECOGNITION_MEMORY made;
        void (*saved)(MEMORY*) = GetMemoryServices().load;
        GetMemoryServices().load = LoadBaseDump;
        made.memory = new MEMORY("Recognition", Options());
        GetMemoryServices().load = saved;
        MEMORY_LOCK lock(made.memory);
        TAL::CreateDefaultModels(made.memory);
        made.listener = made.memory->GetOwnerConcept();
        made.speaker = made.memory->userAccess ? CONCEPT::Cast(made.memory->userAccess->Get()) : nullptr;
        if (!made.speaker)
            made.speaker = made.memory->CreateConcept(made.memory->GetAccessConcept(AX_person), "testUser", 0x200, 1.0f);
        return made;
    }();
    return shared;
}

std::string NameOf(INTERFACEABLE* element)
{
    if (!element)
        return "-";
    const char* name = INTERFACEABLE::GetName(element);
    return name ? name : "?";
}

std::string EndNames(const RELATION_DATA_t& record)
{
    return "<" + NameOf(record.S) + "," + NameOf(record.L) + "," + NameOf(record.T) + "," + NameOf(record.P) + ">";
}
