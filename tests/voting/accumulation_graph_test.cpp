// Tests of the accumulation graphs: the shown list, suppression, and the vote
// cache file (exact text, round trips, escapes, bad files, failed writes).
#include "voting/accumulation_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fresh folder for the cache files of one test, removed with its files.
struct CACHE_FOLDER {
    char path[64] = "/tmp/brevanta-vote-cache-XXXXXX";
    std::vector<std::string> files;

    CACHE_FOLDER() { EXPECT_NE(mkdtemp(path), nullptr); }
    ~CACHE_FOLDER()
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        chmod(path, 0700);
        rmdir(path);
    }
    std::string File(const char* name)
    {
        files.push_back(std::string(path) + "/" + name);
        files.push_back(files.back() + ".tmp");
        return files[files.size() - 2];
    }
};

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

void WriteAll(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string CacheText(const ACCUMULATION_LISTS& lists)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    EXPECT_EQ(WriteAccumulationCache(lists, stream), 1);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

ACCUMULATION_GRAPH* NewGraph(ACCUMULATION_LISTS* lists, const char* name, int shown)
{
    ACCUMULATION_GRAPH* graph = new ACCUMULATION_GRAPH;
    if (name)
        graph->name.Assign(name, -1);
    AppendAccumulation(lists, graph);
    if (shown)
        ToggleAccumulationShown(lists, lists->graphs.count - 1);
    return graph;
}

TEST(AccumulationLists, SerialsGrowAndAreNeverReused)
{
    ACCUMULATION_GRAPH* a = new ACCUMULATION_GRAPH;
    ACCUMULATION_GRAPH* b = new ACCUMULATION_GRAPH;
    EXPECT_EQ(b->serial, a->serial + 1);
    const int32_t last = b->serial;
    delete a;
    delete b;
    ACCUMULATION_GRAPH c;
    EXPECT_EQ(c.serial, last + 1);
    EXPECT_EQ(c.points.count, 0);
    EXPECT_EQ(c.shown, 0);
    EXPECT_EQ(c.name.Length(), 0);
}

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
        ASSERT_EQ(lists.shown.count, static_cast<int32_t>(s.expectedShown.size())) << "step " << step;
        for (size_t i = 0; i < s.expectedShown.size(); ++i)
            EXPECT_EQ(lists.shown[static_cast<int32_t>(i)], g[s.expectedShown[i]]) << "step " << step;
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
    EXPECT_EQ(SuppressAccumulation(&lists, 2), 0);
    EXPECT_EQ(ClearAccumulations(&lists), 2);
    EXPECT_EQ(lists.graphs.count, 0);
    EXPECT_EQ(lists.shown.count, 0);
}

TEST(VoteCache, ExactText)
{
    ACCUMULATION_LISTS empty;
    EXPECT_EQ(CacheText(empty), "{\n\t\"accumulations\":[\n\t],\n}\n");

    ACCUMULATION_LISTS one;
    ACCUMULATION_GRAPH* g = NewGraph(&one, "Borda run", 1);
    g->timeStamp = 1700000000;
    g->rule = 1;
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

TEST(VoteCache, RoundTrips)
{
    struct {
        const char* name;
        const char* graphName;
        const char* description;
        int shown;
        int32_t rule;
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
            ACCUMULATION_LISTS lists;
            NewGraph(&lists, "first", 1);
            ACCUMULATION_GRAPH* g = NewGraph(&lists, c.graphName, c.shown);
            g->description.Assign(c.description, -1);
            g->rule = c.rule;
            g->averageWelfare = c.average;
            g->timeStamp = 1234567;
            for (int32_t i = 0; i < 101; ++i)
                *g->points.Push() = static_cast<float>(101 - i);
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

TEST(VoteCache, ReadsWhatTheReaderAccepts)
{
    struct {
        const char* name;
        const char* text;
        int32_t expectedGraphs;
        float expectedAverage; // of the first graph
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
        if (c.text)
            WriteAll(path, c.text);
        ACCUMULATION_LISTS lists;
        EXPECT_EQ(LoadAccumulationCache(&lists, path.c_str()), c.expectedGraphs) << c.name;
        ASSERT_EQ(lists.graphs.count, c.expectedGraphs) << c.name;
        if (c.expectedGraphs == 0)
            continue;
        EXPECT_EQ(lists.graphs[0]->averageWelfare, c.expectedAverage) << c.name;
        ASSERT_EQ(lists.graphs[0]->points.count, static_cast<int32_t>(c.expectedPoints.size())) << c.name;
        for (size_t i = 0; i < c.expectedPoints.size(); ++i)
            EXPECT_EQ(lists.graphs[0]->points[static_cast<int32_t>(i)], c.expectedPoints[i]) << c.name;
        EXPECT_GE(lists.graphs[0]->timeStamp, 0) << c.name;
        EXPECT_LE(lists.graphs[0]->rule, 1) << c.name;
    }
}

TEST(VoteCache, FailedWriteKeepsTheOldFile)
{
    ACCUMULATION_LISTS lists;
    for (int32_t g = 0; g < 50; ++g) {
        ACCUMULATION_GRAPH* graph = NewGraph(&lists, "a graph with a long enough name to fill the file", 1);
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = 1234.5f + static_cast<float>(i);
    }
    const std::string old = "{\"accumulations\":[{avg:0.5}]}";

    // A folder that does not exist ("Res/" missing beside the program).
    EXPECT_EQ(SaveAccumulationCache(lists, "/nonexistent-brevanta-folder/Res/VotingCache.hjon"), 0);
    EXPECT_EQ(SaveAccumulationCache(lists, ""), 0);

    // A write that fails half-way (the disk is full): the old cache stays whole.
    {
        CACHE_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        WriteAll(path, old);
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int32_t saved1 = SaveAccumulationCache(lists, path.c_str());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(saved1, 0);
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "the incomplete file is removed";
    }

}

// Runs as another user than the super-user, whose permissions no folder
// mode binds: the effective user becomes "nobody" for the guard's life (the
// saved user stays, so it can come back). Nothing changes for other users.
struct NOT_SUPER_USER {
    bool dropped = false;
    NOT_SUPER_USER()
    {
        if (geteuid() == 0)
            dropped = seteuid(65534) == 0;
    }
    ~NOT_SUPER_USER()
    {
        if (dropped)
            EXPECT_EQ(seteuid(0), 0);
    }
};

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
    int32_t written = -1;
    const char* reason = nullptr;
    {
        NOT_SUPER_USER user;
        ASSERT_NE(geteuid(), 0u) << "the save must run bound by the folder's mode";
        written = SaveAccumulationCache(lists, path.c_str(), &reason);
    }
    chmod(folder.path, 0700);
    EXPECT_EQ(written, 0);
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("Permission denied"), std::string::npos) << reason;
    EXPECT_EQ(ReadAll(path), old);
}

TEST(VoteCache, SaveReplacesTheOldFileWhole)
{
    CACHE_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    WriteAll(path, std::string(10000, 'x'));
    ACCUMULATION_LISTS lists;
    ASSERT_EQ(SaveAccumulationCache(lists, path.c_str()), 1);
    EXPECT_EQ(ReadAll(path), "{\n\t\"accumulations\":[\n\t],\n}\n");
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left behind";
}

TEST(VoteCache, SeriesColour)
{
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t colour = VoteSeriesColour(i);
        EXPECT_EQ(colour & 0xFF808080u, 0xFF808080u) << "opaque and no darker than mid-grey, item " << i;
        if (i > 0) {
            EXPECT_NE(colour, VoteSeriesColour(i - 1)) << "neighbours differ, item " << i;
        }
    }
}

} // namespace
