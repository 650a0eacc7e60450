// Zig-zag verification. A walk result is a copy of the relation as the
// iterator presented it and the chain that reached it: the walk states of
// its path, each the record the walk came through and the element it stood
// on (empty for the concept's own relations). Two results are the same
// result when their records are Equals; they have the same chain when their
// chains have the same length and, state by state, the same relation and
// element.
#include "demos/zig_zag.h"

#include "core/frame_allocator.h"
#include "core/frame_array.h"
#include "core/test_dump.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"

#include <utility>

namespace {

// The record and the chain are held by value, so a result stays usable after its iterator has
// moved on: ZigZagConcepts compares the first walk's results once that iterator is gone. The copy
// is shallow, though: a state in the chain still points at its entry, which must stay valid until
// SameChain and TraceLostChain have read it.
struct WALK_RESULT {
    RELATION_DATA_t record;
    // The walk states of the path that reached the relation, nearest first.
    std::vector<ITER_FILTER_t> chain;

    bool SameChain(const WALK_RESULT& other) const
    {
        // Tested first because the loop indexes both chains with the same i. Two empty chains, as
        // two of the concept's own relations have, are the same chain.
        if (chain.size() != other.chain.size())
            return false;
        for (size_t i = 0; i < chain.size(); ++i)
            if (RelationOf(chain[i]) != RelationOf(other.chain[i]) || chain[i].element != other.chain[i].element)
                return false;
        return true;
    }
    // A state without an entry gives null, so two such states compare as the same relation.
    static const RELATION* RelationOf(const ITER_FILTER_t& step) { return step.entry ? step.entry->relation.Get() : nullptr; }
};

std::string PrintedRelation(const COMPLETE_RELATION* entry)
{
    if (!entry || !entry->relation)
        return {};
    char printed[256];
    entry->relation->data.Print(printed, sizeof printed);
    return printed;
}

// The same step: the same element through the same link, a path weight of
// the same sign, the same budget-step view flag.
bool SameStep(const ITER_FILTER_t& a, const ITER_FILTER_t& b)
{
    // Path weights are compared by sign, so steps whose weights differ in size still match. The
    // entry is not looked at here; TraceLostChain compares it before calling.
    return a.element == b.element && a.link == b.link && SameTruthSign(a.weight, b.weight) &&
           (a.bits & kViewBudgetStep) == (b.bits & kViewBudgetStep);
}

// All of the concept's relations: results, and those this walk marked as
// overridden.
void CollectBrowseResults(RITER* iterator, CONCEPT* node, std::vector<WALK_RESULT>* results,
                          std::vector<WALK_RESULT>* overrides)
{
    for (;;) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, iterator);
        // An entry without a relation ends the walk, whereas a missing view below skips just that
        // one relation.
        if (!entry || !entry->relation)
            return;
        const RELATION_DATA_t* view = iterator->GetCurrentView();
        if (!view)
            continue;
        WALK_RESULT result;
        result.record = *view;
        if (iterator->IsInherited()) {
            // The history goes through a frame array into the result's own vector, because the
            // result outlives this pass of the loop.
            FRAME_ARRAY<ITER_FILTER_t> path;
            iterator->CopyHistory(path);
            result.chain.assign(path.begin(), path.end());
        }
        (iterator->IsHiddenFromMe(entry) ? overrides : results)->push_back(result);
    }
}

// Index of a result with the same record (and chain when asked), or -1.
int32_t FindWalkResult(const std::vector<WALK_RESULT>& list, const WALK_RESULT& wanted, bool sameChain)
{
    // A linear scan that gives the first match, so among duplicates the earliest one is taken and,
    // where the caller erases it, the next search finds the following one.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].record.Equals(wanted.record) && (!sameChain || list[i].SameChain(wanted)))
            return static_cast<int32_t>(i);
    return -1;
}

float Seconds(int64_t ticks)
{
    // The division is done in double before narrowing to float: 5000000 ticks at 10000000 per
    // second give 0.5.
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(platform::PerformanceFrequency()));
}

void Walk(RITER& it, CONCEPT* node, bool withHistory, std::vector<WALK_RESULT>* results,
          std::vector<WALK_RESULT>* overrides, float* duration)
{
    // Overridden relations are marked and still returned; the first walk
    // has no history walk, the second keeps the iterator's own setting.
    if (!withHistory)
        it.flags &= ~kRiterHistory;
    it.flags |= kRiterMarkOverridden;
    // The time covers copying the results as well as walking, and it is added to the duration,
    // which thus sums over all concepts walked.
    const int64_t start = platform::PerformanceCounter();
    CollectBrowseResults(&it, node, results, overrides);
    *duration += Seconds(platform::PerformanceCounter() - start);
}

} // namespace

void TraceLostChain(std::span<const ITER_FILTER_t> chain, std::span<const ITER_FILTER_t> secondStates,
                    ZIGZAG_DEBUG_RECORD* record)
{
    if (!record)
        return;
    // Runs from the back, since the chain is stored nearest first and its last state is the step
    // on the concept itself. For a chain {c, b, a}, a is recorded untested and b is looked up; if
    // b is lost, firstLost is b's relation and c adds nothing. An empty chain leaves the record as
    // it was.
    for (size_t k = chain.size(); k > 0; --k) {
        const ITER_FILTER_t& step = chain[k - 1];
        if (k != chain.size() && !record->diffFound) {
            bool found = false;
            for (const ITER_FILTER_t& other : secondStates)
                if (other.entry == step.entry && SameStep(other, step)) {
                    found = true;
                    break;
                }
            if (!found) {
                record->firstLost = PrintedRelation(step.entry);
                record->diffFound = 1;
            }
        }
        // When no step is lost the whole chain ends up here with diffFound still 0, and
        // WriteZigZagVerification then leaves the chain out.
        if (!record->diffFound)
            record->chainBeginning.push_back(PrintedRelation(step.entry));
    }
}

float ZigZagResult(const ZIGZAG_STATS& s)
{
    // The factor 0.5f also makes this a float division. With resultsV1 10, resultsV2 14, 2 missing
    // and 3 extras not overridden, the terms are 2 * 0.5 / 10 = 0.1 and 3 * 0.5 / 4 = 0.375, so
    // the result is 0.525. Nothing clamps it at 0.
    const float missingTerm = s.resultsV1 > 0 ? s.missingResultsOnRef * 0.5f / s.resultsV1 : 0.0f;
    const int32_t extra = s.resultsV2 - s.resultsV1;
    const float extraTerm = extra > 0 ? s.additionalResultsNOvr * 0.5f / extra : 0.0f;
    return 1.0f - (missingTerm + extraTerm);
}

void ZigZagConcepts(const std::vector<CONCEPT*>& concepts, ZIGZAG_STATS* stats)
{
    if (!stats)
        return;
    for (CONCEPT* node : concepts) {
        if (!node)
            continue;
        // Declared before secondWalk, so it is destroyed after it; each concept gets a frame of
        // its own.
        FRAME_SCOPE frame;
        std::vector<WALK_RESULT> first, firstOverrides, second, secondOverrides;
        {
            RITER firstWalk(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            Walk(firstWalk, node, false, &first, &firstOverrides, &stats->durationV1);
        }
        // Kept to the end of the comparison: its queued states explain the
        // results it missed.
        RITER secondWalk(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        Walk(secondWalk, node, true, &second, &secondOverrides, &stats->durationV2);
        // A reference into secondWalk's own array, as is the span made from it: the iterator must
        // neither advance nor be destroyed while queued is in use.
        const FRAME_ARRAY<ITER_FILTER_t>& secondStates = secondWalk.QueuedStates();
        const std::span<const ITER_FILTER_t> queued(secondStates.Data(), static_cast<size_t>(secondStates.Count()));
        // The sizes are taken before the matching below erases from second and firstOverrides.
        stats->resultsV1 += static_cast<int32_t>(first.size());
        stats->overridesV1 += static_cast<int32_t>(firstOverrides.size());
        stats->resultsV2 += static_cast<int32_t>(second.size());
        stats->overridesV2 += static_cast<int32_t>(secondOverrides.size());

        for (size_t k = first.size(); k > 0; --k) {
            const WALK_RESULT& r = first[k - 1];
            // A match with the same chain is preferred; one with another chain is accepted only
            // when there is none. Each first-walk result therefore lands in exactly one of the
            // three OnRef counters.
            int32_t at = FindWalkResult(second, r, true);
            if (at >= 0) {
                ++stats->sameResultSameChainOnRef;
            } else if ((at = FindWalkResult(second, r, false)) >= 0) {
                ++stats->sameResultDiffChainOnRef;
            } else {
                ++stats->missingResultsOnRef;
                char printed[256];
                r.record.Print(printed, sizeof printed);
                ZIGZAG_DEBUG_RECORD record;
                record.conceptBrowsed = INTERFACEABLE::GetName(node);
                record.missing = printed;
                TraceLostChain(r.chain, queued, &record);
                stats->debug.push_back(std::move(record));
            }
            // A matched result is taken out, so it cannot answer for a second first-walk result.
            // What remains after the loop are the second walk's extras.
            if (at >= 0)
                second.erase(second.begin() + at);
        }
        // Nothing is erased from first here, so an extra may match a result already paired above:
        // a record returned once by the first walk and twice by the second, with one chain, counts
        // as sameResultSameChainOnAdditional.
        for (const WALK_RESULT& extra : second) {
            if (FindWalkResult(first, extra, true) >= 0)
                ++stats->sameResultSameChainOnAdditional;
            else if (FindWalkResult(first, extra, false) >= 0)
                ++stats->sameResultDiffChainOnAdditional;
            else
                ++stats->newResultOnAdditional;
        }
        // The same extras are sorted a second way: was the relation one the first walk had marked
        // as overridden? The chain is ignored, and a used override is erased so that it accounts
        // for one extra only.
        for (const WALK_RESULT& extra : second) {
            const int32_t at = FindWalkResult(firstOverrides, extra, false);
            if (at >= 0) {
                ++stats->additionalResultsOvr;
                firstOverrides.erase(firstOverrides.begin() + at);
            } else {
                ++stats->additionalResultsNOvr;
            }
        }
    }
    // Computed from the accumulated counters, so with statistics carried over from an earlier call
    // it covers those concepts too.
    stats->result = ZigZagResult(*stats);
}

float TestZigZagVerification(MEMORY* memory, ZIGZAG_STATS* statsOut)
{
    ZIGZAG_STATS stats;
    std::vector<CONCEPT*> concepts;
    // Without a memory or a concept table the list stays empty; the record is still written, with
    // zero counts and the result 1.
    if (TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr)
        for (void* element : table->elements)
            concepts.push_back(static_cast<CONCEPT*>(element));
    ZigZagConcepts(concepts, &stats);
    WriteZigZagVerification(stats);
    // Read before the move below, which also has to come after the record is written because it
    // takes the debug list away.
    const float result = stats.result;
    if (statsOut)
        *statsOut = std::move(stats);
    return result;
}

void WriteZigZagVerification(const ZIGZAG_STATS& s)
{
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "ZigZagVerification");
    w.BeginArray("Tests");
    // The inner record holds the counters and the debug data. It is closed before fResult is
    // written, which belongs to the outer ZigZagVerification record.
    BeginTestRecord(&w, nullptr);
    w.WriteFloat("sDurationV1", s.durationV1);
    w.WriteFloat("sDurationV2", s.durationV2);
    const struct {
        const char* key;
        int32_t value;
    } counts[] = {
        {"nResultsV1", s.resultsV1},
        {"nResultsV2", s.resultsV2},
        {"nOverridesV1", s.overridesV1},
        {"nOverridesV2", s.overridesV2},
        {"nSameResultSameChainOnRefCount", s.sameResultSameChainOnRef},
        {"nSameResultDiffChainOnRefCount", s.sameResultDiffChainOnRef},
        {"nMissingResultsOnRefCount", s.missingResultsOnRef},
        {"nSameResultSameChainOnAdditionalCount", s.sameResultSameChainOnAdditional},
        {"nSameResultDiffChainOnAdditionalCount", s.sameResultDiffChainOnAdditional},
        {"nNewResultOnAdditionalCount", s.newResultOnAdditional},
        {"nAdditionalResultsOvr", s.additionalResultsOvr},
        {"nAdditionalResultsNOvr", s.additionalResultsNOvr},
    };
    for (const auto& c : counts)
        w.WriteInt(c.key, c.value);
    w.BeginArray("HelpDbgData");
    for (const ZIGZAG_DEBUG_RECORD& d : s.debug) {
        BeginTestRecord(&w, nullptr);
        w.WriteString("ResNotFound", d.missing.c_str(), kJsonQuoted);
        w.WriteString("ConceptBrowsed", d.conceptBrowsed.c_str(), kJsonQuoted);
        w.WriteInt("bDiffFound", d.diffFound);
        // Without a lost step there is no first lost relation to name, so both chain keys are left
        // out.
        if (d.diffFound) {
            w.BeginArray("ChainRefBeginning");
            for (const std::string& printed : d.chainBeginning)
                w.WriteString(nullptr, printed.c_str(), kJsonQuoted);
            w.EndArray();
            w.WriteString("CRelFirstLostHerit", d.firstLost.c_str(), kJsonQuoted);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.WriteFloat("fResult", s.result);
    w.EndObject();
    ReleaseTestDump(dump);
}

void AdvanceResultWindow(int32_t* position, int32_t* offset, int32_t probeIndex,
                         std::vector<RELATION_DATA_t>* window, const std::vector<RELATION_DATA_t>& probes,
                         const std::vector<RELATION_DATA_t>& source, int32_t* misses)
{
    if (!position || !offset || !window || !misses)
        return;
    // The window is left as it is on a miss, and the offset -1 makes the next call search again
    // from the same position. An empty window misses at once, as -1 + 1 >= 0.
    if (*offset + 1 >= static_cast<int32_t>(window->size())) {
        ++*misses;
        *offset = -1;
        return;
    }
    // The window must not be the same vector as source or probes, since it is emptied before they
    // are read. With position 10, offset 2 and a window of 5, position becomes 13 and the window
    // is refilled from source[13].
    window->clear();
    *position += *offset + 1;
    // A negative position reads from the start of the source but is itself left negative.
    for (size_t i = static_cast<size_t>(*position < 0 ? 0 : *position); i < source.size(); ++i)
        window->push_back(source[i]);
    *offset = -1;
    // With no probe left the window has still moved on, and the offset stays -1.
    if (probeIndex < 0 || probeIndex >= static_cast<int32_t>(probes.size()))
        return;
    for (size_t i = 0; i < window->size(); ++i)
        if ((*window)[i].Equals(probes[static_cast<size_t>(probeIndex)])) {
            *offset = static_cast<int32_t>(i);
            return;
        }
}
