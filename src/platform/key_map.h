// Keyboard mapping of the platform windows: SDL keys to the program's key
// codes (the Windows virtual-key codes, in which the command table and the
// UI's key map are written) and SDL modifier states to the program's modifier
// bits.
#pragma once

#include <cstdint>

namespace platform {

// Modifier bits of the input state: bit 0 Ctrl, 1 Shift, 2 Alt, 3 Windows
// key, 4 Caps Lock on, 5 Num Lock on, 6 Scroll Lock on.
enum KEY_MODIFIER_BITS : uint32_t {
    KEYMOD_CTRL = 0x01,
    KEYMOD_SHIFT = 0x02,
    KEYMOD_ALT = 0x04,
    KEYMOD_WIN = 0x08,
    KEYMOD_CAPS_LOCK = 0x10,
    KEYMOD_NUM_LOCK = 0x20,
    KEYMOD_SCROLL_LOCK = 0x40,
};

// Which side of each modifier is held (the mouse keys word tells them apart).
enum KEY_SIDE_BITS : uint32_t {
    KEYSIDE_LEFT_CTRL = 0x01,
    KEYSIDE_RIGHT_CTRL = 0x02,
    KEYSIDE_LEFT_SHIFT = 0x04,
    KEYSIDE_RIGHT_SHIFT = 0x08,
    KEYSIDE_LEFT_ALT = 0x10,
    KEYSIDE_RIGHT_ALT = 0x20,
    KEYSIDE_LEFT_WIN = 0x40,
    KEYSIDE_RIGHT_WIN = 0x80,
};

// The virtual-key code of an SDL key (keycode and scancode of the event): the
// letter and digit keys by the character they type (as the system does for
// its letter keys), every other key by its position. 0 for a key that has no
// virtual-key code.
uint32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode);

// The other way: the SDL scancodes of the keys that give virtualKey (both
// sides for Shift, Ctrl and Alt; a letter or digit by the key that types it on
// the current layout), at most capacity of them, written to out. Returns how
// many were written (0 for a code no key gives).
int32_t SdlScancodesOfVirtualKey(uint32_t virtualKey, int32_t* out, int32_t capacity);

// Modifier bits (KEY_MODIFIER_BITS) and side bits (KEY_SIDE_BITS) of an SDL
// modifier state (SDL_Keymod).
uint32_t ModifierBitsFromSdl(uint32_t sdlMod);
uint32_t SideBitsFromSdl(uint32_t sdlMod);

} // namespace platform
