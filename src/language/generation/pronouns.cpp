// Pronouns written before the verb: the reflexive or personal pronoun of
// the person the verb turns to (me, te, se, nous, vous), and the object
// pronouns that stand for what the previous utterance spoke about.
#include "language/generation/generated_sentence.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/said_number.h"
#include "language/understanding/word_flags.h"

#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

namespace {

bool IsAnyOf(CONCEPT* node, CONCEPT* a, CONCEPT* b)
{
    return node && (node == a || node == b);
}

ASSOCIATION* HeadWordForm(const GENERATED_WORD_GROUP* group)
{
    return group && group->pHeadWord ? group->pHeadWord->pWordForm : nullptr;
}

CONCEPT* GroupConcept(const GENERATED_WORD_GROUP* group)
{
    return group ? group->pConcept : nullptr;
}

// The form holds the third person singular and no other person.
bool OnlyThirdPerson(const ASSOCIATION* form)
{
    return form && FormHas(form, bPers3) && !FormHas(form, PERSON_MASK.Without(bPers3));
}

// The first form under the class, depth first in child order, whose mask
// holds every bit of the mask and none of the excluded ones; a possessive
// (leur, which also refers) is never an object pronoun.
ASSOCIATION* FindFormUnder(CONCEPT* cls, WORD_FLAGS_t mask, WORD_FLAGS_t excluded, int32_t depth)
{
    if (!cls || depth > 8)
        return nullptr;
    RITER children(cls, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    while (CONCEPT* child = CONCEPT::NextChildConcept(cls, &children)) {
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(child)) {
            if (form->Type.HasAll(mask) && !form->Type.Shares(excluded.Or(bPossessive)))
                return form;
            continue;
        }
        if (ASSOCIATION* below = FindFormUnder(child, mask, excluded, depth + 1))
            return below;
    }
    return nullptr;
}

// The object pronoun of the mask among the pronouns, else among the
// indirect pronouns (y, en) when the grammar keeps them apart.
ASSOCIATION* FindObjectPronounForm(MEMORY* memory, WORD_FLAGS_t mask, WORD_FLAGS_t excluded)
{
    ASSOCIATION* form = FindFormUnder(memory->GetGrammarConcept(GX_pronoun), mask, excluded, 0);
    return form ? form : FindFormUnder(memory->GetGrammarConcept(GX_indirectPronoun), mask, excluded, 0);
}

} // namespace

bool GENERATED_SENTENCE::IsImpersonalVerb()
{
    MEMORY* memory = MemoryOf(this);
    ASSOCIATION* form = HeadWordForm(pVerbGroup);
    if ((uGenFlags & GF_COMMAND) || !memory || !form)
        return false;
    return IsKindOf(CONCEPT::Cast(form), memory->GetGrammarConcept(GX_impersonal));
}

void GENERATED_SENTENCE::AddPreVerbPronouns(CONCEPT* pronouns, GENERATED_WORD_GROUP* verbGroup, CONCEPT* infinitive)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !verbGroup || !pRelation)
        return;
    CONCEPT* subject = EndConcept(pRelation, 0);
    CONCEPT* target = EndConcept(pRelation, 2);
    const bool reflexive = (uGenFlags & GF_REFLEXIVE) != 0;
    // In the passive the target is the subject: no pronoun says it again.
    const bool passive = (uGenFlags & GF_PASSIVE) != 0;
    // The speaker with the listener as the target is said nous before the
    // verb as each of them is by me or te ("Pierre nous regarde"). A slot's
    // default gathers as its children all the action was done to, the
    // speaker and the listener among them: it is no one of the dialog ("Tu
    // aimes \xE7a ?" said back is no "Nous aimes-tu ?").
    const bool targetIsUs = IsSpeakerAndListener(target) && !DoneToNothingNamed(pRelation);
    const bool write = !passive && (IsAnyOf(target, pSpeaker, pListener) || (target && target == subject) ||
                                    reflexive ||
                                    OnlyThirdPerson(infinitive ? ASSOCIATION::GetInterface(infinitive) : nullptr) ||
                                    targetIsUs);
    if (write) {
        WORD_FLAGS_t mask = bPrevVerb;
        ASSOCIATION* head = HeadWordForm(verbGroup);
        const bool onSubject = (FormHas(head, bVerb) && FormHas(head, bPronoun)) || reflexive;
        CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
        CONCEPT* referent = nullptr;
        if (LinkIsA(pRelation, geoPos))
            referent = onSubject ? GroupConcept(pSubjectGroup) : GroupConcept(pTargetGroup);
        else
            referent = onSubject ? subject : target;
        // An action end stands for what is done, not a person: the other
        // end is meant. A participant of the dialog is always a person,
        // whatever flags it inherits from the classes it was given.
        if (ConceptIsAction(referent) && !IsAnyOf(referent, pSpeaker, pListener))
            referent = onSubject ? target : subject;

        CONCEPT* possession = FindChildWordConcept(memory->GetGrammarConcept(GX_auxilaryB), WORD_FLAGS_t{});
        const bool placed = IsKindOf(verbGroup->pConcept, geoPos);
        if (placed && infinitive != possession && !IsAnyOf(referent, pListener, pSpeaker))
            mask = mask.Or(bPers3);
        else if (placed && infinitive == possession)
            return;
        else if (referent == pSpeaker || (IsImpersonalVerb() && pSpeaker == GroupConcept(pSubjectGroup)))
            mask = mask.Or(bPers1);
        else if (referent && referent == pListener)
            mask = mask.Or((uGenFlags & GF_PLURAL_LISTENER) ? bPers2P : bPers2);
        else if (referent == target ? targetIsUs : IsSpeakerAndListener(referent))
            // The pronoun of the speaker with the listener, reflexive too:
            // "nous nous arr\xEAtons", never "nous s'arr\xEAtons".
            mask = mask.Or(bPers1P);
        else if (onSubject)
            mask = mask.Or(bPers3);

        // A mask of bPrevVerb alone asks for no person: nothing is written.
        if (!(mask == bPrevVerb))
            if (ASSOCIATION* form = FindChildWordForm(pronouns, mask)) {
                GENERATED_WORD* written = verbGroup->AddWord(form, pronouns);
                // The reflexive pronoun of s'appeler stands for the subject:
                // the name given is still said ("je m'appelle Pierre").
                if (!onSubject || !(uGenFlags & GF_NAME_GIVEN))
                    bTargetPlaced = 1;
                // The listener addressed as several, object of the verb: a
                // participle after avoir takes the plural ("je vous ai
                // pr\xE9venus"); the listener's gender is not known, the
                // masculine is said.
                if (written && !onSubject && referent == pListener && (uGenFlags & GF_PLURAL_LISTENER))
                    written->uWordFlags |= kGeneratedWordDirectObject | kGeneratedWordPlural;
            }
    }
    // The speaker or the listener as the fourth end, to whom the thing goes:
    // its pronoun before the verb ("Je te donne un livre").
    CONCEPT* fourth = EndConcept(pRelation, 3);
    if (fourth && fourth != target && !bFourthPlaced &&
        (IsAnyOf(fourth, pSpeaker, pListener) || IsSpeakerAndListener(fourth))) {
        const WORD_FLAGS_t person = IsSpeakerAndListener(fourth) ? bPers1P
                                    : fourth == pSpeaker           ? bPers1
                                    : (uGenFlags & GF_PLURAL_LISTENER) ? bPers2P
                                                                       : bPers2;
        if (ASSOCIATION* form = FindChildWordForm(pronouns, bPrevVerb.Or(person))) {
            verbGroup->AddWord(form, pronouns);
            bFourthPlaced = 1;
        }
    }
    // A name given is said each time: s'appeler takes no pronoun for it
    // ("il s'appelle Paul", never "il se l'appelle").
    if (!(uGenFlags & (GF_NAME_GIVEN | GF_PASSIVE)))
        AddObjectPronoun(verbGroup, 2);
    AddObjectPronoun(verbGroup, 3);
}

void GENERATED_SENTENCE::AddObjectPronoun(GENERATED_WORD_GROUP* group, int32_t end)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* node = EndConcept(pRelation, end);
    if (!memory || !group || !node || IsAnyOf(node, pSpeaker, pListener))
        return;
    // The target no word named is taken up by no pronoun either: said
    // again, "Pierre lit." stays "Pierre lit.". An order that says to whom
    // by a pronoun says le for the thing it does not name when the one it
    // goes to could be that thing ("Donne-le-moi!": moi alone would be what
    // is given; "\xC9cris-moi!" is never a letter); nous could be what
    // each of us could be.
    if (end == 2 && DoneToNothingNamed(pRelation)) {
        CONCEPT* fourth = EndConcept(pRelation, 3);
        CONCEPT* one = IsSpeakerAndListener(fourth) ? pSpeaker : fourth;
        CONCEPT* kind = CONCEPT::GetMainParent(node).parent;
        if ((uGenFlags & GF_COMMAND) && bFourthPlaced && !bTargetPlaced && one && kind && CONCEPT::IsA(one, kind))
            if (ASSOCIATION* le = FindChildWordForm(memory->GetGrammarConcept(GX_defineArticle),
                                                    bPronoun.Or(bPrevVerb).Or(bPers3).Or(bGenderM))) {
                if (GENERATED_WORD* written = group->AddWord(le, nullptr))
                    written->uWordFlags |= kGeneratedWordDirectObject;
                bTargetPlaced = 1;
            }
        return;
    }
    const bool inPrevious = WasInPreviousRelation(node);
    const bool previousTarget = WasPreviousTarget(node);
    if (!inPrevious && !previousTarget)
        return;
    CONCEPT* model = group->pConcept ? CONCEPT::GetModelIfInstance(group->pConcept) : nullptr;
    if (!EndConcept(RELATION::Cast(model), end))
        return;

    // A place the previous utterance spoke of, for a verb of position or
    // motion: y ("Marie y va"), before any other form.
    CONCEPT* meant = EndConcept(RELATION::GetInterface(group->pConcept), 2);
    CONCEPT* speakerClass = pSpeaker ? CONCEPT::GetMainParent(pSpeaker).parent : nullptr;
    const bool speakerKind = meant && speakerClass && IsKindOf(meant, speakerClass);
    // Only a place is said by y: what a motion moves or uses (the truck one
    // drives) is its object ("Pierre le conduit").
    // The relation's verb is a kind of its class by the relation's truth
    // (a question's, a negation's too).
    const RELATION* saying = RELATION::GetInterface(group->pConcept);
    const float truth = saying ? saying->data.fTruth : 1.0f;
    const auto kindOf = [&](CONCEPT* cls) {
        return IsKindOf(group->pConcept, cls) || IsAByTruth(group->pConcept, cls, truth);
    };
    const bool place = (kindOf(memory->GetAccessConcept(AX_positionAction)) ||
                        kindOf(memory->GetGrammarConcept(GX_moveAction))) &&
                       !IsThingNoPlace(node);
    if (place) {
        if (speakerKind)
            return;
        if (ASSOCIATION* form = FindObjectPronounForm(memory, bPronoun.Or(bRef).Or(bPrevVerb), bPrep)) {
            group->AddWord(form, node);
            (end == 2 ? bTargetPlaced : bFourthPlaced) = 1;
        }
        return;
    }
    if (!previousTarget)
        return;

    // Named: the first word or locution that means the concept; the word
    // groups of earlier sentences (which mean every end they said) name
    // nothing. A thing no word names (a new apple, or the one the user said
    // "la pomme" of) is named by its class, whose gender the pronoun takes
    // ("Pierre la mange").
    CONCEPT* word = memory->GetAccessConcept(AX_word);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    CONCEPT* said[] = {memory->GetAccessConcept(AX_nominalGR), memory->GetAccessConcept(AX_verbalGroupGR)};
    const auto nameOf = [&](CONCEPT* x) -> CONCEPT* {
        int32_t at = 0;
        while (CONCEPT* w = x ? NextWordMeaning(x, &at) : nullptr)
            if ((IsKindOf(w, word) || IsKindOf(w, wordGroup)) && !IsKindOf(w, said[0]) && !IsKindOf(w, said[1]))
                return w;
        return nullptr;
    };
    CONCEPT* named = nameOf(node);
    if (!named && (IsIndividual(node) || IsTypedWithDefiniteArticle(node)))
        named = nameOf(GetOwnClass(node));

    // What the previous utterance spoke of, named: the defined article of
    // its name stands for it (le, la, les: "Marie la mange").
    CONCEPT* head = named && IsKindOf(named, wordGroup) ? FindGroupHeadElement(this, named) : named;
    ASSOCIATION* noun = head ? ASSOCIATION::GetInterface(head) : nullptr;
    // Some of a kind, said with du or a number, is taken up by en: "Pierre
    // en mange", "Pierre en mange trois", as what no word names; what was
    // said with le or la by le or la ("Marie voit le pain. Pierre l'a
    // mang\xE9").
    const bool mass = noun && IsMassNoun(noun);
    const bool countAsked = node == CountedEnd();
    const bool some = end == 2 && noun &&
                      ((mass && !IsVerbOfLiking() && PreviousSaidPartitive()) || CountOf(node) || countAsked);
    if (named && !some) {
        CONCEPT* article = memory->GetGrammarConcept(GX_defineArticle);
        const int32_t plural = IsTakenUpInThePlural(node, mass) ? 1 : 0;
        if (ASSOCIATION* form = ChooseDeterminerForm(this, article, noun, plural)) {
            GENERATED_WORD* written = group->AddWord(form, article);
            ApplyDeterminerEnding(this, noun, plural, article, written);
            if (written && end == 2)
                written->uWordFlags |= kGeneratedWordDirectObject | (IsFeminine(noun) ? kGeneratedWordFeminine : 0) |
                                       (plural ? kGeneratedWordPlural : 0);
            bTargetPlaced = 1;
        }
        return;
    }
    // Unnamed (some of a kind: "une pomme"): en ("Marie en mange").
    if (speakerKind)
        return;
    if (ASSOCIATION* form = FindObjectPronounForm(memory, bPrep.Or(bRef).Or(bPrevVerb), WORD_FLAGS_t{})) {
        group->AddWord(form, node);
        (end == 2 ? bTargetPlaced : bFourthPlaced) = 1;
        // A count stays in the target's place, after the verb: "Pierre en
        // mange trois", in the gender of the noun counted ("une"); a number
        // asked, combien alone, which opens the question: "Combien en
        // manges-tu ?".
        if (end == 2 && pTargetGroup && pTargetGroup->pConcept == node) {
            pTargetGroup->aWords.count = 0;
            CONCEPT* number = memory->GetAccessConcept(AX_whNumber);
            ASSOCIATION* combien = countAsked ? QuestionWordForm(number, bAdverb) : nullptr;
            if (combien) {
                pTargetGroup->AddWord(combien, number);
                pTargetGroup->bQuestioned = 1;
            } else {
                AddNumberWord(node, pTargetGroup, nullptr, noun);
            }
        }
    }
}

bool GENERATED_SENTENCE::IsPronounAction(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !ConceptIsAction(node))
        return false;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    CONCEPT* word = memory->GetAccessConcept(AX_word);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    CONCEPT* pronoun = memory->GetGrammarConcept(GX_pronoun);
    return FindOwnRelation(node, [&](RELATION* meaning, int32_t slot) {
               CONCEPT* by = EndConcept(meaning, 0);
               CONCEPT* meaningLink = EndConcept(meaning, 1);
               if (slot != 2 || !LinkIsA(meaning, mean) || !by || IsKindOf(by, word) || IsKindOf(by, wordGroup))
                   return false;
               // The steps of the concept that means it, through its own
               // followAction relations.
               return FindOwnRelation(by, [&](RELATION* step, int32_t at) {
                          CONCEPT* stepLink = EndConcept(step, 1);
                          if ((at != 0 && at != 1) || !LinkIsA(step, follow) || !IsKindOf(EndConcept(step, 2), pronoun))
                              return false;
                          return IsSituationOf(meaningLink, stepLink, situation);
                      }) != nullptr;
           }) != nullptr;
}
