// What a clause may grow by beyond its four role groups: the sub-clause of
// an end that is itself a relation (an infinitive or a "que" clause merged
// into the end's group), the relative clause with "qui" after the subject or
// the target, the target a time link introduces by its prepositions, a date
// said in its parts, the other relations of the verb's concept said as complements, and the short
// answer of a single group.
//
// Recursion ends on any memory content: every group made for a relation
// appends it to the relation chain that the sub-clauses share, a complement
// or a relative clause skips a relation already in the chain, and
// GenerateSentenceFromRel refuses (logged) a clause nested deeper than
// kSubClauseDepthLimit.
//
// A sub-clause is a sentence of its own (its utterance, its groups); its
// groups join this sentence's chain, or their words are copied into one of
// its groups, and each group's word-group meaning becomes a situation of
// this utterance so that the text assembly writes it.
//
// Index of this file:
// [SECTION] Small helpers
// [SECTION] Sub-clauses of a relation end
// [SECTION] Relative clauses
// [SECTION] Prepositional targets
// [SECTION] Dates
// [SECTION] Complements of the verb
// [SECTION] Short answers
#include "language/generation/generated_sentence.h"
#include "language/generation/dialog_chain.h"
#include "language/generation/generation_lookups.h"
#include "language/generation/number_words.h"
#include "language/generation/own_relations.h"
#include "language/generation/sentence_entry.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"

#include "core/log.h"
#include "memory/engine/relation_questions.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Small helpers
//-------------------------------------------------------------------------

// A concept flag of links: its relations are not said as complements.
constexpr uint32_t kLinkNotSaid = 0x1000;
// A concept flag of links: the link's clause follows after a comma, with
// no link word.
constexpr uint32_t kLinkAfterComma = 0x400;
// A concept flag of links: the complement names what is placed at the target.
constexpr uint32_t kLinkNamesPlaceOwner = 0x4000;
// The relation flag of the meaning relations of result groups.
constexpr uint32_t kResultMeaningFlag = 0x10;
// The groups walked in one chain at most (a chain that loops).
constexpr int32_t kExtensionGroupLimit = 4096;
// The utterances walked back at most.
constexpr int32_t kUtteranceWalkLimit = 4096;
// The text of a word with its comma: the word's 47 characters at most.
constexpr size_t kCommaWordSize = 48;

bool LinkCarries(const CONCEPT* link, uint32_t flag)
{
    return link && (link->conceptFlags & flag);
}

bool IsInheritanceRelation(const RELATION* relation)
{
    return LinkCarries(EndConcept(relation, 1), kConceptInheritanceLink);
}

GENERATED_WORD_GROUP* LastGroupOf(GENERATED_SENTENCE* sentence)
{
    GENERATED_WORD_GROUP* g = sentence->pFirstGroup;
    for (int32_t step = 0; g && g->pNext && step < kExtensionGroupLimit; ++step)
        g = g->pNext;
    return g;
}

// Inserts the group after the last group (it becomes the first of an
// empty chain).
void AppendGroup(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group)
{
    if (!group)
        return;
    if (GENERATED_WORD_GROUP* last = LastGroupOf(sentence); last && last != group)
        group->InsertAfter(last);
    else if (!last)
        sentence->pFirstGroup = group;
}

// Unlinks the group from its chain, whose first group is *first.
void UnlinkGroup(GENERATED_WORD_GROUP* group, GENERATED_WORD_GROUP** first)
{
    if (group->pPrev)
        group->pPrev->pNext = group->pNext;
    if (group->pNext)
        group->pNext->pPrev = group->pPrev;
    if (first && *first == group)
        *first = group->pNext;
    group->pPrev = group->pNext = nullptr;
}

// Some word of the group has a text.
bool HasWordText(const GENERATED_WORD_GROUP* group)
{
    for (int32_t i = 0; group && i < group->aWords.count; ++i)
        if (group->aWords[i] && group->aWords[i]->szText[0])
            return true;
    return false;
}

// The word's text followed by ",", bounded to the word's size.
void AppendCommaTo(GENERATED_WORD* word)
{
    if (!word)
        return;
    char text[kCommaWordSize + 1];
    std::snprintf(text, sizeof text, "%s%s", word->szText, ",");
    word->SetText(text);
}

// The comma step: the chain position moves past the chain, and the last
// word of the last group that has words takes a comma.
void CommaStep(GENERATED_SENTENCE* sentence)
{
    sentence->iChainPos = (sentence->paRelationChain ? sentence->paRelationChain->count : 0) + 1;
    for (GENERATED_WORD_GROUP* g = LastGroupOf(sentence); g; g = g->pPrev)
        if (g->aWords.count > 0) {
            AppendCommaTo(g->aWords[g->aWords.count - 1]);
            return;
        }
}

// The first form of a word W of <W, meanAction, concept> whose mask holds
// every bit; null when none.
ASSOCIATION* MeaningWordForm(CONCEPT* node, const WORD_FLAGS_t& bits)
{
    int32_t at = 0;
    while (CONCEPT* word = NextWordMeaning(node, &at))
        if (ASSOCIATION* form = ASSOCIATION::GetInterface(word);
            form && !WORD_FLAGS_t::MatchAll(form->Type, bits).IsEmpty())
            return form;
    return nullptr;
}

// The concept's first form with every bit: its own, the one it is reached
// through, else a word that means it.
ASSOCIATION* FirstFormWith(CONCEPT* node, const WORD_FLAGS_t& bits)
{
    if (ASSOCIATION* form = GetWordFormOfConcept(node, bits))
        return form;
    return MeaningWordForm(node, bits);
}

// The link's first form with every bit; a said relation's link is its own
// instance of the link class, whose words are the class's.
ASSOCIATION* LinkFormWith(CONCEPT* link, const WORD_FLAGS_t& bits)
{
    if (ASSOCIATION* form = FirstFormWith(link, bits))
        return form;
    CONCEPT* model = GetLinkModel(link);
    return model && model != link ? FirstFormWith(model, bits) : nullptr;
}

// The relations of the concept at the slot, taken before anything is
// written (the generation adds relations to the concepts it walks).
void OwnRelationsAt(CONCEPT* node, int32_t wantedSlot, DYN_ARRAY<RELATION*>* out, DYN_ARRAY<int32_t>* slots)
{
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        if (wantedSlot < 0 || slot == wantedSlot) {
            *out->Push() = r;
            if (slots)
                *slots->Push() = slot;
        }
        return false;
    });
}

// A word concept (no form of its own) that means the role with a meaning
// relation of its own and is a kind of the verb class and of the class.
bool RoleWordIsKindOf(CONCEPT* role, CONCEPT* verbClass, CONCEPT* cls, CONCEPT* mean)
{
    return role && verbClass && cls && FindOwnRelation(role, [&](RELATION* r, int32_t slot) {
               CONCEPT* w = EndConcept(r, 0);
               return slot == 2 && LinkIsA(r, mean) && w && !ASSOCIATION::GetInterface(w) &&
                      CONCEPT::IsA(w, verbClass) && CONCEPT::IsA(w, cls);
           }) != nullptr;
}

// The relation said as a statement in a sub-clause of the sentence (its
// chain shared); null when it says nothing or no verb (a short answer, "une
// pharmacie sur une route", is no clause to join to a sentence).
GENERATED_SENTENCE* SayStatementClause(GENERATED_SENTENCE* sentence, RELATION* said)
{
    MEMORY* memory = MemoryOf(sentence);
    GENERATED_SENTENCE* clause =
        memory ? GenerateSentenceFromRel(memory->GetGrammarConcept(GX_informAction), said, sentence->pSpeaker,
                                         sentence->pListener, nullptr, sentence->uCallerFlags | GF_SUB_CLAUSE,
                                         sentence->paRelationChain, nullptr)
               : nullptr;
    const bool saysVerb = clause && clause->pVerbGroup && clause->pVerbGroup->aWords.count > 0;
    // An end the clause lost (nothing said, no pronoun for it) leaves the
    // verb without what it was said of ("voulez-vous?" of a wish whose
    // wanted action says nothing).
    const bool lostTarget = saysVerb && EndConcept(said, 2) && clause->pTargetGroup &&
                            clause->pTargetGroup->aWords.count == 0 && !clause->bTargetPlaced;
    return saysVerb && !lostTarget && clause != sentence && clause->pFirstGroup ? clause : nullptr;
}

// The group of a complement said by a sub-clause, appended with its link
// word (a comma after the last word without one). The group comes first:
// its relation joins the chain before the clause is said, so that the
// clause does not say it again; a clause that says nothing leaves no group,
// link word or comma behind (null).
GENERATED_WORD_GROUP* StartClauseGroup(GENERATED_SENTENCE* sentence, RELATION* relation, CONCEPT* node,
                                       RELATION* said, ASSOCIATION* linkWord, GENERATED_SENTENCE** clause)
{
    GENERATED_WORD_GROUP* group = sentence->CreateConceptGroup(relation, node, 0);
    *clause = group ? SayStatementClause(sentence, said) : nullptr;
    if (!*clause)
        return nullptr;
    if (linkWord)
        group->AddWord(linkWord, EndConcept(relation, 1));
    else
        CommaStep(sentence);
    AppendGroup(sentence, group);
    return group;
}

// The group of a short answer for the concept: the first group with the
// flag, else appended; its head word set and its words emptied.
GENERATED_WORD_GROUP* StartAnswerGroup(GENERATED_SENTENCE* sentence, RELATION* relation, CONCEPT* node,
                                       int32_t firstGroup)
{
    GENERATED_WORD_GROUP* group = sentence->CreateConceptGroup(relation, node, 0);
    if (!group)
        return nullptr;
    if (firstGroup)
        sentence->pFirstGroup = group;
    else
        AppendGroup(sentence, group);
    sentence->SetGroupHeadWord(group, node);
    group->aWords.count = 0;
    return group;
}

// The preposition the verb governs before an infinitive of its own
// ("proposer de", "apprendre \xE0"): the word the verb, or the nearest class it
// is a kind of, steps to through infinitivePreposition; null for a verb
// that takes the infinitive bare.
ASSOCIATION* InfinitivePreposition(MEMORY* memory, CONCEPT* verb)
{
    CONCEPT* step = memory && verb ? memory->FindConceptByName("infinitivePreposition") : nullptr;
    if (!step)
        return nullptr;
    CONCEPT* at = verb;
    constexpr int32_t kClassDepth = 8;
    for (int32_t depth = 0; at && depth < kClassDepth; ++depth, at = CONCEPT::GetEffectiveParent(at)) {
        RELATION* governed = FindOwnRelation(at, [&](RELATION* r, int32_t slot) {
            return slot == 0 && LinkIsA(r, step) && r->data.fTruth > 0.0f &&
                   ASSOCIATION::GetInterface(EndConcept(r, 2));
        });
        if (governed)
            return ASSOCIATION::GetInterface(EndConcept(governed, 2));
    }
    return nullptr;
}

} // namespace

ASSOCIATION* GENERATED_SENTENCE::GovernedPreposition(CONCEPT* verb)
{
    return InfinitivePreposition(MemoryOf(this), verb);
}

//-------------------------------------------------------------------------
// [SECTION] Sub-clauses of a relation end
//-------------------------------------------------------------------------

GENERATED_SENTENCE* GENERATED_SENTENCE::RealiseClauseEnd(INTERFACEABLE* end, GENERATED_WORD_GROUP* group,
                                                         RELATION* relation)
{
    CONCEPT* node = CONCEPT::Cast(end);
    RELATION* said = node ? RELATION::GetInterface(node) : nullptr;
    MEMORY* memory = MemoryOf(this);
    if (!said || !group || !memory)
        return nullptr;
    // A relation an earlier sentence said is merged from that sentence.
    GENERATED_SENTENCE* clause = nullptr;
    CONCEPT* sentenceClass = memory->GetAccessConcept(AX_sentence);
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        CONCEPT* w = EndConcept(r, 0);
        if (slot != 2 || !LinkIsA(r, mean) || !w || !sentenceClass || !CONCEPT::IsA(w, sentenceClass))
            return false;
        clause = GENERATED_SENTENCE::GetInterface(w);
        return clause != nullptr && clause != this;
    });
    if (!clause)
        clause = GenerateSentenceFromRel(pSpeechAct, said, pSpeaker, pListener, nullptr,
                                         uCallerFlags | GF_SUB_CLAUSE | GF_CLAUSE_END, paRelationChain, nullptr);
    // A clause that says nothing (no kind of sentence for its speech act)
    // leaves the end to its head word.
    if (!clause || clause == this || !clause->pFirstGroup || !clause->szText[0])
        return nullptr;
    EmbedClause(end, clause, group, said, relation);
    return clause;
}

void GENERATED_SENTENCE::EmbedClause(INTERFACEABLE* end, GENERATED_SENTENCE* clause, GENERATED_WORD_GROUP* group,
                                     RELATION* clauseRelation, RELATION* relation, bool finite)
{
    MEMORY* memory = MemoryOf(this);
    RELATION* c = RELATION::GetInterface(CONCEPT::Cast(end));
    if (!memory || !c || !clause || !group)
        return;
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    CONCEPT* clauseSubject = EndConcept(c, 0);
    CONCEPT* clauseTarget = EndConcept(c, 2);
    // After a conjunction the clause is finite whatever its subject
    // ("Pierre mange donc il voit", never "donc voir").
    // A kind of action is done by whoever the sentence is about ("je
    // continue \xE0 conduire", not "\xE0 conduisent").
    const bool sameSubject =
        !finite && subject && (subject == clauseSubject || IsActionKindDefinition(CONCEPT::Cast(end)));
    const bool participantTarget = clauseTarget && (clauseTarget == pSpeaker || clauseTarget == pListener);

    if (pRelation && pRelation->data.fTruth == 0.0f)
        MoveWhGroupToFront(clause, clauseRelation);
    AddRoleMarker(group, pRelation);
    // An infinitive that no role marker or link word introduces takes the
    // preposition its verb governs ("je vous propose de garer"); one that
    // has its own keeps it alone ("pour acheter", never "pour d'acheter").
    bool marked = false;
    for (const GENERATED_WORD* written : group->aWords)
        marked = marked || (written && FormHas(written->pWordForm, bPrep));

    // The words of the verb's role for this end tell the clause's form: an
    // infinitive for the same subject, the subjunctive for another one.
    // (An infinitive is never written for another subject: "je veux que
    // tu manges" would become "je veux manger".)
    bool infinitive = false;
    WORD_FLAGS_t mood;
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    const int32_t index = GetEndIndex(this, group->pConcept, relation ? relation : pRelation);
    CONCEPT* role = verb && index >= 0 ? CONCEPT::GetSubElement(GetLinkModel(verb), index, 0) : nullptr;
    CONCEPT* verbClass = memory->GetGrammarConcept(GX_verb);
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* infinitiveClass = memory->GetGrammarConcept(GX_infinitiveVerb);
    CONCEPT* subjunctiveClass = memory->GetGrammarConcept(GX_subjunctive);
    if (role && verbClass) {
        DYN_ARRAY<RELATION*> meanings;
        DYN_ARRAY<int32_t> slots;
        OwnRelationsAt(role, 2, &meanings, &slots);
        for (int32_t i = 0; i < meanings.count; ++i) {
            CONCEPT* w = EndConcept(meanings[i], 0);
            if (!LinkIsA(meanings[i], mean) || !w || ASSOCIATION::GetInterface(w) || !CONCEPT::IsA(w, verbClass))
                continue;
            if (!infinitive && sameSubject && infinitiveClass && CONCEPT::IsA(w, infinitiveClass)) {
                if (ASSOCIATION* preposition = marked ? nullptr : InfinitivePreposition(memory, verb))
                    group->AddWord(preposition, nullptr);
                AddInfinitiveClause(group, clause->pVerbGroup, end, participantTarget ? 1 : 0);
                infinitive = true;
            } else if (!sameSubject && subjunctiveClass && CONCEPT::IsA(w, subjunctiveClass)) {
                mood = mood.Or(clause->maskSubject).Or(bPresentSub);
            }
        }
    }
    if (!infinitive && sameSubject) {
        if (ASSOCIATION* preposition = marked ? nullptr : InfinitivePreposition(memory, verb))
            group->AddWord(preposition, nullptr);
        AddInfinitiveClause(group, clause->pVerbGroup, end, participantTarget ? 1 : 0);
        infinitive = true;
    }
    const int32_t clauseStart = group->aWords.count;
    GENERATED_WORD_GROUP* before = group->pPrev;
    MergeClauseGroups(end, clause, infinitive ? 1 : 0, sameSubject ? 1 : 0, group, mood);
    // A finite clause about an asked place or time is an indirect question
    // opened by its question word: "vous me dites o\xF9 je dois aller". A
    // clause whose asked group the merge put before it is opened already
    // (its question word once, never "o\xF9 o\xF9").
    const bool opened = group->pPrev != before && group->pPrev && group->pPrev->bQuestioned;
    CONCEPT* asked = nullptr;
    if (!infinitive && !opened && group->aWords.count > clauseStart)
        if (ASSOCIATION* opening = IndirectQuestionWord(c, &asked)) {
            GENERATED_WORD* word = group->AddWord(opening, asked);
            for (int32_t i = group->aWords.count - 1; word && i > clauseStart; --i)
                group->aWords[i] = group->aWords[i - 1];
            if (word)
                group->aWords[clauseStart] = word;
        }
}

ASSOCIATION* GENERATED_SENTENCE::IndirectQuestionWord(RELATION* said, CONCEPT** asked)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !said)
        return nullptr;
    // The relation itself, then the relation its target stands for ("o\xF9
    // je dois aller": the place is asked of the going that is needed).
    RELATION* inner = RELATION::GetInterface(EndConcept(said, 2));
    for (RELATION* r : {said, inner}) {
        for (int32_t i = 0; r && i < 4; ++i) {
            CONCEPT* end = EndConcept(r, i);
            if (i == 1 || !end || !IsAskedConcept(end) || RELATION::GetInterface(end))
                continue;
            CONCEPT* kind = GetWhKind(r, end);
            const bool adverbial = kind && (kind == memory->GetGrammarConcept(GX_whPlace) ||
                                            kind == memory->GetGrammarConcept(GX_whTime));
            if (ASSOCIATION* form = adverbial ? QuestionWordForm(kind, bAdverb) : nullptr) {
                if (asked)
                    *asked = kind;
                return form;
            }
        }
    }
    return nullptr;
}

void GENERATED_SENTENCE::MoveWhGroupToFront(GENERATED_SENTENCE* clause, RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    if (!clause || !relation || !whWord)
        return;
    int32_t set = 0;
    for (int32_t i = 0; i < 4; ++i)
        set += relation->data.End(i) != nullptr;
    CONCEPT* asked = nullptr;
    for (int32_t i = 0; i < set; ++i)
        if (CONCEPT* e = EndConcept(relation, i); e && CONCEPT::IsA(e, whWord))
            asked = e;
    if (!asked)
        return;
    GENERATED_WORD_GROUP* found = nullptr;
    for (GENERATED_WORD_GROUP* g :
         {clause->pSubjectGroup, clause->pVerbGroup, clause->pTargetGroup, clause->pFourthGroup})
        if (g && g->pConcept == asked)
            found = g;
    if (!found)
        return;
    UnlinkGroup(found, &clause->pFirstGroup);
    found->LinkBetween(nullptr, pFirstGroup);
    pFirstGroup = found;
    CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR);
    if (RELATION* meaning = QuerySubject(nominal, memory->GetAccessConcept(AX_meanAction), asked, nullptr, 0))
        if (CONCEPT* face = GetOrCreateRelationConcept(meaning, nullptr); face && pUtterance)
            AddSituation(pUtterance, face, 1.0f, 0);
    AddMeaningSituations(asked);
}

void GENERATED_SENTENCE::AddInfinitiveClause(GENERATED_WORD_GROUP* group, GENERATED_WORD_GROUP* verbGroup,
                                             INTERFACEABLE* end, int32_t participantTarget)
{
    MEMORY* memory = MemoryOf(this);
    RELATION* c = RELATION::GetInterface(CONCEPT::Cast(end));
    if (!memory || !group || !c)
        return;
    // The words before the verb (the first word of a negation).
    if (verbGroup)
        for (int32_t i = 0; i < verbGroup->aWords.count; ++i) {
            GENERATED_WORD* word = verbGroup->aWords[i];
            if (FormHas(word->pWordForm, bVerb))
                break;
            group->AddWordCopy(word);
        }
    CONCEPT* link = EndConcept(c, 1);
    CONCEPT* locution = nullptr;
    CONCEPT* infinitive = FindVerb(&locution, WORD_FLAGS_t{}, link);
    ASSOCIATION* form = infinitive ? ASSOCIATION::GetInterface(infinitive) : nullptr;
    if (!form)
        return;
    if (participantTarget && !locution)
        AddPreVerbPronouns(memory->GetGrammarConcept(GX_personalArticle), group, infinitive);
    group->AddWord(form, link);
    if (locution)
        AddLocutionTail(infinitive, locution, group);
}

void GENERATED_SENTENCE::MergeClauseGroups(INTERFACEABLE* end, GENERATED_SENTENCE* clause, int32_t infinitive,
                                           int32_t sameSubject, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mood)
{
    MEMORY* memory = MemoryOf(this);
    RELATION* c = RELATION::GetInterface(CONCEPT::Cast(end));
    if (!memory || !clause || !group)
        return;
    CONCEPT* node = CONCEPT::Cast(end);
    CONCEPT* subject = pSubjectGroup ? pSubjectGroup->pConcept : nullptr;
    RELATION* subjectFace = subject ? RELATION::GetInterface(subject) : nullptr;
    CONCEPT* follow = memory->GetAccessConcept(AX_followAction);
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    CONCEPT* clauseVerb = clause->pVerbGroup ? clause->pVerbGroup->pConcept : nullptr;
    const bool sameModel = subject && clauseVerb &&
                           CONCEPT::GetModelIfInstance(subject) == CONCEPT::GetModelIfInstance(clauseVerb);
    bool verbPending = true;
    bool subjectPending = true;
    GENERATED_WORD_GROUP* p = clause->pFirstGroup;
    for (int32_t step = 0; p && step < kExtensionGroupLimit; ++step) {
        GENERATED_WORD_GROUP* next = p->pNext;
        if (!mood.IsEmpty() && p->uRole == GR_ACTION && verbPending) {
            // The verb in the mood asked, the other words as they are.
            bool replaced = false;
            for (int32_t i = 0; i < p->aWords.count; ++i) {
                GENERATED_WORD* word = p->aWords[i];
                if (!replaced && FormHas(word->pWordForm, bVerb)) {
                    CONCEPT* locution = nullptr;
                    if (CONCEPT* inf = FindVerb(&locution, WORD_FLAGS_t{}, EndConcept(c, 1)))
                        ConjugateMainVerb(inf, group, mood);
                    replaced = true;
                } else {
                    group->AddWordCopy(word);
                }
            }
            verbPending = false;
        } else if (p->bQuestioned && p->uRole != GR_SUBJECT) {
            UnlinkGroup(p, &clause->pFirstGroup);
            p->InsertBefore(group);
            if (pFirstGroup == group)
                pFirstGroup = p;
            AddMeaningSituations(p->pConcept);
        } else if ((infinitive || sameSubject) &&
                   ((p->uRole == GR_SUBJECT && subjectPending) || (p->uRole == GR_ACTION && p->pConcept == node))) {
            if (p->uRole == GR_SUBJECT)
                subjectPending = false;
        } else {
            // "puis il ...": a following action of the subject's own
            // relation names its subject again by a pronoun.
            if (subjectFace && group->uRole != GR_SUBJECT && p->uRole == GR_SUBJECT &&
                p->pConcept == EndConcept(subjectFace, 0) && verb && follow && CONCEPT::IsA(verb, follow) &&
                !infinitive) {
                if (ASSOCIATION* pronoun =
                        FindGrammarForm(memory->GetGrammarConcept(GX_pronoun), bPronoun.Or(bPers3)))
                    group->AddWord(pronoun, p->pConcept);
                p = next;
                if (!p)
                    break;
                next = p->pNext;
            }
            const bool skipped =
                group->uRole != GR_SUBJECT && sameModel && (p->uRole == GR_SUBJECT || p->uRole == GR_ACTION);
            if (!skipped)
                for (int32_t i = 0; i < p->aWords.count; ++i)
                    group->AddWordCopy(p->aWords[i]);
        }
        p = next;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Relative clauses
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::AddRelativeClause(GENERATED_WORD_GROUP* group)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* node = group ? group->pConcept : nullptr;
    if (!memory || !node)
        return;
    // 1. The strongest relation of the concept as subject (the first of
    // equals; a power of -1 or less never). Inheritance relations and the
    // relations being said are no relative clause: "Pierre, qui mange une
    // pomme, mange une pomme" is never written.
    RELATION* best = nullptr;
    float bestPower = -1.0f;
    FindOwnRelation(node, [&](RELATION* r, int32_t slot) {
        if (slot != 0 || IsInheritanceRelation(r) || r == pRelation || IsInRelationChain(r))
            return false;
        const float power = INTERFACEABLE::GetWeight(r);
        if (power > bestPower) {
            best = r;
            bestPower = power;
        }
        return false;
    });
    if (!best)
        return;
    // 2. The anchor.
    GENERATED_WORD_GROUP* anchor = (uGenFlags & GF_RELATIVE_ON_SUBJECT)   ? pSubjectGroup
                                   : (uGenFlags & GF_RELATIVE_ON_TARGET) ? pTargetGroup
                                                                          : nullptr;
    if (!anchor)
        return;
    GENERATED_WORD_GROUP* after = anchor->pNext;
    // 3. The clause, sharing the chain.
    GENERATED_SENTENCE* clause = GenerateSentenceFromRel(pSpeechAct, best, pSpeaker, pListener, nullptr, GF_SUB_CLAUSE,
                                                         paRelationChain, nullptr);
    // A clause that says nothing from its verb on is left out: ", qui" alone
    // would end the group ("La pharmacie, qui.").
    if (!clause || clause == this || !clause->pVerbGroup || !clause->szText[0] || !HasWordText(clause->pVerbGroup))
        return;
    // 4. ", qui".
    CONCEPT* who = memory->GetGrammarConcept(GX_whPerson);
    // The word of whPerson: its own, else the pronoun that asks for a person
    // ("qui" means the placeholder whoQuestion, a child of whPerson).
    ASSOCIATION* whoForm = who ? FirstFormWith(who, WORD_FLAGS_t{}) : nullptr;
    if (!whoForm && who)
        whoForm = QuestionWordForm(who, bPronoun);
    GENERATED_WORD_GROUP* n = whoForm ? GENERATED_WORD_GROUP::Create(memory) : nullptr;
    if (!n)
        return;
    n->uRole = GR_SUBJECT;
    n->pConcept = who;
    if (GENERATED_WORD* word = n->AddWord(whoForm, who)) {
        // The word keeps 47 characters of it.
        char text[GENERATED_WORD::kTextMax + 3];
        std::snprintf(text, sizeof text, "%s%s", ", ", whoForm->szText);
        word->SetText(text);
    }
    n->InsertAfter(anchor);
    if (CONCEPT* nominal = memory->GetAccessConcept(AX_nominalGR))
        if (CONCEPT* groupConcept = memory->CreateConcept(nominal, nullptr, 0, 1.0f))
            if (RELATION* meaning = AddMeaning(groupConcept, who, 0))
                GetOrCreateRelationConcept(meaning, nullptr);
    AddMeaningSituations(who);
    // 5. The clause from its verb on, closed by a comma.
    GENERATED_WORD_GROUP* last = clause->pVerbGroup;
    AddMeaningSituations(last->pConcept);
    for (int32_t step = 0; last->pNext && last->pNext->aWords.count > 0 && step < kExtensionGroupLimit; ++step) {
        last = last->pNext;
        AddMeaningSituations(last->pConcept);
    }
    if (last->aWords.count > 0)
        AppendCommaTo(last->aWords[last->aWords.count - 1]);
    // 6. Linked in: Y, n, the clause, what followed Y.
    GENERATED_WORD_GROUP* rest = last->pNext;
    if (rest)
        rest->pPrev = nullptr;
    n->pNext = clause->pVerbGroup;
    clause->pVerbGroup->pPrev = n;
    last->pNext = after;
    if (after)
        after->pPrev = last;
}

//-------------------------------------------------------------------------
// [SECTION] Prepositional targets
//-------------------------------------------------------------------------

void GENERATED_SENTENCE::AddPrepositionalTarget(RELATION* relation, GENERATED_WORD_GROUP* group)
{
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* target = EndConcept(relation, 2);
    if (!link || !group)
        return;
    int32_t at = 0;
    CONCEPT* model = IsMeantByWord(link) ? link : GetLinkModel(link);
    while (CONCEPT* word = NextWordMeaning(model, &at)) {
        ASSOCIATION* preposition = ASSOCIATION::GetInterface(word);
        if (!FormHas(preposition, bPrep))
            continue;
        group->AddWord(preposition, link);
        AddNumberWord(target, group);
        if (ASSOCIATION* form = target ? MeaningWordForm(target, WORD_FLAGS_t{}) : nullptr)
            group->AddWord(form, target);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Dates
//-------------------------------------------------------------------------

namespace {

// A date is a chain <day, timePosAction, month>, <month, timePosAction,
// year>...: the walk stops at its first repeat or after this many parts.
constexpr int32_t kDatePartLimit = 8;

// The word the date model ("dateGR") writes before a date: its element is
// the member that has no word form of its own, and the word is the member
// that element leads to through <element, followAction, word>. Null when
// the model holds no such pair.
ASSOCIATION* DateModelWord(MEMORY* memory)
{
    CONCEPT* model = memory ? memory->GetGrammarConcept(GX_dateGR) : nullptr;
    CONCEPT* groupAction = memory ? memory->GetAccessConcept(AX_groupAction) : nullptr;
    CONCEPT* follow = memory ? memory->GetAccessConcept(AX_followAction) : nullptr;
    if (!model || !groupAction || !follow)
        return nullptr;
    ASSOCIATION* word = nullptr;
    FindOwnRelation(model, [&](RELATION* g, int32_t slot) {
        CONCEPT* element = EndConcept(g, 2);
        if (slot != 0 || !LinkIsA(g, groupAction) || !element || ASSOCIATION::GetInterface(element))
            return false;
        RELATION* step = FindOwnRelation(element, [&](RELATION* r, int32_t at) {
            CONCEPT* t = EndConcept(r, 2);
            return at == 0 && LinkIsA(r, follow) && t && t != element && ASSOCIATION::GetInterface(t) &&
                   IsMemberOf(t, model);
        });
        word = step ? ASSOCIATION::GetInterface(EndConcept(step, 2)) : nullptr;
        return word != nullptr;
    });
    return word;
}

} // namespace

GENERATED_WORD_GROUP* GENERATED_SENTENCE::AddDateGroup(RELATION* relation)
{
    CONCEPT* date = EndConcept(relation, 2);
    if (!date)
        return nullptr;
    GENERATED_WORD_GROUP* group = CreateConceptGroup(relation, date, 0);
    if (!group)
        return nullptr;
    GENERATED_WORD_GROUP* last = pFirstGroup;
    while (last && last->pNext)
        last = last->pNext;
    group->LinkBetween(last, nullptr);
    if (!pFirstGroup)
        pFirstGroup = group;

    CONCEPT* seen[kDatePartLimit];
    int32_t count = 0;
    bool first = true;
    for (CONCEPT* part = date; part && count < kDatePartLimit;) {
        seen[count++] = part;
        if (IsDatePart(part)) {
            AddDatePart(part, group, first);
            first = false;
        }
        CONCEPT::SEARCH_RESULT found{};
        CONCEPT* next = CONCEPT::GetTimePos(part, &found, nullptr)->entry->relation ? CONCEPT::Cast(found.element)
                                                                                    : nullptr;
        for (int32_t i = 0; i < count && next; ++i)
            if (seen[i] == next)
                next = nullptr;
        part = next;
    }
    return group;
}

void GENERATED_SENTENCE::AddDatePart(CONCEPT* part, GENERATED_WORD_GROUP* group, bool first)
{
    MEMORY* memory = MemoryOf(part);
    if (!memory || !group)
        return;
    if (first)
        if (ASSOCIATION* word = DateModelWord(memory))
            group->AddWord(word, part);
    CONCEPT* year = memory->GetAccessConcept(AX_year);
    if (!(year && CONCEPT::IsA(part, year)))
        if (ASSOCIATION* form = FirstFormWith(part, WORD_FLAGS_t{}))
            group->AddWord(form, part);
    AddNumberWord(part, group);
}

//-------------------------------------------------------------------------
// [SECTION] Complements of the verb
//-------------------------------------------------------------------------

namespace {

// An hour named by the word of every hour ("heure") by its count: "\xE0",
// the count in words agreeing with the noun, the noun in the plural above
// one ("\xE0 une heure", "\xE0 vingt et une heures"); false (nothing added)
// for an hour without a count, which names no time.
bool AddCountedHour(MEMORY* memory, CONCEPT* target, ASSOCIATION* head, GENERATED_WORD_GROUP* group)
{
    const int32_t count = HourCountOf(memory, target);
    ASSOCIATION* preposition = HourPreposition(memory, target);
    char text[GENERATED_WORD::kTextMax + 1];
    if (count < 0 || !preposition || !WriteNumberInWords(count, FormHas(head, bGenderF), text, sizeof text))
        return false;
    group->AddWord(preposition, nullptr);
    if (GENERATED_WORD* number = group->AddEmptyWord())
        number->SetText(text);
    GENERATED_WORD* noun = group->AddWord(head, target);
    if (count > 1)
        GENERATED_SENTENCE::InflectWord(nullptr, head, noun, -1, bPers3P);
    return true;
}

// The time's noun after the word of that text ("en janvier", "ce soir");
// false (nothing added) when the lexicon lacks the word.
bool AddTimeAfterWord(MEMORY* memory, const char* text, ASSOCIATION* head, CONCEPT* target,
                      GENERATED_WORD_GROUP* group)
{
    CONCEPT* word = FindWordConcept(memory, text, 0, nullptr);
    ASSOCIATION* before = word ? ASSOCIATION::GetInterface(word) : nullptr;
    if (!before)
        return false;
    group->AddWord(before, nullptr);
    group->AddWord(head, target);
    return true;
}

// The words of a time said as the verb's complement, added to the group: a
// day's noun bare, a part of the day's or a span's after "ce" or "cette",
// an hour's after "\xE0" ("\xE0 midi", "\xE0 neuf heures"), a month's after
// "en" ("en janvier"); false (nothing added) for any other time or link.
bool AddTimeOfDay(MEMORY* memory, CONCEPT* link, CONCEPT* target, ASSOCIATION* head, GENERATED_WORD_GROUP* group)
{
    CONCEPT* timePos = memory->GetAccessConcept(AX_timePosAction);
    CONCEPT* day = memory->FindConceptByName("day");
    CONCEPT* dayPart = memory->FindConceptByName("dayPart");
    if (!timePos || !link || !target || !head || !CONCEPT::IsA(link, timePos) || !FormHas(head, bNoun))
        return false;
    if (day && CONCEPT::IsA(target, day)) {
        // A day no word narrower than its class names is one day among
        // others ("un jour"): the noun bare is no French.
        if (head == FirstFormWith(day, bNoun) && !IsAskedConcept(target))
            return AddTimeAfterWord(memory, "un", head, target, group);
        group->AddWord(head, target);
        return true;
    }
    // An hour said by its own word ("midi"), else by its count.
    CONCEPT* hour = memory->FindConceptByName("hour");
    if (hour && CONCEPT::IsA(target, hour) && !IsAskedConcept(target)) {
        if (head == FirstFormWith(hour, WORD_FLAGS_t{}))
            return AddCountedHour(memory, target, head, group);
        ASSOCIATION* preposition = HourPreposition(memory, target);
        if (!preposition)
            return false;
        group->AddWord(preposition, nullptr);
        group->AddWord(head, target);
        return true;
    }
    CONCEPT* month = memory->GetGrammarConcept(GX_month);
    if (month && CONCEPT::IsA(target, month) && !IsAskedConcept(target))
        return AddTimeAfterWord(memory, "en", head, target, group);
    // A part of the day, or a span that holds days (the week, the year):
    // the one the speaker is in ("ce soir", "cette ann\xE9e").
    CONCEPT* span = memory->FindConceptByName("spanOfDays");
    const bool current = (dayPart && CONCEPT::IsA(target, dayPart)) ||
                         (span && target != span && CONCEPT::IsA(target, span) && !IsAskedConcept(target));
    if (!current)
        return false;
    return AddTimeAfterWord(memory, FormHas(head, bGenderF) ? "cette" : "ce", head, target, group);
}

} // namespace


void GENERATED_SENTENCE::AddVerbComplements(CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* verb = pVerbGroup ? pVerbGroup->pConcept : nullptr;
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!verb || !mean)
        return;
    DYN_ARRAY<RELATION*> relations;
    DYN_ARRAY<int32_t> slots;
    OwnRelationsAt(verb, -1, &relations, &slots);
    for (int32_t i = 0; i < relations.count; ++i) {
        RELATION* r = relations[i];
        CONCEPT* link = EndConcept(r, 1);
        if (!link || LinkCarries(link, kLinkNotSaid) || IsInheritanceRelation(r) || r == pRelation ||
            IsInRelationChain(r) || LinkIsA(r, mean))
            continue;
        if (slots[i] == 0) {
            if (ConceptIsAction(EndConcept(r, 2)))
                AddActionComplement(r);
            else
                AddComplement(r);
        } else if (slots[i] == 2) {
            AddIncomingComplement(r, utterance);
        }
    }
}

void GENERATED_SENTENCE::AddComplement(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* target = EndConcept(relation, 2);
    if (!memory || !link || !target)
        return;
    // 1. A position may be said as a short answer (appended when made).
    if (LinkIsA(relation, memory->GetAccessConcept(AX_positionAction)))
        if (BuildShortAnswer(relation, 0))
            return;
    // 2. The link word: a person as the place after "chez".
    ASSOCIATION* linkWord = PersonPlacePreposition(memory, link, target, relation->data.fTruth);
    if (!linkWord)
        linkWord = ChoosePreposition(link, target);
    if (!linkWord)
        linkWord = LinkFormWith(link, bConjunction);
    if (!linkWord)
        linkWord = LinkFormWith(link, WORD_FLAGS_t{});
    // 3. The complement's concept and group.
    const bool participant = target == pSpeaker || target == pListener;
    CONCEPT* x = participant ? link : target;
    // A dated day next to the speaker's is said by its own word ("hier"):
    // its date alone has none.
    if (CONCEPT* near = participant ? nullptr : DayFromToday(x))
        x = near;
    if (LinkCarries(link, kLinkNamesPlaceOwner))
        x = FindPlaceOwner(x);
    GENERATED_WORD_GROUP* group = CreateConceptGroup(relation, x, 0);
    if (!group)
        return;
    if (participant) {
        // 4. A participant: the link's preposition and its pronoun.
        RealiseComplement(relation, group, true, nullptr);
        AppendGroup(this, group);
    } else {
        // 5. A thing: the link word, then its noun group; an adverb alone.
        CONCEPT* wordClass = memory->GetAccessConcept(AX_word);
        ASSOCIATION* head = nullptr;
        if (wordClass && CONCEPT::IsA(x, wordClass))
            head = ASSOCIATION::GetInterface(x);
        if (head) {
            group->AddHeadWord(head, x);
        } else {
            // The verb of the link said, else the words of the concept (an
            // instance no word means by its class's).
            SetGroupHeadWord(group, x);
            head = group->pHeadWord ? group->pHeadWord->pWordForm : nullptr;
        }
        if (!head)
            return;
        group->aWords.count = 0;
        const bool adverb = FormHas(head, bAdverb);
        // A day or a part of the day is the verb's time by itself: the day
        // bare ("lundi"), the part of the day with its demonstrative ("ce
        // soir", "cette nuit").
        if (!adverb && !linkWord && AddTimeOfDay(memory, link, target, head, group)) {
            AppendGroup(this, group);
            group->RecordWordOrder();
            return;
        }
        // A noun group needs a word to tie it to the verb: without one it
        // would follow the clause bare ("Je m'excuse, une route.").
        if (!adverb && !linkWord)
            return;
        if (adverb) {
            group->AddWord(head, target);
        } else {
            if (linkWord)
                group->AddWord(linkWord, link);
            WORD_FLAGS_t fresh;
            RealiseNominalModel(group, &fresh);
        }
        AppendGroup(this, group);
    }
    // 6. What the target is said to do or be.
    if ((uGenFlags & GF_DESCRIPTION) && !participant)
        AddConceptRelations(relation, target, pUtterance);
    // 7.
    group->RecordWordOrder();
}

void GENERATED_SENTENCE::AddActionComplement(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* target = EndConcept(relation, 2);
    RELATION* said = target ? RELATION::GetInterface(target) : nullptr;
    if (!memory || !link || !said)
        return;
    // 1. The link word, or a comma.
    const bool comma = LinkCarries(link, kLinkAfterComma);
    ASSOCIATION* linkWord = nullptr;
    if (!comma) {
        linkWord = LinkFormWith(link, bConjunction);
        if (!linkWord)
            linkWord = ChoosePreposition(link, target);
        if (!linkWord)
            return;
    }
    // 2. The link's role for the target asks for an infinitive.
    const int32_t index = GetEndIndex(this, target, relation);
    CONCEPT* role = index >= 0 ? CONCEPT::GetSubElement(GetLinkModel(link), index, 0) : nullptr;
    bool infinitive = RoleWordIsKindOf(role, memory->GetGrammarConcept(GX_verb),
                                       memory->GetGrammarConcept(GX_infinitiveVerb),
                                       memory->GetAccessConcept(AX_meanAction));
    // 3.-4. The complement group with its link word, and the sub-clause.
    GENERATED_SENTENCE* clause = nullptr;
    GENERATED_WORD_GROUP* group = StartClauseGroup(this, relation, link, said, comma ? nullptr : linkWord, &clause);
    if (!group)
        return;
    // 5.-6. The same subject: the clause's subject goes, its verb is the
    // infinitive.
    if (EndConcept(said, 0) && EndConcept(said, 0) == EndConcept(pRelation, 0))
        infinitive = true;
    GENERATED_WORD_GROUP* last = nullptr;
    int32_t step = 0;
    for (GENERATED_WORD_GROUP* g = clause->pFirstGroup; g && step < kExtensionGroupLimit; g = g->pNext, ++step) {
        last = g;
        if (infinitive && g->uRole == GR_SUBJECT) {
            g->aWords.count = 0;
            continue;
        }
        if (infinitive && g->uRole == GR_ACTION) {
            ASSOCIATION* form = GetWordFormOfConcept(target, bVerb.Or(bInfinitive));
            if (!form) {
                CONCEPT* locution = nullptr;
                CONCEPT* verb = FindVerb(&locution, WORD_FLAGS_t{}, target);
                form = verb ? ASSOCIATION::GetInterface(verb) : nullptr;
            }
            if (form) {
                g->aWords.count = 0;
                g->AddWord(form, target);
            }
        }
        AddMeaningSituations(g->pConcept);
    }
    // 7. Spliced after the group.
    group->pNext = clause->pFirstGroup;
    clause->pFirstGroup->pPrev = group;
    if (last)
        last->pNext = nullptr;
    group->RecordWordOrder();
    // 8.
    if (uGenFlags & GF_DESCRIPTION)
        AddConceptRelations(said, EndConcept(said, 2), pUtterance);
}

bool GENERATED_SENTENCE::WasSaidBefore(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    if (!memory || !relation)
        return false;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* action = memory->GetAccessConcept(AX_Action);
    CONCEPT* u = GetLastUtterance(memory);
    if (u && u == pUtterance)
        u = GetPreviousUtterance(u);
    for (int32_t step = 0; u && step < kUtteranceWalkLimit; ++step, u = GetPreviousUtterance(u)) {
        CONCEPT* sentence = EndConcept(RELATION::GetInterface(u), 3);
        RELATION* meaning = FindOwnRelation(sentence, [&](RELATION* r, int32_t slot) {
            CONCEPT* x = EndConcept(r, 2);
            return slot == 0 && LinkIsA(r, mean) && x && action && CONCEPT::IsA(x, action);
        });
        if (meaning && RELATION::GetInterface(EndConcept(meaning, 2)) == relation)
            return true;
    }
    return false;
}

void GENERATED_SENTENCE::AddIncomingComplement(RELATION* relation, CONCEPT* utterance)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* cause = EndConcept(relation, 0);
    RELATION* said = cause ? RELATION::GetInterface(cause) : nullptr;
    if (!memory || !link || !cause)
        return;
    // 1. Said before: only its linking word, at the front.
    if (WasSaidBefore(said)) {
        ASSOCIATION* word = LinkFormWith(link, bConjunction);
        if (!word)
            word = LinkFormWith(link, bPrep);
        if (!word)
            return;
        GENERATED_WORD_GROUP* group = CreateConceptGroup(relation, cause, 0);
        if (!group)
            return;
        group->AddWord(word, link);
        group->LinkBetween(nullptr, pFirstGroup);
        pFirstGroup = group;
        return;
    }
    // 2. Otherwise a subordinate clause at the end.
    if (!said)
        return;
    ASSOCIATION* word = LinkFormWith(link, bPrep);
    const bool comma = LinkCarries(link, kLinkAfterComma);
    if (!comma && !word)
        word = LinkFormWith(link, bConjunction);
    if (!comma && !word)
        return;
    GENERATED_SENTENCE* clause = nullptr;
    GENERATED_WORD_GROUP* group = StartClauseGroup(this, relation, cause, said, comma ? nullptr : word, &clause);
    if (!group)
        return;
    AddRoleMarker(group, relation);
    EmbedClause(cause, clause, group, said, relation, !comma && !FormHas(word, bPrep));
    group->RecordWordOrder();
    if (uGenFlags & GF_DESCRIPTION)
        AddConceptRelations(said, EndConcept(said, 2), utterance);
}

void GENERATED_SENTENCE::AddConceptRelations(RELATION* relation, CONCEPT* node, CONCEPT* utterance)
{
    (void)relation;
    (void)utterance;
    MEMORY* memory = MemoryOf(this);
    if (!memory || !node)
        return;
    DYN_ARRAY<RELATION*> relations;
    OwnRelationsAt(node, 0, &relations, nullptr);
    for (int32_t i = 0; i < relations.count; ++i) {
        RELATION* q = relations[i];
        CONCEPT* link = EndConcept(q, 1);
        if (!link || IsInheritanceRelation(q) || IsInRelationChain(q))
            continue;
        GENERATED_WORD_GROUP* group = CreateConceptGroup(q, link, 0);
        if (!group)
            continue;
        AppendGroup(this, group);
        // The locution of the link, its infinitive left out: "qui est
        // rouge" keeps a conjugated verb, drops "être".
        if (CONCEPT* locution = FindMeaningLocution(link)) {
            bool verbMet = false;
            CONCEPT* element = FirstElementInOrder(locution);
            for (int32_t step = 0; element && step < kExtensionGroupLimit;
                 ++step, element = NextElementInOrder(element, locution)) {
                ASSOCIATION* form = ASSOCIATION::GetInterface(element);
                if (!form)
                    continue;
                if (!verbMet && FormHas(form, bVerb)) {
                    verbMet = true;
                    if (!WORD_FLAGS_t::MatchAll(form->Type, bVerb.Or(bInfinitive)).IsEmpty())
                        continue;
                }
                group->AddWord(form, nullptr);
            }
        }
        group->RecordWordOrder();
        CONCEPT* target = EndConcept(q, 2);
        if (target && !(pSpeaker && CONCEPT::IsA(target, pSpeaker)))
            AddLinkResultGroups(target);
    }
}

void GENERATED_SENTENCE::AddLinkResultGroups(CONCEPT* node)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* time = memory ? memory->GetAccessConcept(AX_timeAction) : nullptr;
    CONCEPT* nominal = memory ? memory->GetAccessConcept(AX_nominalGR) : nullptr;
    if (!memory || !node)
        return;
    DYN_ARRAY<RELATION*> relations;
    OwnRelationsAt(node, 0, &relations, nullptr);
    for (int32_t i = 0; i < relations.count; ++i) {
        RELATION* q = relations[i];
        CONCEPT* link = EndConcept(q, 1);
        if (!link || !(LinkCarries(link, kLinkNotSaid) || (time && CONCEPT::IsA(link, time))))
            continue;
        GENERATED_WORD_GROUP* group = GENERATED_WORD_GROUP::Create(memory);
        if (!group)
            continue;
        group->pConcept = node;
        if (ASSOCIATION* noun = FirstFormWith(node, bNoun))
            group->AddHeadWord(noun, node);
        group->aWords.count = 0;
        WORD_FLAGS_t fresh;
        RealiseNominalModel(group, &fresh);
        CONCEPT* result = CONCEPT::GetSubElement(GetLinkModel(link), 5, 0);
        if (ASSOCIATION* form = result ? FirstFormWith(result, WORD_FLAGS_t{}) : nullptr)
            group->AddWord(form, result);
        if (CONCEPT* groupConcept = nominal ? memory->CreateConcept(nominal, nullptr, 0, 1.0f) : nullptr)
            if (RELATION* meaning = AddMeaning(groupConcept, node, 0)) {
                meaning->data.flags |= kResultMeaningFlag;
                if (CONCEPT* face = GetOrCreateRelationConcept(meaning, nullptr); face && pUtterance)
                    AddSituation(pUtterance, face, 1.0f, 0);
            }
        AppendGroup(this, group);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Short answers
//-------------------------------------------------------------------------

GENERATED_WORD_GROUP* GENERATED_SENTENCE::BuildShortAnswer(RELATION* relation, int32_t firstGroup)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* subject = EndConcept(relation, 0);
    CONCEPT* link = EndConcept(relation, 1);
    CONCEPT* target = EndConcept(relation, 2);
    if (!memory || !relation || !link)
        return nullptr;
    // 1. A question answers nothing: asked again, it is asked whole
    // ("Pierre la mange ?", not "Pierre ?").
    if ((uGenFlags & GF_SUB_CLAUSE) || relation->data.fTruth == -1.0f || (uGenFlags & (GF_ATTRIBUTE_LINK | GF_STATE_OF_LINK | GF_NAME_GIVEN)) ||
        (uGenFlags & GF_QUESTION) || ConceptIsAction(subject) || ConceptIsAction(target))
        return nullptr;
    // 2. A place is answered only for where the speaker or the listener is.
    if (LinkIsA(relation, memory->GetAccessConcept(AX_geoPosAction))) {
        CONCEPT* owner = FindPlaceOwner(target);
        if (!owner || !((pSpeaker && CONCEPT::IsA(owner, pSpeaker)) || (pListener && CONCEPT::IsA(owner, pListener))))
            return nullptr;
    }
    // 3. The subject may answer a question about the link.
    bool subjectAnswers = LinkFormWith(link, bPrep) != nullptr;
    if (!subjectAnswers)
        if (RELATION* asked = GetPreviousUtteranceRelation(); asked && asked->data.fTruth == 0.0f)
            subjectAnswers = EndConcept(asked, 1) && CONCEPT::IsA(link, EndConcept(asked, 1));
    // 4. An adverb that means the link answers alone.
    if (LinkFormWith(link, bAdverb))
        return AddAdverbAnswerGroup(relation, firstGroup);
    // 5.
    if (subjectAnswers && subject && !bSubjectIsParticipant && !IsKnownConcept(subject)) {
        bAnswerMarker = 1;
        return AddSubjectAnswerGroup(relation, firstGroup);
    }
    return nullptr;
}

GENERATED_WORD_GROUP* GENERATED_SENTENCE::AddAdverbAnswerGroup(RELATION* relation, int32_t firstGroup)
{
    CONCEPT* link = EndConcept(relation, 1);
    GENERATED_WORD_GROUP* group = StartAnswerGroup(this, relation, link, firstGroup);
    if (!group)
        return nullptr;
    if (ASSOCIATION* adverb = LinkFormWith(link, bAdverb))
        group->AddWord(adverb, link);
    return group;
}

GENERATED_WORD_GROUP* GENERATED_SENTENCE::AddSubjectAnswerGroup(RELATION* relation, int32_t firstGroup)
{
    CONCEPT* subject = EndConcept(relation, 0);
    GENERATED_WORD_GROUP* group = StartAnswerGroup(this, relation, subject, firstGroup);
    if (!group)
        return nullptr;
    WORD_FLAGS_t mask = RealiseNounGroup(subject, group);
    // An instance no word means is said by its class's word, the head word.
    ASSOCIATION* noun = FirstFormWith(subject, WORD_FLAGS_t{});
    if (!noun && group->pHeadWord)
        noun = group->pHeadWord->pWordForm;
    RealiseWord(this, noun, subject, group, &mask);
    RealiseComplement(relation, group, false, nullptr);
    return group;
}

//-------------------------------------------------------------------------
// [SECTION] There being a thing ("il y a")
//-------------------------------------------------------------------------

namespace {

bool ThereStartsWith(const std::string& text, const char* head)
{
    return text.compare(0, std::strlen(head), head) == 0;
}

bool ThereVowel(char c)
{
    return std::strchr("aeiouyhAEIOUYH\xE0\xE2\xE9\xE8\xEA\xEE\xF4\xFB", c) != nullptr;
}

// The thing's group negated: the indefinite article becomes de ("pas de
// voiture", "pas d'arbre"); the partitive is de already.
std::string NegatedThing(const std::string& thing)
{
    for (const char* article : {"un ", "une ", "des "})
        if (ThereStartsWith(thing, article)) {
            const std::string rest = thing.substr(std::strlen(article));
            return (!rest.empty() && ThereVowel(rest[0]) ? "d'" : "de ") + rest;
        }
    return thing;
}

} // namespace

bool GENERATED_SENTENCE::SaysThereIs(RELATION* relation)
{
    MEMORY* memory = MemoryOf(this);
    CONCEPT* thing = EndConcept(relation, 0);
    CONCEPT* link = EndConcept(relation, 1);
    if (!memory || !thing || !link || (uGenFlags & GF_SUB_CLAUSE) || EndConcept(relation, 3))
        return false;
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* position = memory->GetAccessConcept(AX_positionAction);
    CONCEPT* existence = memory->GetAccessConcept(AX_contextualExistenceAction);
    // A said relation's link is an instance of it that inherits its truth.
    const float truth = relation->data.fTruth;
    const auto kindOf = [&](CONCEPT* cls) { return cls && (CONCEPT::IsA(link, cls) || IsAByTruth(link, cls, truth)); };
    const bool placed = kindOf(geoPos) || kindOf(position);
    if (kindOf(existence)) {
        if (EndConcept(relation, 2))
            return false;
    } else if (!placed || !EndConcept(relation, 2) || ConceptIsAction(EndConcept(relation, 2))) {
        return false;
    }
    // A link an adverb says answers alone ("Pr\xE8s.").
    if (LinkFormWith(link, bAdverb))
        return false;
    return IsNewToListener(thing);
}

bool GENERATED_SENTENCE::IsNewToListener(CONCEPT* thing)
{
    return thing && !IsSpeakerAndListener(thing) && thing != pSpeaker && thing != pListener &&
           !ConceptIsAction(thing) && !IsAskedConcept(thing) && !FirstFormWith(thing, bPropername) &&
           !IsIdentifiable(thing, nullptr, nullptr, nullptr);
}

bool GENERATED_SENTENCE::BuildThereIs(RELATION* relation)
{
    bThereIs = SaysThereIs(relation) && AddSubjectAnswerGroup(relation, 1) != nullptr;
    return bThereIs != 0;
}

void GENERATED_SENTENCE::WriteThereIs(RELATION* relation)
{
    if (!bThereIs || !relation || szText[0] == '\0')
        return;
    std::string thing(szText);
    // With no place, the thing's group ends the sentence: no blank before
    // the mark.
    while (thing.size() >= 2 && thing[thing.size() - 2] == ' ')
        thing.erase(thing.size() - 2, 1);
    // The thing's group follows: its first letter is no capital.
    if (thing[0] >= 'A' && thing[0] <= 'Z')
        thing[0] = static_cast<char>(thing[0] - 'A' + 'a');
    else if (thing[0] == '\xC9')
        thing[0] = '\xE9';
    const float truth = relation->data.fTruth;
    std::string said;
    if (truth == 0.0f)
        said = "Y a-t-il " + thing;
    else if (truth < 0.0f)
        said = "Il n'y a pas " + NegatedThing(thing);
    else
        said = "Il y a " + thing;
    if (said.size() > static_cast<size_t>(kTextMax))
        return;
    std::memcpy(szText, said.c_str(), said.size() + 1);
}
