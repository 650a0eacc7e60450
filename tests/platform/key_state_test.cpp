// Key state by virtual-key code: the scancodes each code stands for, the
// keyboard read through them, and the test hook.
#include "platform/key_map.h"
#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

namespace {

TEST(KeyState, VirtualKeysToScancodes)
{
    struct { const char* name; uint32_t vk; std::vector<int32_t> scancodes; } cases[] = {
        {"Scroll Lock", 0x91, {SDL_SCANCODE_SCROLLLOCK}},
        {"Shift, both sides", 0x10, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}},
        {"Enter and pad Enter", 0x0D, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_RETURN2}},
        {"letter", 'S', {SDL_SCANCODE_S}},
        {"digit", '7', {SDL_SCANCODE_7}},
        {"F5", 0x74, {SDL_SCANCODE_F5}},
        {"no key", 0xFF, {}},
    };
    for (const auto& c : cases) {
        int32_t out[4] = {};
        const int32_t n = platform::SdlScancodesOfVirtualKey(c.vk, out, 4);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.scancodes) << c.name;
        // Every scancode found leads back to the code.
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(platform::VirtualKeyFromSdl(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(out[i])), out[i]),
                      c.vk)
                << c.name;
    }
    int32_t one[1];
    EXPECT_EQ(platform::SdlScancodesOfVirtualKey(0x10, one, 1), 1) << "no more than the room given";
}

uint32_t g_asked = 0;
bool HeldScrollLock(uint32_t vk)
{
    g_asked = vk;
    return vk == 0x91;
}

TEST(KeyState, TheHookAnswersInPlaceOfTheKeyboard)
{
    // Without a window with the focus, every key reads as up.
    EXPECT_FALSE(platform::IsVirtualKeyDown(0x91));
    platform::SetKeyStateHook(HeldScrollLock);
    EXPECT_TRUE(platform::IsVirtualKeyDown(0x91));
    EXPECT_FALSE(platform::IsVirtualKeyDown('A'));
    EXPECT_EQ(g_asked, uint32_t('A'));
    platform::SetKeyStateHook(nullptr);
    EXPECT_FALSE(platform::IsVirtualKeyDown(0x91));
}

} // namespace
