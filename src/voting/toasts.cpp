// Toasts: the process-wide list and its drawing.
//
// The list is guarded by a mutex: a toast may be pushed from any thread,
// while only the viewer's thread draws.
//
// Index of this file:
// [SECTION] The list
// [SECTION] Drawing
#include "voting/toasts.h"

#include "shell/ui/gui_backend.h"

#include "imgui_internal.h"

#include "imgui.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] The list
//-------------------------------------------------------------------------

namespace {

// Plain data without constructors, which is what lets the list be shifted with memmove and copied
// out with memcpy. A member such as std::string would break both.
struct TOAST_t {
    char text[kToastTextSize];
    CONCEPT* tiedConcept;
    double shownAt;
};

// Guards g_toasts and g_toastCount together. Entries run oldest first, and only the first
// g_toastCount of them are meaningful.
std::mutex g_toastLock;
TOAST_t g_toasts[kToastMaxCount];
int32_t g_toastCount = 0;

// The caller must already hold g_toastLock: the mutex is not recursive, so locking again here
// would deadlock. Survivors are packed to the front in their old order; kept never passes i, so no
// unread entry is overwritten. A toast aged exactly kToastLifeSeconds is dropped.
void DropExpired(double now)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < g_toastCount; ++i)
        if (now - g_toasts[i].shownAt < kToastLifeSeconds)
            g_toasts[kept++] = g_toasts[i];
    g_toastCount = kept;
}

} // namespace

double ToastClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PushToast(const char* text, CONCEPT* tiedConcept)
{
    if (!text)
        return;
    const double now = ToastClockSeconds();
    std::lock_guard<std::mutex> guard(g_toastLock);
    DropExpired(now);
    // Checked after the expired ones are gone, so a live toast is lost only when 32 are really
    // alive. Entries 1-31 then move down to 0-30 and the new toast takes index 31.
    if (g_toastCount == kToastMaxCount) {
        std::memmove(&g_toasts[0], &g_toasts[1], sizeof(TOAST_t) * (kToastMaxCount - 1));
        --g_toastCount;
    }
    TOAST_t& toast = g_toasts[g_toastCount++];
    // The text goes through "%s" so that a percent sign in it is not read as a format; longer text
    // is cut and still NUL-terminated.
    std::snprintf(toast.text, sizeof(toast.text), "%s", text);
    toast.tiedConcept = tiedConcept;
    toast.shownAt = now;
}

void PushToastF(const char* format, ...)
{
    char text[kToastTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    PushToast(text, nullptr);
}

int32_t LiveToastCount(double nowSeconds)
{
    std::lock_guard<std::mutex> guard(g_toastLock);
    DropExpired(nowSeconds);
    return g_toastCount;
}

const char* ToastText(int32_t index)
{
    std::lock_guard<std::mutex> guard(g_toastLock);
    return index >= 0 && index < g_toastCount ? g_toasts[index].text : "";
}

void ClearToasts()
{
    std::lock_guard<std::mutex> guard(g_toastLock);
    g_toastCount = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

int32_t DrawToasts(ImGuiContext* ctx, double nowSeconds)
{
    if (ctx)
        ImGui::SetCurrentContext(ctx);
    // Drawing works on a private copy, so the lock is held only for the copy and a pushing thread
    // never waits for ImGui.
    TOAST_t shown[kToastMaxCount];
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> guard(g_toastLock);
        DropExpired(nowSeconds);
        count = g_toastCount;
        std::memcpy(shown, g_toasts, sizeof(TOAST_t) * count);
    }
    if (count == 0)
        return 0;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (1, 1) pins the window's bottom-right corner, so it grows up and left as toasts
    // are added.
    ImGui::SetNextWindowPos(ImVec2(display.x - 10.0f, display.y - 10.0f), ImGuiCond_Always, ImVec2(1.0f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##Toasts", nullptr, flags)) {
        // Over the full-window panel, which never comes to the front itself.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::PushTextWrapPos(display.x * 0.5f);
        for (int32_t i = 0; i < count; ++i) {
            // With a life of 6 seconds, a toast shown 5.25 seconds ago has 0.75 left and alpha
            // 0.75; one shown 2 seconds ago has 4 left and stays opaque.
            const double left = kToastLifeSeconds - (nowSeconds - shown[i].shownAt);
            const float alpha = left < 1.0 ? static_cast<float>(left > 0.0 ? left : 0.0) : 1.0f;
            if (i > 0)
                ImGui::Separator();
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.3f, alpha));
            ImGui::TextUnformatted(UiText(shown[i].text));
            ImGui::PopStyleColor();
        }
        ImGui::PopTextWrapPos();
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    return count;
}
