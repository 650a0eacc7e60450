// Tests of the accumulation graphs: the shown list, suppression, and the vote
// cache file (exact text, round trips, escapes, bad files, failed writes).
#include "voting/accumulation_graph.h"

#include "../core/file_test_folder.h"
#include "accumulation_cache_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fresh folder for the cache files of one test, removed with everything
// in it.
struct CACHE_FOLDER {
    // mkdtemp writes the real folder name over the six X characters, so this must stay a writable
    // array and not a pointer to a literal.
    char path[64] = "/tmp/brevanta-vote-cache-XXXXXX";

    // An ASSERT returns from its function and cannot be used in a constructor, so a failed mkdtemp
    // is recorded here and the test goes on.
    CACHE_FOLDER() { EXPECT_NE(mkdtemp(path), nullptr); }
    ~CACHE_FOLDER()
    {
        // A test may have taken the write permission off the folder and ended early; without it
        // the files inside could not be removed.
        chmod(path, 0700);
        // The overload that takes an error code reports a failure without throwing, which matters
        // in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char* name) const { return std::string(path) + "/" + name; }
    std::vector<std::string> Names() const { return TestFolderNames(path); }
};

// Reads in binary and appends exactly the bytes fread returned, so NUL bytes survive. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Writes by size and not up to a NUL, which the damage cases with embedded NULs need. The ASSERT
// leaves this helper but not the calling test.
void WriteAll(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Makes a graph on the heap, appends it to the lists and returns the pointer, so that the caller
// can fill in the rest. A null name leaves the graph unnamed. The tests do not delete the result.
ACCUMULATION_GRAPH* NewGraph(ACCUMULATION_LISTS* lists, const char* name, int shown)
{
    ACCUMULATION_GRAPH* graph = new ACCUMULATION_GRAPH;
    if (name)
        graph->name.Assign(name, -1);
    AppendAccumulation(lists, graph);
    // Toggling works by index into the graphs, so it must follow the append; the new graph is the
    // last one, at count - 1.
    if (shown)
        ToggleAccumulationShown(lists, lists->graphs.count - 1);
    return graph;
}

// Serials are compared with each other and not with fixed numbers, because graphs made by other
// tests in the same process move them on too.
TEST(AccumulationLists, SerialsGrowAndAreNeverReused)
{
    ACCUMULATION_GRAPH* a = new ACCUMULATION_GRAPH;
    ACCUMULATION_GRAPH* b = new ACCUMULATION_GRAPH;
    EXPECT_EQ(b->serial, a->serial + 1);
    // Copied before the deletes, since b must not be read afterwards. A serial given back on
    // deletion would show in the next graph.
    const int32_t last = b->serial;
    delete a;
    delete b;
    ACCUMULATION_GRAPH c;
    EXPECT_EQ(c.serial, last + 1);
    EXPECT_EQ(c.points.count, 0);
    EXPECT_EQ(c.shown, 0);
    EXPECT_EQ(c.name.Length(), 0);
}

// The steps run on the same lists, so each expected list builds on the one before. Step 3 starts
// from {2, 0, 1}: removing graph 2 frees slot 0, the last entry, 1, moves there, and {1, 0}
// remains. An index outside the graphs gives -1 and changes nothing.
TEST(AccumulationLists, ToggleShown)
{
    ACCUMULATION_LISTS lists;
    ACCUMULATION_GRAPH* g[3] = {NewGraph(&lists, "a", 0), NewGraph(&lists, "b", 0), NewGraph(&lists, "c", 0)};
    struct {
        int32_t index;
        int32_t expectedFlag;
        std::vector<int32_t> expectedShown; // graph indices in the shown list
    } steps[] = {
        {2, 1, {2}},
        {0, 1, {2, 0}},
        {1, 1, {2, 0, 1}},
        {2, 0, {1, 0}}, // the last entry takes the place of the one removed
        {5, -1, {1, 0}},
        {-1, -1, {1, 0}},
    };
    int step = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(ToggleAccumulationShown(&lists, s.index), s.expectedFlag) << "step " << step;
        // An ASSERT, because the loop below indexes the shown list up to the expected size.
        ASSERT_EQ(lists.shown.count, static_cast<int32_t>(s.expectedShown.size())) << "step " << step;
        for (size_t i = 0; i < s.expectedShown.size(); ++i)
            EXPECT_EQ(lists.shown[static_cast<int32_t>(i)], g[s.expectedShown[i]]) << "step " << step;
        // Whether a graph is shown is held twice, in its own flag and by its place in the shown
        // list. Both must agree after each step, the refused ones included.
        for (ACCUMULATION_GRAPH* graph : lists.graphs)
            EXPECT_EQ(graph->shown, lists.shown.IndexOf(graph) >= 0 ? 1 : 0) << "step " << step;
        ++step;
    }
}

TEST(AccumulationLists, SuppressSecondOfThreeShown)
{
    ACCUMULATION_LISTS lists;
    ACCUMULATION_GRAPH* first = NewGraph(&lists, "first", 1);
    NewGraph(&lists, "second", 1);
    ACCUMULATION_GRAPH* third = NewGraph(&lists, "third", 1);
    EXPECT_EQ(SuppressAccumulation(&lists, 1), 1);
    ASSERT_EQ(lists.shown.count, 2);
    EXPECT_EQ(lists.shown[0], first);
    EXPECT_EQ(lists.shown[1], third);
    ASSERT_EQ(lists.graphs.count, 2);
    EXPECT_EQ(lists.graphs[0], first);
    EXPECT_EQ(lists.graphs[1], third); // the last graph took the place
    // Index 2 was valid before the removal above; with two graphs left it lies one past the end,
    // and the call returns 0.
    EXPECT_EQ(SuppressAccumulation(&lists, 2), 0);
    // The return value is the number of graphs removed, here the two that were left.
    EXPECT_EQ(ClearAccumulations(&lists), 2);
    EXPECT_EQ(lists.graphs.count, 0);
    EXPECT_EQ(lists.shown.count, 0);
}

// Compares the text byte for byte, so a change to a tab, the key order or the number format shows
// here. Members and array elements are each followed by a comma, the last ones too, which makes
// the file relaxed and not strict JSON.
TEST(VoteCache, ExactText)
{
    ACCUMULATION_LISTS empty;
    EXPECT_EQ(CacheText(empty), "{\n\t\"accumulations\":[\n\t],\n}\n");

    ACCUMULATION_LISTS one;
    ACCUMULATION_GRAPH* g = NewGraph(&one, "Borda run", 1);
    g->timeStamp = 1700000000;
    g->rule = 1;
    // "%g" drops trailing zeros and the decimal point: 1.0 is written as 1 and 125.0 as 125, while
    // 0.5 stays 0.5.
    g->averageWelfare = 1.0f;
    g->description.Assign("all rank", -1);
    const float points[] = {125.0f, 125.0f, 0.5f, 0.0f};
    for (float p : points)
        *g->points.Push() = p;
    EXPECT_EQ(CacheText(one), "{\n"
                              "\t\"accumulations\":[\n"
                              "\t\t{\n"
                              "\t\t\t\"t\":1700000000,\n"
                              "\t\t\t\"b\":1,\n"
                              "\t\t\t\"r\":1,\n"
                              "\t\t\t\"avg\":1,\n"
                              "\t\t\t\"n\":\"Borda run\",\n"
                              "\t\t\t\"d\":\"all rank\",\n"
                              "\t\t\t\"pts\":[125,125,0.5,0,],\n"
                              "\t\t},\n"
                              "\t],\n"
                              "}\n");

    // No name and no description: no "n" and no "d" line; %g keeps six digits.
    ACCUMULATION_LISTS bare;
    ACCUMULATION_GRAPH* h = NewGraph(&bare, nullptr, 0);
    h->averageWelfare = 0.8125432f;
    EXPECT_EQ(CacheText(bare), "{\n\t\"accumulations\":[\n\t\t{\n\t\t\t\"t\":0,\n\t\t\t\"b\":0,\n\t\t\t\"r\":0,\n"
                               "\t\t\t\"avg\":0.812543,\n\t\t\t\"pts\":[],\n\t\t},\n\t],\n}\n");
}

// Saves two graphs, loads them into fresh lists and compares the second. The names and
// descriptions hold characters with a meaning in the file format, such as quotes, backslashes,
// line breaks and brackets; unescaped, they would end a string early or add keys to the graph.
TEST(VoteCache, RoundTrips)
{
    struct {
        const char* name;
        const char* graphName;
        const char* description;
        int shown;
        int32_t rule;
        // The averages are short binary fractions such as 0.125, which six digits write exactly,
        // so the float comparisons below can be strict.
        float average;
    } cases[] = {
        {"plain shown graph", "run 1", "", 1, 1, 1.0f},
        {"hidden graph", "hidden", "kept off the plot", 0, 0, 0.5f},
        {"name with quotes", "the \"best\" run", "", 1, 0, 0.25f},
        {"backslashes", "C:\\votes\\", "a\\b", 0, 1, 0.0f},
        {"line breaks", "two\nlines", "first\r\nsecond\n", 1, 1, 0.75f},
        {"injection attempt", "x\",\"b\":1,\"pts\":[9,9],\"n\":\"y", "}]", 0, 0, 0.125f},
        {"Windows-1252 text", "\xE9lection", "", 1, 0, 0.5f},
    };
    for (const auto& c : cases) {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        {
            // These lists end with the block, so what is checked later can come from the file
            // alone.
            ACCUMULATION_LISTS lists;
            // A graph before the tested one puts the latter at index 1 and shows that a hidden
            // graph does not disturb its shown neighbour.
            NewGraph(&lists, "first", 1);
            ACCUMULATION_GRAPH* g = NewGraph(&lists, c.graphName, c.shown);
            g->description.Assign(c.description, -1);
            g->rule = c.rule;
            g->averageWelfare = c.average;
            g->timeStamp = 1234567;
            // 101 points is the longest graph the reader accepts: the damage test below has one
            // with 102 dropped.
            for (int32_t i = 0; i < 101; ++i)
                *g->points.Push() = static_cast<float>(101 - i);
            // Saving returns 1 for success and not a count, although two graphs are written;
            // loading returns the number of graphs.
            ASSERT_EQ(SaveAccumulationCache(lists, path.c_str()), 1) << c.name;
        }
        ACCUMULATION_LISTS read;
        ASSERT_EQ(LoadAccumulationCache(&read, path.c_str()), 2) << c.name;
        ASSERT_EQ(read.graphs.count, 2) << c.name;
        const ACCUMULATION_GRAPH* g = read.graphs[1];
        EXPECT_STREQ(g->name.c_str(), c.graphName) << c.name;
        EXPECT_STREQ(g->description.c_str(), c.description) << c.name;
        EXPECT_EQ(g->shown, c.shown) << c.name;
        EXPECT_EQ(read.shown.IndexOf(read.graphs[1]) >= 0, c.shown != 0) << c.name;
        EXPECT_EQ(g->rule, c.rule) << c.name;
        EXPECT_EQ(g->averageWelfare, c.average) << c.name;
        EXPECT_EQ(g->timeStamp, 1234567) << c.name;
        ASSERT_EQ(g->points.count, 101) << c.name;
        for (int32_t i = 0; i < 101; ++i)
            EXPECT_EQ(g->points[i], static_cast<float>(101 - i)) << c.name << " point " << i;
        // A hidden graph is listed but not shown; clicking its entry shows it.
        if (!c.shown) {
            EXPECT_EQ(ToggleAccumulationShown(&read, 1), 1) << c.name;
        }
    }
}

// Feeds hand-written texts to the reader: keys without quotes, unknown keys and items of the wrong
// type are tolerated, while a file that is missing, empty, cut short or not JSON gives no graphs.
TEST(VoteCache, ReadsWhatTheReaderAccepts)
{
    struct {
        const char* name;
        const char* text;
        int32_t expectedGraphs;
        float expectedAverage; // of the first graph
        // A text among the points reads as 0 and keeps its place: [3, 2.5, "x", 1] gives the four
        // points 3, 2.5, 0 and 1, so later points do not move.
        std::vector<float> expectedPoints;
    } cases[] = {
        {"missing file", nullptr, 0, 0.0f, {}},
        {"empty file", "", 0, 0.0f, {}},
        {"not JSON", "accumulations = nothing [", 0, 0.0f, {}},
        {"truncated", "{\n\t\"accumulations\":[\n\t\t{\n\t\t\t\"t\":5,\n\t\t\t\"pts\":[1,2", 0, 0.0f, {}},
        {"empty list", "{\"accumulations\":[]}", 0, 0.0f, {}},
        {"integer average and mixed points", "{accumulations:[{avg:1, pts:[3, 2.5, \"x\", 1]}]}", 1, 1.0f,
         {3.0f, 2.5f, 0.0f, 1.0f}},
        {"unknown keys are ignored", "{other:[{avg:0.5}], accumulations:[{zz:1, avg:0.5, pts:[1]}]}", 1, 0.5f,
         {1.0f}},
        {"items that are not objects are skipped", "{accumulations:[1, \"a\", {avg:0.25}]}", 1, 0.25f, {}},
        {"out-of-range numbers", "{accumulations:[{t:1e300, r:-1e300, avg:0.5, pts:[1e10]}]}", 1, 0.5f, {1e10f}},
    };
    for (const auto& c : cases) {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        // A null text leaves the file uncreated, for the missing-file case; an empty text creates
        // a file of no bytes.
        if (c.text)
            WriteAll(path, c.text);
        ACCUMULATION_LISTS lists;
        EXPECT_EQ(LoadAccumulationCache(&lists, path.c_str()), c.expectedGraphs) << c.name;
        ASSERT_EQ(lists.graphs.count, c.expectedGraphs) << c.name;
        // Without a graph there is no index 0 to look at below.
        if (c.expectedGraphs == 0)
            continue;
        EXPECT_EQ(lists.graphs[0]->averageWelfare, c.expectedAverage) << c.name;
        ASSERT_EQ(lists.graphs[0]->points.count, static_cast<int32_t>(c.expectedPoints.size())) << c.name;
        for (size_t i = 0; i < c.expectedPoints.size(); ++i)
            EXPECT_EQ(lists.graphs[0]->points[static_cast<int32_t>(i)], c.expectedPoints[i]) << c.name;
        // Converting a double such as 1e300 straight to a 32-bit integer is undefined in C++. The
        // checks ask for a time stamp that is not negative and a rule not above 1, and leave the
        // exact values open.
        EXPECT_GE(lists.graphs[0]->timeStamp, 0) << c.name;
        EXPECT_LE(lists.graphs[0]->rule, 1) << c.name;
    }
}

TEST(VoteCache, FailedWriteKeepsTheOldFile)
{
    ACCUMULATION_LISTS lists;
    // The text must be much larger than the 4096-byte limit set below. The points alone take 50
    // graphs x 101 points x 7 bytes ("1234.5,"), which is 35350 bytes, so the write breaks off in
    // the middle.
    for (int32_t g = 0; g < 50; ++g) {
        ACCUMULATION_GRAPH* graph = NewGraph(&lists, "a graph with a long enough name to fill the file", 1);
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = 1234.5f + static_cast<float>(i);
    }
    const std::string old = "{\"accumulations\":[{avg:0.5}]}";

    // A folder that does not exist ("Res/" missing beside the program).
    EXPECT_EQ(SaveAccumulationCache(lists, "/nonexistent-brevanta-folder/Res/VotingCache.hjon"), 0);
    // An empty path is refused like a missing folder, with 0.
    EXPECT_EQ(SaveAccumulationCache(lists, ""), 0);

    // A write that fails half-way (the disk is full): the old cache stays whole.
    {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        WriteAll(path, old);
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Lowers the soft limit and leaves the hard one, since a process without privileges may
        // raise its soft limit again only up to the hard limit.
        small.rlim_cur = 4096;
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error, as it would on a full disk.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked after the limit is lifted. The limit binds each file the
        // process writes, so a test log sent to a file could be cut off as well.
        const int32_t saved1 = SaveAccumulationCache(lists, path.c_str());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(saved1, 0);
        // The old text must be there byte for byte, so the save may not touch the old file before
        // the new text is complete.
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"VotingCache.hjon"}) << "the incomplete file is removed";
    }

}

// Runs as another user than the super-user, whose permissions no folder
// mode binds: the effective user becomes "nobody" for the guard's life (the
// saved user stays, so it can come back). Nothing changes for other users.
struct NOT_SUPER_USER {
    // Set when the change of user succeeded, so the destructor does not try to become the
    // super-user in a process that did not start as one.
    bool dropped = false;
    NOT_SUPER_USER()
    {
        if (geteuid() == 0)
            dropped = seteuid(65534) == 0;
    }
    ~NOT_SUPER_USER()
    {
        if (dropped) {
            // Later tests in the process would run as the wrong user if this failed, so the
            // failure is recorded.
            EXPECT_EQ(seteuid(0), 0);
        }
    }
};

// The file is written before the folder loses its write permission, since creating it afterwards
// would fail for an ordinary user. Creating, renaming or removing a file needs write permission on
// the folder, whatever the mode of the file itself.
TEST(VoteCache, UnwritableFolderKeepsTheOldFile)
{
    ACCUMULATION_LISTS lists;
    NewGraph(&lists, "new", 1);
    const std::string old = "{\"accumulations\":[{avg:0.5}]}";
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    WriteAll(path, old);
    // Readable and searchable by all, writable by its owner only.
    ASSERT_EQ(chmod(folder.path, 0555), 0);
    // Starts at a value other than the expected 0, so that the check below cannot pass unless the
    // save ran.
    int32_t written = -1;
    const char* reason = nullptr;
    {
        // The guard ends with this block, before the chmod below: the folder belongs to the user
        // who started the test, and another ordinary user may not change its mode.
        NOT_SUPER_USER user;
        // Had the change of user failed, the super-user would write in spite of the mode and the
        // test would prove nothing. Leaving the test here still runs the destructors of the guard
        // and the folder.
        ASSERT_NE(geteuid(), 0u) << "the save must run bound by the folder's mode";
        written = SaveAccumulationCache(lists, path.c_str(), &reason);
    }
    chmod(folder.path, 0700);
    EXPECT_EQ(written, 0);
    ASSERT_NE(reason, nullptr);
    // Searches inside the reason and does not compare all of it, so other words may stand around
    // the system's error text.
    EXPECT_NE(std::string(reason).find("Permission denied"), std::string::npos) << reason;
    EXPECT_EQ(ReadAll(path), old);
}

TEST(VoteCache, SaveReplacesTheOldFileWhole)
{
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    // The old file is much longer than the new text. Writing over it in place without cutting it
    // would leave a tail of x characters, which the comparison below would show.
    WriteAll(path, std::string(10000, 'x'));
    ACCUMULATION_LISTS lists;
    ASSERT_EQ(SaveAccumulationCache(lists, path.c_str()), 1);
    EXPECT_EQ(ReadAll(path), "{\n\t\"accumulations\":[\n\t],\n}\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"VotingCache.hjon"}) << "no temporary file is left behind";
}

// The text of a cache of three healthy graphs "A", "B" and "C" (the shape
// every damage below starts from), as the writer writes it.
std::string ThreeGraphCache()
{
    ACCUMULATION_LISTS lists;
    for (const char* name : {"A", "B", "C"}) {
        ACCUMULATION_GRAPH* graph = NewGraph(&lists, name, 1);
        // The three graphs have the same average and points, so a case that damages "B" must
        // include its name in the text it looks for.
        graph->averageWelfare = 0.5f;
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = static_cast<float>(101 - i);
    }
    return CacheText(lists);
}

// The text with the first occurrence of what replaced by with.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    // A text that is not found fails the test; otherwise a changed file format would turn a damage
    // case into another healthy one unnoticed. The input is then returned unchanged.
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Joins the names in list order without separators. With the one-letter names used here the length
// of the result is also the number of graphs.
std::string Names(const ACCUMULATION_LISTS& lists)
{
    std::string names;
    for (const ACCUMULATION_GRAPH* graph : lists.graphs)
        names += graph->name.c_str();
    return names;
}

// Each case damages the healthy text in one way and states which graphs survive. The two counts
// differ: a text cut cleanly after "B" is damaged but has nothing to count as dropped, while stray
// words between graphs count as neither.
TEST(VoteCache, DamageCostsOnlyWhatIsDamaged)
{
    const std::string healthy = ThreeGraphCache();
    // The name line and the start of the points together occur once, in graph "B"; the points
    // alone would match "A" first. The two lines are adjacent because the graph has no description
    // line between them.
    const std::string bGraph = "\"n\":\"B\",\n\t\t\t\"pts\":[101,";
    const size_t lastGraph = healthy.rfind("\t\t{\n");
    std::string random(3000, '\0');
    uint32_t x = 99;
    for (char& c : random) {
        // A linear congruential generator with a fixed start gives the same bytes on each run.
        // Unsigned arithmetic wraps by definition, and the top byte is taken because the low bits
        // of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    struct {
        const char* name;
        // A std::string, because some cases contain NUL bytes. Their literals are built with an
        // explicit length, 11 and 8, since a plain literal would stop at the NUL. The head kept
        // before the random bytes is 21 bytes: everything up to and including the line break after
        // the opening bracket.
        std::string text;
        // The names of the surviving graphs in order; its length is also the return value expected
        // from the load.
        const char* kept;
        int32_t dropped;
        int32_t damaged;
    } cases[] = {
        {"healthy", healthy, "ABC", 0, 0},
        // An earlier writer printed values beyond float range as "inf".
        {"a point written as inf", Replaced(healthy, bGraph, "\"n\":\"B\",\n\t\t\t\"pts\":[inf,"), "AC", 1, 1},
        {"a point beyond float range", Replaced(healthy, bGraph, "\"n\":\"B\",\n\t\t\t\"pts\":[3.5e38,"), "AC", 1, 1},
        {"an average written as -nan", Replaced(healthy, "\"avg\":0.5,\n\t\t\t\"n\":\"B\"", "\"avg\":-nan,\n\t\t\t\"n\":\"B\""),
         "AC", 1, 1},
        {"an average beyond float range",
         Replaced(healthy, "\"avg\":0.5,\n\t\t\t\"n\":\"B\"", "\"avg\":-1e39,\n\t\t\t\"n\":\"B\""), "AC", 1, 1},
        {"102 points", Replaced(healthy, bGraph, bGraph + "101,"), "AC", 1, 1},
        {"cut inside the last graph", healthy.substr(0, lastGraph + 30), "AB", 1, 1},
        {"cut after the last graph", healthy.substr(0, lastGraph), "AB", 0, 1},
        {"cut before the closing brace", healthy.substr(0, healthy.size() - 2), "ABC", 0, 0},
        // A text between graphs is relaxed JSON all the same: no graph is lost.
        {"a stray text between graphs", Replaced(healthy, "\t\t},\n\t\t{\n", "\t\t},\ngarbage\n\t\t{\n"), "ABC", 0,
         0},
        {"a NUL between graphs",
         Replaced(healthy, "\t\t},\n\t\t{\n", std::string("\t\t},\n\0\n\t\t{\n", 11)), "ABC", 0, 1},
        // Valid JSON in another layout than the writer's.
        {"one graph per line",
         "{\n\t\"accumulations\":[\n\t\t{\"n\":\"A\",\"pts\":[2,1,],},\n\t\t{\"n\":\"B\",\"avg\":1e39,},\n"
         "\t\t{\"n\":\"C\",\"pts\":[3],},\n\t],\n}\n",
         "AC", 1, 1},
        {"bytes after the end", healthy + "more", "ABC", 0, 1},
        {"a NUL inside a graph", Replaced(healthy, "\"n\":\"B\"", std::string("\"n\":\"B\0\"", 8)), "AC", 1, 1},
        {"random bytes", random, "", 0, 1},
        {"random bytes after the head", healthy.substr(0, 21) + random, "", 0, 1},
        {"empty file", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        WriteAll(path, c.text);
        ACCUMULATION_LISTS lists;
        ACCUMULATION_CACHE_REPORT report;
        EXPECT_EQ(LoadAccumulationCache(&lists, path.c_str(), &report), static_cast<int32_t>(std::strlen(c.kept)))
            << c.name;
        EXPECT_EQ(Names(lists), c.kept) << c.name;
        EXPECT_EQ(report.read, lists.graphs.count) << c.name;
        EXPECT_EQ(report.dropped, c.dropped) << c.name;
        EXPECT_EQ(report.damaged, c.damaged) << c.name;
        EXPECT_EQ(ReadAll(path), c.text) << c.name << ": the file itself is never changed by a load";
        // What was kept is written again without a non-finite value.
        const std::string again = CacheText(lists);
        EXPECT_EQ(again.find("inf"), std::string::npos) << c.name;
        EXPECT_EQ(again.find("nan"), std::string::npos) << c.name;
    }
}

TEST(VoteCache, NoValueOutOfRangeIsWritten)
{
    // A value of 3.5e38 read as a float is infinite; "%g" would write "inf",
    // which made the whole file unreadable.
    ACCUMULATION_LISTS lists;
    struct {
        const char* name;
        float point;
        float average;
    } graphs[] = {
        {"healthy", 7.0f, 0.5f},
        {"infinite point", std::numeric_limits<float>::infinity(), 0.5f},
        {"NaN average", 7.0f, std::numeric_limits<float>::quiet_NaN()},
        {"largest float", std::numeric_limits<float>::max(), 1.0f},
    };
    for (const auto& g : graphs) {
        ACCUMULATION_GRAPH* graph = NewGraph(&lists, g.name, 1);
        graph->averageWelfare = g.average;
        // The bad value sits in the middle, so looking at the first or last point alone would not
        // find it.
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = i == 50 ? g.point : 1.0f;
    }
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    // Leaving out the two graphs that cannot be written does not make the save a failure.
    ASSERT_EQ(SaveAccumulationCache(lists, path.c_str()), 1);
    const std::string text = ReadAll(path);
    // The search covers names too: "infinite point" itself starts with "inf", so this passes only
    // if that graph is left out whole, name included.
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    ACCUMULATION_LISTS read;
    ACCUMULATION_CACHE_REPORT report;
    EXPECT_EQ(LoadAccumulationCache(&read, path.c_str(), &report), 2);
    ASSERT_EQ(read.graphs.count, 2);
    EXPECT_STREQ(read.graphs[0]->name.c_str(), "healthy");
    EXPECT_STREQ(read.graphs[1]->name.c_str(), "largest float");
    // Six digits would write the largest float, about 3.402823e38, as 3.40282e+38, which is
    // slightly smaller but finite; hence a lower bound and not an equality.
    EXPECT_GT(read.graphs[1]->points[50], 3.4e38f) << "the largest float comes back as the largest float";
    EXPECT_EQ(report.damaged, 0) << "the file written is whole";
}

TEST(VoteCache, HugeGraphsAreRefusedAtOnce)
{
    // A graph of nearly a million points, as many as a cache under the cap
    // holds: refused from its first thousand values, in either layout; the
    // healthy graph beside it is kept.
    const std::string healthy = ThreeGraphCache();
    // Leaves room for the healthy text and 1024 bytes more, so that both texts below stay under
    // the cap and are not refused for their size alone.
    const size_t pointBytes = kCacheMaxBytes - healthy.size() - 1024;
    std::string points = "1,";
    // Doubles the text each turn (2, 4, 8 bytes and so on), which reaches the size in few steps.
    // It ends at or above the target, so the resize below cuts and does not pad with NULs. A cut
    // after a digit does no harm: "1" followed by "101," reads as the number 1101.
    while (points.size() < pointBytes)
        points += points;
    points.resize(pointBytes);
    struct {
        const char* name;
        std::string text;
        // In the writer's layout the huge graph is "A", the first match, and "B" and "C" are kept.
        // In the one-line text nothing is kept, not even the small graph "ok".
        int32_t kept;
    } cases[] = {
        {"writer layout", Replaced(healthy, "\"pts\":[101,", "\"pts\":[" + points + "101,"), 2},
        {"one line", "{accumulations:[{n:\"ok\",pts:[1,2]},{n:\"huge\",pts:[" + points + "]}]}", 0},
    };
    for (const auto& c : cases) {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        WriteAll(path, c.text);
        struct rusage before;
        // ru_maxrss is the peak of the whole process and does not fall. The case texts exist
        // already, so the difference shows what the load adds above the earlier peak.
        getrusage(RUSAGE_SELF, &before);
        ACCUMULATION_LISTS lists;
        ACCUMULATION_CACHE_REPORT report;
        EXPECT_EQ(LoadAccumulationCache(&lists, path.c_str(), &report), c.kept) << c.name;
        EXPECT_EQ(report.damaged, 1) << c.name;
        struct rusage after;
        getrusage(RUSAGE_SELF, &after);
        // The text itself (2 MB) and a bounded parse, never one node per value.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << c.name << ": kilobytes of peak growth";
    }
}

TEST(VoteCache, ACacheTooLargeToReadAtOnceIsReadGraphByGraph)
{
    // More graphs than one parse may hold nodes for: nothing is lost, and
    // nothing is taken for damage.
    constexpr int32_t kGraphs = 3000;
    // 3000 x 104 is 312000, a low count that takes little more than the 101 points of each graph.
    // If the bound is raised above it, this stops the build, so the test cannot quietly fall back
    // to a single whole read.
    static_assert(kGraphs * 104 > kCacheMaxNodes, "the cache must pass the bound of a whole read");
    ACCUMULATION_LISTS lists;
    for (int32_t g = 0; g < kGraphs; ++g) {
        // The odd-numbered graphs are shown, which makes the 1500 shown graphs expected below.
        ACCUMULATION_GRAPH* graph = NewGraph(&lists, std::to_string(g).c_str(), g % 2);
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = static_cast<float>(g + i);
    }
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    ASSERT_EQ(SaveAccumulationCache(lists, path.c_str()), 1);
    ACCUMULATION_LISTS read;
    ACCUMULATION_CACHE_REPORT report;
    EXPECT_EQ(LoadAccumulationCache(&read, path.c_str(), &report), kGraphs);
    EXPECT_EQ(report.damaged, 0);
    EXPECT_EQ(report.dropped, 0);
    ASSERT_EQ(read.graphs.count, kGraphs);
    EXPECT_EQ(read.shown.count, kGraphs / 2);
    EXPECT_STREQ(read.graphs[kGraphs - 1]->name.c_str(), std::to_string(kGraphs - 1).c_str());
    // Point i of graph g holds g + i, so values taken from a neighbouring graph would show; the
    // last one is 2999 + 100 = 3099.
    EXPECT_EQ(read.graphs[kGraphs - 1]->points[100], static_cast<float>(kGraphs - 1 + 100));
}

TEST(VoteCache, FilesThatAreNotReadAtAll)
{
    CACHE_FOLDER folder;
    const std::string pipe = folder.File("pipe.hjon");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = folder.File("large.hjon");
    {
        std::FILE* f = std::fopen(large.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Extends the empty file to one byte over the cap without writing data, which on common
        // file systems takes almost no disk space.
        ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(kCacheMaxBytes) + 1), 0);
        std::fclose(f);
    }
    struct {
        const char* name;
        std::string path;
        // All three cases load no graphs; this value tells a file that was refused from one with
        // nothing to lose.
        int32_t damaged;
    } cases[] = {
        // Nothing is lost in a pipe: it is skipped like a missing file, and
        // the open does not wait for a writer.
        {"named pipe", pipe, 0},
        // Too large to be a cache of ours, but maybe the user's: kept.
        {"larger than the cap", large, 1},
        {"missing", folder.File("missing.hjon"), 0},
    };
    for (const auto& c : cases) {
        ACCUMULATION_LISTS lists;
        ACCUMULATION_CACHE_REPORT report;
        EXPECT_EQ(LoadAccumulationCache(&lists, c.path.c_str(), &report), 0) << c.name;
        EXPECT_EQ(report.damaged, c.damaged) << c.name;
    }
}

TEST(VoteCache, DamagedFileIsSetAsideUnderADatedName)
{
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    char aside[512];
    // A missing file counts as success, and the name comes back empty so the caller can tell that
    // nothing was moved.
    EXPECT_EQ(SetAsideDamagedCache(path.c_str(), aside, sizeof aside), 1) << "nothing to set aside";
    EXPECT_STREQ(aside, "");
    // Rounds within the same second get the same date, so a name built from the date alone would
    // collide and could replace a file set aside earlier.
    for (int round = 0; round < 3; ++round) {
        WriteAll(path, "damaged " + std::to_string(round));
        ASSERT_EQ(SetAsideDamagedCache(path.c_str(), aside, sizeof aside), 1) << round;
        EXPECT_EQ(ReadAll(aside), "damaged " + std::to_string(round)) << round;
        // The original name must be free again, so that the next save does not meet the damaged
        // file.
        EXPECT_EQ(access(path.c_str(), F_OK), -1) << round;
        const std::string name = std::string(aside).substr(std::strlen(folder.path) + 1);
        EXPECT_EQ(name.rfind("VotingCache.hjon.damaged-", 0), 0u) << name;
    }
    EXPECT_EQ(folder.Names().size(), 3u) << "three rounds in one second: three names";
}

TEST(VoteCache, SeriesColour)
{
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t colour = VoteSeriesColour(i);
        // The mask takes the whole alpha byte and the top bit of each colour byte. A match means
        // alpha 255 and each channel at least 128.
        EXPECT_EQ(colour & 0xFF808080u, 0xFF808080u) << "opaque and no darker than mid-grey, item " << i;
        if (i > 0) {
            EXPECT_NE(colour, VoteSeriesColour(i - 1)) << "neighbours differ, item " << i;
        }
    }
}

} // namespace
