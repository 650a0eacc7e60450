// The inference demo a note's card can show: a small scene (four persons
// chained by bigAction, a breakfast, an apple cut, eaten and choked on,
// places and times) and what the relation iterator infers from the
// relations of one of its concepts, each inference with its two premises.
#pragma once

struct MEMORY;

// Exported demo panel. The scene is built in the memory on the panel's first
// frame for that memory (when every concept it needs is there).
void DrawNewInferenceSystemDemo(MEMORY* memory);
