// A question typed to the agent, on the generated base dump with the
// sentence models and the shipped cue model's answers: the agent searches its
// memory and says the answer to the user, "Oui.", "Non." or "Je ne sais
// pas.", in a saying whose sentence means the answer found. Once with the
// models and answers given by the test itself, once with a memory made as
// the agent tool makes its own: loaded by the program's load, then readied by
// the speech set-up with audio off (the cue model file beside the test
// program, as beside the program).
#include "../language/understanding/base_memory.h"
#include "language/generation/hardcoded_phrases.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/structure/sentence_model.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_output.h"
#include "memory/model/memory_speech.h"
#include "memory/model/relation.h"
#include "services/speech/cue_model.h"
#include "services/speech/listening_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Updates until the answer is said, at most: each runs within its real-time
// budget, so a loaded machine may need more of them than a quiet one (a few).
constexpr int32_t kAskedUpdates = 200;

// Where the agent tool's load reads its dump: the generated base dump, or a
// dump the test wrote.
std::string g_agentToolDumpPath = BREVANTA_BASE_DUMP;

void LoadAsTheProgramLoads(MEMORY* memory)
{
    MemoryLoadAt(memory, g_agentToolDumpPath.c_str());
}

// The agent tool's memory: built (and loaded by the program's own load, which
// also makes the user of the user key), then readied for language by the
// speech set-up; no update thread, no service, no audio.
std::unique_ptr<MEMORY> MakeAgentToolMemory(const char* name, int32_t* startedLoop)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory(name, LoadAsTheProgramLoads);
    *startedLoop = StartListeningLoop(memory.get());
    return memory;
}

int32_t CountOfType(MEMORY* memory, TYPE_DESC* type)
{
    TYPE_TABLE* table = type ? memory->GetTableFor(type) : nullptr;
    return table ? table->elements.count : -1;
}

enum class ASKED_ROAD { kTestSetUp, kAgentToolStartUp };

struct AskedAgent {
    int32_t startedLoop = -1;
    std::unique_ptr<MEMORY> memory;
    MEMORY_LOCK lock;
    CONCEPT* owner = nullptr;
    CONCEPT* user = nullptr;

    explicit AskedAgent(ASKED_ROAD road = ASKED_ROAD::kTestSetUp)
        : memory(road == ASKED_ROAD::kTestSetUp ? MakeBaseMemory("AskedAgent")
                                                : MakeAgentToolMemory("AskedAgentTool", &startedLoop)),
          lock(memory.get()), owner(memory->GetOwnerConcept())
    {
        if (road == ASKED_ROAD::kAgentToolStartUp) {
            user = memory->userAccess ? CONCEPT::GetInterface(memory->userAccess->Get()) : nullptr;
            return;
        }
        // The user the program makes at load, and what the program's
        // recogniser and listening loop give the memory: sentence models
        // and the agent's fixed answers.
        USER* element = CreateUserElement(memory.get(), "Guest", 0x5EED);
        user = element ? CONCEPT::GetInterface(element) : nullptr;
        if (user && memory->userAccess)
            INTERFACEABLE::Attach(user, memory->userAccess, 1);
        TAL::EnsureDefaultModels(memory.get());
        LoadCueModel(memory.get(), BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
    }

    // The memory's outputs after each update until one appears.
    std::vector<std::string> AskAndWait(const char* question)
    {
        memory->options |= kMemoryOptionPipeline;
        EXPECT_NE(memory->InputText(question), 0) << question;
        std::vector<std::string> said;
        for (int32_t i = 0; i < kAskedUpdates && said.empty(); ++i) {
            memory->Update();
            for (STRING* text : memory->io.outputs)
                said.push_back(text ? text->c_str() : "");
        }
        return said;
    }

    // The owner's sayings of an answer that were performed: its relations of
    // a kind of sayAnswerAction, no longer running, whose sentence means a
    // relation (the answer the saying says, as its own utterance).
    int32_t AnswersSaid()
    {
        CONCEPT* sayAnswer = memory->FindConceptByName("sayAnswerAction");
        // A relation is met once for each end the owner holds in it.
        std::set<RELATION*> said;
        for (COMPLETE_RELATION* e : owner->relationEnds) {
            if (!e || !e->relation)
                break;
            const RELATION_DATA_t& d = e->relation->data;
            if (d.S != owner || !sayAnswer || !CONCEPT::ElementIsA(d.L, sayAnswer) || (d.flags & 0x80))
                continue;
            CONCEPT* meaning = GetBestMeaning(CONCEPT::Cast(d.P));
            if (meaning && RELATION::GetInterface(meaning))
                said.insert(e->relation);
        }
        return static_cast<int32_t>(said.size());
    }
};

const struct {
    const char* name;
    bool held;
    float truth;
    const char* answer;
} kAskedCases[] = {
    {"the statement is held", true, 1.0f, "Oui."},
    {"its negation is held", true, -1.0f, "Non."},
    {"neither is held", false, 0.0f, "Je ne sais pas."},
};

void AskPierreEatsTheApple(ASKED_ROAD road)
{
    for (const auto& c : kAskedCases) {
        AskedAgent f(road);
        ASSERT_NE(f.owner, nullptr) << c.name;
        ASSERT_NE(f.user, nullptr) << c.name;
        CONCEPT* pierre = f.memory->FindConceptByName("personPierre");
        CONCEPT* eat = f.memory->FindConceptByName("eatAction");
        CONCEPT* apple = f.memory->FindConceptByName("apple");
        ASSERT_TRUE(pierre && eat && apple) << c.name;
        if (c.held) {
            ASSERT_NE(CONCEPT::CreateRelation(pierre, eat, apple, nullptr, c.truth, 0), nullptr) << c.name;
        }
        const int32_t before = f.AnswersSaid();
        const std::vector<std::string> said = f.AskAndWait("<personPierre, eatAction, apple, #NULL, 0>");
        EXPECT_EQ(said, std::vector<std::string>{c.answer}) << c.name;
        EXPECT_EQ(f.AnswersSaid(), before + 1) << c.name << ": said by the agent's saying of the answer";
    }
}

TEST(AskedQuestion, TheAgentSaysWhatItsMemoryHolds)
{
    AskPierreEatsTheApple(ASKED_ROAD::kTestSetUp);
}

TEST(AskedQuestion, TheAgentToolsOwnStartUpReadiesTheMemoryForTheQuestion)
{
    {
        AskedAgent f(ASKED_ROAD::kAgentToolStartUp);
        EXPECT_EQ(f.startedLoop, 0) << "audio off: no listening thread";
        EXPECT_EQ(GetMemorySpeech(f.memory.get(), false), nullptr) << "no recorder";
        EXPECT_EQ(CountOfType(f.memory.get(), g_TalModelStructureType), 3) << "the built-in structures, once";
        EXPECT_GT(CountOfType(f.memory.get(), g_NlgHardcodeType), 0) << "the cue model's answers beside the program";
    }
    AskPierreEatsTheApple(ASKED_ROAD::kAgentToolStartUp);
}

TEST(AskedQuestion, AMemoryReloadedFromItsOwnDumpGetsItsModelsOnce)
{
    AskedAgent first(ASKED_ROAD::kAgentToolStartUp);
    const int32_t structures = CountOfType(first.memory.get(), g_TalModelStructureType);
    const int32_t models = CountOfType(first.memory.get(), g_TalModelType);
    const int32_t phrases = CountOfType(first.memory.get(), g_NlgHardcodeType);
    ASSERT_GT(phrases, 0);
    // A blocked memory keeps its dump locally.
    first.memory->SetBlockReason(2, "test");
    const std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("asked_agent_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".json");
    ASSERT_NE(MemorySaveTo(first.memory.get(), dump.c_str(), 1, 0), 0);
    g_agentToolDumpPath = dump.string();
    {
        AskedAgent again(ASKED_ROAD::kAgentToolStartUp);
        EXPECT_EQ(CountOfType(again.memory.get(), g_TalModelStructureType), structures);
        EXPECT_EQ(CountOfType(again.memory.get(), g_TalModelType), models);
        EXPECT_EQ(CountOfType(again.memory.get(), g_NlgHardcodeType), phrases);
    }
    g_agentToolDumpPath = BREVANTA_BASE_DUMP;
    std::filesystem::remove(dump);
}

} // namespace
