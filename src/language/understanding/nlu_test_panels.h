// Panels of the understanding's regression tests and of what the recogniser
// did: the list of tests with the global score, a filter, each test's
// score, duration, expected relations and their matches; per test the
// created relations and, step by step, the models and tries of the
// recognition with their scores, times and the reasons of every decision.
//
// Drawn in the caller's window on the viewer thread, with the memory lock
// held by the caller's frame: "Charger les tests!" and "Re-run" run the
// tests inside the frame. Texts are Windows-1252 and go to the UI as UTF-8.
#pragma once

#include "core/dyn_array.h"
#include "language/understanding/recognition_context.h"
#include "memory/model/concept_text_value.h"

#include <cstdint>

struct ImGuiContext;
struct MEMORY;
struct MEMORYGUI_CONTEXT;
struct RELATION_DATA_t;
struct TEST_RECORD;

namespace TAL {
struct UNDERSTANDING;
}

// An order record as the 64-bit role path that ROLE_PATH_t::ToText reads.
inline uint64_t RolePathOf(const SLOT_ORDER_t& order)
{
    return static_cast<uint64_t>(order.indices) | (static_cast<uint64_t>(order.countWord) << 32);
}

void DrawNluTestsPanel(MEMORY* memory);
// shownBy: the test the created records belong to; a record whose ends
// are gone is then drawn as the text it showed when the run ended.
void DrawNluResultDetails(MEMORYGUI_CONTEXT* context, const DYN_ARRAY<RELATION_DATA_t>* created,
                          const DYN_ARRAY<TAL::STEP_TRACE>* traces, const TEST_RECORD* shownBy = nullptr);
void DrawNluStepTraces(MEMORYGUI_CONTEXT* context, const DYN_ARRAY<TAL::STEP_TRACE>* traces);
void DrawNluStepTrace(MEMORYGUI_CONTEXT* context, const TAL::STEP_TRACE* trace);

// "[model - try - roles]" in a process-wide buffer.
const char* FormatTryLabel(const TAL::TRY_TRACE* tried);
// The text of a try: its pattern printed, or its structure's name.
void FormatTryText(const TAL::TRY_TRACE* tried, char* buffer, int32_t size);

// A collapsing header whose colour is the given one (and its text black)
// when highlight is set.
bool ColoredCollapsingHeaderF(ImGuiContext* ui, bool highlight, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// One record of an understanding: "< ends, truth >", references shown by
// the link they designate; -1 when its delete button removed it, 1 when its
// select button was pressed, else 0.
int32_t DrawRelationPatternIds(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* record,
                               TAL::UNDERSTANDING* understanding, const RELATION_DATA_t* selected, bool withDelete);

// Inside an open tooltip: the formula, "\t=>", then "name : value".
void TooltipFormulaFloat(const char* name, const char* formula, float value);
void TooltipFormulaInt(int32_t value, const char* name, const char* formula);

// The panel's filter text (512 bytes, empty at start).
char* NluTestsFilter();
