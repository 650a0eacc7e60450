// SDL keys and modifier states to the program's virtual-key codes and
// modifier bits.
#include "platform/key_map.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace {

// Feeds plain SDL constants to the conversion functions and compares the numbers that come back,
// with no window or SDL start-up involved. One table pairs a key code and a scancode with a single
// virtual key; the other gives each modifier state two expected answers, one that merges left and
// right and one that keeps them apart.
TEST(KeyMap, SdlKeysToVirtualKeys)
{
    // The key code wins over the position: q on the A position gives 'Q'. The scancode decides
    // when the key code is unknown, as for digit 0, and 0 comes back when both are. Pad digits
    // count up from 0x60, so pad 7 is 0x67, while both Enter keys share 0x0D.
    struct { const char* name; SDL_Keycode key; SDL_Scancode scan; uint32_t vk; } cases[] = {
        {"letter", SDLK_s, SDL_SCANCODE_S, 'S'},
        {"letter by its character on another layout", SDLK_q, SDL_SCANCODE_A, 'Q'},
        {"digit", SDLK_7, SDL_SCANCODE_7, '7'},
        {"digit row without a character", SDLK_UNKNOWN, SDL_SCANCODE_0, '0'},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, 0x74},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {"pad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {"left arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {"down arrow", SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
        {"pad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, 0x67},
        {"pad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {"pad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {"pad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, 0x12},
        {"left Windows", SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
        {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {"no code", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::VirtualKeyFromSdl(c.key, c.scan), c.vk) << c.name;
}

TEST(KeyMap, ModifierStates)
{
    using namespace platform;
    // Both Alts give one KEYMOD_ALT but two side bits. Locks have no side, so their last column is
    // 0.
    struct { const char* name; uint32_t mod; uint32_t bits; uint32_t sides; } cases[] = {
        {"none", KMOD_NONE, 0, 0},
        {"left Ctrl", KMOD_LCTRL, KEYMOD_CTRL, KEYSIDE_LEFT_CTRL},
        {"right Ctrl and Shift", KMOD_RCTRL | KMOD_RSHIFT, KEYMOD_CTRL | KEYMOD_SHIFT,
         KEYSIDE_RIGHT_CTRL | KEYSIDE_RIGHT_SHIFT},
        {"both Alts", KMOD_LALT | KMOD_RALT, KEYMOD_ALT, KEYSIDE_LEFT_ALT | KEYSIDE_RIGHT_ALT},
        {"Windows key", KMOD_RGUI, KEYMOD_WIN, KEYSIDE_RIGHT_WIN},
        {"locks", KMOD_CAPS | KMOD_NUM | KMOD_SCROLL, KEYMOD_CAPS_LOCK | KEYMOD_NUM_LOCK | KEYMOD_SCROLL_LOCK, 0},
    };
    // The same state goes through both functions, so a side lost or merged in one shows up apart
    // from the other.
    for (const auto& c : cases) {
        EXPECT_EQ(ModifierBitsFromSdl(c.mod), c.bits) << c.name;
        EXPECT_EQ(SideBitsFromSdl(c.mod), c.sides) << c.name;
    }
}

} // namespace
