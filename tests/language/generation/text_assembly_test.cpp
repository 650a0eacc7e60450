// Tests of text assembly and finalisation on the generated base dump:
// sentences of word groups said in an utterance, joined and finalised, for
// the final punctuation, elision (la and que too), ce and cet, contractions,
// the subject pronoun joined to its verb, proper names, the preposition a
// with its accent, first capitals and the bound of the text.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

// A word of a sentence: its text, and the form it carries (the lexicon's
// form of the text when none is given; none when the lexicon lacks it).
struct TEST_WORD {
    const char* text;
    ASSOCIATION* form = nullptr;
};

struct TextAssembly : GENERATION_TEST {
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    ASSOCIATION* Lexicon(const char* text)
    {
        return ASSOCIATION::GetInterface(FindWordConcept(m.memory, text, 0, nullptr));
    }
    // A form of its own with the mask, for a word the test gives its masks.
    ASSOCIATION* Bare(const char* text, WORD_FLAGS_t mask)
    {
        ASSOCIATION* form = ASSOCIATION::Create(m.memory, mask);
        std::strncpy(form->szText, text, sizeof form->szText - 1);
        return form;
    }
    ASSOCIATION* Conjugated(const char* infinitive, WORD_FLAGS_t persons)
    {
        ASSOCIATION* verb = Form(infinitive);
        return LEXICON::Conjugate(verb, verb->Type.And(VERB_GROUP_MASK).Or(bPresentInd).Or(persons));
    }
    // Joins and finalises the groups (the verb group's index given, -1 for
    // none) said with the speech act about a relation of the truth.
    std::string Say(const std::vector<std::vector<TEST_WORD>>& groups, CONCEPT* speechAct = nullptr,
                    float truth = 1.0f, int32_t verbGroup = -1)
    {
        GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
        s->pUtterance = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), "testUtterance", 0, 1.0f);
        s->pSpeechAct = speechAct;
        s->pRelation = CONCEPT::CreateRelation(Named("cat"), Named("eatAction"), Named("meat"), nullptr, truth, 0);
        GENERATED_WORD_GROUP* previous = nullptr;
        for (size_t g = 0; g < groups.size(); ++g) {
            GENERATED_WORD_GROUP* group =
                s->CreateConceptGroup(nullptr, m.memory->CreateConcept(Named("thing"), "saidThing", 0, 1.0f), 0);
            for (const TEST_WORD& w : groups[g]) {
                ASSOCIATION* form = w.form ? w.form : Lexicon(w.text);
                GENERATED_WORD* word = form ? group->AddWord(form, nullptr) : group->AddEmptyWord();
                word->SetText(w.text);
            }
            if (previous)
                group->InsertAfter(previous);
            else
                s->pFirstGroup = group;
            if (static_cast<int32_t>(g) == verbGroup)
                s->pVerbGroup = group;
            previous = group;
        }
        s->JoinWords(s->pUtterance, nullptr);
        s->Finalise();
        // Every word still in the text starts where its place says (its
        // capital and its last letter aside).
        for (GENERATED_WORD_GROUP* g = s->pFirstGroup; g; g = g->pNext)
            for (int32_t i = 0; i < g->aWords.count; ++i) {
                const GENERATED_WORD* w = g->aWords[i];
                const size_t n = std::strlen(w->szText);
                if (w->pszInText && n > 2) {
                    EXPECT_EQ(strncasecmp(w->pszInText + 1, w->szText + 1, n - 2), 0)
                        << "place of " << w->szText << " in " << s->szText;
                }
            }
        last = s;
        return s->szText;
    }
    GENERATED_SENTENCE* last = nullptr;
};

} // namespace

TEST_F(TextAssembly, TheEndMarkFollowsTheSpeechAct)
{
    CONCEPT* inform = Grammar(GX_informAction);
    struct {
        const char* what;
        CONCEPT* speechAct;
        float truth;
        const char* expected;
    } cases[] = {
        {"a statement", inform, 1.0f, "Le chat."},
        {"a relation of truth 0", inform, 0.0f, "Le chat?"},
        {"asking", Grammar(GX_askAction), 1.0f, "Le chat?"},
        {"commanding", Grammar(GX_commandToPerformAction), 1.0f, "Le chat!"},
        {"no speech act", nullptr, 1.0f, "Le chat "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Say({{{"le"}, {"chat"}}}, c.speechAct, c.truth), c.expected) << c.what;
    // A closing comma becomes the full stop.
    EXPECT_EQ(Say({{{"oui,"}}}, inform), "Oui.");
    // An opening comma follows the word before it.
    EXPECT_EQ(Say({{{"oui"}}, {{", le"}, {"chat"}}}, inform), "Oui, le chat.");
}

TEST_F(TextAssembly, WordsElideBeforeAVowel)
{
    CONCEPT* inform = Grammar(GX_informAction);
    ASSOCIATION* bareCe = Bare("ce", bPronoun);
    ASSOCIATION* si = Bare("si", bConjunction);
    ASSOCIATION* il = Bare("il", bPronomVerb.Or(bPers3));
    ASSOCIATION* est = Bare("est", bVerb.Or(bAuxBe));
    ASSOCIATION* beau = Bare("beau", bAdjective);
    ASSOCIATION* vieux = Bare("vieux", bAdjective);
    ASSOCIATION* nouveau = Bare("nouveau", bAdjective);
    ASSOCIATION* fou = Bare("fou", bAdjective);
    ASSOCIATION* ami = Bare("ami", bNoun.Or(bGenderM));
    ASSOCIATION* homme = Bare("homme", bNoun.Or(bGenderM));
    ASSOCIATION* espoir = Bare("espoir", bNoun.Or(bGenderM));
    ASSOCIATION* heros = Bare("h\xE9ros", bNoun.Or(bGenderM));
    struct {
        std::vector<TEST_WORD> words;
        const char* expected;
    } cases[] = {
        {{{"le"}, {"arbre"}}, "L'arbre."},
        {{{"le"}, {"h\xE9ros"}}, "Le h\xE9ros."},
        // A mute h elides as a vowel does; an aspirated one does not, in
        // the singular or the plural.
        {{{"le"}, {"h\xF4pital"}}, "L'h\xF4pital."},
        {{{"le"}, {"homme"}}, "L'homme."},
        {{{"la"}, {"heure"}}, "L'heure."},
        {{{"la"}, {"hache"}}, "La hache."},
        {{{"le"}, {"haricot"}}, "Le haricot."},
        {{{"de"}, {"haricots"}}, "De haricots."},
        {{{"ce", bareCe}, {"homme"}}, "Cet homme."},
        // Accented vowels too.
        {{{"la"}, {"\xEEle"}}, "L'\xEEle."},
        {{{"le"}, {"Arbre"}}, "Le Arbre."},
        {{{"une"}, {"amie"}}, "Une amie."},
        {{{"cette"}, {"amie"}}, "Cette amie."},
        // Only an article of one syllable elides.
        {{{"quelle", Bare("quelle", bArticle.Or(bGenderF))}, {"\xE9" "cole"}}, "Quelle \xE9" "cole."},
        {{{"notre", Bare("notre", bArticle)}, {"ami"}}, "Notre ami."},
        {{{"votre", Bare("votre", bArticle)}, {"\xE9" "cole"}}, "Votre \xE9" "cole."},
        // The article la and que elide too.
        {{{"la"}, {"amie"}}, "L'amie."},
        {{{"la"}, {"\xE9" "cole"}}, "L'\xE9" "cole."},
        {{{"que"}, {"il"}}, "Qu'il."},
        {{{"je"}, {"aime"}}, "J'aime."},
        {{{"de"}, {"eau"}}, "D'eau."},
        {{{"ce", bareCe}, {"est", est}}, "C'est."},
        {{{"ce", bareCe}, {"arbre"}}, "Cet arbre."},
        {{{"si", si}, {"il", il}}, "S'il."},
        {{{"Si", si}, {"il", il}}, "S'il."},
        // beau, nouveau, vieux, fou before a masculine singular noun in a
        // vowel or a mute h; not before a plural, a verb or an aspirated h.
        {{{"un"}, {"beau", beau}, {"arbre"}}, "Un bel arbre."},
        {{{"un"}, {"vieux", vieux}, {"ami", ami}}, "Un vieil ami."},
        {{{"le"}, {"nouveau", nouveau}, {"homme", homme}}, "Le nouvel homme."},
        {{{"un"}, {"fou", fou}, {"espoir", espoir}}, "Un fol espoir."},
        {{{"un"}, {"beau", beau}, {"h\xE9ros", heros}}, "Un beau h\xE9ros."},
        {{{"de"}, {"vieux", vieux}, {"amis", ami}}, "De vieux amis."},
        {{{"le"}, {"vieux", vieux}, {"est", est}}, "Le vieux est."},
        {{{"un"}, {"grand", Bare("grand", bAdjective)}, {"arbre"}}, "Un grand arbre."},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const TEST_WORD& w : c.words)
            words += std::string(w.text) + " ";
        EXPECT_EQ(Say({c.words}, inform), c.expected) << words;
    }
}

TEST_F(TextAssembly, ArticlesContractWithDeAndA)
{
    CONCEPT* inform = Grammar(GX_informAction);
    struct {
        std::vector<TEST_WORD> words;
        const char* expected;
        const char* form;
    } cases[] = {
        {{{"de"}, {"le"}, {"chat"}}, "Du chat.", "du"},
        {{{"de"}, {"les"}, {"chats"}}, "Des chats.", "des"},
        {{{"de"}, {"des"}, {"chats"}}, "De chats.", "de"},
        {{{"a"}, {"le"}, {"chat"}}, "Au chat.", "au"},
        {{{"a"}, {"les"}, {"chats"}}, "Aux chats.", "aux"},
        // Elided first, then nothing to contract.
        {{{"de"}, {"la"}, {"eau"}}, "De l'eau.", "de"},
        {{{"de"}, {"le"}, {"arbre"}}, "De l'arbre.", "de"},
        // Before a mute h the article elides and \xE0 stays apart.
        {{{"a"}, {"le"}, {"h\xF4pital"}}, "A l'h\xF4pital.", "a"},
        {{{"a"}, {"le"}, {"haricot"}}, "Au haricot.", "au"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Say({c.words}, inform), c.expected) << c.form;
        GENERATED_WORD* first = last->pFirstGroup->aWords[0];
        ASSERT_NE(first->pWordForm, nullptr);
        EXPECT_STREQ(first->pWordForm->szText, c.form);
    }
    // Across two groups: the article leaves the next group.
    EXPECT_EQ(Say({{{"de"}}, {{"le"}, {"chat"}}}, inform), "Du chat.");
    EXPECT_STREQ(last->pFirstGroup->pNext->aWords[0]->szText, "chat");
}

TEST_F(TextAssembly, ASubjectPronounAfterItsVerbIsJoinedToIt)
{
    CONCEPT* ask = Grammar(GX_askAction);
    struct {
        ASSOCIATION* verb;
        const char* verbText;
        const char* pronoun;
        const char* expected;
    } cases[] = {
        {Conjugated("manger", bPers2), "manges", "tu", "Manges-tu?"},
        {Conjugated("manger", bPers3), "mange", "il", "Mange-t-il?"},
        {Conjugated("aller", bPers3), "va", "il", "Va-t-il?"},
        {Conjugated("aller", bPers3), "va", "elle", "Va-t-elle?"},
        {Conjugated("aller", bPers3P), "vont", "ils", "Vont-ils?"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.verb, nullptr) << c.verbText;
        EXPECT_EQ(Say({{{c.verbText, c.verb}}, {{c.pronoun}}}, ask, 1.0f, 0), c.expected);
    }
    // A pronoun before its verb stays apart.
    EXPECT_EQ(Say({{{"il"}}, {{"mange", Conjugated("manger", bPers3)}}}, Grammar(GX_informAction), 1.0f, 1),
              "Il mange.");
}

TEST_F(TextAssembly, NamesAccentsAndFirstCapitals)
{
    CONCEPT* inform = Grammar(GX_informAction);
    // The preposition a takes its accent outside the verb group only; a
    // proper name its capital.
    EXPECT_EQ(Say({{{"il"}}, {{"a"}}, {{"a"}, {"marie"}}}, inform, 1.0f, 1), "Il a \xE0 Marie.");
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\xE9tait", "\xC9tait."}, {"\xE7" "a", "\xC7" "a."}, {"\xE0", "\xC0."}, {"\xE8re", "\xC8re."},
        {"\"chat\"", "\"Chat\"."},
        // Every accented small letter a French word opens with: its capital
        // with the accent, the rest of the word untouched.
        {"\xEAtes", "\xCAtes."}, {"\xE2ge", "\xC2ge."}, {"\xEEle", "\xCEle."}, {"\xF4ter", "\xD4ter."},
        {"\x9C" "uvre", "\x8C" "uvre."},
        // A first capital already written stays as it is, and so does the
        // letter after it.
        {"\xC9" "cris", "\xC9" "cris."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Say({{{c.text}}}, inform), c.expected) << c.text;
    // The preposition a that opens the sentence keeps its accent in capital.
    EXPECT_EQ(Say({{{"a"}, {"pain"}}}, inform), "\xC0 pain.");
}

TEST_F(TextAssembly, ALongSentenceEndsAtAWholeWordWithinItsText)
{
    // 600 characters of words: what does not fit is left out.
    std::vector<TEST_WORD> words(100, TEST_WORD{"abcde"});
    const std::string text = Say({words}, Grammar(GX_informAction));
    EXPECT_LE(text.size(), static_cast<size_t>(GENERATED_SENTENCE::kTextMax));
    EXPECT_EQ(text.size() % 6, 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 6), "abcde.");
    // A word longer than a word's room is cut to it.
    const std::string longWord(80, 'x');
    const std::string cut = Say({{{longWord.c_str()}}}, nullptr);
    EXPECT_EQ(cut.size(), static_cast<size_t>(GENERATED_WORD::kTextMax) + 1);
}

TEST_F(TextAssembly, TheBuildingBlocksWriteASentence)
{
    // <men, goAction, schools> in the declarative model, each group
    // realised, joined and finalised: the place a motion goes to takes the
    // grammar's "a", contracted with its article.
    GENERATED_SENTENCE* s = sentence;
    s->pSpeaker = m.agent;
    s->pListener = listener;
    s->pSpeechAct = Grammar(GX_informAction);
    s->pUtterance = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), "goUtterance", 0, 1.0f);
    m.memory->CreateConcept(Named("school"), "oneSchool", 0, 1.0f);
    RELATION* going = CONCEPT::CreateRelation(Named("man"), Named("goAction"), Named("school"), nullptr, 1.0f, 0);
    s->SetGenerationFlags(going, 0);
    s->pRelation = going;
    for (int32_t i = 0; i < 3; ++i)
        s->CreateConceptGroup(going, CONCEPT::Cast(going->data.End(i)), 0);
    ASSERT_EQ(s->ApplySentenceModel(Named("declarativeSentence"), going, s->pUtterance), 1);
    s->BuildGroupChain(s->pUtterance);
    ASSERT_NE(s->pSubjectGroup, nullptr);
    ASSERT_NE(s->pVerbGroup, nullptr);
    ASSERT_NE(s->pTargetGroup, nullptr);
    WORD_FLAGS_t mask;
    s->RealiseNominalModel(s->pSubjectGroup, &mask);
    CONCEPT* locution = nullptr;
    s->ConjugateMainVerb(s->FindVerb(&locution, {}), s->pVerbGroup, bPresentInd);
    WORD_FLAGS_t targetMask;
    s->RealiseNominalModel(s->pTargetGroup, &targetMask);
    s->JoinWords(s->pUtterance, nullptr);
    s->Finalise();
    EXPECT_STREQ(s->szText, "Les hommes vont aux \xE9" "coles.");
}

TEST_F(TextAssembly, NounGroupsReadAsFrench)
{
    // Noun groups realised, then joined and finalised: the partitive and
    // the article contracted or elided, the article elided before a vowel.
    CONCEPT* inform = Grammar(GX_informAction);
    auto individual = [&](const char* cls, const char* name, bool known) {
        CONCEPT* made = m.memory->CreateConcept(Named(cls), name, 0, 1.0f);
        if (known)
            CONCEPT::CreateRelation(made, Named("loveAction"), Named("personPaul"), nullptr, 1.0f, 0);
        return made;
    };
    struct {
        CONCEPT* node;
        const char* noun;
        const char* expected;
    } cases[] = {
        {individual("bread", "someBread", false), "pain", "Du pain."},
        {individual("water", "someWater", false), "eau", "De l'eau."},
        {individual("soupFood", "someSoup", false), "soupe", "De la soupe."},
        {individual("school", "knownSchool", true), "\xE9" "cole", "L'\xE9" "cole."},
        {individual("tree", "aTree", false), "arbre", "Un arbre."},
    };
    for (const auto& c : cases) {
        GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
        s->pSpeaker = m.agent;
        s->pListener = listener;
        s->pSpeechAct = inform;
        s->pUtterance = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), "nounUtterance", 0, 1.0f);
        s->pRelation = CONCEPT::CreateRelation(Named("personPaul"), Named("eatAction"), c.node, nullptr, 1.0f, 0);
        GENERATED_WORD_GROUP* group = s->CreateConceptGroup(nullptr, c.node, 0);
        group->pHeadWord = GENERATED_WORD::Create(m.memory);
        group->pHeadWord->pWordForm = Form(c.noun);
        s->pFirstGroup = s->pTargetGroup = group;
        WORD_FLAGS_t mask = s->RealiseNounGroup(c.node, group);
        GENERATED_SENTENCE::RealiseWord(s, Form(c.noun), c.node, group, &mask);
        s->JoinWords(s->pUtterance, nullptr);
        s->Finalise();
        EXPECT_STREQ(s->szText, c.expected) << c.noun;
    }
}
