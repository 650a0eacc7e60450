// Tests of the dialog chain: the shape of an utterance (relation, U, text
// holder, listening relation, time, follow link), the walks from the newest
// utterance back, the pending questions of a speaker, the situations the
// understanding ties to utterances, and the kept newest utterance.
#include "dialog_fixture.h"

#include "language/generation/dialog_chain.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small dialogs in a fresh memory and checks what can be read back from them. Say creates
// an utterance around a sentence concept and then attaches its text; Mean gives that sentence a
// relation as its meaning, whose truth decides whether it counts as a question. Utterances are
// linked to the one before them, so the order of the Say calls is the order that the backward
// walks and the follow links are tested against.
struct DialogChain : ::testing::Test {
    DIALOG_MEMORY m;
    // Declared after the memory it locks: members are built in order and destroyed in reverse, so
    // the lock is held for the whole test and released while the memory still exists.
    MEMORY_LOCK lock{m.memory};

    CONCEPT* Say(CONCEPT* speaker, CONCEPT* listener, const char* text, CONCEPT** previous = nullptr)
    {
        // The text is used twice: here for the sentence concept, whose name has limited room, and
        // below for the utterance, which keeps it whole. The previous pointer, when given,
        // receives the utterance that came before or null.
        CONCEPT* utterance = CreateUtteranceRelation(speaker, listener, MakeSentenceConcept(m.memory, text), previous);
        SetUtteranceText(utterance, text);
        return utterance;
    }
    // Own relations <node, link, target> of the concept.
    int32_t CountOwn(CONCEPT* node, CONCEPT* link, CONCEPT* target)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < node->RelationEndCount(); ++i) {
            // An end may have no relation. Only ends of index 0 count, so a relation that also
            // holds the node at another end is counted once. A null target matches any target.
            RELATION* r = node->relationEnds[i]->relation;
            if (r && node->relationEnds[i]->EndIndex() == 0 && r->data.S == node && r->data.L == link &&
                (!target || r->data.T == target))
                ++n;
        }
        return n;
    }
    CONCEPT* Access(int32_t index) { return m.memory->GetAccessConcept(static_cast<ACCESS_INDEX>(index)); }
    // A relation of the given truth meant by the sentence; answers it.
    RELATION* Mean(CONCEPT* sentence, const char* subject, float truth)
    {
        // A subject named by the caller keeps the meant relations apart. Truth 0 makes an open
        // question, 1 a known fact and -1 a denied one.
        RELATION* r = CONCEPT::CreateRelation(m.Individual(subject), Access(AX_sayAction), m.agent, nullptr, truth, 0);
        AddMeaning(sentence, GetOrCreateRelationConcept(r, nullptr), 0);
        return r;
    }
};

} // namespace

TEST_F(DialogChain, AnEmptyDialogHasNoUtteranceAndNoQuestion)
{
    EXPECT_EQ(GetLastUtterance(m.memory), nullptr);
    DYN_ARRAY<RELATION*> questions;
    // Both ways of asking are tried on the empty dialog: without a list, and with a list that must
    // stay empty.
    EXPECT_EQ(ListPendingQuestions(m.agent, m.user, nullptr), nullptr);
    EXPECT_EQ(ListPendingQuestions(m.agent, m.user, &questions), nullptr);
    EXPECT_EQ(questions.count, 0);

    // A missing participant must give null and leave nothing behind, which the GetLastUtterance
    // check after these two calls confirms.
    EXPECT_EQ(CreateUtteranceRelation(m.agent, nullptr, MakeSentenceConcept(m.memory, "seul")), nullptr)
        << "no listener: no utterance";
    EXPECT_EQ(CreateUtteranceRelation(nullptr, m.user, nullptr), nullptr);
    EXPECT_EQ(GetLastUtterance(m.memory), nullptr);

    // Starts non-null so that the null found afterwards proves the call wrote it.
    CONCEPT* previous = m.agent; // overwritten with "none"
    CONCEPT* u = Say(m.user, m.agent, "bonjour", &previous);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(CountOwn(u, Access(AX_followAction), nullptr), 0) << "the first utterance follows nothing";
    EXPECT_EQ(GetPreviousUtterance(u), nullptr);
}

TEST_F(DialogChain, AnUtteranceIsASayActionInstanceWithItsSentenceAndText)
{
    CONCEPT* u = Say(m.user, m.agent, "Pierre mange.");
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(u, Access(AX_sayAction)));
    EXPECT_TRUE(IsInstanceConcept(u)) << "an utterance is an individual";
    // The utterance is a concept that stands for a relation. That relation has the utterance
    // itself as its link, between speaker and listener, rather than the general say action.
    RELATION* r = RELATION::GetInterface(u);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.S, m.user);
    EXPECT_EQ(r->data.L, u);
    EXPECT_EQ(r->data.T, m.agent);
    CONCEPT* sentence = GetUtteranceSentence(u);
    EXPECT_EQ(NameOf(sentence), "S:'Pierre mange.'");
    EXPECT_TRUE(CONCEPT::IsA(sentence, Access(AX_sentence)));
    EXPECT_STREQ(GetUtteranceText(u), "Pierre mange.");
    EXPECT_EQ(GetUtteranceSpeaker(u), m.user);
    EXPECT_EQ(GetUtteranceListener(u), m.agent);
    CONCEPT::SEARCH_RESULT found;
    EXPECT_EQ(FindSentenceUtterance(sentence, &found)->element, u);
    // A failed search still answers a result that can be dereferenced: its element is null, and
    // its entry is valid with a null relation. Callers test those fields, not the returned
    // pointer.
    EXPECT_EQ(FindSentenceUtterance(m.user, &found)->element, nullptr);
    EXPECT_EQ(found.entry->relation, nullptr);
}

TEST_F(DialogChain, UtterancesFollowEachOtherAndEachAddsAListeningRelation)
{
    CONCEPT* listen = Access(AX_listenAction);
    // Counted before anything is said, so the check at the end measures what the two utterances
    // add, whatever the memory held at the start.
    const int32_t before = CountOwn(m.agent, listen, m.user);
    CONCEPT* u1 = Say(m.user, m.agent, "un");
    CONCEPT* previous = nullptr;
    CONCEPT* u2 = Say(m.user, m.agent, "deux", &previous);
    EXPECT_EQ(previous, u1);
    EXPECT_EQ(GetPreviousUtterance(u2), u1);
    EXPECT_EQ(GetPreviousUtterance(u1), nullptr);
    EXPECT_EQ(CountOwn(u2, Access(AX_followAction), u1), 1);
    EXPECT_EQ(GetLastUtterance(m.memory), u2);
    // The newest utterance can be had from the kept value or by walking the dialog; the two must
    // agree after each follows the other.
    EXPECT_EQ(WalkLastUtterance(m.memory), u2) << "the walk agrees with the kept utterance";
    EXPECT_EQ(CountOwn(m.agent, listen, m.user), before + 2) << "one listening relation per utterance";
}

TEST_F(DialogChain, OnlyAnIndividualListenerGivesTheUtteranceATime)
{
    CONCEPT* cls = m.memory->CreateConcept(Access(AX_Actor), "listenerClass", 0, 1.0f);
    // The child is what makes the listener a class: without it, nothing here would set it apart
    // from an individual.
    m.memory->CreateConcept(cls, "listenerSubclass", 0, 1.0f);
    struct {
        const char* what;
        CONCEPT* listener;
        bool timed;
    } cases[] = {
        {"individual", m.Individual("Paul"), true},
        {"class with a subclass", cls, false},
    };
    for (const auto& c : cases) {
        CONCEPT* u = Say(m.user, c.listener, c.what);
        ASSERT_NE(u, nullptr) << c.what;
        CONCEPT::SEARCH_RESULT pair{};
        // A time is recognised by the relation in the found entry, since the search answers a
        // result even when there is none.
        const bool timed = CONCEPT::GetTimePos(u, &pair, nullptr)->entry->relation != nullptr;
        EXPECT_EQ(timed, c.timed) << c.what;
    }
}

TEST_F(DialogChain, PendingQuestionsAreTheSpeakersMeaningsOfNullTruth)
{
    CONCEPT* u1 = Say(m.agent, m.user, "question un");
    // Not exactly zero, yet it must be listed: truth is compared with null within a tolerance.
    RELATION* open1 = Mean(GetUtteranceSentence(u1), "q1", 0.00005f);
    Mean(GetUtteranceSentence(u1), "known", 1.0f);
    Mean(GetUtteranceSentence(u1), "denied", -1.0f);
    CONCEPT* other = Say(m.user, m.agent, "question du user");
    Mean(GetUtteranceSentence(other), "q-user", 0.0f);
    // Said to someone other than the user, yet still expected when the user is passed as listener.
    CONCEPT* u3 = Say(m.agent, m.Individual("Marie"), "question deux");
    RELATION* open3 = Mean(GetUtteranceSentence(u3), "q3", 0.0f);

    // Without a list the walk gives back the first question it meets, going from the newest
    // utterance to the oldest.
    EXPECT_EQ(ListPendingQuestions(m.agent, m.user, nullptr), open3) << "the newest first";
    DYN_ARRAY<RELATION*> all;
    // With a list the questions are collected and the return value is null even though some were
    // found. From the newest back: q3 is taken, the user's utterance is passed over, then q1 is
    // taken, without "known" and "denied".
    EXPECT_EQ(ListPendingQuestions(m.agent, m.agent, &all), nullptr);
    std::vector<RELATION*> got(all.begin(), all.end());
    EXPECT_EQ(got, (std::vector<RELATION*>{open3, open1}))
        << "the listener takes no part; the user's question is skipped, the walk goes on";
    DYN_ARRAY<RELATION*> users;
    ListPendingQuestions(m.user, m.agent, &users);
    EXPECT_EQ(users.count, 1);
}

TEST_F(DialogChain, ALongTextIsCutInTheNameAndKeptWholeInTheUtterance)
{
    // Longer than the 255 characters that the sentence's name may have.
    const std::string text(300, 'a');
    CONCEPT* u = Say(m.user, m.agent, text.c_str());
    ASSERT_NE(u, nullptr);
    const std::string name = NameOf(GetUtteranceSentence(u));
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(0, 3), "S:'");
    // Past the three characters of the prefix there is nothing but the letter a, so the cut also
    // drops the closing quote that short names have.
    EXPECT_EQ(name.find_first_not_of('a', 3), std::string::npos) << name;
    EXPECT_EQ(std::string(GetUtteranceText(u)), text);
}

TEST_F(DialogChain, SituationsHangOffTheirUtterancesAndFollowEachOther)
{
    CONCEPT* statement = TAL::StructureConcept(TAL::FindStructureByTruth(m.memory, 1.0f));
    ASSERT_NE(statement, nullptr);
    // Builds the relation that says what the utterance does: speaker, statement, listener, and the
    // concept of the meant relation as fourth end. It reads both participants from the utterance,
    // which must therefore exist first, and hands the meant relation back through the pointer.
    auto illocution = [&](CONCEPT* u, const char* subject, RELATION** meant) {
        *meant = CONCEPT::CreateRelation(m.Individual(subject), Access(AX_sayAction), m.agent, nullptr, 1.0f, 0);
        CONCEPT* mc = GetOrCreateRelationConcept(*meant, nullptr);
        return CONCEPT::CreateRelation(GetUtteranceSpeaker(u), statement, GetUtteranceListener(u), mc, 1.0f, 0);
    };
    CONCEPT* u1 = Say(m.user, m.agent, "un");
    // Saying something does not by itself give it a situation or a meaning; both stay null until
    // one is attached.
    EXPECT_EQ(GetUtteranceSituation(u1), nullptr);
    EXPECT_EQ(GetUtteranceMeaning(u1), nullptr);
    RELATION* m1 = nullptr;
    CONCEPT* i1 = AttachUtteranceSituation(u1, illocution(u1, "a1", &m1));
    ASSERT_NE(i1, nullptr);
    EXPECT_EQ(GetUtteranceSituation(u1), i1);
    EXPECT_EQ(GetSituationUtterance(i1), u1);
    EXPECT_EQ(GetUtteranceMeaning(u1), m1) << "the meant relation of the fourth end";

    CONCEPT* u2 = Say(m.user, m.agent, "deux");
    RELATION* m2 = nullptr;
    // The second utterance already follows the first, and attaching its situation must link it to
    // i1 in the same way.
    CONCEPT* i2 = AttachUtteranceSituation(u2, illocution(u2, "a2", &m2));
    EXPECT_EQ(GetUtteranceSituation(u2), i2);
    EXPECT_EQ(GetUtteranceMeaning(u2), m2);
    EXPECT_EQ(CountOwn(i2, Access(AX_followAction), i1), 1) << "situations follow like their utterances";
}

TEST_F(DialogChain, TheKeptNewestUtteranceGivesWayToTheWalkWhenDestroyed)
{
    CONCEPT* u1 = Say(m.user, m.agent, "un");
    CONCEPT* u2 = Say(m.user, m.agent, "deux");
    ASSERT_EQ(GetLastUtterance(m.memory), u2);
    // Fetched before the deletion, as it is reached through the concept about to go.
    RELATION* r2 = RELATION::GetInterface(u2);
    m.memory->DeleteConcept(u2);
    // Deleting the concept may already have destroyed its relation; the test for that avoids
    // destroying it twice.
    if (r2 && !IsDestroyedElement(r2))
        INTERFACEABLE::Destroy(r2);
    // The kept value pointed at the deleted utterance, so the answer has to come from the walk,
    // which finds the first one.
    EXPECT_EQ(GetLastUtterance(m.memory), u1);
    CONCEPT* u3 = Say(m.user, m.agent, "trois");
    // The chain closes over the gap: the new utterance follows the surviving one.
    EXPECT_EQ(GetPreviousUtterance(u3), u1);
}

TEST_F(DialogChain, TheMemorysOutputIsAnUtteranceOfTheAgentToTheUser)
{
    // One call has two effects, checked in turn: an utterance added to the dialog and a text added
    // to the memory's list of outputs.
    m.memory->Output("Oui.", nullptr);
    CONCEPT* u = GetLastUtterance(m.memory);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(GetUtteranceSpeaker(u), m.agent);
    EXPECT_EQ(GetUtteranceListener(u), m.user);
    EXPECT_STREQ(GetUtteranceText(u), "Oui.");
    EXPECT_EQ(NameOf(GetUtteranceSentence(u)), "S:'Oui.'");
    // Stops the test here if the list is empty, before its first element is read.
    ASSERT_EQ(m.memory->io.outputs.count, 1);
    EXPECT_STREQ(m.memory->io.outputs[0]->c_str(), "Oui.");
}
