// The program's own message box: button sets, the modal loop of its window,
// time-out, dismiss rules, answers and text replacement from other threads,
// and the test hook.
//
// The box is a small window of the window layer with its own modal loop on
// the calling thread. Keys: Enter presses the focused button (the default one
// at first), Left, Right and Tab move the focus, Esc cancels where the box
// allows it; a click on a button presses it.
//
// Drawing: the box paints on a thread of its own ("Message Box") with its own
// device, OpenGL context and UI context, in the UI font. The caller's thread
// may be a viewer's, whose context is current there and whose thread-wide
// UI shader belongs to that context: the box must disturb neither. The
// painter lays the box out with its font before the window is shown and
// paints again when the focus, the text or the window's exposure changes. A
// box whose window gets no device still works (keys, clicks, answers) with
// the layout of fixed cell metrics.
//
// Index of this file:
// [SECTION] Button sets
// [SECTION] Live boxes
// [SECTION] Painter
// [SECTION] Modal loop
// [SECTION] Short forms and hooks
#include "shell/viewer/message_box.h"

#include "core/log.h"
#include "core/text_encoding.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/gl/gx_device.h"
#include "shell/ui/gui_backend.h"
#include "shell/ui/gui_font.h"
#include "shell/viewer/message_box_view.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Button sets
//-------------------------------------------------------------------------

int32_t MessageBoxButtons(uint32_t style, int32_t buttons[5], int32_t* defaultIndex)
{
    int32_t n = 0;
    if (!(style & MB_NO_BUTTONS) && !(style & MB_NO_TABLE_BUTTONS)) {
        switch (style & 0xF) {
        case MB_OKCANCEL: buttons[n++] = IDOK; buttons[n++] = IDCANCEL; break;
        case MB_ABORTRETRYIGNORE: buttons[n++] = IDABORT; buttons[n++] = IDRETRY; buttons[n++] = IDIGNORE; break;
        case MB_YESNOCANCEL: buttons[n++] = IDYES; buttons[n++] = IDNO; buttons[n++] = IDCANCEL; break;
        case MB_YESNO: buttons[n++] = IDYES; buttons[n++] = IDNO; break;
        case MB_RETRYCANCEL: buttons[n++] = IDRETRY; buttons[n++] = IDCANCEL; break;
        case MB_CANCELTRYCONTINUE: buttons[n++] = IDCANCEL; buttons[n++] = IDTRYAGAIN; buttons[n++] = IDCONTINUE; break;
        default: buttons[n++] = IDOK; break;
        }
        if (style & MB_HELP)
            buttons[n++] = IDHELP;
    }
    const int32_t wanted = static_cast<int32_t>((style >> 8) & 0xF);
    *defaultIndex = wanted < n ? wanted : 0;
    return n;
}

const char* MessageBoxButtonText(int32_t id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDHELP: return "Help";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    default: return "";
    }
}

//-------------------------------------------------------------------------
// [SECTION] Live boxes
//-------------------------------------------------------------------------

struct BOX_PAINTER;

struct MESSAGE_BOX {
    platform::NATIVE_WINDOW* window = nullptr;
    std::string text;        // replaced from other threads under the live lock
    uint32_t style = 0;
    BOX_PAINTER* painter = nullptr;          // null when the box has no painter thread
    std::shared_ptr<BOX_PAINTER> painterRef; // keeps it for captures from other threads
};

namespace {

std::mutex g_liveLock;
std::set<MESSAGE_BOX*> g_liveBoxes;
std::atomic<MESSAGE_BOX_TEST_HOOK> g_testHook{nullptr};

// Commands posted to a box's window.
constexpr int32_t kBoxCommand = 0x111; // WM_COMMAND: a = button id
constexpr int32_t kBoxClose = 0x10;    // WM_CLOSE

bool PostToBox(MESSAGE_BOX* box, int32_t code, uintptr_t a)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    if (!g_liveBoxes.count(box))
        return false;
    return platform::PostWindowUserEvent(box->window, code, a, 0);
}

} // namespace

bool MessageBoxPressButton(MESSAGE_BOX* box, int32_t id)
{
    return PostToBox(box, kBoxCommand, static_cast<uintptr_t>(id));
}

bool MessageBoxClose(MESSAGE_BOX* box)
{
    return PostToBox(box, kBoxClose, 0);
}

bool MessageBoxSetText(MESSAGE_BOX* box, const char* text, int32_t length)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    if (!g_liveBoxes.count(box))
        return false;
    if (!text)
        text = "";
    box->text = length < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<size_t>(length)));
    return platform::PostWindowUserEvent(box->window, static_cast<int32_t>(WM_MESSAGE_BOX_SET_TEXT), 0, 0);
}

bool MessageBoxGetText(MESSAGE_BOX* box, char* buffer, int32_t size)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    if (!g_liveBoxes.count(box) || !buffer || size <= 0)
        return false;
    const size_t n = std::min(box->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, box->text.data(), n);
    buffer[n] = 0;
    return true;
}

platform::NATIVE_WINDOW* MessageBoxWindow(MESSAGE_BOX* box)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    return g_liveBoxes.count(box) ? box->window : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Painter
//-------------------------------------------------------------------------

namespace {

// Set on a painter's thread: a device error box raised while the painter
// makes its context is logged, never shown (it would start a painter of its
// own, and so on).
thread_local bool t_boxPainter = false;

// Bounds of the painter's hand-overs.
constexpr uint32_t kPainterStartMs = 5000;
constexpr uint32_t kPainterStopMs = 5000;
constexpr uint32_t kCaptureMs = 5000;

} // namespace

struct BOX_PAINTER {
    platform::NATIVE_WINDOW* window = nullptr;
    int32_t buttons[5] = {};
    int32_t buttonCount = 0;
    uint32_t iconKind = 0;
    int32_t screenWidth = 0;
    platform::EVENT laidOut{true};

    std::mutex lock;                 // everything below
    std::condition_variable wake;    // work for the painter
    std::condition_variable done;    // a capture was taken
    std::string text;                // UTF-8
    int32_t focus = 0;
    bool dirty = true;
    bool relayout = false;
    bool stop = false;
    bool hasDevice = false;
    MESSAGE_BOX_LAYOUT layout;
    int32_t captureWanted = 0, captureTaken = 0;
    std::vector<uint8_t> pixels;     // RGBA rows, top row first
    int32_t pixelWidth = 0, pixelHeight = 0;
};

namespace {

using PAINTER_REF = std::shared_ptr<BOX_PAINTER>;

MESSAGE_BOX_LAYOUT LayoutFor(BOX_PAINTER& p, const std::string& text, ImFont* font)
{
    return LayoutMessageBox(text.c_str(), p.buttons, p.buttonCount, p.iconKind != 0, p.screenWidth,
                            font ? MeasureWithFont : MeasureWithCells, font);
}

// One frame of the box: UI frame, clear to the theme's window colour, draw,
// optionally read the pixels back, show. False when no UI frame could start
// (another thread kept the UI lock): nothing was painted.
bool PaintBox(BOX_PAINTER& p, GX_DEVICE* device, GUI& gui, ImFont* font, const MESSAGE_BOX_LAYOUT& layout,
              const std::string& text, int32_t focus, bool capture)
{
    int32_t w = 0, h = 0;
    platform::NativeWindowDrawableSize(p.window, &w, &h);
    if (w <= 0 || h <= 0) {
        w = layout.width;
        h = layout.height;
    }
    INPUT_STATE_t input;
    input.Clear(); // the box takes its input in the modal loop, not through the UI
    if (!gui.NewFrame(input, w, h, nullptr))
        return false;
    const ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    MESSAGE_BOX_PAINT paint;
    paint.text = text.c_str();
    paint.buttons = p.buttons;
    paint.focus = focus;
    paint.iconKind = p.iconKind;
    DrawMessageBox(ImGui::GetBackgroundDrawList(), font, layout, paint);
    gui.EndFrame();
    const int32_t rect[4] = {0, 0, w, h};
    device->SetViewport(rect);
    device->gl11.glClearColor(background.x, background.y, background.z, 1.0f);
    device->gl11.glClear(GL_COLOR_BUFFER_BIT);
    gui.Draw(device);
    if (capture) {
        std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<uint8_t> flipped(rows.size());
        const size_t stride = static_cast<size_t>(w) * 4;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&flipped[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(h - 1 - y) * stride], stride);
        std::lock_guard<std::mutex> guard(p.lock);
        p.pixels.swap(flipped);
        p.pixelWidth = w;
        p.pixelHeight = h;
    }
    platform::SwapWindowBuffers(p.window);
    return true;
}

uint32_t PainterMain(void* argument)
{
    std::unique_ptr<PAINTER_REF> ref(static_cast<PAINTER_REF*>(argument));
    BOX_PAINTER& p = **ref;
    platform::SetCurrentThreadName("Message Box");
    t_boxPainter = true;
    auto device = std::make_unique<GX_DEVICE>();
    GUI gui;
    ImFont* font = nullptr;
    device->CreateContextOnWindow(p.window, GX_PF_DOUBLE_BUFFER, false, false);
    if (device->context && gui.CreateContext()) {
        // The system's message font; the library's own when none is found.
        char path[1024];
        if (FindFontFile("Tahoma", path, sizeof(path)))
            font = AddFontFromFile(gui.context->IO.Fonts, path, MESSAGE_BOX_FONT_PIXELS);
        gui.Setup(nullptr, device.get());
        if (!gui.IsInitialised())
            font = nullptr;
        else if (!font && gui.context->IO.Fonts->Fonts.Size > 0)
            font = gui.context->IO.Fonts->Fonts[0];
    }
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.hasDevice = font != nullptr;
        p.layout = LayoutFor(p, p.text, font);
    }
    p.laidOut.Set();
    for (;;) {
        std::unique_lock<std::mutex> guard(p.lock);
        p.wake.wait_for(guard, std::chrono::milliseconds(100), [&] {
            return p.stop || p.dirty || p.relayout || p.captureWanted != p.captureTaken;
        });
        if (p.stop)
            break;
        if (p.relayout) {
            // A new text grows the box as needed, never shrinks it.
            p.relayout = false;
            MESSAGE_BOX_LAYOUT l = LayoutFor(p, p.text, font);
            const bool grows = l.width > p.layout.width || l.height > p.layout.height;
            l.width = std::max(l.width, p.layout.width);
            l.height = std::max(l.height, p.layout.height);
            l.textWidth = l.width - 12 - l.textLeft;
            p.layout = l;
            p.dirty = true;
            if (grows) {
                guard.unlock();
                platform::SetNativeWindowSize(p.window, l.width, l.height);
                guard.lock();
            }
        }
        const int32_t want = p.captureWanted;
        const bool capture = want != p.captureTaken;
        if (!p.dirty && !capture)
            continue;
        p.dirty = false;
        const std::string text = p.text;
        const int32_t focus = p.focus;
        const MESSAGE_BOX_LAYOUT layout = p.layout;
        guard.unlock();
        if (font && !PaintBox(p, device.get(), gui, font, layout, text, focus, capture)) {
            // The frame stays asked for (and a capture stays wanted rather
            // than answered with an older frame's pixels): painted again
            // once the UI lock is free.
            std::lock_guard<std::mutex> relock(p.lock);
            p.dirty = true;
            continue;
        }
        if (capture) {
            std::lock_guard<std::mutex> relock(p.lock);
            p.captureTaken = want;
            p.done.notify_all();
        }
    }
    gui.Shutdown();
    if (device->context)
        device->DeleteContext(device->context);
    return 0;
}

template <typename F>
void WithPainter(BOX_PAINTER* p, F change)
{
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> guard(p->lock);
        change(*p);
    }
    p->wake.notify_all();
}

} // namespace

bool MessageBoxGetLayout(MESSAGE_BOX* box, MESSAGE_BOX_LAYOUT* out)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    if (!g_liveBoxes.count(box) || !box->painter || !out)
        return false;
    std::lock_guard<std::mutex> painterGuard(box->painter->lock);
    *out = box->painter->layout;
    return true;
}

bool MessageBoxCapturePixels(MESSAGE_BOX* box, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height)
{
    PAINTER_REF painter;
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        if (!g_liveBoxes.count(box) || !box->painter)
            return false;
        painter = box->painterRef;
    }
    std::unique_lock<std::mutex> guard(painter->lock);
    if (!painter->hasDevice)
        return false;
    const int32_t want = ++painter->captureWanted;
    painter->wake.notify_all();
    if (!painter->done.wait_for(guard, std::chrono::milliseconds(kCaptureMs),
                                [&] { return painter->captureTaken - want >= 0 || painter->stop; }) ||
        painter->captureTaken - want < 0 || painter->pixels.empty())
        return false;
    *rgba = painter->pixels;
    *width = painter->pixelWidth;
    *height = painter->pixelHeight;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Modal loop
//-------------------------------------------------------------------------

int32_t MessageBoxIndirectTimeout(const MSGBOXPARAMS* params, uint32_t timeoutMs, platform::EVENT* ready,
                                  MESSAGE_BOX** boxOut)
{
    if (!params)
        return 0;
    const char* caption = params->caption ? params->caption : "Error";
    const char* text = params->text ? params->text : "";
    const uint32_t style = params->style;
    MESSAGE_BOX_REQUEST request = {};
    request.text = text;
    request.caption = caption;
    request.style = style;
    request.timeoutMs = timeoutMs;
    request.buttonCount = MessageBoxButtons(style, request.buttons, &request.defaultButton);
    if (MESSAGE_BOX_TEST_HOOK hook = g_testHook.load())
        return hook(request);

    const bool noTimeout = timeoutMs == 0 || timeoutMs == MESSAGE_BOX_NO_TIMEOUT;
    int32_t screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    if (!platform::DisplayBounds(0, &screenX, &screenY, &screenW, &screenH))
        screenX = screenY = screenW = screenH = 0;
    auto painter = std::make_shared<BOX_PAINTER>();
    std::memcpy(painter->buttons, request.buttons, sizeof(request.buttons));
    painter->buttonCount = request.buttonCount;
    painter->iconKind = MessageBoxIconKind(style);
    painter->screenWidth = screenW;
    painter->text = text;
    painter->focus = request.defaultButton;
    // Cell metrics until the painter has measured with its font.
    MESSAGE_BOX_LAYOUT layout = LayoutFor(*painter, painter->text, nullptr);
    painter->layout = layout;

    platform::WINDOW_DESC desc;
    desc.title = caption;
    desc.x = platform::WINDOW_POS_CENTERED;
    desc.y = platform::WINDOW_POS_CENTERED;
    desc.width = layout.width;
    desc.height = layout.height;
    // Shown once laid out with its font; its frame buffer needs no depth.
    desc.flags = (style & MB_TOPMOST) ? platform::WINDOW_ALWAYS_ON_TOP : 0u;
    desc.pixelFormat.depthBits = 0;
    desc.pixelFormat.stencilBits = 0;
    MESSAGE_BOX* box = new MESSAGE_BOX;
    box->text = text;
    box->style = style;
    box->window = platform::CreateNativeWindow(desc);
    if (!box->window) {
        delete box;
        return 0;
    }
    painter->window = box->window;
    platform::THREAD* painterThread = platform::CreateThread(PainterMain, new PAINTER_REF(painter));
    if (painterThread && painter->laidOut.Wait(kPainterStartMs)) {
        std::lock_guard<std::mutex> guard(painter->lock);
        layout = painter->layout;
    }
    if (layout.width != desc.width || layout.height != desc.height) {
        platform::SetNativeWindowSize(box->window, layout.width, layout.height);
        if (screenW > 0 && screenH > 0)
            platform::SetNativeWindowPosition(box->window, screenX + (screenW - layout.width) / 2,
                                              screenY + (screenH - layout.height) / 2);
    }
    platform::ShowNativeWindow(box->window, true);
    box->painter = painterThread ? painter.get() : nullptr;
    box->painterRef = painter;
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        g_liveBoxes.insert(box);
    }
    if (boxOut)
        *boxOut = box;
    if (ready)
        ready->Set();
    if (params->initCallback)
        params->initCallback(box);

    BOX_PAINTER* live = box->painter;
    const bool notDismissable = (style & MB_NOT_DISMISSABLE) != 0;
    const uint32_t set = style & 0xF;
    // The system removes the close command from these two: the close box and
    // Esc do not answer them.
    const bool closeRemoved = set == MB_ABORTRETRYIGNORE || set == MB_YESNO;
    int32_t focus = request.defaultButton;
    int32_t result = -1;
    const int64_t freq = platform::PerformanceFrequency();
    const int64_t start = platform::PerformanceCounter();
    auto press = [&](int32_t id) {
        if (id == IDCANCEL) {
            if (!notDismissable)
                result = IDCANCEL;
        } else if (id == IDCLOSE) {
        } else if (id == IDHELP) {
            if (params->helpCallback)
                params->helpCallback(params->contextHelpId);
        } else if (id >= 1 && id <= 11) {
            result = id;
        }
    };
    auto close = [&]() {
        if (notDismissable || closeRemoved)
            return;
        if (boxOut)
            *boxOut = nullptr;
        result = IDCANCEL;
    };
    auto moveFocus = [&](int32_t to) {
        focus = to;
        WithPainter(live, [&](BOX_PAINTER& p) {
            p.focus = to;
            p.dirty = true;
        });
    };
    while (result < 0) {
        uint32_t slice = 100;
        if (!noTimeout) {
            const int64_t elapsedMs = (platform::PerformanceCounter() - start) * 1000 / (freq > 0 ? freq : 1);
            if (elapsedMs >= static_cast<int64_t>(timeoutMs)) {
                result = IDTIMEOUT;
                break;
            }
            slice = static_cast<uint32_t>(std::min<int64_t>(slice, timeoutMs - elapsedMs));
        }
        platform::WINDOW_EVENT ev;
        if (!platform::WaitWindowEvent(box->window, &ev, slice))
            continue;
        platform::INPUT_EVENT in;
        if (platform::TranslateWindowEvent(ev, &in)) {
            switch (in.kind) {
            case platform::INPUT_USER:
                if (in.user.code == kBoxCommand) {
                    press(static_cast<int32_t>(in.user.a));
                } else if (in.user.code == kBoxClose) {
                    close();
                } else if (in.user.code == static_cast<int32_t>(WM_MESSAGE_BOX_SET_TEXT)) {
                    std::string replaced;
                    {
                        std::lock_guard<std::mutex> guard(g_liveLock);
                        replaced = box->text;
                    }
                    WithPainter(live, [&](BOX_PAINTER& p) {
                        p.text = replaced;
                        p.relayout = true;
                    });
                }
                break;
            case platform::INPUT_CLOSE:
                close();
                break;
            case platform::INPUT_EXPOSED:
            case platform::INPUT_RESIZED:
            case platform::INPUT_FOCUS_GAINED:
                WithPainter(live, [](BOX_PAINTER& p) { p.dirty = true; });
                break;
            case platform::INPUT_KEY_DOWN:
                if (in.virtualKey == 0x0D || in.virtualKey == 0x20) {
                    if (request.buttonCount > 0)
                        press(request.buttons[focus]);
                } else if (in.virtualKey == 0x1B) {
                    const bool hasCancel = std::count(request.buttons, request.buttons + request.buttonCount, IDCANCEL) > 0;
                    if (hasCancel || !closeRemoved)
                        press(IDCANCEL);
                } else if (request.buttonCount > 0 && (in.virtualKey == 0x27 || in.virtualKey == 0x09)) {
                    moveFocus((focus + 1) % request.buttonCount);
                } else if (request.buttonCount > 0 && in.virtualKey == 0x25) {
                    moveFocus((focus + request.buttonCount - 1) % request.buttonCount);
                }
                break;
            case platform::INPUT_BUTTON_UP:
                if (in.button == platform::INPUT_BUTTON_LEFT) {
                    if (live) {
                        std::lock_guard<std::mutex> guard(live->lock);
                        layout = live->layout; // the text may have grown the box
                    }
                    if (in.y >= layout.buttonY && in.y < layout.buttonY + layout.buttonH)
                        for (int32_t i = 0; i < request.buttonCount; ++i)
                            if (in.x >= layout.buttonX[i] && in.x < layout.buttonX[i] + layout.buttonW)
                                press(request.buttons[i]);
                }
                break;
            default:
                break;
            }
        }
        platform::ReleaseWindowEvent(ev);
    }
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        g_liveBoxes.erase(box);
    }
    if (boxOut)
        *boxOut = nullptr;
    bool painterEnded = true;
    if (painterThread) {
        WithPainter(painter.get(), [](BOX_PAINTER& p) {
            p.stop = true;
            p.done.notify_all();
        });
        painterEnded = platform::WaitThread(painterThread, kPainterStopMs);
        platform::Release(painterThread);
    }
    if (painterEnded)
        platform::DestroyNativeWindow(box->window);
    else
        LogPrintf("MessageBox: the painter did not stop in time; its window is left to it\n");
    delete box;
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Short forms and hooks
//-------------------------------------------------------------------------

namespace {

// Windows-1252 text, cut to 2047 characters, as UTF-8 for the window layer.
std::string BoxText(const char* text)
{
    if (!text)
        return std::string();
    const int32_t n = static_cast<int32_t>(strnlen(text, 2047));
    std::string out(static_cast<size_t>(n) * 3, '\0');
    out.resize(static_cast<size_t>(AnsiToUtf8(text, n, out.data())));
    return out;
}

} // namespace

int32_t MessageBoxTimeout(platform::NATIVE_WINDOW* owner, const char* text, const char* caption, uint32_t style,
                          uint32_t timeoutMs)
{
    const std::string t = BoxText(text), c = BoxText(caption);
    MSGBOXPARAMS p;
    p.owner = owner;
    p.text = t.c_str();
    p.caption = caption ? c.c_str() : nullptr;
    p.style = style;
    return MessageBoxIndirectTimeout(&p, timeoutMs, nullptr, nullptr);
}

int32_t MessageBoxAnsi(platform::NATIVE_WINDOW* owner, const char* text, const char* caption, uint32_t style)
{
    return MessageBoxTimeout(owner, text, caption, style, MESSAGE_BOX_NO_TIMEOUT);
}

void SetMessageBoxTestHook(MESSAGE_BOX_TEST_HOOK hook)
{
    g_testHook.store(hook);
}

namespace {

void DeviceMessageBox(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs)
{
    if (t_boxPainter) {
        LogPrintf("%s: %s\n", caption ? caption : "", text ? text : "");
        return;
    }
    MessageBoxTimeout(nullptr, text, caption, style, timeoutMs);
}

std::mutex g_installLock;
int g_installs = 0;

} // namespace

void InstallViewerMessageBoxes()
{
    std::lock_guard<std::mutex> guard(g_installLock);
    if (g_installs++ == 0)
        SetGlMessageBoxHook(DeviceMessageBox);
}

void RemoveViewerMessageBoxes()
{
    std::lock_guard<std::mutex> guard(g_installLock);
    if (g_installs > 0 && --g_installs == 0)
        SetGlMessageBoxHook(nullptr);
}
