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
        // The pronoun after the verb repeats a subject written before it:
        // no word of its own. Without such a subject it is the subject.
        {"Pierre a-t-il faim ?", "Pierre a faim ?", true},
        {"Quand Marie vient-elle ?", "Quand Marie vient ?", true},
        {"O\xF9 les enfants vont-ils ?", "O\xF9 les enfants vont ?", true},
        {"Que mange-t-il ?", "Que mange-il ?", true},
        {"Quand part-elle ?", "Quand part-elle ?", true},
        {"Pourquoi ne vient-il pas ?", "Pourquoi ne vient-il pas ?", true},
        {"Le mange-t-elle ?", "Le mange-elle ?", true},
        {"Qu'ach\xE8te-t-il ?", "Qu'ach\xE8te-il ?", true},
        {"Pierre vient-il\t?", "Pierre vient\t?", true},
        // Not asked: nothing is taken out ("Paul, dit-il, vient.").
        {"Paul, dit-il, vient.", "Paul, dit-il, vient.", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(c.text);
        EXPECT_EQ(form.words, c.words) << c.text;
        EXPECT_EQ(form.asked, c.asked) << c.text;
    }
    EXPECT_FALSE(TAL::ReadQuestionForm(nullptr).asked);
}
