// Choosing the best reading: the ranking of two tries, the choice between
// models, and the follow test on a clone of the recogniser.
#include "language/understanding/best_reading.h"

#include "language/understanding/model_matching.h"

namespace TAL {

// Decides whether a new candidate replaces the best reading a step holds so far, and writes the
// outcome in the step's trace. SelectBestCandidate first asks CanFollow in both directions; only
// when neither reading can come after the other does IsBetterCandidate rank them. Once a best with
// a model exists, a lower score never wins that ranking, but it can win through the follow test.
const char* const kReasonFirst = "c'est la premi\xE8re";
const char* const kReasonBetterScore = "elle a un meilleur score";
const char* const kReasonShorter = "elle est plus courte avec un aussi bon score";
const char* const kReasonEarlier = "elle commence plus t\xF4t, est aussi courte et a un aussi bon score";
const char* const kReasonHardCoded = "elle a le m\xEAme score ou est plus courte et est hard cod\xE9" "e";
const char* const kReasonWordOrder = "elle suit l'ordre des mots avec un aussi bon score";
const char* const kReasonNotBetter = "elle est moins bonne ou pas meilleure.";
const char* const kReasonFailed = "echec de la reconnaissance";
const char* const kReasonFollowsBest = "elle est toujours possible apr\xE8s l'actuelle meilleure.";
const char* const kReasonBestFollows = "l'actuelle meilleure est toujours possible apr\xE8s.";
const char* const kReasonCollision = "elle est moins bonne ou pas meilleure et elles entrent en collision.";

namespace {

// x starts earlier than y; a first word of -2 is later than any word.
bool StartsEarlier(const CANDIDATE* x, const CANDIDATE* y)
{
    if (x->score < y->score)
        return false;
    // Settled before the numeric comparison below, where -2 would count as smaller, and so
    // earlier, than word 0.
    if (x->firstWord != kOutside && y->firstWord == kOutside)
        return true;
    if (y->firstWord == -1)
        return true;
    return x->firstWord < y->firstWord && x->firstWord != kOutside;
}

// The pairs of slots an order reads against the words' order; -1 without
// an order.
int32_t OrderInversions(const ORDER_RECORD* order)
{
    if (!order)
        return -1;
    int32_t inversions = 0;
    // Entries 2, 0, 1 give two inversions (2 before 0, 2 before 1); rising entries give none.
    for (int32_t i = 0; i < order->order.Count(); ++i)
        for (int32_t j = i + 1; j < order->order.Count(); ++j)
            if (OrderEntry(order->order, i) > OrderEntry(order->order, j))
                ++inversions;
    return inversions;
}

} // namespace

const char* IsBetterCandidate(const CANDIDATE* c, const CANDIDATE* best)
{
    if (!best->model)
        return kReasonFirst;
    if (c->score > best->score)
        return kReasonBetterScore;
    const bool equal = c->score == best->score;
    // With equal scores, a length of 3 starting at word 4 does not win here over a length of 5
    // starting at word 2, since the best starts earlier.
    if (equal && c->Length() < best->Length() && !StartsEarlier(best, c))
        return kReasonShorter;
    if (equal && StartsEarlier(c, best) && c->Length() <= best->Length())
        return kReasonEarlier;
    // Length plays no part in this case: a longer reading can win it on an equal score.
    if (c->model && c->model->HasLocutionary() && !best->model->HasLocutionary() &&
        !(c->firstWord == kOutside && best->firstWord != kOutside) && equal)
        return kReasonHardCoded;
    // An exact tie between two orders of the slots: the reading whose slots
    // stand in the sentence's order wins, or "qui" read as the target of
    // "Qui mange une pomme ?" would keep the question's subject empty.
    if (equal && c->Length() == best->Length() && c->firstWord == best->firstWord) {
        const int32_t mine = OrderInversions(c->order);
        const int32_t theirs = OrderInversions(best->order);
        // Strictly fewer inversions are needed, so a full tie keeps the current best.
        if (mine >= 0 && theirs >= 0 && mine < theirs)
            return kReasonWordOrder;
    }
    return nullptr;
}

bool CanFollow(const CANDIDATE* a, const CANDIDATE* b)
{
    if (!a->model || !b->model)
        return false;
    RECOGNIZER clone(*a->recognizer, RECOGNIZER::CLONE_TAG{});
    // Set on the clone, so that a's own recogniser keeps its previous pattern.
    clone.previous.pattern = b->pattern;
    CANDIDATE fresh;
    fresh.Init(a->model, &clone);
    fresh.source = a->source;
    fresh.flags |= kCandidateFollowTest;
    // With b's last anchor at word 3, k is 4 and words 0 to 3 are marked used before a's pattern
    // is matched again.
    const int32_t k = b->LastAnchorWord() + 1;
    for (int32_t w = 0; w < k && w < clone.WordCount(); ++w)
        fresh.usedWords.Set(w);
    const PATTERN* pattern = a->model->HasLocutionary() ? &a->model->locutionary[0] : &a->model->illocutionary;
    if (!a->order)
        return false;
    MatchPattern(&fresh, pattern, a->order, &fresh, nullptr, k);
    // Matching something is not enough: the replay must give the same relation as a.
    return fresh.pattern.relation.Equals(a->pattern.relation);
}

void SelectBestCandidate(CANDIDATE* c, CANDIDATE* best)
{
    const char* reason = nullptr;
    bool replaces = false;
    if (!c->model) {
        reason = kReasonFailed;
    } else if (CanFollow(c, best)) {
        // Tested first, so when each reading can follow the other the current best stays, whatever
        // the scores.
        reason = kReasonFollowsBest;
    } else if (CanFollow(best, c)) {
        reason = kReasonBestFollows;
        replaces = true;
    } else if ((reason = IsBetterCandidate(c, best)) != nullptr) {
        replaces = true;
    } else {
        reason = kReasonCollision;
    }
    if (replaces)
        *best = *c;
    STEP_TRACE* step = c->recognizer->context->currentStep;
    if (!step || step->models.count == 0)
        return;
    MODEL_TRACE& latest = step->models[step->models.count - 1];
    // The candidate's try is taken from the last model traced, so the call must come before
    // another model is added to the step.
    const int32_t id = latest.bestTry;
    TRY_TRACE* mine = step->FindTry(id);
    if (replaces) {
        // step->bestTry still names the beaten try here; it must be read for both links before it
        // takes the new id below.
        if (TRY_TRACE* previous = step->FindTry(step->bestTry)) {
            previous->replacedBy = id;
            previous->replacedByReason = reason;
        }
        if (mine) {
            mine->replaced = step->bestTry;
            mine->replacedReason = reason;
        }
        step->bestTry = id;
    } else if (mine) {
        mine->lostAgainst = step->bestTry;
        mine->lostAgainstReason = reason;
    }
}

} // namespace TAL
