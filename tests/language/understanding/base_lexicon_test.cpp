// Tests of the generated base lexicon and of a memory's start with it: the
// generator's comment and inputs, the suffixes and word types the core gives,
// and the start of a memory as the program builds it (the load, the tables
// through the memory's services, the repair passes), again after a reset,
// and without the lexicon.
#include "lexicon_fixture.h"

#include "core/crc32.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"

#include <gtest/gtest.h>

#include <string>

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
        EXPECT_EQ(DumpText(&m.memory), text.substr(body + 1)) << file;
    }
}

TEST(BaseLexicon, SuffixesAndWordTypesOfTheCore)
{
    LEXICON_MEMORY m;
    ASSERT_EQ(LoadText(&m.memory, ReadFileText(BaseDumpFile())), 1);
    EXPECT_EQ(m.Count(ST_WORD_SUFFIX), 39) << "seven classes and 32 endings";
    EXPECT_EQ(Pieces(&m.memory, WORD_SNIPPET::kSuffix), 39);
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
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.count, 39) << "the repair passes keep them";
    auto* ons = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(&memory, Crc32("ons", -1, 0), WORD_SNIPPET::kSuffix));
    ASSERT_NE(ons, nullptr);
    EXPECT_TRUE(ons->Type.HasAll(bPresentInd.Or(bFutureInd).Or(bPresentImp).Or(bPers1P)));

    // Emptied and started again: one set of tables, one lexicon, nothing stale.
    memory.Reset();
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_ENDING_TAB))->elements.count, 24);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_WORD_SUFFIX))->elements.count, 39);
    EXPECT_EQ(Pieces(&memory, WORD_SNIPPET::kSuffix), 39);
    EXPECT_EQ(memory.articles.count, 0);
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
