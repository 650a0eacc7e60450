// Tests of what a clause grows by, each row on a freshly loaded generated
// base dump, said by the agent to the user and checked word for word: the
// end that is an action said as an infinitive or a "que" clause (its asked
// end first in a question), the
// relative clause with "qui" after the subject or the target, the other
// relations of the verb's concept said as complements (in the order of its
// relations, once, after a comma for a link that asks one, the linking word
// at the front for a cause said before), the short answer, and the bound on
// nested clauses, and a date said in its parts. A table's row runs in a copy
// of the process of a memory loaded once for its table (fresh_memories.h).
#include "dialog_fixture.h"
#include "fresh_memories.h"
#include "generation_fixture.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/own_relations.h"
#include "language/generation/sentence_entry.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_names.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A missing name is recorded as a failure with that name, and null is still returned: the function
// returns a value, so it can't use an ASSERT_ macro, which needs a void function. Callers use the
// result unchecked, so a name used here must exist in the loaded memory.
CONCEPT* ClxNamed(DIALOG_MEMORY& m, const char* name)
{
    CONCEPT* found = m.Find(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Asks for a nameless concept under the class, an individual rather than the class itself. The
// difference shows in the text: ClxNew(m, "apple") is said "une pomme", while ClxNamed(m, "cat")
// used as a target is said "les chats".
CONCEPT* ClxNew(DIALOG_MEMORY& m, const char* cls)
{
    return m.memory->CreateConcept(ClxNamed(m, cls), nullptr, 0, 1.0f);
}

// Truth picks the kind of statement: the default 1.0 states the relation, 0.0 on the outer
// relation makes it a question, and -1.0 makes it not so. The fourth part of the relation stays
// null; tests that need one call CONCEPT::CreateRelation directly.
RELATION* ClxSaid(DIALOG_MEMORY& m, CONCEPT* subject, const char* link, CONCEPT* target, float truth = 1.0f)
{
    return CONCEPT::CreateRelation(subject, ClxNamed(m, link), target, nullptr, truth, 0);
}

// The concept that stands for the relation (the relation said as an end).
CONCEPT* ClxFace(RELATION* relation)
{
    // Null leaves the choice of the concept to the engine. Rows that hang two complements on one
    // verb call this twice on the same relation and count on both landing on the same concept.
    return GetOrCreateRelationConcept(relation, nullptr);
}

// The agent speaks and the user listens, so m.agent comes out as "je" and m.user as "tu" in the
// expected texts. A chain, when given, belongs to the caller and can be read after the call.
GENERATED_SENTENCE* ClxInform(DIALOG_MEMORY& m, RELATION* relation, uint32_t flags,
                              DYN_ARRAY<RELATION*>* chain = nullptr)
{
    return GenerateSentenceFromRel(m.memory->GetGrammarConcept(GX_informAction), relation, m.agent, m.user, nullptr,
                                   flags, chain, nullptr);
}

// A garden the dialog already spoke of ("Marie voit un jardin."): said
// again, it is "le jardin".
CONCEPT* ClxKnownGarden(DIALOG_MEMORY& m)
{
    CONCEPT* garden = ClxNew(m, "garden");
    GENERATED_SENTENCE* s = ClxInform(m, ClxSaid(m, ClxNamed(m, "personMarie"), "seeAction", garden), 0);
    // A sentence that could not be made compares as "" here, so it fails as a wrong text instead
    // of reading through a null pointer.
    EXPECT_STREQ(s ? s->szText : "", "Marie voit un jardin.");
    return garden;
}

// One row of the table: what to build, how to say it, and the exact text wanted. Accented letters
// in the expected text are single bytes written as hex escapes, such as \xE0 for "à", because the
// comparison is byte for byte.
struct CLAUSE_ROW {
    const char* what;
    // A builder and not a ready relation, because it must run inside the memory that the row is
    // given. It may add other relations, or even say a sentence first, but only the relation it
    // returns is said for the row.
    std::function<RELATION*(DIALOG_MEMORY&)> relation;
    uint32_t flags;
    const char* expected;
};

} // namespace

// The flags select what the sentence may grow by: 0x10 a relative clause on the subject, 0x20 one
// on the target, 0x4000 the complements, and 0x2000 addresses the listener as several. With 0 the
// extra relations stay in memory unsaid, but sub-clauses and short answers still appear.
TEST(ClauseExtensions, SentencesGrowBySubClausesRelativeClausesAndComplements)
{
    // The builders capture nothing and take all they need from the memory passed to them, so a row
    // does not depend on the rows above it.
    const CLAUSE_ROW rows[] = {
        {"what the speaker wants to do",
         [](DIALOG_MEMORY& m) {
             // The inner relation has the same subject as the wish, the agent, and that is what
             // gives the infinitive "manger". The next row changes only this subject to the user
             // and gets "que tu manges".
             CONCEPT* eating = ClxFace(ClxSaid(m, m.agent, "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, m.agent, "wantAction", eating);
         },
         0, "Je veux manger une pomme."},
        {"what the speaker wants the listener to do",
         [](DIALOG_MEMORY& m) {
             CONCEPT* eating = ClxFace(ClxSaid(m, m.user, "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, m.agent, "wantAction", eating);
         },
         0, "Je veux que tu manges une pomme."},
        {"what someone wants someone else to do",
         [](DIALOG_MEMORY& m) {
             CONCEPT* eating = ClxFace(ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, ClxNamed(m, "personMarie"), "wantAction", eating);
         },
         0, "Marie veut que Pierre mange une pomme."},
        {"a question on the end of the wanted action",
         [](DIALOG_MEMORY& m) {
             // The asked thing is the target of the inner relation, yet its "Que" must open the
             // whole question.
             CONCEPT* what = m.memory->CreateConcept(ClxNamed(m, "whatQuestion"), "clxWhatEaten", 0, 1.0f);
             what->conceptFlags |= 0x1;
             CONCEPT* eating = ClxFace(ClxSaid(m, m.user, "eatAction", what));
             // Only the wish has truth 0; the eating inside it keeps 1.0. The question therefore
             // falls on "veux-tu" and the inner action stays an infinitive.
             return ClxSaid(m, m.user, "wantAction", eating, 0.0f);
         },
         0, "Que veux-tu manger?"},
        {"a question on a wish for someone else",
         [](DIALOG_MEMORY& m) {
             CONCEPT* eating = ClxFace(ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, m.user, "wantAction", eating, 0.0f);
         },
         0, "Veux-tu que Pierre mange une pomme?"},
        {"the same question to listeners addressed as several",
         [](DIALOG_MEMORY& m) {
             CONCEPT* eating = ClxFace(ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")));
             // The relations are those of the row before; only the flag 0x2000 differs, and it
             // turns "Veux-tu" into "Voulez-vous" while the clause about Pierre stays as it was.
             return ClxSaid(m, m.user, "wantAction", eating, 0.0f);
         },
         0x2000, "Voulez-vous que Pierre mange une pomme?"},
        {"a question on the plural listeners' own wish",
         [](DIALOG_MEMORY& m) {
             // The user is the subject of both relations, so the plural form of address must still
             // recognise them as one and give the infinitive, not "que vous mangiez".
             CONCEPT* eating = ClxFace(ClxSaid(m, m.user, "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, m.user, "wantAction", eating, 0.0f);
         },
         0x2000, "Voulez-vous manger une pomme?"},
        {"a question on the listener's own wish",
         [](DIALOG_MEMORY& m) {
             CONCEPT* eating = ClxFace(ClxSaid(m, m.user, "eatAction", ClxNew(m, "apple")));
             return ClxSaid(m, m.user, "wantAction", eating, 0.0f);
         },
         0, "Veux-tu manger une pomme?"},
        {"a relative clause on the subject",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             // This relation is not returned, only left in memory on Pierre. It is what the flag
             // 0x10 finds to make "qui aime les chats".
             ClxSaid(m, pierre, "loveAction", ClxNamed(m, "cat"));
             return ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple"));
         },
         0x10, "Pierre, qui aime les chats, mange une pomme."},
        {"the strongest relation gives the relative clause",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             ClxSaid(m, pierre, "loveAction", ClxNamed(m, "cat"));
             // Two relations of Pierre could give the clause. The weight of 3 must put drinking
             // ahead of loving, though loving was created first.
             INTERFACEABLE::SetWeight(ClxSaid(m, pierre, "drinkAction", ClxNew(m, "water")), 3.0f);
             return ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple"));
         },
         0x10, "Pierre, qui boit de l'eau, mange une pomme."},
        {"an indirect question: the asked place of a needed move opens the clause once",
         [](DIALOG_MEMORY& m) {
             CONCEPT* where = ClxNew(m, "Place");
             // The second parent is what makes this place an asked one. As a plain new "Place" it
             // would have nothing to turn it into "où".
             CONCEPT::AddParent(where, m.memory->GetAccessConcept(AX_whWord), 1.0f);
             CONCEPT* going = ClxFace(ClxSaid(m, m.agent, "goAction", where));
             CONCEPT* need = ClxFace(ClxSaid(m, m.agent, "needAction", going));
             // Three relations are nested: saying holds needing, which holds going, whose target
             // is the asked place. The needing goes in as the fourth argument because the target
             // is already the agent, said "me". "Où" must rise from the innermost relation to the
             // front of "je dois aller" and not be said again after "aller".
             return CONCEPT::CreateRelation(m.user, ClxNamed(m, "sayAction"), m.agent, need, 1.0f, 0);
         },
         0, "Tu me dis o\xF9 je dois aller."},
        {"a kind of action as the end: done by the subject, after the marker of the verb's role",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, m.agent, "continueAction", ClxNamed(m, "driveVehicleAction")); },
         0, "Je continue \xE0 conduire."},
        {"the same kind of action wanted: no marker where the verb asks none",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, m.agent, "wantAction", ClxNamed(m, "driveVehicleAction")); },
         0, "Je veux conduire."},
        {"a relative clause that says nothing is left out, with its \"qui\"",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             // Pierre does have a relation besides the eating one, so a relative clause is tried.
             // As it yields no words, the comma and the "qui" must go with it.
             ClxSaid(m, pierre, "leftPosAction", m.agent);
             return ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple"));
         },
         0x10, "Pierre mange une pomme."},
        {"no relation of the subject: no relative clause",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, ClxNamed(m, "personMarie"), "eatAction", ClxNew(m, "apple")); },
         0x10, "Marie mange une pomme."},
        {"a relative clause on the target",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             ClxSaid(m, pierre, "loveAction", ClxNamed(m, "cat"));
             return ClxSaid(m, ClxNamed(m, "personMarie"), "seeAction", pierre);
         },
         0x20, "Marie voit Pierre, qui aime les chats."},
        {"a place complement",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             // The complement hangs on the concept standing for the eating, not on Pierre, so it
             // belongs to the verb. ClxKnownGarden says its own sentence while the row is being
             // built, which is why the garden is "le jardin" by the time this one is generated.
             ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxKnownGarden(m));
             return eating;
         },
         0x4000, "Pierre mange une pomme dans le jardin."},
        {"a new place",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             // The same link with a garden not spoken of before: the article becomes "un".
             ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxNew(m, "garden"));
             return eating;
         },
         0x4000, "Pierre mange une pomme dans un jardin."},
        {"complements in the order of the verb's relations",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxKnownGarden(m));
             ClxSaid(m, ClxFace(eating), "withAction", ClxNamed(m, "personMarie"));
             return eating;
         },
         0x4000, "Pierre mange une pomme dans le jardin avec Marie."},
        {"complements in the order of the verb's relations, the other way",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             // The same two complements as in the row above, created in the opposite order.
             // Nothing else differs, so the text shows that creation order decides, with no fixed
             // rank between place and company.
             ClxSaid(m, ClxFace(eating), "withAction", ClxNamed(m, "personMarie"));
             ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxKnownGarden(m));
             return eating;
         },
         0x4000, "Pierre mange une pomme avec Marie dans le jardin."},
        {"a complement whose link has no word is not said",
         [](DIALOG_MEMORY& m) {
             // The link is created here without a word meaning it. The garden has a noun of its
             // own, but it must be dropped too, or it would stand after "pomme" with nothing tying
             // it to the verb.
             CONCEPT* wordless = m.memory->CreateConcept(ClxNamed(m, "Action"), "clxWordlessLink", 0, 1.0f);
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             CONCEPT::CreateRelation(ClxFace(eating), wordless, ClxNew(m, "garden"), nullptr, 1.0f, 0);
             return eating;
         },
         0x4000, "Pierre mange une pomme."},
        {"a place that is not so, said as a situation, is not said bare",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             RELATION* off = ClxSaid(m, ClxNew(m, "pharmacy"), "geoPosOverAction", ClxNew(m, "road"), -1.0f);
             // The negative relation is attached as a situation of the eating, not as a direct
             // complement. With its truth of -1, saying just its words would state the opposite,
             // so the sentence must end at "pomme".
             AddSituation(ClxFace(eating), ClxFace(off), 1.0f, 0);
             return eating;
         },
         0x4000, "Pierre mange une pomme."},
        {"a wish whose wanted action says nothing is not said as a bare \"voulez-vous\"",
         [](DIALOG_MEMORY& m) {
             CONCEPT* wordless = m.memory->CreateConcept(ClxNamed(m, "Action"), "clxWordlessAction", 0, 1.0f);
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             CONCEPT* nothing = ClxFace(CONCEPT::CreateRelation(m.agent, wordless, ClxNew(m, "garden"), nullptr, 1.0f, 0));
             // The situation is a question on the user's wish, whose wanted action has no word.
             // The flags 0x6000 combine complements (0x4000) with the plural address (0x2000), so
             // a half-said clause would show up as "voulez-vous" at the end.
             AddSituation(ClxFace(eating), ClxFace(ClxSaid(m, m.user, "wantAction", nothing, 0.0f)), 1.0f, 0);
             return eating;
         },
         0x6000, "Pierre mange une pomme."},
        {"complements are not asked for",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             // A complement is in memory here, just as in the place rows. Only the missing 0x4000
             // keeps it out.
             ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxNamed(m, "garden"));
             return eating;
         },
         0, "Pierre mange une pomme."},
        {"an action complement with the same subject",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             RELATION* going = ClxSaid(m, pierre, "goAction", ClxNamed(m, "market"));
             // Pierre is the subject of both the going and the buying, so the goal is said as
             // "pour" and an infinitive, with no second mention of him.
             ClxSaid(m, ClxFace(going), "goalAction", ClxFace(ClxSaid(m, pierre, "buyAction", ClxNew(m, "bread"))));
             return going;
         },
         0x4000, "Pierre va au march\xE9 pour acheter du pain."},
        {"the place an action happens at, whose link's words are a preposition and a contracted article",
         [](DIALOG_MEMORY& m) {
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             // The pharmacy is new, so its own indefinite article must follow the preposition: "à
             // une", not the contracted article that the link's words also carry.
             ClxSaid(m, ClxFace(eating), "geoPosAction", ClxNew(m, "pharmacy"));
             return eating;
         },
         0x4000, "Pierre mange une pomme \xE0 une pharmacie."},
        {"the place a move ends at, with complements asked",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, ClxNamed(m, "personPierre"), "arriveAction", ClxNew(m, "pharmacy")); },
         0x4000, "Pierre arrive \xE0 une pharmacie."},
        {"the place a move ends at, said after a relative clause (its \"qui\" means whPerson)",
         [](DIALOG_MEMORY& m) {
             CONCEPT* pierre = ClxNamed(m, "personPierre");
             ClxSaid(m, pierre, "loveAction", ClxNamed(m, "cat"));
             // This sentence is said only for what it leaves behind in the dialog. The place of
             // the second sentence has to be said as usual after a "qui" was used.
             GENERATED_SENTENCE* before = ClxInform(m, ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple")), 0x10);
             EXPECT_STREQ(before ? before->szText : "", "Pierre, qui aime les chats, mange une pomme.");
             CONCEPT* we = m.memory->CreateConcept(ClxNamed(m, "person"), "clxWe", 0, 1.0f);
             // The group becomes a parent of both the speaker and the listener, and this is what
             // lets it be said "nous" instead of by a noun.
             CONCEPT::AddParent(m.agent, we, 1.0f);
             CONCEPT::AddParent(m.user, we, 1.0f);
             return ClxSaid(m, we, "arriveAction", ClxNew(m, "pharmacy"));
         },
         0x4000, "Nous arrivons \xE0 une pharmacie."},
        {"a link that asks a comma",
         [](DIALOG_MEMORY& m) {
             CONCEPT* after = m.memory->CreateConcept(ClxNamed(m, "Action"), "clxCommaLink", 0, 1.0f);
             // The link has no word, like clxWordlessLink above, but this flag asks for a comma.
             // Here the clause about Marie is kept and follows the comma, where the other link's
             // complement is dropped.
             after->conceptFlags |= 0x400;
             RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
             CONCEPT* drinking = ClxFace(ClxSaid(m, ClxNamed(m, "personMarie"), "drinkAction", ClxNew(m, "water")));
             CONCEPT::CreateRelation(ClxFace(eating), after, drinking, nullptr, 1.0f, 0);
             return eating;
         },
         0x4000, "Pierre mange une pomme, Marie boit de l'eau."},
        {"a short answer: the adverb of the link",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, ClxNew(m, "apple"), "nearAction", ClxNew(m, "house")); },
         0, "Pr\xE8s."},
        {"a short answer: the subject and the link's complement",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, ClxNew(m, "apple"), "withAction", ClxNamed(m, "cat")); },
         0, "Une pomme avec les chats."},
        {"a short answer: a person as the link's complement",
         [](DIALOG_MEMORY& m) { return ClxSaid(m, ClxNew(m, "apple"), "withAction", ClxNamed(m, "personMarie")); },
         0, "Une pomme avec Marie."},
    };
    // What a row's copy gives back: each step made or not, and the
    // sentence.
    enum { kRelation, kSentence, kText, kFields };
    // The table's memory is loaded once here, and the rows run on copies of it. What one row
    // creates or says therefore can't change the articles and pronouns of the next.
    FRESH_MEMORIES fresh({"ClauseTable"});
    for (const CLAUSE_ROW& row : rows) {
        ROW_FIELDS said;
        // The lambda works in the copy, so its pointers mean nothing here and only strings come
        // back through said. When the run gives no result the row is skipped; the helper is passed
        // the row's label for that case.
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    // Sized to kFields at the start, so a step that is not reached leaves its
                    // field empty instead of missing.
                    ROW_FIELDS f(kFields);
                    RELATION* relation = row.relation(m);
                    f[kRelation] = relation ? "made" : "none";
                    // Without a relation no generation is tried, and the fields then tell a failed
                    // build from a failed sentence.
                    GENERATED_SENTENCE* s = relation ? ClxInform(m, relation, row.flags) : nullptr;
                    f[kSentence] = s ? "made" : "none";
                    if (s)
                        f[kText] = s->szText;
                    return f;
                },
                &said, row.what, kFields))
            continue;
        // These two checks end the whole table at the first row that could not be built or said. A
        // wrong text below is only recorded, and the remaining rows still run.
        ASSERT_EQ(said[kRelation], "made") << row.what;
        ASSERT_EQ(said[kSentence], "made") << row.what;
        EXPECT_EQ(said[kText], row.expected) << row.what;
        // A second check on the same text, independent of the expected string; an empty result
        // means that nothing is missing.
        EXPECT_EQ(GENERATION_TEST::MissingFrench(said[kText]), "") << row.what << ": " << said[kText];
    }
}

// Works below GenerateSentenceFromRel: it takes a finished sentence, empties its target group and
// calls RealiseClauseEnd on it directly, to see whether an earlier sentence is reused.
TEST(ClauseExtensions, AClauseAlreadySaidIsMergedFromItsSentence)
{
    DIALOG_MEMORY m("ClauseSaidBefore");
    // Held to the end of the test, since building relations, generating and walking the utterances
    // all work on this memory.
    MEMORY_LOCK lock(m.memory);
    RELATION* eating = ClxSaid(m, m.user, "eatAction", ClxNew(m, "apple"));
    GENERATED_SENTENCE* first = ClxInform(m, eating, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_STREQ(first->szText, "Tu manges une pomme.");
    // Said whole, the wish names the action said by a demonstrative.
    GENERATED_SENTENCE* wish = ClxInform(m, ClxSaid(m, m.agent, "wantAction", ClxFace(eating)), 0);
    ASSERT_NE(wish, nullptr);
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the "a" would become part of the escape.
    EXPECT_STREQ(wish->szText, "Je veux \xE7" "a.");
    ASSERT_NE(wish->pTargetGroup, nullptr);

    // Its clause is the first sentence: no sentence is generated again (no
    // new utterance), and its words are merged after "que".
    auto utterances = [&] {
        // Walks back from the last utterance and stops at 100, so a list that never ends can't
        // hang the test. Only equality before and after matters, and the few sentences said here
        // stay far below the bound.
        int32_t n = 0;
        for (CONCEPT* u = GetLastUtterance(m.memory); u && n < 100; u = GetPreviousUtterance(u))
            ++n;
        return n;
    };
    const int32_t before = utterances();
    GENERATED_WORD_GROUP* target = wish->pTargetGroup;
    // Drops the demonstrative already in the group. Otherwise the words read below would mix it
    // with the merged clause.
    target->aWords.count = 0;
    // The very same sentence object must come back, not one with equal text; the unchanged
    // utterance count then confirms that nothing new was said.
    EXPECT_EQ(wish->RealiseClauseEnd(ClxFace(eating), target), first);
    EXPECT_EQ(utterances(), before);
    std::string words;
    for (int32_t i = 0; i < target->aWords.count; ++i)
        words += std::string(i ? " " : "") + target->aWords[i]->szText;
    EXPECT_EQ(words, "que tu manges une pomme");
    // An end that is no relation has no clause.
    EXPECT_EQ(wish->RealiseClauseEnd(ClxNamed(m, "cat"), target), nullptr);
}

// The chain is both input and output: what it holds on entry counts as said, and what gets said is
// added to it.
TEST(ClauseExtensions, AComplementAlreadyInTheChainIsNotSaidAgain)
{
    DIALOG_MEMORY m("ClauseChain");
    MEMORY_LOCK lock(m.memory);
    RELATION* eating = ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple"));
    RELATION* place = ClxSaid(m, ClxFace(eating), "geoPosInsideAction", ClxNamed(m, "garden"));
    DYN_ARRAY<RELATION*> chain;
    *chain.Push() = place;
    GENERATED_SENTENCE* s = ClxInform(m, eating, 0x4000, &chain);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->szText, "Pierre mange une pomme.");
    // One entry is the place put in beforehand and the other is the eating just said. A count of 3
    // would mean that the place was added a second time.
    EXPECT_EQ(chain.count, 2) << "the relation said joined the caller's chain";
}

// The same pair of relations is said in two separate memories, because whether the cause was
// already said is part of the dialog's state and can't be taken back within one.
TEST(ClauseExtensions, ACauseSaidBeforeGivesItsConjunctionAtTheFront)
{
    DIALOG_MEMORY m("ClauseCause");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* pierre = ClxNamed(m, "personPierre");
    RELATION* seeing = ClxSaid(m, pierre, "seeAction", ClxNew(m, "apple"));
    RELATION* eating = ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple"));
    // The direction matters: seeing is the subject of the link and eating its target. The sentence
    // is asked for eating, so the link is reached from its target side.
    ClxSaid(m, ClxFace(seeing), "soAction", ClxFace(eating));

    // Not said yet: the cause follows after its conjunction, its clause
    // finite with its subject (known by then: a pronoun).
    GENERATED_SENTENCE* unsaid = ClxInform(m, eating, 0x4000);
    ASSERT_NE(unsaid, nullptr);
    EXPECT_STREQ(unsaid->szText, "Pierre mange une pomme donc il voit une pomme.");

    DIALOG_MEMORY n("ClauseCauseSaid");
    MEMORY_LOCK nLock(n.memory);
    CONCEPT* p2 = ClxNamed(n, "personPierre");
    RELATION* seen = ClxSaid(n, p2, "seeAction", ClxNew(n, "apple"));
    RELATION* eaten = ClxSaid(n, p2, "eatAction", ClxNew(n, "apple"));
    ClxSaid(n, ClxFace(seen), "soAction", ClxFace(eaten));
    // The cause is said first, with no flags, so that the next sentence finds it already spoken
    // and keeps only the conjunction, now at the front.
    ASSERT_NE(ClxInform(n, seen, 0), nullptr);
    GENERATED_SENTENCE* s = ClxInform(n, eaten, 0x4000);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->szText, "Donc Pierre mange une pomme.");
}

// Calls BuildShortAnswer directly on sentences prepared by hand, so a refusal shows as a null
// group instead of being hidden by the full sentence that would be said instead.
TEST(ClauseExtensions, ShortAnswers)
{
    DIALOG_MEMORY m("ClauseShortAnswer");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* pierre = ClxNamed(m, "personPierre");
    // Three cases share one shape, a new apple with Marie. Alone it is answered; a truth of -1 or
    // the flag 0x40 is enough to refuse it. The relations are all created before the loop, in one
    // memory.
    struct {
        const char* what;
        RELATION* relation;
        uint32_t flags;
        bool answered;
    } cases[] = {
        {"a truth of -1", ClxSaid(m, ClxNew(m, "apple"), "withAction", ClxNamed(m, "personMarie"), -1.0f), 0, false},
        {"a place that is neither the speaker's nor the listener's",
         ClxSaid(m, pierre, "geoPosInsideAction", ClxNew(m, "garden")), 0, false},
        {"a sub-clause", ClxSaid(m, ClxNew(m, "apple"), "withAction", ClxNamed(m, "personMarie")), 0x40, false},
        {"an action subject", ClxSaid(m, ClxFace(ClxSaid(m, pierre, "eatAction", ClxNew(m, "apple"))), "withAction",
                                      ClxNamed(m, "personMarie")),
         0, false},
        {"a new thing placed by a preposition", ClxSaid(m, ClxNew(m, "apple"), "withAction", ClxNamed(m, "personMarie")),
         0, true},
    };
    for (const auto& c : cases) {
        // A new sentence for each case, so that the marker and the first group checked below can't
        // come from an earlier one.
        GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
        ASSERT_NE(s, nullptr);
        s->SetContext(m.agent, m.user, m.memory->GetGrammarConcept(GX_informAction), c.relation);
        s->uGenFlags = c.flags;
        GENERATED_WORD_GROUP* answer = s->BuildShortAnswer(c.relation, 1);
        EXPECT_EQ(answer != nullptr, c.answered) << c.what;
        // The marker must agree with the result both ways: set with an answer, and still 0 after a
        // refusal.
        EXPECT_EQ(s->bAnswerMarker != 0, c.answered) << c.what;
        if (!answer)
            continue;
        // The subject is the first group, said by its class's noun.
        EXPECT_EQ(s->pFirstGroup, answer) << c.what;
        std::string words;
        for (int32_t i = 0; i < answer->aWords.count; ++i)
            words += std::string(i ? " " : "") + answer->aWords[i]->szText;
        // The returned group holds the subject alone; "avec Marie" is not among its words.
        EXPECT_EQ(words, "une pomme") << c.what;
    }
}

TEST(ClauseExtensions, NestedClausesStopAtSixteen)
{
    DIALOG_MEMORY m("ClauseDepth");
    MEMORY_LOCK lock(m.memory);
    // Two people taking turns make each wish about someone other than the wisher, so each level
    // needs a "que" clause and can't shrink to an infinitive.
    CONCEPT* people[2] = {ClxNamed(m, "personPierre"), ClxNamed(m, "personMarie")};
    RELATION* r = ClxSaid(m, people[0], "eatAction", ClxNew(m, "apple"));
    // Puts 24 wishes around the eating, 25 nested clauses in all. The first wish is Marie's (index
    // 1) and the last, outermost one is Pierre's, since (23 + 1) % 2 is 0.
    for (int32_t i = 0; i < 24; ++i)
        r = ClxSaid(m, people[(i + 1) % 2], "wantAction", ClxFace(r));
    GENERATED_SENTENCE* s = ClxInform(m, r, 0);
    ASSERT_NE(s, nullptr);
    const std::string text = s->szText;
    ASSERT_FALSE(text.empty());
    // Sixteen clauses: the sentence and fifteen clauses in the subjunctive
    // below it ("que Marie veuille qu'il veuille ...").
    int32_t clauses = 0;
    for (size_t at = text.find("veuille"); at != std::string::npos; at = text.find("veuille", at + 1))
        ++clauses;
    // The outermost wish is said "veut" and is not counted, so 15 matches make 16 clauses. Of the
    // 25 built, the 9 deepest are left out, the eating among them, which is why "mange" must be
    // absent.
    EXPECT_EQ(clauses, 15) << text;
    EXPECT_EQ(text.find("mange"), std::string::npos) << "the deepest clauses are left out: " << text;
}

// A date as the memory holds one: a day of a month of a year, each part a
// kind of "day", "month" or "year" reaching the next through
// "timePosAction", the day and the year carrying their value; the month
// "mai" (a word the core lexicon lacks, made here) and the date model
// "dateGR" whose element is followed by "le".
TEST(ClauseExtensions, ADateIsSaidInItsParts)
{
    DIALOG_MEMORY m("ClauseDate");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* value = m.memory->GetGrammarConcept(GX_valueAction);
    CONCEPT* timePos = m.memory->GetAccessConcept(AX_timePosAction);
    CONCEPT* model = m.memory->GetGrammarConcept(GX_dateGR);
    CONCEPT* groupAction = m.memory->GetAccessConcept(AX_groupAction);
    CONCEPT* follow = m.memory->GetAccessConcept(AX_followAction);
    ASSERT_TRUE(value && timePos && model && groupAction && follow);

    const WORD_KEY maiKey("mai");
    // The form and its word concept are made without a meaning; AddMeaning ties the word to the
    // month further down, once that concept exists.
    ASSOCIATION* maiForm = LEXICON::CreateForm(&maiKey, nullptr, WORD_ROOT::CreateNew(m.memory, "mai", {}), "",
                                               nullptr, bNoun, 0);
    CONCEPT* mai = CreateWordConcept(maiForm, WORDF_NO_MEANING);
    CONCEPT* le = MakeWordConceptFromText(m.memory, "le");
    ASSERT_TRUE(mai && le);

    // Makes one part of a date. A number above 0 is attached through the value relation; 0 means
    // no value, as for the month, which is said by its word.
    auto part = [&](const char* cls, float number) {
        CONCEPT* node = m.memory->CreateConcept(m.memory->FindConceptByName(cls), nullptr, 0, 1.0f);
        if (node && number > 0.0f)
            CONCEPT::CreateRelation(node, value, m.memory->GetNumberConcept(number), nullptr, 1.0f, 0);
        return node;
    };
    CONCEPT* day = part("day", 14.0f);
    CONCEPT* may = part("month", 0.0f);
    CONCEPT* year = part("year", 2026.0f);
    ASSERT_TRUE(day && may && year);
    // The word is tied to this one month concept and not to the class "month", so it is this link
    // that lets the part be said "mai".
    AddMeaning(mai, may, 0);
    CONCEPT::CreateRelation(day, timePos, may, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(may, timePos, year, nullptr, 1.0f, 0);

    CONCEPT* eating = ClxFace(ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")));
    // Says a fresh sentence, then appends the date to it and returns only the words of the date's
    // group. The date relation is created after the sentence is generated, so the group comes from
    // AddDateGroup and not from the sentence itself.
    auto saidOn = [&](CONCEPT* date) {
        GENERATED_SENTENCE* s = ClxInform(m, ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")), 0);
        EXPECT_NE(s, nullptr);
        if (!s)
            return std::string("(no sentence)");
        // Read before the date is added, with no chain counting as 0, so the check below can
        // require exactly one more relation however many parts the date has.
        const int32_t chained = s->paRelationChain ? s->paRelationChain->count : 0;
        RELATION* when = CONCEPT::CreateRelation(eating, timePos, date, nullptr, 1.0f, 0);
        GENERATED_WORD_GROUP* group = s->AddDateGroup(when);
        EXPECT_NE(group, nullptr);
        if (!group)
            return std::string("(no group)");
        EXPECT_EQ(group->pNext, nullptr) << "the date ends the chain";
        EXPECT_NE(group->pPrev, nullptr) << "the date follows the clause's groups";
        EXPECT_EQ(group->pConcept, date);
        if (s->paRelationChain) {
            EXPECT_EQ(s->paRelationChain->count, chained + 1);
        }
        std::string words;
        for (int32_t i = 0; i < group->aWords.count; ++i)
            words += std::string(i ? " " : "") + group->aWords[i]->szText;
        return words;
    };

    // Without a model element the date has no word before it.
    EXPECT_EQ(saidOn(day), "14 mai 2026");
    // The links run one way, day to month to year. Starting at the month therefore never reaches
    // the 14.
    EXPECT_EQ(saidOn(may), "mai 2026") << "a month and its year";

    CONCEPT* element = m.memory->CreateConcept(m.memory->FindConceptByName("sentenceElem"), nullptr, 0, 1.0f);
    ASSERT_NE(element, nullptr);
    CONCEPT::CreateRelation(model, groupAction, element, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(model, groupAction, le, nullptr, 1.0f, 0);
    // Being in the model's group is not enough to tell what goes where; this relation puts "le"
    // right after the element. From here on the dates are expected with "le" in front.
    CONCEPT::CreateRelation(element, follow, le, nullptr, 1.0f, 0);
    EXPECT_EQ(saidOn(day), "le 14 mai 2026");

    // A chain of parts that loops back is said once; a part that is no
    // date part is passed through without a word.
    CONCEPT* other = part("apple", 3.0f);
    // Closes the loop day, month, year, day. The walk must stop when it comes back to the day, or
    // "14 mai 2026" would repeat without end.
    CONCEPT::CreateRelation(year, timePos, day, nullptr, 1.0f, 0);
    // The walk now starts at the apple, goes on to the day, the month and the year, and meets the
    // day again. The apple carries the value 3, which must not be said as if it were a day's
    // number.
    CONCEPT::CreateRelation(other, timePos, day, nullptr, 1.0f, 0);
    EXPECT_EQ(saidOn(other), "le 14 mai 2026");

    GENERATED_SENTENCE* s = ClxInform(m, ClxSaid(m, ClxNamed(m, "personPierre"), "eatAction", ClxNew(m, "apple")), 0);
    ASSERT_NE(s, nullptr);
    GENERATED_WORD_GROUP* const before = s->pFirstGroup;
    EXPECT_EQ(s->AddDateGroup(nullptr), nullptr) << "no date without a relation";
    // A refused date must leave the sentence as it was, still opening with the same group.
    EXPECT_EQ(s->pFirstGroup, before);
}

// The table covers verbs whose target is a kind of action; the two sentences after it cover a full
// relation as the end, once in the fourth place and once as the target.
TEST(ClauseExtensions, AnInfinitiveTakesThePrepositionItsVerbGoverns)
{
    // The agent's own action as the end of a verb: an infinitive, after
    // the preposition that verb governs, none for a verb that takes it bare.
    struct {
        const char* verb;
        const char* action;
        const char* sentence;
    } cases[] = {
        {"learnAction", "driveVehicleAction", "J'apprends \xE0 conduire."},
        {"continueAction", "driveVehicleAction", "Je continue \xE0 conduire."},
        {"stopAction", "driveVehicleAction", "J'arr\xEAte de conduire."},
    };
    FRESH_MEMORIES fresh({"ClxInfinitive"});
    for (const auto& c : cases) {
        // The relation made or not, and its sentence.
        ROW_FIELDS said;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    // The target is the action's class and not a relation, so it has no subject of
                    // its own; the infinitive is understood as done by the agent.
                    RELATION* r = ClxSaid(m, m.agent, c.verb, ClxNamed(m, c.action));
                    GENERATED_SENTENCE* s = r ? ClxInform(m, r, 0) : nullptr;
                    // The order is fixed by the reads below: field 0 tells whether the relation
                    // was made, field 1 is the text, empty when there is no sentence.
                    return ROW_FIELDS{r ? "made" : "none", s ? s->szText : ""};
                },
                &said, c.verb, 2))
            continue;
        ASSERT_EQ(said[0], "made") << c.verb;
        EXPECT_EQ(said[1], c.sentence) << c.verb;
    }
    // Proposing one's own action to the listener: "de" before it.
    DIALOG_MEMORY m("ClxInfinitiveSuggest");
    MEMORY_LOCK lock(m.memory);
    RELATION* eat = ClxSaid(m, m.agent, "eatAction", ClxNew(m, "apple"));
    // The listener takes the target's place and is said "te", so the proposed action goes in as
    // the fourth argument. The agent is the subject of both, which gives "de manger" instead of a
    // "que" clause.
    RELATION* r = CONCEPT::CreateRelation(m.agent, ClxNamed(m, "suggestAction"), m.user, ClxFace(eat), 1.0f, 0);
    ASSERT_NE(r, nullptr);
    GENERATED_SENTENCE* s = ClxInform(m, r, 0);
    EXPECT_STREQ(s ? s->szText : "", "Je te propose de manger une pomme.");
    // Wanting one's own action: the infinitive bare.
    RELATION* drink = ClxSaid(m, m.agent, "drinkAction", ClxNamed(m, "water"));
    // The drinking has its own subject, the agent again, so the wish gets the infinitive with no
    // preposition. The target here is the class "water" itself, and it is said "de l'eau", as a
    // new water is in the table.
    s = ClxInform(m, ClxSaid(m, m.agent, "wantAction", ClxFace(drink)), 0);
    EXPECT_STREQ(s ? s->szText : "", "Je veux boire de l'eau.");
}
