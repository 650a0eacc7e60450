// Tests of the marks of a yes/no question read off a sentence.
#include "language/understanding/question_forms.h"

#include <gtest/gtest.h>

TEST(QuestionForms, TheMarksAreReadAndTheWordsKept)
{
    struct {
        const char* text;
        const char* words;
        bool asked;
    } cases[] = {
        {"Pierre mange une pomme.", "Pierre mange une pomme.", false},
        {"Pierre mange une pomme ?", "Pierre mange une pomme ?", true},
        {"Tu dors?  ", "Tu dors?  ", true},
        {"Est-ce que Paul vient ?", "Paul vient ?", true},
        {"est-ce qu'il vient", "il vient", true},
        {"  Est-ce que le chat dort ?", "  le chat dort ?", true},
        {"Mange-t-il une pomme ?", "Mange-il une pomme ?", true},
        {"Boit-t-elle ?", "Boit-elle ?", true},
        {"Va-t-on au march\xE9 ?", "Va-on au march\xE9 ?", true},
        // A t that is a word of its own stays: "peut-\xEAtre", "Mets-toi".
        {"Mets-toi l\xE0.", "Mets-toi l\xE0.", false},
        {"Pierre a-t-il faim ?", "Pierre a-il faim ?", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(c.text);
        EXPECT_EQ(form.words, c.words) << c.text;
        EXPECT_EQ(form.asked, c.asked) << c.text;
    }
    EXPECT_FALSE(TAL::ReadQuestionForm(nullptr).asked);
}
