// Tests of noun groups and determiners on the generated base dump: the
// determiner form of each kind for every gender and number with its
// ending, the possessive endings, and whole noun groups (determiner and
// noun) for classes, new, known and pointed individuals, possessions, mass
// nouns, negations, proper names and questions, each word checked against
// the French word list.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct NounGroups : GENERATION_TEST {
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    // A new individual of the class.
    CONCEPT* One(const char* cls, const char* name) { return m.memory->CreateConcept(Named(cls), name, 0, 1.0f); }
    // A group of the concept whose head word (known before it is written)
    // is the noun, as the clause parts make it.
    GENERATED_WORD_GROUP* NounGroup(CONCEPT* node, const char* noun)
    {
        GENERATED_WORD_GROUP* group = Group(node);
        group->pHeadWord = GENERATED_WORD::Create(m.memory);
        group->pHeadWord->pWordForm = Form(noun);
        return group;
    }
    // The sentence says the relation between the speaker and the listener.
    void Say(CONCEPT* s, const char* link, CONCEPT* t, float truth = 1.0f)
    {
        sentence->pSpeaker = m.agent;
        sentence->pListener = listener;
        sentence->pRelation = CONCEPT::CreateRelation(s, Named(link), t, nullptr, truth, 0);
        sentence->pVerbGroup = Group(Named(link));
    }
    // <owner, ownAction, thing>: the thing is the owner's.
    void Own(CONCEPT* owner, CONCEPT* thing) { CONCEPT::CreateRelation(owner, Named("ownAction"), thing, nullptr, 1.0f, 0); }
    // Realises the group's determiner then its noun; answers the group's text.
    std::string Realise(GENERATED_WORD_GROUP* group, const char* noun, WORD_FLAGS_t* mask = nullptr)
    {
        WORD_FLAGS_t unused;
        WORD_FLAGS_t& M = mask ? *mask : unused;
        int32_t question = 0;
        M = sentence->RealiseNounGroup(group->pConcept, group, &question);
        if (!question)
            GENERATED_SENTENCE::RealiseWord(sentence, Form(noun), group->pConcept, group, &M);
        return Text(group);
    }
};

} // namespace

TEST_F(NounGroups, DeterminerFormsTakeTheEndingsOfTheirNoun)
{
    // A noun that starts with a capital vowel (a name written as a noun).
    ASSOCIATION* capital = ASSOCIATION::Create(m.memory, bNoun.Or(bGenderM));
    ASSERT_NE(capital, nullptr);
    std::strcpy(capital->szText, "Arbre");
    CONCEPT* whWord = m.memory->GetAccessConcept(AX_whWord);
    struct {
        CONCEPT* kind;
        const char* noun;
        int32_t plural;
        const char* expected;
    } cases[] = {
        {Grammar(GX_defineArticle), "chat", 0, "le"},
        {Grammar(GX_defineArticle), "pomme", 0, "la"},
        {Grammar(GX_defineArticle), "chat", 1, "les"},
        {Grammar(GX_defineArticle), "pomme", 1, "les"},
        {Grammar(GX_undefinedArticle), "chat", 0, "un"},
        {Grammar(GX_undefinedArticle), "pomme", 0, "une"},
        {Grammar(GX_undefinedArticle), "pomme", 1, "des"},
        {Grammar(GX_demonstrateArticle), "chat", 0, "ce"},
        {Grammar(GX_demonstrateArticle), "arbre", 0, "cet"},
        {Grammar(GX_demonstrateArticle), "\xE9" "cole", 1, "ces"},
        {Grammar(GX_demonstrateArticle), "pomme", 0, "cette"},
        {Grammar(GX_demonstrateArticle), "chat", 1, "ces"},
        {Grammar(GX_demonstrateArticle), nullptr, 0, "ce"},
        {whWord, "chat", 0, "quel"},
        {whWord, "pomme", 0, "quelle"},
        {whWord, "chat", 1, "quels"},
        {whWord, "pomme", 1, "quelles"},
        {Grammar(GX_countlessArticle), "pain", 0, "de"},
        {Grammar(GX_countlessArticle), "soupe", 0, "de"},
        {Grammar(GX_countlessArticle), "pain", 1, "des"},
    };
    for (const auto& c : cases) {
        const ASSOCIATION* noun = c.noun ? Form(c.noun) : capital;
        const std::string what = std::string(INTERFACEABLE::GetName(c.kind)) + " " + noun->szText +
                                 (c.plural ? " plural" : " singular");
        // quel is not a child form: it is the question word with bArticle.
        ASSOCIATION* form = c.kind == whWord ? Form("quel")
                                             : GENERATED_SENTENCE::ChooseDeterminerForm(sentence, c.kind, noun, c.plural);
        ASSERT_NE(form, nullptr) << what;
        GENERATED_WORD_GROUP* group = Group(nullptr);
        GENERATED_SENTENCE::ApplyDeterminerEnding(sentence, noun, c.plural, c.kind, group->AddWord(form, c.kind));
        EXPECT_EQ(Text(group), c.expected) << what;
    }
    // A kind without a fitting form: none.
    EXPECT_EQ(GENERATED_SENTENCE::ChooseDeterminerForm(sentence, Named("cat"), Form("chat"), 0), nullptr);
    EXPECT_EQ(GENERATED_SENTENCE::ChooseDeterminerForm(sentence, nullptr, Form("chat"), 0), nullptr);
}

TEST_F(NounGroups, PossessivesTakeTheirEndingAfterTheirRoot)
{
    const WORD_FLAGS_t several = bGroup1;
    struct {
        const char* possessive;
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        {"mon", bGenderM.Or(bQtyOne), "mon"},   {"mon", bGenderF.Or(bQtyOne), "ma"},
        {"mon", bGenderM.Or(bQtyMul), "mes"},   {"ton", bGenderF.Or(bQtyOne), "ta"},
        {"son", bGenderM.Or(bQtyMul), "ses"},   {"notre", several.Or(bQtyOne), "notre"},
        {"notre", several.Or(bQtyMul), "nos"},  {"votre", several.Or(bQtyMul), "vos"},
        {"leur", several.Or(bQtyOne), "leur"},  {"leur", several.Or(bQtyMul), "leurs"},
    };
    for (const auto& c : cases) {
        GENERATED_WORD_GROUP* group = Group(nullptr);
        GENERATED_WORD* word = group->AddWord(Form(c.possessive), Grammar(GX_possessiveArticle));
        GENERATED_SENTENCE::ApplyPossessiveEnding(sentence, word, c.mask);
        EXPECT_STREQ(word->szText, c.expected) << c.possessive;
    }
}

TEST_F(NounGroups, NounGroupsWriteTheirDeterminer)
{
    CONCEPT* tom = One("cat", "tom");
    CONCEPT::CreateRelation(tom, Named("loveAction"), Named("personPaul"), nullptr, 1.0f, 0);
    One("cat", "anyCat"); // cat is a class: it has children
    CONCEPT* newApple = One("apple", "newApple");
    // An instance (level 1) without children is one thing too.
    CONCEPT* instanceApple = m.memory->CreateConcept(Named("apple"), "instanceApple", 0x200, 1.0f);
    CONCEPT* knownApple = One("apple", "knownApple");
    CONCEPT::CreateRelation(knownApple, Named("loveAction"), Named("personPaul"), nullptr, 1.0f, 0);
    CONCEPT* pointedTree = One("tree", "pointedTree");
    CONCEPT* pointedCat = One("cat", "pointedCat");
    CONCEPT* pointedApple = One("apple", "pointedApple");
    for (CONCEPT* pointed : {pointedTree, pointedCat, pointedApple}) {
        ASSERT_NE(INTERFACEABLE::GetCluster(pointed), nullptr);
        INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(pointed), 1);
    }
    CONCEPT* school = One("school", "school1");
    CONCEPT::CreateRelation(school, Named("loveAction"), Named("personPaul"), nullptr, 1.0f, 0);
    // Possessions: the speaker's, the listener's, the speaker's and listener's.
    CONCEPT* myCat = One("cat", "myCat");
    CONCEPT* myApple = One("apple", "myApple");
    CONCEPT* mySchool = One("school", "mySchool");
    CONCEPT* yourCat = One("cat", "yourCat");
    CONCEPT* ourCat = One("cat", "ourCat");
    // A class of cats (it has a child): plural.
    CONCEPT* myCats = One("cat", "myCats");
    One("myCats", "oneOfMyCats");
    CONCEPT* we = We();
    for (CONCEPT* mine : {myCat, myApple, mySchool, myCats})
        Own(m.agent, mine);
    Own(listener, yourCat);
    Own(we, ourCat);
    CONCEPT* bread = One("bread", "someBread");
    CONCEPT* water = One("water", "someWater");
    CONCEPT* soup = One("soupFood", "someSoup");

    struct {
        const char* what;
        CONCEPT* node;
        const char* noun;
        bool asSubject;
        float truth;
        const char* expected;
        WORD_FLAGS_t agreement;
    } cases[] = {
        {"a class", Named("cat"), "chat", true, 1.0f, "les chats", bPers3P.Or(bGenderM)},
        {"a new individual", newApple, "pomme", false, 1.0f, "une pomme", bPers3.Or(bGenderF)},
        {"a new instance", instanceApple, "pomme", false, 1.0f, "une pomme", bPers3.Or(bGenderF)},
        {"one with a relation of its own", knownApple, "pomme", false, 1.0f, "la pomme", bPers3.Or(bGenderF)},
        {"a subject with a relation of its own", tom, "chat", true, 1.0f, "le chat", bPers3.Or(bGenderM)},
        {"a pointed tree", pointedTree, "arbre", false, 1.0f, "cet arbre", bPers3.Or(bGenderM)},
        {"a pointed cat", pointedCat, "chat", false, 1.0f, "ce chat", bPers3.Or(bGenderM)},
        {"a pointed apple", pointedApple, "pomme", false, 1.0f, "cette pomme", bPers3.Or(bGenderF)},
        // Elided when the text is written (l'\xE9cole).
        {"a known school", school, "\xE9" "cole", false, 1.0f, "la \xE9" "cole", bPers3.Or(bGenderF)},
        {"the speaker's cat", myCat, "chat", false, 1.0f, "mon chat", bPers3.Or(bGenderM)},
        {"the speaker's apple", myApple, "pomme", false, 1.0f, "ma pomme", bPers3.Or(bGenderF)},
        {"the speaker's school", mySchool, "\xE9" "cole", false, 1.0f, "mon \xE9" "cole", bPers3.Or(bGenderF)},
        {"the speaker's cats", myCats, "chat", false, 1.0f, "mes chats", bPers3P.Or(bGenderM)},
        {"the listener's cat", yourCat, "chat", false, 1.0f, "ton chat", bPers3.Or(bGenderM)},
        {"our cat", ourCat, "chat", false, 1.0f, "notre chat", bPers3.Or(bGenderM)},
        // de then the defined article, contracted when the text is written
        // (du pain, de l'eau).
        {"some bread", bread, "pain", false, 1.0f, "de le pain", bPers3.Or(bGenderM)},
        // A mass noun's class is not counted either (du pain, not des pains).
        {"bread of any kind", Named("bread"), "pain", false, 1.0f, "de le pain", bPers3.Or(bGenderM)},
        {"some water", water, "eau", false, 1.0f, "de la eau", bPers3.Or(bGenderF)},
        {"some soup", soup, "soupe", false, 1.0f, "de la soupe", bPers3.Or(bGenderF)},
        {"no bread", bread, "pain", false, -1.0f, "de pain", bPers3.Or(bGenderM)},
        {"a negated plural target", Named("apple"), "pomme", false, -1.0f, "de pommes", bPers3P.Or(bGenderF)},
        {"a negated plural subject", Named("cat"), "chat", true, -1.0f, "les chats", bPers3P.Or(bGenderM)},
        {"a proper name", Named("personMarie"), "Marie", true, 1.0f, "Marie", bPers3.Or(bGenderF)},
    };
    for (const auto& c : cases) {
        sentence->maskSubject = {};
        sentence->pSubjectGroup = nullptr;
        GENERATED_WORD_GROUP* group = NounGroup(c.node, c.noun);
        CONCEPT* other = Named("personPaul");
        if (c.asSubject) {
            Say(c.node, "sleepAction", nullptr, c.truth);
            sentence->pSubjectGroup = group;
        } else {
            Say(other, "eatAction", c.node, c.truth);
            sentence->pSubjectGroup = NounGroup(other, "Paul");
        }
        WORD_FLAGS_t mask;
        const std::string written = Realise(group, c.noun, &mask);
        EXPECT_EQ(written, c.expected) << c.what;
        EXPECT_TRUE(mask.HasAll(c.agreement) && !mask.Shares(PERSON_MASK.Or(GENDER_MASK).Without(c.agreement)))
            << c.what;
        // The subject's mask is kept for the verb; other groups leave it.
        EXPECT_EQ(sentence->maskSubject.Shares(bPers3.Or(bPers3P)), c.asSubject) << c.what;
        if (!FormHas(Form(c.noun), bPropername)) {
            EXPECT_EQ(NotFrench(written), "") << c.what;
        }
    }
}

TEST_F(NounGroups, FlagsAndLinksChangeTheArticle)
{
    CONCEPT* apple = One("apple", "anApple");
    // Generation flag 0x8000 gives every noun the defined article.
    Say(Named("personPaul"), "eatAction", apple);
    sentence->uGenFlags = GF_DESCRIPTION;
    EXPECT_EQ(Realise(NounGroup(apple, "pomme"), "pomme"), "la pomme");
    sentence->uGenFlags = 0;

    // A link of concept flag 0x100 keeps a class target singular and undefined.
    CONCEPT* singularEat = m.memory->CreateConcept(Named("eatAction"), "eatOneAction", 0, 1.0f);
    singularEat->conceptFlags |= 0x100;
    sentence->pRelation = CONCEPT::CreateRelation(Named("personPaul"), singularEat, Named("apple"), nullptr, 1.0f, 0);
    WORD_FLAGS_t mask;
    EXPECT_EQ(Realise(NounGroup(Named("apple"), "pomme"), "pomme", &mask), "une pomme");
    EXPECT_TRUE(mask.Shares(bPers3));
    // The subject keeps its class plural (a class: it has a child).
    One("cat", "aCat");
    GENERATED_WORD_GROUP* subject = NounGroup(Named("cat"), "chat");
    sentence->pSubjectGroup = subject;
    EXPECT_EQ(Realise(subject, "chat"), "les chats");

    // The de of a negated plural is not written after a verb of the mind.
    Say(Named("personPaul"), "thinkAction", Named("apple"), -1.0f);
    EXPECT_EQ(Realise(NounGroup(Named("apple"), "pomme"), "pomme"), "les pommes");
}

TEST_F(NounGroups, QuestionedGroupsTakeTheirQuestionWord)
{
    CONCEPT* whWord = m.memory->GetAccessConcept(AX_whWord);
    auto placeholder = [&](const char* cls, const char* name, CONCEPT* kind) {
        CONCEPT* made = One(cls, name);
        CONCEPT::AddParent(made, kind, 1.0f);
        return made;
    };
    CONCEPT* whichCat = placeholder("cat", "whichCat", whWord);
    CONCEPT* whichApple = placeholder("apple", "whichApple", whWord);
    CONCEPT* where = placeholder("Place", "whereTo", Grammar(GX_whPlace));
    struct {
        const char* what;
        CONCEPT* node;
        const char* noun;
        const char* link;
        const char* expected;
        int32_t questionWord;
    } cases[] = {
        {"which cat", whichCat, "chat", "eatAction", "quel chat", 0},
        {"which apple", whichApple, "pomme", "eatAction", "quelle pomme", 0},
        {"where", where, "ville", "goAction", "o\xF9", 1},
    };
    for (const auto& c : cases) {
        Say(Named("personPaul"), c.link, c.node);
        GENERATED_WORD_GROUP* group = NounGroup(c.node, c.noun);
        int32_t question = -1;
        sentence->RealiseNounGroup(c.node, group, &question);
        if (!question)
            GENERATED_SENTENCE::RealiseWord(sentence, Form(c.noun), c.node, group, nullptr);
        EXPECT_EQ(Text(group), c.expected) << c.what;
        EXPECT_EQ(question, c.questionWord) << c.what;
        EXPECT_EQ(group->bQuestioned, 1) << c.what;
    }

    // The kinds a placeholder asks by its end and link.
    RELATION* going = CONCEPT::CreateRelation(Named("personPaul"), Named("goAction"), where, nullptr, 1.0f, 0);
    EXPECT_EQ(sentence->GetWhKind(going, where), Grammar(GX_whPlace));
    EXPECT_EQ(sentence->GetWhKind(going, Named("goAction")), Grammar(GX_whWay));
    CONCEPT* who = placeholder("person", "whoCame", Grammar(GX_whPerson));
    RELATION* coming = CONCEPT::CreateRelation(who, Named("comeAction"), Named("city"), nullptr, 1.0f, 0);
    EXPECT_EQ(sentence->GetWhKind(coming, who), Grammar(GX_whPerson));
    EXPECT_EQ(sentence->GetWhKind(coming, whichCat), nullptr);
    EXPECT_TRUE(sentence->FitsWhKind(Grammar(GX_whPlace), where));
    EXPECT_FALSE(sentence->FitsWhKind(Grammar(GX_whPerson), where));
}
