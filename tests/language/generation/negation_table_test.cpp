// Tests of the negation table on the generated base dump: the adverbs it
// lists and their order, the empty table, and which adverb fits a negated
// relation by what else the memory holds about its subject and target.
#include "generation_fixture.h"

#include "language/generation/negation_table.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <string>

using NegationTable = GENERATION_TEST;

namespace {

std::string NegationWordText(CONCEPT* word)
{
    ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
    return form ? form->szText : "-";
}

} // namespace

TEST_F(NegationTable, ListsPlusAndJamaisInChildOrderThenPas)
{
    NEGATION_TABLE table(m.memory);
    EXPECT_EQ(table.negationClass, m.memory->GetGrammarConcept(GX_negationAdverb));
    ASSERT_EQ(table.words.count, 3);
    ASSERT_EQ(table.checks.count, 3);
    EXPECT_EQ(NegationWordText(table.words[0]), "plus");
    EXPECT_EQ(NegationWordText(table.words[1]), "jamais");
    EXPECT_EQ(NegationWordText(table.words[2]), "pas");
    EXPECT_EQ(table.checks[0], &NegationCheckPlus);
    EXPECT_EQ(table.checks[1], &NegationCheckJamais);
    EXPECT_EQ(table.checks[2], &NegationCheckPas);

    // Without a memory (no negationAdverb) the table is empty and chooses nothing.
    NEGATION_TABLE empty(nullptr);
    EXPECT_EQ(empty.words.count, 0);
    EXPECT_EQ(empty.negationClass, nullptr);
    RELATION* r = CONCEPT::CreateRelation(Named("personPierre"), Named("eatAction"), Named("apple"), nullptr, -1.0f, 0);
    EXPECT_EQ(empty.ChooseWord(r), nullptr);
}

TEST_F(NegationTable, TheAdverbFollowsWhatElseTheSubjectDid)
{
    CONCEPT* eat = Named("eatAction");
    CONCEPT* apple = Named("apple");
    CONCEPT* oneApple = m.memory->CreateConcept(apple, "negTestApple", 0, 1.0f);
    struct {
        const char* what;
        float others[2]; // truths of other relations of the subject (0: none)
        bool otherOnInstance; // the other relation holds an apple, not the class
        int32_t plus, jamais, pas;
        const char* chosen;
    } cases[] = {
        {"nothing else known", {0, 0}, false, 0, 0, 1, "pas"},
        {"eats apples", {1.0f, 0}, false, 1, 0, 0, "plus"},
        {"eats one apple", {1.0f, 0}, true, 1, 0, 0, "plus"},
        {"never ate apples", {-1.0f, 0}, false, 0, 1, 1, "jamais"},
        {"never, and also did", {-1.0f, 1.0f}, false, 1, 0, 0, "plus"},
        {"half believed false", {-0.5f, 0}, false, 0, 0, 1, "pas"},
    };
    int32_t n = 0;
    for (const bool saidBefore : {false, true}) {
        for (const auto& c : cases) {
            // A subject of its own per case; the negated link an instance of
            // eating that is known not to be eating (the relation's truth on
            // its inheritance). A subject said before in a long dialog has
            // drunk apples many times, and been the target of as many
            // relations: none of them is related.
            CONCEPT* subject = m.Individual(("negTestSubject" + std::to_string(n)).c_str());
            for (int32_t i = 0; saidBefore && i < 40; ++i) {
                const std::string name = "negTestDrink" + std::to_string(n) + "_" + std::to_string(i);
                CONCEPT* drink = m.memory->CreateConcept(Named("drinkAction"), name.c_str(), 0, 1.0f);
                CONCEPT::CreateRelation(subject, drink, oneApple, nullptr, i % 2 ? 1.0f : -1.0f, 0);
                CONCEPT::CreateRelation(oneApple, drink, subject, nullptr, 1.0f, 0);
            }
            CONCEPT* link = m.memory->CreateConcept(eat, ("negTestEat" + std::to_string(n++)).c_str(), 0, -1.0f);
            RELATION* negated = CONCEPT::CreateRelation(subject, link, apple, nullptr, -1.0f, 0);
            ASSERT_NE(negated, nullptr) << c.what;
            for (float truth : c.others)
                if (truth != 0.0f)
                    CONCEPT::CreateRelation(subject, eat, c.otherOnInstance ? oneApple : apple, nullptr, truth, 0);
            const std::string what = std::string(c.what) + (saidBefore ? ", said before" : "");
            ASSERT_EQ(subject->subjectIndexed != 0, saidBefore) << what << ": the subject's index of its records";
            EXPECT_EQ(NegationCheckPlus(negated), c.plus) << what;
            EXPECT_EQ(NegationCheckJamais(negated), c.jamais) << what;
            EXPECT_EQ(NegationCheckPas(negated), c.pas) << what;
            NEGATION_TABLE table(m.memory);
            EXPECT_EQ(NegationWordText(table.ChooseWord(negated)), c.chosen) << what;
        }
    }
}

TEST_F(NegationTable, IndividualLinksOfOneKindAreRelated)
{
    // Two individual links (instance leaves) of eating are related whatever
    // their truths; a link of drinking is not.
    CONCEPT* apple = Named("apple");
    CONCEPT* subject = m.Individual("negTestLeafSubject");
    CONCEPT* eatNow = m.memory->CreateConcept(Named("eatAction"), "negTestEatNow", 0, 1.0f);
    CONCEPT* eatBefore = m.memory->CreateConcept(Named("eatAction"), "negTestEatBefore", 0, 1.0f);
    CONCEPT* drinkBefore = m.memory->CreateConcept(Named("drinkAction"), "negTestDrinkBefore", 0, 1.0f);
    RELATION* negated = CONCEPT::CreateRelation(subject, eatNow, apple, nullptr, -1.0f, 0);
    CONCEPT::CreateRelation(subject, drinkBefore, apple, nullptr, 1.0f, 0);
    EXPECT_EQ(NegationCheckPlus(negated), 0);
    CONCEPT::CreateRelation(subject, eatBefore, apple, nullptr, 1.0f, 0);
    EXPECT_EQ(NegationCheckPlus(negated), 1);
    EXPECT_EQ(NegationCheckPas(negated), 0);
    // The negated relation itself never makes "never".
    RELATION* alone = CONCEPT::CreateRelation(m.Individual("negTestLoner"), eatNow, apple, nullptr, -1.0f, 0);
    EXPECT_EQ(NegationCheckJamais(alone), 0);
}
