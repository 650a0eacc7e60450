// The model-matching panel a note's card can show: a model person
// ("Américain") with what it eats, votes for and owns, and two instances of
// it, one true to the model and one not, each with its relations and how
// well it matches the model.
#pragma once

struct CONCEPT;
struct MEMORY;
struct MEMORYGUI_CONTEXT;

// Exported demo panel. The sample is built in the memory on the panel's first
// frame for that memory (when every concept it looks up is there) and only
// drawn afterwards.
void DemoMatchModel(MEMORY* memory);

// One concept of the panel: its quoted name, its own relations but the
// inheritances, and with a model its score against it ("Match Model : ").
void DrawMatchModelResult(CONCEPT* node, MEMORYGUI_CONTEXT* context, CONCEPT* model);
