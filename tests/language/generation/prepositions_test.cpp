// Tests of prepositions, complements and the nominal model on the
// generated base dump, with small marker fixtures: the role marker of an
// end (none for the link or a concept that is no end; verb markers for
// action complements only; restricted markers), the strongest qualifier (an
// agreeing adjective, a complement in a group of its own, the adjective
// position flag, equal powers) and a noun group in the nominal model's order.
#include "generation_fixture.h"

#include "language/generation/generated_sentence.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Prepositions : GENERATION_TEST {
    CONCEPT* Grammar(GRAMMAR_ACCESS_INDEX name) { return m.memory->GetGrammarConcept(name); }
    CONCEPT* Access(ACCESS_INDEX name) { return m.memory->GetAccessConcept(name); }
    CONCEPT* One(CONCEPT* cls, const char* name) { return m.memory->CreateConcept(cls, name, 0, 1.0f); }

    // An action defined by <actor, action, target>; its target role.
    CONCEPT* DefineAction(const char* name, CONCEPT** targetRole)
    {
        CONCEPT* action = One(Access(AX_Action), name);
        CONCEPT* actor = One(Access(AX_Actor), (std::string(name) + "Actor").c_str());
        *targetRole = One(Access(AX_Target), (std::string(name) + "Target").c_str());
        RELATION* definition = CONCEPT::CreateRelation(actor, action, *targetRole, nullptr, 1.0f, 0);
        EXPECT_EQ(GetOrCreateRelationConcept(definition, action), action);
        return action;
    }
    // A marker (a word class, or a verb class) that means the role and
    // leads to the preposition through a step the link allows.
    CONCEPT* Marker(const char* name, CONCEPT* role, CONCEPT* link, const char* preposition, bool verb = false)
    {
        CONCEPT* marker = One(verb ? Grammar(GX_verb) : Access(AX_word), name);
        AddMeaning(marker, role, 0);
        CONCEPT* step = One(Access(AX_followAction), (std::string(name) + "Step").c_str());
        CONCEPT::CreateRelation(marker, step, Word(preposition), nullptr, 1.0f, 0);
        CONCEPT* allow = One(nullptr, (std::string(name) + "Allows").c_str());
        allow->conceptFlags |= 0x400;
        CONCEPT::CreateRelation(link, allow, step, nullptr, 1.0f, 0);
        return marker;
    }
    // The sentence says <Paul, link, target>; the group of the concept.
    GENERATED_WORD_GROUP* Say(CONCEPT* link, CONCEPT* target, CONCEPT* groupConcept)
    {
        Subject(Named("personPaul"), "Paul");
        sentence->pRelation = CONCEPT::CreateRelation(Named("personPaul"), link, target, nullptr, 1.0f, 0);
        sentence->pVerbGroup->pConcept = link;
        return Group(groupConcept);
    }
    // An attribute link said by the adjective, ordered after the nouns.
    CONCEPT* Attribute(const char* name, const char* adjective)
    {
        CONCEPT* link = One(Access(AX_Action), name);
        link->conceptFlags |= 0x1000;
        AddMeaning(Word(adjective), CONCEPT::GetSubElement(link, 5, 1), 0);
        CONCEPT* holder = One(Access(AX_Actor), (std::string(name) + "Holder").c_str());
        CONCEPT::CreateRelation(holder, Access(AX_followAction), Word(adjective), nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(holder, Named("loveAction"), CONCEPT::GetSubElement(link, 0, 1), nullptr, 1.0f, 0);
        return link;
    }
};

} // namespace

TEST_F(Prepositions, RoleMarkersIntroduceTheEndsTheyAccept)
{
    CONCEPT* role = nullptr;
    CONCEPT* giving = DefineAction("testGiveAction", &role);
    Marker("forMarker", role, giving, "pour");
    Marker("ofVerbMarker", role, giving, "de", true);
    CONCEPT* apple = One(Named("apple"), "giftApple");
    CONCEPT* deed = One(Access(AX_Action), "giftDeed");
    deed->conceptFlags |= 0x20;
    struct {
        const char* what;
        CONCEPT* target;
        CONCEPT* groupConcept;
        const char* expected;
    } cases[] = {
        {"a thing: the word marker", apple, apple, "pour"},
        {"an action: the verb marker", deed, deed, "de"},
        {"the link itself", apple, giving, ""},
        {"no end of the relation", apple, Named("cat"), ""},
    };
    for (const auto& c : cases) {
        GENERATED_WORD_GROUP* group = Say(giving, c.target, c.groupConcept);
        sentence->AddRoleMarker(group, sentence->pRelation);
        EXPECT_EQ(Text(group), c.expected) << c.what;
    }

    // A marker that means a class besides its role introduces only kinds of it.
    CONCEPT* visitRole = nullptr;
    CONCEPT* visiting = DefineAction("testVisitAction", &visitRole);
    CONCEPT* atPerson = Marker("atPersonMarker", visitRole, visiting, "chez");
    AddMeaning(atPerson, Named("person"), 0);
    EXPECT_TRUE(sentence->RoleAcceptsConcept(atPerson, Named("personMarie"), visitRole));
    EXPECT_FALSE(sentence->RoleAcceptsConcept(atPerson, apple, visitRole));
    GENERATED_WORD_GROUP* toMarie = Say(visiting, Named("personMarie"), Named("personMarie"));
    sentence->AddRoleMarker(toMarie, sentence->pRelation);
    EXPECT_EQ(Text(toMarie), "chez");
    GENERATED_WORD_GROUP* toApple = Say(visiting, apple, apple);
    sentence->AddRoleMarker(toApple, sentence->pRelation);
    EXPECT_EQ(Text(toApple), "");
    // A step the link does not allow leads nowhere.
    CONCEPT* otherRole = nullptr;
    CONCEPT* other = DefineAction("testOtherAction", &otherRole);
    Marker("stepElsewhere", otherRole, giving, "avec");
    GENERATED_WORD_GROUP* elsewhere = Say(other, apple, apple);
    sentence->AddRoleMarker(elsewhere, sentence->pRelation);
    EXPECT_EQ(Text(elsewhere), "");
}

// The marker kept for a sentence's groups is the one the search finds,
// asked again after the memory changed what the search reads.
TEST_F(Prepositions, AKeptRoleMarkerIsTheOneTheSearchFinds)
{
    CONCEPT* role = nullptr;
    CONCEPT* giving = DefineAction("keptGiveAction", &role);
    CONCEPT* marker = Marker("keptMarker", role, giving, "pour");
    CONCEPT* otherRole = nullptr;
    CONCEPT* other = DefineAction("keptOtherAction", &otherRole);
    CONCEPT* apple = One(Named("apple"), "keptApple");
    const auto expectPlain = [&](CONCEPT* link, const char* expected, const char* what) {
        for (int32_t ask = 0; ask < 2; ++ask) {
            ASSOCIATION* kept = nullptr;
            ASSOCIATION* plain = nullptr;
            int32_t first = 1;
            const bool keptFound = sentence->RoleMarkerWordOf(marker, link, &kept);
            const bool plainFound = sentence->FindRoleMarkerWord(marker, link, &plain, &first);
            EXPECT_EQ(keptFound, plainFound) << what << " ask " << ask;
            EXPECT_EQ(kept, plain) << what << " ask " << ask;
            EXPECT_STREQ(kept ? kept->szText : "", expected) << what << " ask " << ask;
        }
    };
    Say(giving, apple, apple);
    expectPlain(giving, "pour", "the link allows the step");
    expectPlain(other, "", "the link allows no step");
    // The other link comes to allow the step: the answer kept before is
    // no longer the search's.
    CONCEPT* allow = One(nullptr, "keptOtherAllows");
    allow->conceptFlags |= 0x400;
    CONCEPT::CreateRelation(other, allow, Named("keptMarkerStep"), nullptr, 1.0f, 0);
    expectPlain(other, "pour", "the step allowed since");
    // Another sentence said with the other link.
    Say(other, apple, apple);
    expectPlain(other, "pour", "another relation said");
}

TEST_F(Prepositions, TheStrongestQualifierAgreesOrIsAComplement)
{
    CONCEPT* size = Attribute("testSizeAction", "grand");
    CONCEPT* colour = Attribute("testColourAction", "bleu");
    CONCEPT* box = One(Named("thing"), "oneBox");
    CONCEPT::CreateRelation(box, size, One(Named("thing"), "bigness"), nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(box, colour, One(Named("thing"), "blueness"), nullptr, 1.0f, 0);
    struct {
        WORD_FLAGS_t mask;
        const char* expected;
    } cases[] = {
        // Two qualifiers of equal power: the first met wins.
        {bPers3.Or(bGenderM), "grand"},
        {bPers3.Or(bGenderF), "grande"},
        {bPers3P.Or(bGenderM), "grands"},
        {bPers3P.Or(bGenderF), "grandes"},
    };
    for (const auto& c : cases) {
        GENERATED_WORD_GROUP* group = Group(box);
        int32_t position = 0;
        WORD_FLAGS_t mask = c.mask;
        sentence->AddStrongestQualifier(group, box, &position, &mask);
        EXPECT_EQ(Text(group), c.expected);
        EXPECT_EQ(NotFrench(Text(group)), "");
    }
    // No second "e", no "s" after s or x.
    GENERATED_WORD_GROUP* agreeing = Group(box);
    GENERATED_WORD* facile = agreeing->AddWord(Form("facile"), nullptr);
    sentence->ApplyAdjectiveAgreement(facile, agreeing, bPers3P.Or(bGenderF));
    EXPECT_STREQ(facile->szText, "faciles");

    // A complement: the link's preposition, then the target's noun group,
    // in a group of its own after the noun's.
    CONCEPT* cat = One(Named("cat"), "catWithApple");
    CONCEPT* apple = One(Named("apple"), "catsApple");
    CONCEPT::CreateRelation(cat, Named("withAction"), apple, nullptr, 1.0f, 0);
    GENERATED_WORD_GROUP* group = Group(cat);
    group->pHeadWord = GENERATED_WORD::Create(m.memory);
    group->pHeadWord->pWordForm = Form("chat");
    int32_t position = 0;
    sentence->AddStrongestQualifier(group, cat, &position, nullptr);
    EXPECT_EQ(group->aWords.count, 0);
    ASSERT_NE(group->pNext, nullptr);
    EXPECT_EQ(Text(group->pNext), "avec une pomme");
    // With the adjective position flag set, a complement is no qualifier.
    GENERATED_WORD_GROUP* flagged = Group(cat);
    position = 1;
    sentence->AddStrongestQualifier(flagged, cat, &position, nullptr);
    EXPECT_EQ(flagged->aWords.count, 0);
    EXPECT_EQ(flagged->pNext, nullptr);
}

// A qualifier tells one thing from the others its class's word names; the
// class that word names itself is said by the word alone, whatever
// relations it has (each holds of all its members).
TEST_F(Prepositions, AConceptItsOwnWordNamesTakesNoQualifier)
{
    CONCEPT* with = Named("withAction");
    CONCEPT* cats = Named("cat");
    CONCEPT* one = One(cats, "oneCatOfMany");
    CONCEPT::CreateRelation(cats, with, One(Named("apple"), "everyCatsApple"), nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(one, with, One(Named("apple"), "oneCatsApple"), nullptr, 1.0f, 0);
    const auto qualified = [&](CONCEPT* node) {
        GENERATED_WORD_GROUP* group = Group(node);
        group->pHeadWord = GENERATED_WORD::Create(m.memory);
        group->pHeadWord->pWordForm = Form("chat");
        int32_t position = 0;
        sentence->AddStrongestQualifier(group, node, &position, nullptr);
        return Text(group) + "|" + (group->pNext ? Text(group->pNext) : std::string());
    };
    EXPECT_EQ(qualified(cats), "|") << "the class \"chat\" names";
    EXPECT_EQ(qualified(one), "|avec une pomme") << "one cat no word of its own names";
}

// A concept that is the subject of many relations (as the speaker is of one
// for every sentence said) keeps an index of its records: the strongest
// qualifier is still the heaviest, and among equals the first in its array.
TEST_F(Prepositions, TheStrongestQualifierOfAConceptOfManyRelations)
{
    CONCEPT* size = Attribute("testHeightAction", "grand");
    CONCEPT* colour = Attribute("testHueAction", "bleu");
    CONCEPT* box = One(Named("thing"), "crowdedBox");
    CONCEPT* plain = One(Access(AX_Action), "testKeepAction"); // no word, no preposition
    RELATION* first = CONCEPT::CreateRelation(box, plain, One(Named("thing"), "keptFirst"), nullptr, 1.0f, 0);
    RELATION* tall = CONCEPT::CreateRelation(box, size, One(Named("thing"), "tallness"), nullptr, 1.0f, 0);
    for (int32_t i = 0; i < 40; ++i) {
        const std::string kept = "kept" + std::to_string(i);
        CONCEPT::CreateRelation(box, plain, One(Named("thing"), kept.c_str()), nullptr, 1.0f, 0);
    }
    RELATION* blue = CONCEPT::CreateRelation(box, colour, One(Named("thing"), "blueHue"), nullptr, 1.0f, 0);
    ASSERT_TRUE(tall && blue && first);
    ASSERT_TRUE(box->subjectIndexed) << "an array this long is indexed";
    INTERFACEABLE::SetWeight(tall, 0.5f);
    INTERFACEABLE::SetWeight(blue, 0.5f);
    const auto said = [&] {
        GENERATED_WORD_GROUP* group = Group(box);
        int32_t position = 0;
        WORD_FLAGS_t mask = bPers3.Or(bGenderM);
        sentence->AddStrongestQualifier(group, box, &position, &mask);
        return Text(group);
    };
    // Where the box's record of a relation stands in its array, read plainly.
    const auto place = [&](RELATION* r) {
        for (int32_t k = 0; k < box->RelationEndCount(); ++k)
            if (box->relationEnds[k]->relation == r && box->relationEnds[k]->EndIndex() == 0)
                return k;
        return -1;
    };
    ASSERT_LT(place(tall), place(blue));
    EXPECT_EQ(said(), "grand") << "equal weights: the first in the array";
    // The first record goes: the array's last takes its place, the colour's
    // when nothing was recorded after it.
    m.memory->DeleteRelation(first);
    ASSERT_GE(place(blue), 0);
    ASSERT_LT(place(blue), place(tall)) << "the colour's record moved before the size's";
    EXPECT_EQ(said(), "bleu") << "equal weights: the colour's record now stands first";
    INTERFACEABLE::SetWeight(tall, 0.9f);
    EXPECT_EQ(said(), "grand") << "the heavier, wherever it stands";
    // Several relations through one complement link, heavier than the
    // attributes: the heaviest's target is said, whichever the link's first
    // relation.
    INTERFACEABLE::SetWeight(tall, 0.5f);
    CONCEPT* with = Named("withAction");
    RELATION* withApple = CONCEPT::CreateRelation(box, with, One(Named("apple"), "boxApple"), nullptr, 1.0f, 0);
    RELATION* withCat = CONCEPT::CreateRelation(box, with, One(Named("cat"), "boxCat"), nullptr, 1.0f, 0);
    ASSERT_TRUE(withApple && withCat);
    INTERFACEABLE::SetWeight(withApple, 0.6f);
    INTERFACEABLE::SetWeight(withCat, 0.8f);
    const auto complement = [&] {
        GENERATED_WORD_GROUP* group = Group(box);
        group->pHeadWord = GENERATED_WORD::Create(m.memory);
        group->pHeadWord->pWordForm = Form("chat");
        int32_t position = 0;
        sentence->AddStrongestQualifier(group, box, &position, nullptr);
        return group->pNext ? Text(group->pNext) : Text(group);
    };
    EXPECT_EQ(complement(), "avec un chat");
    INTERFACEABLE::SetWeight(withApple, 0.95f);
    EXPECT_EQ(complement(), "avec une pomme");
    INTERFACEABLE::SetWeight(withApple, -1.0f);
    INTERFACEABLE::SetWeight(withCat, -1.0f);
    // A negative weight is cut to 0.
    INTERFACEABLE::SetWeight(tall, -1.0f);
    INTERFACEABLE::SetWeight(blue, -1.0f);
    ASSERT_EQ(INTERFACEABLE::GetWeight(tall) + INTERFACEABLE::GetWeight(blue), 0.0f);
    EXPECT_EQ(said(), "") << "no weight, no qualifier";
}

TEST_F(Prepositions, TheNominalModelOrdersTheNounGroup)
{
    CONCEPT* role = nullptr;
    CONCEPT* giving = DefineAction("testOfferAction", &role);
    Marker("forOfferMarker", role, giving, "pour");
    CONCEPT* colour = Attribute("testTintAction", "bleu");
    CONCEPT* apple = One(Named("apple"), "blueApple");
    CONCEPT::CreateRelation(apple, colour, One(Named("thing"), "blueTint"), nullptr, 1.0f, 0);
    GENERATED_WORD_GROUP* group = Say(giving, apple, apple);
    sentence->pTargetGroup = group;
    group->pHeadWord = GENERATED_WORD::Create(m.memory);
    group->pHeadWord->pWordForm = Form("pomme");
    WORD_FLAGS_t mask;
    sentence->RealiseNominalModel(group, &mask);
    // An attribute does not make the apple known: "une".
    EXPECT_EQ(Text(group), "pour une pomme bleue");
    EXPECT_TRUE(mask.HasAll(bPers3.Or(bGenderF)));
    EXPECT_EQ(NotFrench(Text(group)), "");

    // An action target of an attribute link writes nothing.
    CONCEPT* deed = One(Access(AX_Action), "attributedDeed");
    deed->conceptFlags |= 0x20;
    GENERATED_WORD_GROUP* nothing = Say(giving, deed, deed);
    sentence->pTargetGroup = nothing;
    sentence->uGenFlags = GF_ATTRIBUTE_LINK;
    sentence->RealiseNominalModel(nothing, &mask);
    EXPECT_EQ(nothing->aWords.count, 0);
}

TEST_F(Prepositions, TheGrammarsMarkersIntroducePlaces)
{
    // The place a motion goes to takes \xE0, the place something is in dans.
    struct {
        const char* link;
        const char* expected;
    } cases[] = {
        {"goAction", "\xE0"},
        {"comeAction", "\xE0"},
        {"geoPosInsideAction", "dans"},
        // No step allowed for eating.
        {"eatAction", ""},
    };
    for (const auto& c : cases) {
        CONCEPT* house = One(Named("house"), "aHouse");
        GENERATED_WORD_GROUP* group = Say(Named(c.link), house, house);
        sentence->AddRoleMarker(group, sentence->pRelation);
        EXPECT_EQ(Text(group), c.expected) << c.link;
    }
}
