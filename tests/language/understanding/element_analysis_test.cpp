// Tests of the element record: meanings kept once and at most 50, the
// all-actions flag, a single article, a question word, and the flags of
// verbal groups (infinitive, auxiliary of kind auxilaryB) and nominal
// groups (preposition, noun) read from their members.
#include "../../memory/engine/word_fixture.h"
#include "language/understanding/element_analysis.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/groups.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Members are initialised in the order they are written, after the base that holds g. The lock is
// thus built before the first g.Make call and destroyed before g, so a new concept member belongs
// below it.
struct ELEMENTS : WORD_GRAPH {
    MEMORY_LOCK lock{&g.memory};
    CONCEPT* sentenceElem = g.Make("sentenceElem", 1);
    CONCEPT* whWord = g.Make("whWord", 2);
    CONCEPT* auxilary = g.Make("auxilary", 2);
    CONCEPT* auxilaryB = g.Make("auxilaryB", 3);
    CONCEPT* auxilaryA = g.Make("auxilaryA", 3);

    // auxilaryA and auxilaryB share the parent auxilary, so a test can use two auxiliaries that
    // differ in nothing but their kind.
    ELEMENTS()
    {
        g.Parent(word, sentenceElem);
        g.Parent(wordGroup, sentenceElem);
        g.Parent(auxilaryB, auxilary);
        g.Parent(auxilaryA, auxilary);
    }

    // A group of the kind with the words as its chained members, meaning
    // the concept when given.
    CONCEPT* GroupOf(CONCEPT* kind, std::initializer_list<CONCEPT*> members, CONCEPT* meaning = nullptr)
    {
        CONCEPT* group = Plain("group", 4, kind);
        if (meaning)
            AddMeaning(group, meaning, 0);
        // Each member is linked to the one before it, the first to none: for {sur, la, noun} the
        // calls receive nullptr, sur and la. The order of the list is therefore the order of the
        // chain.
        CONCEPT* previous = nullptr;
        for (CONCEPT* member : members) {
            AddGroupElement(group, member, sentenceElem, previous, 0);
            previous = member;
        }
        return group;
    }

    // An action concept whose flags stay as the test sets them when the
    // graph's inherited flags are computed again.
    CONCEPT* Action(const char* name)
    {
        CONCEPT* c = Meaning(name, true);
        c->conceptFlags |= kConceptFrozen | kConceptAction;
        return c;
    }

    // Every call starts from a new record, so nothing carries over between cases. To gather
    // several elements in one record, a test calls TAL::AnalyseElement on that record itself.
    TAL::ELEMENT_INFO Analyse(CONCEPT* element, WORD_FLAGS_t mask = {})
    {
        TAL::ELEMENT_INFO info;
        TAL::AnalyseElement(&info, element, mask);
        return info;
    }
};

} // namespace

TEST(ElementAnalysis, MeaningsAreKeptOnceAndAtMostFifty)
{
    ELEMENTS e;
    CONCEPT* many = e.LexWord("beaucoup", bNoun);
    // m0 to m49 are plain meanings and m50 to m59 are actions, so the ten that find no room differ
    // in kind from the fifty that are kept.
    for (int i = 0; i < 60; ++i)
        AddMeaning(many, i >= 50 ? e.Action(("m" + std::to_string(i)).c_str()) : e.Meaning(("m" + std::to_string(i)).c_str()), 0);
    TAL::ELEMENT_INFO info = e.Analyse(many);
    // Fatal on failure, because meanings[49] is read below and is filled only when the count has
    // reached fifty.
    ASSERT_EQ(info.meaningCount, 50);
    EXPECT_EQ(ELEMENTS::Name(info.meanings[0]), "m0");
    EXPECT_EQ(ELEMENTS::Name(info.meanings[49]), "m49") << "the first fifty in walk order";
    EXPECT_EQ(info.flags & TAL::ELEM_ALL_ACTIONS, 0u) << "the actions after the fiftieth do not count";

    CONCEPT* eat = e.Action("eat");
    CONCEPT* mange = e.LexWord("mange", bVerb);
    AddMeaning(mange, eat, 0);
    AddMeaning(mange, eat, 0); // reached twice through two relations
    TAL::ELEMENT_INFO verb = e.Analyse(mange);
    EXPECT_EQ(verb.meaningCount, 1) << "a meaning reached twice is kept once";
    EXPECT_EQ(verb.flags & TAL::ELEM_ALL_ACTIONS, TAL::ELEM_ALL_ACTIONS);

    // A record gathers further elements' meanings without copies.
    TAL::AnalyseElement(&verb, mange, {});
    EXPECT_EQ(verb.meaningCount, 1);
    // With no meaning at all, none fails to be an action, yet the all-actions flag has to stay
    // off: an empty set does not count as all actions.
    TAL::ELEMENT_INFO none = e.Analyse(e.LexWord("vide", bNoun));
    EXPECT_EQ(none.meaningCount, 0);
    EXPECT_EQ(none.flags, 0u) << "no meaning: no flag";
}

TEST(ElementAnalysis, SingleWords)
{
    ELEMENTS e;
    CONCEPT* person = e.Meaning("person");
    CONCEPT* who = e.Meaning("WH:person");
    e.g.Parent(who, person);
    CONCEPT* qui = e.LexWord("qui", bPronoun);
    AddMeaning(qui, who, 0);
    // Neither meaning of qui is made by Action, so its case expects the question flag alone.
    AddMeaning(qui, e.whWord, 0);

    struct {
        CONCEPT* element;
        uint32_t expected;
        const char* what;
    } cases[] = {
        {e.LexWord("le", bArticle.Or(bGenderM)), TAL::ELEM_ARTICLE, "an article only"},
        {e.LexWord("la", bArticle.Or(bPronoun)), 0, "an article that is also a pronoun"},
        {e.LexWord("42", bArticle.Or(bFigure)), 0, "a number in figures"},
        {qui, TAL::ELEM_QUESTION_WORD, "a word meaning whWord"},
        {e.Word("sansforme"), 0, "no word form"},
    };
    // Whole flag values are compared, so an extra flag fails a case just as a missing one does.
    for (const auto& c : cases)
        EXPECT_EQ(e.Analyse(c.element).flags, c.expected) << c.what;
}

TEST(ElementAnalysis, VerbalGroups)
{
    ELEMENTS e;
    CONCEPT* come = e.Action("come");
    CONCEPT* be = e.Action("be");
    // est and a carry the same word flags and the same meaning; only the parent differs, auxilaryB
    // for one and auxilaryA for the other.
    CONCEPT* est = e.LexWord("est", bVerb.Or(bPresentInd));
    e.g.Parent(est, e.auxilaryB);
    AddMeaning(est, be, 0);
    CONCEPT* a = e.LexWord("a", bVerb.Or(bPresentInd));
    e.g.Parent(a, e.auxilaryA);
    AddMeaning(a, be, 0);
    CONCEPT* venu = e.LexWord("venu", bVerb.Or(bPastPart));
    AddMeaning(venu, come, 0);

    // The mask is given for the group and need not agree with its members: venu is a past
    // participle, yet its group counts as an infinitive when the mask has bInfinitive with
    // bPresentPart, and not when it has bPresentInd. A lone est sets no auxiliary flag although it
    // is of kind auxilaryB.
    struct {
        CONCEPT* group;
        WORD_FLAGS_t mask;
        uint32_t expected;
        const char* what;
    } cases[] = {
        {e.GroupOf(e.verbalGroupGR, {est, venu}, come), bVerb.Or(bPresentInd).Or(bPastPart),
         TAL::ELEM_ALL_ACTIONS | TAL::ELEM_AUXILIARY_B, "auxiliary of kind auxilaryB, then a participle"},
        {e.GroupOf(e.verbalGroupGR, {a, venu}, come), bVerb.Or(bPastPart), TAL::ELEM_ALL_ACTIONS,
         "an auxiliary of another kind"},
        {e.GroupOf(e.verbalGroupGR, {est}, be), bVerb.Or(bPresentInd), TAL::ELEM_ALL_ACTIONS,
         "the auxiliary alone is its last verb"},
        {e.GroupOf(e.verbalGroupGR, {venu}, come), bVerb.Or(bInfinitive).Or(bPresentPart),
         TAL::ELEM_ALL_ACTIONS | TAL::ELEM_INFINITIVE, "infinitive with the present participle"},
        {e.GroupOf(e.verbalGroupGR, {venu}, come), bVerb.Or(bInfinitive).Or(bPresentInd), TAL::ELEM_ALL_ACTIONS,
         "infinitive with the present"},
    };
    for (const auto& c : cases) {
        TAL::ELEMENT_INFO info = e.Analyse(c.group, c.mask);
        EXPECT_EQ(info.flags, c.expected) << c.what;
        EXPECT_NE(info.firstMemberWord, nullptr) << c.what;
    }
}

TEST(ElementAnalysis, NominalGroups)
{
    ELEMENTS e;
    CONCEPT* table = e.Meaning("table");
    CONCEPT* sur = e.LexWord("sur", bPrep);
    CONCEPT* la = e.LexWord("la", bArticle);
    CONCEPT* noun = e.LexWord("table", bNoun);
    AddMeaning(noun, table, 0);
    // One form with both word classes counts as the preposition: {la, entre} gives the preposition
    // flag and no noun flag.
    CONCEPT* both = e.LexWord("entre", bPrep.Or(bNoun));
    CONCEPT* qui = e.LexWord("qui", bPronoun);
    AddMeaning(qui, e.whWord, 0);

    // The groups get no meaning of their own, and no all-actions flag is expected. The first
    // member is recorded whatever the kind of group: {sur, noun} in a plain word group yields no
    // flag but still yields sur.
    struct {
        CONCEPT* group;
        uint32_t expected;
        CONCEPT* first;
        const char* what;
    } cases[] = {
        {e.GroupOf(e.nominalGR, {sur, la, noun}), TAL::ELEM_HAS_PREPOSITION | TAL::ELEM_HAS_NOUN, sur,
         "preposition, article and noun"},
        {e.GroupOf(e.nominalGR, {la, both}), TAL::ELEM_HAS_PREPOSITION, la, "a form both preposition and noun"},
        {e.GroupOf(e.wordGroup, {sur, noun}), 0, sur, "a group that is not nominal"},
        {e.GroupOf(e.nominalGR, {qui, noun}), TAL::ELEM_HAS_NOUN | TAL::ELEM_QUESTION_WORD, qui,
         "a member meaning whWord"},
    };
    for (const auto& c : cases) {
        // The mask is the same for every group, so differences between the results come from the
        // group's kind and its members.
        TAL::ELEMENT_INFO info = e.Analyse(c.group, bNoun);
        EXPECT_EQ(info.flags, c.expected) << c.what;
        EXPECT_EQ(info.firstMemberWord, c.first) << c.what;
    }
}
