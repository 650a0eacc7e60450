// The per-concept steps of two of the update step's concept passes, each
// taking (concept, time left) and ignoring the time. The pipeline step, the
// parent matching and the relation end are members of PIPELINE_ELEM, CONCEPT
// and MEMORY (memory_utilities.cpp).
#pragma once

#include <cstdint>

struct CONCEPT;

// CONCEPT::RemoveDuplicateRelations(concept, 1): the overrides are recomputed too.
int32_t RemoveDuplicatesPass(CONCEPT* node, int64_t timeLeft);
// CONCEPT::RecomputeEnergies(concept): 1 when the sums changed.
int32_t RecomputeEnergiesPass(CONCEPT* node, int64_t timeLeft);
