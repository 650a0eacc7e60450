// The workbench's files under hostile and unlucky conditions: a damaged vote
// cache told and kept aside, memory files the workbench cannot run on refused
// for the base memory, and two processes saving into one folder at once.
#include "../core/file_test_folder.h"
#include "core/file_trouble.h"
#include "accumulation_cache_text.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "shell/ui/toasts.h"
#include "vote_fixture.h"
#include "voting/accumulation_graph.h"
#include "voting/workbench_concepts.h"
#include "voting/vote_viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Graphs named after names, each of 101 points.
void AddGraphs(ACCUMULATION_LISTS* lists, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* graph = new ACCUMULATION_GRAPH;
        graph->name.Assign(name, -1);
        for (int32_t i = 0; i < 101; ++i)
            *graph->points.Push() = static_cast<float>(101 - i);
        AppendAccumulation(lists, graph);
    }
}

bool ToastHolds(const std::string& text)
{
    TOAST_t toast;
    for (int32_t i = 0; GetToast(i, &toast); ++i)
        if (std::string(toast.text).find(text) != std::string::npos)
            return true;
    return false;
}

TEST(WorkbenchFiles, DamagedCacheIsToldAndSetAsideByTheNextSave)
{
    VOTE_TEST_FOLDER folder;
    const std::string path = folder.File("VotingCache.hjon");
    ACCUMULATION_LISTS written;
    AddGraphs(&written, {"kept", "cut"});
    const std::string whole = CacheText(written);
    const std::string cut = whole.substr(0, whole.rfind("\t\t{\n") + 20);
    {
        std::ofstream(path, std::ios::binary) << cut;
    }
    ClearToasts();
    VOTE_VIEWER viewer(nullptr, nullptr, path.c_str());
    ASSERT_EQ(viewer.accumulations.graphs.count, 1) << "the graph before the cut is kept";
    EXPECT_STREQ(viewer.accumulations.graphs[0]->name.c_str(), "kept");
    EXPECT_TRUE(ToastHolds(path)) << "the toast names the file";
    EXPECT_EQ(ReadFile(path), cut) << "the load changes nothing on disk";

    ASSERT_EQ(viewer.SaveCache(), 1);
    std::vector<std::string> names = TestFolderNames(folder.path);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "VotingCache.hjon");
    EXPECT_EQ(names[1].rfind("VotingCache.hjon.damaged-", 0), 0u) << names[1];
    EXPECT_EQ(ReadFile(std::string(folder.path) + "/" + names[1]), cut) << "the damaged file, as it was";
    ACCUMULATION_LISTS kept;
    AddGraphs(&kept, {"kept"});
    EXPECT_EQ(ReadFile(path), CacheText(kept));

    // Set aside once: the next save simply replaces the cache.
    ASSERT_EQ(viewer.SaveCache(), 1);
    EXPECT_EQ(TestFolderNames(folder.path).size(), 2u);
    ClearToasts();
}

// Graphs whose values have the wrong type ("avg":"0.5", "pts":"abc") are
// kept with those values read as 0, but the file is damaged: told, and set
// aside before the next save replaces it.
TEST(WorkbenchFiles, ValuesOfTheWrongTypeAreToldAndTheFileSetAside)
{
    ACCUMULATION_LISTS written;
    AddGraphs(&written, {"first", "second"});
    const std::string whole = CacheText(written);
    struct {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"a quoted average", "\"avg\":0,", "\"avg\":\"0.5\","},
        {"points as a text", "\"pts\":[", "\"pts\":\"abc\",\"unused\":["},
        {"a quoted time", "\"t\":0,", "\"t\":\"12\","},
        // Numbers a 32-bit field cannot hold count as none: before, their
        // low 32 bits were kept (1797461543 and 0) and nothing was told.
        {"a time past 32 bits", "\"t\":0,", "\"t\":6092428839,"},
        {"a rule of 2^32", "\"r\":0,", "\"r\":4294967296,"},
        {"a time below int32", "\"t\":0,", "\"t\":-2147483649,"},
    };
    for (const auto& c : cases) {
        VOTE_TEST_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        std::string damaged = whole;
        const size_t at = damaged.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name << ": " << whole;
        damaged.replace(at, std::strlen(c.from), c.to);
        std::ofstream(path, std::ios::binary) << damaged;
        ClearToasts();
        VOTE_VIEWER viewer(nullptr, nullptr, path.c_str());
        EXPECT_EQ(viewer.accumulations.graphs.count, 2) << c.name << ": what is readable is kept";
        // Every graph was written with time and rule 0: a field read as
        // none stays 0.
        for (const ACCUMULATION_GRAPH* graph : viewer.accumulations.graphs) {
            EXPECT_EQ(graph->timeStamp, 0) << c.name;
            EXPECT_EQ(graph->rule, 0) << c.name;
        }
        EXPECT_TRUE(ToastHolds(path)) << c.name << ": the toast names the file";
        ASSERT_EQ(viewer.SaveCache(), 1) << c.name;
        const std::vector<std::string> names = TestFolderNames(folder.path);
        ASSERT_EQ(names.size(), 2u) << c.name;
        EXPECT_EQ(names[1].rfind("VotingCache.hjon.damaged-", 0), 0u) << c.name << ": " << names[1];
        EXPECT_EQ(ReadFile(std::string(folder.path) + "/" + names[1]), damaged) << c.name;
        ClearToasts();
    }
}

// A cache that is there but cannot be read is told by name and reason, and
// no save replaces it in this run: the program never saw what it holds.
TEST(WorkbenchFiles, AnUnreadableCacheIsToldAndNeverSavedOver)
{
    ACCUMULATION_LISTS written;
    AddGraphs(&written, {"kept"});
    struct {
        const char* name;
        bool loop; // a loop of links in the cache's place, else a file without permissions
    } cases[] = {{"a loop of links", true}, {"no permission", false}};
    SetFileNoticeSink([](const char* text) { PushToast(text, nullptr); });
    for (const auto& c : cases) {
        if (!c.loop && geteuid() == 0)
            continue; // the superuser reads a file without permissions
        ReleaseHeldFiles();
        VOTE_TEST_FOLDER folder;
        const std::string path = folder.File("VotingCache.hjon");
        if (c.loop) {
            ASSERT_EQ(symlink("other", path.c_str()), 0);
            ASSERT_EQ(symlink("VotingCache.hjon", folder.File("other").c_str()), 0);
        } else {
            std::ofstream(path, std::ios::binary) << CacheText(written);
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
        }
        ClearToasts();
        VOTE_VIEWER viewer(nullptr, nullptr, path.c_str());
        EXPECT_EQ(viewer.accumulations.graphs.count, 0) << c.name;
        EXPECT_TRUE(ToastHolds(path)) << c.name << ": the toast names the file";
        AddGraphs(&viewer.accumulations, {"new"});
        const char* reason = nullptr;
        EXPECT_EQ(viewer.SaveCache(&reason), 0) << c.name;
        EXPECT_NE(reason, nullptr) << c.name;
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.name;
        if (c.loop) {
            EXPECT_TRUE(S_ISLNK(after.st_mode)) << c.name << ": the link stays";
        } else {
            chmod(path.c_str(), 0600);
            EXPECT_EQ(ReadFile(path), CacheText(written)) << c.name << ": the file stays";
        }
        ClearToasts();
    }
    SetFileNoticeSink(nullptr);
    ReleaseHeldFiles();
}

TEST(WorkbenchFiles, RefusedMemoryFilesStartTheWorkbenchOnTheBaseMemory)
{
    RequireWorkbenchConcepts();
    struct {
        const char* name;
        const char* text; // null: a named pipe in the file's place
        bool toast;
    } cases[] = {
        {"empty object", "{}", true},
        {"a bare concept record", "{Con:[{I:5}]}", true},
        {"an id past the registry's range", "{Con:[{I:2147483647}]}", true},
        {"a named pipe", nullptr, false},
    };
    for (const auto& c : cases) {
        VOTE_TEST_FOLDER folder;
        const std::string dump = folder.File("MemDumpV2.json");
        if (c.text) {
            std::ofstream(dump, std::ios::binary) << c.text;
        } else {
            ASSERT_EQ(mkfifo(dump.c_str(), 0600), 0) << c.name;
        }
        const std::string data = folder.Write("fixture.soc", kPluralityVsBordaSoc);
        ClearToasts();
        MEMORY memory;
        {
            MEMORY_LOCK lock(&memory);
            ASSERT_EQ(MemoryLoadFrom(&memory, dump.c_str()), 1) << c.name;
        }
        EXPECT_NE(memory.FindConceptByName("performActor"), nullptr) << c.name << ": the base memory is loaded";
        VOTE_VIEWER viewer(&memory, data.c_str(), folder.File("VotingCache.hjon").c_str());
        EXPECT_EQ(viewer.voterCount, 7) << c.name << ": the workbench shows its voters";
        EXPECT_EQ(viewer.optionCount, 3) << c.name;
        EXPECT_EQ(ToastHolds(dump), c.toast) << c.name;
        if (c.text) {
            EXPECT_EQ(ReadFile(dump), c.text) << c.name << ": the file is kept";
        }
        ClearToasts();
    }
    SetRequiredDumpConcepts(nullptr, 0);
}

// One writer process: saves its cache and its dump into the folder count
// times, after writing what they hold as "<tag>.cache" and "<tag>.dump".
[[noreturn]] void RunWriter(const std::string& folder, const char* tag, int32_t count, int ready)
{
    ACCUMULATION_LISTS lists;
    AddGraphs(&lists, {tag, tag, tag});
    MEMORY memory;
    {
        MEMORY_LOCK lock(&memory);
        MemoryLoadFrom(&memory, (folder + "/none.json").c_str());
        memory.CreateConcept(memory.FindConceptByName("person"), tag, 0, 1.0f);
    }
    memory.SetBlockReason(2, "test");
    const std::string cache = folder + "/VotingCache.hjon";
    const std::string dump = folder + "/MemDumpV2.json";
    bool ok = SaveAccumulationCache(lists, (folder + "/" + tag + ".cache").c_str()) &&
              MemorySaveTo(&memory, (folder + "/" + tag + ".dump").c_str(), 1, 0);
    const char byte = ok ? 1 : 0;
    ok = write(ready, &byte, 1) == 1 && ok;
    for (int32_t i = 0; i < count && ok; ++i)
        ok = SaveAccumulationCache(lists, cache.c_str()) && MemorySaveTo(&memory, dump.c_str(), 1, 0);
    _exit(ok ? 0 : 1);
}

TEST(WorkbenchFiles, TwoProcessesSavingIntoOneFolder)
{
    VOTE_TEST_FOLDER folder;
    const std::string base = folder.path;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writers[2];
    const char* tags[2] = {"alpha", "beta"};
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            close(ready[0]);
            RunWriter(base, tags[w], 150, ready[1]);
        }
    }
    close(ready[1]);
    // Both writers tell when their reference copies are written.
    int32_t readyCount = 0;
    for (int i = 0; i < 2; ++i) {
        pollfd entry{ready[0], POLLIN, 0};
        char byte = 0;
        if (poll(&entry, 1, 60000) == 1 && read(ready[0], &byte, 1) == 1 && byte == 1)
            ++readyCount;
    }
    close(ready[0]);
    ASSERT_EQ(readyCount, 2) << "the writers could not start";
    const std::vector<std::string> caches = {ReadFile(base + "/alpha.cache"), ReadFile(base + "/beta.cache")};
    const std::vector<std::string> dumps = {ReadFile(base + "/alpha.dump"), ReadFile(base + "/beta.dump")};
    ASSERT_NE(caches[0], caches[1]);
    ASSERT_NE(dumps[0], dumps[1]);

    // Look while they write; the second writer is stopped and resumed every
    // eight rounds (a slow disk, a busy machine), so that its saves overlap
    // the other's at every stage. The rounds, not the looks, count: a round
    // makes none, one or two looks, so a count of looks could pass over the
    // resume and leave the writer stopped. Once the first writer is done the
    // second runs to its end.
    int32_t looks = 0;
    int32_t bad = 0;
    int32_t finished = 0;
    int status[2] = {-1, -1};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int32_t round = 0; finished < 2 && std::chrono::steady_clock::now() < limit; ++round) {
        if (round % 8 == 0 && status[1] == -1)
            kill(writers[1], round % 16 == 0 && status[0] == -1 ? SIGSTOP : SIGCONT);
        for (const auto& [path, expected] : {std::pair{base + "/VotingCache.hjon", &caches},
                                            std::pair{base + "/MemDumpV2.json", &dumps}}) {
            const std::string seen = ReadFile(path);
            if (seen == "<missing>")
                continue;
            ++looks;
            if (seen != (*expected)[0] && seen != (*expected)[1])
                ++bad;
        }
        for (int w = 0; w < 2; ++w) {
            if (status[w] != -1)
                continue;
            int raw = 0;
            if (waitpid(writers[w], &raw, WNOHANG) == writers[w]) {
                status[w] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
                ++finished;
            }
        }
    }
    for (int w = 0; w < 2; ++w) {
        if (status[w] == -1) {
            kill(writers[w], SIGCONT);
            kill(writers[w], SIGKILL);
            waitpid(writers[w], nullptr, 0);
        }
        EXPECT_EQ(status[w], 0) << tags[w] << " did not save every time";
    }
    EXPECT_GT(looks, 0);
    EXPECT_EQ(bad, 0) << "of " << looks << " looks";
    EXPECT_EQ(TestFolderNames(folder.path), (std::vector<std::string>{"MemDumpV2.json", "VotingCache.hjon", "alpha.cache",
                                                            "alpha.dump", "beta.cache", "beta.dump"}))
        << "no temporary file is left";
}

} // namespace
