// Tests of sentence generation from a relation, each on a freshly loaded
// generated base dump: statements, questions, commands, negations, past and
// future, subject pronouns and reflexive verbs said by the agent to the
// user, each word checked against the French word list; the generation
// flags, the memory blocked after speaking, and what the generation leaves
// in the memory (the sentence concept and its meaning, the utterance, an
// utterance reused, the target said once when it is the subject, and no
// text for a speech act that says no kind of sentence). A table's row runs
// in a copy of the process of the memories loaded once for its table
// (fresh_memories.h).
#include "dialog_fixture.h"
#include "fresh_memories.h"
#include "generation_fixture.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/sentence_entry.h"
#include "language/generation/sentence_registration.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace {

// One row of the sentence table: the relation made in a fresh memory.
struct SENTENCE_ROW {
    const char* what;
    std::function<RELATION*(DIALOG_MEMORY&)> relation;
    const char* speechAct;
    uint32_t flags;
    const char* expected;
    uint64_t genFlagsSet;
    // The recogniser gives the statement back (see the round trip below).
    bool understoodBack = true;
};

CONCEPT* EntryNamed(DIALOG_MEMORY& m, const char* name)
{
    CONCEPT* found = m.Find(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A new instance of the class, not named.
CONCEPT* ANew(DIALOG_MEMORY& m, const char* cls)
{
    return m.memory->CreateConcept(EntryNamed(m, cls), nullptr, 0, 1.0f);
}

RELATION* Said(DIALOG_MEMORY& m, CONCEPT* subject, const char* link, CONCEPT* target, float truth = 1.0f)
{
    return CONCEPT::CreateRelation(subject, EntryNamed(m, link), target, nullptr, truth, 0);
}

// An action no verb of the lexicon says, said by the verbal locution
// "faire attention à".
CONCEPT* LookAfterAsLocution(DIALOG_MEMORY& m)
{
    CONCEPT* action = m.memory->CreateConcept(EntryNamed(m, "Action"), "lookAfterAction", 0, 1.0f);
    CONCEPT* locution = m.memory->CreateConcept(EntryNamed(m, "wordGroup"), "lookAfterLocution", 0, 1.0f);
    CONCEPT* previous = nullptr;
    for (const char* text : {"word:faire", "word:attention", "word:\xE0"}) {
        CONCEPT* word = EntryNamed(m, text);
        EXPECT_NE(AddGroupElement(locution, word, nullptr, previous, 0), nullptr) << text;
        previous = word;
    }
    AddMeaning(locution, action, 0);
    return action;
}

// The ends of a relation by name: the subject ("agent" and "user" for the
// participants), the action class of the link and the class of the target
// (the target itself when it is named).
struct SAID_ENDS {
    std::string subject, link, target;
};

std::string ClassName(CONCEPT* node)
{
    // A thing no word names (a new apple, a said relation's link) by its class.
    CONCEPT* cls = IsIndividual(node) && !IsNamedByWords(node) ? GetOwnClass(node) : node;
    return NameOf(cls ? cls : node);
}

SAID_ENDS SaidEnds(DIALOG_MEMORY& m, RELATION* relation)
{
    CONCEPT* subject = EndConcept(relation, 0);
    SAID_ENDS ends;
    ends.subject = subject == m.agent ? "agent" : subject == m.user ? "user" : NameOf(subject);
    ends.link = ClassName(EndConcept(relation, 1));
    ends.target = ClassName(EndConcept(relation, 2));
    return ends;
}

// The statement the agent makes of the relation with the flags, as a
// row's fields: made or not, and its text.
void SayInto(DIALOG_MEMORY& m, RELATION* relation, uint32_t flags, std::string* made, std::string* text)
{
    GENERATED_SENTENCE* s = GenerateSentenceFromRel(m.memory->GetGrammarConcept(GX_informAction), relation, m.agent,
                                                    m.user, nullptr, flags, nullptr, nullptr);
    *made = s ? "made" : "none";
    if (s)
        *text = s->szText;
}

} // namespace

TEST(SentenceEntry, RelationsAreSaidAsSentences)
{
    const SENTENCE_ROW rows[] = {
        {"a statement", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "apple")); },
         "informAction", 0, "Pierre mange une pomme.", 0},
        {"a class as target", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personMarie"), "loveAction", EntryNamed(m, "cat")); },
         "informAction", 0, "Marie aime les chats.", 0},
        {"the speaker as subject", [](DIALOG_MEMORY& m) { return Said(m, m.agent, "eatAction", ANew(m, "apple")); },
         "informAction", 0, "Je mange une pomme.", 0},
        {"the listener as subject", [](DIALOG_MEMORY& m) { return Said(m, m.user, "eatAction", ANew(m, "apple")); },
         "informAction", 0, "Tu manges une pomme.", 0},
        {"a negation", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", EntryNamed(m, "apple"), -1.0f); },
         "informAction", 0, "Pierre ne mange pas de pommes.", 0},
        {"a negation of truth -0.5", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", EntryNamed(m, "apple"), -0.5f); },
         "informAction", 0, "Pierre ne mange pas de pommes.", 0},
        {"no longer",
         [](DIALOG_MEMORY& m) {
             Said(m, EntryNamed(m, "personPierre"), "eatAction", EntryNamed(m, "apple"), 1.0f);
             return Said(m, EntryNamed(m, "personPierre"), "eatAction", EntryNamed(m, "apple"), -1.0f);
         },
         "informAction", 0, "Pierre ne mange plus de pommes.", 0},
        {"a question to the listener", [](DIALOG_MEMORY& m) { return Said(m, m.user, "eatAction", ANew(m, "apple"), 0.0f); },
         "informAction", 0, "Manges-tu une pomme?", GF_QUESTION},
        {"a command", [](DIALOG_MEMORY& m) { return Said(m, m.user, "eatAction", ANew(m, "apple")); },
         "commandToPerformAction", 0, "Mange une pomme!", GF_COMMAND},
        {"the past", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "apple")); },
         "informAction", 0x4, "Pierre a mang\xE9 une pomme.", GF_PAST},
        {"the past of a motion", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personMarie"), "goAction", EntryNamed(m, "school")); },
         "informAction", 0x4, "Marie est all\xE9" "e \xE0 l'\xE9" "cole.", GF_PAST},
        {"a motion to a place", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "goAction", EntryNamed(m, "market")); },
         "informAction", 0, "Pierre va au march\xE9.", 0},
        {"a mass noun", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "bread")); },
         "informAction", 0, "Pierre mange du pain.", 0},
        // A position no verb says is said with the copula and the position's
        // own preposition in front of the place (the recogniser reads the
        // copula before a place as an attribute: no round trip).
        {"a position inside a place", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "geoPosInsideAction", ANew(m, "street")); },
         "informAction", 0, "Pierre est dans une rue.", 0, false},
        {"a position on a place", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "geoPosOverAction", ANew(m, "road")); },
         "informAction", 0, "Pierre est sur une route.", 0, false},
        {"a position at a place", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "geoPosAction", ANew(m, "pharmacy")); },
         "informAction", 0, "Pierre est \xE0 une pharmacie.", 0, false},
        // A locution's infinitive carries no person: it is conjugated for any.
        {"a verbal locution",
         [](DIALOG_MEMORY& m) {
             CONCEPT* lookAfter = LookAfterAsLocution(m);
             return CONCEPT::CreateRelation(EntryNamed(m, "personPierre"), lookAfter, ANew(m, "apple"), nullptr, 1.0f, 0);
         },
         "informAction", 0, "Pierre fait attention \xE0 une pomme.", 0, false},
        {"a mass noun's class", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", EntryNamed(m, "bread")); },
         "informAction", 0, "Pierre mange du pain.", 0},
        {"a mass noun before a vowel", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "drinkAction", ANew(m, "water")); },
         "informAction", 0, "Pierre boit de l'eau.", 0},
        {"a thing pointed at",
         [](DIALOG_MEMORY& m) {
             CONCEPT* tree = ANew(m, "tree");
             INTERFACEABLE::GetCluster(tree)->flags |= 0x2;
             return Said(m, EntryNamed(m, "personPierre"), "seeAction", tree);
         },
         "informAction", 0, "Pierre voit cet arbre.", 0},
        {"a reflexive verb", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "washAction", EntryNamed(m, "personPierre")); },
         // The recogniser leaves the reflexive "se" an unknown thing.
         "informAction", 0, "Pierre se lave.", GF_REFLEXIVE, false},
        {"the future",
         [](DIALOG_MEMORY& m) {
             RELATION* r = Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "apple"));
             r->data.flags |= 0x20;
             return r;
         },
         "informAction", 0, "Pierre mangera une pomme.", GF_FUTURE},
        {"the listener as target", [](DIALOG_MEMORY& m) { return Said(m, m.agent, "warnAction", m.user); },
         "informAction", 0, "Je te pr\xE9viens.", 0},
        {"the listener addressed as several as target", [](DIALOG_MEMORY& m) { return Said(m, m.agent, "warnAction", m.user); },
         "informAction", 0x2000, "Je vous pr\xE9viens.", GF_PLURAL_LISTENER},
        {"a reflexive verb in the past",
         [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "washAction", EntryNamed(m, "personPierre")); },
         "informAction", 0x4, "Pierre s'est lav\xE9.", GF_REFLEXIVE | GF_PAST, false},
        {"a reflexive verb in the past, feminine",
         [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personMarie"), "washAction", EntryNamed(m, "personMarie")); },
         "informAction", 0x4, "Marie s'est lav\xE9" "e.", GF_REFLEXIVE | GF_PAST, false},
        {"the listener as target in the past", [](DIALOG_MEMORY& m) { return Said(m, m.agent, "warnAction", m.user); },
         "informAction", 0x4, "Je t'ai pr\xE9venu.", GF_PAST},
        // vous as the object before avoir: the participle takes its plural.
        {"the listener addressed as several as target in the past",
         [](DIALOG_MEMORY& m) { return Said(m, m.agent, "warnAction", m.user); },
         "informAction", 0x2004, "Je vous ai pr\xE9venus.", GF_PLURAL_LISTENER | GF_PAST},
        {"a negation of one thing", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "apple"), -1.0f); },
         "informAction", 0, "Pierre ne mange pas de pomme.", 0},
        {"a negation of one thing before a vowel",
         [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "seeAction", ANew(m, "tree"), -1.0f); },
         "informAction", 0, "Pierre ne voit pas d'arbre.", 0},
        {"a negation of a mass noun", [](DIALOG_MEMORY& m) { return Said(m, EntryNamed(m, "personPierre"), "eatAction", ANew(m, "bread"), -1.0f); },
         "informAction", 0, "Pierre ne mange pas de pain.", 0},
        // The speaker is not put after the verb: "est-ce que" opens the question.
        {"a question of the speaker", [](DIALOG_MEMORY& m) { return Said(m, m.agent, "eatAction", ANew(m, "apple"), 0.0f); },
         "informAction", 0, "Est-ce que je mange une pomme?", GF_QUESTION},
    };
    // What a row's copy gives back: each step made or not and what it
    // gave, the generation's flags and the memory's block as text, and the
    // ends said and read back.
    enum {
        kRelation, kSentence, kText, kGenFlags, kBlockKind, kBlockReason, kReason, kNegationTable,
        kRoundTrip, kUtterance, kUnderstood, kSaidSubject, kSaidLink, kSaidTarget, kBackSubject, kBackLink,
        kBackTarget, kFields
    };
    // The memory the row is said in, and the one that reads it back.
    FRESH_MEMORIES fresh({"SentenceTable", "SentenceRoundTrip"});
    for (const SENTENCE_ROW& row : rows) {
        ROW_FIELDS f;
        if (!fresh.RunOrFail(
                [&](const std::vector<DIALOG_MEMORY*>& memories) {
                    DIALOG_MEMORY& m = *memories[0];
                    ROW_FIELDS out(kFields);
                    MEMORY_LOCK lock(m.memory);
                    RELATION* relation = row.relation(m);
                    out[kRelation] = relation ? "made" : "none";
                    if (!relation)
                        return out;
                    const SAID_ENDS said = SaidEnds(m, relation);
                    GENERATED_SENTENCE* s = GenerateSentenceFromRel(
                        m.memory->GetGrammarConcept(std::strcmp(row.speechAct, "informAction") == 0
                                                        ? GX_informAction
                                                        : GX_commandToPerformAction),
                        relation, m.agent, m.user, nullptr, row.flags, nullptr, nullptr);
                    out[kSentence] = s ? "made" : "none";
                    if (!s)
                        return out;
                    out[kText] = s->szText;
                    out[kGenFlags] = std::to_string(s->uGenFlags);
                    out[kBlockKind] = std::to_string(m.memory->GetBlockKind());
                    out[kBlockReason] = m.memory->blockReason ? "given" : "none";
                    out[kReason] = m.memory->blockReason ? m.memory->blockReason : "";
                    out[kNegationTable] = s->pNegationTable ? "made" : "none";
                    if (std::strcmp(row.speechAct, "informAction") || relation->data.fTruth == 0.0f ||
                        !row.understoodBack)
                        return out;
                    out[kRoundTrip] = "read back";
                    DIALOG_MEMORY& back = *memories[1];
                    MEMORY_LOCK backLock(back.memory);
                    CONCEPT* u = RegisterDialogEventTAL(s->szText, back.agent, back.user);
                    out[kUtterance] = u ? "made" : "none";
                    RELATION* understood = u ? GetUtteranceMeaning(u) : nullptr;
                    out[kUnderstood] = understood ? "made" : "none";
                    if (!understood)
                        return out;
                    const SAID_ENDS read = SaidEnds(back, understood);
                    out[kSaidSubject] = said.subject;
                    out[kSaidLink] = said.link;
                    out[kSaidTarget] = said.target;
                    out[kBackSubject] = read.subject;
                    out[kBackLink] = read.link;
                    out[kBackTarget] = read.target;
                    return out;
                },
                &f, row.what, kFields))
            continue;
        ASSERT_EQ(f[kRelation], "made") << row.what;
        ASSERT_EQ(f[kSentence], "made") << row.what;
        EXPECT_EQ(f[kText], row.expected) << row.what;
        EXPECT_EQ(GENERATION_TEST::MissingFrench(f[kText]), "") << row.what << ": " << f[kText];
        EXPECT_EQ(std::strtoull(f[kGenFlags].c_str(), nullptr, 10) & row.genFlagsSet, row.genFlagsSet) << row.what;
        EXPECT_EQ(f[kBlockKind], "2") << row.what;
        ASSERT_EQ(f[kBlockReason], "given") << row.what;
        EXPECT_EQ(f[kReason], "GenerateSentenceFromRel") << row.what;
        EXPECT_EQ(f[kNegationTable], "none") << row.what;

        // A statement said again to a fresh memory is understood as the
        // same subject doing the same action to the same kind of thing.
        if (f[kRoundTrip].empty())
            continue;
        ASSERT_EQ(f[kUtterance], "made") << row.what;
        ASSERT_EQ(f[kUnderstood], "made") << row.what << ": " << f[kText];
        EXPECT_EQ(f[kBackSubject], f[kSaidSubject]) << row.what << ": " << f[kText];
        EXPECT_EQ(f[kBackLink], f[kSaidLink]) << row.what << ": " << f[kText];
        EXPECT_EQ(f[kBackTarget], f[kSaidTarget]) << row.what << ": " << f[kText];
    }
}

TEST(SentenceEntry, WhatAGenerationLeavesInTheMemory)
{
    DIALOG_MEMORY m("SentenceMemory");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* inform = m.memory->GetGrammarConcept(GX_informAction);
    CONCEPT* pierre = EntryNamed(m, "personPierre");
    RELATION* eating = Said(m, pierre, "eatAction", ANew(m, "apple"));
    GENERATED_SENTENCE* s = GenerateSentenceFromRel(inform, eating, m.agent, m.user, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->pUtterance, nullptr);
    // The utterance is the dialog's last, an instance of the sentence kind,
    // and its sentence concept finds the generated sentence and means the
    // relation.
    EXPECT_EQ(GetLastUtterance(m.memory), s->pUtterance);
    EXPECT_EQ(s->pSentenceKind, EntryNamed(m, "declarativeSentence"));
    EXPECT_TRUE(CONCEPT::IsA(s->pUtterance, s->pSentenceKind));
    CONCEPT* sentenceConcept = GetUtteranceSentence(s->pUtterance);
    ASSERT_NE(sentenceConcept, nullptr);
    EXPECT_EQ(GENERATED_SENTENCE::GetInterface(sentenceConcept), s);
    EXPECT_EQ(GetUtteranceSpeaker(s->pUtterance), m.agent);
    EXPECT_EQ(GetUtteranceListener(s->pUtterance), m.user);
    MEANING_PAIR meaning{};
    GetFirstMeaning(sentenceConcept, &meaning);
    EXPECT_EQ(RELATION::GetInterface(meaning.element), eating);
    EXPECT_EQ(s->paRelationChain, nullptr) << "the chain owned by the call is let go";

    // Said again with the same sentence concept: the utterance is reused.
    RELATION* again = Said(m, pierre, "eatAction", ANew(m, "apple"));
    GENERATED_SENTENCE* reused =
        GenerateSentenceFromRel(inform, again, m.agent, m.user, sentenceConcept, 0, nullptr, nullptr);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->pUtterance, s->pUtterance);
    EXPECT_EQ(reused, s) << "the sentence concept keeps its one sentence record";
    EXPECT_EQ(GENERATED_SENTENCE::GetInterface(sentenceConcept), reused);
    EXPECT_STREQ(reused->szText, "Pierre mange une pomme.");

    // A relation whose subject is its target: no target group, bit 12.
    RELATION* washing = Said(m, pierre, "washAction", pierre);
    GENERATED_SENTENCE* self = GenerateSentenceFromRel(inform, washing, m.agent, m.user, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->pTargetGroup, nullptr);
    EXPECT_NE(self->uGenFlags & GF_REFLEXIVE, 0u);

    // A speech act without situations says nothing, and nothing is returned
    // without a relation.
    GENERATED_SENTENCE* none =
        GenerateSentenceFromRel(EntryNamed(m, "eatAction"), Said(m, pierre, "eatAction", ANew(m, "apple")), m.agent,
                                m.user, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->szText, "");
    EXPECT_EQ(none->pSentenceKind, nullptr);
    EXPECT_EQ(GenerateSentenceFromRel(inform, nullptr, m.agent, m.user, nullptr, 0, nullptr, nullptr), nullptr);
}

TEST(SentenceEntry, AttributeLinksSayTheirAttribute)
{
    DIALOG_MEMORY m("SentenceAttribute");
    MEMORY_LOCK lock(m.memory);
    CONCEPT* inform = m.memory->GetGrammarConcept(GX_informAction);
    CONCEPT* attribute = m.memory->GetAccessConcept(AX_attributeAction);
    CONCEPT* tom = m.memory->CreateConcept(EntryNamed(m, "cat"), "tomTheCat", 0, 1.0f);
    // The attribute is said either way: without it "Un chat est." would
    // say nothing of the cat.
    // (A cat is a kind of animal, which no word of the lexicon names: an
    // apple, a kind of fruit, is the subject of the second case.)
    CONCEPT* apple = m.memory->CreateConcept(EntryNamed(m, "apple"), nullptr, 0, 1.0f);
    struct {
        const char* what;
        CONCEPT* subject;
        CONCEPT* target;
        bool notKind;
        const char* text;
    } cases[] = {
        {"the subject is no kind of the target", tom, EntryNamed(m, "man"), true, "Un chat est un homme."},
        {"the subject is a kind of the target", apple, EntryNamed(m, "fruitFood"), false, "Une pomme est un fruit."},
    };
    for (const auto& c : cases) {
        RELATION* r = CONCEPT::CreateRelation(c.subject, attribute, c.target, nullptr, 1.0f, 0);
        GENERATED_SENTENCE* s = GenerateSentenceFromRel(inform, r, m.agent, m.user, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ((s->uGenFlags & GF_SUBJECT_NOT_KIND_OF_TARGET) != 0, c.notKind) << c.what;
        EXPECT_NE(s->pTargetGroup, nullptr) << c.what;
        EXPECT_STREQ(s->szText, c.text) << c.what;
    }
}

TEST(SentenceEntry, TheSpeakerAndTheListenerAreIndividuals)
{
    // "je" and "tu" are resolved only to a speaker or a listener that is one
    // individual, as the program's memory owner and user concept are.
    DIALOG_MEMORY m("SentenceRoles");
    MEMORY_LOCK lock(m.memory);
    ASSERT_NE(m.agent, nullptr);
    ASSERT_NE(m.user, nullptr);
    EXPECT_TRUE(IsIndividual(m.agent)) << NameOf(m.agent);
    EXPECT_TRUE(IsIndividual(m.user)) << NameOf(m.user);
    EXPECT_TRUE(CONCEPT::IsA(m.user, m.memory->GetAccessConcept(AX_person)));
}

// The past participle after avoir agrees with the direct object pronoun
// written before it, which stands for what the user's previous sentence
// spoke of; after \xEAtre it agrees with the subject, pronoun or not.
TEST(SentenceEntry, APastParticipleAgreesWithTheObjectBeforeIt)
{
    struct {
        const char* what;
        const char* previous; // what the user said first; null for nothing
        const char* subject;
        const char* link;
        const char* target; // a class name; null for the previous sentence's target
        const char* expected;
        // One of the kind made after the user's sentence (which would
        // otherwise be read as that one): a class with members is said in
        // the plural.
        const char* member = nullptr;
    } rows[] = {
        {"a feminine object", "Marie voit la pomme.", "personPierre", "eatAction", nullptr, "Pierre l'a mang\xE9" "e."},
        {"a masculine object", "Marie voit le pain.", "personPierre", "eatAction", nullptr, "Pierre l'a mang\xE9."},
        {"feminine objects", "Marie voit les pommes.", "personPierre", "eatAction", nullptr, "Pierre les a mang\xE9" "es.", "apple"},
        {"masculine objects", "Marie voit les pains.", "personPierre", "eatAction", nullptr, "Pierre les a mang\xE9s.", "bread"},
        // No pronoun before the verb: avoir leaves the participle as it is,
        // whatever the subject.
        {"an object after the verb", nullptr, "personMarie", "eatAction", "apple", "Marie a mang\xE9 une pomme."},
        // \xCAtre: the subject's agreement, as before.
        {"a motion", nullptr, "personMarie", "goAction", "school", "Marie est all\xE9" "e \xE0 l'\xE9" "cole."},
    };
    // What a row's copy gives back: each step made or not, the target's
    // name and the sentence.
    enum { kUtterance, kBefore, kTarget, kTargetName, kSentence, kText, kFields };
    FRESH_MEMORIES fresh({"ParticipleAgreement"});
    for (const auto& row : rows) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    CONCEPT* target = nullptr;
                    if (row.previous) {
                        CONCEPT* u = RegisterDialogEventTAL(row.previous, m.user, m.agent);
                        out[kUtterance] = u ? "made" : "none";
                        RELATION* before = u ? GetUtteranceMeaning(u) : nullptr;
                        out[kBefore] = before ? "made" : "none";
                        if (!before)
                            return out;
                        target = EndConcept(before, 2);
                        if (row.member)
                            ANew(m, row.member);
                    } else {
                        target = std::strcmp(row.target, "apple") == 0 ? ANew(m, "apple") : EntryNamed(m, row.target);
                    }
                    out[kTarget] = target ? "made" : "none";
                    if (!target)
                        return out;
                    out[kTargetName] = NameOf(target);
                    SayInto(m, Said(m, EntryNamed(m, row.subject), row.link, target), 0x4, &out[kSentence],
                            &out[kText]);
                    return out;
                },
                &f, row.what, kFields))
            continue;
        if (row.previous) {
            ASSERT_EQ(f[kUtterance], "made") << row.what;
            ASSERT_EQ(f[kBefore], "made") << row.what;
        }
        ASSERT_EQ(f[kTarget], "made") << row.what;
        ASSERT_EQ(f[kSentence], "made") << row.what;
        EXPECT_EQ(f[kText], row.expected) << row.what << " (target " << f[kTargetName] << ")";
        EXPECT_EQ(GENERATION_TEST::MissingFrench(f[kText]), "") << row.what << ": " << f[kText];
    }
}

// Understanding reads "le gar\xE7on" and "les gar\xE7ons" alike as the class,
// when it has no instances; what the agent says of it afterwards, as a
// noun, a subject pronoun or an object pronoun, is in the number the
// user's noun group said.
TEST(SentenceEntry, WhatTheUserNamedIsSaidInTheNumberTheUserSaidIt)
{
    struct {
        const char* typed;
        const char* subject;
        const char* link;
        // Null for none; "typed subject" or "typed target" for that end of
        // the typed sentence's reading.
        const char* target;
        uint32_t flags;
        const char* expected;
        const char* before = nullptr; // typed first, the latest wins
        // A class made one of before the user's sentence: what the user
        // names of it is a new one.
        const char* member = nullptr;
    } rows[] = {
        {"Marie voit la pomme.", "personPierre", "eatAction", "apple", 0, "Pierre la mange."},
        {"Marie voit les pommes.", "personPierre", "eatAction", "apple", 0, "Pierre les mange."},
        {"Marie voit les pommes.", "personPierre", "eatAction", "apple", 0x4, "Pierre les a mang\xE9" "es."},
        {"Le gar\xE7on mange une pomme.", "personMarie", "seeAction", "boy", 0, "Marie voit le gar\xE7on."},
        {"Les gar\xE7ons mangent une pomme.", "personMarie", "seeAction", "boy", 0, "Marie voit les gar\xE7ons."},
        {"Le gar\xE7on mange une pomme.", "boy", "sleepAction", nullptr, 0, "Il dort."},
        {"Les gar\xE7ons mangent une pomme.", "boy", "sleepAction", nullptr, 0, "Ils dorment."},
        {"Le chat dort.", "personMarie", "seeAction", "cat", 0, "Marie voit le chat."},
        {"Le chat dort.", "personMarie", "loveAction", "cat", 0, "Marie aime le chat."},
        {"La fille dort.", "girl", "leaveAction", nullptr, 0x4, "Elle est partie."},
        {"Les filles dorment.", "girl", "leaveAction", nullptr, 0x4, "Elles sont parties."},
        // A class with instances: the child the user spoke of is a new one.
        {"L'enfant dort.", "personMarie", "seeAction", "typed subject", 0, "Marie voit l'enfant."},
        {"Marie voit les pommes.", "personPierre", "eatAction", "typed target", 0, "Pierre les mange.", nullptr,
         "apple"},
        {"Marie voit la pomme.", "personPierre", "eatAction", "typed target", 0, "Pierre la mange.", nullptr,
         "apple"},
        {"Le gar\xE7on mange une pomme.", "personMarie", "seeAction", "boy", 0, "Marie voit le gar\xE7on.",
         "Les gar\xE7ons dorment."},
        {"Les gar\xE7ons mangent une pomme.", "personMarie", "seeAction", "boy", 0, "Marie voit les gar\xE7ons.",
         "Le gar\xE7on dort."},
    };
    // What a row's copy gives back: each step made or not, and the
    // sentence.
    enum { kBefore, kTyped, kTarget, kSentence, kText, kFields };
    FRESH_MEMORIES fresh({"SaidNumber"});
    for (const auto& row : rows) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    if (row.member)
                        ANew(m, row.member);
                    if (row.before) {
                        const bool read = RegisterDialogEventTAL(row.before, m.user, m.agent) != nullptr;
                        out[kBefore] = read ? "made" : "none";
                        if (!read)
                            return out;
                    }
                    CONCEPT* typed = RegisterDialogEventTAL(row.typed, m.user, m.agent);
                    out[kTyped] = typed ? "made" : "none";
                    if (!typed)
                        return out;
                    const auto typedEnd = [&](const char* end) {
                        const char* ends[] = {"typed subject", nullptr, "typed target"};
                        for (int32_t i : {0, 2})
                            if (std::strcmp(end, ends[i]) == 0)
                                return EndConcept(GetUtteranceMeaning(typed), i);
                        return EntryNamed(m, end);
                    };
                    CONCEPT* target = row.target ? typedEnd(row.target) : nullptr;
                    out[kTarget] = target || !row.target ? "made" : "none";
                    if (row.target && !target)
                        return out;
                    SayInto(m, Said(m, EntryNamed(m, row.subject), row.link, target), row.flags, &out[kSentence],
                            &out[kText]);
                    return out;
                },
                &f, row.typed, kFields))
            continue;
        if (row.before) {
            ASSERT_EQ(f[kBefore], "made") << row.before;
        }
        ASSERT_EQ(f[kTyped], "made") << row.typed;
        ASSERT_EQ(f[kTarget], "made") << row.typed;
        ASSERT_EQ(f[kSentence], "made") << row.typed;
        EXPECT_EQ(f[kText], row.expected) << "after \"" << row.typed << "\"";
    }
}
