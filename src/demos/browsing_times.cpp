// Relation-browsing timing. The pattern cache is one process-wide list of
// record copies (copies hold nothing: bit 0 of their flags is clear), so the
// benches can sample a concept once and search others with the same records.
#include "demos/browsing_times.h"

#include "core/test_dump.h"
#include "memory/model/concept.h"
#include "memory/model/riter.h"
#include "platform/clock.h"

namespace {

// Times relation searches on one concept and scores them against a reference run. Patterns come
// from a cache that outlives the calls, and entry i of the results is filled with i + 1 of them.
// MeasureBrowsingReference has to run first, because MeasureBrowsing ends each entry by scoring
// its times against the referenceTime stored there. Both build a fresh iterator per search and
// differ in the history flag, set or cleared just before BrowseOnce. WeightedBrowseScore and
// BrowsingTimes then read the filled entries.
std::vector<RELATION_DATA_t>& SampleCache()
{
    static std::vector<RELATION_DATA_t> cache;
    return cache;
}

int32_t BrowseOnce(const RELATION_DATA_t* pattern, RITER* iterator, CONCEPT* node)
{
    CONCEPT::SEARCH_RESULT found{};
    CONCEPT::SearchRelations(node, &found, pattern, iterator, 0);
    return found.entry && found.entry->relation ? iterator->stepCount : -1;
}

// Raw counter ticks are enough here: the scores are ratios of two tick counts, so the unit cancels
// out.
double BrowseTicks()
{
    return static_cast<double>(platform::PerformanceCounter());
}

} // namespace

double BrowseScore(double time, double reference)
{
    // Written as a negated test so that a NaN reference also gives 0. With a reference of 100, a
    // time of 50 scores 1 - 0.5 = 0.5 and a time of 200 scores 100 / 200 - 1 = -0.5. The second
    // form divides by a time already known to exceed the reference, so never by 0.
    if (!(reference > 0.0))
        return 0.0;
    const double ratio = time / reference;
    return ratio <= 1.0 ? 1.0 - ratio : reference / time - 1.0;
}

void SampleRelationPatterns(int32_t n, CONCEPT* node, std::vector<RELATION_DATA_t>* patterns, int reuse)
{
    std::vector<RELATION_DATA_t>& cache = SampleCache();
    // Without reuse the old records go even when node is null, which leaves the cache empty and
    // the call without patterns.
    if (!reuse || cache.empty()) {
        cache.clear();
        if (node) {
            RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            // The walk ends at the first entry without a relation. A relation for which the
            // iterator gives no view is skipped, so the cache can be smaller than the concept's
            // relation list.
            while (CONCEPT::NextRelation(node, &it)->relation)
                if (const RELATION_DATA_t* view = it.GetCurrentView())
                    cache.push_back(*view);
        }
    }
    if (!patterns || n <= 0 || cache.empty())
        return;
    const int32_t count = static_cast<int32_t>(cache.size());
    if (n > count) {
        // The step would be 0 and every position before the cache.
        patterns->insert(patterns->end(), cache.begin(), cache.end());
        return;
    }
    // Integer division spaces the picks. With 10 cached records and n = 3 the step is 3 and the
    // indexes are 2, 5 and 8. The last index, n * step - 1, cannot pass count - 1.
    const int32_t step = count / n;
    for (int32_t i = 1; i <= n; ++i)
        patterns->push_back(cache[static_cast<size_t>(i * step - 1)]);
}

int32_t SampledRelationCount()
{
    return static_cast<int32_t>(SampleCache().size());
}

int32_t BrowseCountReference(const RELATION_DATA_t* pattern, RITER* iterator, CONCEPT* node)
{
    if (!pattern || !iterator || !node)
        return -1;
    iterator->flags &= ~kRiterHistory;
    return BrowseOnce(pattern, iterator, node);
}

int32_t BrowseCountMeasured(const RELATION_DATA_t* pattern, RITER* iterator, CONCEPT* node)
{
    if (!pattern || !iterator || !node)
        return -1;
    iterator->flags |= kRiterHistory;
    return BrowseOnce(pattern, iterator, node);
}

void MeasureBrowsingReference(CONCEPT* node, std::vector<BROWSE_RESULT>* results, int32_t iterations)
{
    if (!node || !results || iterations <= 0)
        return;
    for (size_t n = 1; n <= results->size(); ++n) {
        std::vector<RELATION_DATA_t> patterns;
        SampleRelationPatterns(static_cast<int32_t>(n), node, &patterns, 1);
        // Summed in 64 bits over the whole run, then cut to an integer mean: 7 relations browsed
        // in 2 iterations are stored as 3.
        int64_t browsed = 0;
        double ticks = 0.0;
        for (int32_t a = 0; a < iterations; ++a)
            for (const RELATION_DATA_t& pattern : patterns) {
                // The clock starts before the iterator is built, so its construction is part of
                // the time, as it is in MeasureBrowsing.
                const double start = BrowseTicks();
                RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
                browsed += BrowseCountReference(&pattern, &it, node);
                ticks += BrowseTicks() - start;
            }
        BROWSE_RESULT& entry = (*results)[n - 1];
        entry.referenceBrowseCount = static_cast<int32_t>(browsed / iterations);
        entry.referenceTime = ticks / iterations;
    }
}

void MeasureBrowsing(CONCEPT* node, std::vector<BROWSE_RESULT>* results, int32_t iterations)
{
    if (!node || !results || iterations <= 0)
        return;
    for (size_t n = 1; n <= results->size(); ++n) {
        std::vector<RELATION_DATA_t> patterns;
        SampleRelationPatterns(static_cast<int32_t>(n), node, &patterns, 0);
        BROWSE_RESULT& entry = (*results)[n - 1];
        // Sums restart with each iteration and are appended to the entry. Nothing clears the
        // arrays, so a second call on the same results extends them and the scores then span both
        // calls.
        for (int32_t a = 0; a < iterations; ++a) {
            int32_t browsed = 0;
            double ticks = 0.0;
            for (const RELATION_DATA_t& pattern : patterns) {
                const double start = BrowseTicks();
                RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
                browsed += BrowseCountMeasured(&pattern, &it, node);
                ticks += BrowseTicks() - start;
            }
            *entry.browseCounts.Push() = browsed;
            *entry.times.Push() = ticks;
        }
        ComputeBrowseScores(&entry);
    }
}

void ComputeBrowseScores(BROWSE_RESULT* result)
{
    // An entry without times keeps its scores as they are; going on would read index -1 and divide
    // by 0.
    if (!result || result->times.count == 0)
        return;
    const DYN_ARRAY<double>& times = result->times;
    result->firstScore = BrowseScore(times[0], result->referenceTime);
    result->lastScore = BrowseScore(times[times.count - 1], result->referenceTime);
    double sum = 0.0;
    for (int32_t i = 0; i < times.count; ++i)
        sum += BrowseScore(times[i], result->referenceTime);
    result->meanScore = sum / times.count;
}

float WeightedBrowseScore(const std::vector<BROWSE_RESULT>& results)
{
    double total = 0.0;
    for (const BROWSE_RESULT& r : results)
        total += r.referenceTime;
    // Reference times of 100 and 300 with last scores of 0.5 and 0.1 give 0.25 * 0.5 + 0.75 * 0.1
    // = 0.2, so slow entries weigh more.
    if (!(total > 0.0))
        return 0.0f;
    float score = 0.0f;
    for (const BROWSE_RESULT& r : results)
        score += static_cast<float>(r.referenceTime / total * r.lastScore);
    return score;
}

void BrowsingTimes(const std::vector<BROWSE_RESULT>& results, float duration, float result)
{
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "BrowsingTimes");
    w.BeginArray("Tests");
    for (size_t i = 0; i < results.size(); ++i) {
        const BROWSE_RESULT& r = results[i];
        BeginTestRecord(&w, nullptr);
        w.WriteInt("nRelsToFind", static_cast<int32_t>(i));
        w.WriteInt("Reference_SumOfRelsBrowsed", r.referenceBrowseCount);
        w.WriteNumberFormatted("Reference_TimeTot", r.referenceTime, "%g");
        w.WriteNumberFormatted("FirstIterationScore", r.firstScore, "%g");
        w.WriteNumberFormatted("LastIterationScore", r.lastScore, "%g");
        w.WriteDouble("MeanScoreOnAllIterations", r.meanScore, 0);
        w.BeginArray("SumsOfRelsBrowsed");
        for (int32_t k = 0; k < r.browseCounts.count; ++k)
            w.WriteInt(nullptr, r.browseCounts[k]);
        w.EndArray();
        w.BeginArray("Times");
        for (int32_t k = 0; k < r.times.count; ++k)
            w.WriteDouble(nullptr, r.times[k]);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.WriteFloat("sDuration", duration);
    w.WriteFloat("fResult", result);
    w.EndObject();
    ReleaseTestDump(dump);
}
