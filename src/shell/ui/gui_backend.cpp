// The UI backend (GUI): context life, set-up, new frame and input, the GL
// draw of the draw lists, panel helpers and text conversion at the UI edge.
//
// This is the one file that reads the library's internal context record
// (imgui_internal.h): the busy flag needs the window-switching targets, and
// the input routing reads and writes the context's input record without
// making the context current (the current context is one process-wide
// pointer that another viewer thread may be using).
//
// Index of this file:
// [SECTION] Context lock and additions
// [SECTION] Context life and set-up
// [SECTION] New frame and input
// [SECTION] End of frame and draw
// [SECTION] Input routing
// [SECTION] Panel helpers
// [SECTION] Text at the UI boundary
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_context_lock.h"

#include "core/data_file.h"
#include "core/exe_path.h"
#include "core/log.h"
#include "core/named_cs.h"
#include "core/temp_file.h"
#include "core/text_encoding.h"
#include "platform/clock.h"
#include "platform/modules.h"
#include "shell/gl/gx_device.h"
#include "shell/gl/png_image.h"
#include "shell/ui/gui_draw_hash.h"
#include "shell/ui/gui_font.h"
#include "shell/ui/ui_icons.h"
#include "shell/viewer/shader_program.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

static_assert(sizeof(ImDrawVert) == 20, "20-byte vertices: position, texture coordinates, colour");
static_assert(sizeof(ImDrawIdx) == 2, "the stock library draws 16-bit indices");

//-------------------------------------------------------------------------
// [SECTION] Context lock and additions
//-------------------------------------------------------------------------

namespace {

// The library's current context is one pointer for the whole process: every
// operation that makes a context current holds this lock, a UI frame from
// NewFrame to EndFrame. Waits are bounded; a frame that cannot have the lock
// does not start, and its caller asks for it again.
NAMED_CS g_contextLock{"UI context"};
constexpr uint32_t kContextLockWaitMs = 1000;
std::atomic<uint64_t> g_contextLockMisses{0};

// Characters typed while another thread kept the context lock, per context,
// in order: they join the context's queue at its next frame (a typed
// character is never dropped for want of the lock).
std::mutex g_pendingCharactersLock;
std::map<const ImGuiContext*, std::vector<uint32_t>> g_pendingCharacters;

// Appends character to ctx's pending characters when there already are some
// (it must not overtake them) or when always is set; true when it was kept.
bool KeepPendingCharacter(const ImGuiContext* ctx, uint32_t character, bool always)
{
    std::lock_guard<std::mutex> guard(g_pendingCharactersLock);
    const auto found = g_pendingCharacters.find(ctx);
    if (found == g_pendingCharacters.end() && !always)
        return false;
    g_pendingCharacters[ctx].push_back(character);
    return true;
}

// Takes ctx's pending characters out (in order).
std::vector<uint32_t> TakePendingCharacters(const ImGuiContext* ctx)
{
    std::lock_guard<std::mutex> guard(g_pendingCharactersLock);
    std::vector<uint32_t> out;
    const auto found = g_pendingCharacters.find(ctx);
    if (found != g_pendingCharacters.end()) {
        out.swap(found->second);
        g_pendingCharacters.erase(found);
    }
    return out;
}

bool LockContexts()
{
    return g_contextLock.TryEnterFor(kContextLockWaitMs);
}

void UnlockContexts()
{
    // A release by a thread that does not hold the lock is refused by the
    // lock itself (it would free another thread's frame): reported, not done.
    if (!g_contextLock.Leave())
        LogPrintf("GUI: the UI context lock was released by a thread that does not hold it\n");
}

// Scoped form for the short operations.
class CONTEXT_LOCK {
public:
    CONTEXT_LOCK() : locked_(LockContexts()) {}
    ~CONTEXT_LOCK()
    {
        if (locked_)
            UnlockContexts();
    }
    CONTEXT_LOCK(const CONTEXT_LOCK&) = delete;
    CONTEXT_LOCK& operator=(const CONTEXT_LOCK&) = delete;
    bool Locked() const { return locked_; }

private:
    bool locked_;
};

// Identifies the contexts made here (their additions record is ours).
const char kBackendName[] = "brevanta_gl";

// The system's double-click and caret blink times have no equivalent here:
// the usual desktop values.
constexpr float kDoubleClickTimeMs = 500.0f;

// The library keeps pointers to the file names: they live for the process.
const char* SettingsFilePath(bool log)
{
    static char ini[kExeDirectoryCapacity + 32];
    static char txt[kExeDirectoryCapacity + 32];
    static std::once_flag once;
    std::call_once(once, [] {
        MakeExePath(ini, sizeof(ini), "%s", "imgui.ini");
        MakeExePath(txt, sizeof(txt), "%s", "imgui_log.txt");
        // An unknown folder: the library's own relative names.
        if (!ini[0])
            std::snprintf(ini, sizeof(ini), "imgui.ini");
        if (!txt[0])
            std::snprintf(txt, sizeof(txt), "imgui_log.txt");
    });
    return log ? txt : ini;
}

// The window settings are read and written by the backend, not the library:
// the library reads an empty settings file past its end (it measures a
// zero-length buffer with strlen), and several processes of the program may
// share the file, so it is replaced whole, never rewritten in place.
constexpr long kMaxSettingsBytes = 1 << 20;

// A settings file named by the caller in place of the one beside the
// executable ("" for none); the pointer is the caller's and must outlive its use.
std::atomic<const char*> g_windowSettingsOverride{nullptr};

const char* WindowSettingsPath()
{
    const char* path = g_windowSettingsOverride.load();
    return path ? path : SettingsFilePath(false);
}

// The library takes a table section's column count as the file gives it: a
// negative count, or one past its columns, corrupts its heap. The header of
// such a section ("[Table]...[0x<id>,<count>]", split as the library splits
// it) becomes one of a kind no handler reads, and the section's lines are
// skipped with it.
void SkipTablesTheLibraryCannotHold(std::string* text)
{
    size_t line = 0;
    while (line < text->size()) {
        size_t end = text->find_first_of("\r\n", line);
        if (end == std::string::npos)
            end = text->size();
        const char* head = text->data() + line;
        const size_t length = end - line;
        if (length > 2 && head[0] == '[' && head[length - 1] == ']') {
            // The type ends at the first ']'; the name starts after the next
            // '[' and ends before the line's last ']'.
            const char* last = head + length - 1;
            const char* typeEnd = static_cast<const char*>(std::memchr(head + 1, ']', length - 1));
            const char* nameStart = typeEnd && typeEnd + 1 < last
                                        ? static_cast<const char*>(std::memchr(typeEnd + 1, '[', static_cast<size_t>(last - (typeEnd + 1))))
                                        : nullptr;
            // The library names the handler by the type as a C text: up to
            // its first NUL, if any.
            const size_t typeLength = typeEnd ? static_cast<size_t>(std::find(head + 1, typeEnd, '\0') - (head + 1)) : 0;
            if (nameStart && typeLength == 5 && std::memcmp(head + 1, "Table", 5) == 0) {
                const std::string name(nameStart + 1, static_cast<size_t>(last - (nameStart + 1)));
                unsigned int id = 0;
                int at = 0;
                if (std::sscanf(name.c_str(), "0x%08X,%n", &id, &at) == 1 && at > 0) {
                    errno = 0;
                    char* countEnd = nullptr;
                    const long count = std::strtol(name.c_str() + at, &countEnd, 10);
                    if (countEnd != name.c_str() + at &&
                        (errno == ERANGE || count < 0 || count > IMGUI_TABLE_MAX_COLUMNS))
                        text->replace(line + 1, 5, "Skipd");
                }
            }
        }
        line = end + 1;
    }
}

// Loads the settings file into the current context; nothing when it is
// missing, empty or larger than kMaxSettingsBytes.
void LoadWindowSettings()
{
    const char* path = WindowSettingsPath();
    if (!path[0])
        return;
    // Only a regular file: a pipe in its place would hold the start-up.
    std::FILE* f = OpenDataFile(path);
    if (!f)
        return;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && static_cast<long>(text.size()) <= kMaxSettingsBytes)
        text.append(buffer, n);
    std::fclose(f);
    if (static_cast<long>(text.size()) > kMaxSettingsBytes) {
        LogPrintf("\"%s\" is larger than %ld bytes: it is not read\n", path, kMaxSettingsBytes);
        return;
    }
    if (text.empty())
        return;
    SkipTablesTheLibraryCannotHold(&text);
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
}

// Writes the current context's settings under a private temporary name,
// then renames the file over the settings file.
void SaveWindowSettings()
{
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    if (!text)
        return;
    const char* path = WindowSettingsPath();
    if (!path[0])
        return;
    TEMP_FILE file;
    if (!file.Open(path, "wb"))
        return;
    // A short write leaves the old file: without a final name, Commit deletes
    // the temporary file (as a failed Commit does).
    if (size > 0 && std::fwrite(text, 1, size, file.file) != size)
        file.finalName[0] = 0;
    file.Commit();
}

} // namespace

uint64_t GuiContextLockMisses()
{
    return g_contextLockMisses.load();
}

void SetWindowSettingsPath(const char* path)
{
    g_windowSettingsOverride.store(path);
}

GUI_CONTEXT_DATA* GetGuiContextData(ImGuiContext* ctx)
{
    if (!ctx)
        ctx = ImGui::GetCurrentContext();
    if (!ctx || ctx->IO.BackendRendererName != kBackendName)
        return nullptr;
    return static_cast<GUI_CONTEXT_DATA*>(ctx->IO.BackendRendererUserData);
}

GUI_STYLE_EXTRA* GetGuiStyleExtra(ImGuiContext* ctx)
{
    GUI_CONTEXT_DATA* data = GetGuiContextData(ctx);
    return data ? &data->style : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Context life and set-up
//-------------------------------------------------------------------------

bool GUI::CreateContext()
{
    if (context)
        return true;
    CONTEXT_LOCK lock;
    if (!lock.Locked())
        return false;
    auto* data = new (std::nothrow) GUI_CONTEXT_DATA;
    if (!data)
        return false;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* ctx = ImGui::CreateContext();
    if (!ctx) {
        delete data;
        return false;
    }
    ImGui::SetCurrentContext(ctx);
    ctx->IO.IniFilename = nullptr;
    LoadWindowSettings();
    ImGui::SetCurrentContext(previous);
    ImGuiIO& io = ctx->IO;
    io.BackendRendererName = kBackendName;
    io.BackendRendererUserData = data;
    // Draw lists may pass 64K vertices: commands then carry vertex offsets,
    // which the draw honours with base vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.LogFilename = SettingsFilePath(true);
    InstallTheme(&ctx->Style, &data->style);
    context = ctx;
    return true;
}

void GUI::Setup(ImGuiContext* ctx, GX_DEVICE* device)
{
    SetupStyle(ctx, device);
}

void GUI::SetupStyle(ImGuiContext* ctx, GX_DEVICE* device)
{
    if (initialised)
        return;
    // Only a context made by a backend carries the additions: another one is
    // not taken over.
    if (ctx && ctx != context && !GetGuiContextData(ctx))
        return;
    if (ctx)
        context = ctx;
    if (!context && !CreateContext())
        return;
    GUI_CONTEXT_DATA* data = GetGuiContextData(context);
    initialised = 1;
    ImGuiIO& io = context->IO;
    // This platform counts as a recent system: thin window borders, no
    // older-system frame.
    ApplyStyleValues(&context->Style, data ? &data->style : nullptr, true);
    InstallTheme(&context->Style, data ? &data->style : nullptr);

    // Virtual-key codes; Page Up and Page Down stay unmapped.
    static const struct {
        int key;
        int virtualKey;
    } kKeyMap[] = {
        {ImGuiKey_Tab, 0x09},    {ImGuiKey_LeftArrow, 0x25}, {ImGuiKey_RightArrow, 0x27}, {ImGuiKey_UpArrow, 0x26},
        {ImGuiKey_DownArrow, 0x28}, {ImGuiKey_Home, 0x24},   {ImGuiKey_End, 0x23},        {ImGuiKey_Insert, 0x2D},
        {ImGuiKey_Delete, 0x2E}, {ImGuiKey_Backspace, 0x08}, {ImGuiKey_Space, 0x20},      {ImGuiKey_Enter, 0x0D},
        {ImGuiKey_Escape, 0x1B}, {ImGuiKey_A, 0x41},         {ImGuiKey_C, 0x43},          {ImGuiKey_V, 0x56},
        {ImGuiKey_X, 0x58},      {ImGuiKey_Y, 0x59},         {ImGuiKey_Z, 0x5A},
    };
    for (int i = 0; i < ImGuiKey_COUNT; ++i)
        io.KeyMap[i] = -1;
    for (const auto& k : kKeyMap)
        io.KeyMap[k.key] = k.virtualKey;

    io.MouseDoubleClickTime = kDoubleClickTimeMs * 0.0005f;
    io.MouseDoubleClickMaxDist = 6.0f;
    io.MouseDragThreshold = 6.0f;
    io.KeyRepeatDelay = 0.25f;
    io.KeyRepeatRate = 0.05f;
    io.LogFilename = SettingsFilePath(true);
    Init(device);
}

void GUI::Init(GX_DEVICE* device)
{
    UploadFontTexture(device);
}

void GUI::UploadFontTexture(GX_DEVICE* device)
{
    if (!context)
        return;
    CONTEXT_LOCK lock; // the atlas allocates through the library's allocator
    if (!lock.Locked())
        return;
    ImFontAtlas* atlas = context->IO.Fonts;
    // With no font of its own the atlas takes the library's default
    // (ProggyClean, 13 pixels): the panels' default font.
    if (atlas->Fonts.Size == 0)
        atlas->AddFontDefault();
    // The UI icons go with the context's own atlas, whatever its fonts.
    AddUiIconGlyphs(atlas);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    const ImTextureID previous = atlas->TexID; // a build clears it
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    atlas->SetTexID(previous);
    UploadFontAtlasPixels(device, atlas, pixels, width, height);
}

void GUI::Shutdown()
{
    if (!context)
        return;
    CONTEXT_LOCK lock;
    if (!lock.Locked()) {
        // Another thread keeps the library's current context for longer than
        // a frame: leaking this context is safer than switching under it.
        TakePendingCharacters(context);
        typedHeldCount = 0;
        context = nullptr;
        initialised = 0;
        frameEnded = 0;
        drawData = nullptr;
        return;
    }
    GUI_CONTEXT_DATA* data = GetGuiContextData(context);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    if (inFrame) {
        ImGui::EndFrame();
        inFrame = 0;
        UnlockContexts(); // the lock the frame held
    }
    if (context->SettingsLoaded)
        SaveWindowSettings();
    // The font cache's atlas of this context goes with it.
    ReleaseFontCache(context);
    // The library's shut-down, then the destruction; the current context
    // goes back to the one before unless it was this one.
    TakePendingCharacters(context);
    typedHeldCount = 0;
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous == context ? nullptr : previous);
    delete data;
    context = nullptr;
    initialised = 0;
    frameEnded = 0;
    drawData = nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] New frame and input
//-------------------------------------------------------------------------

bool GUI::NewFrame(INPUT_STATE_t& input, int32_t width, int32_t height, const uint32_t* heldKeys)
{
    if (!context || !initialised || inFrame)
        return false;
    if (!LockContexts()) {
        g_contextLockMisses.fetch_add(1);
        return false;
    }
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = context->IO;
    // Time step of this backend: since its previous frame (one value for the
    // whole process would give each of several viewers the time since any
    // other's frame). Never 0 or negative: the library refuses such a step.
    const int64_t counter = platform::PerformanceCounter();
    const int64_t frequency = platform::PerformanceFrequency();
    if (previousCounter == 0)
        previousCounter = counter;
    float step = frequency > 0 ? static_cast<float>(static_cast<double>(counter - previousCounter) /
                                                    static_cast<double>(frequency))
                               : 0.0f;
    if (!(step >= GUI_MIN_TIME_STEP))
        step = GUI_MIN_TIME_STEP;
    previousCounter = counter;
    io.DeltaTime = step;
    frameEnded = 0;
    drawData = nullptr;
    // A font added since the last build leaves the atlas unbuilt, which the
    // library does not accept at a new frame: build it now, upload it at the
    // next draw (the device is not at hand here).
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The library's build forgets the texture id: kept, so that the
        // upload reuses the texture name rather than leaking it.
        const ImTextureID name = io.Fonts->TexID;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(name);
        fontUploadPending = 1;
    }
    for (const uint32_t character : charactersAgain)
        io.AddInputCharacter(character);
    charactersAgain.clear();
    for (const uint32_t character : TakePendingCharacters(context))
        io.AddInputCharacter(character);
    UpdateInput(input, width, height, heldKeys);
    inFrame = 1;
    // A frame just after one that held something shows its release: an
    // action taken on a release (a key, a button) is the user's too.
    const bool held = HoldsAnything();
    if (held || heldAtLastFrame || FrameShowsNewInput() || io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f)
        lastHandCounter = counter;
    heldAtLastFrame = held;
    return true;
}

uint32_t GUI::ButtonsAfterQueuedChanges() const
{
    return buttonChangeCount > 0 ? buttonChanges[buttonChangeCount - 1].buttons : buttonsShown;
}

void GUI::QueueButtonChange(uint32_t buttons, int32_t x, int32_t y)
{
    if (buttons == ButtonsAfterQueuedChanges())
        return;
    // Past the room (a frame held up for dozens of clicks), the latest change
    // replaces the last one kept.
    if (buttonChangeCount == kButtonChangesMost)
        --buttonChangeCount;
    buttonChanges[buttonChangeCount++] = {buttons, x, y};
}

void GUI::NoteButtonsPressedAt(uint32_t buttons, int32_t x, int32_t y)
{
    buttons &= 0x1Fu;
    const uint32_t before = ButtonsAfterQueuedChanges();
    // A press of a button the frames still hold down follows a release no
    // one told of (the focus went meanwhile): the frames show that release
    // first, or the two clicks would be one.
    if (before & buttons)
        QueueButtonChange(before & ~buttons, x, y);
    QueueButtonChange(before | buttons, x, y);
}

void GUI::NoteButtonsReleasedAt(uint32_t buttons, int32_t x, int32_t y)
{
    QueueButtonChange(ButtonsAfterQueuedChanges() & ~(buttons & 0x1Fu), x, y);
}

void GUI::UpdateInput(INPUT_STATE_t& input, int32_t width, int32_t height, const uint32_t* heldKeys)
{
    ImGuiIO& io = context->IO;
    GUI_CONTEXT_DATA* data = GetGuiContextData(context);
    // Releases kept back: those the previous frame showed down are let go;
    // those of keys pressed and released since then wait one frame more.
    bool releasesDue = false;
    for (uint32_t word = 0; word < 8; ++word) {
        for (uint32_t vk = word * 32; vk < word * 32 + 32; ++vk)
            if (keysReleaseNextFrame[word] & (1u << (vk & 31)))
                io.KeysDown[vk] = false;
        keysReleaseNextFrame[word] = keysReleaseDeferred[word];
        releasesDue = releasesDue || keysReleaseDeferred[word] != 0;
        keysReleaseDeferred[word] = 0;
        keysPressedShownByFrame[word] = keysPressedSinceFrame[word];
        keysPressedSinceFrame[word] = 0;
    }
    // Keys released while the window had no focus must not stick (a key held
    // for this frame only is let go at the next).
    if (heldKeys) {
        for (uint32_t vk = 0; vk < 256; ++vk) {
            const uint32_t bit = 1u << (vk & 31);
            if (io.KeysDown[vk] && !(heldKeys[vk >> 5] & bit) && !(keysReleaseNextFrame[vk >> 5] & bit))
                io.KeysDown[vk] = false;
        }
    }
    MOUSE_HISTORY& history = mouseBeforeFrame;
    for (int b = 0; b < 5; ++b) {
        history.down[b] = io.MouseDown[b];
        history.downDuration[b] = io.MouseDownDuration[b];
        history.clickedTime[b] = io.MouseClickedTime[b];
        history.clickedPos[b][0] = io.MouseClickedPos[b].x;
        history.clickedPos[b][1] = io.MouseClickedPos[b].y;
        history.clickedLastCount[b] = io.MouseClickedLastCount[b];
        history.dragMaxAbs[b][0] = io.MouseDragMaxDistanceAbs[b].x;
        history.dragMaxAbs[b][1] = io.MouseDragMaxDistanceAbs[b].y;
        history.dragMaxSqr[b] = io.MouseDragMaxDistanceSqr[b];
    }
    buttonsBeforeFrame = buttonsShown;
    changeShownQueued = 0;
    const bool known = input.x != INPUT_POSITION_UNKNOWN && input.y != INPUT_POSITION_UNKNOWN;
    // An unknown position is an absent mouse for the library.
    auto showPointer = [&](int32_t x, int32_t y) {
        if (x == INPUT_POSITION_UNKNOWN || y == INPUT_POSITION_UNKNOWN)
            io.MousePos = known ? ImVec2(static_cast<float>(input.x), static_cast<float>(input.y))
                                : ImVec2(-FLT_MAX, -FLT_MAX);
        else
            io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    };
    const bool pen = (input.modifiers & INPUT_MOD_PEN) != 0;
    if (windowsMissing) {
        // The buttons stay as the last frame showed them, so that the windows
        // are drawn again before a change is shown over them; the pointer is
        // where the next change happened.
        windowsMissing = 0;
        releasesDue = true;
        if (buttonChangeCount > 0)
            showPointer(buttonChanges[0].x, buttonChanges[0].y);
        else
            showPointer(input.x, input.y);
    } else {
        // The oldest change not shown yet, where it happened; once none is
        // left, the buttons and the pointer as they are.
        uint32_t buttons = input.buttons & 0x1Fu;
        if (buttonChangeCount > 0) {
            changeShown = buttonChanges[0];
            changeShownQueued = 1;
            for (int32_t i = 1; i < buttonChangeCount; ++i)
                buttonChanges[i - 1] = buttonChanges[i];
            --buttonChangeCount;
            buttons = changeShown.buttons;
            showPointer(changeShown.x, changeShown.y);
            const bool elsewhere = changeShown.x != INPUT_POSITION_UNKNOWN && changeShown.y != INPUT_POSITION_UNKNOWN &&
                                   (changeShown.x != input.x || changeShown.y != input.y);
            releasesDue = releasesDue || buttonChangeCount > 0 || elsewhere;
        } else {
            showPointer(input.x, input.y);
        }
        if (pen) {
            // Last in, first out; an empty queue reads as up.
            auto pop = [](int32_t* queue, int32_t& count) -> bool {
                if (count <= 0)
                    return false;
                if (count > 10)
                    count = 10;
                return queue[--count] != 0;
            };
            io.MouseDown[0] = pop(input.leftQueue, input.leftCount);
            io.MouseDown[1] = pop(input.rightQueue, input.rightCount);
            buttons = (io.MouseDown[0] ? 1u : 0u) | (io.MouseDown[1] ? 2u : 0u);
        } else {
            for (int b = 0; b < 5; ++b)
                io.MouseDown[b] = ((buttons >> b) & 1u) != 0;
            releasesDue = releasesDue || buttons != (input.buttons & 0x1Fu);
        }
        buttonsShown = buttons;
    }
    inputCatchUp = releasesDue ? 1 : 0;
    const float w = width > 0 ? static_cast<float>(width) : 0.0f;
    const float h = height > 0 ? static_cast<float>(height) : 0.0f;
    if (data) {
        data->displaySizeChanged = w != data->previousDisplaySize[0] || h != data->previousDisplaySize[1];
        data->previousDisplaySize[0] = w;
        data->previousDisplaySize[1] = h;
    }
    io.DisplaySize = ImVec2(w, h);
    SetModifiers(input.modifiers);
    if (pen && input.penReleaseCountdown > 0 && --input.penReleaseCountdown == 0)
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); // hover effects end after a pen tap

    if (data)
        data->drawHash = 0;
    ImGui::NewFrame();
    for (; popupsToClose > 0; --popupsToClose) {
        const int32_t open = context->OpenPopupStack.Size;
        if (open == 0 || (context->OpenPopupStack[open - 1].Window &&
                          (context->OpenPopupStack[open - 1].Window->Flags & ImGuiWindowFlags_Modal)))
            break;
        ImGui::ClosePopupToLevel(open - 1, true);
    }
    popupsToClose = 0;
    activeIdAtFrameStart = context->ActiveId;
    if (data) {
        // The library's window-switching overlay fades without input. An
        // active text field's caret only asks for the frames of its blinks
        // (caretBlinkDue, at the frame's end).
        data->busy = (context->NavWindowingTarget || context->NavWindowingTargetAnim) ? 1 : 0;
    }
}

//-------------------------------------------------------------------------
// [SECTION] End of frame and draw
//-------------------------------------------------------------------------

namespace {

float CaretBlinkDue(const ImGuiContext* context)
{
    // The library's caret: shown while its clock is not past 0 (just after a
    // key), then shown for the first 0.8 s of every 1.2 s.
    constexpr float kPeriod = 1.2f, kShown = 0.8f;
    const ImGuiInputTextState& state = context->InputTextState;
    if (!context->IO.ConfigInputTextCursorBlink || context->ActiveId == 0 || state.ID != context->ActiveId)
        return -1.0f;
    const float clock = state.CursorAnim;
    if (clock <= 0.0f)
        return kShown - clock;
    const float phase = ImFmod(clock, kPeriod);
    return phase <= kShown ? kShown - phase : kPeriod - phase;
}

} // namespace

uint32_t GUI::EndFrame()
{
    if (!inFrame || !context)
        return 0;
    ImGui::SetCurrentContext(context);
    ImGui::Render();
    if (context->IO.WantSaveIniSettings) {
        SaveWindowSettings();
        context->IO.WantSaveIniSettings = false;
    }
    drawData = ImGui::GetDrawData();
    // The capture flags were computed before the frame's widgets ran: when
    // they took or let go of the input, the next frame brings them up to date.
    if (context->ActiveId != activeIdAtFrameStart)
        inputCatchUp = 1;
    const uint32_t hash = ComputeDrawHash(drawData);
    if (GUI_CONTEXT_DATA* data = GetGuiContextData(context)) {
        data->drawHash = hash;
        data->caretBlinkDue = CaretBlinkDue(context);
    }
    frameEnded = 1;
    inFrame = 0;
    // The frame's characters are gone with it: held typing joins the next frame's now.
    ReleaseHeldTyping();
    UnlockContexts();
    return hash;
}

GLenum GUI::ResetPolygonMode(GX_DEVICE* device)
{
    if (!device)
        return GL_FILL;
    return device->renderState.SetPolygonMode(GL_FILL);
}

namespace {

struct ATTRIBUTE_LOCATIONS {
    GLuint position, texCoord, color;
};

ATTRIBUTE_LOCATIONS GuiAttributeLocations(const GuiShader* shader)
{
    auto pick = [](const SHADER_UNIFORM_ENTRY_t& r, int32_t fixed) {
        return static_cast<GLuint>(r.location >= 0 ? r.location : fixed);
    };
    return {pick(shader->attributes[SHADER_ATTRIBUTES::ATTR_POS], SHADER_LOC_POS),
            pick(shader->attributes[SHADER_ATTRIBUTES::ATTR_TEXCOORD], SHADER_LOC_TEXCOORD),
            pick(shader->attributes[SHADER_ATTRIBUTES::ATTR_COLOR], SHADER_LOC_COLOR)};
}

bool HasAttributeFormat(const GX_DEVICE* device)
{
    return device->HasEntryPoint(GX_ENTRY_glVertexAttribFormat) && device->HasEntryPoint(GX_ENTRY_glVertexAttribBinding) &&
           device->HasEntryPoint(GX_ENTRY_glBindVertexBuffer);
}

// Copies every list's part into the buffer bound at target, re-specified
// (orphaned) and mapped with invalidation; false when it could not be mapped.
template <typename PART>
bool UploadLists(GX_DEVICE* device, GLenum target, const ImDrawData* data, size_t totalBytes, PART part)
{
    device->BufferData(target, static_cast<GLsizeiptr>(totalBytes), nullptr, GL_DYNAMIC_DRAW);
    auto* out = static_cast<uint8_t*>(device->gl.glMapBufferRange(
        target, 0, static_cast<GLsizeiptr>(totalBytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    if (!out)
        return false;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const void* bytes;
        size_t size;
        part(data->CmdLists[n], &bytes, &size);
        if (size)
            std::memcpy(out, bytes, size);
        out += size;
    }
    return device->gl.glUnmapBuffer(target) == GL_TRUE;
}

} // namespace

void GUI::Draw(GX_DEVICE* device, const int32_t* limit)
{
    const ImDrawData* data = frameEnded ? drawData : nullptr;
    if (!data || !data->Valid || data->CmdListsCount <= 0 || data->TotalVtxCount <= 0 || !device || !device->context)
        return;
    GuiShader* shader = GetThreadGuiShader();
    if (!shader)
        return;
    if (fontUploadPending) {
        fontUploadPending = 0;
        UploadFontTexture(device);
    }
    int32_t savedScissor[4];
    std::memcpy(savedScissor, device->scissor, sizeof(savedScissor));
    // Destination alpha stays as it is. Through the device's cache: the blend
    // is left set for the passes that follow, and the cache must know it.
    device->renderState.SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    {
        GX_SCOPED_ENABLE blend(device, GL_BLEND);
        GX_SCOPED_DISABLE depth(device, GL_DEPTH_TEST);
        GX_SCOPED_DISABLE cull(device, GL_CULL_FACE);
        GX_SCOPED_MATRICES matrices(device);
        device->SetPixelViewMatrix(true);
        GX_SCOPED_ENABLE scissorTest(device, GL_SCISSOR_TEST);
        GX_SCOPED_PROGRAM program(device, shader, "GuiShader");
        if (shader->programId == -1)
            return; // the program did not build: the guards restore the state
        device->gl.glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        const bool attributeFormat = HasAttributeFormat(device);
        const ATTRIBUTE_LOCATIONS loc = GuiAttributeLocations(shader);
        if (vertexArray == -1) {
            vertexArray = static_cast<int32_t>(device->NewVertexArrayName());
            vertexBuffer = static_cast<uint32_t>(device->NewBufferName());
            indexBuffer = static_cast<uint32_t>(device->NewBufferName());
            GX_SCOPED_VERTEX_ARRAY vao(device, static_cast<GLuint>(vertexArray));
            if (attributeFormat) {
                device->gl.glVertexAttribFormat(loc.position, 2, GL_FLOAT, GL_FALSE, 0);
                device->gl.glVertexAttribFormat(loc.texCoord, 2, GL_FLOAT, GL_FALSE, 8);
                device->gl.glVertexAttribFormat(loc.color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16);
                device->gl.glVertexAttribBinding(loc.position, 0);
                device->gl.glVertexAttribBinding(loc.texCoord, 0);
                device->gl.glVertexAttribBinding(loc.color, 0);
            } else {
                device->BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
                device->gl.glVertexAttribPointer(loc.position, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
                device->gl.glVertexAttribPointer(loc.texCoord, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(8));
                device->gl.glVertexAttribPointer(loc.color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, reinterpret_cast<void*>(16));
                device->BindBuffer(GL_ARRAY_BUFFER, 0);
            }
            device->gl.glEnableVertexAttribArray(loc.position);
            device->gl.glEnableVertexAttribArray(loc.texCoord);
            device->gl.glEnableVertexAttribArray(loc.color);
        }
        // The index buffer binding belongs to the vertex array: bind it first
        // so that the upload does not touch the device's default one.
        GX_SCOPED_VERTEX_ARRAY vao(device, static_cast<GLuint>(vertexArray));
        device->BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        const bool vertices = UploadLists(device, GL_ARRAY_BUFFER, data,
                                          static_cast<size_t>(data->TotalVtxCount) * sizeof(ImDrawVert),
                                          [](const ImDrawList* l, const void** b, size_t* s) {
                                              *b = l->VtxBuffer.Data;
                                              *s = static_cast<size_t>(l->VtxBuffer.Size) * sizeof(ImDrawVert);
                                          });
        device->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        const bool indices = UploadLists(device, GL_ELEMENT_ARRAY_BUFFER, data,
                                         static_cast<size_t>(data->TotalIdxCount) * sizeof(ImDrawIdx),
                                         [](const ImDrawList* l, const void** b, size_t* s) {
                                             *b = l->IdxBuffer.Data;
                                             *s = static_cast<size_t>(l->IdxBuffer.Size) * sizeof(ImDrawIdx);
                                         });
        if (attributeFormat)
            device->gl.glBindVertexBuffer(0, vertexBuffer, 0, 20);
        device->BindBuffer(GL_ARRAY_BUFFER, 0);
        if (vertices && indices) {
            const float displayHeight = data->DisplaySize.y;
            int32_t listVertex = 0, listIndex = 0;
            for (int n = 0; n < data->CmdListsCount; ++n) {
                const ImDrawList* list = data->CmdLists[n];
                for (int c = 0; c < list->CmdBuffer.Size; ++c) {
                    const ImDrawCmd& cmd = list->CmdBuffer[c];
                    const float x1 = cmd.ClipRect.x - data->DisplayPos.x, y1 = cmd.ClipRect.y - data->DisplayPos.y;
                    const float x2 = cmd.ClipRect.z - data->DisplayPos.x, y2 = cmd.ClipRect.w - data->DisplayPos.y;
                    // An empty clip rectangle draws nothing (and a negative
                    // scissor size is an error).
                    if (cmd.ElemCount == 0 || !(x2 > x1) || !(y2 > y1))
                        continue;
                    int32_t box[4] = {static_cast<int32_t>(x1), static_cast<int32_t>(displayHeight - y2),
                                      static_cast<int32_t>(x2 - x1), static_cast<int32_t>(y2 - y1)};
                    if (limit) {
                        const int32_t left = std::max(box[0], limit[0]), bottom = std::max(box[1], limit[1]);
                        const int32_t right = std::min(box[0] + box[2], limit[0] + limit[2]);
                        const int32_t top = std::min(box[1] + box[3], limit[1] + limit[3]);
                        if (right <= left || top <= bottom)
                            continue;
                        box[0] = left;
                        box[1] = bottom;
                        box[2] = right - left;
                        box[3] = top - bottom;
                    }
                    device->SetScissor(box);
                    const intptr_t texture = reinterpret_cast<intptr_t>(cmd.TextureId);
                    if (texture != GUI_NO_TEXTURE)
                        device->BindTextureIfChanged(0, static_cast<int32_t>(texture), GL_TEXTURE_2D);
                    device->DrawElementsBaseVertex(
                        GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), GL_UNSIGNED_SHORT,
                        static_cast<uintptr_t>(listIndex + static_cast<int32_t>(cmd.IdxOffset)) * sizeof(ImDrawIdx),
                        listVertex + static_cast<GLint>(cmd.VtxOffset), true);
                }
                listIndex += list->IdxBuffer.Size;
                listVertex += list->VtxBuffer.Size;
            }
            ++drawCount;
        }
    }
    device->SetScissor(savedScissor);
}

//-------------------------------------------------------------------------
// [SECTION] Input routing
//-------------------------------------------------------------------------

void GUI::SetModifiers(uint32_t inputModifiers)
{
    if (!context)
        return;
    ImGuiIO& io = context->IO;
    io.KeyCtrl = (inputModifiers & INPUT_MOD_CTRL) != 0;
    io.KeyShift = (inputModifiers & INPUT_MOD_SHIFT) != 0;
    io.KeyAlt = (inputModifiers & INPUT_MOD_ALT) != 0;
    // The Windows key is not passed.
    if (GUI_CONTEXT_DATA* data = GetGuiContextData(context)) {
        data->capsLock = (inputModifiers & INPUT_MOD_CAPS_LOCK) ? 1 : 0;
        data->numLock = (inputModifiers & INPUT_MOD_NUM_LOCK) ? 1 : 0;
        data->scrollLock = (inputModifiers & INPUT_MOD_SCROLL_LOCK) ? 1 : 0;
    }
}

void GUI::SetKeyDown(uint32_t virtualKey, bool down)
{
    if (!context || virtualKey >= 256)
        return;
    const TYPED typed = {virtualKey, down ? TYPED_KEY_DOWN : TYPED_KEY_UP, down && KeyEditsText(virtualKey)};
    if (KeyChangesHeld() || (down && PressWaitsForNextFrame(virtualKey)) || (typed.editing && CharactersHeld(false))) {
        HoldTyped(typed);
        return;
    }
    ApplyKey(virtualKey, down);
}

bool GUI::KeyEditsText(uint32_t virtualKey) const
{
    const ImGuiIO& io = context->IO;
    // The keys the library reads by its key map, but Space, which a text
    // field takes as a character; the letters only as Ctrl's shortcuts.
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        if (io.KeyMap[key] == static_cast<int>(virtualKey) && key != ImGuiKey_Space)
            return virtualKey < 'A' || virtualKey > 'Z' || io.KeyCtrl;
    return false;
}

bool GUI::PressWaitsForNextFrame(uint32_t virtualKey) const
{
    const uint32_t word = virtualKey >> 5, bit = 1u << (virtualKey & 31);
    // Pressed before and no frame has shown it up yet: the two presses would be one.
    if ((keysReleaseDeferred[word] | keysReleaseNextFrame[word]) & bit)
        return true;
    if (context->IO.KeysDown[virtualKey])
        return false; // still held: the system's repeat
    return KeyEditsText(virtualKey) && (nextFrameCharacters || nextFrameEditingKey);
}

bool GUI::KeyChangesHeld() const
{
    for (int32_t i = 0; i < typedHeldCount; ++i)
        if (typedHeld[i].kind != TYPED_CHARACTER)
            return true;
    return false;
}

bool GUI::CharactersHeld(bool orEditingKeys) const
{
    for (int32_t i = 0; i < typedHeldCount; ++i)
        if (typedHeld[i].kind == TYPED_CHARACTER || (orEditingKeys && typedHeld[i].editing))
            return true;
    return false;
}

void GUI::HoldTyped(const TYPED& typed)
{
    if (typedHeldCount == kTypedHeldMost) {
        // Hundreds of keys and no frame: the oldest goes in now, out of its
        // order, rather than be lost.
        const TYPED oldest = typedHeld[0];
        for (int32_t i = 1; i < typedHeldCount; ++i)
            typedHeld[i - 1] = typedHeld[i];
        --typedHeldCount;
        if (typedForcedIn++ == 0)
            LogPrintf("GUI: typing came faster than the frames could show it in order\n");
        if (oldest.kind == TYPED_CHARACTER) {
            nextFrameCharacters = 1;
            QueueCharacter(oldest.code);
        } else {
            ApplyKey(oldest.code, oldest.kind == TYPED_KEY_DOWN);
        }
    }
    typedHeld[typedHeldCount++] = typed;
}

void GUI::ReleaseHeldTyping()
{
    ImGuiIO& io = context->IO;
    nextFrameCharacters = 0;
    nextFrameEditingKey = 0;
    // The characters a frame could not show come before anything typed after them.
    for (const uint32_t character : charactersAgain) {
        io.AddInputCharacter(character);
        nextFrameCharacters = 1;
    }
    charactersAgain.clear();
    // Keys keep their order among keys, characters among characters; a
    // character and an editing key keep theirs with each other.
    bool keysWait = false, charactersWait = false;
    int32_t kept = 0;
    const int32_t held = typedHeldCount;
    for (int32_t i = 0; i < held; ++i) {
        const TYPED typed = typedHeld[i];
        bool waits;
        if (typed.kind == TYPED_CHARACTER) {
            waits = charactersWait || nextFrameEditingKey;
            charactersWait = charactersWait || waits;
            if (!waits) {
                io.AddInputCharacter(typed.code);
                nextFrameCharacters = 1;
            }
        } else {
            waits = keysWait || (typed.editing && charactersWait) ||
                    (typed.kind == TYPED_KEY_DOWN && PressWaitsForNextFrame(typed.code));
            keysWait = keysWait || waits;
            charactersWait = charactersWait || (waits && typed.editing);
            if (!waits)
                ApplyKey(typed.code, typed.kind == TYPED_KEY_DOWN);
        }
        if (waits)
            typedHeld[kept++] = typed;
    }
    typedHeldCount = kept;
    if (held > 0)
        inputCatchUp = 1;
}

void GUI::ApplyKey(uint32_t virtualKey, bool down)
{
    const uint32_t word = virtualKey >> 5, bit = 1u << (virtualKey & 31);
    if (down && !context->IO.KeysDown[virtualKey] && KeyEditsText(virtualKey))
        nextFrameEditingKey = 1;
    if (down) {
        context->IO.KeysDown[virtualKey] = true;
        keysPressedSinceFrame[word] |= bit;
        keysReleaseDeferred[word] &= ~bit;
        keysReleaseNextFrame[word] &= ~bit;
    } else if (AnyKeyPressedSinceFrame()) {
        // No frame saw the latest press yet: this release waits with it, so
        // that the frame sees the keys as they were at the press (CTRL held
        // for CTRL+M tapped inside one frame).
        keysReleaseDeferred[word] |= bit;
    } else {
        context->IO.KeysDown[virtualKey] = false;
        keysReleaseNextFrame[word] &= ~bit;
    }
}

void GUI::ShowKeysAgainNextFrame()
{
    for (uint32_t word = 0; word < 8; ++word) {
        // Presses the frame showed count as unseen: their releases wait.
        keysPressedSinceFrame[word] |= keysPressedShownByFrame[word];
        keysPressedShownByFrame[word] = 0;
        // Releases due at the next frame wait one frame more.
        keysReleaseDeferred[word] |= keysReleaseNextFrame[word];
        keysReleaseNextFrame[word] = 0;
    }
    // Characters no text field took in this frame are typed again in the next.
    if (context)
        for (const ImWchar character : context->IO.InputQueueCharacters)
            charactersAgain.push_back(character);
}

void GUI::NoteWindowsNotDrawn(bool wholeFrame)
{
    windowsMissing = 1;
    inputCatchUp = 1;
    if (!wholeFrame || !context)
        return;
    // No widget saw this frame's buttons: the library's history goes back to
    // before it, so that the change is new again when it is shown again.
    ImGuiIO& io = context->IO;
    const MOUSE_HISTORY& history = mouseBeforeFrame;
    for (int b = 0; b < 5; ++b) {
        io.MouseDown[b] = history.down[b];
        io.MouseDownDuration[b] = history.downDuration[b];
        io.MouseClickedTime[b] = history.clickedTime[b];
        io.MouseClickedPos[b] = ImVec2(history.clickedPos[b][0], history.clickedPos[b][1]);
        io.MouseClickedLastCount[b] = history.clickedLastCount[b];
        io.MouseDragMaxDistanceAbs[b] = ImVec2(history.dragMaxAbs[b][0], history.dragMaxAbs[b][1]);
        io.MouseDragMaxDistanceSqr[b] = history.dragMaxSqr[b];
    }
    buttonsShown = buttonsBeforeFrame;
    if (changeShownQueued) {
        if (buttonChangeCount == kButtonChangesMost)
            --buttonChangeCount;
        for (int32_t i = buttonChangeCount; i > 0; --i)
            buttonChanges[i] = buttonChanges[i - 1];
        buttonChanges[0] = changeShown;
        ++buttonChangeCount;
    }
    changeShownQueued = 0;
}

bool GUI::FrameShowsNewInput() const
{
    if (!context || !inFrame)
        return false;
    const ImGuiIO& io = context->IO;
    for (int32_t i = 0; i < IM_ARRAYSIZE(io.MouseClicked); ++i)
        if (io.MouseClicked[i] || io.MouseReleased[i])
            return true;
    for (const uint32_t word : keysPressedShownByFrame)
        if (word)
            return true;
    return io.InputQueueCharacters.Size > 0;
}

bool GUI::HoldsAnything() const
{
    const ImGuiIO& io = context->IO;
    if (io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper)
        return true;
    for (const bool down : io.MouseDown)
        if (down)
            return true;
    for (const bool down : io.KeysDown)
        if (down)
            return true;
    return false;
}

bool GUI::FrameLeftAloneFor(int64_t quietMs) const
{
    if (!context || !inFrame || lastHandCounter == previousCounter)
        return false;
    const int64_t frequency = platform::PerformanceFrequency();
    return lastHandCounter == 0 || (previousCounter - lastHandCounter) * 1000 >= quietMs * frequency;
}

bool GUI::AnyKeyPressedSinceFrame() const
{
    for (const uint32_t word : keysPressedSinceFrame)
        if (word)
            return true;
    return false;
}

bool GUI::IsKeyDown(uint32_t virtualKey) const
{
    return context && virtualKey < 256 && context->IO.KeysDown[virtualKey];
}

void GUI::AddInputCharacter(uint32_t character)
{
    if (!context || character == 0 || Windows1252ByteOf(character) < 0)
        return;
    if (nextFrameEditingKey || CharactersHeld(true)) {
        HoldTyped({character, TYPED_CHARACTER, false});
        return;
    }
    nextFrameCharacters = 1;
    QueueCharacter(character);
}

void GUI::QueueCharacter(uint32_t character)
{
    if (KeepPendingCharacter(context, character, false))
        return; // behind characters that wait for the lock
    CONTEXT_LOCK lock; // the queue allocates through the library's allocator
    if (lock.Locked())
        context->IO.AddInputCharacter(character);
    else
        KeepPendingCharacter(context, character, true); // joins the queue at the next frame
}

bool GUI::WantsKeyboard() const
{
    if (!context)
        return false;
    // The library's own rule, on the state the last frame ended with rather
    // than the one it began with: an active widget or an open modal window.
    if (context->ActiveId != 0 || context->WantCaptureKeyboardNextFrame > 0)
        return true;
    for (const ImGuiPopupData& popup : context->OpenPopupStack)
        if (popup.Window && (popup.Window->Flags & ImGuiWindowFlags_Modal))
            return true;
    return false;
}

bool GUI::CloseInnermostPopup()
{
    if (!context)
        return false;
    int32_t open = 0;
    for (const ImGuiPopupData& popup : context->OpenPopupStack) {
        if (popup.Window && (popup.Window->Flags & ImGuiWindowFlags_Modal))
            open = 0; // a modal window takes its own keys; what it opened still closes
        else
            ++open;
    }
    if (open <= popupsToClose)
        return false;
    ++popupsToClose;
    return true;
}

bool GUI::WantsMouse() const
{
    return context && context->IO.WantCaptureMouse;
}

void GUI::SetWheel(float value)
{
    if (context)
        context->IO.MouseWheel = value;
}

int32_t GUI::RequestedCursor() const
{
    return context ? context->MouseCursor : ImGuiMouseCursor_None;
}

//-------------------------------------------------------------------------
// [SECTION] Panel helpers
//-------------------------------------------------------------------------

void GetWindowSizeOf(ImGuiContext* ctx, float* width, float* height)
{
    (void)ctx; // the panel's context is the current one during its frame
    float w = 0.0f, h = 0.0f;
    if (ImGui::GetCurrentContext()) {
        if (const ImGuiWindow* window = ImGui::GetCurrentContext()->CurrentWindow) {
            w = window->ContentSize.x;
            h = window->ContentSize.y;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

float SplitWidth(ImGuiContext* ctx, float* x, float share, float maximum)
{
    (void)ctx;
    if (!x || !ImGui::GetCurrentContext())
        return 0.0f;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float line = ImGui::GetTextLineHeight();
    float width = share * display.x;
    if (*x + width > display.x)
        width = display.x - *x;
    if (width > maximum)
        width = maximum;
    ImGui::SetNextWindowPos(ImVec2(*x, line), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, display.y - line), ImGuiCond_Always);
    *x += width;
    return width;
}

const GUI_PNG_TEXTURE& LoadPngTexture(GX_DEVICE* device, const void* data, size_t length)
{
    static GUI_PNG_TEXTURE record = {0, 0, 0};
    record = {0, 0, 0};
    if (!device || !data || length == 0)
        return record;
    // Rows top first: texture coordinate 0 is the image's top row, as the UI
    // draws images.
    GX_IMAGE* image = LoadPngImage(length, data, GX_PNG_FROM_MEMORY, true);
    if (!image)
        return record;
    int32_t w = 0, h = 0;
    record.texture = device->TextureFromImage(image, &w, &h);
    record.width = w;
    record.height = h;
    return record;
}

SCOPED_INDENT::~SCOPED_INDENT()
{
    if (ImGui::GetCurrentContext())
        ImGui::Unindent(ImGui::GetStyle().IndentSpacing);
}

//-------------------------------------------------------------------------
// [SECTION] Text at the UI boundary
//-------------------------------------------------------------------------

const char* UiText(const char* ansi)
{
    if (!ansi)
        return "";
    const char* p = ansi;
    while (*p && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (!*p)
        return ansi; // ASCII is the same in both
    thread_local std::string buffers[4];
    thread_local int next = 0;
    std::string& out = buffers[next];
    next = (next + 1) & 3;
    const int32_t n = static_cast<int32_t>(std::strlen(ansi));
    out.resize(static_cast<size_t>(AnsiToUtf8(ansi, n, nullptr)));
    AnsiToUtf8(ansi, n, out.data());
    return out.c_str();
}

int32_t AnsiFromUiText(const char* utf8, char* output, int32_t size)
{
    if (!output || size <= 0)
        return 0;
    output[0] = 0;
    if (!utf8)
        return 0;
    const int32_t n = static_cast<int32_t>(std::strlen(utf8));
    // The conversion never lengthens the text: convert in place of a copy
    // only when it fits.
    if (n < size) {
        const int32_t written = Utf8ToAnsi(utf8, n, output);
        output[written] = 0;
        return written;
    }
    std::string whole(static_cast<size_t>(n) + 1, '\0');
    int32_t written = Utf8ToAnsi(utf8, n, whole.data());
    if (written > size - 1)
        written = size - 1;
    std::memcpy(output, whole.data(), static_cast<size_t>(written));
    output[written] = 0;
    return written;
}
