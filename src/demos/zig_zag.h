// Zig-zag verification: every concept's relations walked twice, once
// without the history walk (overridden relations marked and still
// returned) and once with it, and the two result sets compared.
#pragma once

#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CONCEPT;
struct MEMORY;

// A first-walk result the second walk did not return.
struct ZIGZAG_DEBUG_RECORD {
    std::string conceptBrowsed; // "ConceptBrowsed"
    std::string missing;        // "ResNotFound"
    int32_t diffFound = 0;      // "bDiffFound"
    // The printed relations of its chain, from the concept outwards, up to
    // the first one the second walk did not pass the same way
    // ("ChainRefBeginning"), and that one ("CRelFirstLostHerit").
    std::vector<std::string> chainBeginning;
    std::string firstLost;
};

struct ZIGZAG_STATS {
    float result = 0.0f;
    float durationV1 = 0.0f; // seconds
    float durationV2 = 0.0f;
    int32_t resultsV1 = 0;
    int32_t resultsV2 = 0;
    int32_t overridesV1 = 0;
    int32_t overridesV2 = 0;
    int32_t sameResultSameChainOnRef = 0;
    int32_t sameResultDiffChainOnRef = 0;
    int32_t missingResultsOnRef = 0;
    int32_t sameResultSameChainOnAdditional = 0;
    int32_t sameResultDiffChainOnAdditional = 0;
    int32_t newResultOnAdditional = 0;
    int32_t additionalResultsOvr = 0;
    int32_t additionalResultsNOvr = 0;
    std::vector<ZIGZAG_DEBUG_RECORD> debug;
};

// Where the second walk lost a missing result's chain. The chain is the walk
// states that reached the result, nearest first; the second walk's states
// are all those it queued. From the step taken on the concept itself
// outwards, each further step needs a second-walk state through the same
// record that walks the same element through the same link, with a path
// weight of the same truth sign and the same budget-step view flag; the
// first step without one is the first lost relation (diffFound 1). The
// steps before it are the chain's beginning.
void TraceLostChain(std::span<const ITER_FILTER_t> chain, std::span<const ITER_FILTER_t> secondStates,
                    ZIGZAG_DEBUG_RECORD* record);

// 1 - (missing * 0.5 / resultsV1 + extra not met as override * 0.5 /
// (resultsV2 - resultsV1)); a term whose divisor is not above 0 counts 0.
float ZigZagResult(const ZIGZAG_STATS& stats);
// Walks and compares the concepts into the statistics (added to them).
void ZigZagConcepts(const std::vector<CONCEPT*>& concepts, ZIGZAG_STATS* stats);
// Every concept of the memory's table, then the record "ZigZagVerification";
// the result.
float TestZigZagVerification(MEMORY* memory, ZIGZAG_STATS* statsOut = nullptr);
void WriteZigZagVerification(const ZIGZAG_STATS& stats);

// The window step of the comparisons: when offset + 1 reaches the window's
// count, one miss and the offset -1; otherwise the window moves on past the
// offset (position += offset + 1, refilled with the source from there to its
// end) and the offset becomes the window position of the probe at
// probeIndex (Equals), or -1.
void AdvanceResultWindow(int32_t* position, int32_t* offset, int32_t probeIndex,
                         std::vector<RELATION_DATA_t>* window, const std::vector<RELATION_DATA_t>& probes,
                         const std::vector<RELATION_DATA_t>& source, int32_t* misses);
