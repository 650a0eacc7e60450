// Input and window events of the platform windows in the program's own terms:
// a queued WINDOW_EVENT (platform/gl_window.h) becomes an INPUT_EVENT with
// virtual-key codes, modifier bits, client coordinates, wheel deltas in the
// system's units (120 per notch) and UTF-8 text. Also the injection of
// synthetic events into a window's queue, for tests and tools that drive a
// window without an input device, and the process-wide focus count that
// stands in for "this process owns the foreground window".
#pragma once

#include "platform/gl_window.h"

#include <cstdint>

namespace platform {

enum INPUT_EVENT_KIND : uint32_t {
    INPUT_NONE = 0,
    INPUT_KEY_DOWN,
    INPUT_KEY_UP,
    INPUT_TEXT,          // text: one or more characters typed
    INPUT_MOUSE_MOVE,
    INPUT_BUTTON_DOWN,
    INPUT_BUTTON_UP,
    INPUT_WHEEL,
    INPUT_FOCUS_GAINED,
    INPUT_FOCUS_LOST,
    INPUT_CLOSE,         // the close box or the window manager asked to close
    INPUT_RESIZED,       // width, height: the new client size
    INPUT_MOVED,         // x, y: the new position
    INPUT_EXPOSED,       // the window's content must be painted again
    INPUT_MOUSE_LEFT,    // the pointer left the window
    INPUT_DROP_FILE,     // path (owned by the event until ReleaseInputEvent)
    INPUT_USER,          // user: a message posted with PostWindowUserEvent
};

// Mouse buttons, as the bit positions of the buttons word.
enum INPUT_BUTTON : int32_t {
    INPUT_BUTTON_LEFT = 0,
    INPUT_BUTTON_RIGHT = 1,
    INPUT_BUTTON_MIDDLE = 2,
    INPUT_BUTTON_X1 = 3,
    INPUT_BUTTON_X2 = 4,
};

// One wheel notch, in the system's wheel units.
constexpr int32_t WHEEL_NOTCH = 120;

struct INPUT_EVENT {
    INPUT_EVENT_KIND kind = INPUT_NONE;
    uint32_t virtualKey = 0;      // keys
    uint32_t scanCode = 0;        // keys
    bool repeat = false;          // keys: an auto-repeat of a held key
    bool hasModifiers = false;    // keys carry the modifier state of the moment
    uint32_t modifiers = 0;       // KEY_MODIFIER_BITS (platform/key_map.h)
    uint32_t sides = 0;           // KEY_SIDE_BITS
    int32_t x = 0, y = 0;         // mouse position in client coordinates; moved: position
    int32_t button = 0;           // INPUT_BUTTON
    int32_t clicks = 0;           // buttons: 2 for a double click
    uint32_t buttons = 0;         // mouse move: bit per INPUT_BUTTON held
    int32_t wheelDelta = 0;       // wheel: vertical delta, WHEEL_NOTCH per notch up
    int32_t width = 0, height = 0;
    char text[32] = {};           // text: UTF-8, NUL-terminated
    const char* path = nullptr;   // drop
    WINDOW_USER_MESSAGE user = {};
};

// Reads a queued event; false for the events this layer does not translate
// (the caller then releases the record with ReleaseInputEvent all the same).
bool TranslateWindowEvent(const WINDOW_EVENT& event, INPUT_EVENT* out);

// Frees what a translated event owns (the path of a dropped file). Call once
// for every event taken from a queue.
void ReleaseWindowEvent(const WINDOW_EVENT& event);

// Queues a synthetic event for the window as if it came from the window
// system: it goes through the same routing as real input and reaches the
// window's queue shortly after. Keys take virtualKey with modifiers and
// sides; text takes text; mouse events take x, y, button and buttons; wheel
// takes wheelDelta; moved takes x, y; resized width, height; close, focus
// and exposed take no more. False
// when the window is null or the kind cannot be injected.
bool InjectInputEvent(NATIVE_WINDOW* window, const INPUT_EVENT& event);

// Number of this process's windows that hold the input focus, kept by the
// owners of the windows from their focus events (the stand-in for the
// foreground window belonging to this process).
void NoteWindowFocus(bool gained);
int FocusedWindowCount();

} // namespace platform
