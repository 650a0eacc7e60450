// Help window and shortcut help: the built-in help lines, the interface
// header line, the shadow-debug interface's help and keys, and the help
// window drawn as a translucent panel of the viewer's UI.
//
// The system's help window was a layered pop-up of its own with GDI text;
// here it is a window of the viewer's UI drawn last in each UI frame, with
// the same lines, place, alpha and size rules, and it takes no mouse input so
// that clicks reach the viewer.
//
// Index of this file:
// [SECTION] Help lines
// [SECTION] Built-in help
// [SECTION] Shadow-debug interface
// [SECTION] Help window
#include "shell/viewer/help_window.h"

#include "shell/viewer/generic_viewer.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Help lines
//-------------------------------------------------------------------------

void HELP_LINES::Append(const char* line)
{
    if (!line || count >= HELP_MAX_LINES)
        return;
    lines[count++] = line;
    totalChars += static_cast<int32_t>(std::strlen(line));
}

char* FormatInterfaceHeader(const GENERICVIEWER* viewer, const VIEWER_INTERFACE* face, char* buffer, int32_t size,
                            const char* title, uint32_t hotKey)
{
    if (!buffer || size <= 0)
        return buffer;
    if (!title)
        title = "";
    static const char kDashes[] = "---------------------------------------------";  // 45
    static const char kHashes[] = "#############################################";  // 45
    const int32_t length = static_cast<int32_t>(std::strlen(title));
    const int32_t pad = length < 40 ? 40 - length : 0;
    const int32_t left = pad / 2, right = pad - left;
    const bool focused = viewer && face && viewer->focusedInterface == face;
    if (hotKey && !focused)
        std::snprintf(buffer, static_cast<size_t>(size), "%.*s %s (CTRL+SHIFT+%c) %.*s", left, kDashes, title,
                      static_cast<char>(hotKey), right, kDashes);
    else
        std::snprintf(buffer, static_cast<size_t>(size), "%.*s %s %.*s", left + 7, hotKey ? kHashes : kDashes, title,
                      right + 7, hotKey ? kHashes : kDashes);
    return buffer;
}

std::string BuildHelpText(GENERICVIEWER* viewer)
{
    std::string text;
    if (!viewer)
        return text;
    HELP_LINES lines;
    viewer->GetHelpText(&lines);
    text.reserve(static_cast<size_t>(lines.totalChars + lines.count));
    for (int32_t i = 0; i < lines.count; ++i) {
        text += lines.lines[i];
        text += '\n';
    }
    return text;
}

//-------------------------------------------------------------------------
// [SECTION] Built-in help
//-------------------------------------------------------------------------

void VIEWPORT_WINDOW::GetHelpText(HELP_LINES* lines)
{
    static const char* const kViewKeys[] = {
        "ESC                 : Quit",
        "H                   : Help",
        "0                   : Face Culling",
        "1                   : Show BBox Only",
        "2                   : Show Mesh + BBox",
        "3                   : Show Mesh Only",
        "4                   : Wire Frame",
        "5                   : Flat Shading",
        "6                   : Textured Shading",
        "8                   : Orthographic View (Top|Bottom|Front|Back|Left|Right)",
        "9                   : Perspective View",
        "/                   : Top View",
        "SHIFT+A             : Set Camera to Point at Grid",
        "G                   : Show Grid",
        "I                   : Show Grid Axis",
        "CTRL+ALT+I          : Show Global Axis 2D",
    };
    if (!lines)
        return;
    for (const char* line : kViewKeys)
        lines->Append(line);
}

void GENERICVIEWER::GetHelpText(HELP_LINES* lines)
{
    static const char* const kCommands[] = {
        "CTRL+7              : Toggle Celshading",
        "7                   : Toggle Shadows",
        "ALT+RETURN          : Toggle Fullscreen",
        "ALT+[CTRL]+arrows   : Move camera [CTRL change speed]",
        "F12                 : Change Light Preset",
        "ALT+F12             : Show Light Dummy",
        "CTRL+SHIFT+F8       : Reload Shaders",
        "CTRL+SHIFT+F12      : Turning Lights (Toggle)",
        "CTRL+I              : Show Status Bar",
        "CTRL+ALT+B          : Show Sky Dome",
        "CTRL+ALT+F          : Toggle Flying Cam",
        "WIN+ALT+F           : Toggle FPS in Window Title",
        "F                   : Only render one floor",
        "Shift+Pg_Up/Down    : Select Next/Previous Floor",
    };
    if (!lines)
        return;
    VIEWPORT_WINDOW::GetHelpText(lines);
    for (const char* line : kCommands)
        lines->Append(line);
    for (int32_t i = 0; i < interfaces.count; ++i)
        if (interfaces[i]->IsEnabled())
            interfaces[i]->GetHelpText(lines);
}

//-------------------------------------------------------------------------
// [SECTION] Shadow-debug interface
//-------------------------------------------------------------------------

void ShadowDebugInterface::GetHelpText(HELP_LINES* lines)
{
    static const char* const kKeys[] = {
        "SCROLL_LOCK         : Toggle Lock Shadow Camera Frustum (Dbg)",
        "D                   : Toggle Show Shadow Depth (Dbg)",
        "L                   : Toggle Show Light Frustum (Dbg)",
        "C                   : Toggle Show Camera Frustum (Dbg)",
        "F                   : Toggle Show Frustum Info (Dbg)",
        "T                   : Toggle Show Transform in Cube (Dbg)",
        "'+'                 : Toggle LockedCameraZFar * 2 (Dbg)",
        "'-'                 : Toggle LockedCameraZFar / 2 (Dbg)",
        "S                   : Save Depth Bitmap on Disk (Dbg)",
        "O                   : Toggle Projection Frustum Ground Ortho (Dbg)",
    };
    if (!lines)
        return;
    FormatInterfaceHeader(viewer, this, header, sizeof(header), "SHADOW DEBUG", hotKey);
    lines->Append(header);
    for (const char* line : kKeys)
        lines->Append(line);
}

void ShadowDebugInterface::OnKey(GENERICVIEWER* window, uint32_t message, uint32_t key, intptr_t lparam,
                                 uint32_t keyCode, int32_t* handled)
{
    (void)window; (void)key; (void)lparam;
    if (message != WM_KEYDOWN)
        return;
    switch (keyCode) {
    case 'C': showCameraFrustum = !showCameraFrustum; break;
    case 'D': showShadowDepth = !showShadowDepth; break;
    case 'F': showFrustumInfo = !showFrustumInfo; break;
    case 'L': showLightFrustum = !showLightFrustum; break;
    case 'O': groundOrtho = !groundOrtho; break;
    case 'T': showTransformInCube = !showTransformInCube; break;
    case 0x6B: lockedCameraZFar *= 2.0; break;  // numeric-pad plus
    case 0x6D: lockedCameraZFar *= 0.5; break;  // numeric-pad minus
    case 0x91: lockShadowCamera = !lockShadowCamera; break; // Scroll Lock
    case 'S': saveDepthMap = 1; break;
    default: return;
    }
    *handled = 1;
}

//-------------------------------------------------------------------------
// [SECTION] Help window
//-------------------------------------------------------------------------

namespace {

// The window's text, rebuilt when it is made and at each focus change (not
// when interfaces are added later), and its scroll state.
class HELP_WINDOW : public VIEWER_OWNED {
public:
    std::string text;
    int32_t builtNotices = 0;
    float scroll = 0.0f;       // pixels of text above the window's top
    float maxScroll = 0.0f;    // 0 when the text fits: no scroll bar
    float rect[4] = {};        // where the window was last drawn
};

// Width of the scroll bar, on the left as the system's window had it.
float ScrollBarWidth()
{
    return ImGui::GetStyle().ScrollbarSize;
}

} // namespace

void DrawHelpWindow(GENERICVIEWER* viewer)
{
    if (!viewer || !viewer->helpVisible || !ImGui::GetCurrentContext())
        return;
    auto* help = static_cast<HELP_WINDOW*>(viewer->helpWindow);
    if (!help) {
        help = new HELP_WINDOW;
        *viewer->ownedObjects.Push() = help;
        viewer->helpWindow = help;
        help->text = BuildHelpText(viewer);
        help->builtNotices = viewer->helpFocusNotices;
    } else if (help->builtNotices != viewer->helpFocusNotices) {
        help->text = BuildHelpText(viewer);
        help->builtNotices = viewer->helpFocusNotices;
    }
    const char* text = UiText(help->text.c_str());
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 textSize = ImGui::CalcTextSize(text);
    // Text at (4, 4); the window is as high as the text within the client
    // area less the bottom margin, and as wide as the text plus 8 (and the
    // scroll bar when the text is taller than the window).
    const float maxHeight = std::max(0.0f, display.y - static_cast<float>(HELP_WINDOW_BOTTOM_MARGIN));
    const float height = std::min(maxHeight, textSize.y + 8.0f);
    const bool scrolls = textSize.y > maxHeight;
    const float bar = scrolls ? ScrollBarWidth() : 0.0f;
    const float width = std::min(display.x, textSize.x + 8.0f + bar);
    help->maxScroll = scrolls ? textSize.y - height + 8.0f : 0.0f;
    help->scroll = std::clamp(help->scroll, 0.0f, help->maxScroll);
    help->rect[0] = 0.0f;
    help->rect[1] = 0.0f;
    help->rect[2] = width;
    help->rect[3] = height;

    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(static_cast<float>(HELP_WINDOW_ALPHA) / 255.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // No mouse input: clicks and moves over the help reach the viewer.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("##Help", nullptr, flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::SetCursorPos(ImVec2(bar + 4.0f, 4.0f - help->scroll));
        ImGui::TextUnformatted(text);
        if (scrolls) {
            ImDrawList* list = ImGui::GetWindowDrawList();
            const ImGuiStyle& style = ImGui::GetStyle();
            list->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(bar, height), ImGui::GetColorU32(ImGuiCol_ScrollbarBg));
            const float content = help->maxScroll + height;
            const float thumb = std::max(8.0f, height * height / content);
            const float at = help->maxScroll > 0.0f ? help->scroll / help->maxScroll * (height - thumb) : 0.0f;
            list->AddRectFilled(ImVec2(2.0f, at), ImVec2(bar - 2.0f, at + thumb),
                                ImGui::GetColorU32(ImGuiCol_ScrollbarGrab), style.ScrollbarRounding);
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
}

bool HelpWindowOnWheel(GENERICVIEWER* viewer, int32_t x, int32_t y, int32_t delta)
{
    if (!viewer || !viewer->helpVisible)
        return false;
    auto* help = static_cast<HELP_WINDOW*>(viewer->helpWindow);
    if (!help || help->maxScroll <= 0.0f)
        return false;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (fx < help->rect[0] || fx >= help->rect[2] || fy < help->rect[1] || fy >= help->rect[3])
        return false;
    // One pixel per unit of the wheel: 120 per notch.
    help->scroll = std::clamp(help->scroll - static_cast<float>(delta), 0.0f, help->maxScroll);
    return true;
}

float HelpWindowScroll(const GENERICVIEWER* viewer, float* maximum)
{
    const auto* help = viewer ? static_cast<const HELP_WINDOW*>(viewer->helpWindow) : nullptr;
    if (maximum)
        *maximum = help ? help->maxScroll : 0.0f;
    return help ? help->scroll : 0.0f;
}
