// Translation of the queued SDL events into INPUT_EVENT records, and the
// injection of synthetic ones through SDL's own queue.
#include "platform/window_events.h"

#include "platform/key_map.h"
#include "platform/sdl_video.h"

#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Changed by NoteWindowFocus and read by FocusedWindowCount; atomic, so that the two may run on
// different threads without a lock.
std::atomic<int> g_focusedWindows{0};

// A button outside these five gives -1, on which TranslateWindowEvent drops the whole event.
int32_t ButtonFromSdl(uint8_t b)
{
    switch (b) {
    case SDL_BUTTON_LEFT: return INPUT_BUTTON_LEFT;
    case SDL_BUTTON_RIGHT: return INPUT_BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE: return INPUT_BUTTON_MIDDLE;
    case SDL_BUTTON_X1: return INPUT_BUTTON_X1;
    case SDL_BUTTON_X2: return INPUT_BUTTON_X2;
    default: return -1;
    }
}

// The way back from ButtonFromSdl. A table is needed because the orders differ: SDL counts left,
// middle, right from 1, while INPUT_BUTTON counts left, right, middle from 0.
uint8_t SdlButton(int32_t b)
{
    switch (b) {
    case INPUT_BUTTON_LEFT: return SDL_BUTTON_LEFT;
    case INPUT_BUTTON_RIGHT: return SDL_BUTTON_RIGHT;
    case INPUT_BUTTON_MIDDLE: return SDL_BUTTON_MIDDLE;
    case INPUT_BUTTON_X1: return SDL_BUTTON_X1;
    default: return SDL_BUTTON_X2;
    }
}

// Moves each held button to its INPUT_BUTTON bit. Left and right held together are 0x5 in SDL's
// mask and 0x3 in the result, because SDL keeps the middle button between them.
uint32_t ButtonsFromSdlMask(uint32_t mask)
{
    uint32_t bits = 0;
    if (mask & SDL_BUTTON_LMASK) bits |= 1u << INPUT_BUTTON_LEFT;
    if (mask & SDL_BUTTON_RMASK) bits |= 1u << INPUT_BUTTON_RIGHT;
    if (mask & SDL_BUTTON_MMASK) bits |= 1u << INPUT_BUTTON_MIDDLE;
    if (mask & SDL_BUTTON_X1MASK) bits |= 1u << INPUT_BUTTON_X1;
    if (mask & SDL_BUTTON_X2MASK) bits |= 1u << INPUT_BUTTON_X2;
    return bits;
}

// Reverses ButtonsFromSdlMask: 0x3 (left and right) becomes 0x5. Bits above the fifth are ignored.
uint32_t SdlMaskFromButtons(uint32_t bits)
{
    uint32_t mask = 0;
    for (int32_t b = 0; b < 5; ++b)
        if (bits & (1u << b))
            mask |= SDL_BUTTON(SdlButton(b));
    return mask;
}

uint16_t SdlModFromBits(uint32_t modifiers, uint32_t sides)
{
    // One row per modifier that has a left and a right key: the input bits first, then the SDL
    // bits they turn into.
    struct SIDED {
        uint32_t leftSide, rightSide, modifier;
        uint32_t leftMod, rightMod, eitherMod;
    };
    static const SIDED sided[] = {
        {KEYSIDE_LEFT_CTRL, KEYSIDE_RIGHT_CTRL, KEYMOD_CTRL, KMOD_LCTRL, KMOD_RCTRL, KMOD_CTRL},
        {KEYSIDE_LEFT_SHIFT, KEYSIDE_RIGHT_SHIFT, KEYMOD_SHIFT, KMOD_LSHIFT, KMOD_RSHIFT, KMOD_SHIFT},
        {KEYSIDE_LEFT_ALT, KEYSIDE_RIGHT_ALT, KEYMOD_ALT, KMOD_LALT, KMOD_RALT, KMOD_ALT},
        {KEYSIDE_LEFT_WIN, KEYSIDE_RIGHT_WIN, KEYMOD_WIN, KMOD_LGUI, KMOD_RGUI, KMOD_GUI},
    };
    // The sides are applied before the plain modifier is looked at. KEYMOD_CTRL with
    // KEYSIDE_RIGHT_CTRL therefore gives KMOD_RCTRL alone, and KEYMOD_CTRL with no side gives
    // KMOD_LCTRL. A side without its modifier bit still presses its key.
    uint32_t mod = 0;
    for (const SIDED& k : sided) {
        if (sides & k.leftSide) mod |= k.leftMod;
        if (sides & k.rightSide) mod |= k.rightMod;
        // A modifier given without a side counts as the left key.
        if ((modifiers & k.modifier) && !(mod & k.eitherMod)) mod |= k.leftMod;
    }
    if (modifiers & KEYMOD_CAPS_LOCK) mod |= KMOD_CAPS;
    if (modifiers & KEYMOD_NUM_LOCK) mod |= KMOD_NUM;
    if (modifiers & KEYMOD_SCROLL_LOCK) mod |= KMOD_SCROLL;
    return static_cast<uint16_t>(mod);
}

// The SDL key of a virtual-key code, for injection: the first scancode whose
// translation gives the code back.
bool SdlKeyFromVirtualKey(uint32_t vk, SDL_Keycode* keycode, SDL_Scancode* scancode)
{
    // Letter codes are the capital ASCII letters, while SDL's key codes use the small ones: 'C'
    // becomes SDLK_c with SDL_SCANCODE_C, two steps after A.
    if (vk >= 'A' && vk <= 'Z') {
        *keycode = SDLK_a + static_cast<SDL_Keycode>(vk - 'A');
        *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
        return true;
    }
    // SDL's scancodes run from 1 to 9 and then 0, so '0' has to be picked out: '7' is
    // SDL_SCANCODE_1 plus 6.
    if (vk >= '0' && vk <= '9') {
        *keycode = SDLK_0 + static_cast<SDL_Keycode>(vk - '0');
        *scancode = vk == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
        return true;
    }
    // The other keys have no formula, so the translation used for real input is tried on each
    // scancode in turn. When several scancodes share a code, the lowest one wins.
    for (int s = SDL_SCANCODE_UNKNOWN + 1; s < SDL_NUM_SCANCODES; ++s) {
        const SDL_Scancode sc = static_cast<SDL_Scancode>(s);
        if (VirtualKeyFromSdl(0, sc) == vk) {
            *scancode = sc;
            *keycode = SDL_SCANCODE_TO_KEYCODE(sc);
            return true;
        }
    }
    return false;
}

} // namespace

// The record is reset first, so fields that the event's kind does not use hold their defaults. On
// false it may still be partly filled, with a kind already set, so callers must go by the return
// value and not by the kind.
bool TranslateWindowEvent(const WINDOW_EVENT& event, INPUT_EVENT* out)
{
    const SDL_Event& e = SdlEventOf(event);
    *out = INPUT_EVENT{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->kind = e.type == SDL_KEYDOWN ? INPUT_KEY_DOWN : INPUT_KEY_UP;
        out->virtualKey = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
        out->scanCode = static_cast<uint32_t>(e.key.keysym.scancode);
        out->repeat = e.key.repeat != 0;
        out->hasModifiers = true;
        out->modifiers = ModifierBitsFromSdl(e.key.keysym.mod);
        out->sides = SideBitsFromSdl(e.key.keysym.mod);
        // A key without a virtual-key code counts as not translated, although the rest of the
        // record is filled in.
        return out->virtualKey != 0;
    case SDL_TEXTINPUT:
        out->kind = INPUT_TEXT;
        // The copy takes the whole array in one go, which is right only while both arrays have the
        // same size. The last byte is then forced to 0, so the text ends whatever SDL delivered.
        static_assert(sizeof(out->text) == sizeof(e.text.text), "SDL's text record");
        std::memcpy(out->text, e.text.text, sizeof(out->text));
        out->text[sizeof(out->text) - 1] = 0;
        return true;
    case SDL_MOUSEMOTION:
        out->kind = INPUT_MOUSE_MOVE;
        out->x = e.motion.x;
        out->y = e.motion.y;
        out->buttons = ButtonsFromSdlMask(e.motion.state);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->kind = e.type == SDL_MOUSEBUTTONDOWN ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP;
        out->button = ButtonFromSdl(e.button.button);
        out->clicks = e.button.clicks;
        out->x = e.button.x;
        out->y = e.button.y;
        return out->button >= 0;
    case SDL_MOUSEWHEEL: {
        out->kind = INPUT_WHEEL;
        // SDL marks a reversed wheel as flipped and hands over negated values; both the whole and
        // the fractional step are turned back, so a positive delta keeps one meaning.
        int32_t y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        // Fractional wheels (touch pads) report finer steps than a notch.
        const float precise = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        // The fractional value wins when there is one: 0.25 of a notch gives 30. Without it whole
        // notches count, so y = 2 gives 240. The cast drops anything finer than one unit.
        out->wheelDelta = precise != 0.0f ? static_cast<int32_t>(precise * WHEEL_NOTCH) : y * WHEEL_NOTCH;
        out->x = e.wheel.mouseX;
        out->y = e.wheel.mouseY;
        return true;
    }
    case SDL_DROPFILE:
        out->kind = INPUT_DROP_FILE;
        // The string is borrowed, not copied: it is gone after ReleaseWindowEvent, so the path
        // must be used or copied before that call.
        out->path = e.drop.file;
        return e.drop.file != nullptr;
    case SDL_USEREVENT:
        out->kind = INPUT_USER;
        return ReadWindowUserEvent(event, &out->user);
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = INPUT_FOCUS_GAINED; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = INPUT_FOCUS_LOST; return true;
        case SDL_WINDOWEVENT_CLOSE: out->kind = INPUT_CLOSE; return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: out->kind = INPUT_EXPOSED; return true;
        case SDL_WINDOWEVENT_LEAVE: out->kind = INPUT_MOUSE_LEFT; return true;
        // SDL sends this for every change of size, whether the user or the program caused it.
        // SDL_WINDOWEVENT_RESIZED, which can follow it, falls to the default, so one change is not
        // reported twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = INPUT_RESIZED;
            out->width = e.window.data1;
            out->height = e.window.data2;
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out->kind = INPUT_MOVED;
            out->x = e.window.data1;
            out->y = e.window.data2;
            return true;
        default: return false;
        }
    default:
        return false;
    }
}

// Dropped text owns a string too, even though TranslateWindowEvent answers false for it, so
// untranslated events must also come through here. The pointer is not cleared: a second call for
// the same event would free it twice.
void ReleaseWindowEvent(const WINDOW_EVENT& event)
{
    const SDL_Event& e = SdlEventOf(event);
    if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file)
        SDL_free(e.drop.file);
}

// Builds the SDL event that TranslateWindowEvent would turn back into the given record, stamps it
// with the window's id and pushes it into SDL's queue. Nothing is pushed when the result is false.
bool InjectInputEvent(NATIVE_WINDOW* window, const INPUT_EVENT& event)
{
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl)
        return false;
    const uint32_t id = SDL_GetWindowID(sdl);
    SDL_Event e;
    // The event is a union with many members; clearing it all keeps the fields not set below from
    // carrying stack garbage.
    std::memset(&e, 0, sizeof(e));
    switch (event.kind) {
    case INPUT_KEY_DOWN:
    case INPUT_KEY_UP: {
        SDL_Keycode keycode;
        SDL_Scancode scancode;
        // The key is found from virtualKey alone; the record's scanCode is not used.
        if (!SdlKeyFromVirtualKey(event.virtualKey, &keycode, &scancode))
            return false;
        e.type = event.kind == INPUT_KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = event.kind == INPUT_KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = event.repeat ? 1 : 0;
        e.key.keysym.sym = keycode;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = SdlModFromBits(event.modifiers, event.sides);
        break;
    }
    case INPUT_TEXT:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::memcpy(e.text.text, event.text, sizeof(e.text.text));
        e.text.text[sizeof(e.text.text) - 1] = 0;
        break;
    case INPUT_MOUSE_MOVE:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = event.x;
        e.motion.y = event.y;
        e.motion.state = SdlMaskFromButtons(event.buttons);
        break;
    case INPUT_BUTTON_DOWN:
    case INPUT_BUTTON_UP:
        e.type = event.kind == INPUT_BUTTON_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = SdlButton(event.button);
        e.button.state = event.kind == INPUT_BUTTON_DOWN ? SDL_PRESSED : SDL_RELEASED;
        // A count left at 0 becomes a single click, so callers need to set it only for double
        // clicks.
        e.button.clicks = static_cast<uint8_t>(event.clicks > 0 ? event.clicks : 1);
        e.button.x = event.x;
        e.button.y = event.y;
        break;
    case INPUT_WHEEL:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        // The whole-notch division loses the remainder, and preciseY keeps it: a delta of 180
        // gives y = 1 and preciseY = 1.5, which translates back to 180.
        e.wheel.y = event.wheelDelta / WHEEL_NOTCH;
        e.wheel.preciseY = static_cast<float>(event.wheelDelta) / WHEEL_NOTCH;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = event.x;
        e.wheel.mouseY = event.y;
        break;
    case INPUT_FOCUS_GAINED:
    case INPUT_FOCUS_LOST:
    case INPUT_CLOSE:
    case INPUT_EXPOSED:
    case INPUT_RESIZED:
    case INPUT_MOVED:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event.kind == INPUT_FOCUS_GAINED ? SDL_WINDOWEVENT_FOCUS_GAINED
                         : event.kind == INPUT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_LOST
                         : event.kind == INPUT_CLOSE      ? SDL_WINDOWEVENT_CLOSE
                         : event.kind == INPUT_EXPOSED    ? SDL_WINDOWEVENT_EXPOSED
                         : event.kind == INPUT_MOVED      ? SDL_WINDOWEVENT_MOVED
                                                          : SDL_WINDOWEVENT_SIZE_CHANGED;
        // A move carries its position and a resize its size in the same two fields. The remaining
        // kinds also pass width and height, which the translation does not read.
        e.window.data1 = event.kind == INPUT_MOVED ? event.x : event.width;
        e.window.data2 = event.kind == INPUT_MOVED ? event.y : event.height;
        break;
    default:
        return false;
    }
    // SDL copies the event, so the local may go out of scope. A result of 0 means an event filter
    // dropped it, and a negative one an error; both count as not injected.
    const bool pushed = SDL_PushEvent(&e) == 1;
    // The wake comes after the push, so the event is already in the queue when the service looks.
    if (pushed)
        WakeVideoService();
    return pushed;
}

// Only a number is kept, not which windows hold the focus, so the caller must report each change
// exactly once: two gains for one window count as two.
void NoteWindowFocus(bool gained)
{
    if (gained) {
        g_focusedWindows.fetch_add(1);
        return;
    }
    // Never below zero: a loss without a gain (a window made under the focus).
    int n = g_focusedWindows.load();
    // A failed exchange reloads n, and the test against 0 runs again. With a plain load and
    // subtraction, two losses at once could both see 1 and leave -1.
    while (n > 0 && !g_focusedWindows.compare_exchange_weak(n, n - 1)) {
    }
}

int FocusedWindowCount()
{
    return g_focusedWindows.load();
}

} // namespace platform
