// The dialog tests' memory from the generated base dump.
#include "dialog_fixture.h"

#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"

namespace {

void LoadBaseDump(MEMORY* memory)
{
    MemoryLoadFrom(memory, BREVANTA_BASE_DUMP);
}

MEMORY_OPTIONS_t Options()
{
    MEMORY_OPTIONS_t options;
    // No update thread, no concept passes, not blocked (a block reason shows
    // what a test did), offline, no queueing, no audio, no viewer link.
    MakeMemoryOptions(&options, 0x7B);
    return options;
}

} // namespace

DIALOG_MEMORY::DIALOG_MEMORY(const char* name)
{
    InstallLexiconHooks();
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    GetMemoryServices().load = LoadBaseDump;
    memory = new MEMORY(name, Options());
    GetMemoryServices().load = saved;
    MEMORY_LOCK lock(memory);
    TAL::CreateDefaultModels(memory);
    agent = memory->GetOwnerConcept();
    user = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    if (!user) {
        user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "testUser", 0x200, 1.0f);
        // The user handle finds its concept through the concept's USER record.
        INTERFACEABLE::Attach(user, USER::Create(memory), 1);
        if (memory->userAccess)
            INTERFACEABLE::Attach(user, memory->userAccess, 1);
    }
}

DIALOG_MEMORY::~DIALOG_MEMORY()
{
    delete memory;
}

CONCEPT* DIALOG_MEMORY::Find(const char* name)
{
    return memory->FindConceptByName(name);
}

CONCEPT* DIALOG_MEMORY::Individual(const char* name)
{
    return memory->CreateConcept(memory->GetAccessConcept(AX_Actor), name, 0, 1.0f);
}

std::string NameOf(INTERFACEABLE* element)
{
    if (!element)
        return "-";
    const char* name = INTERFACEABLE::GetName(element);
    return name ? name : "?";
}
