// Tests of the generated base lexicon and of a memory's start with it: the
// generator's comment and inputs, the suffixes and word types the core gives,
// and the start of a memory as the program builds it (the load, the tables
// through the memory's services, the repair passes), again after a reset,
// and without the lexicon; the base memories read from the dump parsed once.
#include "base_memory.h"
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int32_t Pieces(MEMORY* memory, int32_t kind)
{
    int32_t count = 0;
    for (const DYN_ARRAY<WORD_SNIPPET*>& bucket : memory->wordIndexes[kind].buckets)
        count += bucket.count;
    return count;
}

} // namespace

TEST(BaseLexicon, TheGeneratedDumpsNameTheirInputs)
{
    const std::string base = ReadFileText(BaseDumpFile());
    const std::string small = ReadFileText(LexiconTestDumpFile());
    ASSERT_FALSE(base.empty()) << BaseDumpFile();
    ASSERT_FALSE(small.empty()) << LexiconTestDumpFile();
    EXPECT_EQ(base.rfind("# ", 0), 0u);
    EXPECT_NE(base.find("data/memory/base_dump.json (CRC-32 "), std::string::npos);
    EXPECT_NE(base.find("data/language/lexicon_core.hjson version "), std::string::npos);
    EXPECT_EQ(small.find("data/memory/base_dump.json"), std::string::npos) << "the test dump is the core alone";
    EXPECT_LT(small.size(), base.size());
}

TEST(BaseLexicon, TheGeneratedDumpsComeBackByteForByte)
{
    // Read and written again, a generated dump gives its own bytes (after
    // the generator's comment).
    for (const char* file : {LexiconTestDumpFile(), BaseDumpFile()}) {
        const std::string text = ReadFileText(file);
        const size_t body = text.find("\n{");
        ASSERT_NE(body, std::string::npos) << file;
        LEXICON_MEMORY m;
        ASSERT_EQ(LoadText(&m.memory, text), 1) << file;
        const std::string again = DumpText(&m.memory);
        const std::string expected = text.substr(body + 1);
        // The first difference with some context (a whole-text comparison's
        // report would be as large as the dump).
        const auto [at, unused] = std::mismatch(again.begin(), again.end(), expected.begin(), expected.end());
        const size_t offset = static_cast<size_t>(at - again.begin());
        const size_t from = offset < 80 ? 0 : offset - 80;
        EXPECT_TRUE(again == expected) << file << " differs at byte " << offset << ": written again\n"
                                       << again.substr(from, 160) << "\ngenerated\n" << expected.substr(from, 160);
    }
}

TEST(BaseLexicon, TheRulesAloneConjugateTheRegularTemplates)
{
    // The generator's statistics per verbiste template: verbs, left out,
    // conjugated by the rules alone, derived roots, stored forms, unmended.
    std::istringstream lines(ReadFileText((std::string(BaseDumpFile()) + ".stats.txt").c_str()));
    std::map<std::string, std::vector<int32_t>> stats;
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "template verbs left-out unaided derived-roots stored-forms unmended");
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::vector<int32_t> values(6, -1);
        fields >> name >> values[0] >> values[1] >> values[2] >> values[3] >> values[4] >> values[5];
        stats[name] = values;
    }
    ASSERT_TRUE(stats.count("total"));
    EXPECT_GE(stats["total"][0], 7000);
    EXPECT_EQ(stats["total"][5], 0) << "every form is mended";
    EXPECT_LE(stats["total"][1], 5) << "left out";
    for (const char* name : {"j:eter", "app:eler", "pa:yer", "l:ever", "man:ger"}) {
        ASSERT_TRUE(stats.count(name)) << name;
        EXPECT_GT(stats[name][0], 10) << name;
        EXPECT_EQ(stats[name][2], stats[name][0]) << name << ": every verb by the rules alone";
    }
    ASSERT_TRUE(stats.count("aim:er"));
    EXPECT_GE(stats["aim:er"][2] * 100, stats["aim:er"][0] * 99) << "at least 99% of aim:er";
}

TEST(BaseLexicon, SuffixesAndWordTypesOfTheCore)
{
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    EXPECT_EQ(m.Count(ST_WORD_SUFFIX), 40) << "seven classes, 32 endings and the agent suffix";
    EXPECT_EQ(Pieces(&m.memory, WORD_SNIPPET::kSuffix), 40);
    struct {
        const char* suffix;
        WORD_FLAGS_t mask;
    } suffixes[] = {
        {"er", bVerb.Or(bInfinitive).Or(bGroup1)},
        {"ir", bVerb.Or(bInfinitive).Or(bGroup2).Or(bGroup3)},
        {"oir", bVerb.Or(bInfinitive).Or(bGroup3)},
        {"issons", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup2)},
        {"\xE9", bVerb.Or(kVerbGroupSuffixBit).Or(bGroup1)},
        {"ons", bVerb.Or(kVerbGroupSuffixBit).Or(VERB_GROUPS)},
    };
    for (const auto& c : suffixes) {
        auto* suffix = LEXICON::FindSnippetByKey(&m.memory, Crc32(c.suffix, -1, 0), WORD_SNIPPET::kSuffix);
        ASSERT_NE(suffix, nullptr) << c.suffix;
        EXPECT_EQ(suffix->Type.Bits(), c.mask.Bits()) << c.suffix;
        ASSERT_NE(suffix->cluster, nullptr) << c.suffix;
        EXPECT_STREQ(suffix->cluster->name.c_str(), c.suffix);
    }
    struct {
        const char* name;
        WORD_FLAGS_t mask;
    } types[] = {
        {"noun", bNoun},       {"verb", bVerb},         {"adjective", bAdjective},
        {"pronoun", bPronoun}, {"preposition", bPrep},  {"determiner", bArticle},
        {"adverb", bAdverb},   {"invariable", bInvariable}, {"conjunction", bConjunction},
    };
    for (const auto& c : types) {
        CONCEPT* node = m.memory.FindConceptByName(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        WORD_TYPE* type = WORD_TYPE::GetInterface(node);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->Type.Bits(), c.mask.Bits()) << c.name;
    }
    EXPECT_EQ(m.Count(ST_WORD_TYPE), 9);
}

namespace {

// The memory as the program builds it, from the generated base dump in
// place of the local dump file, without thread, audio, link or service.
class LexiconStart : public ::testing::Test {
protected:
    static void LoadBaseDump(MEMORY* memory) { MemoryLoadFrom(memory, BaseDumpFile()); }
    void SetUp() override
    {
        saved = GetMemoryServices().load;
        GetMemoryServices().load = LoadBaseDump;
    }
    void TearDown() override
    {
        GetMemoryServices().load = saved;
        InstallLexiconHooks();
    }
    static MEMORY_OPTIONS_t Options()
    {
        MEMORY_OPTIONS_t options;
        // No update thread, no concept passes, blocked, offline, no
        // queueing, no audio, no viewer link.
        MakeMemoryOptions(&options, 0x7F);
        return options;
    }
    void (*saved)(MEMORY*) = nullptr;
};

} // namespace

TEST_F(LexiconStart, TheTablesAreBuiltAfterTheLoadAndAgainAfterAReset)
{
    MEMORY memory("Lexicon", Options());
    MEMORY_LOCK lock(&memory);
    EXPECT_TRUE(memory.internalFlags & kMemoryReady);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_ENDING_TAB))->elements.count, 24);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.count, 40) << "the repair passes keep them";
    auto* ons = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(&memory, Crc32("ons", -1, 0), WORD_SNIPPET::kSuffix));
    ASSERT_NE(ons, nullptr);
    EXPECT_TRUE(ons->Type.HasAll(bPresentInd.Or(bFutureInd).Or(bPresentImp).Or(bPers1P)));

    // Emptied and started again: one set of tables, one lexicon, nothing stale.
    memory.Reset();
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_ENDING_TAB))->elements.count, 24);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.count, 40);
    EXPECT_EQ(Pieces(&memory, WORD_SNIPPET::kSuffix), 40);
    int32_t articleForms = 0;
    for (void* element : memory.GetTableFor(StaticType(ST_ASSOCIATION))->elements)
        articleForms += static_cast<ASSOCIATION*>(element)->Type.Shares(bArticle) ? 1 : 0;
    EXPECT_GT(articleForms, 0) << "the core's articles";
    EXPECT_EQ(memory.articles.count, articleForms) << "each article once in the article list";
    auto* again = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(&memory, Crc32("ons", -1, 0), WORD_SNIPPET::kSuffix));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.IndexOf(again) >= 0, true);
}

TEST_F(LexiconStart, WithoutTheLexiconNothingOfItIsBuilt)
{
    RemoveLexiconHooks();
    MEMORY memory("Lexicon", Options());
    MEMORY_LOCK lock(&memory);
    EXPECT_TRUE(memory.internalFlags & kMemoryReady);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_ENDING_TAB))->elements.count, 0);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.count, 0);
    EXPECT_NE(memory.FindConceptByName("noun"), nullptr) << "the rest of the dump is read";
}

namespace {

void LoadBaseDumpFromFile(MEMORY* memory)
{
    EXPECT_EQ(MemoryLoadFrom(memory, BaseDumpFile()), 1);
}

void LoadBaseDumpFromHeldParse(MEMORY* memory)
{
    EXPECT_EQ(ReadHeldBaseDump(memory), 1);
}

std::string BaseMemoryDump(void (*load)(MEMORY*))
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("HeldDump", load);
    MEMORY_LOCK lock(memory.get());
    EXPECT_GT(memory->GetTableFor(StaticType(ST_CONCEPT))->elements.count, 1000);
    return DumpText(memory.get());
}

} // namespace

// The base memories a program makes after its first are read from the base
// dump parsed once: each comes out as a memory loaded from the file does,
// also after another was read from the same parse.
TEST(HeldBaseDump, EachMemoryReadFromTheHeldParseDumpsAsTheFileLoadsIt)
{
    const std::string fromFile = BaseMemoryDump(LoadBaseDumpFromFile);
    ASSERT_GT(fromFile.size(), 100000u);
    // Two in a row: a read that changed the held nodes shows in the next.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(BaseMemoryDump(LoadBaseDumpFromHeldParse) == fromFile) << "read " << i;
}
