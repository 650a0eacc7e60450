// Tests of the generated sentence records: creation into the memory's
// tables, the word operations of a group, the chain operations with the
// chain invariant checked after each, and the sentence's reset, context
// and state copy.
#include "dialog_fixture.h"

#include "language/generation/generated_sentence.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives each test its own memory, locked for the whole test. The order of the members matters: the
// lock is made after the memory and released before it is destroyed. The two word forms belong to
// the fixture and not to the memory, so the tests can compare their addresses.
struct GeneratedRecords : ::testing::Test {
    DIALOG_MEMORY m;
    MEMORY_LOCK lock{m.memory};
    ASSOCIATION chat{nullptr};
    ASSOCIATION chien{nullptr};

    void SetUp() override
    {
        std::snprintf(chat.szText, sizeof chat.szText, "chat");
        std::snprintf(chien.szText, sizeof chien.szText, "chien");
    }
    // The role serves as the group's label: Chain returns roles, so a test gives each group of a
    // chain a different one.
    GENERATED_WORD_GROUP* Group(uint32_t role)
    {
        GENERATED_WORD_GROUP* g = GENERATED_WORD_GROUP::Create(m.memory);
        if (g)
            g->uRole = role;
        return g;
    }
    static std::vector<std::string> Texts(const GENERATED_WORD_GROUP* g)
    {
        // The texts are copied, so a list taken before a change to the group is not altered by it.
        std::vector<std::string> out;
        for (const GENERATED_WORD* w : g->aWords)
            out.push_back(w->szText);
        return out;
    }
    // The roles along the chain from its first group; fails the test when
    // the links disagree (a.pNext == b exactly when b.pPrev == a).
    static std::vector<uint32_t> Chain(GENERATED_WORD_GROUP* any)
    {
        std::vector<uint32_t> roles;
        if (!any)
            return roles;
        // Going back to the first group lets a test pass whichever group of the chain it has at
        // hand.
        GENERATED_WORD_GROUP* first = any;
        while (first->pPrev)
            first = first->pPrev;
        for (GENERATED_WORD_GROUP* g = first; g; g = g->pNext) {
            // The last group has no next one to check. A broken link is reported without stopping,
            // so the caller still compares the roles that the pNext links give.
            if (g->pNext) {
                EXPECT_EQ(g->pNext->pPrev, g) << "broken link after role " << g->uRole;
            }
            roles.push_back(g->uRole);
        }
        return roles;
    }
};

} // namespace

TEST_F(GeneratedRecords, RecordsAreMadeInTheirMemorysTables)
{
    GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
    GENERATED_WORD_GROUP* g = GENERATED_WORD_GROUP::Create(m.memory);
    GENERATED_WORD* w = GENERATED_WORD::Create(m.memory);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pOwner, m.memory);
    // IndexOf gives a negative value for a record the table does not hold, so this proves that
    // Create also registered the record.
    EXPECT_EQ(m.memory->GetTableFor(StaticType(ST_GENERATED_SENTENCE))->elements.IndexOf(s) >= 0, true);
    EXPECT_EQ(m.memory->GetTableFor(StaticType(ST_GENERATED_WORD_GROUP))->elements.IndexOf(g) >= 0, true);
    EXPECT_EQ(m.memory->GetTableFor(StaticType(ST_GENERATED_WORD))->elements.IndexOf(w) >= 0, true);
    EXPECT_EQ(s->GetType(), StaticType(ST_GENERATED_SENTENCE));
    EXPECT_EQ(GENERATED_SENTENCE::GetInterface(s), s);
    EXPECT_EQ(GENERATED_SENTENCE::GetInterface(nullptr), nullptr);
    // GetInterface acts as a checked cast: the same pointer for a record of its own type, null for
    // null or for a record of another type, as with the sentence below.
    EXPECT_EQ(GENERATED_WORD_GROUP::GetInterface(g), g);
    EXPECT_EQ(GENERATED_WORD_GROUP::GetInterface(s), nullptr);
    // A null text in a row means that GeneratedRoleText must give null: role 1 has no text, while
    // role 0 has one.
    struct {
        uint32_t role;
        const char* text;
    } roles[] = {{0, "undefined role"}, {2, "indirect object"}, {4, "direct object"}, {32, "subject"},
                 {64, "action"},        {1024, "noun complement"}, {8192, "ambiguous role"}, {1, nullptr}};
    for (const auto& r : roles) {
        if (r.text)
            EXPECT_STREQ(GeneratedRoleText(r.role), r.text) << r.role;
        else
            EXPECT_EQ(GeneratedRoleText(r.role), nullptr) << r.role;
    }
}

TEST_F(GeneratedRecords, WordOperationsOfAGroup)
{
    CONCEPT* animal = m.Find("animal");
    GENERATED_WORD_GROUP* g = Group(GR_SUBJECT);
    ASSERT_NE(g, nullptr);
    // The concept alone is not enough, and the refused call must add nothing: the list further
    // down starts with "le".
    EXPECT_EQ(g->AddWord(nullptr, animal), nullptr) << "a word needs a form";
    GENERATED_WORD* le = g->AddEmptyWord();
    ASSERT_NE(le, nullptr);
    le->SetText("le");
    GENERATED_WORD* head = g->AddHeadWord(&chat, animal);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(g->pHeadWord, head);
    EXPECT_EQ(g->pConcept, animal);
    EXPECT_EQ(Texts(g), (std::vector<std::string>{"le", "chat"}));

    // The head word is changed in place, so the pointer taken earlier stays valid and shows the
    // new text.
    g->ReplaceHeadWord(&chien, nullptr);
    EXPECT_STREQ(head->szText, "chien");
    EXPECT_EQ(g->pConcept, animal) << "no concept given: the group keeps its own";
    GENERATED_WORD* copy = g->AddWordCopy(head);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pWordForm, &chien);
    EXPECT_EQ(copy->pConcept, animal);
    // The reverse of the refused call above: a form without a concept is accepted.
    EXPECT_EQ(g->AddWord(&chat, nullptr)->pWordForm, &chat);
    EXPECT_EQ(Texts(g), (std::vector<std::string>{"le", "chien", "chien", "chat"}));

    // This word lives on the stack and was never added, so the count must stay at the four words
    // listed above.
    GENERATED_WORD other;
    g->RemoveWord(&other);
    EXPECT_EQ(g->aWords.count, 4) << "a word of no group changes nothing";
    g->RemoveWord(copy);
    EXPECT_EQ(Texts(g), (std::vector<std::string>{"le", "chien", "chat"})) << "the others keep their order";
    GENERATED_WORD_GROUP* two = Group(GR_DIRECT_OBJECT);
    two->AddEmptyWord()->SetText("un");
    GENERATED_WORD* last = two->AddEmptyWord();
    // Removing the last word is a case of its own, as no word after it has to close the gap.
    two->RemoveWord(last);
    EXPECT_EQ(Texts(two), (std::vector<std::string>{"un"}));

    GENERATED_WORD target;
    target.SetText("garde");
    GENERATED_WORD empty;
    empty.pWordForm = &chat;
    // The source has a form but no text: the form is taken over while the target's own text stays.
    target.CopyFrom(&empty);
    EXPECT_EQ(target.pWordForm, &chat);
    EXPECT_STREQ(target.szText, "garde") << "an empty text is not taken";
    // The group has three words here, so index 7 is out of range and gives null. Index 0 below
    // replaces the text of "le" without needing a form or a concept.
    EXPECT_EQ(g->SetWordAt(7, &chat, nullptr, "x"), nullptr);
    EXPECT_STREQ(g->SetWordAt(0, nullptr, nullptr, "la")->szText, "la");
}

TEST_F(GeneratedRecords, ChainOperationsKeepTheChainWhole)
{
    GENERATED_WORD_GROUP* subject = Group(GR_SUBJECT);
    GENERATED_WORD_GROUP* verb = Group(GR_ACTION);
    GENERATED_WORD_GROUP* target = Group(GR_INDIRECT_OBJECT);
    GENERATED_WORD_GROUP* time = Group(GR_TIME);
    GENERATED_WORD_GROUP* place = Group(GR_PLACE);

    // With no neighbour given, neither insertion may link the group to anything; only InsertAfter
    // has a result to check, null here.
    EXPECT_EQ(verb->InsertAfter(nullptr), nullptr);
    EXPECT_EQ(verb->pPrev, nullptr);
    EXPECT_EQ(verb->pNext, nullptr);
    verb->InsertBefore(nullptr);
    EXPECT_EQ(Chain(verb), (std::vector<uint32_t>{GR_ACTION}));

    EXPECT_EQ(verb->InsertAfter(subject), verb);
    EXPECT_EQ(Chain(subject), (std::vector<uint32_t>{GR_SUBJECT, GR_ACTION}));
    target->InsertAfter(verb);
    EXPECT_EQ(Chain(subject), (std::vector<uint32_t>{GR_SUBJECT, GR_ACTION, GR_INDIRECT_OBJECT}));
    // An insertion in the middle has to mend both sides: subject and verb were neighbours and must
    // now both point to time.
    time->InsertBefore(verb);
    EXPECT_EQ(Chain(subject), (std::vector<uint32_t>{GR_SUBJECT, GR_TIME, GR_ACTION, GR_INDIRECT_OBJECT}));
    // A null second neighbour makes the group the end of the chain.
    place->LinkBetween(target, nullptr);
    EXPECT_EQ(Chain(subject), (std::vector<uint32_t>{GR_SUBJECT, GR_TIME, GR_ACTION, GR_INDIRECT_OBJECT, GR_PLACE}));
    // The search starts from the middle, so finding place and subject needs both directions; a
    // role that no group has gives null.
    EXPECT_EQ(verb->FindByRole(GR_PLACE), place) << "forwards";
    EXPECT_EQ(verb->FindByRole(GR_SUBJECT), subject) << "then backwards";
    EXPECT_EQ(verb->FindByRole(GR_WAY), nullptr);

    // Returns the group that was first until now. Target leaves the middle, so verb and place must
    // be joined behind it. A second call has nothing to move and gives null.
    EXPECT_EQ(target->MoveToFront(), subject);
    EXPECT_EQ(Chain(verb), (std::vector<uint32_t>{GR_INDIRECT_OBJECT, GR_SUBJECT, GR_TIME, GR_ACTION, GR_PLACE}));
    EXPECT_EQ(target->pPrev, nullptr);
    EXPECT_EQ(target->MoveToFront(), nullptr) << "already first";

    subject->AddEmptyWord()->SetText("le");
    subject->AddEmptyWord()->SetText("chat");
    verb->AddEmptyWord()->SetText("dort");
    GENERATED_WORD_GROUP* texts = Group(GR_OTHER);
    // The texts come from the chain and not from subject alone: "le" and "chat", nothing from
    // time, which has no words, then "dort" from verb.
    texts->AppendTextsOf(subject);
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"le", "chat", "dort"}));
    GENERATED_WORD_GROUP* copy = Group(GR_UNDEFINED);
    copy->CopyFrom(subject);
    EXPECT_EQ(copy->uRole, GR_SUBJECT);
    EXPECT_EQ(copy->aWords.count, 2);
    // The copy has its own list but points to the same word records, so a change to a word made
    // through one group shows in the other.
    EXPECT_EQ(copy->aWords[0], subject->aWords[0]) << "the same words";
    // Comes last because it clears subject's next link, after which the rest of the chain can no
    // longer be reached from it.
    subject->Reset();
    EXPECT_EQ(subject->aWords.count, 0);
    EXPECT_EQ(subject->pNext, nullptr);
}

TEST_F(GeneratedRecords, SentenceResetContextAndStateCopy)
{
    GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
    ASSERT_NE(s, nullptr);
    RELATION* said = CONCEPT::CreateRelation(m.agent, m.Find("agreementAction"), m.user, nullptr, 1.0f, 0);
    ASSERT_NE(said, nullptr);
    DYN_ARRAY<RELATION*> chain;
    // The relation starts from the agent, who is the second participant here, so the flag is set.
    // With Paul in that place the agent is neither participant, and the second call must bring the
    // flag back to 0.
    s->SetContext(m.user, m.agent, m.Find("informAction"), said);
    EXPECT_EQ(s->bSubjectIsParticipant, 1) << "the agent is the listener";
    s->SetContext(m.user, m.Individual("Paul"), nullptr, said);
    EXPECT_EQ(s->bSubjectIsParticipant, 0);
    // The chain is kept by address, so the copy below must hold this same pointer. The fields set
    // from here on differ from a new sentence's, or the copy would prove nothing.
    s->paRelationChain = &chain;
    s->uCallerFlags = GF_DESCRIPTION;
    s->uGenFlags = GF_QUESTION | GF_COMPLEMENTS;
    std::snprintf(s->szText, sizeof s->szText, "Oui.");
    s->pFirstGroup = Group(GR_SUBJECT);
    s->bAnswerMarker = 1;

    GENERATED_SENTENCE* other = GENERATED_SENTENCE::Create(m.memory);
    // The copy shares the first group and does not clone it. The speaker stays null although s has
    // one, since CopyStateFrom leaves the participants out.
    other->CopyStateFrom(s);
    EXPECT_STREQ(other->szText, "Oui.");
    EXPECT_EQ(other->pFirstGroup, s->pFirstGroup);
    EXPECT_EQ(other->paRelationChain, &chain);
    EXPECT_EQ(other->uGenFlags, s->uGenFlags);
    EXPECT_EQ(other->bAnswerMarker, 1);
    EXPECT_EQ(other->pSpeaker, nullptr) << "participants are not state";

    // Reset clears what one generation produced, with the participants and generation flags, but
    // keeps what the caller supplied: the relation, the chain's address and the caller's flags.
    s->Reset();
    EXPECT_EQ(s->szText[0], 0);
    EXPECT_EQ(s->pSpeaker, nullptr);
    EXPECT_EQ(s->pFirstGroup, nullptr);
    EXPECT_EQ(s->uGenFlags, 0u);
    EXPECT_EQ(s->bAnswerMarker, 0);
    EXPECT_EQ(s->pRelation, said) << "kept by a reset";
    EXPECT_EQ(s->paRelationChain, &chain);
    EXPECT_EQ(s->uCallerFlags, static_cast<uint32_t>(GF_DESCRIPTION));
}
