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
        // The pronoun after the verb repeats the subject before it.
        {"Pierre a-t-il faim ?", "Pierre a faim ?", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(c.text);
        EXPECT_EQ(form.words, c.words) << c.text;
        EXPECT_EQ(form.asked, c.asked) << c.text;
    }
    EXPECT_FALSE(TAL::ReadQuestionForm(nullptr).asked);
}

TEST(QuestionForms, APronounThatRepeatsTheSubjectIsNoWord)
{
    struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"Pierre lit-il le livre ?", "Pierre lit le livre ?"},
        {"Le gar\xE7on mange-t-il une pomme ?", "Le gar\xE7on mange une pomme ?"},
        {"Les enfants jouent-ils ?", "Les enfants jouent ?"},
        {"Marie vient-elle demain ?", "Marie vient demain ?"},
        {"Pierre et Marie viennent-ils ?", "Pierre et Marie viennent ?"},
        {"Pourquoi Paul part-il ?", "Pourquoi Paul part ?"},
        // Without a subject before the verb the pronoun is the subject.
        {"Vient-il ?", "Vient-il ?"},
        {"O\xF9 va-t-il ?", "O\xF9 va-il ?"},
        {"Que mange-t-elle ?", "Que mange-elle ?"},
        {"Quand part-on ?", "Quand part-on ?"},
        {"Ne le mange-t-il pas ?", "Ne le mange-il pas ?"},
        {"L'aime-t-elle ?", "L'aime-elle ?"},
        {"Et vient-il ?", "Et vient-il ?"},
        {"Demain, vient-il ?", "Demain, vient-il ?"},
        // A word that only begins like a pronoun is none.
        {"Pierre regarde-t-il l'\xEEle ?", "Pierre regarde l'\xEEle ?"},
        {"Pierre dit-ilot ?", "Pierre dit-ilot ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAL::ReadQuestionForm(c.text).words, c.words) << c.text;
}
