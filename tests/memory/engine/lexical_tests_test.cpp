// Tests of the lexical tests of word concepts: simple word types, verbal and
// nominal words with and without association, word-type masks, word-type
// parents kept in step with the mask, associations found on the nearest
// ancestor (cycles and deep chains end the walk), and word groups: the group
// of a word, its words in order, the word that follows, appending, and
// whether a group holds a word for a meaning.
#include "memory/engine/word_meanings.h"

#include "memory/engine/structure/groups.h"
#include "memory/model/riter.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// Word types
//-------------------------------------------------------------------------

TEST(LexicalTests, SimpleWordTypesAreNominalWithoutVerbAdverbOrPreposition)
{
    // Any of the low bits 0x2, 0x4 and 0x20 turns the answer to 0, even beside the noun bit, while
    // 0x40 leaves a noun at 1. An empty low half gives 0 even when the high half is full: the high
    // half can't make a word simple by itself.
    struct {
        WORD_FLAGS_t mask;
        int32_t expected;
    } cases[] = {
        {{kWordNoun, 0}, 1},
        {{kWordAdjective, 0}, 1},
        {{kWordArticle, 0}, 1},
        {{kWordProperName, 0}, 1},
        {{kWordNoun | 0x2, 0}, 0},
        {{kWordNoun | 0x4, 0}, 0},
        {{kWordNoun | 0x20, 0}, 0},
        {{0x2, 0}, 0},
        {{0, 0}, 0},
        {{0, 0xFFFFFFFFu}, 0},
        {{kWordNoun | 0x40, 0x200000}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSimpleWordType(c.mask), c.expected) << std::hex << c.mask.low << " " << c.mask.high;
}

TEST(LexicalTests, VerbalAndNominalWordsReadTheAssociationElseTheGrammarClass)
{
    WORD_GRAPH w;
    // When both a noun and a verb bit are set, verbal wins and nominal is 0. The type mask keeps
    // only part of an association's bits: all ones come back as 0x7FF and 0x200000. Without
    // association the two groups differ: the nominal one still yields {1, 0}, the verbal one an
    // empty mask.
    struct {
        const char* name;
        WORD_FLAGS_t mask;   // {0, 0}: no association
        CONCEPT* parent;     // extra parent, or null
        int32_t verbal;
        int32_t nominal;
        WORD_FLAGS_t typeMask;
    } cases[] = {
        {"noun", {kWordNoun, 0}, nullptr, 0, 1, {kWordNoun, 0}},
        {"verb", {kWordVerb, 0}, nullptr, 1, 0, {kWordVerb, 0}},
        {"noun and verb", {kWordNoun | kWordVerb, 0}, nullptr, 1, 0, {kWordNoun | kWordVerb, 0}},
        {"type bits only", {0xFFFFFFFFu, 0xFFFFFFFFu}, nullptr, 1, 0, {0x7FF, 0x200000}},
        {"association wins over the class", {kWordNoun, 0}, w.verbalGroupGR, 0, 1, {kWordNoun, 0}},
        {"verbal group", {0, 0}, w.verbalGroupGR, 1, 0, {0, 0}},
        {"nominal group", {0, 0}, w.nominalGR, 0, 1, {1, 0}},
        {"nothing", {0, 0}, nullptr, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        CONCEPT* node = w.LexWord(c.name, c.mask);
        // Added on top of what LexWord set up. In the "association wins" case the noun association
        // and the verbal group contradict each other on purpose, and the noun has to prevail.
        if (c.parent)
            w.g.Parent(node, c.parent);
        EXPECT_EQ(IsVerbalWord(node), c.verbal) << c.name;
        EXPECT_EQ(IsNominalWord(node), c.nominal) << c.name;
        // Filled with values that no case expects, so a call that leaves the output untouched
        // fails the check, also in the cases whose mask is {0, 0}.
        WORD_FLAGS_t out{0xDEAD, 0xBEEF};
        const WORD_FLAGS_t mask = GetWordTypeMask(node, &out);
        EXPECT_TRUE(mask == c.typeMask) << c.name << " " << std::hex << mask.low << " " << mask.high;
        EXPECT_TRUE(out == c.typeMask) << c.name;
    }
    // A null word is neither verbal nor nominal: both tests answer 0 and must not read through the
    // pointer.
    EXPECT_EQ(IsVerbalWord(nullptr), 0);
    EXPECT_EQ(IsNominalWord(nullptr), 0);
}

TEST(LexicalTests, WordTypeParentsFollowTheMask)
{
    WORD_GRAPH w;
    CONCEPT* nounType = w.Plain("NounType", 3, w.word);
    CONCEPT* verbType = w.Plain("VerbType", 3, w.word);
    // This type covers two bits, and sharing one of them is enough: the mask adjective | verb
    // below makes the node a child of it without the noun bit.
    INTERFACEABLE::Attach(nounType, WORD_TYPE::Create(&w.g.memory, {kWordNoun | kWordAdjective, 0}), 0);
    INTERFACEABLE::Attach(verbType, WORD_TYPE::Create(&w.g.memory, {kWordVerb, 0}), 0);
    // A word type without concept is passed over.
    ASSERT_NE(WORD_TYPE::Create(&w.g.memory, {0xFFFFFFFFu, 0xFFFFFFFFu}), nullptr);

    // The same node goes through all the cases, so each starts with the parents the one before
    // left. Their order matters: the verb case has a noun parent to take away, and the last case
    // has both.
    CONCEPT* node = w.LexWord("manger", {kWordNoun, 0});
    struct {
        const char* name;
        // True passes a null mask, which makes the sync read the node's own association, here the
        // noun bit; the mask of the case is then not used.
        bool useOwnAssociation;
        WORD_FLAGS_t mask;
        bool noun;
        bool verb;
    } cases[] = {
        {"the association's noun bit", true, {}, true, false},
        {"a verb mask replaces the noun parent", false, {kWordVerb, 0}, false, true},
        {"both", false, {kWordAdjective | kWordVerb, 0}, true, true},
        {"none", false, {0x400, 0}, false, false},
    };
    for (const auto& c : cases) {
        SyncWordTypeParents(node, c.useOwnAssociation ? nullptr : &c.mask);
        EXPECT_EQ(CONCEPT::IsA(node, nounType) != 0, c.noun) << c.name;
        EXPECT_EQ(CONCEPT::IsA(node, verbType) != 0, c.verb) << c.name;
        // The noun parent is made, removed and made again over the cases; it may be absent or
        // there once, but must not pile up as duplicate relations.
        EXPECT_LE(w.g.CountParentRelations(node, nounType), 1) << c.name;
    }
    CONCEPT* bare = w.Word("bare");
    SyncWordTypeParents(bare, nullptr);
    EXPECT_FALSE(CONCEPT::IsA(bare, nounType)) << "without association or mask nothing happens";
}

//-------------------------------------------------------------------------
// Associations
//-------------------------------------------------------------------------

TEST(LexicalTests, TheAssociationIsTheConceptsOwnElseTheNearestAncestorsOfTheClass)
{
    WORD_GRAPH w;
    CONCEPT* root = w.LexWord("root", {kWordNoun, 0});
    // Has an association of its own and also a parent with another one. For leaf, below it, the
    // verb of middle is one step away and the noun of root two, so the verb must be the answer.
    CONCEPT* middle = w.LexWord("middle", {kWordVerb, 0});
    w.g.Parent(middle, root);
    CONCEPT* leaf = w.Plain("leaf", 6, middle);
    CONCEPT* thing = w.Plain("thing", 3, w.entity);
    INTERFACEABLE::Attach(thing, ASSOCIATION::Create(&w.g.memory, {kWordAdjective, 0}), 0);
    // The two parents give different answers by class: with no class the walk takes the adjective
    // of thing, with the class word it passes over thing and takes the noun of root.
    CONCEPT* mixed = w.Plain("mixed", 6, thing); // first parent is not a word
    w.g.Parent(mixed, root);
    // Has neither an association nor an ancestor with one, so the search must run out and give
    // null.
    CONCEPT* orphan = w.Plain("orphan", 6, w.entity);

    struct {
        CONCEPT* node;
        CONCEPT* cls;
        uint32_t expectedLow; // 0: none
    } cases[] = {
        {root, nullptr, kWordNoun},      {leaf, nullptr, kWordVerb},
        {middle, nullptr, kWordVerb},    {mixed, nullptr, kWordAdjective},
        {mixed, w.word, kWordNoun},      {orphan, nullptr, 0},
        {thing, w.word, kWordAdjective}, // the concept's own one is taken whatever the class
    };
    for (const auto& c : cases) {
        ASSOCIATION* a = FindAssociation(c.node, c.cls);
        EXPECT_EQ(a ? a->Type.low : 0u, c.expectedLow) << N(c.node) << " class " << N(c.cls);
    }
    // Gives the same noun as the search with the class word, not the adjective that a search
    // without class finds first.
    ASSOCIATION* word = GetWordAssociation(mixed);
    EXPECT_EQ(word ? word->Type.low : 0u, kWordNoun) << "only ancestors that are words";
    EXPECT_EQ(FindAssociation(nullptr, nullptr), nullptr);
}

TEST(LexicalTests, AnInheritanceCycleOrAVeryDeepChainEndsTheAssociationWalk)
{
    WORD_GRAPH w;
    // a -> b -> a, as a loaded file may hold it (creation refuses such cycles).
    CONCEPT* a = w.Plain("a", 6, w.entity);
    CONCEPT* b = w.Plain("b", 6, w.entity);
    // Raw relations are used because the cycle has to exist in the graph before the walk is asked
    // about it.
    w.g.Raw(a, w.g.inherit, b, 1.0f);
    w.g.Raw(b, w.g.inherit, a, 1.0f);
    EXPECT_EQ(FindAssociation(a, nullptr), nullptr) << "the cycle is walked once, nothing found";
    CONCEPT* lexical = w.LexWord("lexical", {kWordNoun, 0});
    // Now b has two parents: a, already visited, and lexical, outside the cycle. Meeting a again
    // must end that branch only, not the whole walk, or the noun would be missed.
    w.g.Raw(b, w.g.inherit, lexical, 1.0f);
    ASSOCIATION* found = FindAssociation(a, nullptr);
    EXPECT_EQ(found ? found->Type.low : 0u, kWordNoun) << "past the cycle";

    // A chain of 200 concepts above which the association sits.
    CONCEPT* top = w.LexWord("top", {kWordVerb, 0});
    CONCEPT* below = top;
    // Each new concept inherits from the one made before it, so after the loop below is the
    // concept farthest from top, 200 inheritance links away from the verb association.
    for (int i = 0; i < 200; ++i) {
        std::string name = "deep" + std::to_string(i);
        CONCEPT* c = w.Plain(name.c_str(), 6, w.entity);
        w.g.Raw(c, w.g.inherit, below, 1.0f);
        below = c;
    }
    // Null here doesn't mean that no ancestor has an association, since top has one: callers can't
    // tell a walk cut short from a search that found nothing.
    EXPECT_EQ(FindAssociation(below, nullptr), nullptr) << "past the walk's depth the answer is a failure";
}

//-------------------------------------------------------------------------
// Word groups
//-------------------------------------------------------------------------

struct GROUP_GRAPH : WORD_GRAPH {
    CONCEPT* group = Plain("WG:le+chat", 4, wordGroup);
    CONCEPT* le = Word("le");
    CONCEPT* chat = Word("chat");
    CONCEPT* noir = Word("noir");

    GROUP_GRAPH()
    {
        // The order of this list is the order of the words in the group: le, then chat, then noir.
        // The tests of iteration, successors and appending rely on it.
        for (CONCEPT* element : {le, chat, noir})
            AddGroupElement(group, element, word, nullptr, 0);
    }
};

TEST(LexicalTests, WordsOfAGroupAreIteratedInOrderAndTheirGroupIsFound)
{
    GROUP_GRAPH w;
    std::vector<std::string> words;
    // The iterator keeps the position between calls, so the same one is handed to NextWordOfGroup
    // until it returns null.
    RITER it(w.group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // Bounds the walk: if the iteration never ended, the test would fail on the word list instead
    // of hanging.
    for (int guard = 0; guard < 10; ++guard) {
        CONCEPT* next = NextWordOfGroup(w.group, &it);
        if (!next)
            break;
        words.push_back(N(next));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"le", "chat", "noir"}));

    CONCEPT* loose = w.Word("seul");
    struct {
        CONCEPT* element;
        CONCEPT* expected;
    } cases[] = {{w.chat, w.group}, {w.le, w.group}, {loose, nullptr}};
    for (const auto& c : cases) {
        // This search goes the other way, from the element up to its group, so each element needs
        // a fresh iterator that starts at itself and not at the group.
        RITER elementIt(c.element, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        EXPECT_EQ(GetWordGroupOf(c.element, &elementIt), c.expected) << N(c.element);
    }
    EXPECT_EQ(GetWordGroupOf(w.chat, nullptr), nullptr) << "an iterator is required";
}

TEST(LexicalTests, TheFollowingWordIsTheSuccessorThatTheWordIsAKindOf)
{
    GROUP_GRAPH w;
    CONCEPT* chaton = w.Plain("chaton", 6, w.chat);
    // The result is the group's own element, not the word asked for: le followed by chaton gives
    // chat, because chaton is a kind of chat. Only the direct successor counts, so noir after le
    // gives null, and noir, the last word, has no successor at all.
    struct {
        CONCEPT* element;
        CONCEPT* word;
        CONCEPT* expected;
    } cases[] = {
        {w.le, w.chat, w.chat},     {w.le, chaton, w.chat},  {w.chat, w.noir, w.noir},
        {w.le, w.noir, nullptr},    {w.noir, w.le, nullptr},
    };
    for (const auto& c : cases) {
        // Starts at a value no match gives, so the check below also shows that a miss leaves the
        // score as it was, while a match writes 1.
        float score = -1.0f;
        CONCEPT* found = FindFollowingWord(c.element, c.word, w.group, &score);
        EXPECT_EQ(N(found), N(c.expected)) << N(c.element) << " then " << N(c.word);
        EXPECT_FLOAT_EQ(score, c.expected ? 1.0f : -1.0f) << N(c.element) << " then " << N(c.word);
    }
}

TEST(LexicalTests, WordsAreAppendedToAGroupAsThemselvesOrAsNewInstances)
{
    GROUP_GRAPH w;
    CONCEPT* dort = w.Word("dort");
    CONCEPT* same = AddWordToGroup(w.group, dort, 0);
    EXPECT_EQ(same, dort);
    // With 1 as last argument the group gets a new concept, a child of dort with instance level 1,
    // where 0 above put in dort itself.
    CONCEPT* instance = AddWordToGroup(w.group, dort, 1);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, dort);
    EXPECT_TRUE(CONCEPT::IsA(instance, dort));
    EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(instance), 1);

    std::vector<std::string> words;
    RITER it(w.group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    while (CONCEPT* next = NextWordOfGroup(w.group, &it))
        words.push_back(N(next));
    // Three words from the fixture and two appended. The count must hold before words[3] and
    // words[4] are read, hence an assertion that stops the test.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[3], "dort");
    EXPECT_EQ(words[4], N(instance)) << "appended after the last word";
}

TEST(LexicalTests, AGroupHoldsAWordForAMeaningThroughItsActorsOrTheirGroups)
{
    GROUP_GRAPH w;
    CONCEPT* cat = w.Meaning("cat");
    CONCEPT* dog = w.Meaning("dog");
    CONCEPT* bird = w.Meaning("bird");
    // The direct way: chat is itself an element of the group and carries the meaning.
    AddMeaning(w.chat, cat, 0);
    CONCEPT* toutou = w.Word("toutou");
    AddMeaning(toutou, dog, 0);
    // <toutou, groupAction, le>: the group's element "le" is grouped in a word meaning dog.
    w.g.Raw(toutou, w.groupAction, w.le, 1.0f);
    CONCEPT* oiseau = w.Word("oiseau");
    AddMeaning(oiseau, bird, 0);

    // The word for bird has its meaning but no tie to the group, and the last meaning has no word
    // at all; both must give 0.
    struct {
        CONCEPT* meaning;
        int32_t expected;
    } cases[] = {{cat, 1}, {dog, 1}, {bird, 0}, {w.Meaning("nothing"), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GroupHoldsWordFor(w.group, c.meaning), c.expected) << N(c.meaning);
}

TEST(LexicalTests, OnlyTenWordsOfAMeaningAreConsidered)
{
    GROUP_GRAPH w;
    CONCEPT* many = w.Meaning("many");
    CONCEPT* last = nullptr;
    // Makes one word more than the limit, syn0 to syn10, and leaves last on the one that exceeds
    // it.
    for (int i = 0; i < kGroupWordsMax + 1; ++i) {
        std::string name = "syn" + std::to_string(i);
        last = w.Word(name.c_str());
        AddMeaning(last, many, 0);
    }
    // Only the word past the limit joins the group, so a 1 could come from that word alone; any of
    // the earlier ones would be found and hide the cut.
    AddGroupElement(w.group, last, w.word, nullptr, 0);
    EXPECT_EQ(GroupHoldsWordFor(w.group, many), 0) << "the eleventh word is dropped";
}

} // namespace
