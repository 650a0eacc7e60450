// Vote parameters: defaults, slots, help texts and the five parameters.
#include "voting/vote_parameter.h"

#include "core/crc32.h"

// These names are also identities: the constructor hashes them to find a parameter's record slots,
// and the panel compares against kRankingOrdersName to exempt that parameter from linear grading.
// Refer to the constants instead of retyping the text, or a later rewording will break the match.
const char* const kGradesDifferencesMeanName = "Grades differences mean";
const char* const kGradesDifferencesEntropyName = "Grades differences entropy";
const char* const kRankingOrdersName = "Ranking orders";
const char* const kShowOrderName = "Show order";
const char* const kResearchEnergyName = "Research Energy";

const char* const kGradesDifferencesMeanHelp =
    "Reflects the repartition of voters' grading method inflection points.\n\nGrades (as a function of rank) are "
    "modeled by a sigmoid-like function discribed by :\n - its inflection point (the middle point of the steepest "
    "slope) \n - the width of its steepest slope (the range of values for which the slope of the curve is the "
    "highest).";
const char* const kGradesDifferencesEntropyHelp =
    "Reflects the repartition of voters' grading method steepest slopes widths \n\nGrades (as a function of rank) "
    "are modeled by a sigmoid-like function discribed by :\n - its inflection point (the middle point of the "
    "steepest slope) \n - the width of its steepest slope (the range of values for which the slope of the curve is "
    "the highest).";
const char* const kRankingOrdersHelp =
    "Reflects how much voter's rankings are different.\nEntropy:\n0 -> every voters have the same ranking\n2 -> "
    "voters ranking are very differents";
const char* const kShowOrderHelp =
    "Reflects if the voters have been studying the options in the SAME order.\n0 -> SAME order for every one\n2 -> "
    "DIFFERENT order for everyone";
const char* const kResearchEnergyHelp =
    "Reflects the AMOUNT of options that voters will rank.\nMean:\n0 -> they will rank very few options\n1 -> they "
    "will rank a lot of options\nEntropy:\n0 -> SAME amount for every one\n2 -> DIFFERENT amount for everyone";

// Spreads amount points evenly from 0 to range, both ends included: range 2 with amount 5 gives 0,
// 0.5, 1, 1.5 and 2. A single point yields 0, which also avoids dividing by zero. The index is not
// checked, so the caller keeps it within 0 to amount - 1.
float VOTE_PARAMETER_VALUE_t::GridValue(int32_t i) const
{
    if (amount <= 1)
        return 0.0f;
    return static_cast<float>(i) * range / static_cast<float>(amount - 1);
}

namespace {

// The record slots of each known parameter, by the identifier of its name.
struct SLOT_ENTRY {
    const char* const* name;
    int16_t entropySlot;
    int16_t meanSlot;
};

// Each row gives the entropy slot before the mean slot. The order within a pair is not uniform:
// the two grades rows keep the mean in the lower slot, while research energy has entropy in 6 and
// mean in 7. The slots must agree with the axis labels of the parallel-coordinates view, which are
// indexed by slot.
const SLOT_ENTRY kSlotTable[] = {
    {&kGradesDifferencesMeanName, 1, 0},
    {&kGradesDifferencesEntropyName, 3, 2},
    {&kRankingOrdersName, 4, kVoteSlotNotModelled},
    {&kShowOrderName, 5, kVoteSlotNotModelled},
    {&kResearchEnergyName, 6, 7},
};

} // namespace

// A null name becomes an empty string before it is hashed. The hash reads the member name, so name
// must be declared before nameId in the class, because members are initialised in declaration
// order.
VOTE_PARAMETER::VOTE_PARAMETER(int32_t generationParameter, const char* parameterName, const char* helpText,
                               int32_t modelFlags)
    : name(parameterName ? parameterName : ""), nameId(Crc32(name, -1, 0)), help(helpText), flags(modelFlags),
      generation(generationParameter)
{
    // Both values get defaults whatever modelFlags says; the flags decide later which of them are
    // used.
    entropy = {RANDOM_VALUE, 2.0f, kVoteValueEntropy, 2.0f, 5, kVoteSlotUnknown};
    mean = {RANDOM_VALUE, 1.0f, kVoteValueMean, 1.0f, 5, kVoteSlotUnknown};
    // A name that matches no row keeps kVoteSlotUnknown in both values.
    for (const SLOT_ENTRY& entry : kSlotTable) {
        if (Crc32(*entry.name, -1, 0) == nameId) {
            entropy.slot = entry.entropySlot;
            mean.slot = entry.meanSlot;
            break;
        }
    }
}

// The first argument places a parameter in the panel's generation section (1) or its vote-process
// section (0), and the order here is the order of the cells. Entries are appended without looking
// for existing ones, so a second call on the same list would add duplicates that share slots.
void AppendVoteParameters(DYN_ARRAY<VOTE_PARAMETER>* parameters)
{
    *parameters->Push() = VOTE_PARAMETER(1, kGradesDifferencesMeanName, kGradesDifferencesMeanHelp,
                                         kVoteModelsMean | kVoteModelsEntropy);
    *parameters->Push() = VOTE_PARAMETER(1, kGradesDifferencesEntropyName, kGradesDifferencesEntropyHelp,
                                         kVoteModelsMean | kVoteModelsEntropy);
    *parameters->Push() = VOTE_PARAMETER(1, kRankingOrdersName, kRankingOrdersHelp, kVoteModelsEntropy);
    *parameters->Push() = VOTE_PARAMETER(0, kShowOrderName, kShowOrderHelp, kVoteModelsEntropy);
    *parameters->Push() = VOTE_PARAMETER(0, kResearchEnergyName, kResearchEnergyHelp,
                                         kVoteModelsMean | kVoteModelsEntropy);
}
