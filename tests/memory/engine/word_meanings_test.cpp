// Tests of word meanings: iteration through a caller's iterator (narrowed to
// meanAction, resumed), the
// choice of the best meaning, adding and finding meanings, action-only
// meanings, the sentence meaning a concept, words made for a target and
// word-form concepts found by text; the meaning walk takes what a walk over
// every record of the ancestors takes.
#include "memory/engine/word_meanings.h"

#include "memory/model/riter.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

NAMES AllMeanings(CONCEPT* word)
{
    NAMES names;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    for (int guard = 0; guard < 100 && NextMeaning(word, &pair, &it)->entry->relation; ++guard)
        names.push_back(N(pair.element));
    return names;
}

//-------------------------------------------------------------------------
// Iteration
//-------------------------------------------------------------------------

TEST(WordMeanings, IterationAnswersEachMeaningOnceAndNothingElse)
{
    WORD_GRAPH w;
    CONCEPT* chat = w.Word("chat");
    CONCEPT* none = w.Word("rien");
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* hunter = w.Meaning("hunter");
    ASSERT_NE(AddMeaning(chat, cat, 0), nullptr);
    ASSERT_NE(AddMeaning(chat, hunter, 0), nullptr);
    // An unrelated relation of the word is no meaning.
    w.g.Raw(chat, w.followAction, none, 1.0f);

    struct {
        CONCEPT* word;
        NAMES expected;
    } cases[] = {{chat, {"cat", "hunter"}}, {none, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(AllMeanings(c.word), c.expected) << N(c.word);
}

// A class of many words (its subject-end index in use) with a meaning of its
// own and relations that end at it and at its parent: the walk of a word
// that reads only the subject ends of its ancestors takes the same records
// in the same order as the walk over their whole arrays (it returns fewer:
// not those that end at the classes), and the meanings are those of the
// relation search over whole arrays.
TEST(WordMeanings, TheWalkOfAWordOfALargeClassTakesWhatAFullWalkTakes)
{
    WORD_GRAPH w;
    CONCEPT* feline = w.Plain("felineWord", 3, w.word);
    CONCEPT* noun = w.Plain("nounWord", 4, feline);
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* tiger = w.Meaning("tiger");
    ASSERT_NE(AddMeaning(feline, w.Meaning("animal"), 0), nullptr);
    ASSERT_NE(AddMeaning(noun, w.Meaning("pet"), 0), nullptr);
    std::vector<CONCEPT*> words;
    for (int i = 0; i < 3 * kSubjectIndexThreshold; ++i) {
        std::string name = "nom" + std::to_string(i);
        words.push_back(w.Plain(name.c_str(), 5, noun));
        // Relations that end at the class and at its parent, between the children.
        if (i % 10 == 0) {
            w.g.Raw(words.back(), w.followAction, noun, 1.0f);
            w.g.Raw(words.back(), w.useAction, feline, 1.0f);
        }
    }
    ASSERT_NE(AddMeaning(words[7], cat, 0), nullptr);
    ASSERT_NE(AddMeaning(words[7], tiger, 0), nullptr);
    ASSERT_NE(AddMeaning(words[20], tiger, 0), nullptr);
    ASSERT_TRUE(noun->subjectIndexed) << "the class is large enough for its subject-end index";

    struct {
        CONCEPT* word;
        NAMES expected;
    } cases[] = {
        {words[7], {"cat", "tiger"}},
        {words[20], {"tiger"}},
        {words[1], {}},
        {noun, {"pet"}},
    };
    CONCEPT* related = w.g.Make("relatedAction", 2, 0x80);
    int32_t shortened = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(AllMeanings(c.word), c.expected) << N(c.word);
        EXPECT_EQ(WalkedMeanings(c.word), FullWalkMeanings(c.word, w.meanAction)) << N(c.word);
        // The walk narrowed to other links too (a plain link category lets it
        // up into the classes): what it takes is the same.
        for (CONCEPT* link : {w.meanAction, w.followAction, related, w.g.inherit}) {
            const WALK full = MeaningWalk(c.word, link, false);
            const WALK subjectSide = MeaningWalk(c.word, link, true);
            EXPECT_EQ(subjectSide.taken, full.taken) << N(c.word) << " along " << N(link);
            shortened += subjectSide.returned < full.returned ? 1 : 0;
        }
    }
    EXPECT_GT(shortened, 0) << "the records that end at the classes are not read";
}

TEST(WordMeanings, AFreshCallerIteratorIsNarrowedToMeanActionAndResumesWhereItStopped)
{
    WORD_GRAPH w;
    CONCEPT* chat = w.Word("chat");
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* hunter = w.Meaning("hunter");
    AddMeaning(chat, cat, 0);
    AddMeaning(chat, hunter, 0);

    RITER it(chat, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR first;
    NextMeaning(chat, &first, &it);
    EXPECT_EQ(it.filterLink, w.meanAction) << "the fresh iterator is narrowed to meanAction";
    EXPECT_EQ(first.element, cat);
    ASSERT_NE(first.entry->relation, nullptr);
    EXPECT_EQ(first.entry->relation->data.L, w.meanAction);
    MEANING_PAIR second;
    NextMeaning(chat, &second, &it);
    EXPECT_EQ(second.element, hunter) << "the second call continues after the first meaning";
    MEANING_PAIR end;
    NextMeaning(chat, &end, &it);
    EXPECT_EQ(end.entry->relation, nullptr);
    EXPECT_EQ(end.element, nullptr);

    MEANING_PAIR own;
    EXPECT_EQ(GetFirstMeaning(chat, &own)->element, cat) << "GetFirstMeaning uses an iterator of its own";
}

//-------------------------------------------------------------------------
// Choice
//-------------------------------------------------------------------------

TEST(WordMeanings, TheBestMeaningIsTheStrongestUnlessAMoreSpecificOneCameFirst)
{
    struct {
        const char* name;
        float firstPower;
        float secondPower;
        bool firstIsKindOfSecond;
        int expectedIndex; // 0 first meaning, 1 second, -1 none
    } cases[] = {
        {"a specific meaning found first keeps its place against a stronger general one", 0.5f, 0.9f, true, 0},
        {"a stronger unrelated meaning replaces a weaker one", 0.5f, 0.9f, false, 1},
        {"a weaker second meaning never replaces the first", 0.9f, 0.5f, false, 0},
        {"an equal power keeps the first", 0.5f, 0.5f, false, 0},
    };
    for (const auto& c : cases) {
        WORD_GRAPH w;
        CONCEPT* word = w.Word("mot");
        CONCEPT* second = w.Meaning("general");
        CONCEPT* first = w.Meaning("specific");
        if (c.firstIsKindOfSecond)
            w.g.Parent(first, second);
        RELATION* r1 = AddMeaning(word, first, 0);
        RELATION* r2 = AddMeaning(word, second, 0);
        ASSERT_NE(r1, nullptr) << c.name;
        ASSERT_NE(r2, nullptr) << c.name;
        r1->fPower = c.firstPower;
        r2->fPower = c.secondPower;
        CONCEPT* expected = c.expectedIndex == 0 ? first : second;
        EXPECT_EQ(N(GetBestMeaning(word)), N(expected)) << c.name;
    }
    WORD_GRAPH w;
    EXPECT_EQ(GetBestMeaning(w.Word("vide")), nullptr) << "a word without meaning";
    EXPECT_EQ(GetBestMeaning(nullptr), nullptr);
}

TEST(WordMeanings, OnlyActionMeaningsHoldForActionsAndForAWordWithoutMeaning)
{
    struct {
        const char* name;
        std::vector<bool> meaningsAreActions;
        int32_t expected;
    } cases[] = {
        {"no meaning", {}, 1},
        {"one action", {true}, 1},
        {"two actions", {true, true}, 1},
        {"an action and a thing", {true, false}, 0},
        {"a thing", {false}, 0},
    };
    for (const auto& c : cases) {
        WORD_GRAPH w;
        CONCEPT* word = w.Word("mot");
        int i = 0;
        for (bool action : c.meaningsAreActions) {
            std::string name = "m" + std::to_string(i++);
            CONCEPT* meaning = w.Meaning(name.c_str());
            AddMeaning(word, meaning, 0);
            // Set last: creating the relation recomputes the inherited categories.
            if (action)
                meaning->conceptFlags |= kConceptAction;
        }
        EXPECT_EQ(HasOnlyActionMeanings(word), c.expected) << c.name;
    }
}

//-------------------------------------------------------------------------
// Adding and finding
//-------------------------------------------------------------------------

TEST(WordMeanings, AddedMeaningsAreFoundAndOthersAreNot)
{
    WORD_GRAPH w;
    CONCEPT* chat = w.Word("chat");
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* dog = w.Meaning("dog");
    RELATION* added = AddMeaning(chat, cat, 0x100);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data.S, chat);
    EXPECT_EQ(added->data.L, w.meanAction);
    EXPECT_EQ(added->data.T, cat);
    EXPECT_FLOAT_EQ(added->data.fTruth, 1.0f);
    EXPECT_EQ(added->creationFlags & 0x100, 0x100) << "the caller's flags";

    struct {
        CONCEPT* meaning;
        bool found;
    } cases[] = {{cat, true}, {dog, false}};
    for (const auto& c : cases) {
        MEANING_PAIR pair;
        FindMeaning(&pair, chat, c.meaning);
        EXPECT_EQ(pair.entry->relation == added, c.found) << N(c.meaning);
    }
    EXPECT_EQ(AddMeaning(chat, nullptr, 0), nullptr);
}

//-------------------------------------------------------------------------
// Utterances, words for targets, word forms
//-------------------------------------------------------------------------

TEST(WordMeanings, TheUtteranceMeaningIsTheSentenceTheSpeakerSaidToTheListener)
{
    WORD_GRAPH w;
    CONCEPT* idea = w.Meaning("idea");
    CONCEPT* alice = w.Plain("alice", 4, w.actor);
    CONCEPT* bob = w.Plain("bob", 4, w.actor);
    CONCEPT* carol = w.Plain("carol", 4, w.actor);
    CONCEPT* s1 = w.Plain("s1", 4, w.sentence);
    CONCEPT* s2 = w.Plain("s2", 4, w.sentence);
    w.g.Raw(s1, w.meanAction, idea, 1.0f);
    w.g.Raw(s2, w.meanAction, idea, 1.0f);
    // Alice said s2 to Bob; Carol said s1 to Bob.
    w.g.memory.NewRelation(RELATION_DATA_t(alice, w.sayAction, bob, s2, 1.0f, 0), 0x80);
    w.g.memory.NewRelation(RELATION_DATA_t(carol, w.sayAction, bob, s1, 1.0f, 0), 0x80);

    struct {
        CONCEPT* speaker;
        CONCEPT* listener;
        CONCEPT* expected;
    } cases[] = {{alice, bob, s2}, {carol, bob, s1}, {bob, alice, nullptr}, {alice, carol, nullptr}};
    for (const auto& c : cases) {
        MEANING_PAIR pair;
        CONCEPT* link = nullptr;
        FindUtteranceMeaning(idea, &pair, c.speaker, c.listener, &link);
        EXPECT_EQ(N(pair.element), N(c.expected)) << N(c.speaker) << " to " << N(c.listener);
        if (c.expected) {
            ASSERT_NE(pair.entry->relation, nullptr);
            EXPECT_EQ(pair.entry->relation->data.S, c.speaker);
            EXPECT_EQ(link, w.sayAction);
        } else {
            EXPECT_EQ(pair.entry->relation, nullptr);
            EXPECT_EQ(link, nullptr) << "the link is written only when found";
        }
    }
}

TEST(WordMeanings, AWordForATargetMeansTheTargetRoleAndCarriesTheText)
{
    WORD_GRAPH w;
    CONCEPT* drink = w.Act("drink");
    CONCEPT* water = w.Meaning("water");
    RELATION* definition = w.Define(drink, w.actor, water);
    ASSERT_NE(definition, nullptr);

    RELATION* follow = CreateWordForTarget(drink, "eau");
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->data.L, w.followAction);
    CONCEPT* made = CONCEPT::Cast(follow->data.T);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(made, w.word)) << "a new instance of word";
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(made), 1);
    EXPECT_EQ(GetBestMeaning(made), water) << "the word means the target role";
    CONCEPT* value = CONCEPT::Cast(follow->data.S);
    EXPECT_EQ(value, FindWordByText(&w.g.memory, "eau")) << "the text's word comes after the new word";
    EXPECT_EQ(GetBestMeaning(value), made);
}

TEST(WordMeanings, WordFormsAreFoundByTheirTextAndFollowRenaming)
{
    WORD_GRAPH w;
    CONCEPT* form = w.Plain("word:maison", 4, w.word);
    // Concept names keep at most 110 characters: no word form can match a
    // text over the limit, and the look-up refuses it before building a name.
    const std::string tooLong(kWordTextMax + 1, 'a');

    struct {
        std::string text;
        CONCEPT* expected;
    } cases[] = {{"maison", form}, {"Maison", nullptr}, {"mais", nullptr}, {"", nullptr},
                 {tooLong, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(FindWordByText(&w.g.memory, c.text.c_str()), c.expected) << c.text.size() << " " << c.text.substr(0, 10);
    EXPECT_EQ(FindWordByText(&w.g.memory, nullptr), nullptr);

    form->SetName("word:demeure");
    EXPECT_EQ(FindWordByText(&w.g.memory, "maison"), nullptr) << "the former name no longer finds the word";
    EXPECT_EQ(FindWordByText(&w.g.memory, "demeure"), form);
}

} // namespace
