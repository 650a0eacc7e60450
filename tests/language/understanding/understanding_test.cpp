// Tests of understanding an utterance on the generated base dump (the
// memory's user speaks to its owner): the relation each sentence writes,
// its concept, time and meaning, the speech act, two clauses joined by
// "et", the answer that completes a pending question, and the record list
// of the recognition.
#include "language/understanding/understanding.h"

#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SAID {
    CONCEPT* sentence = nullptr;
    RELATION* utterance = nullptr;
    RELATION* understood = nullptr; // the relation the sentence means
};

// The fixture's user says the text to its owner, unless a speaker and a
// listener are given; in the shared memory unless another is given.
SAID Say(const char* text, RELATION* previous = nullptr, CONCEPT* speaker = nullptr, CONCEPT* listener = nullptr,
         RECOGNITION_MEMORY* in = nullptr)
{
    RECOGNITION_MEMORY& m = in ? *in : RecognitionMemory();
    SAID said;
    said.sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    said.utterance = CONCEPT::CreateRelation(speaker ? speaker : m.speaker, GetUtteranceRelationType(m.memory),
                                             listener ? listener : m.listener, said.sentence, 1.0f, 0);
    TAL::Understand(text, said.utterance, previous, said.sentence);
    said.understood = RELATION::GetInterface(GetBestMeaning(said.sentence));
    return said;
}

bool HasRelation(CONCEPT* s, CONCEPT* l, INTERFACEABLE* t, INTERFACEABLE* p)
{
    RELATION_PAIR pair;
    return SearchRelationPattern(s, &pair, l, CONCEPT::Cast(t), CONCEPT::Cast(p), nullptr, 0)->entry->relation != nullptr;
}

CONCEPT* RecognitionConcept(const char* name)
{
    return RecognitionMemory().memory->FindConceptByName(name);
}

// The sentence means the concept: <sentence, mean, meaning>.
bool Means(const SAID& said, INTERFACEABLE* meaning)
{
    return HasRelation(said.sentence, RecognitionMemory().memory->GetAccessConcept(AX_meanAction), meaning, nullptr);
}

// The latest relation with a target made after the mark, whose subject is
// the named concept and whose link is a kind of the named action; null
// when none.
RELATION* MadeSince(int32_t mark, const char* subject, const char* action)
{
    RELATION* found = nullptr;
    for (void* element : RecognitionMemory().memory->GetTableFor(StaticType(ST_RELATION))->elements) {
        RELATION* relation = static_cast<RELATION*>(element);
        if (relation->id > mark && relation->data.S == RecognitionConcept(subject) && relation->data.T &&
            CONCEPT::ElementIsA(relation->data.L, RecognitionConcept(action)))
            found = relation;
    }
    return found;
}

} // namespace

TEST(Understanding, ADeclarativeSentence)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID said = Say("Pierre mange une pomme.");
    ASSERT_NE(said.understood, nullptr);
    const RELATION_DATA_t& h = said.understood->data;
    EXPECT_EQ(h.S, RecognitionConcept("personPierre"));
    EXPECT_TRUE(CONCEPT::ElementIsA(h.L, RecognitionConcept("eatAction")));
    EXPECT_NE(h.L, RecognitionConcept("eatAction")) << "an instance of the action";
    EXPECT_TRUE(CONCEPT::ElementIsA(h.T, RecognitionConcept("apple")));
    EXPECT_GT(h.fTruth, 0.0f);
    CONCEPT* instance = CONCEPT::Cast(h.L);
    EXPECT_TRUE(Means(said, instance));
    EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept("informAction"), m.listener, instance));
}

TEST(Understanding, RecognitionTable)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    struct {
        const char* text;
        const char* subject; // "speaker"/"listener" or a concept name
        const char* act;
        int32_t truthSign;
    } cases[] = {
        {"Pierre mange une pomme.", "personPierre", "informAction", 1},
        {"Pierre ne mange pas la pomme.", "personPierre", "informAction", -1},
        {"Mange une pomme !", "listener", "commandToPerformAction", 1},
        // The passive turned round: "par" brings the agent, never a place.
        {"La pomme est mang\xE9" "e par Pierre.", "personPierre", "informAction", 1},
    };
    for (const auto& c : cases) {
        const SAID said = Say(c.text);
        ASSERT_NE(said.understood, nullptr) << c.text;
        const RELATION_DATA_t& h = said.understood->data;
        CONCEPT* subject = std::string(c.subject) == "listener" ? m.listener : RecognitionConcept(c.subject);
        EXPECT_EQ(h.S, subject) << c.text;
        EXPECT_TRUE(IsAOrNegated(CONCEPT::Cast(h.L), RecognitionConcept("eatAction"), 0)) << c.text;
        EXPECT_TRUE(CONCEPT::ElementIsA(h.T, RecognitionConcept("apple"))) << c.text;
        EXPECT_EQ(h.fTruth > 0.0f ? 1 : -1, c.truthSign) << c.text;
        EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept(c.act), m.listener, h.L)) << c.text;
    }
}

// The subject pronouns: je and tu mean the utterance's two roles, of which
// the speaker and the listener are made kinds while the sentence is read,
// so they stand for the individual who speaks or listens; il stands for
// the person the dialog is about (a pending one first).
TEST(Understanding, SubjectPronouns)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* owner = m.memory->GetOwnerConcept();
    CONCEPT* pierre = RecognitionConcept("personPierre");
    struct {
        const char* text;
        CONCEPT* speaker;
        CONCEPT* listener;
        CONCEPT* focus; // made pending while the sentence is read
        CONCEPT* subject;
        const char* action;
    } cases[] = {
        // The owner speaks to the user: "je" is the owner.
        {"Je mange une pomme.", owner, m.speaker, nullptr, owner, "eatAction"},
        // The user speaks to the owner: "tu" is the owner, and the sentence
        // informs (without a subject it would be read as an order).
        {"Tu bois de l'eau.", m.speaker, owner, nullptr, owner, "drinkAction"},
        {"Il mange une pomme.", m.speaker, owner, pierre, pierre, "eatAction"},
    };
    for (const auto& c : cases) {
        if (c.focus)
            INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(c.focus), 1);
        const SAID said = Say(c.text, nullptr, c.speaker, c.listener);
        if (c.focus)
            INTERFACEABLE::CLUSTER::SetPending(INTERFACEABLE::GetCluster(c.focus), 0);
        ASSERT_NE(said.understood, nullptr) << c.text;
        const RELATION_DATA_t& h = said.understood->data;
        EXPECT_EQ(h.S, c.subject) << c.text << " " << EndNames(h);
        EXPECT_TRUE(CONCEPT::ElementIsA(h.L, RecognitionConcept(c.action))) << c.text << " " << EndNames(h);
        EXPECT_GT(h.fTruth, 0.0f) << c.text;
        EXPECT_TRUE(HasRelation(c.speaker, RecognitionConcept("informAction"), c.listener, h.L)) << c.text;
        EXPECT_FALSE(HasRelation(c.speaker, RecognitionConcept("commandToPerformAction"), c.listener, h.L)) << c.text;
    }
}

// "aujourd'hui" reaches the recogniser as its two halves, which the known
// group of the lexicon makes one word meaning today: the relation is placed
// at today (the time word after the target is left to a step of its own,
// which reads nothing).
TEST(Understanding, TodayPlacesTheRelation)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID said = Say("Pierre mange une pomme aujourd'hui.");
    ASSERT_NE(said.understood, nullptr);
    const RELATION_DATA_t& h = said.understood->data;
    EXPECT_EQ(h.S, RecognitionConcept("personPierre")) << EndNames(h);
    EXPECT_TRUE(HasRelation(CONCEPT::Cast(h.L), m.memory->GetAccessConcept(AX_timePosAction), RecognitionConcept("today"), nullptr))
        << EndNames(h);
    const TAL::CONTEXT* context = TAL::GetContext(m.memory);
    ASSERT_EQ(context->steps.count, 2);
    ASSERT_EQ(context->steps[1].words.count, 1) << "the two halves are one word";
    EXPECT_TRUE(CONCEPT::IsA(context->steps[1].words[0], m.memory->GetAccessConcept(AX_wordGroup)));
}

// "o\xF9" asks as an adverb: before the verb it is the question's target,
// never the object pronoun of the order (1,0,2), and the answer that names
// a place completes the question.
TEST(Understanding, AWhereQuestionAndItsAnswer)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID question = Say("O\xF9 va Pierre ?");
    ASSERT_NE(question.understood, nullptr);
    RELATION_DATA_t& h = question.understood->data;
    EXPECT_EQ(h.fTruth, 0.0f);
    EXPECT_EQ(h.S, RecognitionConcept("personPierre")) << EndNames(h);
    // A question's relation has truth 0: its concept is a kind of the action
    // only for a test that allows a null truth.
    EXPECT_TRUE(IsAOrNegated(CONCEPT::Cast(h.L), RecognitionConcept("goAction"), 1)) << EndNames(h);
    ASSERT_TRUE(ConceptFlagsOf(h.T) & 1) << "a question placeholder: " << EndNames(h);
    EXPECT_TRUE(CONCEPT::ElementIsA(h.T, RecognitionConcept("Place"))) << EndNames(h);
    EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept("askAction"), m.listener, h.L));

    Say("Dans la maison.", question.utterance);
    EXPECT_EQ(h.T, RecognitionConcept("house")) << EndNames(h);
    EXPECT_EQ(h.fTruth, 1.0f);
}

TEST(Understanding, TwoClausesJoinedByEt)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const int32_t mark = TAL::RelationMark(m.memory);
    const SAID said = Say("Pierre mange une pomme et Marie boit de l'eau.");
    ASSERT_NE(said.understood, nullptr);
    // <Pierre, eat, apple>, <Marie, drink, water> and <eaten, and, drunk>.
    RELATION* eaten = MadeSince(mark, "personPierre", "eatAction");
    RELATION* drunk = MadeSince(mark, "personMarie", "drinkAction");
    EXPECT_EQ(MadeSince(mark, "personPierre", "drinkAction"), nullptr) << "Marie drinks";
    ASSERT_NE(eaten, nullptr);
    ASSERT_NE(drunk, nullptr);
    EXPECT_TRUE(CONCEPT::ElementIsA(eaten->data.T, RecognitionConcept("apple"))) << EndNames(eaten->data);
    EXPECT_TRUE(CONCEPT::ElementIsA(drunk->data.T, RecognitionConcept("water"))) << EndNames(drunk->data);
    EXPECT_TRUE(HasRelation(CONCEPT::Cast(eaten->data.L), RecognitionConcept("andAction"), CONCEPT::Cast(drunk->data.L), nullptr));
    for (RELATION* r : {eaten, drunk}) {
        EXPECT_TRUE(Means(said, r->data.L));
        EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept("informAction"), m.listener, r->data.L));
    }
}

TEST(Understanding, AVerbChain)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const int32_t mark = TAL::RelationMark(m.memory);
    const SAID said = Say("Pierre veut manger une pomme.");
    ASSERT_NE(said.understood, nullptr);
    // <Pierre, eat, apple>, then <Pierre, want, that relation's concept>,
    // both meant by the sentence.
    RELATION* eaten = MadeSince(mark, "personPierre", "eatAction");
    RELATION* wanted = MadeSince(mark, "personPierre", "wantAction");
    ASSERT_NE(eaten, nullptr);
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(wanted->data.T, eaten->data.L) << EndNames(wanted->data);
    EXPECT_TRUE(Means(said, wanted->data.L));
    EXPECT_TRUE(Means(said, eaten->data.L));
    // The chain's result is what the verbs mean: the speech act is about it.
    EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept("informAction"), m.listener, eaten->data.L));
}

TEST(Understanding, AnAnswerCompletesTheQuestion)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID question = Say("Qui mange une pomme ?");
    ASSERT_NE(question.understood, nullptr);
    RELATION_DATA_t& h = question.understood->data;
    EXPECT_EQ(h.fTruth, 0.0f) << "a question asks";
    EXPECT_TRUE(HasRelation(m.speaker, RecognitionConcept("askAction"), m.listener, h.L));
    // "Qui" is the subject (the order (0,1,2) ties with (2,1,0) and follows
    // the words); its slot holds a fresh placeholder, not the vocabulary's
    // question concept.
    const int32_t slot = 0;
    ASSERT_TRUE(ConceptFlagsOf(h.End(slot)) & 1) << EndNames(h);
    EXPECT_TRUE(CONCEPT::ElementIsA(h.T, RecognitionConcept("apple"))) << EndNames(h);
    CONCEPT* placeholder = CONCEPT::Cast(h.End(slot));
    EXPECT_NE(placeholder, RecognitionConcept("whoQuestion"));
    const int32_t relations = m.memory->GetTableFor(StaticType(ST_RELATION))->elements.count;

    const SAID answer = Say("Pierre.", question.utterance);
    EXPECT_EQ(h.End(slot), RecognitionConcept("personPierre")) << EndNames(h);
    EXPECT_EQ(h.fTruth, 1.0f);
    // The placeholder joined Pierre's cluster without its question parent.
    EXPECT_FALSE(CONCEPT::IsA(RecognitionConcept("personPierre"), m.memory->GetAccessConcept(AX_whWord)));
    EXPECT_TRUE(ConceptFlagsOf(RecognitionConcept("whoQuestion")) & 1) << "the vocabulary keeps its question concept";
    EXPECT_EQ(answer.understood, question.understood) << "no new relation: the answer means the question's";
    // The answer wrote the sentence, its utterance and its meanings, never
    // a relation of the answer itself.
    EXPECT_LT(m.memory->GetTableFor(StaticType(ST_RELATION))->elements.count - relations, 12);
}

TEST(Understanding, ASentenceNoModelFitsWritesNothing)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const SAID said = Say("bleu vert");
    EXPECT_EQ(said.understood, nullptr);
    TAL::CONTEXT* context = TAL::GetContext(m.memory);
    ASSERT_EQ(context->steps.count, 1);
    const TAL::STEP_TRACE& step = context->steps[0];
    EXPECT_EQ(step.bestTry, TAL::kNoTry);
    EXPECT_EQ(context->relations.count, 0);
    ASSERT_EQ(step.models.count, 1) << "the one model of the memory";
    // Every order of every structure is traced: the interrogative's question
    // orders skipped, the others failed for want of a verb.
    ASSERT_EQ(step.models[0].tries.count, 5);
    for (const TAL::TRY_TRACE& t : step.models[0].tries) {
        EXPECT_EQ(t.time, 0);
        EXPECT_TRUE(t.failingSlot == 1 || (t.failingSlot == -1 && t.order->questionMask != 0)) << t.failingSlot;
    }
}

TEST(Understanding, RecognitionIntoRecords)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const int32_t mark = TAL::RelationMark(m.memory);
    TAL::UNDERSTANDING out;
    TAL::RecognizeUnderstanding("Pierre mange une pomme.", m.speaker, m.listener, &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.records[0].S, RecognitionConcept("personPierre"));
    EXPECT_TRUE(CONCEPT::ElementIsA(out.records[0].L, RecognitionConcept("eatAction")));
    EXPECT_EQ(TAL::GetContext(m.memory)->relations.count, 1);
    // The steps make word groups and parents, never the reading's relation.
    TYPE_TABLE* table = m.memory->GetTableFor(StaticType(ST_RELATION));
    for (void* element : table->elements) {
        const RELATION* relation = static_cast<RELATION*>(element);
        EXPECT_FALSE(relation->id > mark && relation->data.S == RecognitionConcept("personPierre") &&
                     CONCEPT::ElementIsA(relation->data.L, RecognitionConcept("eatAction")))
            << EndNames(relation->data);
    }

    // More readings than records: the sixteen first are kept.
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "mange une pomme ";
    TAL::UNDERSTANDING full;
    TAL::RecognizeUnderstanding(many.c_str(), m.speaker, m.listener, &full);
    EXPECT_EQ(full.count, TAL::UNDERSTANDING::kRecordsMax);
    // The seventeenth reading was computed, then dropped.
    EXPECT_EQ(TAL::GetContext(m.memory)->steps.count, TAL::UNDERSTANDING::kRecordsMax + 1);
    // Sixteen times the same relation: the context keeps it once.
    EXPECT_EQ(TAL::GetContext(m.memory)->relations.count, 1);
}

// An object pronoun before the verb, elided before a vowel, and before an
// auxiliary: me and te are the speaker and the listener, and the subject
// stays the one who acts (t' is te, never a euphonic t or the possessive's
// root); a reflexive pronoun (se) is the subject as the verb's object, and
// before \xEAtre makes a pronominal verb's past, not a passive whose subject
// would be its target. Each sentence is read in
// a memory of its own: who the two roles stand for depends on who spoke
// before.
TEST(Understanding, ObjectPronounsBeforeTheVerb)
{
    enum WHO { kOwner, kUser, kPierre, kMarie, kNotTheSubject };
    struct {
        const char* text;
        bool ownerSpeaks; // else the user speaks to the owner
        WHO subject;
        const char* action;
        WHO target;
    } cases[] = {
        {"Je te pr\xE9viens.", true, kOwner, "warnAction", kUser},
        {"Je t'ai pr\xE9venu.", true, kOwner, "warnAction", kUser},
        {"Je t'aime.", true, kOwner, "loveAction", kUser},
        {"Pierre t'a pr\xE9venu.", true, kPierre, "warnAction", kUser},
        {"Marie t'aime.", false, kMarie, "loveAction", kOwner},
        {"Pierre m'a pr\xE9venu.", true, kPierre, "warnAction", kOwner},
        {"Tu m'as pr\xE9venu.", false, kOwner, "warnAction", kUser},
        {"Pierre l'a mang\xE9" "e.", true, kPierre, "eatAction", kNotTheSubject},
        {"Pierre les a mang\xE9" "es.", true, kPierre, "eatAction", kNotTheSubject},
        // se stands for the subject: Pierre washes himself.
        {"Pierre se lave.", true, kPierre, "washAction", kPierre},
        {"Pierre s'est lav\xE9.", true, kPierre, "washAction", kPierre},
        // The agreed participle is the participle, never a pronoun's root
        // with letters left over (an attribute "lav\xE9" "e" of Marie).
        {"Marie s'est lav\xE9" "e.", true, kMarie, "washAction", kMarie},
    };
    for (const auto& c : cases) {
        FRESH_RECOGNITION_MEMORY m("PronounReading");
        MEMORY_LOCK lock(m.memory);
        CONCEPT* owner = m.memory->GetOwnerConcept();
        CONCEPT* user = m.speaker;
        const auto who = [&](WHO w) -> CONCEPT* {
            switch (w) {
            case kOwner:
                return owner;
            case kUser:
                return user;
            case kPierre:
                return m.memory->FindConceptByName("personPierre");
            case kMarie:
                return m.memory->FindConceptByName("personMarie");
            default:
                return nullptr;
            }
        };
        CONCEPT* speaker = c.ownerSpeaks ? owner : user;
        CONCEPT* listener = c.ownerSpeaks ? user : owner;
        const SAID said = Say(c.text, nullptr, speaker, listener, &m);
        ASSERT_NE(said.understood, nullptr) << c.text;
        const RELATION_DATA_t& h = said.understood->data;
        EXPECT_EQ(h.S, who(c.subject)) << c.text << " " << EndNames(h);
        EXPECT_TRUE(CONCEPT::ElementIsA(h.L, m.memory->FindConceptByName(c.action))) << c.text << " " << EndNames(h);
        if (c.target != kNotTheSubject) {
            EXPECT_EQ(h.T, who(c.target)) << c.text << " " << EndNames(h);
        }
        EXPECT_NE(h.T, nullptr) << c.text;
        // The subject stays the one who acts: only a reflexive pronoun
        // makes it its own object.
        if (c.target != c.subject) {
            EXPECT_NE(h.T, h.S) << c.text << " " << EndNames(h);
        }
        EXPECT_GT(h.fTruth, 0.0f) << c.text;
        EXPECT_TRUE(HasRelation(speaker, m.memory->FindConceptByName("informAction"), listener, h.L)) << c.text;
    }
}

// The other object pronouns before the verb: nous is the speaker's group
// (GroupSpeaker) and vous the listener, as subjects too (a sentence with
// them informs, it orders nothing); before the verb after a subject they
// are its object. le, la and les stand for what the sentence before was
// about, of their gender: its target, else its subject; with nothing said
// before they leave the verb's target role. Articles before a noun stay
// articles. The owner speaks to the user; each row in a memory of its own,
// its previous sentence said first by the same speaker.
TEST(Understanding, ObjectCliticsStandForWhatTheyName)
{
    enum WHO { kSpeaker, kListener, kGroup, kPierre, kMarie, kApple, kTargetRole };
    struct {
        const char* before; // or null
        const char* text;
        WHO subject;
        const char* action;
        WHO target;
    } cases[] = {
        {nullptr, "Pierre nous voit.", kPierre, "seeAction", kGroup},
        {nullptr, "Pierre vous voit.", kPierre, "seeAction", kListener},
        {nullptr, "Pierre nous pr\xE9vient.", kPierre, "warnAction", kGroup},
        {nullptr, "Je vous ai pr\xE9venus.", kSpeaker, "warnAction", kListener},
        {nullptr, "Nous te voyons.", kGroup, "seeAction", kListener},
        {nullptr, "Vous me voyez.", kListener, "seeAction", kSpeaker},
        {nullptr, "Nous vous voyons.", kGroup, "seeAction", kListener},
        {nullptr, "Vous nous voyez.", kListener, "seeAction", kGroup},
        // Subjects: the sentence informs.
        {nullptr, "Nous mangeons une pomme.", kGroup, "eatAction", kApple},
        {nullptr, "Vous mangez une pomme.", kListener, "eatAction", kApple},
        {nullptr, "Demain nous mangeons une pomme.", kGroup, "eatAction", kApple},
        // What was said before.
        {"Pierre voit la pomme.", "Pierre la mange.", kPierre, "eatAction", kApple},
        {"Pierre voit les pommes.", "Pierre les mange.", kPierre, "eatAction", kApple},
        {"Pierre voit la pomme.", "Je la mange.", kSpeaker, "eatAction", kApple},
        {"Pierre voit Marie.", "Pierre la voit.", kPierre, "seeAction", kMarie},
        {"Pierre mange une pomme.", "Marie la voit.", kMarie, "seeAction", kApple},
        // le is not Marie; nothing said before: the role.
        {"Pierre voit Marie.", "Pierre le mange.", kPierre, "eatAction", kTargetRole},
        {nullptr, "Pierre la mange.", kPierre, "eatAction", kTargetRole},
        // Neighbours that keep their reading.
        {nullptr, "Je mange la pomme.", kSpeaker, "eatAction", kApple},
        {nullptr, "Pierre mange la pomme.", kPierre, "eatAction", kApple},
        {nullptr, "Je te pr\xE9viens.", kSpeaker, "warnAction", kListener},
    };
    for (const auto& c : cases) {
        FRESH_RECOGNITION_MEMORY m("CliticReading");
        MEMORY_LOCK lock(m.memory);
        CONCEPT* speaker = m.memory->GetOwnerConcept();
        CONCEPT* listener = m.speaker;
        const auto who = [&](WHO w, CONCEPT* action) -> CONCEPT* {
            switch (w) {
            case kSpeaker:
                return speaker;
            case kListener:
                return listener;
            case kGroup:
                return m.memory->FindConceptByName("GroupSpeaker");
            case kPierre:
                return m.memory->FindConceptByName("personPierre");
            case kMarie:
                return m.memory->FindConceptByName("personMarie");
            case kApple:
                return m.memory->FindConceptByName("apple");
            default:
                return CONCEPT::GetSubElement(action, 2, 0);
            }
        };
        RELATION* previous = nullptr;
        if (c.before) {
            const SAID first = Say(c.before, nullptr, speaker, listener, &m);
            ASSERT_NE(first.understood, nullptr) << c.before;
            previous = first.utterance;
        }
        const SAID said = Say(c.text, previous, speaker, listener, &m);
        ASSERT_NE(said.understood, nullptr) << c.text;
        const RELATION_DATA_t& h = said.understood->data;
        CONCEPT* action = m.memory->FindConceptByName(c.action);
        ASSERT_NE(who(c.subject, action), nullptr) << c.text;
        ASSERT_NE(who(c.target, action), nullptr) << c.text;
        EXPECT_EQ(h.S, who(c.subject, action)) << c.text << " " << EndNames(h);
        EXPECT_TRUE(CONCEPT::ElementIsA(h.L, action)) << c.text << " " << EndNames(h);
        EXPECT_EQ(h.T, who(c.target, action)) << c.text << " " << EndNames(h);
        EXPECT_GT(h.fTruth, 0.0f) << c.text;
        EXPECT_TRUE(HasRelation(speaker, m.memory->FindConceptByName("informAction"), listener, h.L)) << c.text;
        EXPECT_FALSE(HasRelation(speaker, m.memory->FindConceptByName("commandToPerformAction"), listener, h.L))
            << c.text;
    }
}
