// Tests of concept names in text and of FormatWithConcepts on the memory of
// the generated base dump: the article, number and elision of a concept's
// name, word groups, "truc" for a concept no word means, the literal article
// before a conversion, the numeric and text conversions by their types, and
// a name longer than the output cut with its NUL.
#include "generation_fixture.h"

#include "language/generation/concept_names.h"
#include "language/understanding/word_flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct ConceptNames : GENERATION_TEST {
    // A class with a child: its name is plural.
    CONCEPT* Many(const char* cls)
    {
        CONCEPT* node = Named(cls);
        m.memory->CreateConcept(node, (std::string("one ") + cls).c_str(), 0, 1.0f);
        return node;
    }
    // A concept that no word means.
    CONCEPT* Nameless() { return m.memory->CreateConcept(m.memory->GetAccessConcept(AX_Actor), "nameless", 0, 1.0f); }
};

} // namespace

TEST_F(ConceptNames, FormatWithConceptsWritesNamesWithArticleNumberAndElision)
{
    CONCEPT* garden = Named("garden");
    CONCEPT* apple = Named("apple");
    CONCEPT* tree = Named("tree");
    CONCEPT* cats = Many("cat");
    CONCEPT* cakes = Many("cake");
    CONCEPT* birds = Many("bird");
    CONCEPT* nameless = Nameless();
    struct {
        const char* format;
        CONCEPT* first;
        CONCEPT* second;
        const char* expected;
    } cases[] = {
        {"%C", garden, nullptr, "le jardin"},
        {"%c mange", apple, nullptr, "la pomme mange"},
        {"Voici %k.", tree, nullptr, "Voici l'arbre."},
        {"%K", cats, nullptr, "les chats"},
        {"%C", cakes, nullptr, "les g\xE2teaux"}, // "au" takes x
        {"%C", birds, nullptr, "les oiseaux"},
        {"J'aime le %C", garden, nullptr, "J'aime le jardin"}, // the literal article: no second one
        {"le %C", garden, nullptr, "le jardin"},                // the literal article before any concept
        {"Voici le %C", tree, nullptr, "Voici l'arbre"},   // a literal article elided
        {"Une %C", apple, nullptr, "Une pomme"},                // any article read before stands for the name's
        {"une orange %C", apple, nullptr, "une orange la pomme"}, // a noun read before: the article is due
        {"%C et %C", garden, apple, "le jardin et la pomme"},
        {"%C%C", garden, apple, "le jardin la pomme"}, // the second sees "jardin": an article and a blank
        {"%C %C", apple, tree, "la pomme l'arbre"},   // the blank reads an empty word: the article comes back
        {"%C", nameless, nullptr, "truc"},
        {"un %C", nameless, nullptr, "un truc"},
        {"l'%C", nameless, nullptr, "l'truc"},
    };
    for (const auto& c : cases) {
        char out[512];
        const int32_t n = FormatWithConceptsF(out, sizeof out, c.format, c.first, c.second);
        EXPECT_STREQ(out, c.expected) << c.format;
        EXPECT_EQ(n, static_cast<int32_t>(std::string(out).size())) << c.format;
    }
}

TEST_F(ConceptNames, AWordGroupIsWrittenInElementOrderWithOneArticle)
{
    // "grand chat" means a concept of its own; "pomme de terre" another.
    CONCEPT* bigCat = m.memory->CreateConcept(Named("cat"), "bigCat", 0, 1.0f);
    WordsMeaning(m.memory->GetAccessConcept(AX_wordGroup), "WG:grand+chat", {"grand", "chat"}, bigCat);
    CONCEPT* potato = m.memory->CreateConcept(Named("vegetable"), "potato", 0, 1.0f);
    WordsMeaning(m.memory->GetAccessConcept(AX_wordGroup), "WG:pomme+de+terre", {"pomme", "de", "terre"}, potato);
    struct {
        const char* format;
        CONCEPT* node;
        const char* expected;
    } cases[] = {
        {"%C", bigCat, "le grand chat"},
        {"Voici %C.", potato, "Voici la pomme de terre."},
        {"le %C", potato, "le pomme de terre"}, // a literal article stands for the group's
    };
    for (const auto& c : cases) {
        char out[512];
        FormatWithConceptsF(out, sizeof out, c.format, c.node);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
}

TEST_F(ConceptNames, NumericAndTextConversionsTakeTheirArgumentsByType)
{
    CONCEPT* apple = Named("apple");
    char out[512];
    // A conversion that read the wrong width would shift every later argument.
    FormatWithConceptsF(out, sizeof out, "%d %g %I64d %C %5.2f %x", 3, 2.5, int64_t{1} << 40, apple, 3.14159, 255);
    EXPECT_STREQ(out, "3 2.5 1099511627776 la pomme  3.14 ff");
    FormatWithConceptsF(out, sizeof out, "%I64x|%03d|%-4d|", int64_t{0x123456789A}, 7, 12);
    EXPECT_STREQ(out, "123456789a|007|12  |");
    FormatWithConceptsF(out, sizeof out, "100%% de %s, %d", "l'\xE9t\xE9", 9);
    EXPECT_STREQ(out, "100% de l'\xE9t\xE9, 9");
    // Another conversion letter is copied and takes no argument.
    FormatWithConceptsF(out, sizeof out, "%u %d", 5);
    EXPECT_STREQ(out, "%u 5");
    FormatWithConceptsF(out, sizeof out, "fin %");
    EXPECT_STREQ(out, "fin %");
}

TEST_F(ConceptNames, ALongTextIsCutAtTheOutputSizeWithItsNul)
{
    CONCEPT* apple = Named("apple");
    const std::string literal(595, 'a');
    const std::string format = literal + " %C";
    struct {
        const char* format;
        size_t size;
    } cases[] = {
        {format.c_str(), 512},       // the literal text alone overflows
        {format.c_str() + 88, 512},  // the name crosses the end
        {format.c_str() + 100, 497}, // the blank before the name reaches the end
        {"%C", 4},                   // the article fits, the name does not
    };
    for (const auto& c : cases) {
        // Exactly the size given, and a guard past it.
        std::vector<char> out(c.size + 8, '#');
        const int32_t n = FormatWithConceptsF(out.data(), c.size, c.format, apple);
        EXPECT_EQ(n, static_cast<int32_t>(c.size) - 1) << c.size;
        EXPECT_EQ(out[c.size - 1], 0) << c.size;
        EXPECT_EQ(std::string(out.data()).size(), static_cast<size_t>(n)) << c.size;
        for (size_t i = c.size; i < out.size(); ++i)
            EXPECT_EQ(out[i], '#') << c.size << ": byte " << i << " written";
    }
    char digits[3] = {'#', '#', '#'};
    EXPECT_EQ(FormatWithConceptsF(digits, 2, "%d", 12345), 1);
    EXPECT_STREQ(digits, "1");
    EXPECT_EQ(digits[2], '#');
    char one[1] = {'#'};
    EXPECT_EQ(FormatWithConceptsF(one, 1, "%C", apple), 0);
    EXPECT_EQ(one[0], 0);
}
