// Tests of the clause parts on the generated base dump: the subject said as
// a pronoun by who it is (speaker, listener, both, a concept the dialog
// knows) with its person in the agreement mask, the command's person and
// its missing subject, the verb's tense and mood, the target left empty
// when it has adverb forms only, and the noun groups of subject, target and
// fourth end.
#include "generation_fixture.h"

#include "language/understanding/conjugation.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets up a sentence by hand, runs one step of its generation, then compares the words left in the
// word group and the bits left in the agreement mask. Eating prepares the subject group, flags and
// relation for the subject and tense tests; the target and fourth-end tests build their own
// relation and group. One sentence object serves all the cases of a table, so a case must
// overwrite the state that the case before it left. The mask is input as well as output: what it
// holds before a call can decide what it holds after.
struct ClauseParts : GENERATION_TEST {
    CONCEPT* One(const char* cls, const char* name) { return m.memory->CreateConcept(Named(cls), name, 0, 1.0f); }
    // A relation of the concept eating an apple, said by the agent to the
    // listener: the sentence's relation and its subject group.
    RELATION* Eating(CONCEPT* subject, const char* head, uint64_t flags = 0)
    {
        // Comes first, since the next statement works on the subject group that this call puts in
        // the sentence.
        Subject(subject, head);
        // As the group chain makes it: the head word is not yet one of its words.
        sentence->pSubjectGroup->aWords.count = 0;
        // Written straight into the sentence, without SetGenerationFlags, so a case runs with
        // exactly the flags of its row. The default 0 also clears those of the case before.
        sentence->uGenFlags = flags;
        sentence->pRelation =
            CONCEPT::CreateRelation(subject, Named("eatAction"), One("apple", "eatenApple"), nullptr, 1.0f, 0);
        return sentence->pRelation;
    }
    // Needs all of the given bits but accepts others beside them: bPers3.Or(bRef) fails when only
    // one of the two is set. A test that must rule out extra bits compares masks with == or checks
    // the absent ones itself.
    static bool Has(const WORD_FLAGS_t& mask, const WORD_FLAGS_t& bits) { return mask.And(bits) == bits; }
};

} // namespace

TEST_F(ClauseParts, TheSubjectPronounTakesThePersonOfWhoSpeaks)
{
    // Made before the table because the rows hold concept pointers. The same two participants give
    // "nous" here and bPers1P in the mask.
    CONCEPT* we = We();
    struct {
        const char* what;
        CONCEPT* subject;
        // Only the flag separates "tu" from "vous": both rows have the same listener as subject,
        // and GF_PLURAL_LISTENER turns bPers2 into bPers2P.
        uint64_t flags;
        const char* expected;
        WORD_FLAGS_t person;
    } cases[] = {
        {"the speaker", m.agent, 0, "je", bPers1},
        {"the listener", listener, 0, "tu", bPers2},
        {"the listener addressed in the plural", listener, GF_PLURAL_LISTENER, "vous", bPers2P},
        {"the speaker and the listener", we, 0, "nous", bPers1P},
    };
    for (const auto& c : cases) {
        Eating(c.subject, "homme", c.flags);
        sentence->bSubjectIsParticipant = 1;
        // Has accepts extra bits, so a person left here by an earlier case could hide a call that
        // never wrote the mask. Clearing it makes the check below depend on this call alone.
        sentence->maskSubject = WORD_FLAGS_t{};
        WORD_FLAGS_t mask;
        // The person is given twice, in the sentence's own maskSubject and in the mask of the
        // caller; both are checked below.
        sentence->RealiseSubjectGroup(&mask, sentence->pSubjectGroup);
        EXPECT_EQ(Text(sentence->pSubjectGroup), c.expected) << c.what;
        EXPECT_TRUE(Has(sentence->maskSubject, c.person)) << c.what;
        EXPECT_TRUE(Has(mask, c.person)) << c.what;
        // Stops the test before the head word is dereferenced. The group started with the head
        // "homme", so finding the pronoun there shows that the head was replaced along with the
        // text.
        ASSERT_NE(sentence->pSubjectGroup->pHeadWord, nullptr) << c.what;
        EXPECT_STREQ(sentence->pSubjectGroup->pHeadWord->szText, c.expected) << c.what << ": the head word";
        EXPECT_EQ(NotFrench(Text(sentence->pSubjectGroup)), "") << c.what;
    }
}

// The participant bit is not set here: the pronoun comes from the relation chain, which already
// holds the concept, and its gender from the head noun, "pomme" giving "elle" and "arbre" giving
// "il".
TEST_F(ClauseParts, ASubjectTheDialogKnowsIsSaidByThePronounOfItsGender)
{
    struct {
        const char* what;
        const char* cls;
        const char* head;
        const char* expected;
    } cases[] = {
        {"a feminine noun", "apple", "pomme", "elle"},
        {"a masculine noun", "tree", "arbre", "il"},
    };
    for (const auto& c : cases) {
        // The name takes in the head word, so the two cases get differently named concepts.
        CONCEPT* known = One(c.cls, (std::string("known_") + c.head).c_str());
        // Said by an earlier relation of the chain: the dialog knows it.
        DYN_ARRAY<RELATION*> chain;
        *chain.Push() = CONCEPT::CreateRelation(m.agent, Named("seeAction"), known, nullptr, 1.0f, 0);
        // Replaces the sentence's relation, which is then pushed second: the chain holds the
        // earlier mention first and the relation being said last.
        Eating(known, c.head);
        *chain.Push() = sentence->pRelation;
        sentence->paRelationChain = &chain;
        // A precondition of the case: if the concept did not count as known, the result would say
        // nothing about the choice of a pronoun.
        ASSERT_TRUE(sentence->IsKnownConcept(known)) << c.what;
        WORD_FLAGS_t mask;
        sentence->RealiseSubjectGroup(&mask, sentence->pSubjectGroup);
        EXPECT_EQ(Text(sentence->pSubjectGroup), c.expected) << c.what;
        EXPECT_TRUE(Has(mask, bPers3)) << c.what;
        // The chain is local to the loop body and the sentence keeps only its address, so the link
        // is cut before the array goes away.
        sentence->paRelationChain = nullptr;
    }
}

TEST_F(ClauseParts, AKnownActionAsSubjectIsSaidByAGenderlessDemonstrative)
{
    CONCEPT* eating = One("eatAction", "knownEating");
    // The concept was made as a plain child of eatAction, not from a relation, so this checks that
    // the action flag reached it. The demonstrative depends on its being an action.
    ASSERT_TRUE(eating->conceptFlags & kConceptAction);
    DYN_ARRAY<RELATION*> chain;
    *chain.Push() = CONCEPT::CreateRelation(m.agent, Named("seeAction"), eating, nullptr, 1.0f, 0);
    Eating(eating, "manger");
    *chain.Push() = sentence->pRelation;
    sentence->paRelationChain = &chain;
    WORD_FLAGS_t mask;
    sentence->RealiseSubjectGroup(&mask, sentence->pSubjectGroup);
    const std::string text = Text(sentence->pSubjectGroup);
    // The literal is split because a hex escape takes as many hex digits as follow, and "a" is
    // one: unsplit, it would be read as \xE7A. Texts hold one byte per character here, 0xE7 being
    // the c with cedilla.
    EXPECT_EQ(text, "\xE7" "a");
    // Both bits are required: the third person alone would not set the demonstrative apart from
    // "il" or "elle".
    EXPECT_TRUE(Has(mask, bPers3.Or(bRef)));
    sentence->paRelationChain = nullptr;
}

TEST_F(ClauseParts, ACommandHasNoSubjectWordsAndTakesThePersonCommanded)
{
    CONCEPT* pierre = m.Individual("pierreC");
    CONCEPT* we = We();
    struct {
        const char* what;
        CONCEPT* subject;
        uint64_t flags;
        WORD_FLAGS_t expected;
    } cases[] = {
        {"to the listener", listener, GF_COMMAND, bPers2},
        {"to the listener in the plural", listener, GF_COMMAND | GF_PLURAL_LISTENER, bPers2P},
        {"to the speaker and the listener", we, GF_COMMAND, bPers1P},
        {"to a third party: the mask stays", pierre, GF_COMMAND, bPers3.Or(bGenderM)},
    };
    for (const auto& c : cases) {
        Eating(c.subject, "homme", c.flags);
        // Starts with a person and a gender so that replacing can be told from adding: for the
        // listener the result must be bPers2 alone, with bPers3 and bGenderM gone. For the third
        // party the same start value must come back unchanged.
        WORD_FLAGS_t mask = bPers3.Or(bGenderM);
        sentence->RealiseSubjectGroup(&mask, sentence->pSubjectGroup);
        // Holds for the third party too: the command flag alone removes the subject's words,
        // whoever is commanded.
        EXPECT_EQ(Text(sentence->pSubjectGroup), "") << c.what;
        // Exact equality, not Has, since a leftover third person beside the commanded one would
        // ask the verb for two persons.
        EXPECT_TRUE(mask == c.expected) << c.what;
    }
}

TEST_F(ClauseParts, TheVerbTakesItsTenseAndMood)
{
    CONCEPT* pierre = m.Individual("pierreT");
    struct {
        const char* what;
        CONCEPT* subject;
        uint64_t flags;
        // Bits that must all be set, and bits of which none may be. With GF_PAST and GF_FUTURE
        // together the future must be there and the past must not, while a past sub-clause keeps
        // past and present side by side.
        WORD_FLAGS_t present, absent;
    } cases[] = {
        {"a statement: the present", pierre, 0, bPresentInd, bPastInd.Or(bFutureInd)},
        {"the past", pierre, GF_PAST, bPastInd, bPresentInd},
        {"the future beats the past", pierre, GF_PAST | GF_FUTURE, bFutureInd, bPastInd.Or(bPresentInd)},
        {"a command to the listener: the imperative", listener, GF_COMMAND, bPresentImp, bPresentInd},
        {"a command to a third party: the present", pierre, GF_COMMAND, bPresentInd, bPresentImp},
        {"a past sub-clause: past and present", pierre, GF_PAST | GF_SUB_CLAUSE, bPastInd.Or(bPresentInd),
         bFutureInd},
    };
    for (const auto& c : cases) {
        Eating(c.subject, "homme", c.flags);
        WORD_FLAGS_t mask;
        // The mask starts empty, so the tense bits found in it come from this call. The mood
        // depends on the subject as well as on GF_COMMAND: the listener gets the imperative, a
        // third party the present indicative.
        sentence->SetVerbTense(&mask);
        EXPECT_TRUE(Has(mask, c.present)) << c.what;
        EXPECT_TRUE(mask.And(c.absent).IsEmpty()) << c.what;
    }
}

TEST_F(ClauseParts, TheVerbOfAnActionSubjectConjugatesForOnePerson)
{
    // A participant may carry the action flag (it stood for a relation said
    // earlier in the dialog): its pronoun's person stays the only one, and
    // only a subject that gave no person is the third.
    CONCEPT* wish = GetOrCreateRelationConcept(
        CONCEPT::CreateRelation(listener, Named("eatAction"), One("apple", "wishedApple"), nullptr, 1.0f, 0), nullptr);
    // An action that is no participant, for the row whose mask starts without a person.
    CONCEPT* clause = GetOrCreateRelationConcept(
        CONCEPT::CreateRelation(m.agent, Named("drinkAction"), One("water", "clauseWater"), nullptr, 1.0f, 0), nullptr);
    struct {
        const char* what;
        CONCEPT* subject;
        WORD_FLAGS_t person, expected;
        const char* vouloir;
    } cases[] = {
        {"the listener addressed as several", listener, bPers2P, bPers2P, "voulez"},
        {"the listener addressed alone", listener, bPers2, bPers2, "veux"},
        {"an action said as the subject", clause, WORD_FLAGS_t{}, bPers3, "veut"},
    };
    // Set after the concepts are made and before the cases run, so that both listener rows meet a
    // subject that is participant and action at once.
    listener->conceptFlags |= kConceptAction;
    for (const auto& c : cases) {
        Subject(c.subject);
        sentence->pTargetGroup = Group(wish);
        // Stands for what the subject step would have left. An empty start is the one row in which
        // SetVerbTense has to supply the person itself.
        WORD_FLAGS_t mask = c.person;
        sentence->SetVerbTense(&mask);
        // Cutting the mask down to its person bits leaves the tense out of the comparison. For
        // bPers2P the result must be just that bit; an added bPers3 would fail here.
        EXPECT_TRUE(mask.And(PERSON_MASK) == c.expected) << c.what;
        // The wanted form is described by the verb group bits of the infinitive joined with the
        // person and tense just computed, so a wrong person shows up as a wrong word: "veut" in
        // place of "voulez".
        ASSOCIATION* conjugated = LEXICON::Conjugate(Form("vouloir"), Form("vouloir")->Type.And(VERB_GROUP_MASK).Or(mask));
        EXPECT_STREQ(conjugated ? conjugated->szText : "", c.vouloir) << c.what;
    }
}

TEST_F(ClauseParts, TheTargetIsItsNounGroupUnlessItHasAdverbFormsOnly)
{
    CONCEPT* pierre = m.Individual("pierreN");
    CONCEPT* adverbOnly = One("thing", "saidByAnAdverb");
    // This is the one word the test gives the concept, which leaves it without a noun to build a
    // group from.
    AddMeaning(Word("jamais"), adverbOnly, 0);
    CONCEPT* apple = One("apple", "targetApple");
    struct {
        const char* what;
        CONCEPT* target;
        const char* head;
        uint32_t placed;
        const char* expected;
    } cases[] = {
        {"a new apple", apple, "pomme", 0, "une pomme"},
        {"adverb forms only: nothing", adverbOnly, "jamais", 0, ""},
        {"already placed as a pronoun: untouched", apple, "pomme", 1, "pomme"},
    };
    for (const auto& c : cases) {
        Subject(pierre);
        sentence->pRelation = CONCEPT::CreateRelation(pierre, Named("eatAction"), c.target, nullptr, 1.0f, 0);
        // The group already holds its head word. That makes the outcomes distinct: "une pomme" was
        // rebuilt, an empty text was cleared, and a bare "pomme" was left alone.
        sentence->pTargetGroup = Group(c.target, c.head);
        sentence->bTargetPlaced = c.placed;
        // The person and gender of the subject, masculine here, while "une pomme" must still take
        // its article from the feminine noun.
        WORD_FLAGS_t mask = bPers3.Or(bGenderM);
        sentence->RealiseTargetGroup(&mask, sentence->pTargetGroup);
        EXPECT_EQ(Text(sentence->pTargetGroup), c.expected) << c.what;
        EXPECT_EQ(NotFrench(Text(sentence->pTargetGroup)), "") << c.what;
    }
}

TEST_F(ClauseParts, AnActionTargetIsSaidByADemonstrativeOnceASentenceSaidIt)
{
    CONCEPT* pierre = m.Individual("pierreA");
    struct {
        const char* what;
        bool stored;
        const char* expected;
    } cases[] = {
        {"no stored sentence: its head word", false, "manger"},
        {"a stored sentence means it: the demonstrative", true, "\xE7" "a"},
    };
    // Numbers the names so that the second case does not reuse the apple or the sentence of the
    // first.
    int32_t n = 0;
    for (const auto& c : cases) {
        // The action is the face of a relation of its own.
        RELATION* eating = CONCEPT::CreateRelation(pierre, Named("eatAction"), One("apple", ("actApple" + std::to_string(n)).c_str()),
                                                   nullptr, 1.0f, 0);
        CONCEPT* action = GetOrCreateRelationConcept(eating, nullptr);
        ASSERT_TRUE(action && (action->conceptFlags & kConceptAction)) << c.what;
        if (c.stored) {
            CONCEPT* stored = One("sentence", ("storedSentence" + std::to_string(n)).c_str());
            // The stored sentence needs two links: its meaning, which is the action, and a group
            // relation to the word "manger" as its content.
            AddMeaning(stored, action, 0);
            CONCEPT::CreateRelation(stored, m.memory->GetAccessConcept(AX_groupAction), Word("manger"), nullptr, 1.0f, 0);
        }
        ++n;
        Subject(m.agent);
        sentence->pRelation = CONCEPT::CreateRelation(m.agent, Named("seeAction"), action, nullptr, 1.0f, 0);
        sentence->pTargetGroup = Group(action, "manger");
        // Must hold in both cases, so that the stored sentence is what makes the difference
        // between "manger" and the demonstrative.
        ASSERT_TRUE(sentence->IsPlainAction(action)) << c.what;
        WORD_FLAGS_t mask;
        sentence->RealiseTargetGroup(&mask, sentence->pTargetGroup);
        EXPECT_EQ(Text(sentence->pTargetGroup), c.expected) << c.what;
    }
}

TEST_F(ClauseParts, AFourthEndIsItsNounGroupUnlessAParticipant)
{
    CONCEPT* pierre = m.Individual("pierreF");
    CONCEPT* tree = One("tree", "fourthTree");
    struct {
        const char* what;
        CONCEPT* fourth;
        const char* head;
        uint32_t placed;
        const char* expected;
    } cases[] = {
        {"a new tree", tree, "arbre", 0, "un arbre"},
        {"the listener: nothing", listener, "homme", 0, ""},
        {"already placed", tree, "arbre", 1, "arbre"},
    };
    for (const auto& c : cases) {
        Subject(pierre);
        // The concept under test goes in as the fourth end, with an unrelated apple as target.
        sentence->pRelation = CONCEPT::CreateRelation(pierre, Named("seeAction"), Named("apple"), c.fourth, 1.0f, 0);
        sentence->pFourthGroup = Group(c.fourth, c.head);
        sentence->bFourthPlaced = c.placed;
        // Takes no mask, unlike the other two fillers. For the listener it must also remove the
        // head word "homme" that the group started with.
        sentence->RealiseFourthGroup(sentence->pFourthGroup);
        EXPECT_EQ(Text(sentence->pFourthGroup), c.expected) << c.what;
    }
    // Fillers do nothing without a group or a head word.
    sentence->RealiseFourthGroup(nullptr);
    // Fresh and empty, so the final check proves that neither of the two calls wrote to it.
    WORD_FLAGS_t mask;
    sentence->RealiseTargetGroup(&mask, Group(tree));
    sentence->RealiseSubjectGroup(&mask, nullptr);
    EXPECT_TRUE(mask.IsEmpty());
}
