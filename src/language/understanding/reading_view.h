// The readings of a sentence as the reading recogniser returns them: the
// closest model (or models, joined by their linking words) and the
// relation each reading expresses. The simple understanding demo and the
// persona panel draw it in their windows, with the memory lock held.
#pragma once

struct MEMORYGUI_CONTEXT;

namespace TAL {
struct READING_TABLE;
}

// headings: the model and relation captions above the readings.
void NLU_RESULT_VIEW(const TAL::READING_TABLE* table, MEMORYGUI_CONTEXT* context, bool headings);
