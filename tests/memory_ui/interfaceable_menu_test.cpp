// The element context menu driven by the mouse through the viewer's frames:
// a right press on an element opens its menu, an item leaves a command
// pending, the next click on another element completes it; the menu's forms
// (protected elements, graph mode) and the commands' refusals.
#include "memory_ui_fixture.h"

#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/core_types.h"
#include "memory/model/relation.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/interfaceable_menu.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/ui_icons.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

const ImVec2 kDotA(100.0f, 100.0f);
const ImVec2 kDotB(250.0f, 200.0f);

class InterfaceableMenuTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        a = Concept("A");
        b = Concept("B");
    }

    // One frame: the two elements as dots, then the viewer's own frame,
    // which draws the menu and runs a pending command.
    void ViewerFrame()
    {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
            ImGui::Begin("Dots", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            viewer->context.ConceptDot(a, kDotA, 10.0f, 1, nullptr, 12, 0);
            viewer->context.ConceptDot(b, kDotB, 10.0f, 1, nullptr, 12, 0);
            ImGui::End();
            viewer->DrawMemoryWindow();
        });
    }
    // The mouse comes over the point, then the button is pressed and released.
    void Click(ImVec2 at, int button)
    {
        SetMouse(at);
        ViewerFrame();
        SetMouse(at, button, true);
        ViewerFrame();
        SetMouse(at, button, false);
        ViewerFrame();
    }
    // The right press and release on an element's dot that opens its menu.
    void OpenMenuOn(INTERFACEABLE* element, ImVec2 dot)
    {
        SetMouse(dot);
        ViewerFrame();
        Click(dot, 1);
        ASSERT_EQ(viewer->menu->target, element);
        ASSERT_TRUE(viewer->menu->visible);
    }
    void OpenMenuOnA() { OpenMenuOn(a, kDotA); }
    // Moves the mouse down the open menu until its item of that label is
    // hovered; the item's point.
    ImVec2 FindMenuItem(INTERFACEABLE* element, const char* label)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("##InterfaceableMenu");
        if (!window)
            return ImVec2(-1.0f, -1.0f);
        const ImGuiID id = ImHashStr(UiText(label), 0, ImHashData(&element, sizeof(element), window->ID));
        for (float y = window->Pos.y; y < window->Pos.y + window->Size.y; y += 3.0f) {
            const ImVec2 at(window->Pos.x + 30.0f, y);
            SetMouse(at);
            ViewerFrame();
            if (GImGui->HoveredId == id)
                return at;
        }
        return ImVec2(-1.0f, -1.0f);
    }
    // The menu body of the element as text.
    std::string MenuText(INTERFACEABLE* element)
    {
        std::string text;
        WindowFrame([&] {
            ImGui::LogToBuffer();
            DrawConceptContextMenu(viewer->menu, ctx, element);
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        return text;
    }
    std::string LastToastText()
    {
        TOAST_t toast{};
        return ToastCount() > 0 && GetToast(ToastCount() - 1, &toast) ? toast.text : "";
    }

    CONCEPT* a = nullptr;
    CONCEPT* b = nullptr;
};

TEST_F(InterfaceableMenuTest, AbsorbAnotherOneTakesTheNextElementClicked)
{
    IFLOAT* face = IFLOAT::Create(memory.get(), 2.0f);
    ASSERT_NE(face, nullptr);
    INTERFACEABLE::Attach(b, face, 1);
    ASSERT_EQ(face->cluster, b->cluster);
    OpenMenuOnA();
    const ImVec2 item = FindMenuItem(a, "Absorb another one");
    ASSERT_GE(item.x, 0.0f) << "the item is in A's menu";
    Click(item, 0);
    EXPECT_EQ(viewer->menu->pendingCommand, kCommandAbsorb);
    EXPECT_FALSE(viewer->menu->visible) << "choosing closes the menu";
    // Clicking A itself opens its description and leaves the command pending.
    Click(kDotA, 0);
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(a), nullptr);
    EXPECT_EQ(viewer->menu->pendingCommand, kCommandAbsorb);
    EXPECT_EQ(ToastCount(), 0);
    Click(kDotB, 0);
    EXPECT_EQ(viewer->menu->pendingCommand, kCommandNone);
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast{};
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_STREQ(toast.text, "\"B\" has been absorbed by");
    EXPECT_EQ(toast.trailing, a) << "A's button follows the text";
    EXPECT_EQ(face->cluster, a->cluster) << "B's faces joined A's cluster";
    EXPECT_TRUE(IsDestroyedElement(b) || b->cluster == a->cluster) << "B's concept was merged into A's";
}

TEST_F(InterfaceableMenuTest, ATargetDestroyedBeforeTheSecondClickCancelsTheCommand)
{
    struct {
        const char* what;
        bool destroyFirst;
    } cases[] = {{"first target destroyed", true}, {"second target destroyed", false}};
    for (const auto& c : cases) {
        CONCEPT* first = Concept("first");
        CONCEPT* second = Concept("second");
        INTERFACEABLE_MENU* menu = viewer->menu;
        menu->SetPending(kCommandAbsorb, first);
        if (c.destroyFirst) {
            memory->DeleteConcept(first);
            menu->SetSecondTarget(second);
        } else {
            menu->SetSecondTarget(second);
            memory->DeleteConcept(second);
        }
        RunPendingCommand(viewer); // reaches no freed element (AddressSanitizer)
        EXPECT_EQ(menu->pendingCommand, kCommandNone) << c.what;
        EXPECT_EQ(ToastCount(), 0) << c.what;
        memory->DeleteConcept(c.destroyFirst ? second : first);
    }
}

TEST_F(InterfaceableMenuTest, TheFormsOfTheMenu)
{
    struct {
        const char* what;
        bool protectedA;
        int32_t graphMode;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {"full form", false, 0, {"Suppress interfaceable", "Absorb another one", "Add Parent", "Show graph"},
         {"Can't be suppressed", "Remove from memory"}},
        {"protected element", true, 0, {"Can't be suppressed", "Absorb another one"}, {"Suppress interfaceable"}},
        {"graph mode", false, 1, {"Remove from memory", "Show relations", "Show inferences"},
         {"Absorb another one", "Add Parent", "Show graph", "Create kernel", "Add link"}},
        {"graph mode, protected", true, 1, {"Can't be removed from memory"}, {"Remove from memory"}},
    };
    for (const auto& c : cases) {
        if (c.protectedA)
            a->cluster->flags |= kClusterPinned;
        else
            a->cluster->flags &= ~kClusterPinned;
        viewer->graphMode = c.graphMode;
        const std::string text = MenuText(a);
        for (const char* item : c.shown)
            EXPECT_NE(text.find(item), std::string::npos) << c.what << ": " << item;
        for (const char* item : c.hidden)
            EXPECT_EQ(text.find(item), std::string::npos) << c.what << ": " << item;
    }
    a->cluster->flags &= ~kClusterPinned;
    viewer->graphMode = 0;
}

TEST_F(InterfaceableMenuTest, CommandsRefuseWhatTheyCannotDo)
{
    CONCEPT* has = Concept("has");
    RELATION* relation = CONCEPT::CreateRelation(a, has, b, nullptr, 1.0f, 0);
    RELATION* other = CONCEPT::CreateRelation(b, has, a, nullptr, 1.0f, 0);
    ASSERT_NE(relation, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(CONCEPT::GetInterface(other), nullptr) << "the second target is no concept";
    CONCEPT* c = Concept("C");
    c->cluster->flags |= kClusterPinned;
    struct {
        const char* what;
        int32_t command;
        INTERFACEABLE* first;
        INTERFACEABLE* second;
        int32_t argument;
        const char* toast;
        int32_t stillPending;
    } cases[] = {
        // Replacing an end by no concept would erase it: refused as 5 and 8 are.
        {"replace by no concept", kCommandReplaceEnd, relation, other, 0, "is not a concept...", kCommandNone},
        {"parent that is no concept", kCommandAddParent, a, other, -1, "is not a concept...", kCommandNone},
        {"absorb a protected element", kCommandAbsorb, a, c, -1, "This concept can't be absorbed.", kCommandNone},
        {"destroy a protected element", kCommandDestroy, c, nullptr, -1, "This concept can't be destroyed.",
         kCommandNone},
        {"meaning that is no concept waits", kCommandAddMeaning, a, other, -1, "", kCommandAddMeaning},
    };
    for (const auto& cs : cases) {
        ClearToasts();
        viewer->menu->SetPending(cs.command, cs.first, cs.argument);
        if (cs.second)
            viewer->menu->SetSecondTarget(cs.second);
        RunPendingCommand(viewer);
        EXPECT_EQ(LastToastText(), cs.toast) << cs.what;
        EXPECT_EQ(viewer->menu->pendingCommand, cs.stillPending) << cs.what;
        EXPECT_EQ(viewer->menu->secondTarget, nullptr) << cs.what;
        viewer->menu->CancelCommand();
    }
    EXPECT_EQ(relation->data.S, a) << "the subject stays";
    EXPECT_FALSE(IsDestroyedElement(c));
}

// The memory's user still has its default name (its key in hexadecimal):
// its own menu offers "Restore User", another user's "It's me!"; either moves
// the user handle to the chosen user, saves that user's key and destroys the
// former user.
class UserMenuTest : public InterfaceableMenuTest {
protected:
    void SetUp() override
    {
        InterfaceableMenuTest::SetUp();
        // A key file of this test's own: other test programs running at the
        // same time make and read the installation's.
        char pattern[] = "/tmp/brevanta-ukey-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        keyFolder = pattern;
        SetUserKeyPathOverride((keyFolder + "/User.ukey").c_str());
        INTERFACEABLE::SetName(a, "user_ab12");
        former = AddUser(a, 0xab12);
        chosen = AddUser(b, 0x77);
        handle = memory->userAccess;
        ASSERT_NE(handle, nullptr);
        INTERFACEABLE::Attach(a, handle, 1);
        ASSERT_EQ(AsUser(handle->Get()), former);
        ASSERT_TRUE(USER::HasDefaultName(former));
    }
    void TearDown() override
    {
        std::remove(GetUserKeyPath().c_str());
        SetUserKeyPathOverride(nullptr);
        rmdir(keyFolder.c_str());
        InterfaceableMenuTest::TearDown();
    }
    USER* AddUser(CONCEPT* node, int64_t key)
    {
        USER* user = USER::Create(memory.get());
        user->key = key;
        INTERFACEABLE::Attach(node, user, 0);
        return user;
    }
    void ExpectChosenUser()
    {
        EXPECT_EQ(AsUser(handle->Get()), chosen) << "the handle stands for the chosen user";
        int64_t key = 0;
        EXPECT_EQ(ReadUserKeyFile(GetUserKeyPath().c_str(), &key), 1);
        EXPECT_EQ(key, 0x77);
        EXPECT_TRUE(IsDestroyedElement(a)) << "the former user is gone";
    }

    USER* former = nullptr;
    USER* chosen = nullptr;
    ACCESS_STRUCT_t* handle = nullptr;
    std::string keyFolder;
};

TEST_F(UserMenuTest, TheUsersMenusOfferToRestoreOrClaimTheUser)
{
    const std::string own = MenuText(a);
    const std::string other = MenuText(b);
    EXPECT_NE(own.find("Restore User"), std::string::npos);
    EXPECT_EQ(own.find("It's me!"), std::string::npos);
    EXPECT_NE(other.find("It's me!"), std::string::npos);
    EXPECT_EQ(other.find("Restore User"), std::string::npos);
    INTERFACEABLE::SetName(a, "Alice");
    EXPECT_EQ(MenuText(b).find("It's me!"), std::string::npos) << "a user with a name of its own stays";
}

TEST_F(UserMenuTest, RestoreUserTakesTheNextConceptClicked)
{
    viewer->menu->SetPending(kCommandRestoreUser, a);
    viewer->menu->SetSecondTarget(b);
    RunPendingCommand(viewer);
    ExpectChosenUser();
}

TEST_F(UserMenuTest, ItsMeClaimsTheUser)
{
    OpenMenuOn(b, kDotB);
    const ImVec2 item = FindMenuItem(b, "It's me!");
    ASSERT_GE(item.x, 0.0f);
    Click(item, 0);
    ExpectChosenUser();
}

// The icons of the element menu: each item of the icon set shows its icon on
// its own row, and no other item shows one.
TEST_F(UserMenuTest, ItemsShowTheirIconsOnTheirOwnRows)
{
    CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewer, "Cats");
    ASSERT_NE(graph, nullptr);
    *viewer->createdGraphs.Push() = graph;
    char graphItem[160];
    std::snprintf(graphItem, sizeof(graphItem), "Cats##%p", static_cast<void*>(graph));
    OpenMenuOn(b, kDotB);
    ImGuiWindow* window = ImGui::FindWindowByName("##InterfaceableMenu");
    ASSERT_NE(window, nullptr);
    // Top-left corners of the icon's pictures in the menu's last frame.
    auto drawn = [&](int32_t icon) {
        std::vector<ImVec2> corners;
        UI_ICON_GLYPH glyph;
        if (!FindUiIconGlyph(ctx->IO.Fonts, icon, &glyph))
            return corners;
        // A quad's first corner, then its opposite two vertices later (the
        // icons lie side by side: a corner alone may be a neighbour's).
        const ImVector<ImDrawVert>& v = window->DrawList->VtxBuffer;
        for (int i = 0; i + 2 < v.Size; ++i)
            if (v[i].uv.x == glyph.u0 && v[i].uv.y == glyph.v0 && v[i + 2].uv.x == glyph.u1 && v[i + 2].uv.y == glyph.v1)
                corners.push_back(v[i].pos);
        return corners;
    };
    struct {
        const char* label;
        int32_t icon;
    } cases[] = {
        {"It's me!", UI_ICON_ITS_ME},  {"Suppress interfaceable", UI_ICON_SUPPRESS},
        {"Absorb another one", UI_ICON_ABSORB}, {"Add link", UI_ICON_LINK},
        {"Add note", UI_ICON_NOTE},    {graphItem, UI_ICON_GRAPH},
    };
    std::vector<std::pair<std::string, ImVec2>> found;
    for (const auto& c : cases) {
        const std::vector<ImVec2> corners = drawn(c.icon);
        ASSERT_EQ(corners.size(), 1u) << c.label << ": icon " << c.icon << " drawn once";
        found.emplace_back(c.label, corners[0]);
    }
    EXPECT_TRUE(drawn(UI_ICON_USER).empty()) << "no item shows the plain user";
    // The mouse on the icon's row, right of it, hovers the item it belongs to.
    for (const auto& f : found) {
        const ImGuiID id = ImHashStr(UiText(f.first.c_str()), 0, ImHashData(&b, sizeof(b), window->ID));
        SetMouse(ImVec2(f.second.x + 40.0f, f.second.y + UI_ICON_PIXELS * 0.5f));
        ViewerFrame();
        ViewerFrame(); // the window under the mouse is known from the frame before
        EXPECT_EQ(GImGui->HoveredId, id) << f.first;
    }
    // One icon column: the graph items, indented under their heading, have
    // theirs one indent further.
    for (const auto& f : found)
        EXPECT_EQ(f.second.x, found[0].second.x + (f.first == graphItem ? ImGui::GetStyle().IndentSpacing : 0.0f))
            << f.first;
}

INTERFACEABLE* g_associatedSuffix = nullptr;
CONCEPT* g_associatedConcept = nullptr;
void NoteAssociation(INTERFACEABLE* suffix, CONCEPT* node)
{
    g_associatedSuffix = suffix;
    g_associatedConcept = node;
}

TEST_F(InterfaceableMenuTest, AssociateReachesTheLexiconThroughItsHook)
{
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    auto saved = hooks.associateWithSuffix;
    hooks.associateWithSuffix = NoteAssociation;
    CONCEPT* has = Concept("has");
    RELATION* noConcept = CONCEPT::CreateRelation(a, has, b, nullptr, 1.0f, 0);
    struct {
        const char* what;
        INTERFACEABLE* second;
        CONCEPT* expected;
        const char* toast;
    } cases[] = {
        {"a concept", b, b, "has been associated with"},
        {"no concept", noConcept, nullptr, "is not a concept..."},
    };
    for (const auto& c : cases) {
        g_associatedSuffix = nullptr;
        g_associatedConcept = nullptr;
        viewer->menu->SetPending(kCommandAssociate, a);
        viewer->menu->SetSecondTarget(c.second);
        RunPendingCommand(viewer);
        EXPECT_EQ(g_associatedConcept, c.expected) << c.what;
        EXPECT_EQ(g_associatedSuffix, c.expected ? a : nullptr) << c.what;
        EXPECT_EQ(LastToastText(), c.toast) << c.what;
        EXPECT_EQ(viewer->menu->pendingCommand, kCommandNone) << c.what;
    }
    hooks.associateWithSuffix = saved;
}

TEST_F(InterfaceableMenuTest, AddParentAndDestroyRun)
{
    viewer->menu->SetPending(kCommandAddParent, a);
    viewer->menu->SetSecondTarget(b);
    RunPendingCommand(viewer);
    EXPECT_EQ(CONCEPT::IsA(a, b), 1);
    EXPECT_EQ(LastToastText(), "has been added to the parents of");
    CONCEPT* doomed = Concept("Doomed");
    viewer->menu->SetPending(kCommandDestroy, doomed);
    RunPendingCommand(viewer);
    EXPECT_EQ(LastToastText(), "\"Doomed\" has been destroyed!");
    EXPECT_TRUE(IsDestroyedElement(doomed));
}

} // namespace
