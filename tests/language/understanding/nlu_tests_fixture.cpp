// The regression tests' fixture (see nlu_tests_fixture.h).
#include "nlu_tests_fixture.h"

#include "base_memory.h"
#include "core/exe_path.h"
#include "language/understanding/nlu_tests_file.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/understanding.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Builds the memories the tests run on, stands in for the dialog layer and turns JSON text into
// loaded tests. While a TYPED_SENTENCES object lives, registered sentences go to RegisterTyped,
// which has each understood as the follow-up of the utterance kept here. LoadFixtureTests writes a
// temporary file, clears the loaded flag, points the reader at the file, and returns the table
// entries that the load added.
RELATION* g_previousUtterance = nullptr;
MEMORY* g_previousMemory = nullptr;

int32_t RegisterTyped(MEMORY* memory, const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    if (!memory || !speaker || !listener)
        return 0;
    // An utterance of another memory cannot be a predecessor here, so a change of memory starts a
    // new chain.
    if (memory != g_previousMemory)
        g_previousUtterance = nullptr;
    CONCEPT* sentence = memory->CreateConcept(memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    RELATION* utterance =
        CONCEPT::CreateRelation(speaker, GetUtteranceRelationType(memory), listener, sentence, 1.0f, 0);
    TAL::Understand(text, utterance, g_previousUtterance, sentence);
    // Stored after Understand has run; set earlier, the utterance would be passed as its own
    // predecessor.
    g_previousUtterance = utterance;
    g_previousMemory = memory;
    return 1;
}

} // namespace

std::unique_ptr<NLU_TESTS_MEMORY> MakeNluTestsMemory(const char* name)
{
    auto made = std::make_unique<NLU_TESTS_MEMORY>();
    made->memory = MakeBaseMemory(name);
    MEMORY* memory = made->memory.get();
    MEMORY_LOCK lock(memory);
    TAL::EnsureDefaultModels(memory);
    made->owner = memory->GetOwnerConcept();
    made->user = memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
    // A user already bound in the memory is kept; "testUser" is made just when there is none.
    if (!made->user) {
        made->user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "testUser", 0x200, 1.0f);
        // The user handle finds its concept through the concept's USER record.
        INTERFACEABLE::Attach(made->user, USER::Create(memory), 1);
        if (memory->userAccess)
            INTERFACEABLE::Attach(made->user, memory->userAccess, 1);
    }
    return made;
}

NLU_TESTS_MEMORY& SharedNluTestsMemory()
{
    // Built at the first call and kept until the process ends, so what one test adds is still
    // there for the next.
    static std::unique_ptr<NLU_TESTS_MEMORY> shared = MakeNluTestsMemory("NluTests");
    return *shared;
}

CONCEPT* SharedNluConcept(const char* name)
{
    return SharedNluTestsMemory().memory->FindConceptByName(name);
}

TYPED_SENTENCES::TYPED_SENTENCES()
    : saved_(reinterpret_cast<void*>(GetMemoryDialogServices().registerDialogEvent))
{
    GetMemoryDialogServices().registerDialogEvent = RegisterTyped;
}

TYPED_SENTENCES::~TYPED_SENTENCES()
{
    // The cast must name the exact type the pointer had before it was stored as void*.
    GetMemoryDialogServices().registerDialogEvent =
        reinterpret_cast<int32_t (*)(MEMORY*, const char*, CONCEPT*, CONCEPT*)>(saved_);
}

FIXTURE_FILE::FIXTURE_FILE(const std::string& name, const std::string& bytes)
{
    char dir[kExeDirectoryCapacity];
    GetExeDirectory(sizeof dir, dir);
    // The process number keeps parallel runs apart. Within one process, two live fixtures of the
    // same name would share one file, and the first destroyed would remove it.
    path = std::string(dir) + "/" + std::to_string(getpid()) + "_" + name;
    if (!bytes.empty()) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
}

FIXTURE_FILE::~FIXTURE_FILE()
{
    std::remove(path.c_str());
}

std::string FIXTURE_FILE::Read() const
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}

std::vector<TEST*> LoadFixtureTests(MEMORY* memory, const std::string& json)
{
    TABLE_ELEMENTS* table = GetTestTable(memory);
    const int32_t before = table ? table->count : 0;
    FIXTURE_FILE file("NLU_tests.json", json);
    TAL::ForgetLoadedTests();
    TAL::SetTestsFilePath(file.path.c_str());
    TAL::LoadTests(memory);
    TAL::SetTestsFilePath(nullptr);
    std::vector<TEST*> added;
    // Fetched again, as there may have been no table before the load. With 5 tests before and 7
    // after, entries 5 and 6 are returned.
    table = GetTestTable(memory);
    for (int32_t i = before; table && i < table->count; ++i)
        added.push_back(static_cast<TEST*>((*table)[i]));
    return added;
}
