// The dialog tests' memory from the generated base dump.
#include "dialog_fixture.h"

#include "../understanding/base_memory.h"

#include "language/understanding/sentence_models.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"

DIALOG_MEMORY::DIALOG_MEMORY(const char* name)
{
    memory = MakeBaseMemory(name).release();
    MEMORY_LOCK lock(memory);
    TAL::EnsureDefaultModels(memory);
    agent = memory->GetOwnerConcept();
    user = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    if (!user) {
        // Made as the program makes a user's concept: an individual person
        // (instance level 0, no child), whom "tu" can name.
        user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "testUser", 0, 1.0f);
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
