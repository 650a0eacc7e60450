// The viewer object: its registry entry and tables, identifier scopes,
// sub-windows, the description windows it opens and draws, and the common
// mouse handling of the element widgets.
#include "memory_ui_fixture.h"

#include "memory/model/core_types.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/interfaceable_menu.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Object, registry and tables
//-------------------------------------------------------------------------

TEST_F(MEMORY_UI_TEST, TheViewerAndItsMemoryFindEachOther)
{
    // FindMemoryGui accepts either object: from the memory it reaches the viewer, and from the
    // viewer it gives back that same viewer.
    EXPECT_EQ(FindMemoryGui(memory.get()), viewer);
    EXPECT_EQ(vMEMORY::FindMemory(viewer), memory.get());
    EXPECT_EQ(FindMemoryGui(viewer), viewer);
    EXPECT_EQ(viewer->GetTableCount(), MEMORYGUI::kTableCount);
    EXPECT_EQ(viewer->flags, kViewerBuilt);
    EXPECT_EQ(viewer->context.GetMemoryGui(), viewer);
    // Pairs each static type with its place in viewer->tables. ST_BEHAVIOUR has index 4, so its
    // descriptor must name MEMORYGUI as owner and GetTableFor must return the very pointer in
    // tables[4]. Moving a table means changing this list too.
    struct {
        STATIC_TYPE type;
        int32_t index;
    } tables[] = {{ST_IM_DESC_WINDOW, 0},  {ST_CONCEPT_GRAPH_ELEM, 1}, {ST_CONCEPT_GRAPH_C, 2},
                  {ST_PROXIMITY_DATA, 3},  {ST_BEHAVIOUR, 4},          {ST_ICONCEPT_UIDATA, 5},
                  {ST_CONCEPT_GRAPH_NETWORK_ELEM, 6}};
    for (const auto& t : tables) {
        TYPE_DESC* desc = StaticType(t.type);
        // The lines below dereference the descriptor, so a null one ends the test here instead of
        // crashing it.
        ASSERT_NE(desc, nullptr) << StaticTypeName(t.type);
        EXPECT_EQ(desc->ownerClassId, MEMORYGUI::kTypeId) << StaticTypeName(t.type);
        EXPECT_EQ(desc->tableIndex, t.index) << StaticTypeName(t.type);
        EXPECT_EQ(viewer->GetTableFor(desc), viewer->tables[t.index]) << StaticTypeName(t.type);
    }
}

TEST_F(MEMORY_UI_TEST, ASecondViewerReplacesTheFirstAndLeavesOnDeletion)
{
    // Built on the same memory while the fixture's viewer still exists. Construction alone takes
    // over the memory's entry, and the lookup does not return the older viewer again after the
    // delete below.
    auto* second = new MEMORYGUI(memory.get(), nullptr);
    EXPECT_EQ(FindMemoryGui(memory.get()), second);
    EXPECT_EQ(vMEMORY::FindMemory(second), memory.get());
    delete second;
    EXPECT_EQ(FindMemoryGui(memory.get()), nullptr) << "the registry hands out no deleted viewer";
    EXPECT_EQ(vMEMORY::FindMemory(viewer), memory.get()) << "the memory stays registered";
}

TEST_F(MEMORY_UI_TEST, IdentifierScopesNestAndRestore)
{
    // GetID hashes a label against the ID stack of the current window, so the scopes have to be
    // opened inside a window. The same label "x" then gives a different ID for each stack it is
    // asked under.
    WindowFrame([&] {
        MEMORYGUI_CONTEXT& c = viewer->context;
        const ImGuiID outside = ImGui::GetID("x");
        ImGuiID inner = 0, middle = 0, again = 0;
        {
            // The last argument is added to the running identifier rather than replacing it: 0 +
            // 100 = 100 here, then 100 + 5 = 105 in the nested scope, and back to 100 and 0 as the
            // scopes close.
            ID_SCOPE a(&c, 7, 100);
            EXPECT_EQ(c.site, 7);
            EXPECT_EQ(c.runningId, 100u);
            middle = ImGui::GetID("x");
            {
                ID_SCOPE b(&c, 9, 5);
                EXPECT_EQ(c.runningId, 105u);
                inner = ImGui::GetID("x");
            }
            EXPECT_EQ(c.runningId, 100u);
            // The site is not stacked as the running identifier is: after the inner scope it reads
            // 0, not the 7 of the scope still open. Code that needs the site after a nested scope
            // cannot count on finding it.
            EXPECT_EQ(c.site, 0) << "closing a scope clears the site";
            again = ImGui::GetID("x");
        }
        EXPECT_EQ(c.runningId, 0u);
        EXPECT_EQ(ImGui::GetID("x"), outside);
        EXPECT_NE(middle, outside);
        EXPECT_NE(inner, middle);
        EXPECT_EQ(again, middle) << "the inner scope's ID is popped when it closes";
    });
}

TEST_F(MEMORY_UI_TEST, AFrameWhoseMemoryIsHeldElsewhereIsSkipped)
{
    // Set before both draws, so that the held lock is the one difference between them.
    viewer->filterWindow->settings |= kFilterShown;
    {
        MEMORY_HOLDER holder(memory.get());
        ASSERT_TRUE(holder.Held());
        Draw(); // returns after its bounded wait
        ImGuiWindow* column = ImGui::FindWindowByName("Memory");
        // Two outcomes mean "not drawn": ImGui has no record of a window that was never submitted,
        // and it keeps an inactive record of one submitted in an earlier frame.
        EXPECT_TRUE(column == nullptr || !column->Active) << "nothing of the memory is drawn without its lock";
    }
    // The holder's block has ended. The same call now draws the column, which shows that the lock
    // caused the skip and that a skipped frame does not stop later ones.
    Draw();
    ImGuiWindow* column = ImGui::FindWindowByName("Memory");
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->Active);
}

//-------------------------------------------------------------------------
// Sub-windows
//-------------------------------------------------------------------------

int g_subDraws = 0;
// The counters live at namespace scope because the hooks are plain functions that capture nothing.
// They outlast a test, so the test using them resets them first.
int g_subCloses = 0;
void CountDraw(uintptr_t) { ++g_subDraws; }
void CountClose(uintptr_t) { ++g_subCloses; }

// The draw function and its value together identify a sub-window. The test follows two records
// that share a function and differ in the value, from opening to the closing of the first.
TEST_F(MEMORY_UI_TEST, SubWindowsOpenOnceAndCloseWithTheirHook)
{
    g_subDraws = g_subCloses = 0;
    MEMORY_SUB_WINDOW* first = viewer->OpenSubWindow(CountDraw, 1);
    EXPECT_STREQ(first->title.c_str(), "DefaultName");
    EXPECT_EQ(first->focusRequest, 1);
    first->onClose = CountClose;
    Draw();
    EXPECT_EQ(g_subDraws, 1);
    EXPECT_EQ(first->focusRequest, 0) << "the draw took the focus request";
    EXPECT_EQ(viewer->OpenSubWindow(CountDraw, 1), first) << "the same function and value: the same record";
    EXPECT_EQ(first->focusRequest, 1);
    MEMORY_SUB_WINDOW* second = viewer->OpenSubWindow(CountDraw, 2);
    // ImGui tells windows apart by name, so two records left with the default title would draw
    // into one ImGui window. The part after ## is not displayed but counts for the ID.
    second->title.Assign("Second##2", -1);
    EXPECT_NE(second, first);
    ASSERT_EQ(viewer->subWindows.count, 2);
    // A close request is a mark that the next Draw acts on: it calls the close hook once and
    // removes the record, and the second one moves down to index 0.
    first->closeRequest = 1;
    Draw();
    EXPECT_EQ(g_subCloses, 1);
    ASSERT_EQ(viewer->subWindows.count, 1);
    EXPECT_EQ(viewer->subWindows[0], second);
}

//-------------------------------------------------------------------------
// Description windows
//-------------------------------------------------------------------------

int g_openHookCalls = 0;
void CountOpen(INTERFACEABLE*, uintptr_t) { ++g_openHookCalls; }

TEST_F(MEMORY_UI_TEST, DescriptionWindowTitlesAndPlaces)
{
    g_openHookCalls = 0;
    *viewer->context.openHooks.Push() = {CountOpen, 0};
    CONCEPT* chat = Concept("Chat");
    CONCEPT* unnamed = Concept("");
    // The result is dropped, so the call matters for its effect on the element. With it the empty
    // name is shown as empty, while the USER below, which has no cluster, is titled by its
    // address.
    INTERFACEABLE::GetCluster(unnamed);
    USER* bare = USER::Create(memory.get()); // no cluster, no name
    char bareName[64];
    // The address is known at run time, so the expected title is formatted here with the same %p.
    std::snprintf(bareName, sizeof(bareName), "USER(%p) (USER)##", static_cast<void*>(bare));
    struct {
        INTERFACEABLE* element;
        std::string titleStart;
    } cases[] = {{chat, "Chat (CONCEPT)##"}, {unnamed, " (CONCEPT)##"}, {bare, bareName}};
    int32_t n = 0;
    for (const auto& c : cases) {
        // The 1 opens the window without showing it, and the negative coordinates ask for the
        // default place: y is 15, 30 and 45 for the three windows.
        IM_DESC_WINDOW* window = viewer->OpenDescWindow(c.element, 1, -1.0f, -1.0f);
        ASSERT_NE(window, nullptr);
        ++n;
        // A search by rfind from position 0 can match at the start alone, so a result of 0 means
        // that the title begins with the expected text.
        EXPECT_EQ(std::string(window->title).rfind(c.titleStart, 0), 0u) << window->title;
        char suffix[64];
        // The serial number and the window's address follow ##, so two elements with the same name
        // and type still get separate ImGui windows under the same visible title.
        std::snprintf(suffix, sizeof(suffix), "##%d%p", window->serial, static_cast<void*>(window));
        EXPECT_NE(std::string(window->title).find(suffix), std::string::npos) << window->title;
        EXPECT_EQ(window->windowFlags, 0u) << "kept hidden";
        EXPECT_EQ(window->x, 400.0f) << "half the display width";
        EXPECT_EQ(window->y, 15.0f * n) << "15 pixels lower for each window";
        EXPECT_EQ(IM_DESC_WINDOW::GetInterface(c.element), window);
        EXPECT_EQ(INTERFACEABLE::GetColor(c.element), INTERFACEABLE::ComputeColor(c.element, 0.0f, 0.36f));
    }
    EXPECT_EQ(g_openHookCalls, 3);
    // A second open raises the same window, shows it and moves it.
    IM_DESC_WINDOW* again = viewer->OpenDescWindow(chat, 0, 20.0f, 30.0f);
    EXPECT_EQ(again, IM_DESC_WINDOW::GetInterface(chat));
    // Still three windows after four opens, since the second open for chat found the existing one.
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 3);
    EXPECT_TRUE(again->windowFlags & kDescShown);
    EXPECT_EQ(again->x, 20.0f);
    EXPECT_EQ(again->y, 30.0f);
    // The open hooks run on every OpenDescWindow call made here, the repeated one included: 3 + 1
    // = 4. A hook must therefore cope with meeting the same element again.
    EXPECT_EQ(g_openHookCalls, 4);
    // A window never goes into a dump with the entity it describes.
    EXPECT_EQ(again->IsWrittenWithCluster(), 0);
}

TEST_F(MEMORY_UI_TEST, DescriptionWindowsAreDrawnAndLeaveWithTheirElement)
{
    CONCEPT* chat = Concept("Chat");
    CONCEPT* dog = Concept("Dog");
    IM_DESC_WINDOW* chatWindow = viewer->OpenDescWindow(chat, 0, -1.0f, -1.0f);
    // Dog's window is opened hidden. It is still counted after the frame, so being hidden does not
    // remove a window from the table.
    viewer->OpenDescWindow(dog, 1, -1.0f, -1.0f);
    Draw();
    ImGuiWindow* shown = ImGui::FindWindowByName(chatWindow->title);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Active) << "a shown window is drawn";
    EXPECT_FALSE(chatWindow->windowFlags & kDescCentre) << "centred once";
    EXPECT_FALSE(chatWindow->windowFlags & kDescDrawn) << "the drawn bit lasts one frame";
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 2);
    memory->DeleteConcept(chat);
    // The count is read after a further frame. Dog's window then stands at index 0, so a position
    // in this table does not identify a window once another one has left.
    Draw();
    ASSERT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 1) << "the element's window went";
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(dog), viewer->tables[MEMORYGUI::kTableDescWindow]->elements[0]);
}

TEST_F(MEMORY_UI_TEST, TheCloseButtonDeletesADescriptionWindow)
{
    CONCEPT* chat = Concept("Chat");
    IM_DESC_WINDOW* window = viewer->OpenDescWindow(chat, 0, -1.0f, -1.0f);
    // A new ImGui window may need a frame to settle its size. The second draw gives the title bar
    // rectangle that the aim below is computed from.
    Draw();
    Draw();
    ImGuiWindow* shown = ImGui::FindWindowByName(window->title);
    ASSERT_NE(shown, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect bar = shown->TitleBarRect();
    // The button sits at the right end of the title bar, and its centre is one frame padding and
    // half the font size in from the edge. With an edge at 500, padding 4 and font size 13 that is
    // 500 - 4 - 6.5 = 489.5.
    const ImVec2 close(bar.Max.x - style.FramePadding.x - ctx->FontSize * 0.5f, bar.GetCenter().y);
    // The pointer rests on the button before the press, because ImGui works out hovering from the
    // layout of the previous frame.
    SetMouse(close, 0, false);
    Draw();
    Draw();
    // Checks the aim before the click. If the title bar layout changes, the test stops here with a
    // clear message instead of reporting that closing failed.
    ASSERT_EQ(ctx->HoveredIdPreviousFrame, shown->GetID("#CLOSE")) << "the mouse is not over the close button";
    // ImGui's close button acts on release, so the click needs one frame with the button down and
    // one with it up.
    SetMouse(close, 0, true);
    Draw();
    SetMouse(close, 0, false);
    Draw();
    EXPECT_EQ(viewer->tables[MEMORYGUI::kTableDescWindow]->elements.count, 0);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(chat), nullptr);
    EXPECT_EQ(INTERFACEABLE::GetName(chat), std::string("Chat")) << "the element stays";
}

//-------------------------------------------------------------------------
// Element hover handling
//-------------------------------------------------------------------------

int g_picks = 0;
void CountPick(INTERFACEABLE*, uintptr_t) { ++g_picks; }

// Feeds a concept dot with mouse input one frame at a time. Tests judge the outcome by what the
// dot leaves behind: a description window, a hook call, a flag, a colour or a menu target.
class ElementHover : public MEMORY_UI_TEST {
protected:
    // Serves as x and y for both the dot and the mouse, so the pointer stays on the dot throughout
    // a press.
    static constexpr float kDot = 100.0f;

    // One frame of a dot at (100, 100).
    void DotFrame(CONCEPT* node, int hoverOff = 0)
    {
        WindowFrame([&] { viewer->context.ConceptDot(node, ImVec2(kDot, kDot), 10.0f, 1, nullptr, 12, hoverOff); });
    }
    // The button held for the given number of frames over the dot, then
    // released.
    void Press(CONCEPT* node, int button, int heldFrames, int hoverOff = 0)
    {
        // Two frames without the button let ImGui register the hover first; a press that begins
        // before the hover could be missed.
        SetMouse(ImVec2(kDot, kDot), button, false);
        DotFrame(node, hoverOff);
        DotFrame(node, hoverOff);
        for (int i = 0; i < heldFrames; ++i) {
            SetMouse(ImVec2(kDot, kDot), button, true);
            DotFrame(node, hoverOff);
        }
        // The release gets a frame of its own, in which a widget that reacts to the button going
        // up sees the click.
        SetMouse(ImVec2(kDot, kDot), button, false);
        DotFrame(node, hoverOff);
    }
};

TEST_F(ElementHover, AShortPressOpensTheDescriptionAndALongOneDoesNot)
{
    // ImGui counts a press from 0 on its first frame and adds DeltaTime on each later one, so 4
    // frames of 0.125 s last 3 x 0.125 = 0.375 s. The cases place the limit above 0.375 s and no
    // higher than 0.4 s, which already counts as long.
    struct {
        float frameSeconds;
        int heldFrames; // the press lasts (heldFrames - 1) x frameSeconds
        bool opens;
    } cases[] = {
        {0.125f, 1, true},  // 0 s
        {0.125f, 4, true},  // 0.375 s
        {0.4f, 2, false},   // 0.4 s
        {0.125f, 5, false}, // 0.5 s
    };
    for (const auto& c : cases) {
        g_picks = 0;
        CONCEPT* node = Concept("Dot");
        // Without this each round would add another CountPick, and one pick in the second round
        // would count twice.
        viewer->context.pickHooks.count = 0;
        *viewer->context.pickHooks.Push() = {CountPick, 0};
        ImGui::GetIO().DeltaTime = c.frameSeconds;
        Press(node, 0, c.heldFrames);
        IM_DESC_WINDOW* window = IM_DESC_WINDOW::GetInterface(node);
        EXPECT_EQ(window != nullptr, c.opens) << c.heldFrames << " frames of " << c.frameSeconds << " s";
        if (window) {
            // Press draws the dot's window but not the viewer's own frame, so the requests to
            // centre and focus the new window are still pending here.
            EXPECT_EQ(window->windowFlags & (kDescCentre | kDescShown | kDescFocusOnce),
                      kDescCentre | kDescShown | kDescFocusOnce);
        }
        EXPECT_EQ(g_picks, c.opens ? 1 : 0);
        // Each case starts with a fresh concept, so a window opened in one round cannot be taken
        // for the result of the next.
        memory->DeleteConcept(node);
    }
}

TEST_F(ElementHover, NothingReachesTheViewerWithoutHoverOrWithCtrl)
{
    CONCEPT* node = Concept("Dot");
    Press(node, 0, 1, 1);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr) << "hover off";
    EXPECT_FALSE(viewer->flags & kViewerConceptHover);
    ImGui::GetIO().KeyCtrl = true;
    Press(node, 0, 1);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr) << "Ctrl held";
    ImGui::GetIO().KeyCtrl = false;
    // The same press with hover on and Ctrl up does open the window, so the two empty results
    // above come from those conditions and not from a missed dot.
    Press(node, 0, 1);
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(node), nullptr);
    EXPECT_TRUE(viewer->flags & kViewerConceptHover) << "set by the hovered widget, cleared by the frame";
    // Draw runs the viewer's own frame, which clears the flag. The dot frames do not, which is why
    // it was still set just before.
    Draw();
    EXPECT_FALSE(viewer->flags & kViewerConceptHover);
}

TEST_F(ElementHover, MiddleClicksStoreAndClearTheColour)
{
    CONCEPT* node = Concept("Dot");
    const uint32_t computed = INTERFACEABLE::ComputeColor(node, 0.0f, 0.36f);
    // The clicks alternate: the first stores the computed colour, the second puts back 0xFFFFFFFF,
    // the value for no stored colour, and the third computes the same colour again.
    const uint32_t expected[] = {computed, 0xFFFFFFFFu, computed};
    for (uint32_t colour : expected) {
        Press(node, 2, 1);
        EXPECT_EQ(node->cluster->colour, colour);
    }
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr) << "a middle click opens nothing";
}

TEST_F(ElementHover, RightPressTargetsTheMenuAndAPendingCommandTakesTheNextClick)
{
    CONCEPT* a = Concept("A");
    CONCEPT* b = Concept("B");
    // Filled in beforehand to prove that the right press resets it, rather than finding it null by
    // default.
    viewer->menu->secondMenuTarget = b;
    Press(a, 1, 1);
    EXPECT_EQ(viewer->menu->target, a);
    EXPECT_EQ(viewer->menu->secondMenuTarget, nullptr);
    // With a command pending, a left click is first offered as its second target. A click on the
    // first target is refused and handled as an ordinary click; a click on another concept is used
    // up by the command and opens no window.
    viewer->menu->pendingCommand = kCommandAbsorb;
    viewer->menu->firstTarget = a;
    Press(a, 0, 1);
    EXPECT_EQ(viewer->menu->secondTarget, nullptr) << "A is not its own second target";
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(a), nullptr) << "A's window opens";
    Press(b, 0, 1);
    EXPECT_EQ(viewer->menu->secondTarget, b);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(b), nullptr) << "B only completes the command";
}

TEST_F(ElementHover, OnlyTheLabelOfAButtonWithIconReacts)
{
    CONCEPT* node = Concept("Labelled");
    auto frame = [&] {
        WindowFrame([&] { viewer->context.ConceptButtonWithIcon(node, ImVec2(100.0f, 150.0f), 8.0f, 12); });
    };
    // The same steps as Press, two hovering frames, a press and a release, but at a free position
    // and on the labelled button.
    auto click = [&](ImVec2 at) {
        SetMouse(at, 0, false);
        frame();
        frame();
        SetMouse(at, 0, true);
        frame();
        SetMouse(at, 0, false);
        frame();
    };
    click(ImVec2(100.0f, 150.0f));
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr) << "the dot";
    // The label's top lies above the dot by the font size, the 8 of the dot and a gap of 2. With a
    // font size of 13 that is 150 - 23 = 127. The click then goes half a frame height lower, to
    // the middle of the label.
    const float labelY = 150.0f - (ImGui::GetFontSize() + 8.0f + 2.0f);
    click(ImVec2(110.0f, labelY + ImGui::GetFrameHeight() * 0.5f));
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(node), nullptr) << "the label";
    EXPECT_EQ(viewer->pickedConcept, node);
}

TEST_F(ElementHover, DraggingATreeNodeTearsOffOneWindow)
{
    CONCEPT* first = Concept("First");
    CONCEPT* second = Concept("Second");
    ImRect rows[2];
    auto frame = [&] {
        // Built on Frame rather than WindowFrame because the drag source has to be updated before
        // the window is begun.
        Frame([&] {
            viewer->UpdateDragSource();
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
            ImGui::Begin("ViewerTest", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            CONCEPT* nodes[2] = {first, second};
            for (int i = 0; i < 2; ++i) {
                const bool open = viewer->context.ConceptTreeNode(INTERFACEABLE::GetName(nodes[i]), nodes[i], 0);
                // Keeps where each node was laid out, so the mouse can be aimed at it. A frame
                // must therefore have run before startDrag is called.
                rows[i] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
                if (open)
                    ImGui::TreePop();
            }
            ImGui::End();
        });
    };
    // Press on a node's label, then move past the drag threshold (6 pixels)
    // with the button held, still over the label.
    auto startDrag = [&](int row) {
        const ImVec2 at = rows[row].GetCenter();
        SetMouse(at, 0, false);
        frame();
        SetMouse(at, 0, true);
        frame();
        // The move of 8 pixels is set but no frame is run, which lets the caller change the
        // viewer's state before the drag is noticed.
        SetMouse(ImVec2(at.x + 8.0f, at.y), 0, true);
    };
    frame();
    startDrag(0);
    frame();
    IM_DESC_WINDOW* torn = IM_DESC_WINDOW::GetInterface(first);
    ASSERT_NE(torn, nullptr);
    EXPECT_EQ(viewer->dragSource, torn);
    // The next frame's UpdateDragSource places the torn window at the mouse while the button stays
    // down.
    SetMouse(ImVec2(200.0f, 120.0f), 0, true);
    frame();
    EXPECT_EQ(torn->x, 200.0f) << "the torn window follows the mouse";
    EXPECT_EQ(torn->y, 120.0f);
    SetMouse(ImVec2(200.0f, 200.0f), 0, false);
    frame();
    EXPECT_EQ(viewer->dragSource, nullptr) << "dropped once the button is up";
    // A drag out of the second node while a window is still the drag source
    // opens nothing new.
    startDrag(1);
    // Set after startDrag, because its first frame runs with the button up and would drop the drag
    // source again.
    viewer->dragSource = torn;
    frame();
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(second), nullptr);
    EXPECT_EQ(viewer->dragSource, torn);
}

} // namespace
