// A question typed to the agent, on the generated base dump with the
// sentence models and the shipped cue model's answers: the agent searches its
// memory and says the answer to the user, "Oui.", "Non." or "Je ne sais
// pas.", within five memory updates.
#include "../language/understanding/base_memory.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_output.h"
#include "memory/model/relation.h"
#include "services/speech/cue_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kAskedUpdates = 5;

struct AskedAgent {
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("AskedAgent");
    MEMORY_LOCK lock{memory.get()};
    CONCEPT* owner = memory->GetOwnerConcept();
    CONCEPT* user = nullptr;

    AskedAgent()
    {
        // The user the program makes at load, and what the program's
        // recogniser and listening loop give the memory: sentence models
        // and the agent's fixed answers.
        USER* element = CreateUserElement(memory.get(), "Guest", 0x5EED);
        user = element ? CONCEPT::GetInterface(element) : nullptr;
        if (user && memory->userAccess)
            INTERFACEABLE::Attach(user, memory->userAccess, 1);
        TAL::CreateDefaultModels(memory.get());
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

    // The owner's utterances to the user.
    int32_t UtterancesToUser()
    {
        CONCEPT* say = GetUtteranceRelationType(memory.get());
        int32_t n = 0;
        for (COMPLETE_RELATION* e : owner->relationEnds) {
            if (!e || !e->relation)
                break;
            const RELATION_DATA_t& d = e->relation->data;
            if (d.S == owner && d.T == user && say && CONCEPT::ElementIsA(d.L, say))
                ++n;
        }
        return n;
    }
};

TEST(AskedQuestion, TheAgentSaysWhatItsMemoryHolds)
{
    struct {
        const char* name;
        bool held;
        float truth;
        const char* answer;
    } cases[] = {
        {"the statement is held", true, 1.0f, "Oui."},
        {"its negation is held", true, -1.0f, "Non."},
        {"neither is held", false, 0.0f, "Je ne sais pas."},
    };
    for (const auto& c : cases) {
        AskedAgent f;
        ASSERT_NE(f.owner, nullptr) << c.name;
        ASSERT_NE(f.user, nullptr) << c.name;
        CONCEPT* pierre = f.memory->FindConceptByName("personPierre");
        CONCEPT* eat = f.memory->FindConceptByName("eatAction");
        CONCEPT* apple = f.memory->FindConceptByName("apple");
        ASSERT_TRUE(pierre && eat && apple) << c.name;
        if (c.held)
            ASSERT_NE(CONCEPT::CreateRelation(pierre, eat, apple, nullptr, c.truth, 0), nullptr) << c.name;
        const int32_t before = f.UtterancesToUser();
        const std::vector<std::string> said = f.AskAndWait("<personPierre, eatAction, apple, #NULL, 0>");
        EXPECT_EQ(said, std::vector<std::string>{c.answer}) << c.name;
        EXPECT_EQ(f.UtterancesToUser(), before + 1) << c.name << ": said to the user";
    }
}

} // namespace
