// Clause parts: the fillers of the four role groups of a generated clause
// (subject, verb, target, fourth end), called in that order once the group
// chain exists. One agreement mask runs through them: the subject puts its
// person, gender and number into it, the verb its tense and mood, and a
// target that is no noun (an attribute) agrees with it.
//
// A group's concept is the end it says; its word-group concept (the concept
// whose cluster the group joined when it was made) collects the words of a
// clause said in its place through <group concept, groupAction, word>.
//
// Index of this file:
// [SECTION] Small tests
// [SECTION] Subject
// [SECTION] Verb
// [SECTION] Target and fourth end
#include "language/generation/generated_sentence.h"

#include "language/generation/coordinated_groups.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/said_number.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

namespace {

// A verb whose concept carries this flag is pronominal, and a demonstrative
// subject of it is the referring one.
constexpr uint32_t kPronominalVerb = 0x1000;
// A cluster still waiting for its members to settle.
constexpr uint32_t kClusterPending = 0x2;

bool IsPending(CONCEPT* node)
{
    INTERFACEABLE::CLUSTER* cluster = node ? INTERFACEABLE::GetCluster(node) : nullptr;
    return cluster && (cluster->flags & kClusterPending);
}

ASSOCIATION* HeadForm(const GENERATED_WORD_GROUP* group)
{
    return group && group->pHeadWord ? group->pHeadWord->pWordForm : nullptr;
}

// Every filler needs a group with a head word that has a form.
// A group needs a head word to be said, unless it asks: the question word
// says a class no word names ("O\xF9" for a place).
bool CanFill(const GENERATED_WORD_GROUP* group)
{
    return HeadForm(group) != nullptr || (group && group->bQuestioned && IsAskedConcept(group->pConcept));
}

void EmptyWords(GENERATED_WORD_GROUP* group)
{
    group->aWords.count = 0;
}

// The concept the group joined when it was made (its word-group concept).
CONCEPT* GroupConceptOf(GENERATED_WORD_GROUP* group)
{
    return CONCEPT::GetInterface(group);
}

// When a stored sentence means the action's defining relation, the
// demonstrative (\xE7a) stands for the action, with that relation's concept
// as its concept; false when none means it.
bool AddSaidDemonstrative(MEMORY* memory, GENERATED_WORD_GROUP* group, CONCEPT* node)
{
    RELATION* defining = CONCEPT::GetDefiningRelation(node);
    CONCEPT* said = defining ? CONCEPT::GetInterface(defining) : nullptr;
    if (!said || !IsMeantBySentence(said))
        return false;
    if (ASSOCIATION* form = GENERATED_SENTENCE::FindGrammarForm(memory->GetGrammarConcept(GX_demonstrativePronoun),
                                                               bPronoun.Or(bInvariable)))
        group->AddWord(form, said);
    return true;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Small tests
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::IsPlainAction(CONCEPT* node)
{
    RELATION* own = node ? RELATION::GetInterface(node) : nullptr;
    RELATION* defining = node ? CONCEPT::GetDefiningRelation(node) : nullptr;
    if (!own || !defining)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (defining->data.End(i))
            n = i + 1;
    for (int32_t i = 0; i < n; ++i)
        if (own->data.End(i) != defining->data.End(i))
            return false;
    return true;
}

bool GENERATED_SENTENCE::UsesRefDemonstrative(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    if (!memory || !verb)
        return false;
    if (verb->conceptFlags & kPronominalVerb)
        return true;
    CONCEPT* locution = nullptr;
    CONCEPT* infinitive = FindVerb(&locution, WORD_FLAGS_t{});
    CONCEPT* possession = FindChildWordConcept(memory->GetGrammarConcept(GX_auxilaryB), WORD_FLAGS_t{});
    return infinitive && infinitive == possession && IsPending(node);
}

//-------------------------------------------------------------------------
// [SECTION] Subject
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::GetCommandPerson(WORD_FLAGS_t* mask)
{
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    if (!mask || !subject)
        return;
    if (IsSpeakerAndListener(subject))
        *mask = bPers1P;
    else if (subject == pListener)
        *mask = (uGenFlags & GF_PLURAL_LISTENER) ? bPers2P : bPers2;
}

void GENERATED_SENTENCE::RealiseSubjectPronoun(WORD_FLAGS_t* person, CONCEPT* node, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !group)
        return;
    CONCEPT* subjectPronoun = memory->GetGrammarConcept(GX_subjectPronoun);
    ASSOCIATION* head = HeadForm(group);
    const WORD_FLAGS_t gender = FormHas(head, bGenderF) && !FormHas(head, bGenderM) ? bGenderF : bGenderM;
    ASSOCIATION* form = nullptr;
    WORD_FLAGS_t p;
    if (IsImpersonalVerb()) {
        form = FindGrammarForm(subjectPronoun, bPronoun.Or(bPers3).Or(bGenderM));
        p = bPers3;
    } else if (bSubjectIsParticipant || !IsKnownConcept(node)) {
        // (A participant is told first: the speaker and the listener are
        // ends of a record for every sentence said, which the question of
        // whether a concept is known reads through.)
        if (IsSpeakerAndListener(node)) {
            p = bPers1P;
            form = FindGrammarForm(subjectPronoun, bPronoun.Or(bPers1P));
        } else {
            p = node == pSpeaker ? bPers1 : (uGenFlags & GF_PLURAL_LISTENER) ? bPers2P : bPers2;
            form = FindGrammarForm(subjectPronoun, p);
        }
    } else if (ConceptIsAction(node) || IsPending(node)) {
        CONCEPT* demonstrative = memory->GetGrammarConcept(GX_demonstrativePronoun);
        const WORD_FLAGS_t mask = UsesRefDemonstrative(node) ? bRef : bPronoun.Or(bInvariable);
        if (demonstrative) {
            RITER children(demonstrative, &RITER_FILTERS[1], &RITER_FILTERS[1]);
            while ((form = FindGrammarForm(demonstrative, mask, &children)) != nullptr)
                if (!FormHas(form, bGenderF.Or(bGenderM)))
                    break;
        }
        p = gender.Or(bPers3).Or(bRef);
    } else {
        // A subject said in the plural ("les femmes", "Pierre et Marie") is
        // taken up in the plural, and its verb with it.
        const WORD_FLAGS_t number = IsTakenUpInThePlural(node, head && IsMassNoun(head)) ? bPers3P : bPers3;
        form = FindGrammarForm(subjectPronoun, bPronoun.Or(gender).Or(number));
        p = gender.Or(number);
    }
    if (form && group->pHeadWord) {
        group->AddWord(form, node);
        group->ReplaceHeadWord(form, nullptr);
    } else if (form) {
        // A participant no word names: the pronoun becomes its head word.
        group->AddHeadWord(form, node);
    }
    maskSubject = maskSubject.Or(p);
    if (person)
        *person = p;
}

void GENERATED_SENTENCE::RealiseSubjectGroup(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    // The speaker and the listener are said by pronouns and need no word of
    // their own: only the other subjects need a head word with a form.
    CONCEPT* node = group ? group->pConcept : nullptr;
    // A slot's default gathers as its children all who did the action, the
    // speaker and the listener among them: it is no one of the dialog.
    const bool noneNamed = node && node == EndConcept(pRelation, 0) && DoneByAndToNoOne(pRelation);
    const bool participant =
        node && !noneNamed && (node == pListener || node == pSpeaker || IsSpeakerAndListener(node));
    // A pronoun of the third person singular standing alone for the subject.
    auto SayThirdPersonPronoun = [&](ASSOCIATION* pronoun) {
        if (group->pHeadWord) {
            group->AddWord(pronoun, node);
            group->ReplaceHeadWord(pronoun, nullptr);
        } else {
            group->AddHeadWord(pronoun, node);
        }
        *mask = bPers3.Or(bGenderM);
        maskSubject = maskSubject.Or(*mask);
        group->RecordWordOrder();
    };
    if (noneNamed && memory && mask && !(uGenFlags & GF_COMMAND)) {
        // Nothing named does it and there is no one for a passive to make
        // the subject: \xE7a stands for what the sentence does not name,
        // of the third person singular ("\xC7a va.").
        if (ASSOCIATION* that = FindGrammarForm(memory->GetGrammarConcept(GX_demonstrativePronoun),
                                                bPronoun.Or(bInvariable))) {
            SayThirdPersonPronoun(that);
            return;
        }
    }
    // Two subjects joined ("Pierre et Marie") have no word of their own: each
    // is said by its noun group.
    if (memory && mask && node && !participant && !(uGenFlags & GF_COMMAND) && !HeadForm(group) &&
        RealiseCoordinatedGroup(this, group, mask)) {
        group->RecordWordOrder();
        return;
    }
    if (!memory || !mask || !group || (!participant && !CanFill(group)))
        return;
    if (uGenFlags & GF_COMMAND) {
        GetCommandPerson(mask);
        return;
    }
    if (ASSOCIATION* nobody = participant ? nullptr : NegativePronounOf(node)) {
        // Someone new, negated: the negative pronoun, of the third person
        // singular ("Personne ne dort.").
        SayThirdPersonPronoun(nobody);
        return;
    }
    if (participant || IsImpersonalVerb() || IsKnownConcept(node)) {
        RealiseSubjectPronoun(mask, node, group);
        group->RecordWordOrder();
    } else if (ConceptIsAction(node) && IsPlainAction(node) && !IsKindOf(node, memory->GetAccessConcept(AX_whWord))) {
        AddRoleMarker(group, pRelation);
        CONCEPT* groupAction = memory->GetAccessConcept(AX_groupAction);
        const bool demonstrative = AddSaidDemonstrative(memory, group, node);
        GENERATED_SENTENCE* clause = demonstrative ? nullptr : RealiseClauseEnd(node, group);
        if (clause) {
            for (GENERATED_WORD_GROUP* g = clause->pFirstGroup; g; g = g->pNext)
                if (CONCEPT* said = GroupConceptOf(g))
                    CONCEPT::CreateRelation(GroupConceptOf(group), groupAction, said, nullptr, 1.0f, 0);
        } else if (ASSOCIATION* form = demonstrative ? nullptr : GetWordFormOfConcept(node, WORD_FLAGS_t{})) {
            group->AddWord(form, node);
            LinkWordToGroupConcept(this, form, GroupConceptOf(group));
        }
    } else {
        RealiseNominalModel(group, mask);
        group->RecordWordOrder();
    }
    if (uGenFlags & GF_RELATIVE_ON_SUBJECT)
        AddRelativeClause(group);
}

//-------------------------------------------------------------------------
// [SECTION] Verb
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::SetVerbTense(WORD_FLAGS_t* mask)
{
    if (!mask)
        return;
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    // An action said as the subject is the third person; a subject that
    // already gave the verb its person (a participant's pronoun) keeps it
    // alone: two persons conjugate nothing ("voulx" of bPers3 and bPers2P).
    if (ConceptIsAction(subject) && pTargetGroup && ConceptIsAction(pTargetGroup->pConcept) && !mask->Shares(PERSON_MASK))
        *mask = mask->Or(bPers3);
    if (uGenFlags & GF_FUTURE) {
        *mask = mask->Or(bFutureInd);
        return;
    }
    if (uGenFlags & GF_COMMAND) {
        CONCEPT* said = EndConcept(pRelation, 0);
        const bool addressed = said && (said == pListener || IsSpeakerAndListener(said));
        *mask = mask->Or(addressed ? bPresentImp : bPresentInd);
        return;
    }
    *mask = mask->Or((uGenFlags & GF_PAST) ? bPastInd : bPresentInd);
    if (uGenFlags & GF_SUB_CLAUSE)
        *mask = mask->Or(bPresentInd);
}

void GENERATED_SENTENCE::RealiseVerbGroupWords(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group)
{
    if (!mask || !CanFill(group))
        return;
    EmptyWords(group);
    SetVerbTense(mask);
    RealiseVerbalGroup(group, *mask);
    group->RecordWordOrder();
}

//-------------------------------------------------------------------------
// [SECTION] Target and fourth end
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::AddIndirectPronoun(GENERATED_WORD_GROUP* group, CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !group)
        return;
    WORD_FLAGS_t mask = bPronoun;
    if (node && node == pListener)
        mask = mask.Or((uGenFlags & GF_PLURAL_LISTENER) ? bPers2P : bPers2);
    else if (node && node == pSpeaker)
        mask = mask.Or(bPers1);
    else if (node && IsSpeakerAndListener(node))
        mask = mask.Or(bPers1P);
    if (ASSOCIATION* form = FindGrammarForm(memory->GetGrammarConcept(GX_indirectPronoun), mask))
        group->AddWord(form, node);
}

void GENERATED_SENTENCE::RealiseTargetGroup(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !mask || !group || bTargetPlaced)
        return;
    CONCEPT* node = group->pConcept;
    // The action's own target (its slot's default) is what a sentence that
    // names no object gives: nothing named, said by no word ("Pierre lit.",
    // not "un livre", which would name one).
    auto nothingNamed = [&] { return node && node == EndConcept(pRelation, 2) && DoneToNothingNamed(pRelation); };
    if (!CanFill(group)) {
        // Things joined ("du pain, du lait et du caf\xE9") have no word of
        // their own: each is said by its noun group.
        if (!(uGenFlags & GF_STATE_OF_LINK) && !nothingNamed() && RealiseCoordinatedGroup(this, group, nullptr))
            group->RecordWordOrder();
        return;
    }
    EmptyWords(group);
    // A link that says its subject's state has said the target with it.
    if (uGenFlags & GF_STATE_OF_LINK)
        return;
    if (nothingNamed())
        return;

    // The first of the concept's forms that is a verb, a noun, an
    // adjective or a proper name lets it be said; forms that are none of
    // these (an adverb) leave the group empty. (A proper name counts: "Marie
    // voit Pierre" lost its target.)
    bool hasForm = false;
    bool sayable = false;
    const WORD_FLAGS_t sayableBits = bVerb.Or(bNoun).Or(bAdjective).Or(bPropername);
    if (ASSOCIATION* own = node ? ASSOCIATION::GetInterface(node) : nullptr) {
        hasForm = true;
        sayable = FormHas(own, sayableBits);
    }
    int32_t at = 0;
    while (!sayable && node)
        if (CONCEPT* word = NextWordMeaning(node, &at)) {
            if (ASSOCIATION* form = ASSOCIATION::GetInterface(word)) {
                hasForm = true;
                sayable = FormHas(form, sayableBits);
            }
        } else
            break;
    // A question word (que, o\xF9) is said whatever its word's kind.
    if (hasForm && !sayable && !IsAskedConcept(node))
        return;

    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    if ((uGenFlags & GF_COMMAND) && IsPronounAction(verb)) {
        AddIndirectPronoun(group, pSubjectGroup ? pSubjectGroup->pConcept : nullptr);
        return;
    }
    if (ConceptIsAction(node) && IsPlainAction(node)) {
        if (!AddSaidDemonstrative(memory, group, node) && !(verb && (verb->conceptFlags & kPronominalVerb)) &&
            !RealiseClauseEnd(node, group)) {
            // The infinitive takes the preposition its verb governs, as the
            // infinitive of a clause does ("arr\xEAtez de manger").
            if (ASSOCIATION* preposition = FormHas(HeadForm(group), bInfinitive) ? GovernedPreposition(verb) : nullptr)
                group->AddWord(preposition, nullptr);
            group->AddWord(HeadForm(group), node);
        }
    } else {
        if (LinkIsA(pRelation, memory->GetAccessConcept(AX_timeAction)))
            AddPrepositionalTarget(pRelation, group);
        else if (!IsKindOf(node, memory->GetAccessConcept(AX_numberResult)) || group->bQuestioned) {
            WORD_FLAGS_t fresh;
            // An adjective agrees with the subject ("Marie est grande").
            const bool adjective = (uGenFlags & GF_ATTRIBUTE_LINK) && IsAdjectiveAttribute(node, HeadForm(group));
            WORD_FLAGS_t agreement = (mask->Shares(bPers1P.Or(bPers2P).Or(bPers3P)) ? bPers3P : bPers3)
                                         .Or(mask->Shares(bGenderF) && !mask->Shares(bGenderM) ? bGenderF : bGenderM);
            RealiseNominalModel(group, adjective ? &agreement : FormHas(HeadForm(group), bNoun) ? &fresh : mask);
        } else
            RealiseNumber(this, group);
        if (uGenFlags & GF_RELATIVE_ON_TARGET)
            AddRelativeClause(group);
    }
    group->RecordWordOrder();
}

void GENERATED_SENTENCE::RealiseFourthGroup(GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !CanFill(group) || bFourthPlaced)
        return;
    EmptyWords(group);
    CONCEPT* node = group->pConcept;
    bool clause = false;
    if (ConceptIsAction(node) && IsIndividual(node)) {
        clause = AddSaidDemonstrative(memory, group, node) || RealiseClauseEnd(node, group);
        if (!clause)
            group->AddWord(HeadForm(group), node);
    }
    // An action said by its clause or its demonstrative is said: its noun
    // group after it would repeat the verb with a stray marker ("... garer
    // \xE0").
    if (node != pListener && node != pSpeaker && !clause) {
        WORD_FLAGS_t fresh;
        const int32_t before = group->aWords.count;
        RealiseNominalModel(group, &fresh);
        // The person the thing goes to is introduced by \xE0 (contracted with
        // the article when the text is finished: "au gar\xE7on"), unless the
        // model wrote a preposition of its own: "Marie donne un livre \xE0 Paul".
        // An animal receives as a person does ("de l'eau au chien").
        GENERATED_WORD* first = group->aWords.count > before ? group->aWords[before] : nullptr;
        CONCEPT* person = memory->GetAccessConcept(AX_person);
        CONCEPT* animal = memory->FindConceptByName("animal");
        const bool receiver =
            node && ((person && CONCEPT::IsA(node, person)) || (animal && CONCEPT::IsA(node, animal)));
        if (first && !FormHas(first->pWordForm, bPrep) && receiver)
            if (CONCEPT* to = FindWordConcept(memory, "\xE0", 0, nullptr))
                if (ASSOCIATION* form = ASSOCIATION::GetInterface(to); form && FormHas(form, bPrep)) {
                    GENERATED_WORD* marker = group->AddWord(form, nullptr);
                    for (int32_t i = group->aWords.count - 1; i > before; --i)
                        group->aWords[i] = group->aWords[i - 1];
                    group->aWords[before] = marker;
                }
    }
    group->RecordWordOrder();
}
