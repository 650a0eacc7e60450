// The UI slot of a viewer (GUI): what the viewer's frame logic needs of the
// immediate-mode UI backend, kept as a small record until the UI library and
// its backend arrive. The UI never captures input here (the capture flags
// stay 0), and the draw hash of a UI frame is the CRC-32 of what the
// application's UI pass hands to HashDrawData, so that frames built from the
// same content compare equal as the real draw hash does.
#pragma once

#include "shell/viewer/input_state.h"

#include <cstddef>
#include <cstdint>

struct GUI {
    int32_t contextCreated = 0;
    int32_t initialised = 0;     // set by the first paint's UI pass (Setup)
    int32_t busy = 0;            // the UI animates (blinking cursor): more UI frames wanted
    int32_t wantsMouse = 0;      // the UI library's capture flags
    int32_t wantsKeyboard = 0;
    float wheel = 0.0f;          // the UI's wheel value
    uint32_t modifiers = 0;      // INPUT_MOD_* bits copied in by the viewer
    uint8_t keysDown[256] = {};
    uint32_t frameHash = 0;      // draw hash of the frame being built
    int32_t inFrame = 0;
    int32_t frameWidth = 0, frameHeight = 0;

    void CreateContext() { contextCreated = 1; }
    int IsInitialised() const { return initialised; }
    // Backend set-up, done by the first paint's UI pass.
    void Setup() { initialised = 1; }
    void NewFrame(const INPUT_STATE_t& input, int32_t width, int32_t height);
    // Adds drawn content to the frame's draw hash.
    void HashDrawData(const void* bytes, size_t size);
    // Ends the frame; returns its draw hash.
    uint32_t EndFrame();
    void AddInputCharacter(uint32_t character) { (void)character; }
    // The UI library's shut-down of the context.
    void Shutdown() { contextCreated = 0; initialised = 0; }
    // A key callback of the window that holds the keyboard (none yet).
    bool KeyCallback(uint32_t message, uint32_t keyCode) { (void)message; (void)keyCode; return false; }
};
