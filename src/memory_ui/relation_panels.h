// Relation panels: how the viewer shows a relation <S, L, T, P> everywhere.
// The one-line label, the bracketed inline form and the detail tree are the
// panel context's own (MEMORYGUI_CONTEXT::DrawRelationLabel, ...Inline,
// ...Details, memory_gui.h); here the rest: the relation shown as its
// generated sentence, the display callback of RELATION (creation, truth
// editor, consequences), the explanation of one inference step and the text
// of a four-end pattern.
//
// Ends are never read after being found destroyed: a destroyed end, or one of
// another memory, shows "DESTROYED".
#pragma once

#include <atomic>
#include <cstdint>

struct BRACKET;
struct COMPLETE_RELATION;
struct CONCEPT;
struct ImGuiContext;
struct MEMORYGUI_CONTEXT;
struct RELATION;
struct RITER;

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kDestroyedEndColour = 0xFFCCCCCCu;
constexpr uint32_t kPositiveTruthColour = 0xEEEEFFEEu;
constexpr uint32_t kNonPositiveTruthColour = 0xEEAAEEFFu;

// Relation record flags the panels use.
constexpr uint32_t kRelationSentenceGenerated = 0x8;
constexpr uint32_t kRelationHiddenFromConcept = 0x10;

// The sentence of the relation when one was generated (record flag 0x8 and
// a sentence found); otherwise the flag is cleared, so that it is generated
// again, and the detail tree is drawn.
void DrawRelationAsSentence(RELATION* relation, CONCEPT* node, MEMORYGUI_CONTEXT* context);

// The display callback of RELATION: inline form, "Turn %s to concept",
// creation, "Credal info" (the truth slider), consequences and causes.
int32_t DisplayRelation(RELATION* relation);
// The display callback of COMPLETE_RELATION: the detail tree of its relation.
int32_t DisplayCompleteRelation(COMPLETE_RELATION* entry);

// One line explaining the iterator's current step: " Puisque [...] et que
// [...] alors ..." for an inferred step; nothing for a step that is not
// inferred or goes through an inheritance link, unless every inference is
// asked for.
void DrawInferenceExplanation(MEMORYGUI_CONTEXT* context, RITER* iterator);
// "Montrer toutes les inférences", the inference demo panel's switch (off).
std::atomic<int32_t>& ShowAllInferences();

// "<%s, %s, %s, %s, %g>" with the names of the pattern's ends ("NONE" for an
// empty one) and its value, wrapped.
void DrawPatternText(ImGuiContext* ui, const BRACKET* pattern);
