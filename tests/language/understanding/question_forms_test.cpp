// Tests of the marks of a yes/no question read off a sentence.
#include "language/understanding/question_forms.h"
#include "core/text_encoding.h"
#include "language/understanding/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Typed without a mark at its end, a sentence ends with the question word
// that asks it, as it is said aloud; a mark at its end, or a negation that
// leaves out the clause the word opened, keeps it a statement.
TEST(QuestionForms, AQuestionWordTypedLastAsks)
{
    struct {
        const char* text;
        bool asked;
    } cases[] = {
        {"vous partez quand", true},
        {"tu pars o\xF9", true},
        {"tu manges quoi  ", true},
        {"Tu appelles qui", true},
        {"Pierre en mange combien", true},
        {"tu pars pourquoi", true},
        {"vous venez comment", true},
        {"je sais pas comment", false},
        {"Je ne sais pas pourquoi.", false},
        {"je sais pas o\xF9", false},
        {"je ne sais pas quand", false},
        {"Je sais o\xF9.", false},
        {"Pierre mange quoi !", false},
        {"quand", false},
        {"Pierre mange un quoi-que-ce-soit", false},
        {"Tu viens ce soir", false},
        {"Paul mange une pomme", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAL::ReadQuestionForm(c.text).asked, c.asked) << c.text;
}

TEST(QuestionForms, APronounThatRepeatsTheSubjectIsNoWord)
{
    // takenUp: the pronoun took up the subject before the verb.
    struct {
        const char* text;
        const char* words;
        bool takenUp;
    } cases[] = {
        {"Pierre lit-il le livre ?", "Pierre lit le livre ?", true},
        {"Le gar\xE7on mange-t-il une pomme ?", "Le gar\xE7on mange une pomme ?", true},
        {"Les enfants jouent-ils ?", "Les enfants jouent ?", true},
        {"Marie vient-elle demain ?", "Marie vient demain ?", true},
        {"Pierre et Marie viennent-ils ?", "Pierre et Marie viennent ?", true},
        {"Pourquoi Paul part-il ?", "Pourquoi Paul part ?", true},
        {"Quelle pomme Pierre mange-t-il ?", "Quelle pomme Pierre mange ?", true},
        // Without a subject before the verb the pronoun is the subject.
        {"Vient-il ?", "Vient-il ?", false},
        {"O\xF9 va-t-il ?", "O\xF9 va-il ?", false},
        {"O\xD9 VA-T-IL ?", "O\xD9 VA-IL ?", false},
        {"Que mange-t-elle ?", "Que mange-elle ?", false},
        {"Quand part-on ?", "Quand part-on ?", false},
        {"Ne le mange-t-il pas ?", "Ne le mange-il pas ?", false},
        {"L'aime-t-elle ?", "L'aime-elle ?", false},
        {"Et vient-il ?", "Et vient-il ?", false},
        {"Demain, vient-il ?", "Demain, vient-il ?", false},
        // A word that only begins like a pronoun is none.
        {"Pierre regarde-t-il l'\xEEle ?", "Pierre regarde l'\xEEle ?", true},
        {"Pierre dit-ilot ?", "Pierre dit-ilot ?", false},
    };
    for (const auto& c : cases) {
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(c.text);
        EXPECT_EQ(form.words, c.words) << c.text;
        EXPECT_EQ(form.subjectTakenUp, c.takenUp) << c.text;
    }
}

TEST(QuestionForms, EstCeQueAfterTheQuestionWordIsAMarkToo)
{
    // after: "est-ce que" stood after the words that open the question.
    struct {
        const char* text;
        const char* words;
        bool after;
    } cases[] = {
        {"O\xF9 est-ce que Paul va ?", "O\xF9 Paul va ?", true},
        {"Quand est-ce que le train part ?", "Quand le train part ?", true},
        {"Qu'est-ce que Sophie mange ?", "Que Sophie mange ?", true},
        {"Qu'est-ce qu'il mange ?", "Que il mange ?", true},
        {"Qui est-ce que tu attends ?", "Qui tu attends ?", true},
        {"\xC0 quelle heure est-ce que tu pars ?", "\xC0 quelle heure tu pars ?", true},
        {"Quelle voiture est-ce que Paul conduit ?", "Quelle voiture Paul conduit ?", true},
        {"Combien de pommes est-ce que tu manges ?", "Combien de pommes tu manges ?", true},
        // "est-ce qui": the question word asks the subject.
        {"Qui est-ce qui mange la pomme ?", "Qui mange la pomme ?", true},
        {"Quel enfant est-ce qui chante ?", "Quel enfant chante ?", true},
        // After an elided que the clause's qui is no target: the words stay.
        {"Qu'est-ce qui tombe ?", "Qu'est-ce qui tombe ?", false},
        {"\xC0 qui est-ce que tu parles ?", "\xC0 qui tu parles ?", true},
        {"Avec quoi est-ce que tu \xE9" "cris ?", "Avec quoi tu \xE9" "cris ?", true},
        // At the start it asks the whole clause.
        {"Est-ce que Paul vient ?", "Paul vient ?", false},
        // Not opened by a question word: the words stay.
        {"Paul sait est-ce que Marie vient.", "Paul sait est-ce que Marie vient.", false},
        {"Pour Paul est-ce que Marie vient ?", "Pour Paul est-ce que Marie vient ?", false},
        {"Pour quinze euros est-ce que Marie vient ?", "Pour quinze euros est-ce que Marie vient ?", false},
        // "c'est" is no mark.
        {"Qui c'est ?", "Qui c'est ?", false},
    };
    for (const auto& c : cases) {
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(c.text);
        EXPECT_EQ(form.words, c.words) << c.text;
        EXPECT_EQ(form.askedAfterQuestionWord, c.after) << c.text;
        EXPECT_TRUE(form.asked || !c.after) << c.text;
    }
}

// Sentences typed in UTF-8 with characters the code page lacks (an emoji,
// Chinese, Polish letters), read as the recogniser reads them: converted at
// the boundary, the question marks read off, the rest split into words. Such
// a character only parts the words around it: it asks nothing, even at the
// end of the sentence, and hides no question mark typed before it.
TEST(QuestionForms, ACharacterTheCodePageLacksAsksNothing)
{
    using TEXTS = std::vector<std::string>;
    struct {
        const char* utf8;
        bool asked;
        TEXTS words; // Windows-1252
    } cases[] = {
        {"J\xE2\x80\x99" "aime \xC3\xA7" "a \xF0\x9F\x98\x80", false, {"j", "aime", "\xE7" "a"}},
        {"J'aime \xC3\xA7" "a\xF0\x9F\x98\x80", false, {"j", "aime", "\xE7" "a"}},
        {"C'est fini \xF0\x9F\x91\x8D\xF0\x9F\x91\x8D", false, {"c", "est", "fini"}},
        {"Il habite \xC3\xA0 \xE5\x8C\x97\xE4\xBA\xAC", false, {"il", "habite", "\xE0"}},
        {"Je pars \xC3\xA0 \xC5\x81\xC3\xB3" "d\xC5\xBA", false, {"je", "pars", "\xE0", "\xF3" "d"}},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA est loin.", false, {"\xF3" "d", "est", "loin"}},
        {"Paul\xF0\x9F\x98\x80mange une pomme", false, {"paul", "mange", "une", "pomme"}},
        // A question mark typed by the user still asks, before or after them.
        {"Tu viens demain ?", true, {"tu", "viens", "demain"}},
        {"Tu viens demain\xE2\x80\xAF?", true, {"tu", "viens", "demain"}},
        {"Tu viens demain ? \xF0\x9F\x98\x80", true, {"tu", "viens", "demain"}},
        {"Tu viens demain ?\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true, {"tu", "viens", "demain"}},
        {"Tu pars \xC3\xA0 \xC5\x81\xC3\xB3" "d\xC5\xBA ?", true, {"tu", "pars", "\xE0", "\xF3" "d"}},
        {"Est-ce que tu aimes le \xE5\xAF\xBF\xE5\x8F\xB8", true, {"tu", "aimes", "le"}},
        {"\xF0\x9F\x98\x80", false, {}},
    };
    for (const auto& c : cases) {
        const std::string ansi = Utf8ToAnsiScratch(c.utf8);
        const TAL::QUESTION_FORM form = TAL::ReadQuestionForm(ansi.c_str());
        EXPECT_EQ(form.asked, c.asked) << c.utf8;
        TAL::WORD_LIST list;
        TAL::NormaliseAndSplit(form.words.c_str(), &list);
        TEXTS words;
        for (char* word : list.words)
            words.push_back(word);
        EXPECT_EQ(words, c.words) << c.utf8;
    }
}
