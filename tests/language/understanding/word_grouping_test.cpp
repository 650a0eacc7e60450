// Tests of word groups and the word grouping: known groups matched in their
// chained order only, the name and meaning of a new group, and the passes
// over a word sequence (known groups, noun chains, genitives, places,
// coordinations) with the look-up flags that limit them.
#include "../../memory/engine/word_fixture.h"
#include "core/crc32.h"
#include "language/understanding/genitive_complements.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/verbal_groups.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using NAMES = std::vector<std::string>;

struct GROUPING : WORD_GRAPH {
    MEMORY_LOCK lock{&g.memory};
    CONCEPT* sentenceElem = g.Make("sentenceElem", 1);
    CONCEPT* person = Plain("person", 2, entity);
    CONCEPT* home = Plain("home", 2, place);
    CONCEPT* positionAction = Link("positionAction");
    CONCEPT* animal = Plain("animal", 2, entity);
    CONCEPT* cat = Plain("cat", 3, animal);
    CONCEPT* dog = Plain("dog", 3, animal);
    CONCEPT* kitten = Plain("kitten", 4, cat);

    GROUPING()
    {
        g.Parent(word, sentenceElem);
        g.Parent(wordGroup, sentenceElem);
        Define(positionAction, entity, place);
    }

    // A word concept with a form of the text and mask, meaning the concepts.
    CONCEPT* W(const char* text, WORD_FLAGS_t mask, std::initializer_list<CONCEPT*> meanings = {})
    {
        CONCEPT* w = LexWord(text, mask);
        ASSOCIATION* form = ASSOCIATION::GetInterface(w);
        std::strncpy(form->szText, text, sizeof(form->szText) - 1);
        for (CONCEPT* m : meanings)
            AddMeaning(w, m, 0);
        return w;
    }

    CONCEPT* Action(const char* name)
    {
        CONCEPT* c = Meaning(name, true);
        c->conceptFlags |= kConceptFrozen | kConceptAction;
        return c;
    }

    // The words with the masks of their forms.
    static void Fill(TAL::WORD_SEQUENCE* s, std::initializer_list<CONCEPT*> words)
    {
        for (CONCEPT* w : words) {
            WORD_FLAGS_t mask = {};
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(w))
                mask = form->Type;
            else
                GetWordTypeMask(w, &mask);
            s->Push(w, mask);
        }
    }

    // A known group under the kind: the words chained, meaning the concept.
    CONCEPT* Known(CONCEPT* kind, std::vector<CONCEPT*> words, CONCEPT* meaning)
    {
        TAL::WORD_RUN run;
        run.runLength = static_cast<int32_t>(words.size());
        run.words = words.data();
        return MakeWordGroupConcept(kind, &run, meaning);
    }

    static NAMES Names(const TAL::WORD_SEQUENCE& s)
    {
        NAMES names;
        for (int32_t i = 0; i < s.Count(); ++i)
            names.push_back(Name(s.words[i]));
        return names;
    }

    // The concept face of the relation <s, l, t>.
    static CONCEPT* Face(CONCEPT* s, CONCEPT* l, CONCEPT* t)
    {
        return GetOrCreateRelationConcept(CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0), nullptr);
    }

    int32_t ConceptCount() { return g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count; }
};

} // namespace

TEST(WordGroups, KnownGroupsMatchInTheirOrderOnly)
{
    GROUPING e;
    CONCEPT* potato = e.Meaning("potato");
    CONCEPT* pomme = e.W("pomme", bNoun);
    CONCEPT* de = e.W("de", bPrep);
    CONCEPT* terre = e.W("terre", bNoun);
    CONCEPT* mange = e.W("mange", bVerb);
    CONCEPT* known = e.Known(e.nominalGR, {pomme, de, terre}, potato);
    ASSERT_EQ(GROUPING::Name(known), "WG:pomme+de+terre");

    struct {
        std::vector<CONCEPT*> words;
        CONCEPT* expected;
        int32_t wordCount;
        const char* what;
    } cases[] = {
        {{pomme, de, terre}, known, 3, "the chained order"},
        {{pomme, de, terre, mange}, known, 3, "a longer run: the group's words only"},
        {{terre, de, pomme}, nullptr, 0, "the other order fails the follow test"},
        {{pomme, terre, de}, nullptr, 0, "a word between two chained ones"},
        {{pomme, de}, nullptr, 0, "an element no word takes"},
        {{mange, pomme, de, terre}, nullptr, 0, "a first word in no group"},
    };
    for (auto& c : cases) {
        TAL::WORD_RUN run;
        run.runLength = static_cast<int32_t>(c.words.size());
        run.words = c.words.data();
        run.makeNewConcept = 0;
        CONCEPT* found = MatchWordGroups(c.words[0], &run, 1);
        EXPECT_EQ(found, c.expected) << c.what;
        EXPECT_EQ(run.makeNewConcept, c.expected ? 0 : 1) << c.what << ": a new group is asked for without a match";
        if (c.expected) {
            EXPECT_EQ(run.wordCount, c.wordCount) << c.what;
            EXPECT_FLOAT_EQ(run.score, 1.0f) << c.what;
        }
    }

    // A group without meaning counts only when no meaning is required.
    CONCEPT* chat = e.W("chat", bNoun);
    CONCEPT* noir = e.W("noir", bAdjective);
    CONCEPT* bare = e.Known(e.nominalGR, {chat, noir}, nullptr);
    std::vector<CONCEPT*> words = {chat, noir};
    TAL::WORD_RUN run;
    run.runLength = 2;
    run.words = words.data();
    EXPECT_EQ(MatchWordGroups(chat, &run, 1), nullptr);
    EXPECT_EQ(MatchWordGroups(chat, &run, 0), bare);

    // A word that is no word element (no kind of the meaning's word role,
    // as a base article without meaning) inside a group fills its own place.
    CONCEPT* water = e.Meaning("water");
    CONCEPT* du = e.W("du", bPrep);
    CONCEPT* l = e.g.Make("l", 1);
    CONCEPT* eau = e.W("eau", bNoun);
    CONCEPT* inside = e.Known(e.nominalGR, {du, l, eau}, water);
    ASSERT_NE(inside, nullptr);
    struct {
        std::vector<CONCEPT*> words;
        CONCEPT* expected;
        const char* what;
    } gaps[] = {
        {{du, l, eau}, inside, "the word in its place"},
        {{du, eau}, nullptr, "the word left out"},
        {{du, pomme, eau}, nullptr, "another word in its place"},
    };
    for (auto& c : gaps) {
        TAL::WORD_RUN gapRun;
        gapRun.runLength = static_cast<int32_t>(c.words.size());
        gapRun.words = c.words.data();
        EXPECT_EQ(MatchWordGroups(du, &gapRun, 1), c.expected) << c.what;
    }
}

TEST(WordGroups, ANewNominalGroupMeansAKindOfItsNoun)
{
    GROUPING e;
    CONCEPT* le = e.W("le", bArticle.Or(bGenderM));
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* deux = e.W("deux", bAdjective);

    std::vector<CONCEPT*> words = {le, chat};
    TAL::WORD_RUN run;
    run.runLength = 2;
    run.words = words.data();
    CONCEPT* group = MakeWordGroupConcept(e.nominalGR, &run, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(GROUPING::Name(group), "WG:le+chat");
    EXPECT_TRUE(CONCEPT::IsA(group, e.nominalGR));
    CONCEPT* meaning = GetBestMeaning(group);
    ASSERT_NE(meaning, nullptr);
    EXPECT_NE(meaning, e.cat) << "cat has a child: the group means a new kind of it";
    EXPECT_TRUE(CONCEPT::IsA(meaning, e.cat));
    EXPECT_FALSE(CONCEPT::IsA(meaning, e.kitten));

    // Two nouns: the first gives the kind, the second a further parent.
    std::vector<CONCEPT*> two = {le, chat, chien};
    run.runLength = 3;
    run.words = two.data();
    CONCEPT* both = MakeWordGroupConcept(e.nominalGR, &run, nullptr);
    CONCEPT* bothMeaning = GetBestMeaning(both);
    ASSERT_NE(bothMeaning, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(bothMeaning, e.cat) && CONCEPT::IsA(bothMeaning, e.dog));

    // No meaning sought, none given; a known group is given back as it is.
    CONCEPT* none = MakeWordGroupConcept(e.nominalGR, &run, nullptr, GROUP_MEANING::kNone);
    MEANING_PAIR pair;
    EXPECT_EQ(GetFirstMeaning(none, &pair)->entry->relation, nullptr);
    run.makeNewConcept = 0;
    EXPECT_EQ(MakeWordGroupConcept(both, &run, nullptr), both);

    // A group of words without meaning means nothing; the article alone gives nothing.
    std::vector<CONCEPT*> bare = {le, deux};
    TAL::WORD_RUN bareRun;
    bareRun.runLength = 2;
    bareRun.words = bare.data();
    CONCEPT* plain = MakeWordGroupConcept(e.nominalGR, &bareRun, nullptr);
    EXPECT_EQ(GetFirstMeaning(plain, &pair)->entry->relation, nullptr);

    // A name longer than the limit is cut.
    std::vector<CONCEPT*> many(40, chien);
    TAL::WORD_RUN longRun;
    longRun.runLength = 40;
    longRun.words = many.data();
    CONCEPT* longGroup = MakeWordGroupConcept(e.nominalGR, &longRun, e.dog);
    ASSERT_NE(longGroup, nullptr);
    EXPECT_EQ(GROUPING::Name(longGroup).rfind("WG:chien+chien", 0), 0u);
    EXPECT_LE(GROUPING::Name(longGroup).size(), static_cast<size_t>(TAL::kGroupNameMax));
}

// A new group is found by its own name, and its class's name still finds
// the class.
TEST(WordGroups, ANewGroupLeavesItsClasssNameWhereItWas)
{
    GROUPING e;
    MEMORY* memory = &e.g.memory;
    const auto found = [memory](const char* name) {
        uint32_t key = Crc32(name, -1, 0);
        return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
    };
    const std::string className = GROUPING::Name(e.nominalGR);
    CONCEPT* le = e.W("le", bArticle.Or(bGenderM));
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    std::vector<CONCEPT*> words = {le, chat};
    TAL::WORD_RUN run;
    run.runLength = 2;
    run.words = words.data();
    CONCEPT* group = MakeWordGroupConcept(e.nominalGR, &run, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(found("WG:le+chat"), group);
    EXPECT_EQ(found(className.c_str()), e.nominalGR);

    std::vector<CONCEPT*> other = {le, le, chat};
    run.runLength = 3;
    run.words = other.data();
    CONCEPT* second = MakeWordGroupConcept(e.nominalGR, &run, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(found("WG:le+le+chat"), second);
    EXPECT_EQ(found("WG:le+chat"), group);
    EXPECT_EQ(found(className.c_str()), e.nominalGR);
}

// A new group takes its meaning from the element its word stands for: the
// element's relation along the parent's meaning points to a relation that
// holds the meaning, and the group means that relation's end where the
// meaning stands; else the word's own meaning when it relates to the meaning
// as the element's meaning does.
TEST(WordGroups, AnElementPassesItsMeaningOn)
{
    struct TRANSFER {
        CONCEPT* word;
        CONCEPT* element;
        CONCEPT* expected; // null: no meaning passed on
    };
    // The group means expected (or nothing) once the word passes on the element's meaning own.
    auto check = [](GROUPING& e, CONCEPT* own, const TRANSFER& t, const char* what) {
        CONCEPT* group = e.g.Make("group", 4);
        RELATION* made = TransferElementMeaning(t.word, t.element, own, group);
        MEANING_PAIR pair;
        CONCEPT* meant = CONCEPT::Cast(GetFirstMeaning(group, &pair)->entry->relation ? pair.element : nullptr);
        EXPECT_EQ(meant, t.expected) << what;
        EXPECT_EQ(made != nullptr, t.expected != nullptr) << what;
        if (made) {
            EXPECT_EQ(made->data.T, t.expected) << what << ": the relation made is the meaning";
        }
    };

    // The element's own relation <element, link, target>.
    struct OWN_RELATION {
        CONCEPT* link;
        CONCEPT* target;
        CONCEPT* expected;
    };
    struct {
        const char* what;
        OWN_RELATION (*build)(GROUPING& e, CONCEPT* own, CONCEPT* hold);
    } ownCases[] = {
        {"the meaning is the target's target",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             return OWN_RELATION{own, GROUPING::Face(e.person, hold, own), own};
         }},
        {"the meaning is the target's subject",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             return OWN_RELATION{own, GROUPING::Face(own, hold, e.person), own};
         }},
        {"the meaning is inside a relation the target holds: that relation",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             CONCEPT* inner = GROUPING::Face(own, hold, e.home);
             return OWN_RELATION{own, GROUPING::Face(e.person, hold, inner), inner};
         }},
        {"the meaning both nested and a direct end: the direct end",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             return OWN_RELATION{own, GROUPING::Face(GROUPING::Face(own, hold, e.home), hold, own), own};
         }},
        {"a relation along another link",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             return OWN_RELATION{hold, GROUPING::Face(e.person, hold, own), nullptr};
         }},
        {"a target relation without the meaning",
         [](GROUPING& e, CONCEPT*, CONCEPT* hold) {
             return OWN_RELATION{nullptr, GROUPING::Face(e.person, hold, e.home), nullptr};
         }},
        {"a target that is no relation",
         [](GROUPING& e, CONCEPT*, CONCEPT*) { return OWN_RELATION{nullptr, e.home, nullptr}; }},
    };
    for (auto& c : ownCases) {
        GROUPING e;
        CONCEPT* own = e.Action("ownAction");
        CONCEPT* hold = e.Action("holdAction");
        const OWN_RELATION r = c.build(e, own, hold);
        CONCEPT* element = e.W("sienne", bPronoun);
        CONCEPT::CreateRelation(element, r.link ? r.link : own, r.target, nullptr, 1.0f, 0);
        check(e, own, {e.W("mienne", bPronoun), element, r.expected}, c.what);
    }

    struct {
        const char* what;
        TRANSFER (*build)(GROUPING& e, CONCEPT* own, CONCEPT* hold);
    } otherCases[] = {
        {"the element only the target of such a relation",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             CONCEPT* element = GROUPING::Face(e.person, hold, own);
             CONCEPT::CreateRelation(e.home, own, element, nullptr, 1.0f, 0);
             return TRANSFER{e.W("mienne", bPronoun), element, nullptr};
         }},
        {"through the best meanings: the word's meaning",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             CONCEPT* held = GROUPING::Face(e.person, hold, own);
             CONCEPT::CreateRelation(e.cat, own, held, nullptr, 1.0f, 0);
             CONCEPT::CreateRelation(e.dog, RELATION::GetInterface(held)->data.L, own, nullptr, 1.0f, 0);
             return TRANSFER{e.W("mienne", bPronoun, {e.dog}), e.W("sienne", bPronoun, {e.cat}), e.dog};
         }},
        {"through the best meanings, the word's meaning unrelated",
         [](GROUPING& e, CONCEPT* own, CONCEPT* hold) {
             CONCEPT::CreateRelation(e.cat, own, GROUPING::Face(e.person, hold, own), nullptr, 1.0f, 0);
             return TRANSFER{e.W("mienne", bPronoun, {e.dog}), e.W("sienne", bPronoun, {e.cat}), nullptr};
         }},
    };
    for (auto& c : otherCases) {
        GROUPING e;
        CONCEPT* own = e.Action("ownAction");
        check(e, own, c.build(e, own, e.Action("holdAction")), c.what);
    }

    // The by-analogy search of a new group: the words stand for the parent's
    // elements in their chained order and the first element passes its meaning on.
    GROUPING e;
    CONCEPT* own = e.Action("ownAction");
    CONCEPT* hold = e.Action("holdAction");
    CONCEPT* la = e.W("la", bArticle);
    CONCEPT* sienne = e.W("sienne", bPronoun);
    CONCEPT::CreateRelation(la, own, GROUPING::Face(e.person, hold, own), nullptr, 1.0f, 0);
    CONCEPT* pattern = e.Known(e.nominalGR, {la, sienne}, own);
    CONCEPT* laWord = e.W("une", bArticle);
    CONCEPT* mienne = e.W("mienne", bPronoun);
    e.g.Parent(laWord, la);
    e.g.Parent(mienne, sienne);
    std::vector<CONCEPT*> words = {laWord, mienne};
    TAL::WORD_RUN run;
    run.runLength = 2;
    run.words = words.data();
    CONCEPT* group = MakeWordGroupConcept(pattern, &run, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(GetBestMeaning(group), own) << "the group means what its pattern's element passes on";
}

TEST(WordGrouping, KnownGroups)
{
    GROUPING e;
    CONCEPT* le = e.W("le", bArticle);
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* noir = e.W("noir", bAdjective);
    CONCEPT* dort = e.W("dort", bVerb);
    CONCEPT* leChat = e.Known(e.nominalGR, {le, chat}, e.cat);
    CONCEPT* chatNoir = e.Known(e.nominalGR, {chat, noir}, e.kitten);
    CONCEPT* un = e.W("un", bArticle);
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* court = e.W("court", bVerb);
    CONCEPT* vite = e.W("vite", bAdverb);
    e.Known(e.nominalGR, {un, chien}, e.dog);
    e.Known(e.verbalGroupGR, {court, vite}, e.animal);

    struct {
        std::initializer_list<CONCEPT*> words;
        uint32_t flags;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{le, chat, dort}, 0, {"WG:le+chat", "dort"}, "a group that begins with an article"},
        {{le, chat, noir}, 0, {"le", "WG:chat+noir"}, "gives way to the group at the next position"},
        {{dort, le, chat}, 0, {"dort", "WG:le+chat"}, "a pending group at the end"},
        {{le, chat, dort}, WORDF_GROUPS_AT_START, {"WG:le+chat", "dort"}, "at the start, where it was found"},
        {{dort, le, chat}, WORDF_GROUPS_AT_START, {"dort", "le", "chat"}, "not at the start"},
        {{chat}, 0, {"chat"}, "one word"},
        {{un, chien, court, vite}, 0, {"WG:un+chien", "WG:court+vite"}, "the word after a pending group is tried"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        e.Fill(&s, c.words);
        TAL::GroupKnownWordGroups(&s, 1, c.flags);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
        ASSERT_EQ(s.masks.Count(), s.Count()) << c.what;
    }
    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {le, chat, dort});
    TAL::GroupKnownWordGroups(&s, 1, 0);
    EXPECT_EQ(s.words[0], leChat) << "the known group itself, no new concept";
    EXPECT_TRUE(s.masks[0].HasAll(bArticle.Or(bNoun))) << "the union of the run's masks";
    (void)chatNoir;
}

TEST(WordGrouping, NounChains)
{
    GROUPING e;
    CONCEPT* le = e.W("le", bArticle);
    CONCEPT* petit = e.W("petit", bAdjective);
    CONCEPT* grand = e.W("grand", bAdjective);
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* du = e.W("du", bPrep.Or(bArticle));
    CONCEPT* dort = e.W("dort", bVerb);
    // The qualities adjectives are made to mean are kinds of an attribute's target.
    CONCEPT* attributeTarget = e.g.Make("attributeTarget", 1);
    CONCEPT* attributeAction = e.Link("attributeAction");
    e.Define(attributeAction, e.entity, attributeTarget);
    // Words the lexicon gives both as a noun and as an adjective.
    CONCEPT* gros = e.W("gros", bNoun.Or(bAdjective));
    CONCEPT* roux = e.W("roux", bNoun.Or(bAdjective));
    CONCEPT* caniche = e.W("caniche", bNoun.Or(bAdjective), {e.dog});

    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{le, petit, chat, dort}, {"WG:le+petit+chat", "dort"}, "article, adjective, noun"},
        {{le, chat, le, chien}, {"WG:le+chat", "WG:le+chien"}, "a second article starts a new phrase"},
        {{petit, grand, chat}, {"petit", "WG:grand+chat"}, "two adjectives end a chain"},
        {{chat, chien}, {"chat", "chien"}, "two nouns add no new category"},
        {{du, le, chat}, {"WG:du+le+chat"}, "a contracted preposition-article may be followed by an article"},
        {{dort}, {"dort"}, "one word"},
        {{le, gros, caniche, dort}, {"WG:le+gros+caniche", "dort"}, "noun-or-adjective words: adjective, noun"},
        {{le, caniche, roux, dort}, {"WG:le+caniche+roux", "dort"}, "noun-or-adjective words: noun, adjective"},
        {{gros, gros}, {"gros", "gros"}, "one word twice is no noun with its adjective"},
        {{le, gros, caniche, roux, dort}, {"WG:le+gros+caniche+roux", "dort"}, "an adjective on each side of the noun"},
        {{petit, grand}, {"petit", "grand"}, "two adjectives alone"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        e.Fill(&s, c.words);
        TAL::GroupNounChains(&s);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
    }
    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {le, petit, chat});
    TAL::GroupNounChains(&s);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_TRUE(CONCEPT::IsA(s.words[0], e.nominalGR));
    EXPECT_TRUE(CONCEPT::IsA(GetBestMeaning(s.words[0]), e.cat));

    // Of noun-or-adjective words the one that means a thing is the noun,
    // before or after the others, which qualify it (once each); the group
    // is one of its kind. The words have been read above: their qualities
    // are no things.
    struct {
        std::initializer_list<CONCEPT*> words;
        int32_t qualities;
    } qualifiedCases[] = {{{le, gros, caniche}, 1}, {{le, caniche, roux}, 1}, {{le, roux, caniche, gros}, 2}};
    for (const auto& c : qualifiedCases) {
        TAL::WORD_SEQUENCE qualified;
        e.Fill(&qualified, c.words);
        TAL::GroupNounChains(&qualified);
        ASSERT_EQ(qualified.Count(), 1);
        const std::string name = GROUPING::Name(qualified.words[0]);
        CONCEPT* meaning = GetBestMeaning(qualified.words[0]);
        ASSERT_NE(meaning, nullptr) << name;
        EXPECT_TRUE(CONCEPT::IsA(meaning, e.dog)) << name << " means " << GROUPING::Name(meaning);
        EXPECT_NE(meaning, e.dog) << name << ": a qualified group is one dog, not the kind";
        EXPECT_EQ(GROUPING::CountRelationsWith(meaning, attributeAction), c.qualities) << name;
    }

    // A known group and an adjective after it: the known group is the noun.
    CONCEPT* known = e.Known(e.nominalGR, {le, chien}, nullptr);
    TAL::WORD_SEQUENCE after;
    e.Fill(&after, {known, roux});
    TAL::GroupNounChains(&after);
    ASSERT_EQ(after.Count(), 1);
    CONCEPT* meaning = GetBestMeaning(after.words[0]);
    ASSERT_NE(meaning, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(meaning, e.dog));
    EXPECT_NE(meaning, GetBestMeaning(known)) << "the adjective makes it one of the known group's kind";

    // A group known from an earlier sentence after a phrase's first word
    // opens as its own first word does: after a word that may be a noun or
    // an adjective, one that opens with a preposition or an article starts
    // a phrase of its own, as its words would; one that opens with an
    // adjective goes on with the phrase.
    CONCEPT* a = e.W("\xE0", bPrep);
    CONCEPT* pierre = e.W("pierre", bPropername, {e.Plain("personPierre", 3, e.person)});
    CONCEPT* toPierre = e.Known(e.nominalGR, {a, pierre}, nullptr);
    CONCEPT* grandChat = e.Known(e.nominalGR, {grand, chat}, nullptr);
    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } knownAfter[] = {
        {{du, roux, toPierre}, {"WG:du+roux", GROUPING::Name(toPierre)}, "a known group that opens with a preposition"},
        {{le, caniche, known}, {"WG:le+caniche", GROUPING::Name(known)}, "a known group that opens with an article"},
        {{le, grandChat}, {"WG:le+" + GROUPING::Name(grandChat)}, "a known group that opens with an adjective"},
    };
    for (const auto& c : knownAfter) {
        TAL::WORD_SEQUENCE s;
        e.Fill(&s, c.words);
        TAL::GroupNounChains(&s);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
    }
}

// The genitive de: a noun group and "de" with one who may own (a kind of
// what ownAction's owner role is) are one group, one of the first group's
// kind, whose owner the reading is told; "de" with a thing is left alone.
TEST(WordGrouping, Genitives)
{
    GROUPING e;
    CONCEPT* ownAction = e.Link("ownAction");
    CONCEPT* ownActor = e.Plain("ownActor", 3, e.person);
    e.Define(ownAction, ownActor, e.entity);
    CONCEPT* personMarie = e.Plain("personMarie", 3, e.person);
    CONCEPT* milk = e.Plain("milk", 2, e.entity);
    CONCEPT* le = e.W("le", bArticle);
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* de = e.W("de", bPrep.Or(bArticle));
    CONCEPT* d = e.W("d", bPrep.Or(bArticle));
    CONCEPT* marie = e.W("marie", bPropername, {personMarie});
    CONCEPT* lait = e.W("lait", bNoun, {milk});
    CONCEPT* dort = e.W("dort", bVerb);

    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {le, chien, de, marie, dort});
    TAL::GroupNounChains(&s);
    ASSERT_EQ(s.Count(), 3) << "le chien | de marie | dort";
    EXPECT_EQ(TAL::GenitiveOwner(s.words[0]), nullptr);
    TAL::GroupGenitives(&s);
    ASSERT_EQ(GROUPING::Names(s).size(), 2u);
    EXPECT_EQ(GROUPING::Names(s)[1], "dort");
    EXPECT_EQ(TAL::GenitiveOwner(s.words[0]), personMarie) << "the name's own concept, not one under it";
    CONCEPT* owned = GetBestMeaning(s.words[0]);
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(owned, e.dog));
    EXPECT_NE(owned, e.dog) << "Marie's dog is one dog";

    struct {
        std::initializer_list<CONCEPT*> words;
        const char* what;
    } apart[] = {
        {{le, chien, d, lait}, "de with a thing names no owner"},
        {{de, marie, dort}, "no noun group before de"},
    };
    for (const auto& c : apart) {
        TAL::WORD_SEQUENCE t;
        e.Fill(&t, c.words);
        TAL::GroupNounChains(&t);
        const NAMES before = GROUPING::Names(t);
        TAL::GroupGenitives(&t);
        EXPECT_EQ(GROUPING::Names(t), before) << c.what;
        for (int32_t i = 0; i < t.Count(); ++i)
            EXPECT_EQ(TAL::GenitiveOwner(t.words[i]), nullptr) << c.what;
    }
}

TEST(WordGrouping, Places)
{
    GROUPING e;
    CONCEPT* paulConcept = e.Plain("Paul", 4, e.person);
    CONCEPT* kitchen = e.Plain("kitchen", 3, e.place);
    CONCEPT* chez = e.W("chez", bPrep, {e.geoPosAction});
    CONCEPT* dans = e.W("dans", bPrep, {e.positionAction});
    CONCEPT* par = e.W("par", bPrep);
    CONCEPT* paul = e.W("Paul", bPropername, {paulConcept});
    CONCEPT* cuisine = e.W("cuisine", bNoun, {kitchen});
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* dort = e.W("dort", bVerb);

    // A person without place: a new place under home, linked to the person.
    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {dort, chez, paul});
    TAL::GroupPlaces(&s);
    ASSERT_EQ(s.Count(), 2);
    CONCEPT* group = s.words[1];
    EXPECT_TRUE(CONCEPT::IsA(group, e.nominalGR));
    CONCEPT* place = GetBestMeaning(group);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(GROUPING::Name(place), "Paul'sPlace");
    EXPECT_TRUE(CONCEPT::IsA(place, e.home));
    CONCEPT::SEARCH_RESULT found = {SharedEndEntry(), nullptr};
    CONCEPT::GetGeoPos(paulConcept, &found, nullptr, e.geoPosAction);
    EXPECT_EQ(found.element, place) << "the person gets the place";

    // The second time the place is found, not made again.
    TAL::WORD_SEQUENCE again;
    e.Fill(&again, {chez, paul});
    TAL::GroupPlaces(&again);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(GetBestMeaning(again.words[0]), place);
    EXPECT_EQ(GROUPING::CountRelationsWith(paulConcept, e.geoPosAction), 1) << "no second place";

    // A place kind after a position preposition: the place is the meaning.
    TAL::WORD_SEQUENCE in;
    e.Fill(&in, {dans, cuisine});
    TAL::GroupPlaces(&in);
    ASSERT_EQ(in.Count(), 1);
    EXPECT_EQ(GetBestMeaning(in.words[0]), kitchen);

    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{dort, par, chat}, {"dort", "chat"}, "par without a place disappears"},
        {{par, par, chat}, {"par", "chat"}, "the word after par is not examined as a preposition"},
        {{dans, dort}, {"dans", "dort"}, "a verb is no place"},
        {{chez}, {"chez"}, "a preposition at the end"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE seq;
        e.Fill(&seq, c.words);
        TAL::GroupPlaces(&seq);
        EXPECT_EQ(GROUPING::Names(seq), c.expected) << c.what;
    }

    // "a" is both the preposition and avoir's form: the sentence's only verb
    // stays a verb ("Paul a une cuisine"); beside another verb it may lead a
    // place ("Paul dort a(\xE0) la cuisine", accents folded).
    CONCEPT* a = e.W("a", bPrep.Or(bVerb), {e.geoPosAction});
    struct {
        std::initializer_list<CONCEPT*> words;
        int32_t count;
        const char* what;
    } verbOrPreposition[] = {
        {{paul, a, cuisine}, 3, "the only verb is no preposition"},
        {{paul, dort, a, cuisine}, 3, "beside a verb, a place"},
    };
    for (const auto& c : verbOrPreposition) {
        TAL::WORD_SEQUENCE seq;
        e.Fill(&seq, c.words);
        TAL::GroupPlaces(&seq);
        EXPECT_EQ(seq.Count(), c.count) << c.what;
    }
}

TEST(WordGrouping, ParAfterAPassiveBringsTheAgent)
{
    GROUPING e;
    CONCEPT* auxilaryB = e.g.Make("auxilaryB", 2);
    CONCEPT* eat = e.Action("eat");
    CONCEPT* come = e.Action("come");
    e.Define(come, e.person, e.place);
    CONCEPT* kitchen = e.Plain("kitchen", 3, e.place);
    // "par" as the base lexicon has it: a position whose target lets any
    // noun through as a place.
    CONCEPT* par = e.W("par", bPrep, {e.positionAction});
    CONCEPT* cuisine = e.W("cuisine", bNoun, {kitchen});
    CONCEPT* est = e.W("est", bVerb.Or(bAuxBe).Or(bPresentInd));
    e.g.Parent(est, auxilaryB);
    CONCEPT* mangee = e.W("mang\xE9" "e", bVerb.Or(bPastPart), {eat});
    CONCEPT* mange = e.W("mange", bVerb.Or(bPresentInd), {eat});
    CONCEPT* venu = e.W("venu", bVerb.Or(bPastPart), {come});
    CONCEPT* pas = e.W("pas", bAdverb);
    CONCEPT* auxilary = e.g.Make("auxilary", 2);
    e.g.Parent(auxilaryB, auxilary);
    // The verbal group of the passive, as the word grouping makes it.
    CONCEPT* passive = e.Known(e.verbalGroupGR, {est, mangee}, eat);
    const std::string passiveName = GROUPING::Name(passive);
    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{est, mangee, par, cuisine}, {"est", "mang\xE9" "e", "cuisine"}, "the agent: par goes, no place"},
        {{est, pas, mangee, par, cuisine}, {"est", "pas", "mang\xE9" "e", "cuisine"}, "a negated passive"},
        {{passive, par, cuisine}, {passiveName, "cuisine"}, "the passive's verbal group"},
        {{mange, par, cuisine}, {"mange", "WG:par+cuisine"}, "an active verb: a place"},
        {{est, venu, par, cuisine}, {"est", "venu", "WG:par+cuisine"}, "a move to a place: a place"},
        {{mangee, par, cuisine}, {"mang\xE9" "e", "WG:par+cuisine"}, "a participle alone: a place"},
        {{par, cuisine}, {"WG:par+cuisine"}, "no verb before: a place"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE seq;
        e.Fill(&seq, c.words);
        TAL::GroupPlaces(&seq);
        NAMES names = GROUPING::Names(seq);
        for (std::string& name : names) // a group made again is named with its id
            name = name.substr(0, name.find('('));
        EXPECT_EQ(names, c.expected) << c.what;
    }
}

TEST(WordGrouping, Coordinations)
{
    GROUPING e;
    CONCEPT* eat = e.Action("eat");
    CONCEPT* drink = e.Action("drink");
    CONCEPT* mange = e.W("mange", bVerb, {eat});
    CONCEPT* boit = e.W("boit", bVerb, {drink});
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* vide = e.W("vide", bNoun);
    CONCEPT* et = e.W("et", bConjunction);
    CONCEPT* il = e.W("il", bPronoun, {e.person});
    CONCEPT* bark = e.Action("bark");
    CONCEPT* aboie = e.W("aboie", bVerb.Or(bPresentInd), {bark});
    CONCEPT* aboyer = e.W("aboyer", bVerb.Or(bInfinitive), {bark});
    CONCEPT* ne = e.W("ne", bAdverb);

    // Two actions: one verbal group meaning "eat/drink" with two situations.
    TAL::WORD_SEQUENCE actions;
    e.Fill(&actions, {mange, et, boit});
    TAL::GroupCoordinations(&actions);
    ASSERT_EQ(actions.Count(), 1);
    EXPECT_TRUE(CONCEPT::IsA(actions.words[0], e.verbalGroupGR));
    CONCEPT* both = GetBestMeaning(actions.words[0]);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(GROUPING::Name(both), "eat/drink");
    EXPECT_EQ(GROUPING::CountRelationsWith(both, e.situationAction), 2);

    // Two classes: "cat/dog" under animal, both kinds of it.
    TAL::WORD_SEQUENCE classes;
    e.Fill(&classes, {chat, et, chien});
    TAL::GroupCoordinations(&classes);
    ASSERT_EQ(classes.Count(), 1);
    CONCEPT* pair = GetBestMeaning(classes.words[0]);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(GROUPING::Name(pair), "cat/dog");
    EXPECT_TRUE(CONCEPT::IsA(pair, e.animal));
    EXPECT_TRUE(CONCEPT::IsA(e.cat, pair) && CONCEPT::IsA(e.dog, pair));

    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{mange, et, chat}, {"mange", "et", "chat"}, "only one side has an action: untouched"},
        {{chat, et, vide}, {"chat", "vide"}, "one side without meaning, both alike: the conjunction goes"},
        {{il, et, chat}, {"il", "et", "chat"}, "next to a subject pronoun: untouched"},
        {{chat, et, il}, {"chat", "et", "il"}, "before a subject pronoun: untouched"},
        {{et, chat}, {"et", "chat"}, "no left neighbour"},
        // Before a conjugated verb, with no verb before the conjunction, the
        // two nouns are the verb's one subject ("le chat et le chien aboient").
        {{chat, et, chien, aboie}, {"WG:chat+et+chien", "aboie"}, "before a conjugated verb: one subject"},
        {{chat, et, chien, ne, aboie}, {"WG:chat+et+chien", "ne", "aboie"}, "before a negated verb: one subject"},
        // After a clause of its own, a noun phrase before a conjugated verb
        // is the next clause's subject.
        {{chat, mange, chien, et, chat, aboie},
         {"chat", "mange", "chien", "et", "chat", "aboie"},
         "after a clause, before a conjugated verb: a new clause"},
        {{chat, et, chien, aboyer}, {"WG:chat+et+chien", "aboyer"}, "before an infinitive: coordinated"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        e.Fill(&s, c.words);
        TAL::GroupCoordinations(&s);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
    }

    // The same class twice is the class itself; no common ancestor, no class.
    EXPECT_EQ(MakeCoordinationClass(e.cat, e.cat, 1.0f, 1.0f), e.cat);
    CONCEPT* loner = e.g.Make("loner", 1);
    EXPECT_EQ(MakeCoordinationClass(e.cat, loner, 1.0f, 1.0f), nullptr);
}

TEST(WordGrouping, PassesAndTheirFlags)
{
    GROUPING e;
    CONCEPT* le = e.W("le", bArticle);
    CONCEPT* petit = e.W("petit", bAdjective);
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* dort = e.W("dort", bVerb);
    CONCEPT* et = e.W("et", bConjunction);
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    e.Known(e.nominalGR, {petit, chat}, e.kitten);

    struct {
        uint32_t flags;
        NAMES expected;
        const char* what;
    } cases[] = {
        {0, {"WG:le+WG:petit+chat", "dort"}, "known group, then the noun chain around it"},
        {WORDF_KNOWN_GROUPS_ONLY, {"le", "WG:petit+chat", "dort"}, "known groups only"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        e.Fill(&s, {le, petit, chat, dort});
        TAL::FindWordGroups(&s, 1, c.flags);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
    }
    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {chat, et, chien});
    TAL::FindWordGroups(&s, 1, 0);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(GROUPING::Name(GetBestMeaning(s.words[0])), "cat/dog");
}

TEST(WordGrouping, TheTokeniserBuildsAndGroupsTheSequence)
{
    GROUPING e;
    WORD_ROOT* root = WORD_ROOT::CreateNew(&e.g.memory, "mots", {});
    const struct {
        const char* text;
        WORD_FLAGS_t mask;
    } forms[] = {
        {"le", bArticle},  {"petit", bAdjective}, {"chat", bNoun}, {"dort", bVerb},   {"est", bVerb},
        {"ce", bPronoun},  {"que", bConjunction}, {"tu", bPronoun}, {"as", bVerb},    {"faim", bNoun},
        {"va", bVerb},     {"t", bPronoun},       {"il", bPronoun}, {"venir", bVerb}, {"rien", bNoun},
    };
    for (const auto& f : forms) {
        const WORD_KEY key(f.text);
        ASSERT_NE(LEXICON::CreateForm(&key, nullptr, root, "", nullptr, f.mask, 0), nullptr) << f.text;
    }
    const uint32_t noNewForm = WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm;

    struct {
        const char* text;
        NAMES expected;
    } cases[] = {
        {"Est-ce que tu as faim ?", {"est", "ce", "que", "tu", "as", "faim"}},
        {"Va-t-il venir", {"va", "il", "venir"}},
        {"Le petit chat dort", {"WG:le+petit+chat", "dort"}},
        {"le zzz chat", {"WG:le+chat"}},
        {" ?! ", {}},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        TAL::Tokenize(&e.g.memory, c.text, &s, noNewForm);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.text;
        EXPECT_EQ(s.masks.Count(), s.Count()) << c.text;
    }

    // The caller's word list holds the sentence's words afterwards; a word
    // concept refused by the look-up flags is left out.
    TAL::WORD_LIST list;
    TAL::WORD_SEQUENCE s;
    TAL::TokenizeWordList(&e.g.memory, "va zzz venir", &list, &s, noNewForm);
    ASSERT_EQ(list.words.count, 3);
    EXPECT_STREQ(list.words[1], "zzz");
    EXPECT_EQ(GROUPING::Names(s), (NAMES{"va", "venir"}));
    TAL::WORD_SEQUENCE refused;
    TAL::Tokenize(&e.g.memory, "faim rien", &refused, noNewForm | WORDF_NO_CREATE);
    EXPECT_EQ(GROUPING::Names(refused), (NAMES{"faim"})) << "rien has no word concept yet";
}

TEST(WordGrouping, AKnownGroupWithAnotherMeaningTakesBackOnlyWhatThisGroupingMade)
{
    GROUPING e;
    CONCEPT* pets = e.Plain("pets", 3, e.animal);
    CONCEPT* chat = e.W("chat", bNoun, {e.cat});
    CONCEPT* et = e.W("et", bConjunction);
    CONCEPT* chien = e.W("chien", bNoun, {e.dog});
    CONCEPT* known = e.Known(e.nominalGR, {chat, et, chien}, pets);

    // The coordination made for the phrase goes; the known group stands.
    TAL::WORD_SEQUENCE s;
    e.Fill(&s, {chat, et, chien});
    TAL::GroupCoordinations(&s);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.words[0], known);
    EXPECT_EQ(e.g.memory.FindConceptByName("cat/dog"), nullptr) << "the class made for the phrase is destroyed";
    EXPECT_EQ(GetBestMeaning(known), pets);

    // A meaning that existed before the grouping is never destroyed.
    TAL::WORD_SEQUENCE t;
    e.Fill(&t, {chat, et, chien});
    EXPECT_EQ(TAL::MakeGroupForRun(&t, 3, 0, e.verbalGroupGR, e.cat, 1), known);
    EXPECT_EQ(e.g.memory.FindConceptByName("cat"), e.cat);
    EXPECT_EQ(GROUPING::Name(e.cat), "cat");

    // Without a known group the new group means the coordination.
    TAL::WORD_SEQUENCE u;
    CONCEPT* souris = e.W("souris", bNoun, {e.kitten});
    e.Fill(&u, {chien, et, souris});
    TAL::GroupCoordinations(&u);
    ASSERT_EQ(u.Count(), 1);
    EXPECT_EQ(GROUPING::Name(GetBestMeaning(u.words[0])), "dog/kitten");
}

namespace {

// Actions with their defining relations, an auxiliary and question words.
struct VERBAL : GROUPING {
    CONCEPT* whWord = g.Make("whWord", 2);
    CONCEPT* auxilary = Plain("auxilary", 2, entity);
    CONCEPT* thing = Plain("thing", 2, entity);
    CONCEPT* food = Plain("food", 3, thing);
    CONCEPT* eat = Verb("eat", food);
    CONCEPT* drink = Verb("drink", thing);
    CONCEPT* have = Verb("have", thing);
    CONCEPT* want = Verb("want", action);
    CONCEPT* goTo = Verb("goTo", place);

    // An action <Actor, name, target>.
    CONCEPT* Verb(const char* name, CONCEPT* target)
    {
        CONCEPT* c = Act(name);
        c->conceptFlags |= kConceptFrozen;
        Define(c, actor, target);
        return c;
    }
    // A question placeholder that is an action (the kind "how" asks for).
    CONCEPT* Question(const char* name)
    {
        CONCEPT* c = Verb(name, thing);
        c->conceptFlags |= kConceptWhWord;
        return c;
    }
    TAL::WORD_SEQUENCE* Grouped(TAL::WORD_SEQUENCE* s, std::initializer_list<CONCEPT*> words)
    {
        Fill(s, words);
        TAL::GroupVerbalRuns(s);
        return s;
    }
};

} // namespace

TEST(VerbalGroups, AnAuxiliaryIsAbsorbedAndAFollowingActionNested)
{
    VERBAL v;
    CONCEPT* a = v.W("a", bVerb.Or(bPresentInd), {v.have});
    v.g.Parent(a, v.auxilary);
    CONCEPT* mange = v.W("mang\xE9", bVerb.Or(bPastPart), {v.eat});
    CONCEPT* veut = v.W("veut", bVerb, {v.want});
    CONCEPT* chat = v.W("chat", bNoun, {v.cat});

    TAL::WORD_SEQUENCE s;
    v.Grouped(&s, {chat, a, mange, chat});
    ASSERT_EQ(GROUPING::Names(s), (NAMES{"chat", "WG:a+mang\xE9", "chat"}));
    EXPECT_TRUE(CONCEPT::IsA(s.words[1], v.verbalGroupGR));
    EXPECT_EQ(VERBAL::MeaningNames(s.words[1]), (NAMES{"eat"})) << "the participle's action, not the auxiliary's";
    EXPECT_TRUE(s.masks[1].HasAll(bPresentInd.Or(bPastPart)));

    // A wanted action becomes the target of the wanting.
    TAL::WORD_SEQUENCE w;
    v.Grouped(&w, {veut, mange});
    ASSERT_EQ(w.Count(), 1);
    CONCEPT* meaning = GetBestMeaning(w.words[0]);
    ASSERT_NE(meaning, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(meaning, v.eat)) << GROUPING::Name(meaning);
    bool nested = false;
    for (COMPLETE_RELATION* entry : meaning->relationEnds) {
        RELATION* r = entry ? entry->relation.Get() : nullptr;
        nested = nested || (r && r->data.T == meaning && CONCEPT::Cast(r->data.L) &&
                            CONCEPT::IsA(CONCEPT::Cast(r->data.L), v.want));
    }
    EXPECT_TRUE(nested) << "<someone, want, the eating>";

    // Runs that do not group: one action position, or an action that cannot be wanted.
    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{mange, chat}, {"mang\xE9", "chat"}, "one action"},
        {{mange, v.W("alle", bVerb, {v.goTo})}, {"mang\xE9", "alle"}, "goTo is not food"},
        {{mange}, {"mang\xE9"}, "one word"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE t;
        v.Grouped(&t, c.words);
        EXPECT_EQ(GROUPING::Names(t), c.expected) << c.what;
    }
}

TEST(VerbalGroups, FailingCombinationsDisappear)
{
    VERBAL v;
    CONCEPT* wantPlace = v.Verb("wantPlace", v.place);
    CONCEPT* veut = v.W("veut", bVerb, {v.want, wantPlace});
    CONCEPT* prend = v.W("prend", bVerb, {v.eat, v.drink});

    TAL::WORD_SEQUENCE s;
    v.Grouped(&s, {veut, prend});
    ASSERT_EQ(s.Count(), 1);
    const NAMES meanings = VERBAL::MeaningNames(s.words[0]);
    ASSERT_EQ(meanings.size(), 2u) << "of four combinations, the two that want an action";
    int32_t eats = 0;
    int32_t drinks = 0;
    RITER it(s.words[0], &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(s.words[0], &pair, &it)->entry->relation) {
        eats += CONCEPT::IsA(CONCEPT::Cast(pair.element), v.eat);
        drinks += CONCEPT::IsA(CONCEPT::Cast(pair.element), v.drink);
    }
    EXPECT_EQ(eats, 1);
    EXPECT_EQ(drinks, 1);
    EXPECT_EQ(v.g.memory.FindConceptByName("wantPlace"), wantPlace) << "a concept older than the run stays";

    // A concept made during the run is deleted when dropped; an older one never.
    const int32_t limit = TAL::NextConceptId(v.eat);
    CONCEPT* temporary = v.g.memory.CreateConcept(v.eat, "temporary", 0x200, 1.0f);
    ASSERT_NE(temporary, nullptr);
    TAL::DropTemporaryConcept(v.eat, limit);
    EXPECT_EQ(v.g.memory.FindConceptByName("eat"), v.eat);
    TAL::DropTemporaryConcept(temporary, limit);
    EXPECT_EQ(v.g.memory.FindConceptByName("temporary"), nullptr);
}

TEST(VerbalGroups, ArticlesInsideARunMoveBehindTheGroup)
{
    VERBAL v;
    CONCEPT* how = v.Question("how");
    CONCEPT* comment = v.W("comment", bAdverb, {how});
    CONCEPT* le = v.W("le", bArticle.Or(bPronoun));
    CONCEPT* mange = v.W("mange", bVerb, {v.eat});
    CONCEPT* pomme = v.W("pomme", bNoun, {v.food});

    struct {
        std::initializer_list<CONCEPT*> words;
        NAMES expected;
        const char* what;
    } cases[] = {
        {{comment, le, mange, pomme}, {"WG:comment+mange", "le", "pomme"}, "an article moved behind the group"},
        {{comment, mange, le}, {"WG:comment+mange", "le"}, "a trailing article stays outside"},
        {{comment, le, le, le, le, mange}, {"WG:comment+mange", "le", "le", "le", "le"}, "four positions without action"},
        {{comment, le, le, le, le, le, mange}, {"comment", "le", "le", "le", "le", "le", "mange"},
         "the run ends before a fifth"},
        {{mange, le, mange}, {"mange", "le", "mange"}, "after a verb an article ends the run"},
    };
    for (const auto& c : cases) {
        TAL::WORD_SEQUENCE s;
        v.Grouped(&s, c.words);
        EXPECT_EQ(GROUPING::Names(s), c.expected) << c.what;
    }

    // The question placeholder asks about the action.
    TAL::WORD_SEQUENCE s;
    v.Grouped(&s, {comment, mange});
    ASSERT_EQ(s.Count(), 1);
    CONCEPT* asked = GetBestMeaning(s.words[0]);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(GROUPING::Name(asked), "WH:eat");
    EXPECT_TRUE(CONCEPT::IsA(asked, v.eat) && CONCEPT::IsA(asked, v.whWord));
}

TEST(VerbalGroups, OnlyTheSurvivingCombinationsLeaveConcepts)
{
    // Two candidates for each of two words: the memory gains exactly what
    // the same run with only the surviving choices gains.
    auto gained = [](bool withFailingChoices) {
        VERBAL v;
        CONCEPT* wantPlace = v.Verb("wantPlace", v.place);
        CONCEPT* veut = withFailingChoices ? v.W("veut", bVerb, {v.want, wantPlace}) : v.W("veut", bVerb, {v.want});
        CONCEPT* prend = v.W("prend", bVerb, {v.eat, v.drink});
        const int32_t before = v.ConceptCount();
        TAL::WORD_SEQUENCE s;
        v.Grouped(&s, {veut, prend});
        EXPECT_EQ(s.Count(), 1);
        return v.ConceptCount() - before;
    };
    const int32_t all = gained(true);
    EXPECT_GT(all, 1) << "the group and the nested actions";
    EXPECT_EQ(all, gained(false));

    // Every combination fails at the third word: nothing of the run stays.
    VERBAL v;
    CONCEPT* quick = v.Act("quick");
    quick->conceptFlags |= kConceptFrozen;
    CONCEPT* veut = v.W("veut", bVerb, {v.want});
    CONCEPT* prend = v.W("prend", bVerb, {v.eat, v.goTo});
    CONCEPT* vite = v.W("vite", bAdverb, {quick});
    const int32_t before = v.ConceptCount();
    TAL::WORD_SEQUENCE s;
    v.Grouped(&s, {veut, prend, vite});
    EXPECT_EQ(GROUPING::Names(s), (NAMES{"veut", "prend", "vite"}));
    EXPECT_EQ(v.ConceptCount(), before) << "the subjects and nested actions of failed combinations are deleted";
}

TEST(VerbalGroups, TheCombinationsOfALongRunAreBounded)
{
    // Twelve verbs of four actions each, every action a kind of all four of
    // the verb before: every one of the 4^12 choices holds, and at most 256
    // are built; once there, a verb's first action only is tried. The 256
    // combinations all end at that action, and the group means it once.
    VERBAL v;
    std::vector<CONCEPT*> previous;
    TAL::WORD_SEQUENCE s;
    for (int w = 0; w < 12; ++w) {
        CONCEPT* verb = v.W(("verbe" + std::to_string(w)).c_str(), bVerb);
        std::vector<CONCEPT*> actions;
        for (int a = 0; a < 4; ++a) {
            CONCEPT* action = v.Verb(("act" + std::to_string(w) + "_" + std::to_string(a)).c_str(), v.thing);
            for (CONCEPT* parent : previous)
                v.g.Parent(action, parent);
            AddMeaning(verb, action, 0);
            actions.push_back(action);
        }
        previous = actions;
        s.Push(verb, bVerb);
    }
    TAL::GroupVerbalRuns(&s);
    ASSERT_EQ(s.Count(), 1) << "one group of the whole run";
    EXPECT_EQ(VERBAL::MeaningNames(s.words[0]), (NAMES{"act11_0"}));
}
