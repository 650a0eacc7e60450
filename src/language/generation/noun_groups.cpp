// Noun groups and determiners: the number of a noun group, its determiner
// (defined, undefined, demonstrative, partitive, possessive or question
// word) with the endings of its gender and number, and the agreement mask
// the group gives its verb and adjectives (see generated_sentence.h).
//
// Every determiner is a word form of the lexicon, a child of its kind
// (defineArticle, undefinedArticle, demonstrateArticle, countlessArticle,
// possessiveArticle) or the form of whWord with bArticle; the child order
// decides: a feminine noun takes the first singular form and its ending is
// written after (la, une, cette), a masculine one the first masculine form.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] The noun group
// [SECTION] Determiner forms and endings
// [SECTION] Partitive and possessive
// [SECTION] Question words
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "language/generation/said_number.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/liking_verbs.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/model/access_names.h"
#include "memory/model/core_types.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"

#include <cstring>
#include <unordered_map>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

// Bound of the walks over a concept's children and relations.
constexpr int32_t kNounWalkLimit = 4096;
// A relation link of this concept flag keeps a non-subject group singular
// and undefined ("il mange une pomme" for a class of apples).
constexpr uint32_t kSingularTargetLink = 0x100;
// Possessor bits of a possessive determiner: the speaker, the listener.
constexpr WORD_FLAGS_t kSpeakerPossessor = WordBit(41);
constexpr WORD_FLAGS_t kListenerPossessor = WordBit(42);

// Writes the tail at the position (clamped to the text's end), bounded by
// the word's text.
void WriteAt(GENERATED_WORD* word, size_t position, const char* tail)
{
    const size_t length = std::strlen(word->szText);
    if (position > length)
        position = length;
    word->szText[position] = '\0';
    std::strncat(word->szText, tail, static_cast<size_t>(GENERATED_WORD::kTextMax) - position);
}

// The number and gender part of an agreement mask.
WORD_FLAGS_t AgreementOf(const ASSOCIATION* noun, int32_t plural)
{
    return (plural ? bPers3P : bPers3).Or(IsFeminine(noun) ? bGenderF : bGenderM);
}

CONCEPT* Grammar(MEMORY* memory, GRAMMAR_ACCESS_INDEX name)
{
    return memory ? memory->GetGrammarConcept(name) : nullptr;
}

// A class of places has things of its kind under it (a school made): a
// kind with a word of its own (the pharmacy under the shop) is none.
bool HasThingsOfItsKind(CONCEPT* node)
{
    return HasChildThat(node, [](CONCEPT* child) {
        return !(INTERFACEABLE::IsLevelZero(child) && IsNamedByWords(child));
    });
}

// A class the lexicon knows to hold a single thing (the sun): it names
// that thing, never the whole of a kind.
bool IsOneOfItsKind(MEMORY* memory, CONCEPT* node)
{
    CONCEPT* single = memory->FindConceptByName("oneOfItsKind");
    return single && node != single && CONCEPT::IsA(node, single);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] The noun group
//-------------------------------------------------------------------------

WORD_FLAGS_t GENERATED_SENTENCE::RealiseNounGroup(CONCEPT* node, GENERATED_WORD_GROUP* group, int32_t* questionWord)
{
    MEMORY* memory = MemoryOf(this);
    WORD_FLAGS_t mask;
    if (questionWord)
        *questionWord = 0;
    if (!memory || !node || !group)
        return mask;

    // 1. The head word: a locution's head element, or a word with a form,
    // else the group's head word.
    CONCEPT* locution = nullptr;
    ASSOCIATION* noun = nullptr;
    ASSOCIATION* verbForm = nullptr;
    int32_t at = 0;
    while (CONCEPT* w = NextWordMeaning(node, &at)) {
        if (CONCEPT::IsWordGroup(w)) {
            if (verbForm)
                break;
            locution = w;
            noun = ASSOCIATION::GetInterface(FindLocutionHeadWord(this, w));
            break;
        }
        ASSOCIATION* form = ASSOCIATION::GetInterface(w);
        if (IsVerbFormOfThing(form, node)) {
            verbForm = verbForm ? verbForm : form;
            continue;
        }
        if ((noun = form) != nullptr)
            break;
    }
    if (!noun && !locution)
        noun = verbForm;
    if (!noun && !locution && group->pHeadWord)
        noun = group->pHeadWord->pWordForm;
    // A question about a class no word names (a place): the question word
    // alone ("O\xF9 va Pierre ?").
    if (!noun && IsAskedConcept(node)) {
        int32_t one = 0;
        AddQuestionDeterminer(node, group, nullptr, questionWord, &one);
        return bPers3;
    }
    if (!noun)
        return mask;

    int32_t plural = 0;
    CONCEPT* link = EndConcept(pRelation, 1);
    const bool subject = group == pSubjectGroup;
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
    CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
    const auto finish = [&] {
        mask = mask.Or(AgreementOf(noun, plural));
        if (subject)
            maskSubject = mask;
        return mask;
    };

    // 2-3. Proper names, words spoken about, numbers and actions: no determiner.
    if (FormHas(noun, bPropername) || (wordClass && CONCEPT::IsA(node, wordClass)))
        return finish();
    // Owned things counted keep their possessive before the number ("mes
    // deux livres"); one owned thing is said by the possessive alone ("ma
    // cl\xE9").
    if (const IFLOAT* count = IFLOAT::GetInterface(CountOf(node)))
        if (AddPossessiveArticle(node, noun, group, count->value > 1.0f ? 1 : 0)) {
            if (count->value > 1.0f)
                AddNumberWord(node, group, &plural, noun);
            return finish();
        }
    if (AddNumberWord(node, group, &plural, noun) || (node->conceptFlags & kConceptAction))
        return finish();

    // 4. A class is plural; a link that keeps its target singular. A class
    // without instances (chat, pomme) is told from a new thing by the
    // word of its own that names it (the thing is named through its
    // class), except the place of a motion or a position: "à l'école".
    // The subject of such a verb is no place: "Les filles vont ...".
    const bool place = link && (IsAByTruth(link, memory->GetAccessConcept(AX_geoPosAction), truth) ||
                                IsAByTruth(link, memory->GetGrammarConcept(GX_moveAction), truth));
    // What the user named is said in the number the user said it in ("le
    // chat" read as the class).
    const bool placeOnly = place && !subject;
    const int32_t typed = placeOnly ? -1 : NumberTypedFor(node);
    const bool classLeaf = !placeOnly && INTERFACEABLE::IsLevelZero(node) && IsNamedByWords(node);
    // A class of places is said in the plural where several go to the
    // several things of its kind ("Les hommes vont aux \xE9coles"); one goes
    // to one of them ("Sophie est all\xE9" "e au magasin", "Marie va \xE0 la ferme").
    const bool severalGo = maskSubject.Shares(bPers1P.Or(bPers2P).Or(bPers3P));
    if (placeOnly)
        plural = severalGo && HasThingsOfItsKind(node) ? 1 : 0;
    else
        plural = typed >= 0 ? typed : IsSaidSingular(node) && !classLeaf ? 0 : 1;
    const bool singularLink = link && (link->conceptFlags & kSingularTargetLink) && !subject;
    if (singularLink)
        plural = 0;
    // The attribute of an attribute link is one of its class, counted as
    // the subject is: "Pierre est un homme", "Nous sommes des hommes".
    const bool attribute = (uGenFlags & GF_ATTRIBUTE_LINK) && group == pTargetGroup;
    if (attribute)
        plural = maskSubject.Shares(bPers1P.Or(bPers2P).Or(bPers3P)) ? 1 : 0;
    // A verb of liking speaks of the whole kind: the defined article, and a
    // mass noun in the singular ("Marie aime les chats", "Pierre aime le
    // pain"), affirmative or not.
    const bool liking = !subject && group == pTargetGroup && IsVerbOfLiking();
    if (liking && IsMassNoun(noun))
        plural = 0;
    // The one thing of its kind is said as one the listener knows: "Je vois
    // le soleil", never "les soleils".
    const bool single = !attribute && plural && IsOneOfItsKind(memory, node);
    if (single)
        plural = 0;

    // An attribute named by an adjective takes no determiner and agrees
    // with the subject: "Marie est grande".
    if (attribute && IsAdjectiveAttribute(node, noun))
        return mask;

    // 5-6. A question word, or a word that is no noun.
    if (whWord && IsAskedEnd(node)) {
        AddQuestionDeterminer(node, group, noun, questionWord, &plural);
        // A question pronoun (qui, que) counts as one: "Qui mange ?".
        if (FormHas(noun, bPronoun))
            plural = 0;
        return finish();
    }
    if (!FormHas(noun, bNoun))
        return finish();

    // 7. The kind of article.
    CONCEPT* kind = IsIdentifiable(node, noun, group, locution) || (uGenFlags & GF_DESCRIPTION)
                        ? Grammar(memory, GX_defineArticle)
                        : Grammar(memory, GX_undefinedArticle);
    if (singularLink || attribute)
        kind = Grammar(memory, GX_undefinedArticle);
    if (liking || single)
        kind = Grammar(memory, GX_defineArticle);
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::GetCluster(node);
    if (cluster && (cluster->flags & kClusterPending)) {
        kind = Grammar(memory, GX_demonstrateArticle);
        if (IsNamedByWords(node))
            kind = Grammar(memory, GX_defineArticle);
    }

    // 8. A possessive takes no article; a mass noun takes the partitive.
    if (AddPossessiveArticle(node, noun, group, plural))
        return finish();
    // A mass noun as the subject, the whole kind or one the listener can
    // tell, is no quantity of it: the defined article in the singular ("L'eau
    // est fra\xEEche.", "La soupe est bonne."; "De l'eau est fra\xEEche." is
    // no French). A new quantity keeps the partitive ("Il y a du pain.").
    const bool wholeMass =
        subject && IsMassNoun(noun) && (classLeaf || kind == Grammar(memory, GX_defineArticle));
    if (wholeMass) {
        kind = Grammar(memory, GX_defineArticle);
        plural = 0;
    }
    // A mass noun said in the affirmative is not counted: its class takes
    // the singular partitive as one thing does (du pain, never des pains).
    // Negated, it is not counted either: "pas de pain", never "pas de pains".
    const int32_t partitivePlural = 0;
    if (!liking && !wholeMass && AddPartitiveArticle(node, noun, &mask, partitivePlural, group)) {
        plural = partitivePlural;
        return finish();
    }
    int32_t asked = plural;
    CONCEPT* mind = Grammar(memory, GX_mindProcessAction);
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    // A plain kind-of test: asked with the (negative) truth it would ask
    // whether the verb is known to be no verb of the mind.
    const bool some = plural || kind == Grammar(memory, GX_undefinedArticle);
    // The copula and the verbs of liking keep their article when negated:
    // "Pierre n'est pas une femme", "Marie n'aime pas les chats".
    if (truth < 0.0f && some && !bAnswerMarker && !subject && !attribute && !liking &&
        !(verb && mind && CONCEPT::IsA(verb, mind)) && group->aWords.count == 0) {
        // The de of a negated plural or of one thing of a kind: "il ne mange
        // pas de pommes", "il ne mange pas de pomme".
        kind = Grammar(memory, GX_countlessArticle);
        asked = 0;
    }
    ASSOCIATION* determiner = ChooseDeterminerForm(this, kind, noun, asked);
    if (!determiner)
        return WORD_FLAGS_t{};
    GENERATED_WORD* word = group->AddWord(determiner, nullptr);
    if (word) {
        ApplyDeterminerEnding(this, noun, plural, kind, word);
        if (kind == Grammar(memory, GX_defineArticle))
            word->uWordFlags |= kGeneratedWordDefinedArticle;
        else
            word->uWordFlags &= ~kGeneratedWordDefinedArticle;
    }
    return finish();
}

//-------------------------------------------------------------------------
// [SECTION] Determiner forms and endings
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::IsVerbOfLiking()
{
    ASSOCIATION* verb = pVerbGroup && pVerbGroup->pHeadWord ? pVerbGroup->pHeadWord->pWordForm : nullptr;
    if (!verb)
        return false;
    CONCEPT* infinitive = FindInfinitiveForm(verb, CONCEPT::GetInterface(verb), WORD_FLAGS_t{});
    ASSOCIATION* form = infinitive ? ASSOCIATION::GetInterface(infinitive) : verb;
    return form && TAL::IsLikingVerb(form->szText);
}

bool GENERATED_SENTENCE::IsAdjectiveAttribute(CONCEPT* node, const ASSOCIATION* word)
{
    // A word both noun and adjective (grand, ami) names a kind of person
    // or of a thing a word names as a noun ("un ami", friend under person),
    // and a quality, under none of them, as an adjective ("grand"). Being
    // meant by a word (a child of the meaning's target role) is no class.
    if (!word || !FormHas(word, bAdjective))
        return false;
    if (!FormHas(word, bNoun) || !node)
        return true;
    MEMORY* memory = MemoryOf(this);
    CONCEPT* person = memory ? memory->GetAccessConcept(AX_person) : nullptr;
    if (person && CONCEPT::IsA(node, person))
        return false;
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    CONCEPT* meant = mean ? CONCEPT::GetSubElement(mean, 2, 0) : nullptr;
    RITER parents(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kNounWalkLimit; ++step) {
        CONCEPT* parent = CONCEPT::NextParentConcept(node, &parents);
        if (!parent)
            break;
        if (parent != meant && IsNamedByWords(parent))
            return false;
    }
    return true;
}

bool GENERATED_SENTENCE::IsMassNoun(const ASSOCIATION* noun)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* countless = Grammar(memory, GX_countlessArticle);
    CONCEPT* wordConcept = noun ? CONCEPT::GetInterface(const_cast<ASSOCIATION*>(noun)) : nullptr;
    return countless && wordConcept && CONCEPT::IsA(wordConcept, countless);
}

ASSOCIATION* GENERATED_SENTENCE::ChooseDeterminerForm(GENERATED_SENTENCE*, CONCEPT* kind, const ASSOCIATION* noun,
                                                      int32_t plural)
{
    if (!kind)
        return nullptr;
    // A noun of both genders takes the masculine, as its agreement mask does
    // (the dictionary gives both to chat, ami...).
    const bool feminine = IsFeminine(noun);
    const bool masculine = !feminine;
    RITER children(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kNounWalkLimit; ++step) {
        CONCEPT* child = CONCEPT::NextChildConcept(kind, &children);
        if (!child)
            break;
        ASSOCIATION* form = ASSOCIATION::GetInterface(child);
        if (!form)
            continue;
        const bool one = FormHas(form, bQtyOne);
        if ((plural && FormHas(form, bQtyMul)) || (!plural && feminine && one) ||
            (!plural && masculine && one && FormHas(form, bGenderM)) ||
            (!plural && one && !FormHas(form, bGenderM.Or(bGenderF))))
            return form;
    }
    return nullptr;
}

void GENERATED_SENTENCE::ApplyDeterminerEnding(GENERATED_SENTENCE* sentence, const ASSOCIATION* noun, int32_t plural,
                                               CONCEPT* kind, GENERATED_WORD* word)
{
    MEMORY* memory = word ? word->pOwner : nullptr;
    if (!memory)
        memory = MemoryOf(sentence);
    if (!word || !kind || !memory)
        return;
    const bool feminine = IsFeminine(noun);
    const size_t n = std::strlen(word->szText);
    if (kind == memory->GetAccessConcept(AX_whWord)) {
        if (feminine)
            WriteAt(word, n, "le");
        if (plural)
            WriteAt(word, std::strlen(word->szText), "s");
    } else if (kind == Grammar(memory, GX_demonstrateArticle)) {
        if (plural)
            WriteAt(word, n, "s");
        else if (feminine)
            WriteAt(word, n, "tte");
        else if (noun && IsFrenchVowel(noun->szText[0]))
            WriteAt(word, n, "t");
    } else if (kind == Grammar(memory, GX_defineArticle)) {
        if (plural)
            WriteAt(word, 1, "es");
        else if (feminine)
            WriteAt(word, 1, "a");
    } else if (kind == Grammar(memory, GX_undefinedArticle)) {
        if (feminine && !plural)
            WriteAt(word, 2, "e");
    }
}

//-------------------------------------------------------------------------
// [SECTION] Partitive and possessive
//-------------------------------------------------------------------------

bool GENERATED_SENTENCE::AddPartitiveArticle(CONCEPT*, ASSOCIATION* noun, WORD_FLAGS_t* mask, int32_t plural,
                                             GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* countless = Grammar(memory, GX_countlessArticle);
    CONCEPT* wordConcept = noun ? CONCEPT::GetInterface(noun) : nullptr;
    if (!countless || !wordConcept || !group || !CONCEPT::IsA(wordConcept, countless))
        return false;
    const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
    // Only a negation takes the bare de: a question keeps the partitive
    // ("Bois-tu du caf\xE9?").
    const int32_t asked = truth >= 0.0f || !plural ? plural : 0;
    ASSOCIATION* partitive = ChooseDeterminerForm(this, countless, noun, asked);
    if (!partitive)
        return false;
    ASSOCIATION* article = nullptr;
    if (truth >= 0.0f && !plural) {
        // de then the defined article, contracted when the text is written
        // (du pain, de la soupe, de l'eau).
        article = ChooseDeterminerForm(this, Grammar(memory, GX_defineArticle), noun, 0);
        if (!article)
            return false;
    }
    if (mask)
        *mask = mask->Or(AgreementOf(noun, plural));
    // Into the noun's own group, in front of the noun.
    group->AddWord(partitive, countless);
    if (article)
        group->AddWord(article, Grammar(memory, GX_defineArticle));
    return true;
}

RELATION* GENERATED_SENTENCE::FindPossession(CONCEPT* owner, CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* be = nullptr;
    if (CONCEPT* auxiliaryB = Grammar(memory, GX_auxilaryB)) {
        RITER children(auxiliaryB, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        be = CONCEPT::NextChildConcept(auxiliaryB, &children);
    }
    if (!owner || !node || !be)
        return nullptr;
    RELATION* said = pRelation;
    const auto possesses = [&](RELATION* r, int32_t slot) {
        if (r == said || (slot != 0 && slot != 1))
            return false;
        bool holds = false;
        for (int32_t end = 0; end < 4; ++end)
            holds = holds || (end != slot && EndConcept(r, end) == node);
        if (!holds)
            return false;
        int32_t at = 0;
        while (CONCEPT* w = NextWordMeaning(EndConcept(r, 1), &at))
            if (CONCEPT::IsA(w, be))
                return true;
        return false;
    };
    // The speaker's and the listener's records grow with every sentence
    // said: when the thing has fewer, the relations that hold both are found
    // among its records, and the first in the owner's order is the one whose
    // owner's record stands first there.
    if (node->RelationEndCount() < owner->RelationEndCount()) {
        RELATION* first = nullptr;
        int32_t firstPosition = owner->relationEnds.count;
        bool sound = true;
        FindOwnRelation(node, [&](RELATION* r, int32_t) {
            for (int32_t slot = 0; slot < 2 && sound; ++slot) {
                if (EndConcept(r, slot) != owner)
                    continue;
                COMPLETE_RELATION* entry = r->FindEndEntry(slot);
                const int32_t position = entry && entry->relation == r ? IndexedEndPosition(owner, entry) : -1;
                if (position < 0)
                    sound = false;
                else if (position < firstPosition && possesses(r, slot)) {
                    first = r;
                    firstPosition = position;
                }
            }
            return !sound;
        });
        // A record whose position word went stale: the owner's records are
        // read in their order.
        if (sound)
            return first;
    }
    return FindOwnRelation(owner, possesses);
}

bool GENERATED_SENTENCE::AddPossessiveArticle(CONCEPT* node, ASSOCIATION* noun, GENERATED_WORD_GROUP* group,
                                              int32_t plural)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* possessive = Grammar(memory, GX_possessiveArticle);
    if (!possessive || !node || !group)
        return false;
    const auto held = [](RELATION* r) { return r && r->data.fTruth > 0.0f; };
    // Several possessors (bit 25) only for a class, the speaker and the
    // listener together, or a listener spoken to in the plural: the
    // speaker's own thing is "mon chat", not "notre chat".
    WORD_FLAGS_t wish = bPossessive;
    bool several = false;
    if (held(FindPossession(pSpeaker, node))) {
        several = !IsSaidSingular(pSpeaker);
        wish = wish.Or(kSpeakerPossessor).Or(several ? bPers1P : bPers1);
    } else if (held(FindPossession(pListener, node))) {
        several = !IsSaidSingular(pListener) || (uGenFlags & GF_PLURAL_LISTENER);
        wish = wish.Or(kListenerPossessor).Or(several ? bPers2P : bPers2);
    } else {
        // A third possessor: the speaker and the listener together (notre
        // chat), else the subject of the relation said (il mange sa pomme).
        CONCEPT* owner = nullptr;
        // The same subjects recur among the thing's records (one for each
        // time a dialog said it of them), and nothing here writes: each is
        // asked once. Both tests only read; the possession reads the
        // shorter of the two arrays, where the walk of the children goes up
        // through the owner's classes and their thousands of instances.
        std::unordered_map<CONCEPT*, bool> owns;
        FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
            CONCEPT* o = EndConcept(r, 0);
            if (slot != 2 || !o)
                return false;
            const auto [at, first] = owns.try_emplace(o, false);
            if (first)
                at->second = held(FindPossession(o, node)) && IsSpeakerAndListener(o);
            if (!at->second)
                return false;
            owner = o;
            return true;
        });
        if (owner) {
            several = true;
            wish = wish.Or(kSpeakerPossessor).Or(bPers1P);
        } else {
            owner = EndConcept(pRelation, 0);
            if (owner == node || !held(FindPossession(owner, node)))
                return false;
            several = !IsSaidSingular(owner);
            wish = wish.Or(bRef).Or(several ? bPers3P : bPers3);
        }
    }
    if (several)
        wish = wish.Or(bGroup1);
    else
        wish = wish.Or(IsFeminine(noun) && !plural ? bGenderF : bGenderM);
    ASSOCIATION* form = FindGrammarForm(possessive, wish);
    if (!form)
        return false;
    GENERATED_WORD* word = group->AddWord(form, possessive);
    if (!word)
        return false;
    WORD_FLAGS_t ending = wish.Or(plural ? bQtyMul : bQtyOne);
    // ma, ta, sa stay mon, ton, son before a vowel (mon amie).
    if (noun && IsFrenchVowel(noun->szText[0]))
        ending = ending.Without(bGenderF);
    ApplyPossessiveEnding(this, word, ending);
    return true;
}

void GENERATED_SENTENCE::ApplyPossessiveEnding(GENERATED_SENTENCE*, GENERATED_WORD* word, WORD_FLAGS_t mask)
{
    const ASSOCIATION* form = word ? word->pWordForm : nullptr;
    const WORD_ROOT* root = form ? form->pRoot : nullptr;
    if (!root)
        return;
    const size_t r = std::strlen(root->szText);
    if (mask.Shares(bGroup1)) {
        if (mask.Shares(bQtyMul))
            WriteAt(word, r, "s");
    } else if (mask.Shares(bGenderF)) {
        WriteAt(word, r, "a");
    } else if (mask.Shares(bQtyMul)) {
        WriteAt(word, r, "es");
    }
}

//-------------------------------------------------------------------------
// [SECTION] Question words
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::AddQuestionDeterminer(CONCEPT* node, GENERATED_WORD_GROUP* group, ASSOCIATION* noun,
                                               int32_t* written, int32_t* plural)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !group)
        return;
    int32_t unusedWritten = 0, unusedPlural = 0;
    int32_t& W = written ? *written : unusedWritten;
    int32_t& P = plural ? *plural : unusedPlural;
    group->bQuestioned = 1;
    CONCEPT* whWord = memory->GetAccessConcept(AX_whWord);
    CONCEPT* kind = GetWhKind(pRelation, node);
    if (!kind) {
        // An hour asked takes the \xE0 its answer is said after ("\xE0 quelle
        // heure" as "\xE0 midi"); a day asked is bare as a day said.
        CONCEPT* timePos = memory->GetAccessConcept(AX_timePosAction);
        CONCEPT* link = EndConcept(pRelation, 1);
        if (link && node == EndConcept(pRelation, 2) && IsAByTruth(link, timePos, pRelation->data.fTruth))
            if (ASSOCIATION* at = HourPreposition(memory, node))
                group->AddWord(at, nullptr);
        // quel, quelle, quels, quelles.
        if (ASSOCIATION* quel = GetWordFormOfConcept(whWord, nullptr, bArticle, 1))
            ApplyDeterminerEnding(this, noun, P, whWord, group->AddWord(quel, nullptr));
        SilenceAskedTimeVerb(group);
        return;
    }
    ASSOCIATION* form = QuestionWordForm(kind, bAdverb);
    if (!form)
        form = QuestionWordForm(kind, bConjunction);
    // qui is a pronoun only.
    if (!form)
        form = QuestionWordForm(kind, bPronoun);
    if (!form)
        return;
    W = 1;
    group->AddWord(form, kind);
    // The question word stands alone and counts as one.
    P = 0;
    SilenceAskedTimeVerb(group);
    // combien de, before the thing whose number is asked; a mass noun is
    // asked its quantity, not counted: "combien d'eau", never "d'eaux".
    CONCEPT* numberResult = memory->GetAccessConcept(AX_numberResult);
    if (node == CountedEnd() || (numberResult && CONCEPT::IsA(kind, numberResult))) {
        W = 0;
        if (ASSOCIATION* de = ChooseDeterminerForm(this, Grammar(memory, GX_countlessArticle), noun, 0))
            group->AddWord(de, Grammar(memory, GX_countlessArticle));
        P = noun && IsMassNoun(noun) ? 0 : 1;
    }
}

void GENERATED_SENTENCE::SilenceAskedTimeVerb(GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    // Asking the target: the verb of a result or a time is the question
    // word's own (pourquoi, quand, quel jour), unless the subject is a said
    // clause.
    if (memory && group == pTargetGroup && pVerbGroup) {
        CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
        const bool saidClause = subject && (subject->conceptFlags & kConceptAction) && IsMeantBySentence(subject);
        const float truth = pRelation ? pRelation->data.fTruth : 1.0f;
        CONCEPT* verb = pVerbGroup->pConcept;
        if (!saidClause && verb &&
            (IsAByTruth(verb, memory->GetAccessConcept(AX_resultAction), truth) ||
             IsAByTruth(verb, memory->GetAccessConcept(AX_timePosAction), truth)))
            pVerbGroup->aWords.count = 0;
    }
}

bool GENERATED_SENTENCE::IsThingNoPlace(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* placeClass = memory ? memory->FindConceptByName("Place") : nullptr;
    return placeClass && !IsKindOf(node, placeClass) && IsKindOf(node, memory->FindConceptByName("thing"));
}

CONCEPT* GENERATED_SENTENCE::GetWhKind(RELATION* relation, CONCEPT* placeholder)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !relation || !placeholder)
        return nullptr;
    const int32_t i = GetEndIndex(this, placeholder, relation);
    const float truth = relation->data.fTruth;
    CONCEPT* link = EndConcept(relation, 1);
    const auto linkIs = [&](CONCEPT* cls) { return link && cls && IsAByTruth(link, cls, truth); };
    CONCEPT* place = Grammar(memory, GX_whPlace);
    if (i == 1)
        return Grammar(memory, GX_whWay);
    if (relation == pRelation && placeholder == CountedEnd())
        return memory->GetAccessConcept(AX_whNumber);
    // Where one is and where one goes are both asked by o\xF9; what a motion
    // moves or uses by its own kind ("Quelle voiture conduit Paul ?").
    const bool placing = (linkIs(memory->GetAccessConcept(AX_geoPosAction)) || linkIs(Grammar(memory, GX_moveAction))) &&
                         !IsThingNoPlace(placeholder);
    if (!placing && !FitsWhKind(place, placeholder)) {
        if (!linkIs(memory->GetAccessConcept(AX_timePosAction))) {
            if (linkIs(memory->GetAccessConcept(AX_resultAction)) && i == 0)
                return memory->GetAccessConcept(AX_whGoal);
        } else if (i == 2) {
            // A time of a narrower class (a day) is asked with quel.
            CONCEPT* time = Grammar(memory, GX_whTime);
            return FitsWhKind(time, placeholder) ? time : nullptr;
        }
    } else if (i == 2) {
        // A place of a narrower class that a noun names (a station) is asked
        // by quel and that noun, after the preposition a statement gives it
        // ("\xC0 quelle gare vas-tu ?"): o\xF9 would ask for any place.
        CONCEPT* cls = placing && !FitsWhKind(place, placeholder) ? GetOwnClass(placeholder) : nullptr;
        return cls && GetWordFormOfConcept(cls, nullptr, bNoun, 1) ? nullptr : place;
    }
    for (CONCEPT* kind : {Grammar(memory, GX_whPerson), Grammar(memory, GX_whObject),
                          memory->GetAccessConcept(AX_whNumber)})
        if (FitsWhKind(kind, placeholder))
            return kind;
    return nullptr;
}

bool GENERATED_SENTENCE::FitsWhKind(CONCEPT* kind, CONCEPT* placeholder)
{
    MEMORY* memory = MemoryOf(this);
    if (!kind || !placeholder)
        return false;
    if (CONCEPT::IsA(placeholder, kind))
        return true;
    CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    // What a word group means becomes the target of its meaning relation:
    // that role is shared by every concept said once (the relative "qui"
    // makes whPerson one) and tells no kind.
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    CONCEPT* meant = mean ? CONCEPT::GetSubElement(mean, 2, 0) : nullptr;
    // The kind's own question concepts tell its class too (whatQuestion,
    // under whObject and thing, for a placeholder of a thing).
    RITER children(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kNounWalkLimit; ++step) {
        CONCEPT* child = CONCEPT::NextChildConcept(kind, &children);
        if (!child)
            break;
        if (child == placeholder)
            return true;
        RITER childParents(child, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (int32_t k = 0; k < kNounWalkLimit; ++k) {
            CONCEPT* parent = CONCEPT::NextParentConcept(child, &childParents);
            if (!parent)
                break;
            if (parent == kind || parent == whWord || (meant && parent == meant))
                continue;
            // A direct parent only: a placeholder of a narrower class (a cat)
            // is asked with quel.
            RITER own(placeholder, &RITER_FILTERS[1], &RITER_FILTERS[1]);
            for (int32_t j = 0; j < kNounWalkLimit; ++j) {
                CONCEPT* other = CONCEPT::NextParentConcept(placeholder, &own);
                if (!other)
                    break;
                if (other == parent)
                    return true;
            }
        }
    }
    RITER parents(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (int32_t step = 0; step < kNounWalkLimit; ++step) {
        CONCEPT* parent = CONCEPT::NextParentConcept(kind, &parents);
        if (!parent)
            break;
        if (parent == whWord || (meant && parent == meant))
            continue;
        RITER own(placeholder, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (int32_t k = 0; k < kNounWalkLimit; ++k) {
            CONCEPT* other = CONCEPT::NextParentConcept(placeholder, &own);
            if (!other)
                break;
            if (other == parent)
                return true;
        }
    }
    return false;
}
