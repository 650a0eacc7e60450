// Vote parameters: the five parameters that shape the data set and the vote
// process (VOTE_PARAMETER), each modelling a mean, an entropy or both
// (VOTE_PARAMETER_VALUE_t), and their planning into the grid that a batch
// walks: the evenly spread values are the grid's dimensions, the others
// the leaves.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

struct ImGuiContext;

// How a modelled value is chosen for each simulation.
enum VOTE_VALUE_TYPE : int32_t {
    RANDOM_VALUE = 0,             // drawn uniformly in [0, range)
    FIXED_VALUE = 1,              // the fixed value
    EQUALY_DISTRIBUTED_VALUE = 2, // amount values spread evenly over [0, range]
};

// Kinds of a modelled value (the editor's label).
constexpr int32_t kVoteValueEntropy = 0;
constexpr int32_t kVoteValueMean = 1;
// Slot of a value the parameter does not model; an unknown parameter name gets kVoteSlotUnknown.
constexpr int16_t kVoteSlotNotModelled = -2;
constexpr int16_t kVoteSlotUnknown = -1;
// Bounds of the amount of an evenly spread value in the editor.
constexpr int32_t kVoteAmountMin = 1;
constexpr int32_t kVoteAmountMax = 7;

struct VOTE_PARAMETER_VALUE_t {
    int32_t type = RANDOM_VALUE;
    float fixedValue = 0.0f;
    int32_t kind = kVoteValueEntropy;
    float range = 0.0f;
    int32_t amount = 5;
    int16_t slot = kVoteSlotNotModelled; // index of the VOTE_RECORD_t slot it sets

    // The number of evenly spread values the grid walks: the amount, at
    // least 1 (an amount of 0 would make a grid that stores no record).
    int32_t GridAmount() const { return amount > 1 ? amount : 1; }
    // The i-th of the amount evenly spread values: i * range / (amount - 1).
    // A single value takes the lowest value, 0, rather than dividing by zero.
    float GridValue(int32_t i) const;
};

// Flags of a parameter: which values it models.
constexpr int32_t kVoteModelsEntropy = 0x1;
constexpr int32_t kVoteModelsMean = 0x2;

struct VOTE_PARAMETER {
    const char* name = "";     // not owned
    uint32_t nameId = 0;       // Crc32 of the name
    const char* help = nullptr; // not owned
    int32_t flags = 0;
    VOTE_PARAMETER_VALUE_t entropy;
    VOTE_PARAMETER_VALUE_t mean;
    int32_t disabled = 0;      // set by the panel from "Linear grading"
    int32_t generation = 0;    // 1: shapes the data set; 0: the vote process

    VOTE_PARAMETER() = default;
    // Defaults: entropy {RANDOM_VALUE, fixed 2.0, range 2.0, amount 5}, mean
    // {RANDOM_VALUE, fixed 1.0, range 1.0, amount 5}; the slots follow the
    // name's identifier (kVoteSlotUnknown for an unknown name).
    VOTE_PARAMETER(int32_t generationParameter, const char* parameterName, const char* helpText, int32_t modelFlags);

    bool ModelsMean() const { return (flags & kVoteModelsMean) != 0; }
    bool ModelsEntropy() const { return (flags & kVoteModelsEntropy) != 0; }

    // The parameter's cell in the panel (vote_parameter_cells.cpp): name with
    // its distribution tooltip, "[?]" with the help text, then the mean and
    // entropy editors. True when an editor changed a value; the caller then
    // plans the grid again.
    bool DrawCell(ImGuiContext* ui);
    // The editor of one modelled value: its type, then its fixed value or its
    // amount. True when something changed.
    static bool DrawEditor(VOTE_PARAMETER_VALUE_t* value, ImGuiContext* ui);
    // The 300 x 300 tooltip with the normal density of mean m and standard
    // deviation e (the two fixed values).
    void DrawDistributionTooltip(ImGuiContext* ui, float m, float e);
};

// Points of the distribution tooltip's curve.
constexpr int32_t kDistributionPointCount = 40;
// Point k = the normal density of mean m and deviation e at 0.025 * k. A
// deviation of 0 or less (or not a number) is a certain value: all the weight
// goes to the point nearest the mean, as one step's worth (1 / 0.025), in
// place of the division by zero that would fill the curve with infinities.
void ComputeDistributionCurve(float m, float e, float points[kDistributionPointCount]);

// The names and help texts of the five parameters.
extern const char* const kGradesDifferencesMeanName;
extern const char* const kGradesDifferencesEntropyName;
extern const char* const kRankingOrdersName;
extern const char* const kShowOrderName;
extern const char* const kResearchEnergyName;
extern const char* const kGradesDifferencesMeanHelp;
extern const char* const kGradesDifferencesEntropyHelp;
extern const char* const kRankingOrdersHelp;
extern const char* const kShowOrderHelp;
extern const char* const kResearchEnergyHelp;

// Appends the five parameters in their order: "Grades differences mean",
// "Grades differences entropy", "Ranking orders", "Show order", "Research Energy".
void AppendVoteParameters(DYN_ARRAY<VOTE_PARAMETER>* parameters);
