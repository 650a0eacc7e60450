// Input state record, key codes and the mouse keys word.
#include "shell/viewer/input_state.h"

#include "platform/key_map.h"
#include "shell/viewer/window_messages.h"

#include <cstring>

// Keeps a viewer's input record current between messages and packs held buttons and modifiers into
// the single words that key and mouse handlers take. The two packing functions work on their
// arguments alone and touch no record.
void INPUT_STATE_t::Clear()
{
    // Zeroes the unused queue slots too: the CRC covers the whole record, so leftover bytes would
    // make equal states differ.
    std::memset(this, 0, sizeof(*this));
    previousX = previousY = x = y = INPUT_POSITION_UNKNOWN;
}

void INPUT_STATE_t::Reset()
{
    previousX = previousY = x = y = INPUT_POSITION_UNKNOWN;
    buttons = 0;
    modifiers &= ~0xFFu;
    leftCount = 0;
    rightCount = 0;
    penReleaseCountdown = 0;
}

void INPUT_STATE_t::Refresh(uint32_t currentButtons, uint32_t currentModifiers)
{
    // Tests the stored bit, as pen mode is never taken from currentModifiers; the mask below drops
    // bit 7. Stored 0x81 with current 0x02 becomes 0x82.
    if (modifiers & INPUT_MOD_PEN) {
        if (leftCount < 9)
            leftQueue[leftCount++] = (currentButtons & 0x1) ? 1 : 0;
        if (rightCount < 9)
            rightQueue[rightCount++] = (currentButtons & 0x2) ? 1 : 0;
    }
    buttons = (buttons & ~0x1Fu) | (currentButtons & 0x1F);
    modifiers = (modifiers & ~0x7Fu) | (currentModifiers & 0x7F);
}

uint32_t KeyCodeOf(uint32_t virtualKey, uint32_t modifiers)
{
    // The groups share no bits with each other or the low byte, so chords stay distinct:
    // Ctrl+Shift+0x41 gives 0x4c0341. Lock and pen bits are ignored.
    uint32_t code = virtualKey & 0xFF;
    if (modifiers & INPUT_MOD_CTRL) code |= KEYCODE_CTRL;
    if (modifiers & INPUT_MOD_ALT) code |= KEYCODE_ALT;
    if (modifiers & INPUT_MOD_SHIFT) code |= KEYCODE_SHIFT;
    if (modifiers & INPUT_MOD_WIN) code |= KEYCODE_WIN;
    return code;
}

uint32_t MouseKeysWord(uint32_t buttons, uint32_t modifiers, uint32_t sides)
{
    uint32_t keys = 0;
    if (buttons & 0x01) keys |= MK_LBUTTON;
    if (buttons & 0x02) keys |= MK_RBUTTON;
    if (buttons & 0x04) keys |= MK_MBUTTON;
    if (buttons & 0x08) keys |= MK_XBUTTON1;
    if (buttons & 0x10) keys |= MK_XBUTTON2;
    if (modifiers & INPUT_MOD_SHIFT) keys |= MK_SHIFT;
    if (modifiers & INPUT_MOD_CTRL) keys |= MK_CONTROL;
    // Either side sets bit 28; bit 27 marks left, bit 26 right.
    if (sides & platform::KEYSIDE_LEFT_WIN) keys |= 0x18000000u;
    if (sides & platform::KEYSIDE_RIGHT_WIN) keys |= 0x14000000u;
    // The low 8 is MK_CONTROL, so a side alone also reports Ctrl; the Shift sides likewise carry
    // MK_SHIFT, 4.
    if (sides & platform::KEYSIDE_LEFT_CTRL) keys |= 0x1000008u;
    if (sides & platform::KEYSIDE_RIGHT_CTRL) keys |= 0x400008u;
    if (sides & platform::KEYSIDE_LEFT_SHIFT) keys |= 0x2000004u;
    if (sides & platform::KEYSIDE_RIGHT_SHIFT) keys |= 0x800004u;
    if (sides & platform::KEYSIDE_LEFT_ALT) keys |= 0xc0000000u;
    if (sides & platform::KEYSIDE_RIGHT_ALT) keys |= 0xa0000000u;
    // An Alt reported without its side still sets bit 31.
    if ((modifiers & INPUT_MOD_ALT) && !(keys & 0x80000000u)) keys |= 0xc0000000u;
    return keys;
}
