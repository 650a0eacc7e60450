// Names of Windows virtual-key codes, as the Windows SDK's VK_ constants
// spell them: the push-to-talk key's label.
#pragma once

#include <cstdint>

// The name of the code ("VK_SCROLL"; the names of one code joined by "/",
// "VK_HANJA/VK_KANJI"); a code without a name (the digits, the letters,
// unassigned codes) gives the one character of that code, in a buffer of
// the calling thread that the next call overwrites.
const char* VirtualKeyName(uint32_t code);

// Codes that have a name.
constexpr int32_t kVirtualKeyNameCount = 156;
