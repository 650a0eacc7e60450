// Tests of the tokeniser's splitting and analysis: the key text of a
// sentence split at blanks (capitals, ligatures, punctuation, the length
// limit), the analysis of each word, and the euphonic "t" dropped only
// where it is one.
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_flags.h"
#include "lexicon_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using TEXTS = std::vector<std::string>;

TEXTS Split(const char* text)
{
    TAL::WORD_LIST list;
    TAL::NormaliseAndSplit(text, &list);
    TEXTS words;
    for (char* word : list.words)
        words.push_back(word);
    return words;
}

} // namespace

TEST(Tokenizer, SentencesSplitIntoKeyWords)
{
    struct {
        const char* text;
        TEXTS expected;
    } cases[] = {
        {"Est-ce que tu as faim ?", {"est", "ce", "que", "tu", "as", "faim"}},
        {"Va-t-il venir", {"va", "t", "il", "venir"}},
        {"l'homme", {"l", "homme"}},
        {"1/2", {"1/2"}},
        {"   le   chat  ", {"le", "chat"}},
        {" ,;!? ... ", {}},
        {"", {}},
        // A word keeps its accents: "\xE0" and "a", "o\xF9" and "ou" are two words.
        {"\xC0 demain", {"\xE0", "demain"}},
        {"\xC7" "a va", {"\xE7" "a", "va"}},
        {"c\x9C" "ur", {"coeur"}},
        {"C\x8CUR", {"coeur"}},
        {"O\xF9", {"o\xF9"}},
        {"Ou", {"ou"}},
        {"\xC9t\xE9", {"\xE9t\xE9"}},
        {"for\xEAt\ttrou\xE9" "e", {"for\xEAt", "trou\xE9" "e"}},
        {"M\xC8RE, p\xE8re, fr\xE8re", {"m\xE8re", "p\xE8re", "fr\xE8re"}},
        {"D\xE9j\xE0 l\xE0 ; tr\xE8s go\xFBt\xE9", {"d\xE9j\xE0", "l\xE0", "tr\xE8s", "go\xFBt\xE9"}},
        {"\xEAtre \xE0 la fen\xEAtre, t\xEAte na\xEFve", {"\xEAtre", "\xE0", "la", "fen\xEAtre", "t\xEAte", "na\xEFve"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text), c.expected) << c.text;
    EXPECT_EQ(Split(nullptr), TEXTS{});
}

TEST(Tokenizer, ALongSentenceIsCutAtABlank)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "mot12 ";
    ASSERT_EQ(text.size(), 600u);
    const TEXTS words = Split(text.c_str());
    // Words of six characters with their blank: the last whole word before
    // character 511 ends at 509.
    EXPECT_EQ(words.size(), 85u);
    for (const std::string& word : words)
        ASSERT_EQ(word, "mot12") << "no word is cut";

    // One word longer than the limit is cut at the limit.
    const TEXTS one = Split(std::string(600, 'z').c_str());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), static_cast<size_t>(TAL::WORD_LIST::kTextMax));
}

TEST(Tokenizer, TheWordListIsTheThreadsOwn)
{
    TAL::WORD_LIST* mine = TAL::ThreadWordList();
    TAL::WORD_LIST* other = nullptr;
    std::thread([&] { other = TAL::ThreadWordList(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(TAL::ThreadWordList(), mine);
}

TEST(Tokenizer, OnlyAEuphonicTIsDropped)
{
    LEXICON_MEMORY m;
    WORD_ROOT* root = m.Root("mots");
    const struct {
        const char* text;
        WORD_FLAGS_t mask;
    } forms[] = {
        {"va", bVerb},  {"t", bPronoun}, {"il", bPronoun}, {"venir", bVerb.Or(bInfinitive)},
        {"est", bVerb}, {"ce", bPronoun}, {"que", bConjunction}, {"tu", bPronoun},
        {"as", bVerb},  {"faim", bNoun}, {"a", bVerb},
        {"je", bPronoun}, {"ai", bVerb}, {"elle", bPronoun}, {"on", bPronoun},
    };
    for (const auto& f : forms)
        ASSERT_NE(m.Form(f.text, nullptr, root, nullptr, f.mask), nullptr) << f.text;

    struct {
        const char* text;
        TEXTS expected; // the forms left, "-" for a word without form
    } cases[] = {
        {"Va-t-il venir", {"va", "il", "venir"}},
        {"Est-ce que tu as faim ?", {"est", "ce", "que", "tu", "as", "faim"}},
        {"A-t-il faim ? Va-t-il venir", {"a", "il", "faim", "va", "t", "il", "venir"}},
        {"va t zzz", {"va", "t", "-"}},
        {"faim t il", {"faim", "t", "il"}},
        {"A-t-elle faim", {"a", "elle", "faim"}},
        {"Va-t-on venir", {"va", "on", "venir"}},
        // The elided te before a verb beginning with a vowel is a word.
        {"Je t'ai", {"je", "t", "ai"}},
        {"Va, je t'ai faim", {"va", "je", "t", "ai", "faim"}},
        {"Elle t'a-t-elle", {"elle", "t", "a", "elle"}},
    };
    for (const auto& c : cases) {
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed = FRAME_ARRAY<WORD_ANALYSIS_t>::CreateReserved(0);
        TAL::SplitWords(&m.memory, c.text, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm);
        TEXTS left;
        for (const WORD_ANALYSIS_t& a : analysed)
            left.push_back(a.pForm ? a.pForm->szText : "-");
        EXPECT_EQ(left, c.expected) << c.text;
    }
}
