// Tests of the lapse test's word network and of the random test network on
// the base memory: the listed words in order, the topics, word concepts,
// associations and meanings with their weights, a second run's names; the
// random tree's size per branching, its links, and its repeatability.
#include "../language/understanding/base_memory.h"
#include "demos/word_network.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The order matters: the array the run fills is compared with this one index by index. Both this
// array's 21 entries and the 11 of the next are repeated as literal counts in the tests, so a word
// added here needs those changed too.
const char* const kListed[] = {"ville",   "public",     "loisir",  "formation", "commerce", "enseignement", "banlieue",
                               "travail", "social",     "salaire", "personnel", "pauvret\xE9", "logement", "individu",
                               "profession", "service", "bruit",   "fatigue",   "famille",  "industrie",    "foyer"};
// The literal for "école" is split because a hex escape takes every hex digit that follows:
// unsplit, the "c" would be read as part of the escape.
const char* const kOthers[] = {"citoyen", "maire", "priv\xE9", "tennis", ("\xE9" "cole"), "quartier",
                               "immeuble", "m\xE9tier", "maison", "usine", "vente"};

std::string Name(INTERFACEABLE* element)
{
    return INTERFACEABLE::GetName(element);
}

TEST(WordNetwork, TestPlaceCategoriesBuildsTheTables)
{
    auto memory = MakeBaseMemory();
    // Declared after the memory, so at scope end the lock is released before the memory is
    // destroyed.
    MEMORY_LOCK lock(memory.get());
    ALLOC_ARRAY<CONCEPT*> words;
    CONCEPT* list = TestPlaceCategories(memory.get(), &words);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Name(list), "Liste de Mots A Retenir");
    EXPECT_TRUE(CONCEPT::IsA(list, memory->GetAccessConcept(AX_Actor)));
    ASSERT_EQ(words.count, 21);
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(Name(words[i]), std::string("mot:") + kListed[i]) << i;

    CONCEPT* perform = memory->GetAccessConcept(AX_performAction);
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* subject = CONCEPT::GetSubElement(perform, 0, 0);
    // The word concepts by their names; the topics through their meanings
    // (a topic whose word the memory already names, "ville", gets "(%x)").
    std::set<CONCEPT*> topics, wordConcepts;
    // The arrays decay to pointers in the braced list and lose their lengths, so the inner loop
    // picks 21 or 11 by comparing the pointer.
    for (const char* const* group : {kListed, kOthers})
        for (size_t i = 0; i < (group == kListed ? 21u : 11u); ++i) {
            CONCEPT* word = memory->FindConceptByName((std::string("mot:") + group[i]).c_str());
            ASSERT_TRUE(word) << group[i];
            EXPECT_TRUE(CONCEPT::IsA(word, memory->GetAccessConcept(AX_word))) << group[i];
            wordConcepts.insert(word);
            CONCEPT* topic = nullptr;
            // Slots and their relations may be null. Of the word's relations, only those it enters
            // at end 0 through a kind of the meaning link count, and their T is the topic.
            for (COMPLETE_RELATION* e : word->relationEnds)
                if (e && e->relation && e->EndIndex() == 0 && CONCEPT::IsA(CONCEPT::Cast(e->relation->data.L), mean))
                    topic = CONCEPT::Cast(e->relation->data.T);
            ASSERT_NE(topic, nullptr) << group[i];
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "ville" followed by a bracketed suffix still passes.
            EXPECT_EQ(Name(topic).rfind(group[i], 0), 0u) << Name(topic);
            EXPECT_TRUE(CONCEPT::IsA(topic, subject)) << group[i];
            topics.insert(topic);
        }
    CONCEPT* letterF = memory->FindConceptByName("mot:lettreF");
    ASSERT_NE(letterF, nullptr);
    // Added after the loop because no topic is looked up for it, which is why 32 topics stand
    // against 33 word concepts.
    wordConcepts.insert(letterF);
    // A set drops duplicates, so 21 + 11 = 32 also proves that no two words share a topic.
    EXPECT_EQ(topics.size(), 32u);
    EXPECT_EQ(wordConcepts.size(), 33u);

    // Associations by kind, with the strength as weight; meanings of weight 7.
    int32_t topicLinks = 0, wordLinks = 0, meanings = 0, letterLinks = 0;
    // A multiset keeps repeated weights; a plain set would merge equal strengths, and its size
    // would no longer stand for the number of links.
    std::multiset<float> strengths;
    // The table holds the base memory's relations as well, so a relation counts only when both its
    // ends are in the sets gathered above.
    for (void* element : memory->GetTableFor(StaticType(ST_RELATION))->elements) {
        auto* relation = static_cast<RELATION*>(element);
        CONCEPT* s = CONCEPT::Cast(relation->data.S);
        CONCEPT* l = CONCEPT::Cast(relation->data.L);
        CONCEPT* t = CONCEPT::Cast(relation->data.T);
        if (!s || !l || !t)
            continue;
        if (CONCEPT::IsA(l, mean) && wordConcepts.count(s) && topics.count(t)) {
            ++meanings;
            EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeight(relation), 7.0f) << Name(s);
        } else if (CONCEPT::IsA(l, perform) && topics.count(s) && topics.count(t)) {
            ++topicLinks;
            strengths.insert(INTERFACEABLE::GetWeight(relation));
        } else if (CONCEPT::IsA(l, perform) && wordConcepts.count(s) && wordConcepts.count(t)) {
            ++wordLinks;
            // These four links are already among the word links; this is a second tally of them,
            // not an addition.
            letterLinks += t == letterF ? 1 : 0;
            strengths.insert(INTERFACEABLE::GetWeight(relation));
        }
    }
    EXPECT_EQ(meanings, 32);
    // The tables hold 43 + 32 topic rows and 33 + 4 + 39 word rows.
    EXPECT_EQ(topicLinks, 75);
    EXPECT_EQ(wordLinks, 76);
    EXPECT_EQ(letterLinks, 4);
    EXPECT_EQ(strengths.count(1.0f) + strengths.count(2.0f) + strengths.count(3.0f) + strengths.count(4.0f),
              strengths.size())
        << "strengths 1 to 4";
    EXPECT_EQ(memory->GetBlockKind(), 0);

    // A second run names its concepts apart.
    ALLOC_ARRAY<CONCEPT*> again;
    TestPlaceCategories(memory.get(), &again);
    ASSERT_EQ(again.count, 21);
    EXPECT_NE(again[0], words[0]);
    // The opening and closing brackets are checked apart, so the text between them stays free to
    // vary.
    EXPECT_EQ(Name(again[0]).rfind("mot:ville(", 0), 0u) << Name(again[0]);
    EXPECT_EQ(Name(again[0]).back(), ')');
}

// The relations the run made, by creation index of their ends (or the
// link's name for links made before the run).
using LINK = std::tuple<int32_t, std::string, int32_t>;
// Each call builds its own base memory and returns indices and names instead of pointers, which
// would be meaningless once that memory is gone and could not be compared between runs.
std::vector<LINK> RandomRun(int32_t branching, int32_t* newConcepts)
{
    auto memory = MakeBaseMemory();
    MEMORY_LOCK lock(memory.get());
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
    // The root is made before the two counts are read, so neither it nor the relations its
    // creation adds are reported as new.
    CONCEPT* root = memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "Root", 0x200, 1.0f);
    const int32_t firstConcept = concepts->elements.count;
    const int32_t firstRelation = relations->elements.count;
    BuildRandomTestNetwork(memory.get(), root, branching);
    *newConcepts = concepts->elements.count - firstConcept;
    // New concepts number from 0 in creation order, and the root is given -1, below all of them.
    auto index = [&](INTERFACEABLE* e) {
        return e == root ? -1 : concepts->elements.IndexOf(static_cast<void*>(CONCEPT::Cast(e))) - firstConcept;
    };
    std::vector<LINK> links;
    for (int32_t i = firstRelation; i < relations->elements.count; ++i) {
        auto* relation = static_cast<RELATION*>(relations->elements[i]);
        const std::string link = Name(relation->data.L);
        if (link == "inheriteAction" && CONCEPT::Cast(relation->data.T) == memory->GetAccessConcept(AX_Actor))
            continue; // an instance's own parent
        if (CONCEPT::Cast(relation->data.T) == memory->GetAccessConcept(AX_performAction))
            continue; // A1 and A2 themselves
        links.emplace_back(index(relation->data.S), link, index(relation->data.T));
    }
    return links;
}

TEST(RandomTestNetwork, SizesLinksAndRepeatability)
{
    int32_t made = 0;
    const std::vector<LINK> one = RandomRun(1, &made);
    EXPECT_EQ(made, 2 + 1) << "A1, A2 and one child";
    // Stops the test here if nothing was linked, since the next check reads the first entry.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(std::get<0>(one[0]), -1) << "the root's child";

    const std::vector<LINK> four = RandomRun(4, &made);
    // A1 and A2, then three levels of 4, 16 and 64 children: 86 concepts, numbered 0 to 85.
    EXPECT_EQ(made, 2 + 4 + 16 + 64);
    int32_t treeLinks = 0;
    std::set<std::string> pairLinks;
    for (const LINK& link : four) {
        // A tree link runs from an earlier concept to the next child not yet seen. Children start
        // at 2, after A1 and A2, so the first must point to 2 and the 84th to 85. Whatever does
        // not fit that sequence is taken as a pair link.
        if (std::get<0>(link) < std::get<2>(link) && treeLinks < 84 && std::get<2>(link) == treeLinks + 2)
            ++treeLinks;
        else
            pairLinks.insert(std::get<1>(link));
    }
    EXPECT_EQ(treeLinks, 84) << "one link to each child, in creation order";
    EXPECT_FALSE(pairLinks.empty());
    for (const std::string& link : pairLinks)
        EXPECT_TRUE(link == "A1" || link == "A2") << link;

    int32_t madeAgain = 0;
    // Vector equality covers the order, both ends and the name of each link, so one differing draw
    // that alters a link fails it.
    EXPECT_EQ(RandomRun(4, &madeAgain), four) << "the same draws";
    EXPECT_EQ(madeAgain, made);
}

} // namespace
