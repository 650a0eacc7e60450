// The memory lapse test on the base memory with the data set the program's
// entry installs: the fill gives the listed words under their owner, the
// words read are written under the owner and the others stay missing.
#include "../language/understanding/base_memory.h"
#include "demos/demo_hooks.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/memory_lapse_test.h"
#include "memory_ui/panel_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hook is a global shared by the whole test program, so the test saves it, works on it and
// puts it back at the end.
TEST(DemoHooks, TheLapseTestFillsTheBaseMemoryAndFindsTheWordsRead)
{
    const LAPSE_TEST_DATA_FN saved = LapseTestDataHook();
    // Cleared first, so that the non-null check below can only pass through InstallDemoHooks and
    // not through a value left from earlier.
    LapseTestDataHook() = nullptr;
    InstallDemoHooks();
    ASSERT_NE(LapseTestDataHook(), nullptr);
    auto memory = MakeBaseMemory();
    MEMORYGUI* viewer = new MEMORYGUI(memory.get(), nullptr);
    {
        // The lock lives in this inner block: it is released before the viewer is deleted, and
        // both go before the memory, which its smart pointer frees at the end of the test.
        MEMORY_LOCK lock(memory.get());
        ALLOC_ARRAY<CONCEPT*> words;
        CONCEPT* owner = FillLapseTestMemory(viewer, &words);
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(std::string(INTERFACEABLE::GetName(owner)), "Liste de Mots A Retenir");
        ASSERT_EQ(words.count, 21);
        const int32_t read = 3;
        for (int32_t i = 0; i < read; ++i)
            ReadWordTest(viewer, words[i], owner);
        DYN_ARRAY<CONCEPT*> written;
        DYN_ARRAY<CONCEPT*> distinct;
        CollectWordsWritten(viewer, owner, &written, &distinct);
        // With 21 words and read = 3, words 0 to 2 must be in distinct and words 3 to 20 must not;
        // a word missing from it gives a negative index.
        for (int32_t i = 0; i < words.count; ++i)
            EXPECT_EQ(distinct.IndexOf(words[i]) >= 0, i < read)
                << INTERFACEABLE::GetName(words[i]) << (i < read ? " was read" : " stays missing");
    }
    delete viewer;
    LapseTestDataHook() = saved;
}

TEST(DemoHooks, TheMemoryWindowChordsAndQueueLineAreInstalled)
{
    // A copy of the whole hook record, so the one assignment at the end restores every hook, also
    // those this test doesn't clear.
    MEMORY_UI_PANEL_HOOKS saved = MemoryUiPanelHooks();
    MemoryUiPanelHooks().drawNlgDemo = nullptr;
    MemoryUiPanelHooks().startJunkFiller = nullptr;
    MemoryUiPanelHooks().drawTypeCounts = nullptr;
    MemoryUiPanelHooks().learningDemoStep = nullptr;
    InstallDemoHooks();
    EXPECT_NE(MemoryUiPanelHooks().drawNlgDemo, nullptr);
    EXPECT_NE(MemoryUiPanelHooks().startJunkFiller, nullptr);
    EXPECT_NE(MemoryUiPanelHooks().drawTypeCounts, nullptr);
    EXPECT_NE(MemoryUiPanelHooks().learningDemoStep, nullptr);
    MemoryUiPanelHooks() = saved;
}

} // namespace
