// The concept search input: typing lists the concepts whose name holds the
// text; Up and Down move within the rows; Enter picks the row, or with no
// row the concept named exactly by the text; a click picks a row.
#include "memory_ui_fixture.h"

#include "memory_ui/concept_search.h"

#include <string>
#include <vector>

namespace {

class ConceptSearch : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        for (const char* name : {"Chat", "Chien", "chaton", "achat"})
            Concept(name);
    }

    // One frame of the input; focus asks for the keyboard on it.
    CONCEPT* InputFrame(bool focus = false)
    {
        CONCEPT* picked = nullptr;
        WindowFrame([&] {
            if (focus)
                ImGui::SetKeyboardFocusHere();
            picked = ConceptSearchInput(&state, viewer);
            inputRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
        return picked;
    }
    // Gives the input the keyboard afresh (the library edits its own copy of
    // an active input's text).
    void Focus()
    {
        WindowFrame([&] { ImGui::ClearActiveID(); });
        InputFrame(true);
        InputFrame();
    }
    // Types text into the emptied input.
    void Type(const char* text)
    {
        state.text[0] = 0;
        Focus();
        for (const char* c = text; *c; ++c)
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
        InputFrame();
    }
    // Presses a key (virtual-key code) for one frame.
    CONCEPT* Key(int vk)
    {
        ImGui::GetIO().KeysDown[vk] = true;
        CONCEPT* picked = InputFrame();
        ImGui::GetIO().KeysDown[vk] = false;
        CONCEPT* after = InputFrame();
        return picked ? picked : after;
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> names;
        for (CONCEPT* node : state.results)
            names.push_back(INTERFACEABLE::GetName(node));
        return names;
    }

    CONCEPT_SEARCH_STATE state;
    ImRect inputRect;
};

TEST_F(ConceptSearch, ANewStateHasItsOwnHiddenLabel)
{
    char label[32];
    std::snprintf(label, sizeof(label), "##%p", static_cast<void*>(&state));
    EXPECT_STREQ(state.label, label);
    EXPECT_EQ(state.listHeight, 1000.0f);
    EXPECT_EQ(state.selectedRow, 0);
    EXPECT_EQ(state.picked, nullptr);
}

TEST_F(ConceptSearch, RowsFollowTheTextAndTheArrowsStayInside)
{
    Type("cha");
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Chat", "chaton", "achat"})) << "table order, case folded";
    EXPECT_EQ(state.selectedRow, -1);
    struct {
        int key;
        int32_t row;
    } steps[] = {{38, -1}, {40, 0}, {40, 1}, {40, 2}, {40, 2}, {38, 1}, {38, 0}, {38, 0}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(state.selectedRow, s.row) << "after key " << s.key;
    }
    Key(40);
    CONCEPT* picked = Key(13);
    ASSERT_NE(picked, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(picked), "chaton");
    EXPECT_EQ(state.picked, picked);
    EXPECT_STREQ(state.text, "chaton");
    EXPECT_EQ(state.results.count, 0);
}

TEST_F(ConceptSearch, EnterWithoutARowTakesTheExactName)
{
    struct {
        const char* typed;
        const char* picked; // null: nothing
    } cases[] = {{"Chat", "Chat"}, {"cha", nullptr}, {"chien", nullptr}, {"Chien", "Chien"}};
    for (const auto& c : cases) {
        state.picked = nullptr;
        Type(c.typed);
        ASSERT_GT(state.results.count, 0) << c.typed;
        CONCEPT* picked = Key(13);
        EXPECT_STREQ(picked ? INTERFACEABLE::GetName(picked) : nullptr, c.picked) << "typed " << c.typed;
    }
}

TEST_F(ConceptSearch, AClickPicksARowAndAClickElsewhereClosesTheList)
{
    Type("ch");
    ASSERT_EQ(state.results.count, 4);
    ImGuiWindow* list = ImGui::FindWindowByName("ToolTip");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->Pos.y, inputRect.Max.y - 1.0f) << "the list opens below the input";
    // The third row: window padding, then rows of a text line with spacing.
    const float rowY = list->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 2.5f;
    const ImVec2 row(list->Pos.x + 12.0f, rowY);
    SetMouse(row, 0, false);
    InputFrame();
    SetMouse(row, 0, true);
    InputFrame();
    SetMouse(row, 0, false);
    CONCEPT* picked = InputFrame();
    ASSERT_NE(picked, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(picked), "chaton");

    Type("a");
    ASSERT_GT(state.results.count, 0);
    SetMouse(ImVec2(390.0f, 290.0f), 0, true);
    InputFrame();
    SetMouse(ImVec2(390.0f, 290.0f), 0, false);
    EXPECT_EQ(state.results.count, 0) << "a click outside the list empties it";
    EXPECT_EQ(state.selectedRow, 0);
}

TEST_F(ConceptSearch, EmptyingTheTextForgetsThePick)
{
    Type("Chat");
    ASSERT_NE(Key(13), nullptr);
    ASSERT_NE(state.picked, nullptr);
    Focus();
    ImGuiIO& io = ImGui::GetIO();
    // Select all and delete through the library's own key map.
    io.KeyMap[ImGuiKey_Backspace] = 8;
    for (int i = 0; i < 4; ++i) {
        io.KeysDown[8] = true;
        InputFrame();
        io.KeysDown[8] = false;
        InputFrame();
    }
    EXPECT_STREQ(state.text, "");
    EXPECT_EQ(state.picked, nullptr);
}

} // namespace
