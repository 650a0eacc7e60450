// The program's own message box: button sets, the modal loop of its window,
// time-out, dismiss rules, answers and text replacement from other threads,
// and the test hook.
//
// The box is a small window of the window layer with its own modal loop on
// the calling thread. Keys: Enter presses the focused button (the default one
// at first), Left, Right and Tab move the focus, Esc cancels where the box
// allows it; a click on a button presses it.
//
// Index of this file:
// [SECTION] Button sets and layout
// [SECTION] Live boxes
// [SECTION] Modal loop
// [SECTION] Short forms and hooks
#include "shell/viewer/message_box.h"

#include "core/text_encoding.h"
#include "platform/clock.h"
#include "platform/window_events.h"
#include "shell/gl/gx_device.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <cstring>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Button sets and layout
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

namespace {

// Text metrics of the box until it draws with the UI's font.
constexpr int32_t kCharWidth = 7;
constexpr int32_t kLineHeight = 15;

struct BOX_LAYOUT {
    int32_t width, height;
    int32_t buttonX[5], buttonY, buttonW, buttonH;
};

BOX_LAYOUT LayoutBox(const std::string& text, int32_t buttonCount, const int32_t* buttons, bool icon,
                     int32_t screenWidth)
{
    BOX_LAYOUT l = {};
    int32_t widest = 0;
    for (int32_t i = 0; i < buttonCount; ++i)
        widest = std::max<int32_t>(widest, static_cast<int32_t>(std::char_traits<char>::length(MessageBoxButtonText(buttons[i]))) * kCharWidth);
    l.buttonW = std::max(75, widest + 12);
    l.buttonH = 23;
    const int32_t iconSize = 32;
    int32_t limit = (screenWidth > 0 ? screenWidth : 1280) * 4 / 5 - (icon ? iconSize + 16 : 0);
    // Wrap by characters at the width limit; an empty text counts as 1 x 1.
    int32_t lines = 1, column = 0, longest = 0;
    for (char c : text) {
        if (c == '\n' || (column + 1) * kCharWidth > limit) {
            ++lines;
            column = c == '\n' ? 0 : 1;
        } else {
            ++column;
        }
        longest = std::max(longest, column);
    }
    const int32_t w = text.empty() ? 1 : longest * kCharWidth + 1;
    const int32_t h = text.empty() ? 1 : lines * kLineHeight;
    const int32_t v = buttonCount * (l.buttonW + 6);
    const int32_t textLeft = icon ? iconSize + 28 : 12;
    const int32_t leastRow = icon ? iconSize + 28 : 0;
    const int32_t c = icon ? w + iconSize + 17 : w + 1;
    const int32_t start = c < v - 6 ? 12 : c / 2 - (v - 6) / 2 + 12;
    const int32_t textTop = std::max(12, (icon ? iconSize : 0) / 2 - h / 2 + 12);
    l.buttonY = std::max(leastRow, textTop + h + 16);
    for (int32_t i = 0; i < buttonCount; ++i)
        l.buttonX[i] = start + i * (l.buttonW + 6);
    l.height = buttonCount ? l.buttonY + l.buttonH + 12 : l.buttonY;
    l.width = std::max(textLeft + w + 1, start + v - 6) + 12;
    return l;
}

//-------------------------------------------------------------------------
// [SECTION] Live boxes
//-------------------------------------------------------------------------

} // namespace

struct MESSAGE_BOX {
    platform::NATIVE_WINDOW* window = nullptr;
    std::string text;        // replaced from other threads under the live lock
    uint32_t style = 0;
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
    const bool icon = (style & 0xF0) >= MB_ICONHAND && (style & 0xF0) <= MB_ICONASTERISK;
    int32_t screenW = 0, screenH = 0;
    platform::DisplayDesktopSize(0, &screenW, &screenH);
    const BOX_LAYOUT layout = LayoutBox(text, request.buttonCount, request.buttons, icon, screenW);

    platform::WINDOW_DESC desc;
    desc.title = caption;
    desc.x = platform::WINDOW_POS_CENTERED;
    desc.y = platform::WINDOW_POS_CENTERED;
    desc.width = layout.width;
    desc.height = layout.height;
    desc.flags = platform::WINDOW_VISIBLE | ((style & MB_TOPMOST) ? platform::WINDOW_ALWAYS_ON_TOP : 0u);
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
                if (in.user.code == kBoxCommand)
                    press(static_cast<int32_t>(in.user.a));
                else if (in.user.code == kBoxClose)
                    close();
                break;
            case platform::INPUT_CLOSE:
                close();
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
                    focus = (focus + 1) % request.buttonCount;
                } else if (request.buttonCount > 0 && in.virtualKey == 0x25) {
                    focus = (focus + request.buttonCount - 1) % request.buttonCount;
                }
                break;
            case platform::INPUT_BUTTON_UP:
                if (in.button == platform::INPUT_BUTTON_LEFT && in.y >= layout.buttonY &&
                    in.y < layout.buttonY + layout.buttonH)
                    for (int32_t i = 0; i < request.buttonCount; ++i)
                        if (in.x >= layout.buttonX[i] && in.x < layout.buttonX[i] + layout.buttonW)
                            press(request.buttons[i]);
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
    platform::DestroyNativeWindow(box->window);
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
