// The memory-UI object: the export that gives it, binding viewers to
// windows, the state word, the memory graph request, the draw-all operation;
// and the names of the virtual keys.
#include "memory_ui_fixture.h"
#include "memory_ui_object_access.h"

#include "core/exports.h"
#include "core/memory_gui_plugin.h"
#include "memory_ui/memory_ui_object.h"
#include "memory_ui/panel_hooks.h"
#include "memory_ui/virtual_key_name.h"
#include "platform/thread.h"
#include "shell/viewer/generic_viewer.h"

#include <cstring>
#include <string>

namespace {

// The export is looked up by name and kind in the program's own module record, then called; every
// route to the object must end at the same pointer.
TEST(MemoryUiObject, TheExportGivesTheOneObject)
{
    auto get = MODULE_RECORD::Own().Find<EXPORT_KIND::MEMORY_UI_OBJECT>("GetMemoryUiObject");
    ASSERT_NE(get, nullptr) << "registered as the memory-UI object";
    EXPECT_EQ(get(), GetMemoryUiObject());
    EXPECT_EQ(Ui(), MemoryUiObject());
    EXPECT_EQ(LoadMemoryGuiObject("", nullptr), GetMemoryUiObject()) << "no plug-in: the program's own object";
    bool refused = false;
    // The right name under the wrong kind must give null and set the flag, so a caller can tell a
    // refused export from one that does not exist.
    EXPECT_EQ(MODULE_RECORD::Own().FindExport("GetMemoryUiObject", EXPORT_KIND::DEMO_PANEL, &refused), nullptr);
    EXPECT_TRUE(refused) << "not reachable as another kind";
}

class MemoryUiBinding : public MEMORY_UI_TEST {
protected:
    // The base class deletes only the viewer of its own memory, so a viewer that a test attached
    // to the second memory has to go here. It goes before that memory, which is the key it is
    // found by; the base teardown then ends the UI context.
    void TearDown() override
    {
        if (MEMORYGUI* other = FindMemoryGui(second.get()))
            delete other;
        second.reset();
        MEMORY_UI_TEST::TearDown();
    }
    // Unlike the base fixture's memory, this one starts without a viewer, so tests can watch one
    // being made or see what happens without one.
    std::unique_ptr<MEMORY> second{new MEMORY()};
    GENERICVIEWER windowA, windowB;
};

TEST_F(MemoryUiBinding, AttachingTwiceGivesOneViewer)
{
    EXPECT_EQ(Ui()->GetState(second.get()), 0) << "no viewer yet";
    void* uiA = Ui()->AttachWindow(second.get(), &windowA);
    ASSERT_NE(uiA, nullptr);
    EXPECT_EQ(uiA, windowA.gui.context);
    MEMORYGUI* viewerOfSecond = FindMemoryGui(second.get());
    ASSERT_NE(viewerOfSecond, nullptr);
    EXPECT_EQ(viewerOfSecond->viewer, &windowA);
    // Attaching the same memory to another window must move the existing viewer: same pointer,
    // with its window and its UI context both switched to the new ones.
    void* uiB = Ui()->AttachWindow(second.get(), &windowB);
    EXPECT_EQ(uiB, windowB.gui.context);
    EXPECT_EQ(FindMemoryGui(second.get()), viewerOfSecond) << "rebound, not rebuilt";
    EXPECT_EQ(viewerOfSecond->viewer, &windowB);
    EXPECT_EQ(viewerOfSecond->context.ui, windowB.gui.context);
    EXPECT_EQ(Ui()->AttachWindow(viewerOfSecond, &windowA), windowA.gui.context) << "through the viewer itself";
    EXPECT_EQ(FindMemoryGui(second.get()), viewerOfSecond);
    viewerOfSecond->stateWord = 1;
    EXPECT_EQ(Ui()->GetState(second.get()), 1);
    // The main tool window opens in a window of its own (main_tool_window_gl_test.cpp).
}

// The hook below captures nothing, so it reports the concept it was given through this global,
// which the test clears first.
CONCEPT* g_graphOf = nullptr;

TEST_F(MemoryUiBinding, AMemoryGraphIsAskedOfTheGraphWindows)
{
    // The replaced hook stays in force for the process until the base teardown puts the saved set
    // back.
    MemoryUiPanelHooks().drawMemoryGraphWindow = [](MEMORYGUI*, CONCEPT* node) { g_graphOf = node; };
    g_graphOf = nullptr;
    CONCEPT* chat = Concept("Chat");
    Ui()->OpenMemoryGraph(second.get(), chat);
    EXPECT_EQ(g_graphOf, nullptr) << "a memory without viewer: nothing";
    Ui()->OpenMemoryGraph(memory.get(), chat);
    EXPECT_EQ(g_graphOf, chat);
    EXPECT_EQ(viewer->graphMode, 1);
    CONCEPT* owner = Concept("Owner");
    // With an owner attached through the memory's owner access, a null concept has something to
    // fall back on.
    INTERFACEABLE::Attach(owner, memory->ownerAccess, 1);
    Ui()->OpenMemoryGraph(memory.get(), nullptr);
    EXPECT_EQ(g_graphOf, owner) << "no concept: the memory owner's";
}

TEST_F(MemoryUiBinding, DrawAllDrawsTheWindowsViewersAndTheToasts)
{
    // This memory already has the viewer made in SetUp, so attaching binds that one and the
    // fixture's pointer to it stays usable.
    Ui()->AttachWindow(memory.get(), &windowA);
    viewer->filterWindow->settings |= kFilterShown;
    PushToast("a toast", nullptr);
    // Cleared so that the 1 expected further down can only come from the frames drawn after this
    // line.
    windowA.uiRedrawWanted = 0;
    Frame([&] { Ui()->DrawAll(&windowB); });
    ImGuiWindow* column = ImGui::FindWindowByName("Memory");
    // The library keeps a window's record after the frame that drew it, so existence proves
    // nothing: Active tells whether the latest frame drew it, and null means that none has yet.
    EXPECT_TRUE(column == nullptr || !column->Active) << "another window's viewer is not drawn";
    Frame([&] { Ui()->DrawAll(&windowA); });
    column = ImGui::FindWindowByName("Memory");
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->Active);
    ASSERT_NE(ImGui::FindWindowByName("Notif##"), nullptr);
    EXPECT_EQ(windowA.uiRedrawWanted, 1) << "a window showing a toast asks for its next frame";
    Frame([&] { Ui()->DrawMemoryGui(memory.get()); });
    EXPECT_TRUE(ImGui::FindWindowByName("Memory")->Active);
    EXPECT_FALSE(ImGui::FindWindowByName("Notif##")->Active) << "one memory's frame draws no toast";
}

//-------------------------------------------------------------------------
// Virtual-key names
//-------------------------------------------------------------------------

TEST(VirtualKeyNames, NamesAndSingleCharacters)
{
    // Codes with several names give them joined by a slash; a code without a name gives the one
    // character of that value, so 22 gives the byte 0x16 and 65 gives "A".
    struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {65, "A"},
        {145, "VK_SCROLL"},
        {1, "VK_LBUTTON"},
        {13, "VK_RETURN"},
        {112, "VK_F1"},
        {135, "VK_F24"},
        {254, "VK_OEM_CLEAR"},
        {21, "VK_KANA/VK_HANGEUL/VK_HANGUL"},
        {25, "VK_HANJA/VK_KANJI"},
        {146, "VK_OEM_NEC_EQUAL/VK_OEM_FJ_JISHO"},
        {48, "0"},
        {90, "Z"},
        {22, "\x16"},
        {255, "\xFF"},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(VirtualKeyName(c.code), c.name) << c.code;
    // One-character answers cannot match the three-character prefix, so the sum counts just the
    // named codes among the 256 and must agree with the declared count.
    int named = 0;
    for (uint32_t code = 0; code < 256; ++code)
        named += std::strncmp(VirtualKeyName(code), "VK_", 3) == 0 ? 1 : 0;
    EXPECT_EQ(named, kVirtualKeyNameCount);
}

TEST(VirtualKeyNames, OneCharacterAnswersAreOwnedByTheCallingThread)
{
    const char* mine = VirtualKeyName('A');
    // Static so that the thread function, which captures nothing, can write it. It is read only
    // after the thread has been waited for, and only compared as a pointer, because the text
    // belongs to a thread that has ended.
    static const char* theirs = nullptr;
    platform::THREAD* other = platform::CreateThread(
        [](void*) -> uint32_t {
            theirs = VirtualKeyName('B');
            return 0;
        },
        nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(platform::WaitThread(other, 10000));
    platform::Release(other);
    EXPECT_STREQ(mine, "A") << "another thread's call leaves this thread's answer";
    EXPECT_NE(mine, theirs);
    // The result is dropped on purpose: the call rewrites the storage the first pointer refers to,
    // so a caller that needs a one-character name for longer must copy it.
    VirtualKeyName('C');
    EXPECT_STREQ(mine, "C") << "the next call on the thread overwrites it";
}

} // namespace
