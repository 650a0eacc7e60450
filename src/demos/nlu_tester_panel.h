// The NLU tester a note's card can show ("TESTEUR NLU"): a typed sentence,
// the readings the French recogniser finds for it, and what the recogniser
// understood of the memory's current sentence.
#pragma once

struct MEMORY;

// Exported demo panel. The sentence and readings are kept between frames
// (in the memory viewer's state); editing the sentence drops the readings.
void DrawSimpleNLU_Demo(MEMORY* memory);
