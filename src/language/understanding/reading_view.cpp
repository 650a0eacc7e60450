// The readings view (see reading_view.h).
#include "language/understanding/reading_view.h"

#include "language/understanding/recognizer.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory_api.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/relation_panels.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <string>

namespace {

// An element that is null or has no name gives an empty string, so the result can go straight to a
// %s.
const char* NameOf(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "";
}

// The reading's relation as a pattern of plain concepts.
void DrawReadingPattern(const TAL::READING& reading)
{
    // Only the four ends and the truth value are copied; a complement is not part of this pattern
    // and has to be drawn by the caller.
    BRACKET pattern;
    for (int32_t slot = 0; slot < 4; ++slot)
        pattern.slots[slot] = reading.pattern.relation.End(slot);
    pattern.truth = reading.pattern.relation.fTruth;
    DrawPatternText(ImGui::GetCurrentContext(), &pattern);
}

// The text a linking word is written with: its first adverb form, else its
// first form, else the concept's name.
const char* LinkingWordText(CONCEPT* linkingWord)
{
    // The text returned is borrowed from the form or the concept, so callers use it at once and
    // don't free it.
    ASSOCIATION* form = GetWordFormOfConcept(linkingWord, nullptr, bAdverb, 0);
    if (!form)
        form = GetWordFormOfConcept(linkingWord, nullptr, WORD_FLAGS_t{}, 0);
    return form ? form->szText : NameOf(linkingWord);
}

// Drawn unformatted, so a % in a sentence model is shown as it is.
void TextLine(const std::string& text)
{
    ImGui::TextUnformatted(UiText(text.c_str()));
}

} // namespace

void NLU_RESULT_VIEW(const TAL::READING_TABLE* table, MEMORYGUI_CONTEXT* context, bool headings)
{
    if (!table || table->count <= 0)
        return;
    char line[512];
    if (table->count == 1) {
        const TAL::READING& reading = table->readings[0];
        if (headings) {
            std::snprintf(line, sizeof line, "Model le plus proche : %s (%g)",
                          reading.model ? reading.model->text.c_str() : "", static_cast<double>(reading.score));
            TextLine(line);
            // The literal is split because a hex escape takes every hex digit after it: unsplit,
            // the e would be read as part of \xE9.
            TextLine("Relation cr\xE9" "e :");
        }
        DrawReadingPattern(reading);
        if (reading.pattern.complement) {
            std::snprintf(line, sizeof line, "<%s, %s, %s>", NameOf(reading.pattern.relation.S), "timePosAction",
                          NameOf(reading.pattern.complement));
            TextLine(line);
        }
        return;
    }
    if (headings) {
        TextLine("Phrases modeles les plus proches : ");
        std::string models;
        // A linking word goes before the model of its own reading: models A and B, with "et" held
        // by B, give "A + et + B".
        for (int32_t i = 0; i < table->count; ++i) {
            const TAL::READING& reading = table->readings[i];
            if (reading.linkingWord)
                models += std::string(" + ") + LinkingWordText(reading.linkingWord);
            if (i > 0)
                models += " + ";
            models += reading.model ? reading.model->text.c_str() : "";
        }
        TextLine(models);
        TextLine("Relations cr\xE9" "es : ");
    }
    for (int32_t i = 0; i < table->count; ++i) {
        const TAL::READING& reading = table->readings[i];
        // The index keeps the ImGui IDs of one reading's items apart from those of the next.
        ImGui::PushID(i);
        // A later reading's linking word joins it to the one before, so it precedes the relation;
        // the first reading's follows its relation, leading to the second. Without a context the
        // relations are drawn with no linking words.
        if (reading.linkingWord && i > 0 && context)
            context->TextF(" %s ", NameOf(reading.linkingWord));
        // Called for the first reading too, which puts its relation on the line of the item drawn
        // just before, the caption when headings are on.
        ImGui::SameLine();
        DrawReadingPattern(reading);
        if (reading.linkingWord && i == 0 && context)
            context->TextF(" %s ", NameOf(reading.linkingWord));
        ImGui::PopID();
    }
}
