// The vote road on flat arrays: the reference the batch benchmarks measure
// the workbench against. The electorate is a table of grades (voter by
// option); a voter's relation order is a row of option indices made where it
// is used. The simulation, the regeneration and the welfare follow the same
// formulas, the same laws and the same draws from the shared random states
// as the workbench, so a batch run on both from the same states gives the
// same elected options and welfares, bit for bit.
#pragma once

#include "voting/random_law.h"
#include "voting/vote_record.h"

#include <cstdint>
#include <string>
#include <vector>

struct FLAT_ELECTORATE {
    int32_t voters = 0;
    int32_t options = 0;
    // grades[v * options + k]: voter v's grade of option k (its grade relation's weight).
    std::vector<float> grades;
    // The aggregated grade of each option (its type relation's weight) and
    // the participant type's weight.
    std::vector<float> aggregated;
    float participantWeight = 0.0f;

    // The ".soc" text as the workbench loads it (options in file order,
    // voters in row order); false for a text the reference cannot read.
    bool Load(const std::string& text);
};

// The state a run keeps between simulations, as the workbench keeps it.
struct FLAT_VOTE_STATE {
    RANDOM_LAW_t referenceLaw;
    bool referenceLawMade = false;
    VOTE_RECORD_t lastGenerated; // set from LastGeneratedRecord() after its reset

    FLAT_VOTE_STATE();
};

// One simulation of the record: the regeneration when it asks for one, then
// the vote; the record's welfare is set and the elected option's index
// answered (-1: nobody).
int32_t FlatSimulateVote(FLAT_ELECTORATE& electorate, FLAT_VOTE_STATE& state, VOTE_RECORD_t* record);
