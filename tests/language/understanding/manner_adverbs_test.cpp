// Tests of the adverbs of manner made on an adjective with "-ment": read as
// adverbs, and only those (a noun of the dictionary, a verb's form or a word
// on no adjective ending in "-ment" keeps its own reading).
#include "base_memory.h"

#include "language/understanding/manner_adverbs.h"
#include "language/understanding/word_flags.h"

#include <gtest/gtest.h>

#include <memory>

TEST(MannerAdverbs, AnAdjectivesMentAdverbIsAnAdverbAndNothingElseIs)
{
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("MannerAdverbs");
    MEMORY_LOCK lock(memory.get());
    const struct {
        const char* word; // Windows-1252, lowered
        bool adverb;
    } cases[] = {
        // The feminine, the masculine of a vowel, -amment and -emment,
        // -\xE9ment on an adjective in -e.
        {"lentement", true},
        {"doucement", true},
        {"joyeusement", true},
        {"rapidement", true},
        {"vraiment", true},
        {"absolument", true},
        {"prudemment", true},
        {"couramment", true},
        {"\xE9norm\xE9ment", true},
        // Nouns of the dictionary in -ment, one on an adjective's text.
        {"sentiment", false},
        {"appartement", false},
        {"gouvernement", false},
        {"moment", false},
        {"\xE9l\xE9ment", false},
        // Verbs' forms in -ment.
        {"dorment", false},
        {"aiment", false},
        {"ferment", false},
        // No adjective before "-ment".
        {"zorglubment", false},
    };
    for (const auto& c : cases) {
        const WORD_KEY key(c.word);
        ASSOCIATION* adverb = LEXICON::FindMannerAdverb(memory.get(), &key);
        EXPECT_EQ(adverb != nullptr, c.adverb) << c.word;
        if (adverb) {
            EXPECT_EQ(adverb->Type.And(CATEGORY_MASK), bAdverb) << c.word;
            // Made once: the second look finds the same form.
            EXPECT_EQ(LEXICON::FindMannerAdverb(memory.get(), &key), adverb) << c.word;
        }
    }
}
