// Model matching: the tries of a model, the link word and its clause, the
// slots of one order, the score, validity and the offer to the model's best.
//
// Index of this file:
// [SECTION] Link word and clause
// [SECTION] Tries
// [SECTION] Offer and validity
#include "language/understanding/model_matching.h"

#include "language/understanding/best_reading.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/slot_words.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cstring>

namespace TAL {

namespace {

bool IsA(INTERFACEABLE* child, INTERFACEABLE* parent)
{
    return CONCEPT::ElementIsA(child, parent);
}

bool IsAction(INTERFACEABLE* element)
{
    return (ConceptFlagsOf(element) & kConceptAction) != 0;
}

TRY_TRACE* TryAt(MODEL_TRACE* trace, int32_t index)
{
    return trace && index >= 0 && index < trace->tries.count ? &trace->tries[index] : nullptr;
}

int32_t OpenTry(CANDIDATE* c, MODEL_TRACE* trace, const ORDER_RECORD* order)
{
    if (!trace)
        return -1;
    int32_t index = trace->tries.count;
    TRY_TRACE* t = c->recognizer->context->PushTry(trace);
    t->source = c->source;
    t->order = order;
    t->model = c->model;
    t->linkRelationConcept = c->pattern.relation.L;
    return index;
}

void FailTry(CANDIDATE* c, MODEL_TRACE* trace, const ORDER_RECORD* order, INTERFACEABLE* failing, int32_t slot,
             int32_t index = -1)
{
    if (!trace)
        return;
    if (index < 0)
        index = OpenTry(c, trace, order);
    TRY_TRACE* t = TryAt(trace, index);
    t->failingConcept = failing;
    t->failingSlot = slot;
    t->time = 0;
    t->pattern = c->pattern;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Link word and clause
//-------------------------------------------------------------------------

namespace {

// The word stands for a place (its form means a geoPosAction) that the link
// word's relations do not aim at.
bool IsPlaceBoundary(RECOGNIZER* r, int32_t w, int32_t linkWord)
{
    CONCEPT* geo = r->memory->GetAccessConcept(AX_geoPosAction);
    const ELEMENT_INFO& element = r->elements[w];
    bool place = false;
    for (int32_t i = 0; i < element.meaningCount && !place; ++i) {
        RELATION* face = RELATION::GetInterface(element.meanings[i]);
        place = geo && ((face && IsA(face->data.L, geo)) || CONCEPT::IsA(element.meanings[i], geo));
    }
    if (!place || linkWord < 0)
        return place;
    const ELEMENT_INFO& link = r->elements[linkWord];
    for (int32_t i = 0; i < link.meaningCount; ++i) {
        RELATION* face = RELATION::GetInterface(link.meanings[i]);
        for (int32_t j = 0; face && j < element.meaningCount; ++j)
            if (face->data.T == element.meanings[j])
                return false;
    }
    return true;
}

// The pronoun right before the link word is its reflexive object: se (s'),
// or me, te, nous, vous of the verb's own person. With it the auxiliary
// \xEAtre makes the compound past of a pronominal verb ("Pierre s'est
// lav\xE9", "je me suis lav\xE9"), not a passive; a pronoun of another person
// leaves the passive ("il m'est pr\xE9sent\xE9").
bool FollowsReflexivePronoun(RECOGNIZER* r, int32_t linkWord)
{
    const ASSOCIATION* pronoun = linkWord > 0 ? r->FormOf(linkWord - 1) : nullptr;
    if (!pronoun || !pronoun->Type.HasAll(bPronoun.Or(bPrevVerb)))
        return false;
    if (std::strcmp(pronoun->szText, "se") == 0 || std::strcmp(pronoun->szText, "s") == 0)
        return true;
    const WORD_FLAGS_t person = pronoun->Type.And(bPers1.Or(bPers2).Or(bPers1P).Or(bPers2P));
    return !person.IsEmpty() && r->words.masks[linkWord].Shares(person);
}

// A conjunction after the verb joins another clause when a subject of its
// own stands between it and the next conjugated verb ("Pierre mange mais
// Marie dort"): that subject is no end of the verb before the conjunction.
// Without a verb after it, the conjunction joins ends ("une pomme et une
// poire"); right before one, the clauses share their subject. A comma
// after the verb does the same ("Marie lit un livre, Paul \xE9crit une
// lettre"); in a list of ends no conjugated verb follows it.
bool JoinsAClauseWithItsSubject(RECOGNIZER* r, int32_t w, int32_t linkWord)
{
    if (linkWord < 0 || w <= linkWord)
        return false;
    if (r->commaAfter.Test(w - 1)) {
        const int32_t verb = r->NextVerb(w);
        if (verb > w && r->IsConjugatedVerb(verb))
            return true;
    }
    const ASSOCIATION* form = r->FormOf(w);
    if (!form || form->Type.And(CATEGORY_MASK) != bConjunction)
        return false;
    const int32_t verb = r->NextVerb(w + 1);
    return verb > w + 1 && r->IsConjugatedVerb(verb);
}

// A verb starts another clause. Words whose meanings are all actions but
// which are no verb form (the negation "ne ... pas") do not: taken as
// boundaries they would cut the subject off its own verb.
bool IsClauseBoundary(RECOGNIZER* r, int32_t w, int32_t linkWord)
{
    if (JoinsAClauseWithItsSubject(r, w, linkWord))
        return true;
    // A pronoun before the verb ("y", "en") belongs to the verb's clause,
    // whatever position it stands for.
    if (linkWord >= 0 && w == linkWord - 1) {
        const ASSOCIATION* form = r->FormOf(w);
        if (form && form->Type.Shares(bPronoun) && form->Type.Shares(bPrevVerb))
            return false;
    }
    if (r->elements[w].flags & ELEM_ALL_ACTIONS) {
        const ASSOCIATION* form = r->FormOf(w);
        if (!form || form->Type.Shares(bVerb))
            return true;
    }
    return IsPlaceBoundary(r, w, linkWord);
}

} // namespace

bool FindLinkWord(CANDIDATE* c, CONCEPT* link, int32_t start)
{
    RECOGNIZER* r = c->recognizer;
    INTERFACEABLE* found = nullptr;
    if (MatchSlotAt(c, link, &found, 1, start, -1) == 0.0f || !found)
        return false;
    c->pattern.relation.L = found;
    c->linkRelation = RELATION::GetInterface(found);
    c->linkWord = c->currentWord;
    int32_t s = c->linkWord;
    while (s > 0 && s != r->clauseBreak && !IsClauseBoundary(r, s - 1, c->linkWord))
        --s;
    c->clauseStart = static_cast<int8_t>(s);
    int32_t e = c->linkWord + 1;
    while (e < r->WordCount() && e != r->clauseBreak && !IsClauseBoundary(r, e, c->linkWord))
        ++e;
    c->clauseLimit = static_cast<int8_t>(e);
    c->joinedClause = -1;
    for (int32_t j = c->linkWord + 1; j < r->WordCount() && c->joinedClause < 0; ++j)
        if (JoinsAClauseWithItsSubject(r, j, c->linkWord))
            c->joinedClause = static_cast<int8_t>(j);
    c->flags &= ~kCandidateSwapped;
    const ELEMENT_INFO& element = r->elements[c->linkWord];
    if ((element.flags & ELEM_AUXILIARY_B) && !AimsAtPlace(element, r->memory) &&
        !FollowsReflexivePronoun(r, c->linkWord))
        c->flags |= kCandidateSwapped;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Tries
//-------------------------------------------------------------------------

bool MatchModel(CANDIDATE* modelCandidate, MODEL* model)
{
    RECOGNIZER* r = modelCandidate->recognizer;
    MODEL_TRACE* trace = r->context->PushModel(model);
    const int64_t start = NowMicroseconds();
    bool accepted = false;
    if (model->HasLocutionary()) {
        for (PATTERN& pattern : model->locutionary) {
            CANDIDATE fresh;
            fresh.Init(model, r);
            fresh.source = &pattern;
            if (trace)
                trace->holder = &fresh.source;
            accepted |= MatchPattern(&fresh, &pattern, &pattern.order, modelCandidate, trace, -1);
        }
    } else {
        CANDIDATE fresh;
        fresh.Init(model, r);
        FindLinkWord(&fresh, CONCEPT::Cast(model->illocutionary.relation.L), -1);
        TYPE_TABLE* table = r->memory->GetTableFor(g_TalModelStructureType);
        // An asked sentence is a question: it is no order, and a clause in
        // the order of a statement ("Pierre mange une pomme ?") is read
        // with the question's structure.
        MODEL::STRUCTURE* asking = r->asked ? FindStructureByTruth(r->memory, 0.0f) : nullptr;
        if (asking && asking->truth != 0.0f)
            asking = nullptr;
        // A sentence neither asked nor holding a question word is no
        // question: "Les enfants aiment le chien." is never read inverted.
        const bool statement = !r->asked && !r->questionWords.Any();
        for (int32_t i = 0; table && i < table->elements.count; ++i) {
            MODEL::STRUCTURE* structure = static_cast<MODEL::STRUCTURE*>(table->elements[i]);
            if (asking && structure != asking && structure->implicitSlot >= 0)
                continue;
            for (const MODEL::STRUCTURE::ORDER& order : structure->orders) {
                CANDIDATE copy = fresh;
                copy.source = asking && structure != asking ? asking : structure;
                // Tried and traced as every order is, never the reading.
                if (statement && structure->truth == 0.0f)
                    copy.flags |= kCandidateNotOffered;
                if (trace)
                    trace->holder = &copy.source;
                if (order.questionMask == 0 || r->questionWords.Any())
                    accepted |= MatchPattern(&copy, &model->illocutionary, &order, modelCandidate, trace, -1);
                else
                    OpenTry(&copy, trace, &order); // skipped: traced with time 0
            }
        }
    }
    if (trace) {
        trace->holder = nullptr;
        trace->time = NowMicroseconds() - start;
    }
    return accepted;
}

bool MatchPattern(CANDIDATE* c, const PATTERN* pattern, const ORDER_RECORD* order, CANDIDATE* modelCandidate,
                  MODEL_TRACE* trace, int32_t linkStart)
{
    RECOGNIZER* r = c->recognizer;
    c->order = order;
    CONCEPT* link = CONCEPT::Cast(pattern->relation.L);
    if (!link) {
        c->clauseStart = 0;
        c->clauseLimit = static_cast<int8_t>(r->WordCount());
        return MatchSlots(c, pattern, order, modelCandidate, trace);
    }
    if (c->linkWord < 0 && !FindLinkWord(c, link, linkStart)) {
        FailTry(c, trace, order, link, 1);
        return false;
    }
    if (order->questionMask != 0 && !r->questionWords.AnyBelow(c->clauseLimit)) {
        FailTry(c, trace, order, c->model ? c->model->illocutionary.relation.S : nullptr, 0);
        return false;
    }
    bool accepted = false;
    const ELEMENT_INFO& element = r->elements[c->linkWord];
    for (int32_t i = 0; i < element.meaningCount; ++i) {
        CONCEPT* meaning = element.meanings[i];
        if (!CONCEPT::IsA(meaning, link))
            continue;
        CANDIDATE copy = *c;
        copy.pattern.relation.L = meaning;
        copy.linkRelation = CONCEPT::GetDefiningRelation(meaning);
        accepted |= MatchSlots(&copy, pattern, order, modelCandidate, trace);
    }
    return accepted;
}

namespace {

// The words the candidate spans, less the words of a negation among them
// (ne, pas, plus, jamais): they belong to the step's negation test, never
// to an end, and weigh no reading that spans them against one that does
// not ("Marie n'attend personne" against an order "n'attends personne").
int32_t SpanWithoutNegation(const CANDIDATE* c)
{
    int32_t length = c->Length();
    if (c->firstWord < 0)
        return length;
    RECOGNIZER* r = c->recognizer;
    for (int32_t w = c->firstWord; w <= c->lastWord && w < r->WordCount(); ++w)
        if (!c->usedWords.Test(w) && IsNegationWord(c->memory, r->elements[w]))
            --length;
    return length;
}

} // namespace

bool MatchSlots(CANDIDATE* c, const PATTERN* pattern, const ORDER_RECORD* order, CANDIDATE* modelCandidate,
                MODEL_TRACE* trace)
{
    RECOGNIZER* r = c->recognizer;
    int32_t position = c->clauseStart < 0 ? 0 : c->clauseStart;
    c->score = 0.0f;
    const int32_t tryIndex = OpenTry(c, trace, order);
    const int64_t start = NowMicroseconds();
    c->slots = order->order;
    const int32_t subjectAt = OrderPosition(c->slots, 0);
    const int32_t targetAt = OrderPosition(c->slots, 2);
    if ((c->flags & kCandidateSwapped) && subjectAt >= 0 && targetAt >= 0) {
        SLOT_ORDER_t swapped;
        for (int32_t i = 0; i < c->slots.Count(); ++i)
            swapped.Push(i == subjectAt ? 2 : i == targetAt ? 0 : c->slots.At(i));
        c->slots = swapped;
    } else {
        c->flags &= ~kCandidateSwapped;
    }
    const bool locutionary = c->model && c->model->HasLocutionary();
    int32_t defaulted = 0;
    int32_t entries = c->slots.Count();
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t slot = OrderEntry(c->slots, i);
        CONCEPT* expected = CONCEPT::Cast(pattern->Slot(slot));
        if (!expected)
            continue;
        if (MatchSlot(c, expected, slot, &position))
            continue;
        c->pattern.order.order.Push(-1);
        if (order->questionMask || (c->flags & kCandidateFollowTest) || c->linkWord < 0 || i == 0 || locutionary) {
            FailTry(c, trace, order, expected, slot, tryIndex);
            return false;
        }
        INTERFACEABLE* fallback = c->linkRelation && slot < 4 ? c->linkRelation->data.End(slot) : nullptr;
        RELATION_PAIR pair;
        if (fallback && !CONCEPT::FindMeaningRelation(fallback, &pair, nullptr, nullptr, 0, 0)->entry->relation) {
            c->pattern.SetSlot(slot, fallback);
            ++defaulted;
        }
    }
    int32_t fourth = 0;
    CONCEPT* linkConcept = CONCEPT::Cast(c->pattern.relation.L);
    if (c->linkWord >= 0 && !c->pattern.relation.P && !locutionary && linkConcept &&
        CONCEPT::GetSubElement(linkConcept, 3, 0)) {
        CONCEPT* expected = CONCEPT::Cast(pattern->relation.P);
        if (!expected)
            expected = CONCEPT::GetSubElement(r->memory->GetAccessConcept(AX_performAction), 2, 0);
        INTERFACEABLE* found = nullptr;
        const float s = expected ? MatchSlotAt(c, expected, &found, 3, c->clauseStart, -1) : 0.0f;
        if (s != 0.0f && found) {
            c->pattern.relation.P = found;
            RecordSlot(c, 3, c->currentWord, s);
            fourth = 1;
        }
    }
    int32_t filled = (c->pattern.relation.S != nullptr) + (c->pattern.relation.L != nullptr) +
                     (c->pattern.relation.T != nullptr) + (c->pattern.relation.P != nullptr) +
                     (c->pattern.complement != nullptr) - defaulted;
    const int32_t length = SpanWithoutNegation(c);
    const float raw = c->score;
    const float mean = raw / static_cast<float>(entries + fourth);
    const bool accepted = AcceptsMean(raw, entries + fourth);
    c->score = length > 0 ? ((filled + defaulted / 2.0f) / 4.0f) * mean * (static_cast<float>(filled) / length) : 0.0f;
    if (TRY_TRACE* t = TryAt(trace, tryIndex)) {
        t->counts = MakeCounts(filled, defaulted, 4, length, (c->flags & kCandidateSwapped) != 0);
        t->rawScore = raw;
        t->score = c->score;
        t->time = NowMicroseconds() - start;
        t->pattern = c->pattern;
    }
    return OfferCandidate(c, tryIndex, modelCandidate, trace, accepted);
}

//-------------------------------------------------------------------------
// [SECTION] Offer and validity
//-------------------------------------------------------------------------

bool IsValidCandidate(CANDIDATE* c)
{
    const RELATION_DATA_t& model = c->model->illocutionary.relation;
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* wanted = model.End(i);
        if (!wanted)
            continue;
        INTERFACEABLE* end = c->pattern.relation.End(i);
        CONCEPT* endConcept = CONCEPT::Cast(end);
        CONCEPT* wantedConcept = CONCEPT::Cast(wanted);
        const bool keeps = end && (IsAction(end) && endConcept && wantedConcept
                                       ? IsAOrNegated(endConcept, wantedConcept, 0) != 0
                                       : IsA(end, wanted));
        if (keeps)
            continue;
        INTERFACEABLE* fallback = c->linkRelation ? c->linkRelation->data.End(i) : nullptr;
        c->pattern.SetSlot(i, fallback && IsA(fallback, wanted) ? fallback : wanted);
    }
    INTERFACEABLE* target = c->pattern.relation.T;
    auto rejects = [&](INTERFACEABLE* x) {
        if (!IsAction(x) || !target)
            return false;
        RELATION* definition = CONCEPT::GetDefiningRelation(CONCEPT::Cast(x));
        return definition && definition->data.T && IsA(target, definition->data.T);
    };
    bool rejected = false;
    if (c->firstConcept != c->pattern.relation.S || c->firstWord < 0) {
        rejected = rejects(c->pattern.relation.S);
    } else {
        const ELEMENT_INFO& first = c->recognizer->elements[c->firstWord];
        for (int32_t i = 0; i < first.meaningCount && !rejected; ++i)
            rejected = rejects(first.meanings[i]);
    }
    if (rejected) {
        c->score = 0.0f;
        return false;
    }
    if ((ConceptFlagsOf(c->pattern.relation.L) & kConceptPositionLink) && c->slotWords[2] >= 0) {
        const uint32_t flags = c->recognizer->elements[c->slotWords[2]].flags;
        if ((flags & ELEM_HAS_NOUN) && !(flags & ELEM_HAS_PREPOSITION))
            return false;
    }
    return true;
}

bool OfferCandidate(CANDIDATE* c, int32_t tryIndex, CANDIDATE* modelCandidate, MODEL_TRACE* trace, bool accepted)
{
    if (c->flags & kCandidateNotOffered)
        return false;
    if (!accepted || !IsValidCandidate(c))
        return false;
    const char* reason = IsBetterCandidate(c, modelCandidate);
    const bool replaces = reason != nullptr;
    if (replaces) {
        if (c->model->HasLocutionary()) {
            c->pattern.relation.fTruth *= static_cast<const PATTERN*>(c->source)->relation.fTruth;
        } else if (const MODEL::STRUCTURE* structure = static_cast<const MODEL::STRUCTURE*>(c->source)) {
            c->pattern.relation.fTruth *= structure->truth;
            if (structure->implicitSlot >= 0)
                c->pattern.SetSlot(structure->implicitSlot, c->recognizer->listener);
            CONCEPT* performTarget =
                CONCEPT::GetSubElement(c->memory->GetAccessConcept(AX_performAction), 2, 0);
            if ((c->flags & kCandidateObjectPronoun) && performTarget && c->pattern.relation.T == performTarget)
                c->pattern.relation.T = c->pattern.relation.S;
        }
        *modelCandidate = *c;
    } else {
        reason = kReasonNotBetter;
    }
    TRY_TRACE* t = TryAt(trace, tryIndex);
    if (!t)
        return true;
    t->score = c->score;
    t->pattern = c->pattern;
    const int32_t id = MakeTryId(trace->index, tryIndex);
    if (replaces) {
        if (TRY_TRACE* previous = IsTryId(trace->bestTry) ? TryAt(trace, TryIndex(trace->bestTry)) : nullptr) {
            previous->replacedBy = id;
            previous->replacedByReason = reason;
        }
        t->replaced = trace->bestTry;
        t->replacedReason = reason;
        trace->bestTry = id;
    } else {
        t->lostAgainst = trace->bestTry;
        t->lostAgainstReason = reason;
    }
    return true;
}

} // namespace TAL
