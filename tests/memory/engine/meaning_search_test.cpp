// Tests of the search for the words that mean an element and of the
// questions built on it: own words first, then words of the ancestors;
// class and association filters; a negated relation's words taken from its
// effective parent; words matching and shared meanings.
#include "memory/model/relation_face.h"
#include "word_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

// chien ("dog", with association), toutou (a nursery word, none) mean dog;
// animal means animal; dog is an animal; cat is an animal with no word.
struct MEANINGS : WORD_GRAPH {
    CONCEPT* animal = Meaning("animal");
    CONCEPT* dog = Meaning("dog");
    CONCEPT* cat = Meaning("cat");
    CONCEPT* rex = Meaning("Rex");
    CONCEPT* chien = LexWord("chien", {kWordNoun, 0});
    CONCEPT* toutou = LexWord("toutou", {0, 0});
    CONCEPT* bete = LexWord("bete", {kWordNoun, 0});

    MEANINGS()
    {
        g.Parent(dog, animal);
        g.Parent(cat, animal);
        g.Parent(rex, dog);
        AddMeaning(chien, dog, 0);
        AddMeaning(toutou, dog, 0);
        AddMeaning(bete, animal, 0);
    }

    NAMES Words(INTERFACEABLE* element, CONCEPT* cls, int stopBranch, int requireAssociation)
    {
        NAMES names;
        RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 50; ++guard) {
            CONCEPT::SEARCH_RESULT found;
            CONCEPT::FindMeaningRelation(element, &found, &it, cls, stopBranch, requireAssociation);
            if (!found.entry->relation)
                break;
            names.push_back(Name(found.element));
        }
        return names;
    }

    // "Rex does not bark": barks means "aboie", and the negated relation's
    // face is a negated kind of barks, its effective parent. False when a
    // step could not be made.
    bool RexDoesNotBark(CONCEPT** barks, CONCEPT** face)
    {
        *barks = Act("barks");
        AddMeaning(LexWord("aboie", {kWordVerb, 0}), *barks, 0);
        RELATION* negated = CONCEPT::CreateRelation(rex, *barks, rex, nullptr, -1.0f, 0);
        *face = g.Make("notBarking", 2);
        if (!negated || !CONCEPT::AddParent(*face, *barks, -1.0f))
            return false;
        INTERFACEABLE::Attach(*face, negated, 0);
        return true;
    }
};

TEST(MeaningSearch, OwnWordsThenInheritedWithFilters)
{
    MEANINGS m;
    struct {
        CONCEPT* element;
        CONCEPT* cls;
        int stopBranch;
        int requireAssociation;
        NAMES expected;
        const char* what;
    } cases[] = {
        {m.dog, nullptr, 0, 0, {"chien", "toutou", "bete"}, "own words first, then the ancestor's"},
        {m.dog, nullptr, 0, 1, {"chien", "bete"}, "only words with an association"},
        {m.rex, nullptr, 0, 0, {"chien", "toutou", "bete"}, "Rex has no word of its own"},
        {m.cat, nullptr, 0, 0, {"bete"}, "the animal's word"},
        {m.animal, nullptr, 0, 0, {"bete"}, "never a child's word"},
        {m.dog, m.chien, 0, 0, {"chien"}, "a class filters the words"},
        {m.word, nullptr, 0, 0, {}, "the definition of meanAction is no word of Word"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.Words(c.element, c.cls, c.stopBranch, c.requireAssociation), c.expected) << c.what;

    EXPECT_EQ(m.Words(m.rex, nullptr, 1, 0).front(), "chien") << "stop branch: the first inherited word still comes";
    EXPECT_EQ(m.Words(m.dog, nullptr, 1, 0), (NAMES{"chien", "toutou"}))
        << "stop branch: the element's own words hide its ancestors' words";
    EXPECT_EQ(m.Words(m.cat, nullptr, 1, 0), (NAMES{"bete"})) << "stop branch: no own word, the parent's come";
}

TEST(MeaningSearch, StopBranchKeepsEveryWordOfTheNearestAncestors)
{
    // Rex's parents dog and pet have two words each; animal, above dog, has
    // bete: the stop is behind dog, after both its words.
    MEANINGS m;
    CONCEPT* pet = m.Meaning("pet");
    CONCEPT* compagnon = m.LexWord("compagnon", {kWordNoun, 0});
    CONCEPT* familier = m.LexWord("familier", {kWordNoun, 0});
    m.g.Parent(m.rex, pet);
    AddMeaning(compagnon, pet, 0);
    AddMeaning(familier, pet, 0);
    NAMES words = m.Words(m.rex, nullptr, 1, 0);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (NAMES{"chien", "compagnon", "familier", "toutou"}));
    EXPECT_EQ(m.Words(m.rex, nullptr, 0, 0).size(), 5u) << "without the stop the animal's word comes too";
}

TEST(MeaningSearch, OwnWordsAnswerAloneWhenTheyHideEveryInheritedWord)
{
    // Dog's own words hide bete; Rex and cat have none and read their
    // ancestors'. A negated relation's face answers for its effective parent.
    MEANINGS m;
    CONCEPT* barks = nullptr;
    CONCEPT* face = nullptr;
    ASSERT_TRUE(m.RexDoesNotBark(&barks, &face));
    struct {
        CONCEPT* element;
        CONCEPT* expected;
        const char* what;
    } cases[] = {
        {m.dog, m.dog, "chien and toutou"},
        {m.animal, m.animal, "bete"},
        {m.rex, nullptr, "no word of its own"},
        {m.cat, nullptr, "no word of its own"},
        {face, barks, "a negated relation's words are its effective parent's"},
        {m.word, nullptr, "the definition of meanAction is no word"},
        {nullptr, nullptr, "no element"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnWordsAnswerAlone(c.element), c.expected) << c.what;

    // The walk of such a search stays on the element: it ends without
    // reading an ancestor. Without words of its own, it climbs.
    for (CONCEPT* element : {m.dog, m.rex}) {
        RITER it(element, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 50; ++guard) {
            CONCEPT::SEARCH_RESULT found;
            CONCEPT::FindMeaningRelation(element, &found, &it, nullptr, 1, 0);
            if (!found.entry->relation)
                break;
        }
        EXPECT_EQ(it.IsInherited(), element == m.rex) << m.Name(element);
    }
}

TEST(MeaningSearch, ANegatedRelationTakesItsEffectiveParentsWords)
{
    MEANINGS m;
    CONCEPT* barks = nullptr;
    CONCEPT* face = nullptr;
    ASSERT_TRUE(m.RexDoesNotBark(&barks, &face));
    ASSERT_EQ(CONCEPT::GetEffectiveParent(face), barks);
    EXPECT_EQ(m.Words(face, nullptr, 0, 1), (NAMES{"aboie"})) << "the words of its effective parent";
    EXPECT_EQ(CONCEPT::HasMeaningWord(face, 1), 1);
}

TEST(MeaningSearch, Questions)
{
    MEANINGS m;
    EXPECT_EQ(CONCEPT::HasMeaningWord(m.dog, 0), 1);
    EXPECT_EQ(CONCEPT::HasMeaningWord(m.cat, 0), 0) << "a plain walk sees no inherited word";
    EXPECT_EQ(CONCEPT::HasMeaningWord(m.rex, 0), 0);
    EXPECT_EQ(CONCEPT::HasMeaningWord(nullptr, 0), 0);
    CONCEPT* mot = m.LexWord("mot", {0, 0});
    AddMeaning(mot, m.cat, 0);
    EXPECT_EQ(CONCEPT::HasMeaningWord(m.cat, 0), 1);
    EXPECT_EQ(CONCEPT::HasMeaningWord(m.cat, 1), 0) << "mot has no association";

    DYN_ARRAY<CONCEPT*> words;
    EXPECT_EQ(CONCEPT::WordsMatch(m.dog, m.word, &words), 1) << "chien is a word";
    EXPECT_EQ(words.count, 2) << "the list is filled once, with dog's own words (they hide bete)";
    EXPECT_EQ(CONCEPT::WordsMatch(m.dog, m.cat, &words), 0);
    CONCEPT* phrase = m.Phrase("le chien");
    CONCEPT::CreateRelation(m.chien, m.groupAction, phrase, nullptr, 1.0f, 0);
    EXPECT_EQ(CONCEPT::WordsMatch(m.dog, phrase, &words), 1) << "<chien, groupAction, le chien>";

    struct {
        CONCEPT* element;
        CONCEPT* other;
        int direct;
        int expected;
        const char* what;
    } shares[] = {
        {m.dog, m.dog, 0, 1, "one element"},
        {m.dog, m.animal, 1, 1, "direct: the dog's word bete is reached through animal"},
        {m.rex, m.dog, 1, 1, "direct: Rex's words come through dog"},
        {m.cat, m.dog, 1, 0, "direct: no word of cat comes through dog"},
        {m.rex, m.dog, 0, 1, "a word of dog is a word of Rex"},
        {m.cat, m.dog, 0, 0, "cat's own word mot hides bete, the animal's word that dog shares"},
    };
    for (const auto& c : shares)
        EXPECT_EQ(CONCEPT::SharesMeaning(c.element, c.other, c.direct), c.expected) << c.what;
}

} // namespace

TEST(MeaningSearch, AMeaningWalkLinksAConceptToTheAncestorsItReaches)
{
    MEANINGS m;
    struct {
        CONCEPT* a;
        CONCEPT* b;
        int stopBranch;
        int32_t expected;
        const char* what;
    } cases[] = {
        {m.cat, m.cat, 0, 1, "a concept is linked to itself, words or not"},
        {m.dog, m.animal, 0, 1, "the walk reaches the animal's word bete"},
        {m.rex, m.dog, 1, 1, "Rex reaches dog's words"},
        {m.animal, m.dog, 0, 0, "never a child's words"},
        {m.cat, m.dog, 0, 0, "a sibling is not reached"},
        {m.dog, m.chien, 0, 0, "the word itself is not where the walk stands"},
        {nullptr, m.dog, 0, 0, "no concept"},
        {m.dog, nullptr, 0, 0, "nothing to reach"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::IsMeaningLinked(c.a, c.b, c.stopBranch), c.expected) << c.what;
}

TEST(MeaningSearch, TheActionAConceptStandsFor)
{
    MEANINGS m;
    CONCEPT* sing = m.Act("sing");
    CONCEPT* eat = m.Act("eat");
    CONCEPT* song = m.Meaning("song");
    CONCEPT* meal = m.Meaning("meal");
    CONCEPT* crumb = m.Meaning("crumb");
    CONCEPT* plain = m.Meaning("plain");

    // <song, sing, song> stands as a concept: its face is the action.
    RELATION* sung = CONCEPT::CreateRelation(song, sing, song, nullptr, 1.0f, 0);
    ASSERT_NE(sung, nullptr);
    CONCEPT* face = GetOrCreateRelationConcept(sung, nullptr);
    ASSERT_NE(face, nullptr);
    // A meal is the result of eating; a crumb the result of a meal, no action.
    ASSERT_NE(CONCEPT::CreateRelation(meal, m.resultAction, eat, nullptr, 1.0f, 0), nullptr);
    ASSERT_NE(CONCEPT::CreateRelation(crumb, m.resultAction, meal, nullptr, 1.0f, 0), nullptr);
    // A relation without face gives nothing.
    ASSERT_NE(CONCEPT::CreateRelation(plain, sing, m.dog, nullptr, 1.0f, 0), nullptr);

    struct {
        CONCEPT* node;
        CONCEPT* expected;
        const char* what;
    } cases[] = {
        {song, face, "the face of the relation it is the subject of"},
        {meal, eat, "the action it results from"},
        {crumb, nullptr, "the result of something that is no action"},
        {plain, nullptr, "a relation that does not stand as a concept"},
        {m.cat, nullptr, "only inheritances"},
        {nullptr, nullptr, "no concept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CONCEPT::GetActionLink(c.node), c.expected) << c.what;
}
