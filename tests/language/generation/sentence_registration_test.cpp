// Tests of sentence registration through the memory's text input: relation
// notation (meanings, illocution relations and their structures, refused
// and malformed parts, the bracket stack), French text (the log line, one
// recogniser run, the block reason) and the activity history's entries.
#include "dialog_fixture.h"

#include "core/log.h"
#include "language/generation/dialog_chain.h"
#include "language/generation/sentence_registration.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/understanding.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kept at file scope because the log sink and the understanding hook are installed as plain
// functions, which cannot carry a pointer to the fixture. Both globals outlive a test, so SetUp
// resets them.
std::vector<std::string> g_registrationLog;
void NoteRegistrationLog(const char* text)
{
    g_registrationLog.push_back(text);
}

int32_t g_understandRuns = 0;
// Stands in for the recogniser: it counts the call, then hands the same arguments to
// TAL::Understand, so sentences are still really understood while a test can tell how often that
// happened.
CONCEPT* CountingUnderstand(const char* text, RELATION* utterance, RELATION* previous, CONCEPT* sentence)
{
    ++g_understandRuns;
    return TAL::Understand(text, utterance, previous, sentence);
}

// Gives each test its own dialog memory with the log captured and the recogniser counted. The
// helpers read back what a registration left in the memory: the meanings of a sentence, the speech
// acts on a meaning, and the structure concept for a truth.
struct SentenceRegistration : ::testing::Test {
    DIALOG_MEMORY m;
    UNDERSTAND_FUNCTION saved = nullptr;

    void SetUp() override
    {
        g_registrationLog.clear();
        g_understandRuns = 0;
        SetLogSink(NoteRegistrationLog);
        // The exchange returns the function that was installed before; TearDown puts it back so
        // that later tests do not run through the counter.
        saved = ExchangeUnderstandFunction(CountingUnderstand);
    }
    void TearDown() override
    {
        ExchangeUnderstandFunction(saved);
        SetLogSink(nullptr);
    }

    // Collects the meanings in iteration order. The walk ends at the first pair whose entry has no
    // relation, and the same pair is refilled at each step, so its element is copied out before
    // the next call.
    std::vector<CONCEPT*> Meanings(CONCEPT* sentence)
    {
        std::vector<CONCEPT*> out;
        RITER it(sentence, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        MEANING_PAIR pair;
        while (NextMeaning(sentence, &pair, &it)->entry->relation)
            out.push_back(CONCEPT::Cast(pair.element));
        return out;
    }
    // The illocution relations <user, act, agent, meant> among the user's own.
    std::vector<RELATION*> Illocutions(CONCEPT* meant)
    {
        std::vector<RELATION*> out;
        // Walks the relation ends of the meant concept, skipping empty ones, and keeps those with
        // the concept as P, the user as S and the agent as T. L is left unchecked here: it carries
        // the structure, which the callers compare.
        for (int32_t i = 0; i < meant->RelationEndCount(); ++i) {
            RELATION* r = meant->relationEnds[i]->relation;
            if (r && r->data.P == meant && r->data.S == m.user && r->data.T == m.agent)
                out.push_back(r);
        }
        return out;
    }
    CONCEPT* Structure(float truth) { return TAL::StructureConcept(TAL::FindStructureByTruth(m.memory, truth)); }
};

} // namespace

TEST_F(SentenceRegistration, RelationNotationMeansEachPartWithTheStructureOfItsTruth)
{
    // The structure's truth and the relation's truth are listed apart because they can differ:
    // with only the built-in structures, the relation of truth -1 is still expected under the
    // structure found for 1. The leading spaces of the first case must survive in the utterance
    // text.
    struct {
        const char* text;
        float structureTruth; // the structure expected: that of this truth
        float truth;          // the truth of the meant relation
    } cases[] = {
        {"  <chat, inheriteAction, animal>", 1.0f, 1.0f},
        {"<chat, inheriteAction, animal, #NULL, 0>", 0.0f, 0.0f},
        {"<chat, inheriteAction, animal, #NULL, -1>", 1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        // Taken before the input so that the check at the end of the loop can show that exactly
        // one event was added, whatever the history already held.
        const size_t outputs = m.memory->activity.events[AE_SENSOR_INPUTS].count;
        ASSERT_EQ(m.memory->InputText(c.text), 1) << c.text;
        // Held for the reads that follow and released at the end of each pass, so it is not held
        // when the next text goes in.
        MEMORY_LOCK lock(m.memory);
        CONCEPT* u = GetLastUtterance(m.memory);
        ASSERT_NE(u, nullptr) << c.text;
        EXPECT_STREQ(GetUtteranceText(u), c.text);
        EXPECT_EQ(GetUtteranceSpeaker(u), m.user) << c.text;
        EXPECT_EQ(GetUtteranceListener(u), m.agent) << c.text;
        const std::vector<CONCEPT*> meanings = Meanings(GetUtteranceSentence(u));
        ASSERT_EQ(meanings.size(), 1u) << c.text;
        RELATION* meant = RELATION::GetInterface(meanings[0]);
        ASSERT_NE(meant, nullptr) << c.text;
        EXPECT_EQ(NameOf(meant->data.S), "chat") << c.text;
        EXPECT_FLOAT_EQ(meant->GetTruth(), c.truth) << c.text;
        const std::vector<RELATION*> acts = Illocutions(meanings[0]);
        ASSERT_EQ(acts.size(), 1u) << c.text;
        EXPECT_EQ(acts[0]->data.L, Structure(c.structureTruth)) << c.text;
        EXPECT_EQ(m.memory->io.BracketCount(), 0) << c.text;
        EXPECT_EQ(m.memory->activity.events[AE_SENSOR_INPUTS].count, static_cast<int32_t>(outputs + 1)) << c.text;
    }
    // Checked after the loop, so the zero covers all three inputs together.
    EXPECT_EQ(g_understandRuns, 0) << "no recogniser on relation notation";
    EXPECT_NE(Structure(0.0f), Structure(1.0f)) << "a question is said otherwise than a statement";
}

TEST_F(SentenceRegistration, AMalformedOrOverlongPartIsSkippedAndTheOthersCount)
{
    // 23 characters of prefix, 2000 of filler and the closing bracket make one well-formed part of
    // 2024 characters, so its length is the only thing that sets it apart.
    const std::string overlong = "<chat, inheriteAction, " + std::string(2000, 'x') + ">";
    // An unclosed part and the empty parts around doubled or trailing slashes yield no meaning and
    // no refusal in the log; only the overlong part is expected to log one. In the second case two
    // relations remain, hence two meanings.
    struct {
        std::string text;
        size_t meanings;
        bool refusedLine;
    } cases[] = {
        {"<a, b, c>/<bad", 1, false},
        {"<a, b, c>//<d, e, f>/", 2, false},
        {overlong + "/<a, b, c>", 1, true},
    };
    for (const auto& c : cases) {
        // Emptied for each case, otherwise a refusal logged by an earlier one would count for this
        // one.
        g_registrationLog.clear();
        ASSERT_EQ(m.memory->InputText(c.text.c_str()), 1) << c.text.substr(0, 40);
        MEMORY_LOCK lock(m.memory);
        CONCEPT* u = GetLastUtterance(m.memory);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::string(GetUtteranceText(u)), c.text) << "the whole input is the utterance's text";
        EXPECT_EQ(Meanings(GetUtteranceSentence(u)).size(), c.meanings) << c.text.substr(0, 40);
        bool refused = false;
        for (const std::string& line : g_registrationLog)
            refused = refused || line.find("refused") != std::string::npos;
        EXPECT_EQ(refused, c.refusedLine) << c.text.substr(0, 40);
        EXPECT_EQ(m.memory->io.BracketCount(), 0);
    }
}

TEST_F(SentenceRegistration, AFrenchSentenceIsLoggedUnderstoodOnceAndBlocksTheMemory)
{
    // Starting from 0 shows that the kind 2 checked below comes from this input.
    ASSERT_EQ(m.memory->GetBlockKind(), 0);
    ASSERT_EQ(m.memory->InputText("Pierre mange une pomme."), 1);
    ASSERT_FALSE(g_registrationLog.empty());
    EXPECT_EQ(g_registrationLog[0], "RegisterDialogEventTAL : Pierre mange une pomme.\n");
    EXPECT_EQ(g_understandRuns, 1);
    EXPECT_EQ(m.memory->GetBlockKind(), 2);
    EXPECT_STREQ(m.memory->blockReason, "RegisterSentence_INTERNAL");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* u = GetLastUtterance(m.memory);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(GetUtteranceText(u), "Pierre mange une pomme.");
    // The recogniser ties its speech act to the utterance through the dialog side.
    CONCEPT* situation = GetUtteranceSituation(u);
    ASSERT_NE(situation, nullptr);
    // The link is followed both ways: from the utterance to its situation and back to the same
    // utterance.
    EXPECT_EQ(GetSituationUtterance(situation), u);
    RELATION* meant = GetUtteranceMeaning(u);
    ASSERT_NE(meant, nullptr);
    EXPECT_NE(NameOf(meant->data.S).find("Pierre"), std::string::npos) << NameOf(meant->data.S);
}

TEST_F(SentenceRegistration, AnAlreadyBlockedMemoryKeepsItsReason)
{
    // Kind 3 is set first; French text on an unblocked memory would set kind 2 with its own
    // reason, as the test above shows.
    m.memory->SetBlockReason(3, "earlier");
    ASSERT_EQ(m.memory->InputText("Bonjour."), 1);
    EXPECT_EQ(m.memory->GetBlockKind(), 3);
    EXPECT_STREQ(m.memory->blockReason, "earlier");
}

TEST_F(SentenceRegistration, ANegativeTruthTakesTheStructureOfNegativeWeight)
{
    // A structure of negative weight after the built-in ones, attached to a
    // speech act of its own.
    TAL::MODEL::STRUCTURE* denial = TAL::CreateModelStructure(m.memory);
    ASSERT_NE(denial, nullptr);
    // Set before any input, since the structure is looked up by truth during registration.
    denial->truth = -1.0f;
    CONCEPT* denyAct = m.memory->CreateConcept(m.Find("Action"), "denyStatementAct", 0, 1.0f);
    INTERFACEABLE::Attach(denyAct, denial, 1);
    ASSERT_EQ(TAL::StructureConcept(denial), denyAct);
    // The -0.5 case shows that the sign decides and not an exact match: the only negative
    // structure has truth -1 and still takes it. Statements and questions keep their built-in
    // structures although a third one now exists.
    struct {
        const char* text;
        CONCEPT* act;
    } cases[] = {
        {"<chat, inheriteAction, animal, #NULL, -1>", denyAct},
        {"<chat, inheriteAction, animal, #NULL, -0.5>", denyAct},
        {"<chat, inheriteAction, animal>", Structure(1.0f)},
        {"<chat, inheriteAction, animal, #NULL, 0>", Structure(0.0f)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(m.memory->InputText(c.text), 1) << c.text;
        MEMORY_LOCK lock(m.memory);
        CONCEPT* u = GetLastUtterance(m.memory);
        ASSERT_NE(u, nullptr) << c.text;
        const std::vector<CONCEPT*> meanings = Meanings(GetUtteranceSentence(u));
        ASSERT_EQ(meanings.size(), 1u) << c.text;
        const std::vector<RELATION*> acts = Illocutions(meanings[0]);
        ASSERT_EQ(acts.size(), 1u) << c.text;
        EXPECT_EQ(acts[0]->data.L, c.act) << c.text;
    }
}

TEST_F(SentenceRegistration, TwoRegistrationsFollowEachOtherWithTheirFrames)
{
    // A reference to the live history, so its count grows with each input; the index saved in the
    // next line marks where this test's events begin.
    DYN_ARRAY<ACTIVITY_EVENT_t>& inputs = m.memory->activity.events[AE_SENSOR_INPUTS];
    const int32_t before = inputs.count;
    m.memory->activity.AppendFrame();
    const uint32_t first = m.memory->activity.CurrentFrame();
    ASSERT_EQ(m.memory->InputText("<a, b, c>"), 1);
    // Two frames are appended here against one before the first input, so the two events must
    // carry different frame numbers.
    m.memory->activity.AppendFrame();
    m.memory->activity.AppendFrame();
    const uint32_t second = m.memory->activity.CurrentFrame();
    ASSERT_EQ(m.memory->InputText("<d, e, f>"), 1);
    ASSERT_EQ(inputs.count, before + 2);
    EXPECT_EQ(inputs[before].frame, first);
    EXPECT_EQ(inputs[before + 1].frame, second);
    MEMORY_LOCK lock(m.memory);
    CONCEPT* u2 = GetLastUtterance(m.memory);
    ASSERT_NE(u2, nullptr);
    // Ties the history to the dialog chain: the newest utterance is the relation of the second
    // event, and the one before it that of the first.
    EXPECT_EQ(RELATION::GetInterface(u2), inputs[before + 1].relation);
    EXPECT_EQ(RELATION::GetInterface(GetPreviousUtterance(u2)), inputs[before].relation);
}
