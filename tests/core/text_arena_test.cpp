// The text arena: texts cut one after the other from shared blocks, the last
// one given back or regrown in place, any other one left where it is (its
// neighbours untouched), long texts in blocks of their own, and Release.
#include "core/text_arena.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

char* CutText(TEXT_ARENA& arena, const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* cut = static_cast<char*>(arena.Alloc(size));
    if (cut)
        std::memcpy(cut, text, size);
    return cut;
}

} // namespace

TEST(TextArena, TextsFollowEachOtherInOneBlock)
{
    TEXT_ARENA arena;
    std::vector<char*> texts;
    std::vector<std::string> expected;
    size_t total = 0;
    for (int i = 0; i < 1000; ++i) {
        expected.push_back("name " + std::to_string(i));
        texts.push_back(CutText(arena, expected.back().c_str()));
        total += expected.back().size() + 1;
    }
    for (size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], texts[i - 1] + expected[i - 1].size() + 1) << "text " << i << " does not follow the one before";
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_STREQ(texts[i], expected[i].c_str());
    EXPECT_EQ(arena.BytesCut(), total);
    EXPECT_LT(arena.BytesReserved(), TEXT_ARENA::kBlockBytes + 64) << "one block holds them all";
    EXPECT_EQ(arena.Alloc(0), nullptr);
}

TEST(TextArena, FreeAndRegrowTouchOnlyTheLastText)
{
    struct {
        const char* name;
        bool last; // the text worked on is the last one cut
        bool regrow; // regrown (else freed)
        bool movesOrLeaves; // regrown elsewhere, or freed and kept
    } cases[] = {
        {"last text freed: its bytes come back", true, false, false},
        {"last text regrown: in place", true, true, false},
        {"older text freed: kept until Release", false, false, true},
        {"older text regrown: copied, its neighbour intact", false, true, true},
    };
    for (const auto& c : cases) {
        TEXT_ARENA arena;
        char* first = CutText(arena, "first");
        char* second = c.last ? nullptr : CutText(arena, "second");
        char* worked = first;
        const size_t before = arena.BytesCut();
        if (c.regrow) {
            char* grown = static_cast<char*>(arena.Realloc(worked, 64, 6));
            ASSERT_NE(grown, nullptr) << c.name;
            EXPECT_STREQ(grown, "first") << c.name << ": the content is kept";
            std::memset(grown + 5, 'x', 58);
            grown[63] = 0;
            EXPECT_EQ(grown != worked, c.movesOrLeaves) << c.name;
            EXPECT_EQ(arena.BytesCut(), c.last ? 64u : before + 64) << c.name;
        } else {
            arena.Free(worked);
            EXPECT_EQ(arena.BytesCut(), c.last ? before - 6 : before) << c.name;
            char* next = CutText(arena, "next");
            EXPECT_EQ(next == worked, !c.movesOrLeaves) << c.name << ": where the next text goes";
        }
        if (second) {
            EXPECT_STREQ(second, "second") << c.name << ": the neighbour changed";
        }
    }
}

TEST(TextArena, LongTextsTakeTheirOwnBlockAndReleaseEmptiesTheArena)
{
    TEXT_ARENA arena;
    char* before = CutText(arena, "before");
    std::string longText(TEXT_ARENA::kBlockBytes + 100, 'L');
    char* own = CutText(arena, longText.c_str());
    ASSERT_NE(own, nullptr);
    char* after = CutText(arena, "after");
    EXPECT_EQ(after, before + 7) << "the current block goes on after a long text";
    EXPECT_EQ(std::string(own), longText);
    EXPECT_GE(arena.BytesReserved(), 2 * TEXT_ARENA::kBlockBytes + 100);

    // Enough texts to fill several blocks, then Release: nothing left, and
    // the arena cuts again (the sanitizer tree reports a block not given back).
    for (int i = 0; i < 20000; ++i)
        CutText(arena, "a text of some thirty characters");
    EXPECT_GT(arena.BytesReserved(), 8 * TEXT_ARENA::kBlockBytes);
    arena.Release();
    EXPECT_EQ(arena.BytesCut(), 0u);
    EXPECT_EQ(arena.BytesReserved(), 0u);
    char* again = CutText(arena, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "again");
}

TEST(TextArena, AStringOnTheArenaKeepsItsTextThroughReassigns)
{
    TEXT_ARENA arena;
    STRING a, b;
    a.text.allocator = &arena;
    b.text.allocator = &arena;
    a.Assign("alpha", -1);
    b.Assign("beta", -1);
    a.Assign("a much longer alpha", -1);
    EXPECT_STREQ(a.c_str(), "a much longer alpha");
    EXPECT_STREQ(b.c_str(), "beta");
    b.Assign("a much longer beta, the last text", -1);
    a.Assign("short", -1);
    EXPECT_STREQ(a.c_str(), "short");
    EXPECT_STREQ(b.c_str(), "a much longer beta, the last text");
}
