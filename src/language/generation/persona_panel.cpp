// The persona's window "Pemrod": the dialog with the agent (dialog mode), the
// text-processing demo (expert mode), and the persona's picture with its
// blinking eyes in the lower right corner. Drawn by the memory window on the
// viewer thread, under the memory lock.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Readings
// [SECTION] Window
// [SECTION] Installation
#include "language/generation/persona_panel.h"

#include "language/generation/dialog_chain.h"
#include "language/generation/dialog_debug_window.h"
#include "language/generation/persona.h"
#include "language/understanding/reading_view.h"
#include "memory/engine/service_lock_client.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "platform/clock.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Helpers
//-------------------------------------------------------------------------

namespace {

constexpr float kPictureMargin = 20.0f;    // from the window's lower right corner
constexpr float kOverlayOffsetX = 22.0f;   // the eyes, from the picture's upper left corner
constexpr float kOverlayOffsetY = 18.0f;
constexpr float kModeButtonMargin = 20.0f;

// The result is null when the persona, its memory or the viewer is absent; callers test it before
// drawing, since the buttons need the viewer's context.
MEMORYGUI* ViewerOf(PEMROD* persona)
{
    return persona && persona->memory ? static_cast<MEMORYGUI*>(vMEMORY::FindMemoryGui(persona->memory)) : nullptr;
}

// Null when the memory has no user access, so the drawing code has to accept a missing user.
CONCEPT* CurrentUser(MEMORY* memory)
{
    return memory && memory->userAccess ? CONCEPT::Cast(memory->userAccess->Get()) : nullptr;
}

// The persona's 1024-byte input, edited as UTF-8; true on ENTER.
bool PersonaInput(char* text, int32_t size)
{
    // A character of a single-byte code page takes at most three bytes in UTF-8 (the euro sign
    // does), so 1023 characters and the terminator need 3070 bytes at most and fit in these 3073.
    char utf8[3 * PERSONA_PANEL_STATE::kInputSize + 1];
    std::snprintf(utf8, sizeof utf8, "%s", UiText(text));
    if (!ImGui::InputText("##input", utf8, sizeof utf8, ImGuiInputTextFlags_EnterReturnsTrue)) {
        // Typed text is kept as it is typed, not only on ENTER.
        AnsiFromUiText(utf8, text, size);
        return false;
    }
    AnsiFromUiText(utf8, text, size);
    return true;
}

// The right-aligned mode button; true when clicked. The width is measured once.
bool ModeButton(float* width, const char* label)
{
    // A negative width means not measured yet. The measure waits for the first drawing because it
    // needs the current font.
    if (*width < 0.0f)
        *width = ImGui::CalcTextSize(label).x;
    // In a window 400 wide, a label of 100 starts at 400 - 100 - 20 = 280.
    ImGui::SameLine(ImGui::GetWindowWidth() - *width - kModeButtonMargin);
    return ImGui::Button(label);
}

// Paints through the window's draw list in screen coordinates, so the layout cursor does not move.
// For a window at (100, 50) of 400 x 300, the lower right corner is (480, 330), a 77 x 100 picture
// starts at (403, 230) and the eyes at (425, 248).
void DrawPicture(PEMROD* persona)
{
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const PERSONA_PICTURE& picture = persona->picture;
    // The mask keeps the index within the two overlays.
    const PERSONA_PICTURE& overlay = persona->overlays[persona->overlayIndex & 1];
    const ImVec2 lowerRight(position.x + size.x - kPictureMargin, position.y + size.y - kPictureMargin);
    const ImVec2 upperLeft(lowerRight.x - picture.width, lowerRight.y - picture.height);
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (picture.texture >= 0)
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture.texture)), upperLeft, lowerRight,
                       ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), 0xFFFFFFFFu);
    // Added after the picture, so that the eyes are painted over it.
    if (overlay.texture >= 0) {
        const ImVec2 eyes(upperLeft.x + kOverlayOffsetX, upperLeft.y + kOverlayOffsetY);
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(overlay.texture)), eyes,
                       ImVec2(eyes.x + overlay.width, eyes.y + overlay.height), ImVec2(0.0f, 0.0f),
                       ImVec2(1.0f, 1.0f), 0xFFFFFFFFu);
    }
}

int64_t MonotonicMs()
{
    // Multiplying first keeps the fraction of a second: 25,000,000 ticks at 10,000,000 per second
    // give 2500 ms, where dividing first would give 2000.
    return platform::PerformanceCounter() * 1000 / platform::PerformanceFrequency();
}

} // namespace

// Ends on the ":" without holding the line; a caller that wants text after it calls SameLine
// itself.
void DrawPersonaName(PEMROD* persona, CONCEPT* node)
{
    MEMORYGUI* viewer = ViewerOf(persona);
    if (!viewer || !node)
        return;
    const bool agent = persona->memory && node == persona->memory->GetOwnerConcept();
    viewer->context.ConceptButton(node, agent ? "Pemrod" : nullptr);
    ImGui::SameLine();
    ImGui::TextUnformatted(":");
}

//-------------------------------------------------------------------------
// [SECTION] Readings
//-------------------------------------------------------------------------

void SubmitPersonaText(PEMROD* persona, const char* text, CONCEPT* user)
{
    if (!persona)
        return;
    if (text) {
        // The answer is not needed here: doubtful readings stay in the panel's table, and the call
        // without a text draws them.
        persona->SubmitText(text, user);
        return;
    }
    persona->SubmitText(nullptr, user); // binds the table on the first call
    const TAL::READING_TABLE& table = persona->panel.readings.table;
    MEMORYGUI* viewer = ViewerOf(persona);
    // A text that was registered has its readings forgotten, so only a text held back leaves
    // something to draw.
    if (table.count <= 0 || !viewer)
        return;
    DrawPersonaName(persona, user);
    NLU_RESULT_VIEW(&table, &viewer->context, false);
    for (int32_t i = 0; i < table.count; ++i) {
        const TAL::READING& reading = table.readings[i];
        if (reading.score >= PEMROD::kSureReadingScore)
            continue;
        DrawPersonaName(persona, persona->memory->GetOwnerConcept());
        ImGui::SameLine();
        DrawRelationPatternText(reading.pattern.relation);
        ImGui::SameLine();
        ImGui::TextUnformatted(" ??");
    }
}

//-------------------------------------------------------------------------
// [SECTION] Window
//-------------------------------------------------------------------------

namespace {

// Walks the user's records in their order and takes the user's end in whatever slot it is, so
// lines said to the user appear as well as the user's own; the relation's subject is named as the
// speaker.
void DrawConversation(PEMROD* persona, MEMORYGUI* viewer, CONCEPT* user)
{
    CONCEPT* say = persona->memory->GetAccessConcept(AX_sayAction);
    RELATION* previous = nullptr;
    for (COMPLETE_RELATION* end : user->relationEnds) {
        RELATION* relation = end ? end->relation.Get() : nullptr;
        // A user who speaks to himself holds both ends of one utterance.
        if (!relation || relation == previous || !say || !CONCEPT::ElementIsA(relation->data.L, say))
            continue;
        // Set only for utterances, so other records lying between the two ends of one utterance do
        // not make it appear twice.
        previous = relation;
        RELATION* meant = GetUtteranceMeaning(CONCEPT::Cast(relation->data.L));
        if (!meant)
            continue;
        // The same concepts recur from line to line; the relation's address keeps the ids of their
        // buttons apart.
        ImGui::PushID(relation);
        DrawPersonaName(persona, CONCEPT::Cast(relation->data.S));
        ImGui::SameLine();
        viewer->context.DrawRelationInline(&meant->data);
        ImGui::PopID();
    }
}

void DrawDialogMode(PEMROD* persona, MEMORYGUI* viewer, CONCEPT* user)
{
    PERSONA_PANEL_STATE& panel = persona->panel;
    if (user) {
        viewer->context.ConceptButton(user);
        ImGui::SameLine();
    }
    ImGui::TextUnformatted(":");
    ImGui::SameLine();
    if (PersonaInput(panel.input, sizeof panel.input)) {
        SubmitPersonaText(persona, panel.input, user);
        // Cleared whether or not the text was registered. The doubtful readings drawn below come
        // from the table, not from this input.
        panel.input[0] = 0;
    }
    // The mode was already chosen for this frame, so the switch shows on the next one.
    if (ModeButton(&panel.modeButtonWidths[0], "<Mode Expert>"))
        panel.mode = 0;
    ImGui::Separator();
    if (user)
        DrawConversation(persona, viewer, user);
    // Runs on each frame of this mode, after the input, so a doubtful text gets its answer in the
    // frame that submitted it and keeps it while the table holds the readings.
    SubmitPersonaText(persona, nullptr, user);
}

// Runs the demo one step per frame. While it runs, the input, the forms and the mode button are
// not drawn, so the text it reads cannot be edited under it.
void DrawExpertMode(PEMROD* persona, MEMORYGUI* viewer)
{
    PERSONA_PANEL_STATE& panel = persona->panel;
    if (panel.demoRunning) {
        // Without the demo's hook there is no step to run: the demo ends.
        const auto step = MemoryUiPanelHooks().learningDemoStep;
        // The step receives the addresses of the text pointer and the step number, so it can
        // advance both between frames; an answer of 1 ends the demo.
        if (!step || step(persona->memory, &panel.demoText, &panel.demoStep) == 1) {
            panel.demoRunning = 0;
            panel.demoText = nullptr;
            std::memset(panel.input, 0, sizeof panel.input);
        }
    } else {
        ImGui::TextUnformatted(UiText("Texte \xE0 traiter : "));
        if (ModeButton(&panel.modeButtonWidths[1], "<Mode Dialogue>"))
            panel.mode = 1;
        PersonaInput(panel.input, sizeof panel.input);
        if (ImGui::Button("Let's go!")) {
            panel.demoRunning = 1;
            // Points into the panel's input without copying it, which is why the input is cleared
            // only once the demo has ended.
            panel.demoText = panel.input;
            panel.demoStep = 0;
        }
        ImGui::Separator();
        // The literal is split because a hexadecimal escape takes every hex digit that follows:
        // the "e" of "er" would otherwise join \xE9.
        ImGui::TextUnformatted(UiText("Cr\xE9" "er un RELATION sans NLU :"));
        DrawCreateRelationForm(persona->relationForm.get(), &viewer->context);
        ImGui::TextUnformatted(UiText("Cr\xE9" "er un CONCEPT sans NLU :"));
        DrawCreateConceptForm(persona->conceptForm.get(), &viewer->context);
    }
    ImGui::Separator();
    // Read again after the branch above: the result disappears in the frame that starts the demo
    // and returns in the frame that ends it.
    if (!panel.demoRunning)
        DrawNluResult(persona->memory);
}

} // namespace

void DrawPersonaPanel(PEMROD* persona)
{
    MEMORYGUI* viewer = ViewerOf(persona);
    if (!viewer)
        return;
    MEMORY* memory = persona->memory;
    CONCEPT* user = CurrentUser(memory);
    // ImGui requires an End for each Begin, even for a collapsed window, so the early return
    // stands before this line and the paths after it all reach End.
    ImGui::Begin("Pemrod");
    USER* holder = GetLockOwner(memory);
    CONCEPT* holderConcept = holder ? CONCEPT::Cast(holder) : nullptr;
    // With no holder, or when the holder is the current user, the panel works normally; otherwise
    // neither mode is drawn and nothing can be submitted.
    if (holderConcept && holderConcept != user) {
        ImGui::TextUnformatted("Pour l'instant, Pemrod parle avec ");
        ImGui::SameLine();
        viewer->context.ConceptButton(holderConcept);
        ImGui::SameLine();
        ImGui::TextUnformatted("...");
    } else if (persona->panel.mode == 1) {
        DrawDialogMode(persona, viewer, user);
    } else {
        DrawExpertMode(persona, viewer);
    }
    DrawPicture(persona);
    // Comes after the picture, so a change of overlay is seen on the next frame.
    persona->Blink(MonotonicMs());
    ImGui::End();
}

//-------------------------------------------------------------------------
// [SECTION] Installation
//-------------------------------------------------------------------------

namespace {

// The persona is allocated here and handed to the caller; nothing in the panel deletes it.
PEMROD* CreateViewerPersona(MEMORYGUI* viewer)
{
    return viewer && viewer->memory ? new PEMROD(viewer->memory) : nullptr;
}

// May be called on every frame, as LoadImages does its work only once.
void LoadViewerPersonaImages(MEMORYGUI* viewer, GX_DEVICE* device)
{
    if (viewer && viewer->persona)
        viewer->persona->LoadImages(device);
}

void DrawViewerPersona(MEMORYGUI* viewer)
{
    if (viewer && viewer->persona)
        DrawPersonaPanel(viewer->persona);
}

} // namespace

void InstallPersonaHooks()
{
    // The type is registered before the hooks are set, so it is complete before a viewer can
    // create a persona through them.
    PEMROD::Register();
    // A reference to the shared table, so the assignments take effect in it directly. The demo's
    // step hook is not set here, hence the test for it in DrawExpertMode.
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    hooks.createPersona = CreateViewerPersona;
    hooks.loadPersonaImages = LoadViewerPersonaImages;
    hooks.drawPersonaPanel = DrawViewerPersona;
    InstallDialogDebugHooks();
}
