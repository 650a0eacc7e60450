// Attachment editors: the displays of an element's time (ITIME) and of its
// emotional values (IEMOTION) inside its description window. Each draws in
// the identifier scope of its attachment and edits it in place, on the
// viewer's thread under the memory lock held by the memory window; a memory
// copied by the process debugger is shown read-only.
//
// Index of this file:
// [SECTION] Time
// [SECTION] Emotional values
#pragma once

#include <cstdint>

struct DISTRIBUTION;
struct IEMOTION;
struct ITIME;
struct TIME_RECORD;
struct ImGuiContext;

//-------------------------------------------------------------------------
// [SECTION] Time
//-------------------------------------------------------------------------

// "ITime :" with the date (or the interval from variance 60 s on), the
// editable centre in UTC with the local offset, and the variance.
int32_t DrawTimeEditor(ITIME* time);

// Day, month (0-11 as stored), year (since 1900 as stored), hour and minute
// of the record as inputs on one line; true when one changed. Read-only
// inputs change nothing.
bool DrawDateFields(ImGuiContext* ui, TIME_RECORD* record, bool readOnly = false);

// The centre the date fields give, read as UTC; -1 when the fields name no
// representable time.
int64_t UtcTimeOfFields(const TIME_RECORD* record);

//-------------------------------------------------------------------------
// [SECTION] Emotional values
//-------------------------------------------------------------------------

// The 14 values in three rows of columns; edits nothing.
int32_t DrawEmotionalValues(IEMOTION* emotion);

// In the next column of the table being drawn: "M:%.3f" and "SD:%.3f" of
// the record ("INVALID" for an unset word).
void DrawEmotionStats(ImGuiContext* ui, const DISTRIBUTION* record);
