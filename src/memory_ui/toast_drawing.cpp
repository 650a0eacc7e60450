// Drawing of the toast list, installed at start-up as the UI layer's drawing
// slot.
//
// The list stays locked through the draw (push, draw and removal share one
// lock), so nothing called while drawing may push: a toast's callback is
// made once the list is unlocked, and the concepts a toast names are drawn
// only when their memory's lock can be had at once (the memory lock is never
// waited for under the toast lock, and a push may run under a memory lock).
//
// Index of this file:
// [SECTION] One toast
// [SECTION] The list
#include "memory_ui/toast_drawing.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/toasts.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] One toast
//-------------------------------------------------------------------------

namespace {

constexpr float kToastPictureMargin = 3.0f;
constexpr float kToastPictureEnd = 71.0f;
constexpr float kToastTextAfterPicture = 77.0f;

// The concept as a concept button of its memory's viewer; its name as text
// without a viewer; "..." while another thread holds its memory.
void ToastConcept(CONCEPT* node)
{
    INTERFACEABLE* element = node;
    if (IsDestroyedElement(element))
        return;
    MEMORY* memory = INTERFACEABLE::GetMemory(element);
    MEMORY_LOCK lock(memory, kMemoryStopping, 0);
    if (memory && !lock.Held() && !(memory->internalFlags & kMemoryNoLock)) {
        ImGui::TextUnformatted("...");
        return;
    }
    if (MEMORYGUI* viewer = FindMemoryGui(element->owner))
        viewer->context.ConceptButton(element);
    else
        ImGui::TextUnformatted(UiText(INTERFACEABLE::GetName(element)));
}

// The window name of stack position i: "Notif##" and the character of code
// i (toast 0: "Notif##" alone); past 254 a name of its own, so that no two
// toasts ever share a window.
void ToastWindowName(int32_t i, char* name, size_t size)
{
    if (i >= 0 && i < 255)
        std::snprintf(name, size, "Notif##%c", static_cast<char>(i));
    else
        std::snprintf(name, size, "Notif##\xFF%d", i);
}

} // namespace

bool DrawToast(TOAST_t* toast, ImGuiContext* ui, int32_t i, TOAST_t* clicked)
{
    (void)ui;
    const float alpha = toast->remaining < 0.0f ? 0.0f : toast->remaining > 1.0f ? 1.0f : toast->remaining;
    const uint32_t alphaByte = static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, (kPanelBackground & 0x00FFFFFFu) | alphaByte);
    ImGui::PushStyleColor(ImGuiCol_Text, 0x00FFFFFFu | alphaByte);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - kToastWidth, display.y - static_cast<float>(i + 1) * kToastHeight),
                            ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(kToastWidth, kToastHeight), ImGuiCond_Always);
    char name[32];
    ToastWindowName(i, name, sizeof(name));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin(name, nullptr, flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        if (toast->note) {
            if (MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks(); hooks.drawNoteToast)
                hooks.drawNoteToast(toast->note, ImGui::GetCurrentContext());
        } else if (toast->text[0]) {
            if (toast->picture >= 0) {
                const ImVec2 origin = ImGui::GetWindowPos();
                ImGui::GetWindowDrawList()->AddImage(
                    reinterpret_cast<ImTextureID>(static_cast<intptr_t>(toast->picture)),
                    ImVec2(origin.x + kToastPictureMargin, origin.y + kToastPictureMargin),
                    ImVec2(origin.x + kToastPictureEnd, origin.y + kToastPictureEnd), ImVec2(0.0f, 0.0f),
                    ImVec2(1.0f, 1.0f), 0xFFFFFFFFu);
                ImGui::SetCursorPosX(kToastTextAfterPicture);
            }
            if (toast->leading) {
                ToastConcept(toast->leading);
                ImGui::SameLine();
            }
            ImGui::TextWrapped("%s", UiText(toast->text));
            if (toast->trailing) {
                ImGui::SameLine();
                ToastConcept(toast->trailing);
            }
        }
        if (toast->callback && ImGui::IsWindowHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left))
            *clicked = *toast;
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    toast->remaining -= kToastDrawStep;
    if (toast->remaining >= 0.0f)
        return false;
    std::memset(static_cast<void*>(toast), 0, sizeof(*toast));
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] The list
//-------------------------------------------------------------------------

int32_t DrawToasts(ImGuiContext* ui)
{
    ImGuiContext* current = ImGui::GetCurrentContext();
    if (!current || (ui && ui != current) || !current->WithinFrameScope)
        return 0;
    DYN_ARRAY<TOAST_t> calls;
    int32_t drawn = 0;
    {
        TOAST_LIST& list = GetToastList();
        std::lock_guard<std::mutex> guard(list.lock);
        for (int32_t i = list.entries.count - 1; i >= 0; --i) {
            TOAST_t clicked;
            clicked.callback = nullptr;
            const bool expired = DrawToast(&list.entries[i], current, i, &clicked);
            ++drawn;
            if (clicked.callback)
                *calls.Push() = clicked;
            if (expired)
                list.entries.RemoveAtSwap(i);
        }
    }
    for (const TOAST_t& call : calls)
        call.callback(call.argument1, call.argument2);
    return drawn;
}

namespace {

// Every window that draws toasts draws them this way.
struct TOAST_DRAWER_STARTER {
    TOAST_DRAWER_STARTER() { SetToastDrawer(DrawToasts); }
};
TOAST_DRAWER_STARTER g_toastDrawerStarter;

} // namespace
