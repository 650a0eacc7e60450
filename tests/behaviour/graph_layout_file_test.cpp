// Layout files of named concept graphs: the exact bytes of both parts and of
// each step, save and load round trips, missing and damaged files, and file
// names that stay inside the layout folder whatever the graph's name holds.
#include "../memory_ui/concept_graph_fixture.h"

#include "behaviour/graph_layout_file.h"
#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"

#include <cfloat>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The log sink is a plain function pointer and can capture nothing, so the lines it receives are
// kept here. The list outlives a test: one that counts lines clears it before it installs the
// sink.
std::vector<std::string> g_layoutLogLines;

void KeepLayoutLogLine(const char* text)
{
    g_layoutLogLines.emplace_back(text);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell the two apart checks for the file itself.
std::string LayoutFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole file but makes no directory. The layout folder has to exist first, either
// from an earlier save or from create_directories in the test.
void WriteLayoutFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

// Gives each test a temporary directory of its own and one relation, cat likes milk. Tests can
// therefore reuse a graph name such as "numbers" without reading each other's files.
class GRAPH_LAYOUT_FILE_TEST : public CONCEPT_GRAPH_TEST {
protected:
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/brevanta_graphs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Only the root exists at this point. A save makes the folder itself, while tests that
        // write a layout by hand create it first.
        folder = root + "/GraphsData";
        SetGraphsDataFolder(folder.c_str());
        subject = Concept("cat");
        link = Concept("likes");
        target = Concept("milk");
        relation = Relation(subject, link, target);
        ASSERT_NE(relation, nullptr);
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse: the folder setting outlives the fixture, so it is reset
        // before the directory it names is removed, and the base class is torn down last.
        SetGraphsDataFolder(nullptr);
        std::error_code ignored;
        // The overload taking an error code reports a failed removal there instead of throwing out
        // of the tear-down.
        std::filesystem::remove_all(root, ignored);
        CONCEPT_GRAPH_TEST::TearDown();
    }

    // A graph showing the relation, with its three nodes placed by the test.
    CONCEPT_GRAPH* RelationGraph(const char* name)
    {
        CONCEPT_GRAPH* graph = Graph(name);
        // The element has three ends: slot 0 is the subject, slot 1 the relation's own node and
        // slot 2 the target. The three positions differ in both coordinates, so a swapped slot or
        // axis shows up.
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
        *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0) = ImVec2(10.0f, -20.0f);
        *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 1) = ImVec2(35.0f, 0.0f);
        *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2) = ImVec2(60.0f, 20.0f);
        return graph;
    }
    // Takes the name of the file, not of the graph; the two differ once a character of the graph's
    // name has been replaced.
    std::string PathOf(const char* fileName) const { return folder + "/" + fileName; }
    std::string Part(CONCEPT_GRAPH* graph)
    {
        std::string out;
        CONCEPT_GRAPH::WriteActionPositions(graph, &out, "pos");
        return out;
    }

    // The layout folder lies one level below the root, which leaves room to notice a file that
    // escaped from it.
    std::string root;
    std::string folder;
    CONCEPT* subject = nullptr;
    CONCEPT* link = nullptr;
    CONCEPT* target = nullptr;
    RELATION* relation = nullptr;
};

// A graph without history is saved with a positions part. Items are compared byte for byte,
// including the comma after each item and after the list.
TEST_F(GRAPH_LAYOUT_FILE_TEST, APositionsPartListsEveryEndThenTheStandaloneNodes)
{
    CONCEPT_GRAPH* graph = RelationGraph("one relation");
    // This is the node already at slot 0 of the relation, so its standalone entry repeats the
    // position 10,-20.
    CONCEPT_GRAPH::C* node = CONCEPT_GRAPH::GetConceptData(graph, subject);
    *graph->standaloneNodes.Push() = node;
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(graph), 1);
    char expected[256];
    // Ends carry a quoted id with a letter, "c" for a concept and "r" for a relation, while a
    // standalone node is a bare number. One relation and one standalone node make 3 + 1 = 4 items.
    std::snprintf(expected, sizeof(expected),
                  "{f:%d,pos:[[\"c%d\", 10,-20],[\"r%d\", 35,0],[\"c%d\", 60,20],[%d, 10,-20],],}",
                  static_cast<int32_t>(graph->flags), subject->id, relation->id, target->id, subject->id);
    EXPECT_EQ(LayoutFileBytes(PathOf("one relation")), expected);

    // With nothing to list the brackets stay empty, yet the file is still written and the flag
    // word 5 appears in decimal.
    CONCEPT_GRAPH* empty = Graph("empty");
    empty->flags = 5;
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(empty), 1);
    EXPECT_EQ(LayoutFileBytes(PathOf("empty")), "{f:5,pos:[],}");
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, StepTextsOfEachKind)
{
    char robot[] = "Robot";
    // A record marks a relation by the top bit of its id: 40 with that bit is 0x80000028, which
    // prints as the signed number -2147483608 in the expected text. The text puts the id first,
    // although the record holds x and y before it.
    GRAPH_POSITION_RECORD records[2] = {{1.5f, -2.0f, 7},
                                       {3.0f, 4.0f, static_cast<int32_t>(40u | kGraphRelationIdBit)}};
    // The kind decides how much of a step is written. A link writes three of its four numbers, a
    // positions step takes its record count from data[1], here 2, and the unknown kind 9 writes an
    // empty list although its data is filled. The "l" entry appears only for the step whose flag
    // is set.
    struct {
        GRAPH_HISTORY_STEP step;
        const char* expected;
    } cases[] = {
        {{kHistoryConceptAdded, 0, {-1, 0, 0, 0}, robot}, "{t:0,D:[-1,\"Robot\"]},"},
        {{kHistoryLinkAdded, 1, {3, 4, 5, 0}, nullptr}, "{t:1,l:1,D:[3,4,5]},"},
        {{kHistoryMerge, 0, {8, 9, 0, 0}, nullptr}, "{t:2,D:[8,9]},"},
        {{kHistoryDestroy, 0, {6, 0, 0, 0}, nullptr}, "{t:3,D:[6,0]},"},
        {{kHistoryPositions, 0, {0, 2, 0, 0}, records}, "{t:4,D:[[7,1.5,-2],[-2147483608,3,4],]},"},
        {{9, 0, {1, 2, 3, 4}, nullptr}, "{t:9,D:[]},"},
    };
    for (const auto& c : cases) {
        std::string out;
        CONCEPT_GRAPH::WriteHistoryStep(c.step, &out);
        EXPECT_EQ(out, c.expected) << "kind " << c.step.kind;
    }
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, ALoadedPositionsPartMovesTheNodesAndBecomesAStep)
{
    CONCEPT_GRAPH* saved = RelationGraph("round trip");
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(saved), 1);

    // A second graph of the same name uses the same file. The test places none of its nodes, so
    // the positions checked below have to come from the load.
    CONCEPT_GRAPH* loaded = Graph("round trip");
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(loaded, relation, 1);
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(loaded), 1);
    const ImVec2 want[3] = {{10.0f, -20.0f}, {35.0f, 0.0f}, {60.0f, 20.0f}};
    for (int32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, j)->x, want[j].x) << "slot " << j;
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, j)->y, want[j].y) << "slot " << j;
    }
    // Automatic layout has to go off, or it could move the nodes away from the positions just
    // read; the view is asked to centre on them instead.
    EXPECT_EQ(loaded->flags & kGraphAutoLayout, 0u);
    EXPECT_NE(loaded->flags & kGraphRecentre, 0u);
    // The loaded positions become one history step whose data[1] counts the records, one for each
    // end of the relation.
    ASSERT_EQ(loaded->history.count, 1);
    EXPECT_EQ(loaded->history[0].kind, kHistoryPositions);
    EXPECT_EQ(loaded->history[0].data[1], 3);

    // The next save keeps the history, no positions part.
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(loaded), 1);
    // Once a graph has history, the file holds an "actions" list and the positions live inside a
    // step of kind 4.
    const std::string bytes = LayoutFileBytes(PathOf("round trip"));
    EXPECT_NE(bytes.find("actions:[{t:4,D:["), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("pos"), std::string::npos) << bytes;
    char relationRecord[64];
    // Inside a step the relation is not written as "r" and its id but as the id with the top bit
    // set. The bit is added as unsigned and then printed as signed, so id 40 would read
    // -2147483608.
    std::snprintf(relationRecord, sizeof(relationRecord), "[%d,35,0],",
                  static_cast<int32_t>(static_cast<uint32_t>(relation->id) | kGraphRelationIdBit));
    EXPECT_NE(bytes.find(relationRecord), std::string::npos) << bytes;

    // And that history reads back: the step is opened and puts the nodes back.
    *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2) = ImVec2(-99.0f, -99.0f);
    // Slot 2 was moved to -99,-99 first, so only opening the stored step can bring back 60,20. The
    // count stays at 1 because a load replaces the history rather than adding to it.
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(loaded), 1);
    ASSERT_EQ(loaded->history.count, 1);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->x, 60.0f);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->y, 20.0f);
}

// The graph starts with labelled arrows on and the file's word 6 turns them off. The unrelated bit
// 0x100, which the file does not have, survives, so the word is not copied whole.
TEST_F(GRAPH_LAYOUT_FILE_TEST, TheFlagWordGivesOnlyItsLinkDrawingBit)
{
    CONCEPT_GRAPH* graph = Graph("flags");
    std::filesystem::create_directories(folder);
    WriteLayoutFileBytes(PathOf("flags"), "{f:6,pos:[],}");
    graph->flags = kGraphLabelledArrows | 0x100;
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1);
    EXPECT_EQ(graph->flags, 0x100u | kGraphRecentre);
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, PositionItemsOfUnknownNodesAreSkippedAndABadItemStopsTheList)
{
    CONCEPT* other = Concept("fish");
    // This relation exists in the memory but not in the graph, so its item must be skipped without
    // adding an element for it.
    RELATION* unshown = Relation(subject, link, other);
    CONCEPT_GRAPH* graph = RelationGraph("items");
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::FindElem(graph, relation);
    std::filesystem::create_directories(folder);
    char text[256];
    // Four items: a relation not shown, the subject moved to 5,6, a target item lacking its second
    // coordinate, and a complete target item that is never reached.
    std::snprintf(text, sizeof(text), "{f:7,pos:[[\"r%d\", 1,1],[\"x%d\", 5,6],[\"c%d\", 7],[\"c%d\", 8,9],],}",
                  unshown->id, subject->id, target->id, target->id);
    WriteLayoutFileBytes(PathOf("items"), text);
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1);
    // "x<id>" names a concept like "c<id>"; the two-value item ends the list.
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0)->x, 5.0f);
    // Had reading gone on after the short item, the target would stand at x = 8; it keeps the 60
    // that the test gave it.
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->x, 60.0f);
    EXPECT_EQ(CONCEPT_GRAPH::FindElem(graph, unshown), nullptr);
    // The load returns 1 and a node did move, yet no step is recorded and automatic layout stays
    // on, unlike after a list that reads through.
    EXPECT_EQ(graph->history.count, 0);
    EXPECT_NE(graph->flags & kGraphAutoLayout, 0u);
}

// A failed load may set only the recentre flag. A missing file fails silently, while a damaged one
// logs a line.
TEST_F(GRAPH_LAYOUT_FILE_TEST, AMissingOrDamagedFileChangesNothing)
{
    CONCEPT_GRAPH* saved = RelationGraph("damaged");
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(saved), 1);
    const std::string whole = LayoutFileBytes(PathOf("damaged"));

    CONCEPT_GRAPH* graph = Graph("nothing here");
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
    const ImVec2 before = *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0);
    // Leaves a single known bit, so the comparison after the load can cover the whole flag word.
    graph->flags = kGraphAutoLayout;
    g_layoutLogLines.clear();
    SetLogSink(KeepLayoutLogLine);
    EXPECT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 0);
    EXPECT_EQ(graph->flags, kGraphAutoLayout | kGraphRecentre);
    EXPECT_TRUE(g_layoutLogLines.empty()) << "a missing file is no error";

    // Five kinds of damage: cut in half, only the opening brace, an empty file, a surplus closing
    // brace after a complete layout, and a text that ends inside a step's string.
    const std::string cuts[] = {whole.substr(0, whole.size() / 2), whole.substr(0, 1), std::string(),
                                whole + "}", std::string("{f:7,actions:[{t:0,D:[-1,\"Ro")};
    // Renaming points the same graph at the damaged file and keeps its element, so the position
    // remembered above stays comparable.
    CONCEPT_GRAPH::SetName(graph, "damaged");
    for (const std::string& bytes : cuts) {
        WriteLayoutFileBytes(PathOf("damaged"), bytes);
        // The previous pass left the recentre bit set, so the word is reset to prove that this
        // load sets it again.
        graph->flags = kGraphAutoLayout;
        EXPECT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 0) << bytes;
        EXPECT_EQ(graph->flags, kGraphAutoLayout | kGraphRecentre) << bytes;
        // Covers the last text above all: its step had begun, but nothing of a half-read history
        // may remain.
        EXPECT_EQ(graph->history.count, 0) << bytes;
        EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0)->x, before.x) << bytes;
    }
    SetLogSink(nullptr);
    // The missing file logged nothing and the list was not cleared since, so exactly one line for
    // each damaged text is expected.
    ASSERT_EQ(g_layoutLogLines.size(), std::size(cuts));
    EXPECT_NE(g_layoutLogLines[0].find("damaged"), std::string::npos) << g_layoutLogLines[0];

    // Without a name nothing is read, written or flagged.
    CONCEPT_GRAPH* unnamed = Graph(nullptr);
    // Starts from 0 so that even the recentre bit, which a failed load of a named graph sets,
    // would be noticed.
    unnamed->flags = 0;
    EXPECT_EQ(CONCEPT_GRAPH::SavePositions(unnamed), 0);
    EXPECT_EQ(CONCEPT_GRAPH::LoadPositions(unnamed), 0);
    EXPECT_EQ(unnamed->flags, 0u);
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, StepsWithoutAKindAreLeftOut)
{
    CONCEPT_GRAPH* graph = Graph("steps");
    std::filesystem::create_directories(folder);
    // Five steps are written and four are kept. The second has no "t" entry and is dropped, so the
    // later ones move up: the file's third step becomes history[1].
    WriteLayoutFileBytes(PathOf("steps"), "{f:7,actions:[{t:3,D:[11,0]},{D:[1,2]},{t:1,l:1,D:[1,2,3,4,5,6]},"
                                         "{t:7,l:1,D:[1]},{t:4,D:[[5,\"1\",2],]},],}");
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1);
    ASSERT_EQ(graph->history.count, 4);
    EXPECT_EQ(graph->history[0].kind, kHistoryDestroy);
    EXPECT_EQ(graph->history[0].data[0], 11);
    EXPECT_EQ(graph->history[1].kind, kHistoryLinkAdded);
    EXPECT_EQ(graph->history[1].flag, 1);
    // The step lists six numbers but has room for four, so 1,2,3,4 are kept and the rest are
    // ignored.
    EXPECT_EQ(graph->history[1].data[3], 4);
    // A kind without a known meaning is still kept, together with its flag; only a missing kind
    // drops a step.
    EXPECT_EQ(graph->history[2].kind, 7);
    EXPECT_EQ(graph->history[2].flag, 1);
    ASSERT_EQ(graph->history[3].data[1], 1);
    // For a positions step the payload is an array of records, with data[1] as its length; the
    // count is asserted first so that the reads stay inside it.
    const auto* records = static_cast<const GRAPH_POSITION_RECORD*>(graph->history[3].payload);
    EXPECT_EQ(records[0].id, 5);
    EXPECT_EQ(records[0].x, 0.0f); // a quoted number reads 0
    EXPECT_EQ(records[0].y, 2.0f);
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, NumbersNoIdentifierHoldsNameNothing)
{
    CONCEPT_GRAPH* graph = Graph("numbers");
    std::filesystem::create_directories(folder);
    // The first step, the one a load opens, is of a kind that does nothing.
    WriteLayoutFileBytes(PathOf("numbers"), "{f:7,actions:[{t:9,D:[]},{t:2,D:[1e10,-3e9]},{t:4,D:[[1e10,1,2],]},],}");
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1);
    ASSERT_EQ(graph->history.count, 3);
    // Both 1e10 and -3e9 lie outside the 32-bit range of -2147483648 to 2147483647 and read as 0.
    // The step itself is kept.
    EXPECT_EQ(graph->history[1].data[0], 0);
    EXPECT_EQ(graph->history[1].data[1], 0);
    // The record is still counted although its id became 0.
    ASSERT_EQ(graph->history[2].data[1], 1);
    EXPECT_EQ(static_cast<const GRAPH_POSITION_RECORD*>(graph->history[2].payload)[0].id, 0);
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, NamesStayInsideTheFolderAndReadBack)
{
    // Slashes, backslashes and control characters become underscores. A name that is just "." or
    // ".." would mean a directory and gets an underscore in front, while "../up" needs none once
    // its slash is gone. Bytes above 0x7F are taken as Windows-1252 and written as UTF-8: 0xE9
    // becomes C3 A9 and 0x80 becomes E2 82 AC.
    struct {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"../up", ".._up"},
        {"a/b", "a_b"},
        {"..", "_.."},
        {".", "_."},
        {"back\\slash", "back_slash"},
        {"tab\there", "tab_here"},
        {"100%s", "100%s"},
        {"say \"hi\"", "say \"hi\""},
        {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        char fileName[64];
        ASSERT_TRUE(GraphLayoutFileName(c.name, fileName, sizeof(fileName))) << c.name;
        EXPECT_STREQ(fileName, c.fileName) << c.name;

        // A graph whose history adds a concept of the graph's own name.
        CONCEPT_GRAPH* graph = Graph(c.name);
        // The step's own payload stays null; AppendStep receives the text as a separate argument.
        GRAPH_HISTORY_STEP step = {kHistoryConceptAdded, 0, {-1, 0, 0, 0}, nullptr};
        CONCEPT_GRAPH::AppendStep(graph, step, c.name);
        ASSERT_EQ(CONCEPT_GRAPH::SavePositions(graph), 1) << c.name;
        ASSERT_TRUE(std::filesystem::exists(PathOf(c.fileName))) << c.name;

        CONCEPT_GRAPH* loaded = Graph(c.name);
        ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(loaded), 1) << c.name;
        ASSERT_EQ(loaded->history.count, 1) << c.name;
        // The name also travels through the file's contents, so quotes, backslashes, tabs and
        // single high bytes must come back exactly, not in the form used for the file name.
        EXPECT_STREQ(static_cast<const char*>(loaded->history[0].payload), c.name);
        // Reading a layout makes no concept: the step is only kept.
        EXPECT_EQ(memory->FindConceptByNameId(Crc32(c.name, -1, 0)), nullptr) << c.name;
    }
    // Nothing was written beside the folder.
    int32_t outside = 0;
    // Without the replacement, "../up" would have been written as "up" right here in the root.
    for (const auto& entry : std::filesystem::directory_iterator(root))
        outside += entry.path().filename() != "GraphsData";
    EXPECT_EQ(outside, 0);
    int32_t inside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        inside += entry.is_regular_file();
    // One file for each case means that no two of these names share a file and that no temporary
    // file remains.
    EXPECT_EQ(inside, static_cast<int32_t>(std::size(cases)));

    char none[8];
    EXPECT_FALSE(GraphLayoutFileName("", none, sizeof(none)));
    // Thirteen characters do not fit into 8 bytes. The call fails and leaves an empty string
    // rather than a shortened name, which could belong to another graph.
    EXPECT_FALSE(GraphLayoutFileName("much too long", none, sizeof(none)));
    EXPECT_STREQ(none, "");
}

// The exported text carries the name, relations and standalone nodes besides the positions, so an
// empty graph can be rebuilt from it within the same memory.
TEST_F(GRAPH_LAYOUT_FILE_TEST, AnExportedGraphImportsIntoAnEmptyOne)
{
    CONCEPT_GRAPH* graph = RelationGraph("exported");
    *graph->standaloneNodes.Push() = CONCEPT_GRAPH::GetConceptData(graph, subject);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CONCEPT_GRAPH::ExportText(graph, file), 1);
    // The stream still stands at the end of what was written, so its position is the length of the
    // text.
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    // C requires a repositioning between writing and reading on the same stream.
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "{N:\"exported\",E:[%d,],f:1,C:[%d,],pos:[[\"c%d\", 10,-20],[\"r%d\", 35,0],[\"c%d\", 60,20],"
                  "[%d, 10,-20],],}",
                  relation->id, subject->id, subject->id, relation->id, target->id, subject->id);
    EXPECT_EQ(text, expected);
    // The layout file was saved as well.
    EXPECT_TRUE(std::filesystem::exists(PathOf("exported")));

    JSON_DOC doc(text.c_str(), text.size());
    ASSERT_EQ(doc.result, 1);
    // Starts without a name, so the name checked below can only come from the text.
    CONCEPT_GRAPH* imported = Graph(nullptr);
    CONCEPT_GRAPH::ImportText(imported, &doc.root);
    EXPECT_STREQ(imported->name.c_str(), "exported");
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::FindElem(imported, relation);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(imported->standaloneNodes.count, 1);
    EXPECT_EQ(CONCEPT::Cast(imported->standaloneNodes[0]), subject);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->x, 60.0f);
    EXPECT_EQ(CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2)->y, 20.0f);
    EXPECT_NE(imported->flags & kGraphRecentre, 0u);
}

TEST_F(GRAPH_LAYOUT_FILE_TEST, AFailedSaveKeepsThePreviousFile)
{
    CONCEPT_GRAPH* graph = Graph("kept");
    GRAPH_HISTORY_STEP step = {kHistoryConceptAdded, 0, {-1, 0, 0, 0}, nullptr};
    CONCEPT_GRAPH::AppendStep(graph, step, "short");
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(graph), 1);
    const std::string previous = LayoutFileBytes(PathOf("kept"));
    // The first file has to fit under the limit set below, or the test would not show that growth
    // is what makes the second save fail.
    ASSERT_LT(previous.size(), 100u);

    // Files of this process may not grow past 100 bytes: the longer save
    // fails half-way.
    const std::string longName(400, 'n');
    CONCEPT_GRAPH::AppendStep(graph, step, longName.c_str());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so a process without privileges can
    // raise the limit again.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, because the test framework's own
    // output to a file would fall under the limit too.
    const int32_t written = CONCEPT_GRAPH::SavePositions(graph);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(written, 0);
    // The old bytes survive in full, so a save must not write over the existing file before the
    // new text is complete.
    EXPECT_EQ(LayoutFileBytes(PathOf("kept")), previous);
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1); // no temporary file left behind
}

namespace {

// A type without a table counts as 0 elements, so counts can be compared even before the first
// element of that type exists.
int32_t ElementCount(MEMORY* memory, STATIC_TYPE type)
{
    TYPE_TABLE* table = memory->GetTableFor(StaticType(type));
    return table ? table->elements.count : 0;
}

} // namespace

// A layout is read whenever its graph opens: whatever its history's first
// step says, reading it creates, merges and deletes nothing in the memory.
TEST_F(GRAPH_LAYOUT_FILE_TEST, ReadingALayoutNeverChangesTheMemory)
{
    // Stands in no graph, which separates a step on a concept the graph does not show from one on
    // a concept it does.
    CONCEPT* person = Concept("person");
    ASSERT_NE(person, nullptr);
    char destroyPerson[64];
    std::snprintf(destroyPerson, sizeof destroyPerson, "{f:7,actions:[{t:3,D:[%d]},],}", person->id);
    char destroyShown[64];
    std::snprintf(destroyShown, sizeof destroyShown, "{f:7,actions:[{t:3,D:[%d]},],}", subject->id);
    char mergeShown[64];
    std::snprintf(mergeShown, sizeof mergeShown, "{f:7,actions:[{t:2,D:[%d,%d]},],}", subject->id, target->id);
    struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a destroy of a concept the graph does not show", destroyPerson},
        {"a destroy of a concept the graph shows", destroyShown},
        {"a merge of two concepts the graph shows", mergeShown},
        {"a concept added that does not exist", "{f:7,actions:[{t:0,D:[-1,\"ghost\"]},],}"},
    };
    std::filesystem::create_directories(folder);
    // Each case gets a new graph but all share one memory, so damage done by one case would also
    // show in those after it.
    for (const auto& c : cases) {
        CONCEPT_GRAPH* graph = RelationGraph("layout");
        // Taken after the graph is built, so that only the load can account for a difference.
        const int32_t concepts = ElementCount(memory.get(), ST_CONCEPT);
        const int32_t relations = ElementCount(memory.get(), ST_RELATION);
        WriteLayoutFileBytes(PathOf("layout"), c.text);
        g_layoutLogLines.clear();
        SetLogSink(KeepLayoutLogLine);
        EXPECT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1) << c.name;
        SetLogSink(nullptr);
        EXPECT_EQ(ElementCount(memory.get(), ST_CONCEPT), concepts) << c.name;
        EXPECT_EQ(ElementCount(memory.get(), ST_RELATION), relations) << c.name;
        EXPECT_EQ(memory->FindConceptByName("person"), person) << c.name;
        EXPECT_EQ(memory->FindConceptByName("cat"), subject) << c.name;
        EXPECT_EQ(memory->FindConceptByName("milk"), target) << c.name;
        EXPECT_FALSE(IsDestroyedElement(relation)) << c.name;
        EXPECT_EQ(memory->FindConceptByName("ghost"), nullptr) << c.name;
        EXPECT_EQ(graph->history.count, 1) << c.name << ": the step stays in the history";
        // The step is kept but not carried out, and the load reports this with a single line
        // naming the layout.
        ASSERT_EQ(g_layoutLogLines.size(), 1u) << c.name;
        EXPECT_NE(g_layoutLogLines[0].find("layout"), std::string::npos) << c.name << ": " << g_layoutLogLines[0];
    }
}

// Numbers past what a record keeps (a plain conversion of them is
// undefined): an id of 1e300 or 5e9 names nothing, a coordinate of 1e39
// reads as the largest float.
TEST_F(GRAPH_LAYOUT_FILE_TEST, NumbersOutOfRangeNameNothingOrReadAsTheNearestCoordinate)
{
    CONCEPT_GRAPH* graph = Graph("numbers");
    std::filesystem::create_directories(folder);
    // The flag word 1e300 is out of range as well, and the load still succeeds. The positions step
    // comes first, so it is also the step the load opens.
    WriteLayoutFileBytes(PathOf("numbers"), "{f:1e300,actions:[{t:4,D:[[1e300,1e39,-1e39],[-1e300,1,2],"
                                            "[5000000000,-1e300,1e300],]},],}");
    ASSERT_EQ(CONCEPT_GRAPH::LoadPositions(graph), 1);
    ASSERT_EQ(graph->history.count, 1);
    ASSERT_EQ(graph->history[0].data[1], 3);
    const auto* records = static_cast<const GRAPH_POSITION_RECORD*>(graph->history[0].payload);
    // The largest float is about 3.4e38, so 1e39 and 1e300 are both held at that limit with their
    // sign kept. The second record shows that a bad id leaves good coordinates untouched.
    const struct {
        int32_t id;
        float x, y;
    } expected[] = {
        {0, FLT_MAX, -FLT_MAX},
        {0, 1.0f, 2.0f},
        {0, -FLT_MAX, FLT_MAX},
    };
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].id, expected[i].id) << i;
        EXPECT_EQ(records[i].x, expected[i].x) << i;
        EXPECT_EQ(records[i].y, expected[i].y) << i;
    }
}
