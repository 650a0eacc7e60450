// SDL keys to virtual-key codes and back, by table.
#include "platform/key_map.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// Translates keys in both directions through one table of scancode and code pairs, with letters
// and digits worked out by arithmetic instead. From SDL, the typed character is tried first, then
// the table, then the letter or digit position. Towards SDL, the current layout is asked which key
// types a letter or digit, and other codes collect their matching table rows. The two modifier
// functions stand apart from the table and only move bits from SDL's mask into the program's own.
struct SCANCODE_KEY {
    SDL_Scancode scancode;
    uint8_t vk;
};

// Keys other than letters and digits, by position (US layout for the
// punctuation keys, as the system's OEM codes).
const SCANCODE_KEY kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_RETURN2, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10}, {SDL_SCANCODE_RSHIFT, 0x10}, {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11}, {SDL_SCANCODE_LALT, 0x12}, {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13}, {SDL_SCANCODE_CAPSLOCK, 0x14}, {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_HOME, 0x24}, {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_SELECT, 0x29}, {SDL_SCANCODE_EXECUTE, 0x2B}, {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_DELETE, 0x2E}, {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64}, {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D}, {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DECIMAL, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E}, {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81}, {SDL_SCANCODE_F19, 0x82}, {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84}, {SDL_SCANCODE_F22, 0x85}, {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

} // namespace

uint32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode)
{
    // The typed letter goes before the position: on a French layout the key at the US Q position
    // types a, so it gives 'A'. SDL's letter keycodes are the lower-case characters in sequence,
    // so SDLK_c gives 'A' + 2, which is 'C'.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<uint32_t>('A' + (keycode - SDLK_a));
    // Keypad digits have keycodes outside this range, so they go on to the table and get 0x60 to
    // 0x69.
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<uint32_t>('0' + (keycode - SDLK_0));
    // A scancode stands in the table only once, so the first match is the only one.
    for (const SCANCODE_KEY& k : kScancodeKeys)
        if (k.scancode == scancode)
            return k.vk;
    // A layout whose letter keys type something else still has the positions.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<uint32_t>('A' + (scancode - SDL_SCANCODE_A));
    // Reached when the digit row types something else unshifted, as on a French layout. SDL
    // numbers these positions 1 to 9 and then 0, so 0 needs its own test.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<uint32_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

int32_t SdlScancodesOfVirtualKey(uint32_t virtualKey, int32_t* out, int32_t capacity)
{
    int32_t n = 0;
    // Entries beyond capacity are dropped silently, and a capacity of zero or less writes nothing,
    // so n stays the count actually written.
    auto add = [&](SDL_Scancode scancode) {
        if (n < capacity && scancode != SDL_SCANCODE_UNKNOWN)
            out[n++] = static_cast<int32_t>(scancode);
    };
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        const SDL_Scancode typed = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(SDLK_a + (virtualKey - 'A')));
        // When no key of the layout types the letter, its US position is used, matching the
        // position fallback in VirtualKeyFromSdl.
        add(typed != SDL_SCANCODE_UNKNOWN ? typed : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (virtualKey - 'A')));
        return n;
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        const SDL_Scancode typed = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(SDLK_0 + (virtualKey - '0')));
        if (typed != SDL_SCANCODE_UNKNOWN)
            add(typed);
        else
            add(virtualKey == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (virtualKey - '1')));
        return n;
    }
    // The loop runs on after a match because keys can share a code: 0x0D gives three scancodes and
    // 0x10 gives two, in table order.
    for (const SCANCODE_KEY& k : kScancodeKeys)
        if (k.vk == virtualKey)
            add(k.scancode);
    return n;
}

uint32_t ModifierBitsFromSdl(uint32_t sdlMod)
{
    uint32_t bits = 0;
    // The Ctrl, Shift, Alt and GUI masks each cover both sides, so either key sets the bit.
    if (sdlMod & KMOD_CTRL) bits |= KEYMOD_CTRL;
    if (sdlMod & KMOD_SHIFT) bits |= KEYMOD_SHIFT;
    if (sdlMod & KMOD_ALT) bits |= KEYMOD_ALT;
    if (sdlMod & KMOD_GUI) bits |= KEYMOD_WIN;
    if (sdlMod & KMOD_CAPS) bits |= KEYMOD_CAPS_LOCK;
    if (sdlMod & KMOD_NUM) bits |= KEYMOD_NUM_LOCK;
    if (sdlMod & KMOD_SCROLL) bits |= KEYMOD_SCROLL_LOCK;
    return bits;
}

uint32_t SideBitsFromSdl(uint32_t sdlMod)
{
    uint32_t bits = 0;
    // Sides are tested independently: with both Ctrl keys held the result holds 0x01 and 0x02,
    // which is 0x03.
    if (sdlMod & KMOD_LCTRL) bits |= KEYSIDE_LEFT_CTRL;
    if (sdlMod & KMOD_RCTRL) bits |= KEYSIDE_RIGHT_CTRL;
    if (sdlMod & KMOD_LSHIFT) bits |= KEYSIDE_LEFT_SHIFT;
    if (sdlMod & KMOD_RSHIFT) bits |= KEYSIDE_RIGHT_SHIFT;
    if (sdlMod & KMOD_LALT) bits |= KEYSIDE_LEFT_ALT;
    if (sdlMod & KMOD_RALT) bits |= KEYSIDE_RIGHT_ALT;
    if (sdlMod & KMOD_LGUI) bits |= KEYSIDE_LEFT_WIN;
    if (sdlMod & KMOD_RGUI) bits |= KEYSIDE_RIGHT_WIN;
    return bits;
}

} // namespace platform
