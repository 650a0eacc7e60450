// The name entries of the concepts a dump load read: a name leads to the
// last concept read with it, also over a name the memory held before; a word
// concept is also found as "word:" and its text, a key that goes to the
// first word read with it unless a concept bears it as its name or the
// memory held it already; a concept without a name has no entry.
#include "memory/engine/dump_concept_names.h"

#include "core/crc32.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct LOADED_NAMES {
    MEMORY memory;
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_CONCEPT));
    std::vector<CONCEPT*> held;
    std::vector<CONCEPT*> read;
    int32_t firstRead = -1;

    // A concept the memory held before the load, entered under its name.
    void Held(const char* name)
    {
        CONCEPT* c = CONCEPT::Create(&memory);
        c->SetName("%s", name);
        held.push_back(c);
    }

    // A concept as a load reads it: its cluster bears the name (none for
    // null) and holds a word form for a word; no entry is made for it.
    void Read(const char* name, bool word)
    {
        if (firstRead < 0)
            firstRead = table->elements.count;
        CONCEPT* c = CONCEPT::Create(&memory);
        if (word)
            INTERFACEABLE::Attach(c, ASSOCIATION::Create(&memory, {0x1, 0}), 0);
        if (name)
            INTERFACEABLE::GetCluster(c)->SetNameText(name, 0);
        read.push_back(c);
    }

    void Index() { IndexLoadedConceptNames(&memory, firstRead); }

    CONCEPT* Found(const std::string& name) { return memory.FindConceptByName(name.c_str()); }
};

// A concept of a case: 'h' and its place among those the memory held, 'r'
// among those read, or none.
struct WHO {
    char kind;
    int index;
};
constexpr WHO kNone{'-', 0};

CONCEPT* Of(const LOADED_NAMES& f, WHO who)
{
    if (who.kind == 'h')
        return f.held[static_cast<size_t>(who.index)];
    if (who.kind == 'r')
        return f.read[static_cast<size_t>(who.index)];
    return nullptr;
}

TEST(DumpConceptNames, NamesAndWordsLeadWhereEnteringThemInTurnWould)
{
    struct READ {
        const char* name;
        bool word;
    };
    struct {
        const char* what;
        std::vector<const char*> held;
        std::vector<READ> read;
        std::vector<std::pair<std::string, WHO>> expected;
    } cases[] = {
        {"a name borne twice leads to the last", {}, {{"cat", false}, {"cat", false}}, {{"cat", {'r', 1}}}},
        {"a word is found by its name and as a word",
         {},
         {{"chat", true}},
         {{"chat", {'r', 0}}, {"word:chat", {'r', 0}}}},
        {"a word's key goes to the first word read with it",
         {},
         {{"chat", true}, {"chat", true}},
         {{"chat", {'r', 1}}, {"word:chat", {'r', 0}}}},
        {"a concept named as a word's key, read before the word, keeps it",
         {},
         {{"word:chat", false}, {"chat", true}},
         {{"word:chat", {'r', 0}}, {"chat", {'r', 1}}}},
        {"a concept named as a word's key, read after the word, takes it",
         {},
         {{"chat", true}, {"word:chat", false}},
         {{"word:chat", {'r', 1}}, {"chat", {'r', 0}}}},
        {"a name the memory held goes to the concept read with it",
         {"dog", "cow"},
         {{"dog", false}, {"cat", false}},
         {{"dog", {'r', 0}}, {"cow", {'h', 1}}, {"cat", {'r', 1}}}},
        {"a word's key the memory held stays where it was",
         {"word:chat"},
         {{"chat", true}},
         {{"word:chat", {'h', 0}}, {"chat", {'r', 0}}}},
        {"a concept without a name has no entry",
         {},
         {{nullptr, false}, {"ant", false}},
         {{"ant", {'r', 1}}, {"", kNone}}},
    };
    for (const auto& c : cases) {
        LOADED_NAMES f;
        MEMORY_LOCK lock(&f.memory);
        for (const char* name : c.held)
            f.Held(name);
        for (const READ& r : c.read)
            f.Read(r.name, r.word);
        f.Index();
        for (const auto& [name, who] : c.expected)
            EXPECT_EQ(f.Found(name), Of(f, who)) << c.what << ": " << name;
    }
}

// Entering the names adds no member to a concept's cluster: a cluster whose
// concept is its lone member keeps it in its header (a block of its own per
// concept would cost a loaded memory of 200,000 concepts megabytes), and
// one with a word form keeps its two members.
TEST(DumpConceptNames, EnteringTheNamesLeavesTheClustersAsTheyWere)
{
    LOADED_NAMES f;
    MEMORY_LOCK lock(&f.memory);
    f.Read("chaise", false);
    f.Read("chat", true);
    f.Read(nullptr, false);
    struct {
        const char* what;
        int32_t count;
        bool inlineMember;
    } expected[] = {{"a named concept alone in its cluster", 1, true},
                    {"a word with its form", 2, false},
                    {"a concept without a name", 1, true}};
    f.Index();
    for (size_t i = 0; i < f.read.size(); ++i) {
        INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(f.read[i]);
        ASSERT_NE(cluster, nullptr) << expected[i].what;
        EXPECT_EQ(cluster->members.count, expected[i].count) << expected[i].what;
        EXPECT_EQ(cluster->members.IsInline(), expected[i].inlineMember) << expected[i].what;
    }
    EXPECT_EQ(f.Found("chaise"), f.read[0]);
}

// Many concepts, names borne many times over, words among them and names the
// memory held: every name leads where entering the names one by one, in the
// table's order, by the rules above, leads it.
TEST(DumpConceptNames, ManyNamesAgreeWithEnteringThemOneByOne)
{
    LOADED_NAMES f;
    MEMORY_LOCK lock(&f.memory);
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto nameOf = [](uint32_t n) { return "n" + std::to_string(n); };
    // What the key map leads each name to, entered in turn.
    std::map<std::string, CONCEPT*> expected;
    // Names the memory held, each once (a name held twice would be told
    // apart by a suffix).
    for (uint32_t i = 0; i < 150; ++i) {
        const std::string name = i % 4 == 0 ? "word:" + nameOf(4 * i + 1) : nameOf(4 * i + 1);
        f.Held(name.c_str());
        expected[name] = f.held.back();
    }
    for (int i = 0; i < 3000; ++i) {
        const bool named = next() % 10 != 0;
        const bool word = next() % 3 == 0;
        const std::string name = next() % 8 == 0 ? "word:" + nameOf(next() % 700) : nameOf(next() % 700);
        f.Read(named ? name.c_str() : nullptr, word);
        if (!named)
            continue;
        expected[name] = f.read.back();
        if (word)
            expected.emplace("word:" + name, f.read.back()); // only where none is
    }
    f.Index();
    for (const auto& [name, found] : expected)
        ASSERT_EQ(f.Found(name), found) << name;
    // Nothing else was entered: one entry per name.
    EXPECT_EQ(f.table->keyMap.pool.live, static_cast<int32_t>(expected.size()));
}

} // namespace
