// The merge tools: the dry run that fills a potential-merges state ("Update
// all" changes no element nor relation record, a shrunk list keeps its
// slots), the "Sort" order, the pair classes at the threshold, and the window
// drawn in the viewer's frame with its candidate rows and float cells.
#include "memory_ui_fixture.h"

#include "memory/model/relation.h"
#include "memory/model/update_deadline.h"
#include "memory_ui/merge_tools.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a small family for the merge tests: F, G and H, in that order in children, hang under the
// one parent P. F and G have relations to the same targets, H to another, so a dry run on F meets
// a close pair and a distant one. The tests share the window member as key, change one thing, run
// the update and read the candidate state back.
class MergeToolsTest : public MEMORY_UI_TEST {
protected:
    void SetUp() override
    {
        MEMORY_UI_TEST::SetUp();
        p = Concept("P", 0, 1);
        for (const char* name : {"F", "G", "H"}) {
            CONCEPT* child = Concept(name, 0, 2);
            CONCEPT::AddParent(child, p, 1.0f, 0);
            children.push_back(child);
        }
        // F and G share two relations; H has one of its own.
        CONCEPT* link = Concept("likes", 0, 0);
        CONCEPT* milk = Concept("milk", 0, 0);
        CONCEPT* fish = Concept("fish", 0, 0);
        // Both twins get the very same link and target concepts, so their relations differ in the
        // subject alone. That is what lets the relations pair up in the first test.
        for (CONCEPT* twin : {children[0], children[1]}) {
            CONCEPT::CreateRelation(twin, link, milk, nullptr, 1.0f, 0);
            CONCEPT::CreateRelation(twin, link, fish, nullptr, 1.0f, 0);
        }
        // H uses the same link but a target of its own, so it is a sibling of F with no relation
        // target in common.
        CONCEPT::CreateRelation(children[2], link, Concept("wool", 0, 0), nullptr, 1.0f, 0);
    }

    // Every relation's record of the memory's relation table and every
    // concept's parent count: what "Update all" must leave as it is.
    std::vector<std::string> Records()
    {
        // Gives one line for each relation, in table order, then a last line with the number of
        // concepts. Comparing two such lists therefore shows a changed value, a moved record, and
        // a relation or concept added or removed.
        std::vector<std::string> records;
        TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_RELATION));
        for (int32_t i = 0; table && i < table->elements.count; ++i) {
            RELATION* relation = static_cast<RELATION*>(table->elements[i]);
            char text[256];
            relation->data.Print(text, sizeof text);
            char line[320];
            // The 64 bytes that line has beyond text hold the four numbers and their separators:
            // at most 12 characters for each %g, 8 for the flags and 11 for the count. %g keeps
            // six significant digits, so two records compare equal to that precision.
            std::snprintf(line, sizeof line, "%s|%g|%x|%g|%d", text, static_cast<double>(relation->data.fTruth),
                          relation->data.flags, static_cast<double>(INTERFACEABLE::GetWeight(relation)),
                          relation->ReactivationCount());
            records.emplace_back(line);
        }
        TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
        // A missing table counts as 0 concepts, so the last line is there in either case and the
        // lists stay comparable.
        records.push_back("concepts " + std::to_string(concepts ? concepts->elements.count : 0));
        return records;
    }

    CONCEPT* p = nullptr;
    std::vector<CONCEPT*> children;
    MEMORY_SUB_WINDOW window; // the key of the test's state
};

TEST_F(MergeToolsTest, UpdateAllListsTheCandidatesFromADryRunThatChangesNoRecord)
{
    // Energies that make the engine absorb G into F (a ratio above 1).
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    // Clearing the energies first leaves F, G and P as the concepts with relational energy, so the
    // decision expected below rests on the values set here and not on what creation gave the
    // others.
    for (int32_t i = 0; concepts && i < concepts->elements.count; ++i) {
        CONCEPT* node = static_cast<CONCEPT*>(concepts->elements[i]);
        node->relationalEnergy = node->inheritanceEnergy = node->derivedEnergy = 0.0f;
    }
    children[0]->relationalEnergy = children[1]->relationalEnergy = 1.1f;
    p->relationalEnergy = 1.0f;
    POTENTIAL_MERGES_STATE* state = GetPotentialMergesState(&window);
    ASSERT_EQ(CurrentPotentialMergesState(), state);
    // The snapshot is taken after the energies are set and just before the update, so a difference
    // can come from the update alone.
    const std::vector<std::string> before = Records();
    UpdateAllMergeCandidates(state, children[0]);
    EXPECT_EQ(Records(), before);
    // F has the parent P and the siblings G and H, so 1 + 2 = 3 candidates. F itself is not
    // listed.
    ASSERT_EQ(state->list.count, 3) << "the parent and the two siblings";
    EXPECT_EQ(state->cursor, 0);
    MERGE_CANDIDATE* twin = nullptr;
    for (MERGE_CANDIDATE* candidate : state->list) {
        EXPECT_GE(candidate->marker, 160);
        EXPECT_LT(candidate->marker, 200);
        // The test does not depend on which of the two concepts the candidate holds as a, so both
        // orders are accepted.
        if ((candidate->a == children[0] && candidate->b == children[1]) ||
            (candidate->a == children[1] && candidate->b == children[0]))
            twin = candidate;
    }
    // A fatal check, because the lines below read through twin and it is still null when no
    // candidate pairs F with G.
    ASSERT_NE(twin, nullptr);
    EXPECT_GT(twin->mergeable, 0) << "the shared relations pair up";
    EXPECT_GT(twin->plan.listA.entries.count, 0);
    EXPECT_GT(twin->similarity, 1.0f);
    // The decision is stored in the candidate and not carried out. The last check proves it by
    // asking in both directions whether one twin has become a kind of the other, since either
    // could have been the one absorbed.
    EXPECT_EQ(twin->decision, kMergeDecisionAbsorb) << "the engine's decision, recorded only";
    // The engine itself merges the same pair: the dry run was not it.
    EXPECT_FALSE(CONCEPT::IsA(children[1], children[0]) || CONCEPT::IsA(children[0], children[1]));
}

TEST_F(MergeToolsTest, AShrunkCandidateListKeepsItsSlotsUnlisted)
{
    POTENTIAL_MERGES_STATE* state = GetPotentialMergesState(&window);
    UpdateAllMergeCandidates(state, children[0]);
    ASSERT_EQ(state->list.count, 3);
    // The address of the first slot is kept to show that the second update fills the same object
    // and does not allocate a new one.
    MERGE_CANDIDATE* first = state->candidates[0];
    // Without this parent H is no longer a sibling of F, so the next run finds P and G, 2
    // candidates in place of 3.
    CONCEPT::RemoveParent(children[2], p, nullptr);
    UpdateAllMergeCandidates(state, children[0]);
    EXPECT_EQ(state->list.count, 2);
    // candidates holds the allocated slots and list the ones in use. Code that shows rows must
    // walk list, because a slot past its count still has the contents of an earlier run.
    EXPECT_EQ(state->candidates.count, 3) << "the third slot stays allocated";
    EXPECT_EQ(state->candidates[0], first) << "slots are reused";
    for (MERGE_CANDIDATE* candidate : state->list)
        EXPECT_NE(candidate, state->candidates[2]);
    // The same sub-window finds the same state again.
    EXPECT_EQ(GetPotentialMergesState(&window), state);
}

TEST_F(MergeToolsTest, SortShowsTheMostSimilarFirstThenTheLeast)
{
    POTENTIAL_MERGES_STATE state;
    // The candidates are locals and the list holds just their addresses, so they must outlive the
    // sorts below.
    MERGE_CANDIDATE low, high, equal;
    low.similarity = 0.2f;
    high.similarity = 0.8f;
    equal.similarity = 0.2f;
    *state.list.Push() = &low;
    *state.list.Push() = &high;
    *state.list.Push() = &equal;
    // The pushed order is low, high, equal. The first sort gives 0.8, 0.2, 0.2 and the second 0.2,
    // 0.2, 0.8, with low before equal both times. Simply reversing the first result would put
    // equal before low and fail.
    const std::vector<MERGE_CANDIDATE*> expected[2] = {{&high, &low, &equal}, {&low, &equal, &high}};
    for (int32_t sort = 0; sort < 2; ++sort) {
        // The same call gives the opposite order the second time, so the direction is remembered
        // between calls. The second sort also starts from the result of the first.
        SortMergeCandidates(&state);
        std::vector<MERGE_CANDIDATE*> order(state.list.begin(), state.list.end());
        EXPECT_EQ(order, expected[sort]) << "after sort " << sort + 1 << " (equal values keep their order)";
    }
    state.list.Free();
}

TEST_F(MergeToolsTest, APairAtTheThresholdIsNotAbove)
{
    // The class is a sum: 1 when the value is strictly above 1.0, plus 2 when the pair is
    // mergeable. So 1.5 with mergeable 1 gives 1 + 2 = 3, while exactly 1.0 with mergeable 1 gives
    // 2.
    struct {
        float value;
        int32_t mergeable;
        int32_t expected;
    } cases[] = {
        {1.0f, 0, 0}, {1.0f, 1, 2}, {1.5f, 0, 1}, {1.5f, 1, 3}, {0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        MERGE_ENTRY pair{};
        pair.comparison.value = c.value;
        pair.mergeable = c.mergeable;
        EXPECT_EQ(MergePairClass(pair), c.expected) << c.value << " " << c.mergeable;
    }
    // Class 3 has an opaque green. 7 is outside the classes 0 to 3 and falls back to opaque white.
    EXPECT_EQ(MergeClassColour(3), 0xFF33FF33u);
    EXPECT_EQ(MergeClassColour(7), 0xFFFFFFFFu);
}

TEST_F(MergeToolsTest, TheWindowDrawsItsRowsAndComputesTheUncomputed)
{
    MEMORY_SUB_WINDOW* sub = OpenPotentialMergesWindow(viewer, children[0]);
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->title.c_str(), "Potential merges of F");
    EXPECT_EQ(OpenPotentialMergesWindow(viewer, children[0]), sub) << "opened again: the same window";
    POTENTIAL_MERGES_STATE* state = GetPotentialMergesState(sub);
    {
        // The guard lives for this block, so it covers the update and is gone before the frame is
        // drawn.
        NO_DEADLINE noDeadline(memory.get());
        UpdateAllMergeCandidates(state, children[0]);
    }
    ASSERT_GT(state->list.count, 0);
    // Marker 0 stands for a row without results. The update has just given it another value, so it
    // is put back by hand to make the frame do the work.
    state->list[0]->marker = 0; // as a slot that was never computed
    std::string text;
    WindowFrame([&] {
        // ImGui copies the text it draws into its log buffer from here on. The buffer has to be
        // read before LogFinish, which empties it.
        ImGui::LogToBuffer();
        // The draw call receives the concept but no window, so the state of this sub-window is
        // made the current one first.
        GetPotentialMergesState(sub);
        DrawPotentialMerges(reinterpret_cast<uintptr_t>(children[0]));
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    EXPECT_NE(text.find("'s potential merges"), std::string::npos) << text;
    EXPECT_NE(text.find("Update all"), std::string::npos);
    EXPECT_NE(text.find("Merge with"), std::string::npos);
    EXPECT_NE(state->list[0]->marker, 0) << "an uncomputed row is computed by its frame";
}

// The tooltip callback is a plain function without captures, so what it sees is kept in these
// globals. Tests set the count to 0 before the frames they measure.
int32_t g_tooltipCalls = 0;
const void* g_tooltipArgument = nullptr;
void CountTooltip(MEMORYGUI* viewer, const void* argument)
{
    (void)viewer;
    ++g_tooltipCalls;
    g_tooltipArgument = argument;
    ImGui::TextUnformatted("explained");
}

TEST_F(MergeToolsTest, ARightClickOnTheThirdCellOpensItsMenuWhichStaysWhileTheTableIsDrawnAgain)
{
    // Each cell is given the address of its own element, so the pointer the callback receives
    // tells which cell it was called for.
    const int32_t arguments[4] = {0, 1, 2, 3};
    ImVec2 centres[4];
    auto table = [&] {
        WindowFrame([&] {
            // The numbering has to restart in each frame. Without it the third cell would no
            // longer be number 2 in the second frame, and an open menu would lose its cell.
            ResetFloatCellNumbering();
            ImGui::Columns(2, "##cells", false);
            for (int32_t i = 0; i < 4; ++i) {
                DrawFloatColumnMenu(viewer, CountTooltip, 0.5f * static_cast<float>(i), &arguments[i], nullptr);
                // The rectangle is that of the item drawn last, so it must be read right after the
                // cell. The first frame fills the centres that the mouse is moved to later.
                const ImVec2 min = ImGui::GetItemRectMin();
                const ImVec2 max = ImGui::GetItemRectMax();
                centres[i] = ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
            }
            ImGui::Columns(1);
        });
    };
    table();
    EXPECT_EQ(OpenFloatCellMenu(), -1);
    g_tooltipCalls = 0;
    SetMouse(centres[2]);
    table();
    EXPECT_GT(g_tooltipCalls, 0) << "hovering shows the tooltip";
    EXPECT_EQ(g_tooltipArgument, &arguments[2]);
    // Press and release of the right button go into separate frames, because ImGui compares the
    // button between frames and opens a context menu on release.
    SetMouse(centres[2], 1, true);
    table();
    SetMouse(centres[2], 1, false);
    table();
    EXPECT_EQ(OpenFloatCellMenu(), 2) << "the cells are numbered in drawing order";
    // The mouse goes far from the cells, so the tooltip calls counted in the next frames come from
    // the open menu and not from hovering.
    SetMouse(ImVec2(790.0f, 590.0f));
    for (int32_t frame = 0; frame < 3; ++frame) {
        g_tooltipCalls = 0;
        table();
        EXPECT_EQ(OpenFloatCellMenu(), 2) << "frame " << frame;
        EXPECT_GT(g_tooltipCalls, 0) << "the menu draws the cell's explanation, frame " << frame;
        EXPECT_EQ(g_tooltipArgument, &arguments[2]);
    }
    EXPECT_NE(ImGui::FindWindowByName("DisplayFloatColumnMenu"), nullptr);
}

} // namespace
