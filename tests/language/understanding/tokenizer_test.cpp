// Tests of the tokeniser's splitting and analysis: the typed text of a
// sentence split at blanks (capitals, ligatures, punctuation, the length
// limit, sentences typed in UTF-8), the analysis of each word, and the
// euphonic "t" dropped only where it is one.
#include "language/understanding/tokenizer.h"
#include "core/text_encoding.h"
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
        // The ligature is one letter, as the dictionary writes it.
        {"c\x9C" "ur", {"c\x9C" "ur"}},
        {"C\x8CUR", {"c\x9C" "ur"}},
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

// Sentences typed in UTF-8 (the window's text) as French writes them, and
// the words they give once converted at the boundary: every letter of the
// code page belongs to its word, every space of Unicode and every character
// the code page lacks parts words, a byte that is no UTF-8 stands for itself.
TEST(Tokenizer, TypedUtf8SentencesGiveTheirWords)
{
    struct {
        const char* what;
        const char* utf8;
        TEXTS expected; // Windows-1252
    } cases[] = {
        {"narrow no-break space before ?", "O\xC3\xB9 vas-tu\xE2\x80\xAF?", {"o\xF9", "vas", "tu"}},
        {"narrow no-break spaces before ! and ;", "C\xE2\x80\x99" "est l\xE2\x80\x99\xC3\xA9t\xC3\xA9\xE2\x80\xAF! Enfin\xE2\x80\xAF;",
         {"c", "est", "l", "\xE9t\xE9", "enfin"}},
        {"guillemets with no-break spaces", "\xC2\xAB\xC2\xA0" "Bonjour\xC2\xA0\xC2\xBB, dit-il", {"bonjour", "dit", "il"}},
        {"thin spaces between thousands", "10\xE2\x80\x89" "000 euros", {"10", "000", "euros"}},
        {"narrow no-break space between thousands", "2\xE2\x80\xAF" "500 habitants", {"2", "500", "habitants"}},
        {"ideographic and em spaces", "le\xE3\x80\x80" "chat\xE2\x80\x83noir", {"le", "chat", "noir"}},
        {"oe ligature", "J\xE2\x80\x99" "ai le c\xC5\x93ur gros", {"j", "ai", "le", "c\x9C" "ur", "gros"}},
        {"oe ligature spelt out", "J\xE2\x80\x99" "ai le coeur gros", {"j", "ai", "le", "coeur", "gros"}},
        {"capital OE", "\xC5\x92uvre de ma s\xC5\x93ur", {"\x9C" "uvre", "de", "ma", "s\x9C" "ur"}},
        {"ae ligature", "Ex \xC3\xA6quo, curriculum vit\xC3\xA6", {"ex", "\xE6quo", "curriculum", "vit\xE6"}},
        {"u diaeresis", "Quel capharna\xC3\xBCm\xE2\x80\xAF!", {"quel", "capharna\xFCm"}},
        {"y diaeresis and its capital", "L\xE2\x80\x99Ha\xC3\xBF-les-Roses, L\xE2\x80\x99HA\xC5\xB8-LES-ROSES",
         {"l", "ha\xFF", "les", "roses", "l", "ha\xFF", "les", "roses"}},
        {"e diaeresis", "No\xC3\xABl \xC3\xA0 No\xC3\xABl", {"no\xEBl", "\xE0", "no\xEBl"}},
        {"n tilde", "El Ni\xC3\xB1o et un ca\xC3\xB1on", {"el", "ni\xF1o", "et", "un", "ca\xF1on"}},
        {"a ring and o diaeresis", "un \xC3\xA5ngstr\xC3\xB6m", {"un", "\xE5ngstr\xF6m"}},
        {"i and a diaeresis", "le ma\xC3\xAFs et le Kr\xC3\xA4mer", {"le", "ma\xEFs", "et", "le", "kr\xE4mer"}},
        {"capitals with a caron", "\xC5\xA0koda, \xC5\xBDi\xC5\xBE" "ek", {"\x9Akoda", "\x9Ei\x9E" "ek"}},
        {"accented capitals", "\xC3\x80 L\xE2\x80\x99\xC3\x89" "COLE, \xC3\x87" "A VA", {"\xE0", "l", "\xE9" "cole", "\xE7" "a", "va"}},
        {"micro sign and ordinal", "5\xC2\xA0\xC2\xB5g au n\xC2\xBA 3", {"5", "\xB5g", "au", "n\xBA", "3"}},
        {"letters the code page lacks are no letters", "\xC3\xA0 \xC5\x81\xC3\xB3" "d\xC5\xBA", {"\xE0", "\xF3" "d"}},
        {"Chinese gives no word", "\xE4\xBD\xA0\xE5\xA5\xBD", {}},
        {"Chinese between French words", "Bonjour \xE4\xBD\xA0\xE5\xA5\xBD Marie", {"bonjour", "marie"}},
        {"a character the code page lacks parts two words", "chat\xE4\xBD\xA0noir", {"chat", "noir"}},
        {"emoji", "Merci\xF0\x9F\x98\x80!", {"merci"}},
        {"Windows-1252 bytes among UTF-8", "caf\xE9 cr\xC3\xA8me", {"caf\xE9", "cr\xE8me"}},
        {"a broken sequence swallows no letter", "\xE2 va bien", {"\xE2", "va", "bien"}},
    };
    for (const auto& c : cases) {
        const std::string ansi = Utf8ToAnsiScratch(c.utf8);
        EXPECT_EQ(Split(ansi.c_str()), c.expected) << c.what;
    }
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
