// The memory lapse test: reading words (the group relation made once, one
// wave per read, the word's relations reactivated), the words written (link
// ends and the concept "word" skipped, each word once among the distinct),
// the word columns, the filling through the start-up's hook, the window in
// the viewer's frame, and a memory copied by the debugger left alone.
#include "memory_ui_fixture.h"

#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory_ui/memory_lapse_test.h"
#include "memory_ui/reactivation_monitor.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

namespace {

// Sets up the small graph that the tests read from: the class concepts, and an owner under which
// words get grouped. FillWithThreeWords looks up "word" and "Actor" by name, so both must exist
// before it runs.
class MemoryLapseTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        // The lapse test's state and its data hook are shared by the whole process. The state is
        // cleared and the hook saved before a test changes them, so the tests do not depend on
        // their order.
        ResetLapseTestState();
        savedHook = LapseTestDataHook();
        group = Concept("groupAction");
        wordClass = Concept("word");
        actor = Concept("Actor");
        owner = memory->CreateConcept(actor, "Liste", 0x200, 1.0f);
    }
    void TearDown() override
    {
        // Undone before the base TearDown, because the state holds pointers to concepts of this
        // test's memory.
        LapseTestDataHook() = savedHook;
        ResetLapseTestState();
        MEMORY_UI_TEST::TearDown();
    }

    CONCEPT* Word(const char* name) { return memory->CreateConcept(wordClass, name, 0x200, 1.0f); }
    // The owner's group relations of the word (their link is the relation's
    // concept face, an instance of "groupAction").
    bool IsGroupRelation(RELATION* relation, CONCEPT* word)
    {
        CONCEPT* link = relation ? CONCEPT::GetInterface(relation->data.L) : nullptr;
        // The relation's link is not the "groupAction" concept itself but an instance of it, so
        // the link is tested with IsA while the owner and the word are compared by pointer.
        return relation && relation->data.S == owner && link && CONCEPT::IsA(link, group) &&
               relation->data.T == word;
    }
    int32_t GroupRelations(CONCEPT* word)
    {
        int32_t n = 0;
        // An empty slot among the ends is passed on as null, which IsGroupRelation rejects, so it
        // adds 0 to the count.
        for (int32_t i = 0; i < owner->RelationEndCount(); ++i)
            n += IsGroupRelation(owner->relationEnds[i] ? owner->relationEnds[i]->relation.Get() : nullptr, word);
        return n;
    }
    RELATION* GroupRelation(CONCEPT* word)
    {
        // Returns the first match in end order. Tests that need it to be the one relation check
        // GroupRelations as well.
        for (int32_t i = 0; i < owner->RelationEndCount(); ++i)
            if (RELATION* relation = owner->relationEnds[i] ? owner->relationEnds[i]->relation.Get() : nullptr;
                IsGroupRelation(relation, word))
                return relation;
        return nullptr;
    }

    LAPSE_TEST_DATA_FN savedHook = nullptr;
    CONCEPT* group = nullptr;
    CONCEPT* wordClass = nullptr;
    CONCEPT* actor = nullptr;
    CONCEPT* owner = nullptr;
};

TEST_F(MemoryLapseTest, ReadingAWordTwiceMakesItsGroupRelationOnceAndTwoWaves)
{
    CONCEPT* chat = Word("chat");
    // Counts are compared with this starting value, because the setup may already have advanced
    // the memory's wave. From 5, two reads must lead to 7.
    const int32_t wave = memory->changeContext[MEMORY::kChangeWave];
    ReadWordTest(viewer, chat, owner);
    ASSERT_EQ(GroupRelations(chat), 1);
    RELATION* relation = GroupRelation(chat);
    ASSERT_NE(relation, nullptr);
    EXPECT_GE(INTERFACEABLE::GetWeight(relation), kLapseGroupWeight) << "7.0, then its concept face joins it";
    EXPECT_NE(CONCEPT::GetInterface(relation->data.L), group) << "the relation has its concept face";
    const int32_t reactivated = relation->ReactivationCount();
    EXPECT_GT(reactivated, 0) << "the read walked the word's relations as a reactivation walk";
    ReadWordTest(viewer, chat, owner);
    EXPECT_EQ(GroupRelations(chat), 1) << "read again: no second relation";
    EXPECT_EQ(memory->changeContext[MEMORY::kChangeWave], wave + 2) << "one wave of the memory per read";
    // The count grows on the same relation object, so the second read walked the existing relation
    // instead of replacing it.
    EXPECT_GT(relation->ReactivationCount(), reactivated);
}

TEST_F(MemoryLapseTest, EachReadIsAWaveOfRecordedReactivationsInWalkOrder)
{
    REACTIVATION_MONITOR* monitor = viewer->reactivationMonitor;
    ASSERT_NE(monitor, nullptr);
    CONCEPT* chat = Word("chat");
    CONCEPT* chien = Word("chien");
    const int32_t first = memory->changeContext[MEMORY::kChangeWave];
    // Chat is read twice with another word between, so the third wave covers a relation that
    // already exists while the first two cover new ones.
    for (CONCEPT* word : {chat, chien, chat})
        ReadWordTest(viewer, word, owner);
    DYN_ARRAY<CONCEPT*> written;
    DYN_ARRAY<CONCEPT*> distinct;
    // Collecting the written words walks the owner's relations and so makes the fourth wave. The
    // two lists are not examined in this test.
    CollectWordsWritten(viewer, owner, &written, &distinct);

    // Three reads and the words written: four waves, numbered on from the
    // memory's wave, each with its changes at steps 0, 1, 2, ...
    const REACTIVATION_RECORDER& live = monitor->live;
    ASSERT_EQ(live.waves.count, 4);
    for (int32_t w = 0; w < live.waves.count; ++w) {
        const REACTIVATION_WAVE& recorded = live.waves[w];
        ASSERT_GT(recorded.events.count, 0) << "wave " << w;
        for (int32_t i = 0; i < recorded.events.count; ++i) {
            // A wave carries the number the memory had before that walk advanced it: the four are
            // numbered first to first + 3, and the counter ends at first + 4.
            EXPECT_EQ(recorded.events[i].wave, first + w) << "wave " << w << ", event " << i;
            EXPECT_EQ(recorded.events[i].index, i) << "wave " << w << ", event " << i;
        }
    }
    EXPECT_EQ(memory->changeContext[MEMORY::kChangeWave], first + 4);

    // A read meets the word's group relation once: the change at the word's
    // end, then at the relation's other ends in end order, the owner first.
    const std::pair<int32_t, CONCEPT*> reads[] = {{0, chat}, {1, chien}, {2, chat}};
    for (const auto& [w, word] : reads) {
        // This local hides the fixture's concept of the same name for the rest of the loop body.
        RELATION* group = GroupRelation(word);
        ASSERT_NE(group, nullptr);
        std::vector<int32_t> atWord, atOwner;
        for (const REACTIVATION_EVENT_t& event : live.waves[w].events) {
            // An event may have no end, so the pointer is tested before its relation is compared.
            if (event.end && event.end->relation == group) {
                if (event.concept_ == word)
                    atWord.push_back(event.index);
                if (event.concept_ == owner)
                    atOwner.push_back(event.index);
            }
        }
        ASSERT_EQ(atWord.size(), 1u) << "wave " << w;
        ASSERT_EQ(atOwner.size(), 1u) << "wave " << w;
        // The owner's change comes directly after the word's: if the word's is step 3, the owner's
        // must be step 4. Another end visited between them would break this.
        EXPECT_EQ(atOwner[0], atWord[0] + 1) << "wave " << w;
    }

    // The trace file keeps the waves and steps.
    const std::string path = ::testing::TempDir() + "lapse_waves_" + std::to_string(getpid()) + ".reac.hjson";
    ASSERT_TRUE(monitor->SaveTracesTo(path.c_str(), monitor->live));
    const std::string text = FileBytes(path.c_str());
    std::remove(path.c_str());
    for (int32_t w = 0; w < 4; ++w) {
        // The closing newline makes the match exact; without it wave 1 would also be found in the
        // line of wave 12.
        const std::string line = "iWave    : " + std::to_string(first + w) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Steps start at 0, so a first wave of 6 events must have a line for step 5.
    const std::string lastStep = "ReactivationIdxOnThisWave    : " + std::to_string(live.waves[0].events.count - 1) + "\n";
    EXPECT_NE(text.find(lastStep), std::string::npos) << lastStep;
}

TEST_F(MemoryLapseTest, WordsWrittenSkipTheLinkEndsAndTheConceptWord)
{
    CONCEPT* chat = Word("chat");
    CONCEPT* chien = Word("chien");
    CONCEPT* lien = Word("lien"); // a word grouped under the owner, also a link
    // The concept "word" is read like the others and so gets its own group relation. Its absence
    // from the result then comes from the rule that skips it, not from a missing relation.
    for (CONCEPT* word : {chat, chien, lien, wordClass})
        ReadWordTest(viewer, word, owner);
    CONCEPT::CreateRelation(owner, lien, chat, nullptr, 1.0f, 0);
    CONCEPT* stranger = Word("oiseau"); // a word the owner does not group
    // The owner's walk can meet this word as a target, but it was not read, so no group relation
    // ties it to the owner.
    CONCEPT::CreateRelation(owner, Concept("sees"), stranger, nullptr, 1.0f, 0);
    // What the owner's walk yields: each relation's ends at S, L, T, P.
    std::vector<std::array<INTERFACEABLE*, 4>> walked;
    {
        // The expected counts come from walking the owner here instead of being fixed numbers, so
        // relations that the setup adds on its own do not upset the test.
        RITER it(owner, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (COMPLETE_RELATION* entry = CONCEPT::NextRelation(owner, &it)) {
            if (!entry->relation)
                break;
            const RELATION_DATA_t& d = entry->relation->data;
            // The order matters to atEnds below, which takes index 1 as the link.
            walked.push_back({d.S, d.L, d.T, d.P});
        }
    }
    DYN_ARRAY<CONCEPT*> written;
    DYN_ARRAY<CONCEPT*> distinct;
    // Read after the walk above, so that the difference covers the collection alone.
    const int32_t wave = memory->changeContext[MEMORY::kChangeWave];
    CollectWordsWritten(viewer, owner, &written, &distinct);
    EXPECT_EQ(memory->changeContext[MEMORY::kChangeWave], wave + 1);
    auto count = [](const DYN_ARRAY<CONCEPT*>& list, CONCEPT* node) {
        int32_t n = 0;
        for (CONCEPT* c : list)
            n += c == node;
        return n;
    };
    // The ends of the walk at S, T or P (never L).
    auto atEnds = [&](CONCEPT* node, bool link) {
        int32_t n = 0;
        for (const auto& ends : walked)
            for (int32_t i = 0; i < 4; ++i)
                n += ends[i] == node && (i == 1) == link;
        return n;
    };
    // Without a relation that has lien as its link, the lien case below would pass without testing
    // the skip.
    ASSERT_GT(atEnds(lien, true), 0) << "the walk meets lien as a link";
    struct {
        CONCEPT* node;
        int32_t written;
        const char* why;
    } cases[] = {
        {chat, atEnds(chat, false), "a grouped word, at every end but the link"},
        {chien, atEnds(chien, false), "a grouped word"},
        {lien, atEnds(lien, false), "as a link it is skipped: only its other ends count"},
        {wordClass, 0, "the concept word itself"},
        {stranger, 0, "not grouped under the owner"},
        {owner, 0, "no word"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count(written, c.node), c.written) << c.why;
        // However many times a word was written, it counts once here; a word not written at all
        // counts 0.
        EXPECT_EQ(count(distinct, c.node), c.written > 0 ? 1 : 0) << "once among the distinct: " << c.why;
    }
    // One end comes from chat's own group relation and one from the relation linked by lien. It is
    // a lower bound, since the walk may meet chat at further ends.
    EXPECT_GE(count(written, chat), 2) << "chat is the target of the link's relation too";
}

TEST_F(MemoryLapseTest, SeventeenWordsPutOnlyTheSeventeenthInTheFourthColumn)
{
    // The first column takes six words, indices 0 to 5, and the next two take five each, 6 to 10
    // and 11 to 15. That makes 16, so index 16 opens the fourth.
    const int32_t expected[17] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3};
    for (int32_t i = 0; i < 17; ++i)
        EXPECT_EQ(LapseWordColumn(i), expected[i]) << "word " << i + 1;
    EXPECT_EQ(LapseWordColumn(40), 3) << "the fourth column takes the rest";
}

// Stands in for the start-up's data set. It follows the hook's contract: push the words onto the
// caller's array and return the concept that will group them.
CONCEPT* FillWithThreeWords(MEMORY* memory, ALLOC_ARRAY<CONCEPT*>* words)
{
    CONCEPT* word = memory->FindConceptByName("word");
    for (const char* name : {"un", "deux", "trois"})
        *words->Push() = memory->CreateConcept(word, name, 0x200, 1.0f);
    return memory->CreateConcept(memory->FindConceptByName("Actor"), "Mots", 0x200, 1.0f);
}

TEST_F(MemoryLapseTest, TheWindowFillsTheMemoryThroughTheHookAndShowsTheChart)
{
    viewer->lapseTestShown = 1;
    std::string text;
    // The window as large as the display; a new window shows from its second frame.
    auto place = [] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
    };
    // Runs the window twice, since a new one has no visible content in its first frame, and logs
    // the second run. The text is replaced each time, so the checks see the latest state.
    auto frame = [&] {
        Frame([&] {
            place();
            DrawMemoryLapseTest(viewer);
        });
        text = LoggedFrame([&] {
            place();
            DrawMemoryLapseTest(viewer);
        });
    };
    frame();
    EXPECT_NE(text.find("Fill the memory for the test"), std::string::npos) << text;
    ASSERT_NE(LapseTestState().c0, nullptr) << "C0 is made on the first frame";
    EXPECT_TRUE(CONCEPT::IsA(LapseTestState().c0, actor));
    LapseTestDataHook() = nullptr;
    EXPECT_EQ(FillLapseTestMemory(viewer, &LapseTestState().words), nullptr) << "no data set without the hook";
    LapseTestDataHook() = FillWithThreeWords;
    LAPSE_TEST_STATE& state = LapseTestState();
    // Fills the memory by a direct call instead of a click in the window, so the test has to set
    // owner and filled itself for the next frame to draw the chart.
    state.owner = FillLapseTestMemory(viewer, &state.words);
    ASSERT_NE(state.owner, nullptr);
    state.filled = 1;
    ASSERT_EQ(state.words.count, 3);
    // Reading the words gives the owner its group relations, which the relation count at the end
    // of the test relies on.
    for (CONCEPT* word : state.words)
        ReadWordTest(viewer, word, state.owner);
    frame();
    EXPECT_NE(text.find("RELATIONS OF THE CONCEPT :"), std::string::npos) << text;
    EXPECT_NE(text.find("Missing words :"), std::string::npos);
    EXPECT_EQ(text.find("Fill the memory for the test"), std::string::npos) << "filled once per process";
    EXPECT_EQ(state.owner->RelationEndCount() > 0, true);
}

TEST_F(MemoryLapseTest, AMemoryCopiedByTheDebuggerIsNeitherFilledNorRead)
{
    CONCEPT* chat = Word("chat");
    LapseTestDataHook() = FillWithThreeWords;
    // This flag marks the memory as a copy. The hook is set and the word exists, so the flag is
    // what makes both calls below do nothing.
    memory->internalFlags |= kMemoryNoLock;
    const int32_t wave = memory->changeContext[MEMORY::kChangeWave];
    ReadWordTest(viewer, chat, owner);
    EXPECT_EQ(GroupRelations(chat), 0);
    // The refused read does not use up a wave number either.
    EXPECT_EQ(memory->changeContext[MEMORY::kChangeWave], wave);
    ALLOC_ARRAY<CONCEPT*> words;
    EXPECT_EQ(FillLapseTestMemory(viewer, &words), nullptr);
    EXPECT_EQ(words.count, 0);
    // Cleared again so that TearDown meets the memory in its usual state.
    memory->internalFlags &= ~kMemoryNoLock;
}

} // namespace
