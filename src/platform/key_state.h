// Whether a key is held at this moment, by virtual-key code: the stand-in
// for the system's asynchronous key state (the high bit of GetAsyncKeyState).
//
// SDL knows the keyboard only through the events of the program's own
// windows: a key reads as held only while one of them has the keyboard focus
// (the system's call sees the whole desktop). Any thread may ask.
#pragma once

#include <cstdint>

namespace platform {

// True while a key that gives virtualKey is held (see key_map.h for the
// codes); false for codes no key gives.
bool IsVirtualKeyDown(uint32_t virtualKey);

// Test hook: answers IsVirtualKeyDown in place of the keyboard; null puts the
// keyboard back. The hook is called from whatever thread asks.
using KEY_STATE_HOOK = bool (*)(uint32_t virtualKey);
void SetKeyStateHook(KEY_STATE_HOOK hook);

} // namespace platform
