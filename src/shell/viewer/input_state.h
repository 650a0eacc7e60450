// The viewer's input state (INPUT_STATE_t: the record whose CRC-32 decides
// whether a UI frame is built), the key code of the key handlers (virtual
// key plus modifier groups, one 32-bit value per chord) and the mouse keys
// word of the mouse handlers.
#pragma once

#include <cstdint>

// Modifier bits of INPUT_STATE_t::modifiers (bit 7: pen mode).
constexpr uint32_t INPUT_MOD_CTRL = 0x01;
constexpr uint32_t INPUT_MOD_SHIFT = 0x02;
constexpr uint32_t INPUT_MOD_ALT = 0x04;
constexpr uint32_t INPUT_MOD_WIN = 0x08;
constexpr uint32_t INPUT_MOD_CAPS_LOCK = 0x10;
constexpr uint32_t INPUT_MOD_NUM_LOCK = 0x20;
constexpr uint32_t INPUT_MOD_SCROLL_LOCK = 0x40;
constexpr uint32_t INPUT_MOD_PEN = 0x80;

constexpr int32_t INPUT_POSITION_UNKNOWN = 0x7fffffff;

struct INPUT_STATE_t {
    int32_t previousX;
    int32_t previousY;
    int32_t x;
    int32_t y;
    uint32_t buttons;          // bit 0 left, 1 right, 2 middle, 3 and 4 extra buttons
    uint32_t modifiers;        // INPUT_MOD_*
    int32_t penReleaseCountdown;
    int32_t leftQueue[10];
    int32_t rightQueue[10];
    int32_t leftCount;
    int32_t rightCount;

    // The state of a fresh viewer: positions unknown, everything else 0.
    void Clear();
    // Focus lost: positions unknown, buttons and the low 8 modifier bits (pen
    // mode included) 0, both counts and the countdown 0.
    void Reset();
    // At every button and key message: in pen mode queue the button states
    // (at most 9 each), then take the button bits 0-4 and modifier bits 0-6
    // from the current state, keeping pen mode.
    void Refresh(uint32_t currentButtons, uint32_t currentModifiers);
};
static_assert(sizeof(INPUT_STATE_t) == 116, "the input state is the 116-byte record its CRC covers");

// Key code groups.
constexpr uint32_t KEYCODE_CTRL = 0x300;
constexpr uint32_t KEYCODE_ALT = 0x2000;
constexpr uint32_t KEYCODE_SHIFT = 0x4c0000;
constexpr uint32_t KEYCODE_WIN = 0xb800000;

// The key code of a virtual key under the modifier bits (INPUT_MOD_*).
uint32_t KeyCodeOf(uint32_t virtualKey, uint32_t modifiers);

// The mouse keys word: the MK_* bits of the held buttons and of Shift and
// Ctrl, plus a group per modifier side (platform KEY_SIDE_BITS). Bit 31 is set
// exactly when an Alt key is down.
uint32_t MouseKeysWord(uint32_t buttons, uint32_t modifiers, uint32_t sides);
