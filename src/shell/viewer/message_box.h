// The program's own message box: a small modal window of the viewer layer
// that behaves like the system's box (styles, button sets, results) and adds
// a time-out, an event set when the box is up, a handle through which another
// thread can answer, close it or replace its text, an initialisation
// callback, boxes without buttons and boxes that Esc and the close box cannot
// dismiss.
//
// Tests never block on a box: a test hook answers in place of showing it, and
// every box with a time-out ends by itself.
//
// Index of this file:
// [SECTION] Styles and results
// [SECTION] Boxes
// [SECTION] Button sets
#pragma once

#include "platform/event.h"
#include "platform/gl_window.h"
#include "shell/viewer/message_box_view.h"

#include <cstdint>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Styles and results
//-------------------------------------------------------------------------

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_CANCELTRYCONTINUE = 0x6;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_USERICON = 0x80;
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFBUTTON4 = 0x300;
constexpr uint32_t MB_HELP = 0x4000;
constexpr uint32_t MB_TOPMOST = 0x40000;
constexpr uint32_t MB_RIGHT = 0x80000;
// Styles of this box beyond the system's.
constexpr uint32_t MB_NO_TABLE_BUTTONS = 0x10000000;
constexpr uint32_t MB_NO_BUTTONS = 0x40000000;
constexpr uint32_t MB_NOT_DISMISSABLE = 0x80000000;

constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;
constexpr int32_t IDCLOSE = 8;
constexpr int32_t IDHELP = 9;
constexpr int32_t IDTRYAGAIN = 10;
constexpr int32_t IDCONTINUE = 11;
// Result of a box whose time-out expired.
constexpr int32_t IDTIMEOUT = 32000;

// Time-out value that waits for the user.
constexpr uint32_t MESSAGE_BOX_NO_TIMEOUT = 0xFFFFFFFFu;

// Message to a shown box: replace its text.
constexpr uint32_t WM_MESSAGE_BOX_SET_TEXT = 0x400 + 97;

//-------------------------------------------------------------------------
// [SECTION] Boxes
//-------------------------------------------------------------------------

struct MESSAGE_BOX;   // a box while it is shown

struct MSGBOXPARAMS {
    uint32_t size = 44;
    platform::NATIVE_WINDOW* owner = nullptr;
    void* instance = nullptr;
    const char* text = nullptr;      // null: empty
    const char* caption = nullptr;   // null: "Error"
    uint32_t style = 0;
    const char* iconName = nullptr;
    uint32_t contextHelpId = 0;
    void (*helpCallback)(uint32_t contextHelpId) = nullptr;
    uint32_t languageId = 0;
    void (*initCallback)(MESSAGE_BOX* box) = nullptr;
};

// Shows the box and returns the id of the button pressed, IDCANCEL when it
// was closed, IDTIMEOUT when the time-out expired (0 and
// MESSAGE_BOX_NO_TIMEOUT: none), 0 when it could not be shown. ready (when
// given) is set once the box is up and *boxOut holds its handle, which stays
// valid until the call returns (*boxOut is then cleared).
int32_t MessageBoxIndirectTimeout(const MSGBOXPARAMS* params, uint32_t timeoutMs, platform::EVENT* ready,
                                  MESSAGE_BOX** boxOut);

// The short form: text and caption (Windows-1252, each cut to 2047
// characters), style, no time-out.
int32_t MessageBoxAnsi(platform::NATIVE_WINDOW* owner, const char* text, const char* caption, uint32_t style);

// The same with a time-out.
int32_t MessageBoxTimeout(platform::NATIVE_WINDOW* owner, const char* text, const char* caption, uint32_t style,
                          uint32_t timeoutMs);

// From any thread, while the box is shown: press a button (its id; IDCANCEL
// follows the box's dismiss rules), close it as the close box does, or
// replace its text. False when the box is gone.
bool MessageBoxPressButton(MESSAGE_BOX* box, int32_t id);
bool MessageBoxClose(MESSAGE_BOX* box);
bool MessageBoxSetText(MESSAGE_BOX* box, const char* text, int32_t length);
// The box's current text (a copy into buffer); false when the box is gone.
bool MessageBoxGetText(MESSAGE_BOX* box, char* buffer, int32_t size);

// The box's window (for input injection); valid while the box is shown.
platform::NATIVE_WINDOW* MessageBoxWindow(MESSAGE_BOX* box);

// The box's layout in pixels, as measured with its font (cell metrics when
// its window got no device); false when the box is gone.
bool MessageBoxGetLayout(MESSAGE_BOX* box, MESSAGE_BOX_LAYOUT* out);
// Paints the box once more and reads that frame back (RGBA, top row first);
// false when the box is gone, has no device or did not paint in time.
bool MessageBoxCapturePixels(MESSAGE_BOX* box, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);

// What a test hook sees of a box that is about to be shown.
struct MESSAGE_BOX_REQUEST {
    const char* text;
    const char* caption;
    uint32_t style;
    uint32_t timeoutMs;
    int32_t buttons[5];
    int32_t buttonCount;
    int32_t defaultButton;   // index into buttons
};
// A hook that answers boxes in place of showing them: its result is the
// box's. Null shows boxes again. Process-wide.
using MESSAGE_BOX_TEST_HOOK = int32_t (*)(const MESSAGE_BOX_REQUEST& request);
void SetMessageBoxTestHook(MESSAGE_BOX_TEST_HOOK hook);

// Routes the device's error boxes (OpenGL context and extension failures,
// shader errors) to this box while at least one installation holds: each
// running viewer holds one, and the device's own log line comes back when
// the last one is removed (so that no box waits for a user in a program that
// runs no viewer).
void InstallViewerMessageBoxes();
void RemoveViewerMessageBoxes();

//-------------------------------------------------------------------------
// [SECTION] Button sets
//-------------------------------------------------------------------------

// Button ids of a style, in order, and the index of the default one.
int32_t MessageBoxButtons(uint32_t style, int32_t buttons[5], int32_t* defaultIndex);
// English button text of an id ("OK", "Cancel" ...), "" for others.
const char* MessageBoxButtonText(int32_t id);
