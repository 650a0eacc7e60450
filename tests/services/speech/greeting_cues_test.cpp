// The shipped cue model on the base memory: a greeting or a leave-taking
// typed alone is read as the speaker greeting the listener or taking leave
// of them, a statement; a sentence that is no formula is not.
#include "speech_memory.h"

#include "core/text_encoding.h"
#include "language/generation/sentence_registration.h"
#include "language/understanding/recognition_context.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/relation.h"
#include "services/speech/cue_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Name(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    std::string text = name ? name : "-";
    const size_t open = text.rfind('(');
    if (open != std::string::npos && open > 0 && text.back() == ')')
        text.erase(open);
    return text;
}

} // namespace

TEST(GreetingCues, AFormulaAloneIsTheSpeakerGreetingOrTakingLeave)
{
    struct {
        const char* text;
        const char* act;    // the speech act's structure concept, "-" for none
        const char* action; // what the act is about
    } cases[] = {
        {"Bonjour !", "informAction", "greetAction"},
        {"Salut !", "informAction", "greetAction"},
        {"Bonsoir.", "informAction", "greetAction"},
        {"Adieu.", "informAction", "farewellAction"},
        // A known group of words: the formula is the group, not its words.
        {"Au revoir !", "informAction", "farewellAction"},
        {"Au revoir.", "informAction", "farewellAction"},
        {"Pierre mange une pomme.", "informAction", "eatAction"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<MEMORY> memory = MakeSpeechMemory("Greetings");
        MEMORY_LOCK lock(memory.get());
        LoadCueModel(memory.get(), BREVANTA_SOURCE_DIR "/data/Res/CueModel.json");
        CONCEPT* owner = memory->GetOwnerConcept();
        CONCEPT* user = memory->CreateConcept(memory->GetAccessConcept(AX_person), "greetingUser", 0, 1.0f);
        ASSERT_NE(owner, nullptr);
        RegisterDialogEventTAL(Utf8ToAnsiScratch(c.text), user, owner);
        const TAL::CONTEXT* context = TAL::GetContext(memory.get());
        std::string act = "-", action = "-", made;
        for (const RELATION_DATA_t& r : context->relations) {
            made += "<" + Name(r.S) + ", " + Name(r.L) + ", " + Name(r.T) + ", " + Name(r.P) + ">\n";
            RELATION* about = r.P ? RELATION::GetInterface(r.P) : nullptr;
            if (act == "-" && r.S == user && r.T == owner && about) {
                act = Name(r.L);
                action = Name(about->data.L);
            }
        }
        EXPECT_EQ(act, c.act) << c.text << "\n" << made;
        EXPECT_EQ(action, c.action) << c.text << "\n" << made;
    }
}
