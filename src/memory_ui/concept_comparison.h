// The comparison section that ends every concept window: a second concept
// dropped on the "C2" button, the memory's comparison of the shown concept
// with it, and the outcome with the comparison's history step by step. The
// comparison itself is the memory's (CONCEPT::Compare); the panel reads and
// writes the memory's comparison context, shared by every concept window of
// the memory.
#pragma once

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct MEMORYGUI;

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kComparisonButtonColour = 0xFF808080u;
constexpr uint32_t kComparisonButtonText = 0xFF000000u;
constexpr uint32_t kComparisonSucceededColour = 0xFF00FF00u;
constexpr uint32_t kComparisonImpossibleColour = 0xFF0000FFu;
constexpr uint32_t kComparisonFailedColour = 0xFFFF0000u;

// History step outcome that reads "Failed"; any other reads "Succeeded".
constexpr int32_t kComparisonStepFailed = 3;

// "Comparison mode": the "C2" button (a concept picked elsewhere and
// released on it becomes the second operand; pressed with nothing held it
// gives the operand back), "Compare" and "Reset", then the history.
void DrawConceptComparison(CONCEPT* node, MEMORYGUI* viewer);
// The outcome and, with "Show Text History", the step shown.
void DrawComparisonHistory(MEMORYGUI* viewer);

// Runs the comparison of node with second through the first relation of node
// whose link is no inheritance link and in which node stands at the target
// or the fourth end; false when there is no second operand or no such
// relation (nothing is compared).
bool CompareWithSecondOperand(CONCEPT* node, CONCEPT* second);
// True when the memory's last comparison reached a conclusion.
bool ComparisonSucceeded(const MEMORY* memory);
