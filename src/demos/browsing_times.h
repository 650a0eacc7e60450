// Relation-browsing timing: relation searches on one concept for a growing
// number of patterns, timed against a reference run and scored.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/relation.h"

#include <cstdint>
#include <vector>

struct CONCEPT;
struct RITER;

// One number of patterns searched (entry i: i + 1 patterns).
struct BROWSE_RESULT {
    int32_t referenceBrowseCount = 0; // relations browsed per iteration (integer mean)
    double referenceTime = 0.0;       // ticks per iteration (mean)
    double firstScore = 0.0;
    double lastScore = 0.0;
    double meanScore = 0.0;
    DYN_ARRAY<int32_t> browseCounts; // one per measured iteration
    DYN_ARRAY<double> times;         // ticks, one per measured iteration
};

// 1 - t/r when t/r <= 1, else r/t - 1: positive when faster, 0 when equal,
// negative when slower, never below -1. A reference of 0 scores 0.
double BrowseScore(double time, double reference);

// n records taken evenly from the concept's relations through one
// process-wide cache, rebuilt unless reuse is set and it holds records
// (reuse then ignores the concept). Asked for more than the cache holds,
// each cached record is taken once.
void SampleRelationPatterns(int32_t n, CONCEPT* node, std::vector<RELATION_DATA_t>* patterns, int reuse);
// The records the cache holds (what the next reusing sample draws from).
int32_t SampledRelationCount();

// One search of the concept against the pattern with the caller's iterator,
// just built on the concept: the reference walk without the history walk,
// the measured one with it. The iterator's count of relations browsed when
// a relation was found, else -1.
int32_t BrowseCountReference(const RELATION_DATA_t* pattern, RITER* iterator, CONCEPT* node);
int32_t BrowseCountMeasured(const RELATION_DATA_t* pattern, RITER* iterator, CONCEPT* node);

// Fill the reference and the measured runs of every entry.
void MeasureBrowsingReference(CONCEPT* node, std::vector<BROWSE_RESULT>* results, int32_t iterations);
void MeasureBrowsing(CONCEPT* node, std::vector<BROWSE_RESULT>* results, int32_t iterations);
// The three scores of the entry against its reference time.
void ComputeBrowseScores(BROWSE_RESULT* result);
// The mean of the last scores weighted by the reference times; 0 when the
// references sum to 0.
float WeightedBrowseScore(const std::vector<BROWSE_RESULT>& results);
// Writes the record "BrowsingTimes".
void BrowsingTimes(const std::vector<BROWSE_RESULT>& results, float duration, float result);
