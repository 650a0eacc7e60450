// Tests of the generation look-ups: kinds by truth, what a concept is meant
// by, the word concept of a generated word, the recorded word order, the
// head of a word group, child word forms, link models and the
// definiteness test of a noun group.
#include "dialog_fixture.h"

#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_groups.h"
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test below a memory of its own, held under a lock while the test adds concepts and
// relations to it and then calls the look-ups. The members are built in the order they are
// declared, so m must stay above lock: the lock takes m.memory when it is built and is destroyed
// before the memory is. The helpers write straight into that memory, so what one step of a test
// adds is still there for its later steps.
struct GenerationLookups : ::testing::Test {
    DIALOG_MEMORY m;
    MEMORY_LOCK lock{m.memory};

    CONCEPT* Access(ACCESS_INDEX index) { return m.memory->GetAccessConcept(index); }
    // The new concept is linked to its parent with truth 1. Some tests pass a null name for
    // instances they make in bulk, and one passes a null parent to get a concept without any kind.
    CONCEPT* Under(CONCEPT* parent, const char* name, uint32_t flags = 0)
    {
        return m.memory->CreateConcept(parent, name, flags, 1.0f);
    }
    // <after, followAction, before>
    void Follows(CONCEPT* after, CONCEPT* before)
    {
        // The later element is the source of the relation and the earlier one its target, which is
        // the direction CountFollows reads back.
        CONCEPT::CreateRelation(after, Access(AX_followAction), before, nullptr, 1.0f, 0);
    }
    int32_t CountFollows(CONCEPT* after, CONCEPT* before)
    {
        // Each matching relation adds 1, so a link recorded twice would show as 2 and fail the
        // test. Source, link and target are all compared, because the ends of a concept also
        // include relations where it stands in another place.
        int32_t n = 0;
        for (int32_t i = 0; i < after->RelationEndCount(); ++i) {
            RELATION* r = after->relationEnds[i]->relation;
            n += r && r->data.S == after && r->data.L == Access(AX_followAction) && r->data.T == before;
        }
        return n;
    }
};

} // namespace

TEST_F(GenerationLookups, KindsByTruth)
{
    CONCEPT* animal = Under(Access(AX_Actor), "bete");
    CONCEPT* cat = Under(animal, "minou");
    CONCEPT* stone = Under(Access(AX_Actor), "caillou");
    // Truth -1 records that the stone is known not to be an animal, which is more than having no
    // link to it. That is why truth 0 gives true for the stone but false for the cat, which is a
    // kind of animal.
    CONCEPT::CreateRelation(stone, Access(AX_inheriteAction), animal, nullptr, -1.0f, 0);
    struct {
        const char* what;
        CONCEPT* a;
        CONCEPT* b;
        float truth;
        bool expected;
    } cases[] = {
        {"a kind of, positive truth", cat, animal, 1.0f, true},
        {"a kind of, truth 0 asks the negative", cat, animal, 0.0f, false},
        {"known not a kind of, truth 0", stone, animal, 0.0f, true},
        {"known not a kind of, negative truth", stone, animal, -1.0f, true},
        {"known not a kind of, positive truth", stone, animal, 1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAByTruth(c.a, c.b, c.truth), c.expected) << c.what;
}

TEST_F(GenerationLookups, WhatAConceptIsMeantBy)
{
    CONCEPT* meant = Under(Access(AX_Actor), "sens");
    EXPECT_FALSE(IsMeantByWord(meant));
    EXPECT_FALSE(IsMeantBySentence(meant));
    EXPECT_EQ(FindMeaningLocution(meant), nullptr);

    CONCEPT* sentence = Under(Access(AX_sentence), "S:'phrase'");
    AddMeaning(sentence, meant, 0);
    // The answer is already true here although no word concept has been linked to meant: a
    // sentence concept that means it is enough.
    EXPECT_TRUE(IsMeantByWord(meant));
    EXPECT_FALSE(IsMeantBySentence(meant)) << "a sentence without word member";
    CONCEPT* word = m.memory->FindConceptByName("word:chat");
    ASSERT_NE(word, nullptr) << "the base dump's lexicon has chat";
    ASSERT_NE(ASSOCIATION::GetInterface(word), nullptr);
    // The link runs from the sentence to its member word. It is the one thing added between the
    // two IsMeantBySentence checks, so it alone turns the answer from false to true.
    CONCEPT::CreateRelation(sentence, Access(AX_groupAction), word, nullptr, 1.0f, 0);
    EXPECT_TRUE(HasWordMember(sentence));
    EXPECT_TRUE(IsMeantBySentence(meant));
}

TEST_F(GenerationLookups, WhatNamesAConceptInWords)
{
    // The meaning records each case gives a new concept, in order: a word
    // counts, the groups and sentence concepts of generated sentences
    // (however they are kinds of their classes) do not, as many of them as
    // a long dialog leaves, nor the utterances said to it, each through an
    // instance of the saying action of its own.
    enum NAMER { WORD, WORD_BY_FACE, NOMINAL, VERBAL, SENTENCE, UNDER_A_NOMINAL_KIND, NOT_NOMINAL, GROUPS, UTTERANCES };
    CONCEPT* chat = m.memory->FindConceptByName("word:chat");
    ASSERT_NE(chat, nullptr);
    // Groups made under this kind are two steps below the nominal group class, so a check of the
    // direct parent alone would miss them.
    CONCEPT* nominalKind = Under(Access(AX_nominalGR), "GN:kind");
    const struct {
        const char* what;
        // The order matters, since the records are added as listed. With {GROUPS, WORD} the word
        // comes after 60 group records, so a look-up that stopped after the first few records
        // would miss it.
        std::vector<NAMER> namers;
        bool expected;
    } cases[] = {
        {"nothing means it", {}, false},
        {"a word", {WORD}, true},
        {"a word through its meaning's face", {WORD_BY_FACE}, true},
        {"a nominal group", {NOMINAL}, false},
        {"a verbal group", {VERBAL}, false},
        {"a sentence concept", {SENTENCE}, false},
        {"a group under a kind of nominal group", {UNDER_A_NOMINAL_KIND}, false},
        {"known not to be a nominal group", {NOT_NOMINAL}, true},
        {"the groups of many sentences", {GROUPS}, false},
        {"a word after the groups of many sentences", {GROUPS, WORD}, true},
        {"a word's face after the groups of many sentences", {GROUPS, WORD_BY_FACE}, true},
        {"the utterances of many sentences", {UTTERANCES}, false},
        {"a word after the utterances of many sentences", {UTTERANCES, WORD}, true},
        {"a word's face among the utterances of many sentences", {UTTERANCES, WORD_BY_FACE, UTTERANCES}, true},
        {"groups and utterances", {GROUPS, UTTERANCES}, false},
    };
    CONCEPT* speaker = Under(Access(AX_Actor), "parleur");
    for (const auto& c : cases) {
        // Each case gets a new unnamed concept, so the records of one case cannot change the
        // answer of the next. The word chat and the speaker are shared, and they gather relations
        // from case to case.
        CONCEPT* meant = Under(Access(AX_Actor), nullptr);
        // A group said as the generation says one: its meaning reified.
        const auto said = [&](CONCEPT* cls) {
            GetOrCreateRelationConcept(AddMeaning(Under(cls, nullptr), meant, 0), nullptr);
        };
        for (NAMER namer : c.namers) {
            switch (namer) {
            case WORD:
                AddMeaning(chat, meant, 0);
                break;
            case WORD_BY_FACE:
                // The meaning is the same as in the WORD case, but its relation is also given a
                // concept, as the groups' relations are. A reified meaning must therefore not be
                // enough to rule a namer out.
                GetOrCreateRelationConcept(AddMeaning(chat, meant, 0), nullptr);
                break;
            case NOMINAL:
                said(Access(AX_nominalGR));
                break;
            case VERBAL:
                said(Access(AX_verbalGroupGR));
                break;
            case SENTENCE:
                said(Access(AX_sentence));
                break;
            case UNDER_A_NOMINAL_KIND:
                said(nominalKind);
                break;
            case NOT_NOMINAL: {
                // The concept has no parent, so its one statement about kinds is the negative link
                // below. A check that ignored the truth of that link would take it for a nominal
                // group and answer false.
                CONCEPT* other = Under(nullptr, nullptr);
                CONCEPT::CreateRelation(other, Access(AX_inheriteAction), Access(AX_nominalGR), nullptr, -1.0f, 0);
                AddMeaning(other, meant, 0);
                break;
            }
            case GROUPS:
                // Every third group is verbal: i = 0, 3, ... 57 gives 20 verbal groups, and the
                // other 40 are nominal.
                for (int i = 0; i < 60; ++i)
                    said(i % 3 == 0 ? Access(AX_verbalGroupGR) : Access(AX_nominalGR));
                break;
            case UTTERANCES:
                // Here meant is the target of a saying relation and not of a meaning record, so
                // these 60 relations add to its ends without naming it.
                for (int i = 0; i < 60; ++i)
                    CONCEPT::CreateRelation(speaker, Under(Access(AX_sayAction), nullptr), meant, nullptr, 1.0f, 0);
                break;
            }
        }
        EXPECT_EQ(IsNamedByWords(meant), c.expected) << c.what;
    }
}

TEST_F(GenerationLookups, WordConceptsAndTheirRecordedOrder)
{
    CONCEPT* chat = m.memory->FindConceptByName("word:chat");
    ASSERT_NE(chat, nullptr);
    ASSOCIATION* form = ASSOCIATION::GetInterface(chat);
    GENERATED_WORD_GROUP* group = GENERATED_WORD_GROUP::Create(m.memory);
    // This word carries a form, and its concept is found from that. The two words after it are
    // empty ones given a text, so their look-up has the text alone to go by.
    GENERATED_WORD* withForm = group->AddWord(form, nullptr);
    EXPECT_EQ(GetWordConcept(m.memory, withForm), chat);
    GENERATED_WORD* unknown = group->AddEmptyWord();
    unknown->SetText("xqzwv");
    EXPECT_EQ(GetWordConcept(m.memory, unknown), nullptr) << "no form, a text the lexicon does not know";
    GENERATED_WORD* known = group->AddEmptyWord();
    known->SetText("chat");
    EXPECT_NE(GetWordConcept(m.memory, known), nullptr) << "the word concept of a known text";

    GENERATED_WORD_GROUP* one = GENERATED_WORD_GROUP::Create(m.memory);
    one->AddWord(form, nullptr);
    // All the relation ends of chat are counted, not just the following links, so a relation of
    // another sort recorded for a single word would also show.
    const int32_t before = chat->RelationEndCount();
    one->RecordWordOrder();
    EXPECT_EQ(chat->RelationEndCount(), before) << "one word: nothing recorded";

    CONCEPT* le = m.memory->FindConceptByName("word:le");
    ASSERT_NE(le, nullptr);
    GENERATED_WORD_GROUP* two = GENERATED_WORD_GROUP::Create(m.memory);
    two->AddWord(ASSOCIATION::GetInterface(le), nullptr);
    // The unknown word stands between le and chat, so both neighbouring pairs lack a concept. The
    // count of 0 below shows that chat is not linked to le across the gap.
    two->AddEmptyWord()->SetText("xqzwv");
    two->AddWord(form, nullptr);
    two->RecordWordOrder();
    EXPECT_EQ(CountFollows(chat, le), 0) << "a pair with a missing concept is skipped";
    // This group must come after the check for 0 above: it records the very link that check
    // expects to be absent, and both groups share the concepts le and chat.
    GENERATED_WORD_GROUP* three = GENERATED_WORD_GROUP::Create(m.memory);
    three->AddWord(ASSOCIATION::GetInterface(le), nullptr);
    three->AddWord(form, nullptr);
    three->RecordWordOrder();
    EXPECT_EQ(CountFollows(chat, le), 1) << "each word follows the one before";
}

TEST_F(GenerationLookups, TheHeadOfAWordGroup)
{
    CONCEPT* groupAction = Access(AX_groupAction);
    // Each element gets a member link from the group and, from the second on, a following link to
    // the element before it. For {le, chat, tail}, chat follows le and tail follows chat, which is
    // the chain AddPrecedingWords is tested on.
    auto makeGroup = [&](const char* name, std::initializer_list<CONCEPT*> elements) {
        CONCEPT* g = Under(Access(AX_wordGroup), name);
        CONCEPT* previous = nullptr;
        for (CONCEPT* e : elements) {
            CONCEPT::CreateRelation(g, groupAction, e, nullptr, 1.0f, 0);
            if (previous)
                Follows(e, previous);
            previous = e;
        }
        return g;
    };
    CONCEPT* a = Under(Access(AX_word), "elemA", 0x200);
    CONCEPT* b = Under(Access(AX_word), "elemB", 0x200);
    CONCEPT* g = makeGroup("groupe sans nom", {a, b});
    EXPECT_EQ(FindGroupHeadElement(nullptr, g), b) << "no noun, no adjective: the last element";
    EXPECT_EQ(FindGroupHeadElement(nullptr, nullptr), nullptr);

    CONCEPT* le = m.memory->FindConceptByName("word:le");
    CONCEPT* chat = m.memory->FindConceptByName("word:chat");
    ASSERT_NE(le, nullptr);
    ASSERT_NE(chat, nullptr);
    // The extra element after the noun tells the two rules apart: taking the last element would
    // give tail, while the noun rule gives chat.
    CONCEPT* tail = Under(Access(AX_word), "elemC", 0x200);
    CONCEPT* nominal = makeGroup("le chat C", {le, chat, tail});
    EXPECT_EQ(FindGroupHeadElement(nullptr, nominal), chat) << "the noun heads the group";
    GENERATED_WORD_GROUP* target = GENERATED_WORD_GROUP::Create(m.memory);
    // The start element itself is not copied: from tail the target receives le and chat, two
    // words. The count is asserted before the words are indexed, so a short result ends the test
    // without reading past the end.
    AddPrecedingWords(tail, nullptr, nominal, target);
    ASSERT_EQ(target->aWords.count, 2);
    EXPECT_EQ(target->aWords[0]->pConcept, le) << "earliest first";
    EXPECT_EQ(target->aWords[1]->pConcept, chat);
    GENERATED_WORD_GROUP* none = GENERATED_WORD_GROUP::Create(m.memory);
    AddPrecedingWords(le, nullptr, nominal, none);
    EXPECT_EQ(none->aWords.count, 0) << "the first element has no preceding word";
}

TEST_F(GenerationLookups, LinkModelsAndChildForms)
{
    CONCEPT* model = Under(Access(AX_Action), "marcherModel");
    // The child is made before either model is asked for, so model has a child by then and leaf
    // has none.
    CONCEPT* leaf = Under(model, "marcher1");
    EXPECT_EQ(GetLinkModel(model), model) << "a class is its own model";
    EXPECT_EQ(GetLinkModel(leaf), model) << "a leaf's model is its effective parent";
    // The model does have a child, marcher1, but that child is an action and not a noun form, so
    // the result is still null.
    EXPECT_EQ(FindChildWordForm(model, bNoun), nullptr);
    CONCEPT* noun = m.memory->FindConceptByName("noun");
    ASSERT_NE(noun, nullptr);
    EXPECT_EQ(FindChildWordForm(leaf, bNoun), nullptr) << "no child";
}

TEST_F(GenerationLookups, IdentifiableNounGroups)
{
    GENERATED_SENTENCE* s = GENERATED_SENTENCE::Create(m.memory);
    GENERATED_WORD_GROUP* subject = GENERATED_WORD_GROUP::Create(m.memory);
    GENERATED_WORD_GROUP* target = GENERATED_WORD_GROUP::Create(m.memory);
    // This group is not given to the sentence in any role, which lets the later checks use it
    // where a relative clause must not decide the answer.
    GENERATED_WORD_GROUP* other = GENERATED_WORD_GROUP::Create(m.memory);
    s->pSubjectGroup = subject;
    s->pTargetGroup = target;
    s->uGenFlags = GF_RELATIVE_ON_SUBJECT;
    EXPECT_TRUE(s->WantsRelativeClause(subject));
    EXPECT_FALSE(s->WantsRelativeClause(target));
    EXPECT_FALSE(s->WantsRelativeClause(other)) << "neither subject nor target";
    s->uGenFlags = GF_RELATIVE_ON_TARGET;
    EXPECT_TRUE(s->WantsRelativeClause(target));
    EXPECT_EQ(s->GetRoleGroup(GR_SUBJECT), subject);
    EXPECT_EQ(s->GetRoleGroup(GR_WAY), nullptr);

    // The flags are cleared so that the relative clause asked for above cannot make the next
    // concepts identifiable. Each condition is then switched on by itself and, for the flag, off
    // again before the next.
    s->uGenFlags = 0;
    CONCEPT* alone = Under(Access(AX_Actor), "isole", 0x200);
    EXPECT_FALSE(s->IsIdentifiable(alone, nullptr, subject, nullptr));
    EXPECT_FALSE(s->IsIdentifiable(alone, nullptr, target, nullptr));
    s->uGenFlags = GF_RELATIVE_ON_SUBJECT;
    EXPECT_TRUE(s->IsIdentifiable(alone, nullptr, subject, nullptr)) << "a relative clause attaches";
    s->uGenFlags = 0;
    CONCEPT* word = Under(Access(AX_word), "word:isole");
    AddMeaning(word, alone, 0);
    EXPECT_TRUE(s->IsIdentifiable(alone, nullptr, other, word)) << "the concept means the element";
    CONCEPT* known = Under(Access(AX_Actor), "connu", 0x200);
    RELATION* said = CONCEPT::CreateRelation(known, Access(AX_sayAction), m.user, nullptr, 1.0f, 0);
    // The sentence's own relation must be known to it before the check, because that relation does
    // not count towards making the concept identifiable. With said alone the answer is false, and
    // the second relation below makes it true.
    s->pRelation = said;
    EXPECT_FALSE(s->IsIdentifiable(known, nullptr, other, nullptr)) << "its only relation is the one said";
    CONCEPT::CreateRelation(known, Access(AX_listenAction), m.user, nullptr, 1.0f, 0);
    EXPECT_TRUE(s->IsIdentifiable(known, nullptr, other, nullptr)) << "a relation of its own";
}

TEST_F(GenerationLookups, TheGrammarHandlesAreReleasedAndBuiltAgain)
{
    // Releasing first makes the look-up on the next line build the handles itself, whatever was
    // built while the memory was set up.
    ReleaseGrammarAccesses(m.memory);
    CONCEPT* before = m.memory->GetGrammarConcept(GX_noun);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(m.memory->grammarAccesses, nullptr);
    ReleaseGrammarAccesses(m.memory);
    EXPECT_EQ(m.memory->grammarAccesses, nullptr);
    // What is rebuilt is the table of handles. The concept it leads to stays in the memory, so the
    // same pointer must come back.
    EXPECT_EQ(m.memory->GetGrammarConcept(GX_noun), before) << "built again on the next look-up";
    // A null memory is accepted, and the check is simply that the call returns.
    ReleaseGrammarAccesses(nullptr);
}

// An hour is counted as understanding counts "\xE0 neuf heures" (its time
// attachment holds the count), its own or that of the hour it was made
// of; a moment, another time, an hour without a count are counted none.
TEST_F(GenerationLookups, AnHourIsCountedByItsTimeAttachment)
{
    CONCEPT* hour = m.memory->FindConceptByName("hour");
    ASSERT_NE(hour, nullptr);
    const auto counted = [&](CONCEPT* cls, double count) {
        CONCEPT* c = Under(cls, nullptr, 0x200);
        SetGroupHourCount(c, count);
        return c;
    };
    // A time attachment set as it is (t seconds), not as a count.
    const auto timed = [&](CONCEPT* cls, int64_t t) {
        CONCEPT* c = Under(cls, nullptr, 0x200);
        // The attachment is guarded with EXPECT and an if because a fatal gtest assertion returns
        // without a value, which a lambda returning a concept cannot do.
        ITIME* at = CONCEPT::GetOrCreateITIME(c, 0);
        EXPECT_NE(at, nullptr);
        if (at)
            ITIME::SetTime(at, t);
        return c;
    };
    // Kept in a variable because the second row makes a concept under it. That concept has no
    // attachment of its own, so its 9 comes from the parent.
    CONCEPT* nine = counted(hour, 9);
    struct {
        const char* what;
        CONCEPT* time;
        // Here -1 means that there is no count, while 0 is a real count, so a caller has to test
        // for a negative value and not for zero.
        int32_t expected;
    } cases[] = {
        {"nine", nine, 9},
        {"made of the hour nine", Under(nine, nullptr, 0x200), 9},
        {"one", counted(hour, 1), 1},
        {"zero", counted(hour, 0), 0},
        {"twenty-four", counted(hour, 24), 24},
        {"a moment", timed(hour, 1766000000), -1},
        {"an hour without a count", Under(hour, nullptr, 0x200), -1},
        {"the class hour", hour, -1},
        {"a day with a time of nine", timed(Access(AX_day), 9), -1},
        {"no concept", nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HourCountOf(m.memory, c.time), c.expected) << c.what;
}

TEST_F(GenerationLookups, DatePartsAndGrammarRoles)
{
    CONCEPT* day = Access(AX_day);
    CONCEPT* month = m.memory->GetGrammarConcept(GX_month);
    CONCEPT* year = Access(AX_year);
    // The classes are asserted before use because Under also takes a null parent: a missing class
    // would otherwise give test concepts without the kind being tested.
    ASSERT_NE(day, nullptr);
    ASSERT_NE(month, nullptr);
    ASSERT_NE(year, nullptr);
    struct {
        const char* what;
        CONCEPT* node;
        bool expected;
    } dates[] = {
        {"a day", Under(day, "jourTest"), true},
        {"a month", Under(month, "moisTest"), true},
        {"a year", Under(year, "anTest"), true},
        {"the class day itself", day, true},
        {"an actor", Under(Access(AX_Actor), "pasUneDate"), false},
        {"no concept", nullptr, false},
    };
    for (const auto& c : dates)
        EXPECT_EQ(IsDatePart(c.node), c.expected) << c.what;

    CONCEPT* subjectGR = m.memory->GetGrammarConcept(GX_subjectGR);
    CONCEPT* verbalGR = Access(AX_verbalGroupGR);
    CONCEPT* object1GR = m.memory->GetGrammarConcept(GX_object1GR);
    CONCEPT* object2GR = m.memory->GetGrammarConcept(GX_object2GR);
    ASSERT_NE(subjectGR, nullptr);
    ASSERT_NE(verbalGR, nullptr);
    ASSERT_NE(object1GR, nullptr);
    ASSERT_NE(object2GR, nullptr);
    // A model of two kinds takes the role of the first in the order subject,
    // verbal group, first object, second object.
    CONCEPT* both = Under(object2GR, "objetEtSujetGR");
    // The second object is the parent and the first object is linked afterwards, yet the expected
    // role is the first object. The fixed order of roles decides, not the order in which the links
    // were made.
    CONCEPT::CreateRelation(both, Access(AX_inheriteAction), object1GR, nullptr, 1.0f, 0);
    CONCEPT* verbalAndSubject = Under(verbalGR, "verbeEtSujetGR");
    // The same holds with the verbal group as parent: the subject, linked later, comes first in
    // the order and wins.
    CONCEPT::CreateRelation(verbalAndSubject, Access(AX_inheriteAction), subjectGR, nullptr, 1.0f, 0);
    struct {
        const char* what;
        CONCEPT* model;
        uint32_t role;
    } roles[] = {
        {"subject", Under(subjectGR, "sujetTestGR"), GR_SUBJECT},
        {"verbal group", Under(verbalGR, "verbeTestGR"), GR_ACTION},
        {"first object", Under(object1GR, "objet1TestGR"), GR_DIRECT_OBJECT},
        {"second object", Under(object2GR, "objet2TestGR"), GR_INDIRECT_OBJECT},
        {"the class itself", object2GR, GR_INDIRECT_OBJECT},
        {"first and second object", both, GR_DIRECT_OBJECT},
        {"verbal group and subject", verbalAndSubject, GR_SUBJECT},
        {"date complement has no role", m.memory->GetGrammarConcept(GX_dateGR), GR_UNDEFINED},
        {"no concept", nullptr, GR_UNDEFINED},
    };
    for (const auto& c : roles)
        EXPECT_EQ(GetGrammarRole(c.model), c.role) << c.what;
}

TEST_F(GenerationLookups, GroupsOfElementsAndChainEnds)
{
    CONCEPT* groupAction = Access(AX_groupAction);
    CONCEPT* g = Under(Access(AX_wordGroup), "groupe chaine");
    CONCEPT* a = Under(Access(AX_word), "chainA", 0x200);
    CONCEPT* b = Under(Access(AX_word), "chainB", 0x200);
    CONCEPT* c = Under(Access(AX_word), "chainC", 0x200);
    CONCEPT* outside = Under(Access(AX_word), "chainDehors", 0x200);
    // These links run from the group to its elements. GetGroupOfElement looks for the opposite
    // link, from the element to the group, so it finds nothing until that is added for a.
    for (CONCEPT* e : {a, b, c})
        CONCEPT::CreateRelation(g, groupAction, e, nullptr, 1.0f, 0);

    EXPECT_EQ(GetGroupOfElement(a), nullptr) << "a member of a group that does not say so";
    CONCEPT::CreateRelation(a, groupAction, g, nullptr, 1.0f, 0);
    EXPECT_EQ(GetGroupOfElement(a), g);
    // This link has the right direction but is not a group link, so b still has no group to report
    // although it is a member.
    CONCEPT::CreateRelation(b, Access(AX_followAction), g, nullptr, 1.0f, 0);
    EXPECT_EQ(GetGroupOfElement(b), nullptr) << "another link answers nothing";
    EXPECT_EQ(GetGroupOfElement(nullptr), nullptr);

    EXPECT_EQ(FollowChainEnd(g, a), a) << "no step: the element itself";
    // The walk goes from the source of each following link to its target, so these calls build the
    // path a, b, c, outside. As outside is not a member of g, the walk ends at c.
    Follows(a, b);
    Follows(b, c);
    Follows(c, outside);
    EXPECT_EQ(FollowChainEnd(g, a), c) << "the walk stops before a target outside the group";
    EXPECT_EQ(FollowChainEnd(g, b), c);
    EXPECT_EQ(FollowChainEnd(g, c), c);
    // Without a group no target can be a member, so the walk stays at a even though a has a
    // following link.
    EXPECT_EQ(FollowChainEnd(nullptr, a), a) << "nothing belongs to no group";
    EXPECT_EQ(FollowChainEnd(g, nullptr), nullptr);
    // This closes a loop and so must come after the checks of the open chain. From a the walk is
    // a, b, c and would return to a, so it ends at c; from b it is b, c, a and ends at a.
    Follows(c, a);
    EXPECT_EQ(FollowChainEnd(g, a), c) << "a loop ends before its first repeat";
    EXPECT_EQ(FollowChainEnd(g, b), a);
}
