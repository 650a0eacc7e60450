// Tests of the pronouns on the generated base dump: the pronoun written
// before the verb for each person, gender and number (the first child of
// personalArticle whose mask holds the bits asked, the reflexive se before
// the other third-person forms), and the subject, indirect and
// demonstrative pronouns, each word checked against the French word list.
#include "generation_fixture.h"

#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Pronouns : GENERATION_TEST {
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    static std::string TextOf(const ASSOCIATION* form) { return form ? form->szText : "-"; }
};

} // namespace

TEST_F(Pronouns, ThePronounBeforeTheVerbTakesThePersonAsked)
{
    CONCEPT* personal = Grammar(GX_personalArticle);
    ASSERT_NE(personal, nullptr);
    struct {
        const char* what;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"first person", bPrevVerb.Or(bPers1), "me"},
        {"second person", bPrevVerb.Or(bPers2), "te"},
        {"third person: the reflexive first", bPrevVerb.Or(bPers3), "se"},
        {"third person plural: the reflexive first", bPrevVerb.Or(bPers3P), "se"},
        {"first person plural", bPrevVerb.Or(bPers1P), "nous"},
        {"second person plural", bPrevVerb.Or(bPers2P), "vous"},
        {"third person masculine object", bPrevVerb.Or(bPers3).Or(bGenderM), "le"},
        {"third person feminine object", bPrevVerb.Or(bPers3).Or(bGenderF), "la"},
        {"third person plural object", bPrevVerb.Or(bPers3P).Or(bArticle), "les"},
    };
    for (const auto& c : cases) {
        const std::string text = TextOf(FindChildWordForm(personal, c.mask));
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(NotFrench(text), "") << c.what;
    }
}

TEST_F(Pronouns, SubjectIndirectAndDemonstrativePronouns)
{
    struct {
        const char* what;
        GRAMMAR_ACCESS_INDEX cls;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"subject, first person", GX_subjectPronoun, bPers1, "je"},
        {"subject, second person", GX_subjectPronoun, bPers2, "tu"},
        {"subject, third person masculine", GX_subjectPronoun, bPers3.Or(bGenderM), "il"},
        {"subject, third person feminine plural", GX_subjectPronoun, bPers3P.Or(bGenderF), "elles"},
        {"subject, second person plural", GX_subjectPronoun, bPers2P, "vous"},
        {"indirect, third person", GX_indirectPronoun, bPers3, "lui"},
        {"indirect, third person plural", GX_indirectPronoun, bPers3P, "leur"},
        {"demonstrative", GX_demonstrativePronoun, bPers3, "\xE7" "a"},
        {"demonstrative, no person asked", GX_demonstrativePronoun, bPronoun, "\xE7" "a"},
        {"no demonstrative of the first person", GX_demonstrativePronoun, bPers1, "-"},
    };
    for (const auto& c : cases) {
        CONCEPT* cls = Grammar(c.cls);
        ASSERT_NE(cls, nullptr) << c.what;
        const std::string text = TextOf(GENERATED_SENTENCE::FindGrammarForm(cls, c.mask));
        EXPECT_EQ(text, c.expected) << c.what;
        if (text != "-")
            EXPECT_EQ(NotFrench(text), "") << c.what;
    }
}
