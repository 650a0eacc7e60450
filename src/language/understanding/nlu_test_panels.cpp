// Panels of the understanding's regression tests (see nlu_test_panels.h).
//
// Index of this file:
// [SECTION] Texts of orders and tries
// [SECTION] Small widgets
// [SECTION] Tests panel
// [SECTION] Recognition details
#include "language/understanding/nlu_test_panels.h"

#include "language/understanding/nlu_test_records.h"
#include "language/understanding/nlu_test_runs.h"
#include "language/understanding/nlu_tests_file.h"
#include "memory/engine/structure/model_structure.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/param_widgets.h"

#include "imgui.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Draws the test list and, under each test, its expected relations, the relations obtained and the
// trace of every recognition step. Control goes downwards: DrawNluTestsPanel calls
// DrawNluResultDetails, which opens DrawNluStepTraces, then DrawNluStepTrace for each unfolded
// step. The drawing is immediate, so the records are read again at each call, and a button acts in
// the middle of the drawing. Two static buffers are shared, the filter text and the last try
// label. Indents, identifiers and colours pushed on ImGui's stacks have to be popped on every
// path.
char g_filter[512] = {};
// Holds the text that FormatTryLabel returns; the next call overwrites it.
char g_tryLabel[512] = {};

// ImGui's packed colours run alpha, blue, green, red from the high byte down, so red is the lowest
// byte and 0xFFFFFF00 is cyan.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kHeading = 0xFFFFFF00u;
constexpr uint32_t kExpectedHeading = 0xFF66FF00u;
constexpr uint32_t kHighlight = 0xFF00AAAAu;
// Horizontal position shared by the match heading and the rows under it, so that they line up.
constexpr float kMatchColumn = 700.0f;

// One line of formatted Windows-1252 text, in a colour or the style's.
void LineV(const uint32_t* colour, const char* format, va_list args)
{
    char text[1024];
    // Longer text is cut to 1023 characters and stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    if (colour)
        ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    // Drawn unformatted, because the text is already expanded and a percent sign in a name must
    // not be read as a format.
    ImGui::TextUnformatted(UiText(text));
    if (colour)
        ImGui::PopStyleColor();
}

// The attribute makes the compiler check the arguments against the format, as it does for printf.
__attribute__((format(printf, 1, 2))) void Line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LineV(nullptr, format, args);
    va_end(args);
}

__attribute__((format(printf, 2, 3))) void ColouredLine(uint32_t colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LineV(&colour, format, args);
    va_end(args);
}

// Answers an empty string for a null element or a missing name, so the result can go straight to a
// %s.
const char* NameOrEmpty(INTERFACEABLE* element)
{
    const char* name = element ? INTERFACEABLE::GetName(element) : nullptr;
    return name ? name : "";
}

// Colour of a score: green for 1, red for 0.
uint32_t ScoreColour(float score)
{
    int32_t red = static_cast<int32_t>((1.0f - score) * 255.0f);
    int32_t green = static_cast<int32_t>(score * 255.0f);
    // Scores outside 0 to 1 are clamped here; a negative or too large component would otherwise
    // spill into the neighbouring bytes.
    red = red > 255 ? 255 : (red < 0 ? 0 : red);
    green = green < 0 ? 0 : (green > 255 ? 255 : green);
    // A score of 0.5 gives 127 for both components, hence 0xFF007F7F, a dark yellow.
    return 0xFF000000u | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(red);
}

// Compares what was tried, not the address of the trace, so that the step's chosen try can be
// recognised among the tries listed under its models.
bool SameTry(const TAL::TRY_TRACE& a, const TAL::TRY_TRACE& b)
{
    return a.model == b.model && a.source == b.source && a.order == b.order &&
           a.linkRelationConcept == b.linkRelationConcept;
}

void ScoreTooltip(const TAL::TRY_TRACE& t)
{
    // One word packs four numbers: found in bits 0 to 7, defaulted in 8 to 11, foundable in 12 to
    // 15, length in 16 to 23. For example 0x44103 reads as 3 found, 1 defaulted, 4 foundable and a
    // length of 4.
    const int32_t found = static_cast<int32_t>(t.counts & 0xFF);
    const int32_t defaulted = static_cast<int32_t>((t.counts >> 8) & 0xF);
    const int32_t foundable = static_cast<int32_t>((t.counts >> 12) & 0xF);
    const int32_t length = static_cast<int32_t>((t.counts >> 16) & 0xFF);
    const int32_t orderCount = t.order ? t.order->order.Count() : 0;
    INTERFACEABLE* object = t.pattern.relation.P;
    ImGui::BeginTooltip();
    Line("Rapport Concepts trouv\xE9s / Concepts attendus (juge la reconnaissance seule)");
    // The score is worked out again from the raw sum, one stage per formula shown. With a raw
    // score of 3.6, an order of 4 and no object, the mean is 3.6 / 4 = 0.9.
    float dist = t.rawScore / static_cast<float>(orderCount + (object ? 1 : 0));
    TooltipFormulaFloat("fDist", "fDist /= (float)(Order.Count + (pObject!=NULL))", dist);
    Line("Au moins 50 pourcents des concepts max \xE0 trouver au bon endroit");
    // The threshold applies to the mean alone, before the two ratios below reduce it. The literal
    // has to stay equal to kAcceptedMean, which decides the real acceptance.
    TooltipFormulaInt(dist > 0.49f ? 1 : 0, "bOk", "bOk = fDist>0.49f");
    Line("Rapport Concepts trouv\xE9s / Nbr max de concept trouvable (our la comparaison \xE0 d'autres "
         "reconnaissance)");
    // A defaulted slot counts for half a found one. Going on with 3 found, 1 defaulted and 4
    // foundable: 0.9 x 3.5 / 4 = 0.7875.
    dist = dist * (static_cast<float>(found) + static_cast<float>(defaulted) / 2.0f) / static_cast<float>(foundable);
    TooltipFormulaFloat("fDist", "fDist *= (nConceptFound + nNotFoundButItsOK/2.f)/(float)nMaxConceptFoundable",
                        dist);
    // The literal is cut after \xE2 because a hexadecimal escape swallows each hexadecimal digit
    // that follows, and the c of "chis" is one. The same cut appears wherever an accented letter
    // precedes such a digit.
    Line("Rapport Concepts trouv\xE9s / mots utilis\xE9s (mesure du g\xE2" "chis de mots)");
    // Words covered but not used lower the score: with 3 found over a length of 4, 0.7875 x 3 / 4
    // gives about 0.59.
    dist = dist * static_cast<float>(found) / static_cast<float>(length);
    TooltipFormulaFloat("fDist", "fDist *= nConceptFound / (float)Len", dist);
    LabelledSeparator(ImGui::GetCurrentContext(), nullptr, 1, 2);
    Line("fDist(base) : %g", static_cast<double>(t.rawScore));
    Line("nConceptFound : %d", found);
    Line("nConceptNotFoundButItsOK : %d", defaulted);
    Line("Order.Count : %d", orderCount);
    Line("pObject : %s", object ? NameOrEmpty(object) : "NULL");
    Line("Len : %d", length);
    ImGui::EndTooltip();
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Texts of orders and tries
//-------------------------------------------------------------------------

void FormatTryText(const TAL::TRY_TRACE* tried, char* buffer, int32_t size)
{
    // Emptied first, so a null try or one without a source still leaves a valid string; size must
    // be at least 1.
    buffer[0] = 0;
    if (!tried || !tried->source)
        return;
    // The source is an untyped pointer whose real type depends on the model: a PATTERN when the
    // model has a locutionary, a STRUCTURE otherwise. Both casts rely on this test.
    if (tried->model && tried->model->HasLocutionary()) {
        static_cast<const TAL::PATTERN*>(tried->source)->relation.Print(buffer, size < 256 ? size : 256);
    } else {
        auto* structure = static_cast<TAL::MODEL::STRUCTURE*>(const_cast<void*>(tried->source));
        const char* name = INTERFACEABLE::GetName(structure);
        // A structure without a name in the memory falls back on its own name field, then on an
        // empty text.
        if (!name || !*name)
            name = structure->name ? structure->name : "";
        std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
    }
}

// Builds "[model - source - roles]" in the shared buffer. Use or copy the result before the next
// call; two labels in one format call would both show the later one. A null try gives the brackets
// and dashes with nothing between them.
const char* FormatTryLabel(const TAL::TRY_TRACE* tried)
{
    char text[256];
    // Zeroed because ToText is only called when the try has an order.
    char roles[256] = {};
    FormatTryText(tried, text, sizeof text);
    if (tried && tried->order)
        ROLE_PATH_t::ToText(RolePathOf(tried->order->order), roles, sizeof roles);
    std::snprintf(g_tryLabel, sizeof g_tryLabel, "[%s - %s - %s]",
                  tried && tried->model ? tried->model->text.c_str() : "", text, roles);
    return g_tryLabel;
}

//-------------------------------------------------------------------------
// [SECTION] Small widgets
//-------------------------------------------------------------------------

char* NluTestsFilter()
{
    // Hands out the panel's own writable buffer, not a copy: what is written there filters the
    // list at its next drawing. The text is UTF-8 and must stay terminated within 512 bytes.
    return g_filter;
}

// A null ui keeps the current context; another one becomes current and stays so after the call.
// The formatted label is also the ImGui identifier, so callers end it with ## and an address to
// tell apart headers with equal text.
bool ColoredCollapsingHeaderF(ImGuiContext* ui, bool highlight, uint32_t colour, const char* format, ...)
{
    if (ui)
        ImGui::SetCurrentContext(ui);
    char label[512];
    va_list args;
    va_start(args, format);
    // A label over 511 bytes loses its end first, and with it the ## suffix that makes it unique.
    std::vsnprintf(label, sizeof label, format, args);
    va_end(args);
    if (highlight) {
        ImGui::PushStyleColor(ImGuiCol_Header, colour);
        ImGui::PushStyleColor(ImGuiCol_Text, 0xFF000000u);
    }
    const bool open = ImGui::CollapsingHeader(UiText(label));
    // Popped whether the header is open or not, and before returning, so that the content the
    // caller draws keeps the normal colours.
    if (highlight)
        ImGui::PopStyleColor(2);
    return open;
}

void TooltipFormulaFloat(const char* name, const char* formula, float value)
{
    Line("%s", formula);
    Line("\t=>");
    ImGui::SameLine();
    Line("%s : %g", name, static_cast<double>(value));
}

// Takes the value first, unlike TooltipFormulaFloat, which takes it last.
void TooltipFormulaInt(int32_t value, const char* name, const char* formula)
{
    Line("%s", formula);
    Line("\t=>");
    ImGui::SameLine();
    Line("%s : %d", name, value);
}

// Answers 1 when "Done!" was clicked, -1 when the record was deleted, and 0 otherwise, also for a
// null record. With withDelete, record must be an element of understanding->records, since its
// index comes from its address; the "Done!" button is then not offered.
int32_t DrawRelationPatternIds(MEMORYGUI_CONTEXT* context, const RELATION_DATA_t* record,
                               TAL::UNDERSTANDING* understanding, const RELATION_DATA_t* selected, bool withDelete)
{
    if (!record)
        return 0;
    Line("< ");
    const int32_t n = record->EndCount();
    for (int32_t p = 0; p < 4; ++p) {
        ImGui::SameLine();
        if (p < n) {
            INTERFACEABLE* end = record->End(p);
            const int32_t k = TAL::RecordIndexOf(understanding, end);
            // The place serves as identifier, because the same concept may fill two ends and its
            // buttons would otherwise collide.
            ImGui::PushID(p);
            if (p == 1) {
                // The link carries the low 32 bits of the record's own address. An end that refers
                // to a record shows the address of that record, so the reader can pair the two.
                Line("%s(%x)", NameOrEmpty(end), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
            } else if (k >= 0) {
                const RELATION_DATA_t* other = &understanding->records[k];
                // An end that is itself a record of the understanding is named by that record's
                // link.
                Line("%s(%x)", NameOrEmpty(other->L), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other)));
            } else if (context) {
                context->ConceptButton(end);
            } else {
                Line("%s", NameOrEmpty(end));
            }
            ImGui::PopID();
        }
        // No comma follows the third end, so a record of three ends reads S, L, T and then the
        // truth, without an empty place for the fourth.
        if (p != 2) {
            ImGui::SameLine();
            Line(", ");
        }
    }
    ImGui::SameLine();
    Line("%g", static_cast<double>(record->fTruth));
    ImGui::SameLine();
    Line(">");
    if (withDelete && understanding) {
        const int32_t index = static_cast<int32_t>(record - understanding->records);
        // For index 3 this spells " X ##3": the button shows X, and the digit only keeps the
        // identifiers of the rows apart.
        char label[8] = {' ', 'X', ' ', '#', '#', static_cast<char>('0' + index), 0};
        ImGui::SameLine();
        // The button is drawn before the index is tested; a click on a record outside the used
        // range deletes nothing.
        if (DrawButton(ImGui::GetCurrentContext(), label) && index >= 0 && index < understanding->count) {
            // Closes the gap while keeping the order. Afterwards record points at what was the
            // next element, which is why -1 warns the caller that its own record is gone.
            for (int32_t i = index; i + 1 < understanding->count; ++i)
                understanding->records[i] = understanding->records[i + 1];
            understanding->count -= 1;
            return -1;
        }
        return 0;
    }
    if (selected && selected == record) {
        ImGui::SameLine();
        if (DrawButton(ImGui::GetCurrentContext(), " Done! "))
            return 1;
    }
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Tests panel
//-------------------------------------------------------------------------

void DrawNluTestsPanel(MEMORY* memory)
{
    if (!memory)
        return;
    MEMORYGUI_CONTEXT* context = GetMemoryGuiState(memory);
    // Until the tests are loaded the panel is just this button, and the frame of the click draws
    // nothing more.
    if (!TAL::AreTestsLoaded()) {
        if (DrawButton(ImGui::GetCurrentContext(), "Charger les tests!"))
            TAL::RunTests(memory);
        return;
    }
    if (!ImGui::CollapsingHeader("Liste des tests NLU"))
        return;
    ImGui::Indent();
    const TAL::NLU_DUMP_SUMS& sums = TAL::GetDumpSums();
    // The score is a fraction, so 0.875 shows as 87.50%. The percent sign is passed as an argument
    // instead of being doubled in the format.
    Line("Score global : %.2f%c (%.2fs)", sums.score * 100.0, '%', sums.duration / 1000.0);
    Line("Filter ");
    ImGui::SameLine();
    ImGui::InputText("##Filter", g_filter, sizeof g_filter);
    // The filter is typed in UTF-8; the sentences are Windows-1252.
    char filter[sizeof g_filter];
    // Converted into a copy, since InputText goes on editing the UTF-8 text at the next frame.
    AnsiFromUiText(g_filter, filter, sizeof filter);
    TABLE_ELEMENTS* table = GetTestTable(memory);
    for (int32_t i = 0; table && i < table->count; ++i) {
        TEST* test = static_cast<TEST*>((*table)[i]);
        // A null entry takes the empty sentence and is skipped just below, so test is not null in
        // the rest of the loop.
        const char* sentence = test ? test->FirstSentence() : "";
        // The search is case-sensitive and looks at the first sentence only; an empty filter lets
        // every sentence through.
        if (!*sentence || (filter[0] && !std::strstr(sentence, filter)))
            continue;
        // Two tests may begin with the same sentence; their address keeps their headers and
        // buttons apart.
        ImGui::PushID(test);
        // The state is kept aside because the count, score and time must be drawn on the header's
        // line before any content goes below it.
        const bool open = ImGui::CollapsingHeader(UiText(sentence));
        ImGui::SameLine();
        Line("(%d)[", test->created.count);
        ImGui::SameLine();
        ColouredLine(ScoreColour(test->score), "%g", static_cast<double>(test->score));
        ImGui::SameLine();
        Line("] => %gms", static_cast<double>(test->duration));
        if (open) {
            ImGui::Indent();
            Line("Dur\xE9" "e du test : %f ms", static_cast<double>(test->duration));
            ImGui::SameLine();
            // The cast drops the decimals: 0.999 shows as 99%.
            Line("Score global : %d%c", static_cast<int32_t>(test->score * 100.0f), '%');
            ImGui::SameLine();
            char rerun[64];
            std::snprintf(rerun, sizeof rerun, "Re-run##%p", static_cast<void*>(test));
            // The test runs here, in the middle of the drawing: the lines below read the records
            // after the run, while the header above was drawn from those before it.
            if (DrawButton(ImGui::GetCurrentContext(), rerun))
                TAL::RunTest(test);
            if (test->expected.count > 0) {
                ColouredLine(kExpectedHeading, "R\xE9sultat attendu :");
                ImGui::SameLine();
                ImGui::SetCursorPosX(kMatchColumn);
                ColouredLine(kHeading, "Matching avec le r\xE9sultat obtenu :");
                ImGui::Indent();
                for (int32_t j = 0; j < test->expected.count; ++j) {
                    ImGui::PushID(j);
                    DrawRelationPatternIds(context, &test->expected.records[j], &test->expected, nullptr, false);
                    ImGui::SameLine();
                    ImGui::SetCursorPosX(kMatchColumn);
                    // Results are paired with expected relations by index. The list may be
                    // shorter, and a relation without a result then shows a score of 0.
                    const TEST_RESULT_t* r = j < test->expectedResults.count ? &test->expectedResults[j] : nullptr;
                    Line("gScore = %g => ", r ? static_cast<double>(r->total) : 0.0);
                    if (r && r->total != 0.0f) {
                        // Asks about the last item drawn, so it must directly follow the score's
                        // line.
                        if (ImGui::IsItemHovered())
                            ImGui::SetTooltip("< %g, %g, %g, %g>", static_cast<double>(r->endScores[0]),
                                              static_cast<double>(r->endScores[1]),
                                              static_cast<double>(r->endScores[2]),
                                              static_cast<double>(r->endScores[3]));
                        // The match points into the created relations, so subtracting their start
                        // gives its index; -1 is never used, as the next test requires a match.
                        const int32_t kept = r->match ? static_cast<int32_t>(r->match - test->created.data) : -1;
                        if (r->match && context) {
                            ImGui::SameLine();
                            // The relation is drawn only while CreatedStillShown agrees; otherwise
                            // a text takes its place and the relation itself is not drawn.
                            if (TAL::CreatedStillShown(test, kept))
                                context->DrawRelationInline(r->match);
                            else
                                Line("%s", TAL::CreatedShownText(test, kept));
                        }
                    }
                    ImGui::PopID();
                }
                ImGui::Unindent();
            } else {
                Line("Pas de r\xE9sultat attendu...");
            }
            DrawNluResultDetails(context, &test->created, test->stepTraces, test);
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

//-------------------------------------------------------------------------
// [SECTION] Recognition details
//-------------------------------------------------------------------------

void DrawNluResultDetails(MEMORYGUI_CONTEXT* context, const DYN_ARRAY<RELATION_DATA_t>* created,
                          const DYN_ARRAY<TAL::STEP_TRACE>* traces, const TEST_RECORD* shownBy)
{
    // A null list and an empty one end in the same "NULL" line.
    if (created && created->count > 0) {
        ColouredLine(kHeading, "D\xE9tail des r\xE9sultats obtenus :");
        ImGui::Indent();
        for (int32_t i = 0; i < created->count; ++i) {
            ImGui::PushID(i);
            // Without shownBy there is nothing to ask, and each relation is drawn directly.
            if (shownBy && !TAL::CreatedStillShown(shownBy, i))
                Line("%s", TAL::CreatedShownText(shownBy, i));
            else if (context)
                context->DrawRelationInline(&(*created)[i]);
            ImGui::PopID();
        }
        ImGui::Unindent();
    } else {
        Line("Resultat du NLU : NULL!!!");
    }
    char label[64];
    // The address after ## is not displayed; it separates this header from those of other results.
    std::snprintf(label, sizeof label, "D\xE9tails##%p", static_cast<const void*>(traces));
    // The header is drawn first in the condition, so it appears even when there are no traces to
    // open.
    if (ImGui::CollapsingHeader(UiText(label)) && traces)
        DrawNluStepTraces(context, traces);
}

void DrawNluStepTraces(MEMORYGUI_CONTEXT* context, const DYN_ARRAY<TAL::STEP_TRACE>* traces)
{
    if (!traces)
        return;
    ImGui::Indent();
    for (int32_t i = 0; i < traces->count; ++i) {
        const TAL::STEP_TRACE& step = (*traces)[i];
        char label[64];
        std::snprintf(label, sizeof label, "Essai[%d]##%p", i, static_cast<const void*>(&step));
        const bool open = ImGui::CollapsingHeader(label);
        ImGui::SameLine();
        // A step succeeded exactly when its chosen try has a model; DrawNluStepTrace applies the
        // same test.
        if (step.chosenTry.model) {
            ColouredLine(kGreen, "SUCCES");
            ImGui::SameLine();
            Line(" [");
            ImGui::SameLine();
            ImGui::PushID(i);
            if (context)
                context->DrawRelationLabel(&step.chosenTry.pattern.relation, nullptr, 0);
            ImGui::PopID();
            ImGui::SameLine();
            Line("]");
        } else {
            ColouredLine(kRed, "ECHEC");
        }
        // Comes after the outcome, which has to sit on the header's own line.
        if (open)
            DrawNluStepTrace(context, &step);
    }
    ImGui::Unindent();
}

void DrawNluStepTrace(MEMORYGUI_CONTEXT* context, const TAL::STEP_TRACE* trace)
{
    if (!trace)
        return;
    ImGui::PushID(trace);
    ImGui::Indent();
    Line("Mots utilisables : ");
    for (int32_t w = 0; w < trace->words.count; ++w) {
        ImGui::SameLine();
        // A word can occur twice in the sentence, so its position is the identifier.
        ImGui::PushID(w);
        if (context)
            context->ConceptButton(trace->words[w], nullptr, nullptr, 255);
        ImGui::PopID();
    }
    const TAL::TRY_TRACE& chosen = trace->chosenTry;
    if (chosen.model) {
        const bool plain = !chosen.model->HasLocutionary();
        char source[256] = {};
        // Only a structure is named here; for a model with a locutionary the part after the slash
        // stays empty.
        if (plain)
            FormatTryText(&chosen, source, sizeof source);
        Line("Models reconnus : %s / %s", chosen.model->text.c_str(), source);
        Line("Relations cr\xE9\xE9" "es : ");
        ImGui::Indent();
        for (int32_t r = 0; r < trace->relations.count; ++r) {
            ImGui::PushID(r);
            if (context)
                context->DrawRelationInline(&trace->relations[r]);
            ImGui::PopID();
        }
        ImGui::Unindent();
    } else {
        Line("Aucun models reconnus...");
    }
    // Adds the time of abandoned tries only. A try that went through but lost against a better one
    // is not counted.
    int64_t failed = 0;
    for (const TAL::MODEL_TRACE& m : trace->models)
        for (const TAL::TRY_TRACE& t : m.tries)
            if (t.failingConcept)
                failed += t.time;
    Line("Dur\xE9" "es :");
    ImGui::Indent();
    Line("Total : %dus", static_cast<int32_t>(trace->totalTime));
    Line("Total Tests de combinaisons : %dus", static_cast<int32_t>(trace->modelsTime));
    Line("Tests infructueux : %" PRId64 "us", failed);
    Line("Finalisation : %dus", static_cast<int32_t>(trace->restTime));
    // Derived, not recorded: a total of 1200 with 900 for the models and 100 for the rest leaves
    // 200.
    Line("Traitements autre : %dus", static_cast<int32_t>(trace->totalTime - trace->modelsTime - trace->restTime));
    ImGui::Unindent();
    Line("Combinaisons : ");
    for (int32_t mi = 0; mi < trace->models.count; ++mi) {
        const TAL::MODEL_TRACE& m = trace->models[mi];
        // Highlights the model of the chosen try, so the winner can be spotted while the list is
        // folded.
        if (!ColoredCollapsingHeaderF(nullptr, chosen.model == m.model, kHighlight, "%s##%x",
                                      m.model ? m.model->text.c_str() : "",
                                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&m))))
            continue;
        ImGui::Indent();
        for (int32_t ti = 0; ti < m.tries.count; ++ti) {
            const TAL::TRY_TRACE& t = m.tries[ti];
            char text[256];
            char roles[256] = {};
            FormatTryText(&t, text, sizeof text);
            if (t.order)
                ROLE_PATH_t::ToText(RolePathOf(t.order->order), roles, sizeof roles);
            const bool open = ColoredCollapsingHeaderF(nullptr, SameTry(t, chosen), kHighlight, "%s - %s -##%x", text,
                                                       roles, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&t)));
            ImGui::SameLine();
            // A failing concept means the try stopped on a slot. Its absence means that the try
            // was completed, not that it won; the replacement lines further down tell that.
            if (t.failingConcept)
                ColouredLine(kRed, "ABANDONN\xE9");
            else
                ColouredLine(kGreen, "R\xE9USSI [%g]", static_cast<double>(t.score));
            ImGui::SameLine();
            if (t.linkRelationConcept)
                Line("(%s)", NameOrEmpty(t.linkRelationConcept));
            else
                Line("(aucun sens d'action test\xE9)");
            // Placed after the outcome, so folded tries show it too, and before the push and the
            // indent, so skipping leaves the stacks balanced.
            if (!open)
                continue;
            ImGui::PushID(&t);
            ImGui::Indent();
            Line("Dur\xE9" "e : %dus", static_cast<int32_t>(t.time));
            if (t.failingConcept) {
                char role[32];
                ROLE_PATH_t::RoleName(role, sizeof role, t.failingSlot);
                Line("Combinaison abandonn\xE9" "e au role : %s", role);
                Line("Concept recherch\xE9 :");
                ImGui::SameLine();
                if (context)
                    context->ConceptButton(t.failingConcept);
                if (t.notExecutedReason)
                    Line("N'a pas \xE9t\xE9 ex\xE9" "cut\xE9" "e car : %s", t.notExecutedReason);
            } else {
                Line("fScore : %g", static_cast<double>(t.score));
                // Bound to the fScore line just drawn; a line inserted between them would take
                // over the tooltip.
                if (ImGui::IsItemHovered())
                    ScoreTooltip(t);
                Line("Illocutoire : ");
                ImGui::SameLine();
                if (context)
                    context->DrawRelationInline(&t.pattern.relation);
                Line("Mots utilis\xE9s : <");
                const RELATION_DATA_t& rel = t.pattern.relation;
                const int32_t slots = (rel.S != nullptr) + (rel.L != nullptr) + (rel.T != nullptr) +
                                      (rel.P != nullptr) + (t.pattern.complement != nullptr);
                for (int32_t k = 0; k < slots; ++k) {
                    ImGui::SameLine();
                    // The loop runs over slots, while the indices are stored by position in the
                    // order, hence this translation. Without an order the position is -1 and the
                    // slot shows NOT_FOUND.
                    const int32_t p = t.order ? TAL::OrderPosition(t.order->order, k) : -1;
                    int32_t index = -1;
                    if (p >= 0) {
                        // Each position holds a signed 4-bit word index, position 0 lowest. With
                        // 0xE2, position 0 gives word 2; position 1 gives 14, which becomes 14 -
                        // 16 = -2.
                        index = static_cast<int32_t>((t.pattern.order.order.indices >> (4 * p)) & 0xF);
                        if (index >= 8)
                            index -= 16;
                    }
                    ImGui::PushID(k);
                    // Tested before the range check, which would report -2 as not found like the
                    // other negative values.
                    if (p >= 0 && index == -2)
                        Line("USE_PREVIOUS");
                    else if (p < 0 || index < 0 || index >= trace->words.count)
                        Line("NOT_FOUND");
                    else if (context)
                        context->ConceptButton(trace->words[index]);
                    ImGui::PopID();
                    ImGui::SameLine();
                    Line(",");
                }
                ImGui::SameLine();
                Line(">");
                // The passive mark is a flag in the same word as the packed counts.
                Line("-- Tournure %s", (t.counts & TAL::kCountsSwapped) ? "passive" : "active");
            }
            // A try that was itself replaced names only its successor; what it had replaced before
            // is shown only for a try that kept its place.
            if (TAL::IsTryId(t.replacedBy)) {
                // The constness is cast away just to call FindTry, and nothing is changed through
                // it. An identifier that finds no try gives an empty label.
                const TAL::TRY_TRACE* by = const_cast<TAL::STEP_TRACE*>(trace)->FindTry(t.replacedBy);
                Line("Remplac\xE9" "e par la combinason : %s", by ? FormatTryLabel(by) : "");
                if (t.replacedByReason) {
                    ImGui::SameLine();
                    Line(" car %s", t.replacedByReason);
                }
            } else {
                if (TAL::IsTryId(t.replaced)) {
                    const TAL::TRY_TRACE* old = const_cast<TAL::STEP_TRACE*>(trace)->FindTry(t.replaced);
                    Line("Remplace la combinason : %s", old ? FormatTryLabel(old) : "");
                }
                if (t.replacedReason)
                    Line("Est la meilleure car %s", t.replacedReason);
            }
            // Independent of the branches above: it names the try that kept its place against this
            // one.
            if (TAL::IsTryId(t.lostAgainst)) {
                const TAL::TRY_TRACE* winner = const_cast<TAL::STEP_TRACE*>(trace)->FindTry(t.lostAgainst);
                Line("N'a pas remplac\xE9 la combinaison : %s", winner ? FormatTryLabel(winner) : "");
                if (t.lostAgainstReason) {
                    ImGui::SameLine();
                    Line(" car %s", t.lostAgainstReason);
                }
            }
            // From here on the indents and identifiers are undone in the reverse order of their
            // opening, first for the try, then for the model and the step.
            ImGui::Unindent();
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    ImGui::Unindent();
    ImGui::PopID();
}
