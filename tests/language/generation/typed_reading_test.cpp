// Tests of what typed everyday sentences are understood as, on the memory
// the program starts from the base dump: who does what to whom, and the
// speech act (a statement stays a statement). A case that reads in a fresh
// memory reads in a copy of the process of one loaded once for its test
// (typed_reading_copies.h).
#include "typed_reading_copies.h"

#include "language/understanding/addressed_names.h"
#include "language/understanding/tokenizer.h"
#include "memory/model/concept.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct EXPECTED_READING {
    const char* text; // UTF-8
    const char* act;
    const char* subject;
    const char* action;
    const char* object;
    // Where the action happens, and the place relation's link; not checked
    // when null. The place is never the action's object.
    const char* place = nullptr;
    const char* placeLink = nullptr;
};

void ExpectReadings(const EXPECTED_READING* cases, size_t n)
{
    FRESH_MEMORIES fresh({"TypedReading"});
    for (size_t i = 0; i < n; ++i) {
        const EXPECTED_READING& c = cases[i];
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.act, c.act) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        if (c.object) {
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        }
        if (c.place) {
            EXPECT_EQ(seen.place, c.place) << c.text << "\n" << seen.made;
            EXPECT_EQ(seen.placeLink, c.placeLink) << c.text << "\n" << seen.made;
            EXPECT_NE(seen.object, c.place) << c.text << "\n" << seen.made;
        }
    }
}

// Two sentences read in turn in one fresh memory of fresh: check is given
// the reading of each.
void ReadInTurn(FRESH_MEMORIES& fresh, const char* before, const char* text,
                const std::function<void(const TYPED_READING& first, const TYPED_READING& seen)>& check)
{
    const READ_IN_COPY read = ReadTypedInCopy(fresh, {before, text});
    check(read.readings[0], read.readings[1]);
}

} // namespace

TEST(TypedReading, ADeterminerAndItsNounAreTheSubject)
{
    const EXPECTED_READING cases[] = {
        {"Le gar\xC3\xA7on mange une pomme.", "informAction", "boy", "eatAction", "apple"},
        {"La fille mange une pomme.", "informAction", "girl", "eatAction", "apple"},
        {"Les enfants mangent une pomme.", "informAction", "child", "eatAction", "apple"},
        {"L'enfant mange une pomme.", "informAction", "child", "eatAction", "apple"},
        {"Le chat boit de l'eau.", "informAction", "cat", "drinkAction", "water"},
        {"Le gar\xC3\xA7on mange.", "informAction", "boy", "eatAction", nullptr},
        // The same words after the verb are its object.
        {"Pierre regarde le gar\xC3\xA7on.", "informAction", "personPierre", "watchAction", "boy"},
        // Alone before the verb, la is the object pronoun: Pierre stays the
        // subject.
        {"Pierre la regarde.", "informAction", "personPierre", "watchAction", nullptr},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

TEST(TypedReading, AQuestionIsAskedAndNeverAnOrder)
{
    const EXPECTED_READING cases[] = {
        // Intonation: the clause of a statement, asked.
        {"Pierre mange une pomme ?", "askAction", "personPierre", "eatAction", "apple"},
        // "Est-ce que" asks the clause after it.
        {"Est-ce que Paul vient ?", "askAction", "personPaul", "comeAction", nullptr},
        {"Est-ce que le gar\xC3\xA7on mange une pomme ?", "askAction", "boy", "eatAction", "apple"},
        // Inversion: the euphonic t is no word.
        {"Mange-t-il une pomme ?", "askAction", "-", "eatAction", "apple"},
        // "Quand" asks the time, the subject stays the bus.
        {"Quand part le bus ?", "askAction", "busVehicle", "leaveAction", nullptr},
        {"Qui mange une pomme ?", "askAction", "WH:person", "eatAction", "apple"},
    };
    FRESH_MEMORIES fresh({"TypedQuestion"});
    for (const auto& c : cases) {
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.act, c.act) << c.text << "\n" << seen.made;
        if (std::string(c.subject) != "-") {
            EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        }
        EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        if (c.object) {
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        }
        EXPECT_EQ(seen.truth, 0.0f) << c.text << ": what a question asks has no truth yet";
        EXPECT_EQ(seen.acts, 1) << c.text << "\n" << seen.made;
    }
    DIALOG_MEMORY m("TypedWhen");
    EXPECT_EQ(ReadTyped(m, "Quand part le bus ?").time, "WH:time");
}

TEST(TypedReading, ATimeWordIsTheTimeAndNoEnd)
{
    struct {
        const char* text;
        const char* subject;
        const char* time;
    } cases[] = {
        {"Pierre vient demain.", "personPierre", "tomorrow"},
        {"Paul mange maintenant.", "personPaul", "now"},
        {"Le bus part ce soir.", "busVehicle", "evening"},
        {"Pierre mange une pomme demain.", "personPierre", "tomorrow"},
    };
    FRESH_MEMORIES fresh({"TypedTime"});
    for (const auto& c : cases) {
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.act, "informAction") << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.time, c.time) << c.text << "\n" << seen.made;
        EXPECT_NE(seen.object, c.time) << c.text;
    }
}

TEST(TypedReading, AnIndefinitePluralAndTheirPronounsAreSubjects)
{
    const EXPECTED_READING cases[] = {
        {"Des enfants jouent.", "informAction", "child", "playAction", nullptr},
        {"Des amis attendent Pierre.", "informAction", "friend", "waitAction", "personPierre"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
    FRESH_MEMORIES fresh({"TypedTheyPronoun"});
    for (const char* text : {"Ils jouent.", "Elles ach\xC3\xA8tent du pain."}) {
        EXPECT_EQ(ReadTypedInCopy(fresh, {text}).readings[0].act, "informAction") << text << ": a statement, not an order";
    }
}

TEST(TypedReading, CoordinatedSubjectsAreOneSubject)
{
    const EXPECTED_READING cases[] = {
        {"Pierre et Marie mangent.", "informAction", "personPierre/personMarie", "eatAction", nullptr},
        {"Pierre et Paul cherchent la cl\xC3\xA9.", "informAction", "personPierre/personPaul", "searchAction", "key"},
        // Two noun groups: the pair, not the last one talked about.
        {"Le chat et le chien dorment.", "informAction", "cat/dog", "sleepAction", nullptr},
        {"Le gar\xC3\xA7on et la fille jouent.", "informAction", "boy/girl", "playAction", nullptr},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
    // A clause of its own before "et" keeps the two clauses apart.
    DIALOG_MEMORY m("TypedTwoClauses");
    const TYPED_READING seen = ReadTyped(m, "Pierre mange une pomme et Marie boit de l'eau.");
    EXPECT_EQ(seen.subject, "personPierre") << seen.made;
    EXPECT_EQ(seen.acts, 2) << seen.made;
}

TEST(TypedReading, TheOneToWhomTheActionGoesIsTheFourthEnd)
{
    struct {
        const char* text;
        const char* object;
        const char* fourth;
    } cases[] = {
        {"Pierre donne un livre \xC3\xA0 Marie.", "book", "personMarie"},
        {"La fille donne de l'eau au chien.", "water", "dog"},
        {"Pierre ach\xC3\xA8te un g\xC3\xA2teau \xC3\xA0 Marie.", "cake", "personMarie"},
        // A place after "\xC3\xA0" is no one the action goes to.
        {"Paul va \xC3\xA0 l'\xC3\xA9" "cole.", "school", "-"},
    };
    FRESH_MEMORIES fresh({"TypedToWhom"});
    for (const auto& c : cases) {
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.act, "informAction") << c.text << "\n" << seen.made;
        if (c.object) {
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        }
        EXPECT_EQ(seen.fourth, c.fourth) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.acts, 1) << c.text << ": the complement is no sentence of its own\n" << seen.made;
    }
}

TEST(TypedReading, APlaceComplementSaysWhereUnlessTheActionGoesThere)
{
    struct {
        const char* text;
        const char* object; // the target, "-" for none read from the sentence
        const char* place;
    } cases[] = {
        {"Pierre mange dans la cuisine.", nullptr, "kitchen"},
        {"Les enfants jouent dans le jardin.", nullptr, "garden"},
        {"Marie travaille \xC3\xA0 l'h\xC3\xB4pital.", nullptr, "hospital"},
        {"Le chat dort sous la table.", nullptr, "tableFurniture"},
        // A move goes to the place: it is the target.
        {"Paul va \xC3\xA0 l'\xC3\xA9" "cole.", "school", "-"},
        {"Pierre va chez Marie.", "personMarie", "-"},
    };
    FRESH_MEMORIES fresh({"TypedPlace"});
    for (const auto& c : cases) {
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.act, "informAction") << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.place, c.place) << c.text << "\n" << seen.made;
        if (c.object) {
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        } else {
            EXPECT_NE(seen.object, c.place) << c.text << "\n" << seen.made;
        }
    }
}

TEST(TypedReading, ARelativeClauseIsAboutItsAntecedentAndAsksNothing)
{
    struct {
        const char* text;
        const char* subject;
        const char* action;
        const char* object;
        const char* relativeSubject;
        const char* relativeAction;
        const char* relativeObject;
    } cases[] = {
        // qui: the antecedent is the relative clause's subject.
        {"Le gar\xC3\xA7on qui court mange une pomme.", "boy", "eatAction", "apple", "boy", "runAction", nullptr},
        {"Le chien qui dort aime la viande.", "dog", "loveAction", "meat", "dog", "sleepAction", nullptr},
        // que: its object.
        {"Pierre mange la pomme que Marie ach\xC3\xA8te.", "personPierre", "eatAction", "apple", "personMarie",
         "buyAction", "apple"},
    };
    FRESH_MEMORIES fresh({"TypedRelative"});
    for (const auto& c : cases) {
        const TYPED_READING seen = ReadTypedInCopy(fresh, {c.text}).readings[0];
        EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        for (const std::string& act : seen.actNames)
            EXPECT_EQ(act, "informAction") << c.text << ": a relative clause asks nothing\n" << seen.made;
        bool relative = false;
        for (const TYPED_READING::MADE& r : seen.relations)
            relative = relative || (r.subject == c.relativeSubject && r.action == c.relativeAction &&
                                    (!c.relativeObject || r.object == c.relativeObject));
        EXPECT_TRUE(relative) << c.text << "\n" << seen.made;
    }
}

TEST(TypedReading, AnObjectPronounBeforeTheVerbKeepsTheSubject)
{
    const EXPECTED_READING cases[] = {
        {"Pierre lui donne un livre.", "informAction", "personPierre", "giveAction", "book"},
        {"Paul y va.", "informAction", "personPaul", "goAction", nullptr},
        {"Pierre en mange.", "informAction", "personPierre", "eatAction", nullptr},
        {"Les enfants y jouent.", "informAction", "child", "playAction", nullptr},
        {"Pierre la regarde.", "informAction", "personPierre", "watchAction", nullptr},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

TEST(TypedReading, ASentenceThatAsksNothingIsNoQuestion)
{
    // Without a question mark, "est-ce que" or a question word, the order
    // of an inverted question (verb, subject, object) is never the reading,
    // whatever the memory has read before.
    DIALOG_MEMORY m("TypedNoQuestion");
    const char* before[] = {"Les enfants jouent.", "O\xC3\xB9 vont les enfants ?", "Est-ce que les enfants jouent ?",
                            "Le chien qui dort aime la viande."};
    for (const char* text : before)
        ReadTyped(m, text);
    for (const char* text : {"Les enfants aiment le chien.", "Les enfants qui jouent aiment le chien."}) {
        const TYPED_READING seen = ReadTyped(m, text);
        EXPECT_EQ(seen.act, "informAction") << text << "\n" << seen.made;
        EXPECT_EQ(seen.subject, "child") << text << "\n" << seen.made;
        EXPECT_EQ(seen.object, "dog") << text << "\n" << seen.made;
        for (const std::string& act : seen.actNames)
            EXPECT_EQ(act, "informAction") << text << "\n" << seen.made;
    }
}

TEST(TypedReading, AWordIsReadAsItIsTyped)
{
    const EXPECTED_READING cases[] = {
        {"La m\xC3\xA8re appelle le m\xC3\xA9" "decin.", "informAction", "mother", "callAction", "doctor"},
        {"Ma m\xC3\xA8re boit du caf\xC3\xA9.", "informAction", "mother", "drinkAction", "coffee"},
        {"Le p\xC3\xA8re lave la voiture.", "informAction", "father", "washAction", "car"},
        // a is avoir's, \xC3\xA0 the preposition.
        {"Pierre a une voiture.", "informAction", "personPierre", "haveAction", "car"},
        {"Paul va \xC3\xA0 l'\xC3\xA9" "cole.", "informAction", "personPaul", "goAction", "school"},
        // o\xC3\xB9 asks the place; it is never the subject.
        {"O\xC3\xB9 va Pierre ?", "askAction", "personPierre", "goAction", "WH:Place"},
        {"O\xC3\xB9 habite Marie ?", "askAction", "personMarie", "liveAction", "WH:Place"},
        {"O\xC3\xB9 vont les enfants ?", "askAction", "child", "goAction", "WH:Place"},
        // Typed without accents, the words no other word writes so.
        {"La mere appelle le medecin.", "informAction", "mother", "callAction", "doctor"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

TEST(TypedReading, ASubjectBeforeAnInvertedVerbIsTheSubject)
{
    // The pronoun after the verb repeats the subject said before it.
    const EXPECTED_READING cases[] = {
        {"Pierre lit-il le livre ?", "askAction", "personPierre", "readAction", "book"},
        {"Le gar\xC3\xA7on mange-t-il une pomme ?", "askAction", "boy", "eatAction", "apple"},
        {"Marie boit-elle de l'eau ?", "askAction", "personMarie", "drinkAction", "water"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

TEST(TypedReading, WhatOneCanOrMustDoIsTheActionOfTheInfinitive)
{
    struct {
        const char* text;
        const char* subject;
        const char* action;
        const char* modal;
    } cases[] = {
        {"Marie peut venir.", "personMarie", "comeAction", "canAction"},
        {"Paul doit partir.", "personPaul", "leaveAction", "mustAction"},
        {"Je peux manger une pomme.", nullptr, "eatAction", "canAction"},
        {"Paul veut manger.", "personPaul", "eatAction", "wantAction"},
    };
    FRESH_MEMORIES fresh({"TypedModal"});
    for (const auto& c : cases) {
        const READ_IN_COPY read = ReadTypedInCopy(
            fresh, {c.text}, [](DIALOG_MEMORY& m, const std::vector<TYPED_READING>&) { return ROW_FIELDS{BaseName(m.user)}; });
        const TYPED_READING& seen = read.readings[0];
        const std::string subject = c.subject ? c.subject : read.After(0);
        EXPECT_EQ(seen.act, "informAction") << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.acts, 1) << c.text << ": one statement\n" << seen.made;
        EXPECT_EQ(seen.subject, subject) << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        bool modal = false;
        for (const TYPED_READING::MADE& r : seen.relations)
            modal = modal || (r.subject == subject && r.action == c.modal && r.object == std::string("@") + c.action);
        EXPECT_TRUE(modal) << c.text << ": <" << subject << ", " << c.modal << ", " << c.action << ">\n" << seen.made;
    }
}

TEST(TypedReading, APersonOneWentToIsStillTheOneAnActionGoesTo)
{
    // "chez Marie" makes Marie the target of a move, whose end is a place:
    // later, "\xC3\xA0 Marie" is still the one the action goes to, not where it happens.
    DIALOG_MEMORY m("TypedToWhomAfterAMove");
    const TYPED_READING move = ReadTyped(m, "Pierre va chez Marie.");
    EXPECT_EQ(move.object, "personMarie") << move.made;
    for (const char* text : {"Pierre offre un livre \xC3\xA0 Marie.", "Paul donne une pomme \xC3\xA0 Marie."}) {
        const TYPED_READING seen = ReadTyped(m, text);
        EXPECT_EQ(seen.fourth, "personMarie") << text << "\n" << seen.made;
        EXPECT_EQ(seen.place, "-") << text << "\n" << seen.made;
    }
}

TEST(TypedReading, ASubjectSaidNotToDoAnActionCanStillBeSaidOrAskedToDoIt)
{
    // Each pair in one memory: the negated statement first, then a sentence
    // about the same subject and action. The memory believes the subject
    // does not do it; the second sentence still says or asks that it does.
    struct CASE {
        const char* before;
        const char* text; // UTF-8
        const char* act;
        const char* subject;
        const char* action;
        float truth;
    };
    const CASE cases[] = {
        {"Marie ne dort jamais.", "Marie dort-elle ?", "askAction", "personMarie", "sleepAction", 0.0f},
        {"Marie ne dort jamais.", "Marie dort.", "informAction", "personMarie", "sleepAction", 1.0f},
        {"Paul ne mange rien.", "Paul ne mange pas.", "informAction", "personPaul", "eatAction", -1.0f},
        {"La fille ne dort pas.", "Les filles dorment-elles ?", "askAction", "girl", "sleepAction", 0.0f},
        {"La fille ne dort pas.", "Les filles ne dorment pas.", "informAction", "girl", "sleepAction", -1.0f},
    };
    FRESH_MEMORIES fresh({"TypedReadingNegated"});
    for (const CASE& c : cases)
        ReadInTurn(fresh, c.before, c.text, [&](const TYPED_READING& first, const TYPED_READING& seen) {
            ASSERT_EQ(first.act, "informAction") << c.before << "\n" << first.made;
            ASSERT_LT(first.truth, 0.0f) << c.before;
            EXPECT_EQ(seen.act, c.act) << c.before << " " << c.text << "\n" << seen.made;
            EXPECT_EQ(seen.subject, c.subject) << c.before << " " << c.text << "\n" << seen.made;
            EXPECT_EQ(seen.action, c.action) << c.before << " " << c.text << "\n" << seen.made;
            EXPECT_EQ(seen.truth > 0.0f ? 1 : seen.truth < 0.0f ? -1 : 0,
                      c.truth > 0.0f ? 1 : c.truth < 0.0f ? -1 : 0)
                << c.before << " " << c.text;
        });
}

TEST(TypedReading, APronounTakesUpOnlyAnEndTheSentenceBeforeNamed)
{
    // Each pair in one memory. An end the sentence before named by none of
    // its words (its verb's own target) is there for no pronoun to take
    // up: the pronoun stands for the one named, of its gender, else for
    // nothing, and its verb keeps its own target.
    struct CASE {
        const char* before;
        const char* text; // UTF-8
        const char* action;
        const char* object;
    };
    const CASE cases[] = {
        {"Pierre lit.", "Marie le regarde.", "watchAction", "personPierre"},
        {"Paul boit.", "Marie le cherche.", "searchAction", "personPaul"},
        {"Marie dort.", "Pierre la regarde.", "watchAction", "personMarie"},
        {"Paul mange.", "Marie la lave.", "washAction", "washTarget"},
        {"Pierre lit un livre.", "Marie le regarde.", "watchAction", "book"},
        {"Paul cherche la cl\xC3\xA9.", "Marie la trouve.", "findAction", "key"},
    };
    FRESH_MEMORIES fresh({"TypedReadingTakenUp"});
    for (const CASE& c : cases)
        ReadInTurn(fresh, c.before, c.text, [&](const TYPED_READING& first, const TYPED_READING& seen) {
            ASSERT_EQ(first.act, "informAction") << c.before << "\n" << first.made;
            EXPECT_EQ(seen.action, c.action) << c.before << " " << c.text << "\n" << seen.made;
            EXPECT_EQ(seen.object, c.object) << c.before << " " << c.text << "\n" << seen.made;
        });
}

// A first name the lexicon does not hold, whose ending a verb's could be
// (Julie, Thomas, Nicole, Emma), is the name it is, wherever it stands: the
// subject of the sentence's verb, which stays a statement, or its object;
// the reading names it after the word. After qui or a subject pronoun an
// unknown word stays the verb it is taken for, and is left out as before.
TEST(TypedReading, AFirstNameTheLexiconLacksIsNoVerb)
{
    const EXPECTED_READING cases[] = {
        {"Julie dort.", "informAction", "julie", "sleepAction", nullptr},
        {"Nicole \xC3\xA9" "coute Paul.", "informAction", "nicole", "listenAction", "personPaul"},
        {"julie prend le bus", "informAction", "julie", "takeAction", "busVehicle"},
        {"Thomas ne dort pas.", "informAction", "thomas", "sleepAction", nullptr},
        {"Emma mange une pomme.", "informAction", "emma", "eatAction", "apple"},
        {"Est-ce que Julie dort ?", "askAction", "julie", "sleepAction", nullptr},
        {"Paul \xC3\xA9" "coute Nicole.", "informAction", "personPaul", "listenAction", "nicole"},
        {"Pierre voit Julie.", "informAction", "personPierre", "seeAction", "julie"},
        {"Emma et Paul dorment.", "informAction", "emma/personPaul", "sleepAction", nullptr},
        {"Le gar\xC3\xA7on qui zorglonne mange une pomme.", "informAction", "boy", "eatAction", "apple"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

// The dialog relates the memory's owner to the user by the action of
// listening: a sentence in which someone listens, typed before another
// about the same noun, leaves that noun its own and the owner what it is
// ("Le chat dort" is about the cat, and the owner is no cat).
TEST(TypedReading, OneWhoListensIsNotTakenForTheListener)
{
    const struct {
        const char* first; // UTF-8
        const char* second;
        const char* subject;
    } cases[] = {
        {"Le chat \xC3\xA9" "coute Paul.", "Le chat dort.", "cat"},
        {"Un enfant \xC3\xA9" "coute son p\xC3\xA8" "re.", "Un enfant joue.", "child"},
    };
    FRESH_MEMORIES fresh({"TypedReading"});
    for (const auto& c : cases) {
        // Whether the memory holds the subject's class, and whether the
        // listener is one.
        const READ_IN_COPY read =
            ReadTypedInCopy(fresh, {c.first, c.second}, [&](DIALOG_MEMORY& m, const std::vector<TYPED_READING>&) {
                MEMORY_LOCK lock(m.memory);
                CONCEPT* cls = m.Find(c.subject);
                return ROW_FIELDS{cls ? "class held" : "no class", cls && CONCEPT::IsA(m.agent, cls) ? "is one" : "is none"};
            });
        const TYPED_READING& seen = read.readings[1];
        EXPECT_EQ(seen.subject, c.subject) << c.first << " " << c.second << "\n" << seen.made;
        ASSERT_EQ(read.After(0), "class held") << c.subject;
        EXPECT_EQ(read.After(1), "is none") << c.first << " " << c.second;
    }
}

// A complement of devant or derri\xE8re says where the action happens, as
// one of dans or sur does: the place before or behind which it happens,
// never what the action is done to.
TEST(TypedReading, APlaceBesideAThingIsWhereTheActionHappens)
{
    const EXPECTED_READING cases[] = {
        {"Le chat dort devant la maison.", "informAction", "cat", "sleepAction", nullptr, "house", "frontAction"},
        {"Pierre mange derri\xC3\xA8re la maison.", "informAction", "personPierre", "eatAction", nullptr, "house",
         "behindAction"},
        {"Le camion s'arr\xC3\xAAte devant la pharmacie.", "informAction", "truck", "stopMovePosAction", nullptr,
         "pharmacy", "frontAction"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

// A verb said without its object leaves the object its own action's
// default, never the role of another action (parler and tourner read
// "sleepTarget" while their actions had no ends of their own).
TEST(TypedReading, AVerbWithoutItsObjectKeepsItsOwnDefault)
{
    const EXPECTED_READING cases[] = {
        {"Le chat parle.", "informAction", "cat", "speakAction", "speakTarget"},
        {"Pierre tourne.", "informAction", "personPierre", "turnAction", "turnTarget"},
        {"Pierre parle doucement.", "informAction", "personPierre", "speakAction", "speakTarget"},
    };
    ExpectReadings(cases, sizeof cases / sizeof cases[0]);
}

// A name or noun group set off by a comma before or after an order is the
// one spoken to: the order goes to the listener and the name is no end of
// it. Set off before a clause that does not open with an imperative, it
// makes no order ("Pierre, lui, mange." may stay unread).
TEST(TypedReading, ANameSetOffBesideAnOrderIsTheOneSpokenTo)
{
    const struct {
        const char* text; // UTF-8
        const char* action;
        const char* object; // not checked when null
        const char* named;  // the concept of the one spoken to
    } addressed[] = {
        {"Pierre, mange ta soupe !", "eatAction", "soupFood", "personPierre"},
        {"Marie, viens ici !", "comeAction", nullptr, "personMarie"},
        {"Paul, ne bois pas de vin !", "drinkAction", "wine", "personPaul"},
        {"Viens ici, Marie !", "comeAction", nullptr, "personMarie"},
        {"Mange, Pierre !", "eatAction", nullptr, "personPierre"},
        {"Ouvre la porte, Paul !", "openAction", "door", "personPaul"},
        {"Les enfants, fermez la porte !", "closeAction", "door", "child"},
        {"pierre, viens !", "comeAction", nullptr, "personPierre"},
        {"marie, ferme la porte", "closeAction", "door", "personMarie"},
        {"Viens, mon ami !", "comeAction", nullptr, "friend"},
    };
    FRESH_MEMORIES addressedMemory({"TypedAddressed"});
    for (const auto& c : addressed) {
        const READ_IN_COPY read =
            ReadTypedInCopy(addressedMemory, {c.text}, [](DIALOG_MEMORY& m, const std::vector<TYPED_READING>&) {
                MEMORY_LOCK lock(m.memory);
                return ROW_FIELDS{BaseName(m.agent)};
            });
        const TYPED_READING& seen = read.readings[0];
        const std::string listener = read.After(0);
        EXPECT_EQ(seen.act, "commandToPerformAction") << c.text << "\n" << seen.made;
        EXPECT_EQ(seen.subject, listener) << c.text << "\n" << seen.made;
        if (c.action) {
            EXPECT_EQ(seen.action, c.action) << c.text << "\n" << seen.made;
        }
        if (c.object) {
            EXPECT_EQ(seen.object, c.object) << c.text << "\n" << seen.made;
        }
        for (const TYPED_READING::MADE& made : seen.relations)
            for (const std::string& end : {made.subject, made.object, made.fourth})
                EXPECT_NE(end, c.named) << c.text << ": the one spoken to is no end\n" << seen.made;
    }
    const struct {
        const char* text; // UTF-8
        const char* subject; // checked when the sentence is read
    } notAddressed[] = {
        {"Pierre, lui, mange.", "personPierre"},
        {"Demain, Pierre mange une pomme.", "personPierre"},
        {"Pierre mange ta soupe.", "personPierre"},
        {"pierre mange une pomme", "personPierre"},
        {"Pierre, Marie et Paul mangent.", nullptr},
        {"Le pain, Pierre le mange.", nullptr},
        {"Pierre, mange-t-il une pomme ?", nullptr},
    };
    FRESH_MEMORIES notAddressedMemory({"TypedNotAddressed"});
    for (const auto& c : notAddressed) {
        const TYPED_READING seen = ReadTypedInCopy(notAddressedMemory, {c.text}).readings[0];
        EXPECT_NE(seen.act, "commandToPerformAction") << c.text << "\n" << seen.made;
        if (c.subject && seen.act != "-") {
            EXPECT_EQ(seen.subject, c.subject) << c.text << "\n" << seen.made;
        }
    }
    // Words after a comma that name no one spoken to stay in the order: the
    // listener's own thing, what follows an object (a list), a time.
    const char* const kept[] = {"Mange ta viande, ta soupe !", "Prends le pain, le beurre, la confiture !",
                                "Demain, viens !", "Prends le bus, du pain !", "Mange ta soupe,"};
    DIALOG_MEMORY m("TypedKeptWords");
    MEMORY_LOCK lock(m.memory);
    for (const char* text : kept) {
        TAL::WORD_LIST list;
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        TAL::NormaliseAndSplit(text, &list);
        TAL::AnalyseWordList(m.memory, &list, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm);
        EXPECT_EQ(TAL::FindAddressedName(m.memory, text, analysed).count, 0) << text;
    }
}
