// Window procedure of the viewer windows (GenericViewerWndProc) and input
// routing: the input state, the UI first, then the interfaces from the last
// registered to the first, then the view keys and the viewer's keyboard
// commands.
//
// Index of this file:
// [SECTION] Window procedure
// [SECTION] Keys
// [SECTION] Keyboard commands
// [SECTION] Characters, cursor and mouse
#include "shell/viewer/generic_viewer.h"

#include "platform/window_events.h"
#include "platform/window_input.h"
#include "shell/viewer/help_window.h"

namespace {

// Looks at the platform's count of focused windows, not at this viewer's own hasFocus. WindowProc
// uses it to gate keys, characters and the recording of pointer positions.
bool ForegroundIsOurs()
{
    return platform::FocusedWindowCount() > 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Window procedure
//-------------------------------------------------------------------------

intptr_t GENERICVIEWER::WindowProc(const VIEWER_MSG& msg)
{
    // A case that ends in commonTail() lets a handler registered for the message run after the
    // built-in work. A case that returns 0 by itself hides the message from messageHandlers. The
    // result is 0 whether or not a handler was found.
    const uint32_t message = msg.message;
    int32_t handled = 0;
    auto commonTail = [&]() -> intptr_t {
        auto it = messageHandlers.find(message);
        if (it != messageHandlers.end()) {
            it->second(this, msg.wparam, msg.lparam);
            return 0;
        }
        return 0;
    };
    switch (message) {
    case WM_MOVE:
        OnMove(PointParamX(msg.lparam), PointParamY(msg.lparam));
        return commonTail();
    case WM_SIZE: {
        // Sizes are taken as unsigned words, unlike positions: a width of 40000 stays 40000 here,
        // where PointParamX would give -25536.
        const int32_t w = static_cast<int32_t>(msg.lparam & 0xFFFF);
        const int32_t h = static_cast<int32_t>((msg.lparam >> 16) & 0xFFFF);
        // A size with a zero side is dropped, so OnSize gets both sides nonzero and the last
        // usable size stays in force.
        if (w && h)
            OnSize(w, h);
        return 0;
    }
    case WM_SETFOCUS:
        // Focus is reported to the platform when hasFocus changes and not for a repeated message,
        // so that the true and false notes of one window stay paired.
        if (!hasFocus) {
            hasFocus = 1;
            platform::NoteWindowFocus(true);
        }
        OnSetFocus(msg.wparam, &handled);
        return 0;
    case WM_KILLFOCUS:
        if (hasFocus) {
            hasFocus = 0;
            platform::NoteWindowFocus(false);
        }
        input.Reset();
        return commonTail();
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CLOSE:
        // A refusal by CanClose leaves the window as it was. Otherwise the order matters: full
        // screen is left while the window still exists, then OnClose hands the viewer to the
        // scene's hook, and the window is destroyed last.
        if (CanClose()) {
            if (windowFlags & VIEWER_WINDOW_FULL_SCREEN)
                ToggleFullScreen(false, -1, -1);
            OnClose();
            DestroyViewerWindow(); // WM_DESTROY: the context goes, and the loop's quit is posted
        }
        return 0;
    case WM_SETCURSOR:
        if ((msg.lparam & 0xFFFF) != HTCLIENT)
            return 0;
        OnSetCursor(message, msg.wparam, msg.lparam, &handled);
        // 1 says that the cursor has been set. Unhandled, the message goes on to a registered
        // handler, which runs after OnSetCursor has put up the arrow.
        return handled ? 1 : commonTail();
    case WM_CHAR:
        if (ForegroundIsOurs() && AcceptsInput()) {
            OnChar(static_cast<uint32_t>(msg.wparam), &handled);
            if (handled)
                RequestRedraw();
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        if (!ForegroundIsOurs() || !AcceptsInput())
            return 0;
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        // The mask keeps the key within 0 to 255, so that key >> 5 picks one of eight 32-bit words
        // of keyDown and key & 31 the bit in it. Key 0x41 (65) is bit 1 of word 2.
        const uint32_t key = static_cast<uint32_t>(msg.wparam) & 0xFF;
        const uint32_t bit = 1u << (key & 31);
        if (down) {
            keyDown[key >> 5] |= bit;
        } else {
            if (!(keyDown[key >> 5] & bit))
                return 0; // a release without a press is dropped
            keyDown[key >> 5] &= ~bit;
        }
        // The system-key variants are folded into the plain pair here, so the interfaces and view
        // keys below need to test just WM_KEYDOWN and WM_KEYUP.
        const uint32_t as = down ? WM_KEYDOWN : WM_KEYUP;
        // keyCode carries the modifiers above the key's low byte: 0x325 is Ctrl+Left and 0x2025
        // Alt+Left, while key stays 0x25 for both. Comparing keyCode therefore matches one exact
        // combination.
        const uint32_t keyCode = KeyCodeOf(key, msg.modifiers);
        // Refreshed before the routing, because OnKeyMessage passes input.modifiers on to the UI.
        // A nonzero result from it means that the UI took the key, and OnKey is not called.
        input.Refresh(msg.buttons, msg.modifiers);
        if (!OnKeyMessage(as, key, msg.lparam, keyCode)) {
            OnKey(as, key, msg.lparam, keyCode, &handled);
            if (handled)
                RequestRedraw();
        }
        return 0;
    }
    case WM_COMMAND:
        OnCommand(message, msg.wparam, msg.lparam, &handled);
        return 0;
    case WM_TIMER:
        OnTimer(msg.wparam, msg.lparam);
        return commonTail();
    case WM_MOUSEMOVE: {
        // A one-shot flag, set by CenterCursor just before it warps the pointer. The move is
        // dropped before the input record is touched, so the centre stored there remains the
        // starting point of the next real move.
        if (stateFlags.load() & VIEWER_STATE_SKIP_MOUSE_MOVE) {
            stateFlags.fetch_and(~VIEWER_STATE_SKIP_MOUSE_MOVE);
            return 0; // the move that the centre-cursor warp produced
        }
        const uint32_t keys = MouseKeysWord(msg.buttons, msg.modifiers, msg.sides);
        const int32_t x = PointParamX(msg.lparam), y = PointParamY(msg.lparam);
        // With no focused window the record keeps its old position. OnMouseMove notices that
        // input.x and input.y differ from the point it was given and then reports no movement.
        if (ForegroundIsOurs()) {
            input.previousX = input.x;
            input.previousY = input.y;
            input.x = x;
            input.y = y;
        }
        OnMouseMove(message, keys, x, y, &handled);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        if (message == WM_LBUTTONUP)
            input.penReleaseCountdown = 2;
        const int32_t x = PointParamX(msg.lparam), y = PointParamY(msg.lparam);
        // A press the next UI frame must show even when released before it,
        // and where it happened even when the pointer moved on since.
        gui.NoteButtonsPressedAt(msg.buttons & ~input.buttons, x, y);
        // Both masks come from comparing the message with the previous record, so they must be
        // taken before Refresh replaces it. With 0x1 held and 0x3 reported, the pressed mask is
        // 0x3 & ~0x1 = 0x2 and the released mask 0x1 & ~0x3 = 0.
        gui.NoteButtonsReleasedAt(input.buttons & ~msg.buttons, x, y);
        input.Refresh(msg.buttons, msg.modifiers);
        // The capture is asked for while one of the five low button bits is set, so a drag that
        // leaves the window still ends with its release seen here. It is given up once they are
        // clear.
        platform::SetMouseCapture(window, (input.buttons & 0x1F) != 0);
        const uint32_t keys = MouseKeysWord(msg.buttons, msg.modifiers, msg.sides);
        // A click can come before the first move. Its point then becomes the known position, and
        // the next move is measured from it.
        if (input.x == INPUT_POSITION_UNKNOWN || input.y == INPUT_POSITION_UNKNOWN) {
            input.x = x;
            input.y = y;
        }
        OnMouseButton(message, keys, x, y, &handled);
        return 0;
    }
    case WM_MOUSEWHEEL:
        OnMouseWheel(message, msg.wparam, msg.lparam, &handled);
        return 0;
    case WM_DROPFILES:
        // Without a path there is nothing to open, but a registered handler still gets the
        // message.
        if (msg.path)
            OnDropFile(msg.path, 0, 1);
        return commonTail();
    case WM_VIEWER_GL_MADE:
        // The flag changes before the common tail runs, so a registered handler already sees the
        // new context state; the same holds for the loss below.
        stateFlags.fetch_or(VIEWER_STATE_GL_CONTEXT);
        return commonTail();
    case WM_VIEWER_GL_LOST:
        stateFlags.fetch_and(~VIEWER_STATE_GL_CONTEXT);
        return commonTail();
    case WM_VIEWER_COMMAND:
        OnViewerCommand(msg.wparam, &handled);
        return 0;
    default:
        // Both ranges leave out their end points: 0x0400, 0x8000 to 0xC000, and 0xFFFF upward go
        // to the registered handlers. The WM_VIEWER_ messages have cases of their own above and do
        // not get this far.
        if (message > WM_USER && message < 0x8000) {
            OnUserMessage(message, msg.wparam, msg.lparam, &handled);
            return 0;
        }
        if (message > 0xC000 && message < 0xFFFF) {
            OnRegisteredMessage(message, msg.wparam, msg.lparam, &handled);
            return 0;
        }
        return commonTail();
    }
}

// WM_CLOSE: the scene renderer releases the viewer's attached object.
void GENERICVIEWER::OnClose()
{
    // Without a hook or without a scene there is nothing to release, and closing goes on.
    if (const auto onClose = GetRenderHooks().onClose; onClose && scene)
        onClose(this);
}

//-------------------------------------------------------------------------
// [SECTION] Keys
//-------------------------------------------------------------------------

int32_t GENERICVIEWER::OnKeyMessage(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode)
{
    (void)lparam;
    // The UI context is made on first need. A key may be the first input the window gets, so it
    // has to exist before the modifiers and key states are stored in it.
    if (!gui.HasContext())
        gui.CreateContext();
    gui.SetModifiers(input.modifiers);
    int state = -1;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        state = 1;
    else if (message == WM_KEYUP || message == WM_SYSKEYUP)
        state = 0;
    // The test is on keyCode, so it holds for function keys without modifiers: F12 (0x7B) returns
    // here, while Alt+F12 (0x207B) goes on to the UI.
    if (keyCode >= VK_F1 && keyCode <= VK_F12)
        return 0; // plain function keys never reach the UI
    if (state >= 0) {
        gui.SetKeyDown(key & 0xFF, state == 1);
        // A key changes nothing of the input record the frames compare: the
        // UI still has to see it (a chord, a shortcut) before the next move.
        MarkUiDirty();
    }
    // Escape closes the innermost open menu, combo or popup first; only an
    // Escape with none open reaches the window (and closes it).
    if (state == 1 && (key & 0xFF) == VK_ESCAPE && gui.CloseInnermostPopup())
        return 1;
    // The stock UI library has no per-window key callbacks: a key the UI
    // wants is simply consumed.
    return gui.WantsKeyboard() ? 1 : 0;
}

// Runs for keys the UI did not take. *handled works as the baton: each stage passes the key on
// while it is 0, and WindowProc asks for a redraw when it ends up nonzero.
void GENERICVIEWER::OnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode, int32_t* handled)
{
    if (key == VK_MENU)
        return;
    // The flying camera's arrow keys.
    if (settings.flyingCamera) {
        // renderOptions[1] chooses which pair of bits Up and Down drive: 0x40 and 0x80 when it is
        // on, 0x2 and 0x4 otherwise. Left and Right use 0x8 and 0x10 in both cases.
        const uint32_t forward = renderOptions[1] ? 0x40 : 0x2, backward = renderOptions[1] ? 0x80 : 0x4;
        uint32_t set = 0, clear = 0;
        switch (keyCode) {
        case 0x25: set = 0x8; clear = 0x10; break;
        case 0x27: set = 0x10; clear = 0x8; break;
        case 0x26: set = forward; clear = backward; break;
        case 0x28: set = backward; clear = forward; break;
        default: break;
        }
        if (set) {
            // A press sets its own bit and clears the opposite one, so the two never stand
            // together: Left gives 0x8, and Right pressed meanwhile leaves 0x10. A release clears
            // the bit in flyingCameraFlags but leaves it in flyingCameraTaps, so a short tap stays
            // visible there.
            if (message == WM_KEYDOWN) {
                flyingCameraFlags |= static_cast<int32_t>(set);
                flyingCameraTaps = (flyingCameraTaps & ~static_cast<int32_t>(clear)) | static_cast<int32_t>(set);
                flyingCameraFlags &= ~static_cast<int32_t>(clear);
            } else if (message == WM_KEYUP) {
                flyingCameraFlags &= ~static_cast<int32_t>(set);
            }
            *handled = 1;
            // Arrows without modifiers stop here in flying mode and reach neither the interfaces
            // nor the view keys. Ctrl+Left (0x325) matches no case above and goes on.
            return;
        }
        *handled = 0;
    }
    // Focus hot keys: Ctrl+Shift+letter focuses the last-registered enabled
    // interface with that hot key, again moves to the previous one.
    if (message == WM_KEYDOWN && (keyCode & 0xbcc2300u) == 0x4c0300u && key != 0 && key != VK_SHIFT) {
        // The key code holds Ctrl+Shift (0x4C0300) here without Alt's 0x2000. If the focused
        // interface has another hot key, the search starts afresh from the last registered one.
        VIEWER_INTERFACE* f = focusedInterface;
        VIEWER_INTERFACE* kept = f;
        if (f && f->hotKey != key)
            f = nullptr;
        VIEWER_INTERFACE* firstMet = nullptr;
        VIEWER_INTERFACE* focus = f;
        bool newlySet = false;
        // Suppose A, B and C, in order of registration, share the key. With no focus C takes it.
        // With C focused, meeting C empties focus, and B, met next, fills it. With A focused
        // nothing follows A, so focus ends empty.
        for (int32_t i = interfaces.count - 1; i >= 0; --i) {
            VIEWER_INTERFACE* face = interfaces[i];
            if (!face->IsEnabled() || face->hotKey != key)
                continue;
            if (!firstMet)
                firstMet = face;
            if (!focus) {
                focus = face;
                newlySet = true;
            } else if (face == focus) {
                focus = nullptr;
            }
        }
        // Past the first-registered match the cycle wraps to firstMet, in the example from A back
        // to C. A single interface with the hot key gets the focus again, and the key still counts
        // as handled.
        if (!focus && firstMet) {
            focus = firstMet;
            newlySet = true;
        }
        if (focus && newlySet) {
            focusedInterface = focus;
            ++helpFocusNotices; // the help window shows the focused interface's keys
            *handled = 1;
            return;
        }
        focusedInterface = kept;
    }
    // The focused interface is asked first, whatever its place in the list. The loop below leaves
    // it out so that it does not get the same key twice.
    VIEWER_INTERFACE* focused = focusedInterface;
    if (focused && focused->IsEnabled()) {
        focused->OnKey(this, message, key, lparam, keyCode, handled);
        if (*handled)
            return;
    }
    for (int32_t i = interfaces.count - 1; i >= 0 && !*handled; --i) {
        VIEWER_INTERFACE* face = interfaces[i];
        if (face != focused && face->IsEnabled())
            face->OnKey(this, message, key, lparam, keyCode, handled);
    }
    if (*handled)
        return;
    ViewportOnKey(message, key, lparam, keyCode, handled);
    // Commands run on release, view keys on press. Holding a key repeats its key-down but not its
    // key-up, so a toggle such as the shadows flips once per press.
    if (!*handled && message == WM_KEYUP)
        *handled = RunViewerKeyCommand(this, keyCode) ? 1 : 0;
}

void VIEWPORT_WINDOW::ViewportOnKey(uint32_t message, uint32_t key, intptr_t lparam, uint32_t keyCode,
                                    int32_t* handled)
{
    // Bit 30 of a key message's lparam is set when the key was already down.
    if (message != WM_KEYDOWN || (lparam & (intptr_t(1) << 30)))
        return; // key-down only, auto-repeats ignored
    // The scene renderer's cameras take their view keys first.
    if (const auto viewKey = GetRenderHooks().viewKey; viewKey && viewKey(this, keyCode)) {
        *handled = 1;
        return;
    }
    switch (keyCode) {
    case VK_ESCAPE:
        // With either flag Escape is left unhandled. Otherwise closing goes through WM_CLOSE, so
        // that CanClose can still refuse and the steps of that case run in their order.
        if (windowFlags & (VIEWER_WINDOW_NO_SYSTEM_MENU | VIEWER_WINDOW_ESC_KEEPS_OPEN))
            return;
        PostMessage(WM_CLOSE, 0, 0);
        break;
    // Each digit is listed with its numeric keypad twin (0x60 for 0, up to 0x69 for 9). Digits
    // with modifiers do not match: Ctrl+7 (0x337) passes by and is a command on release.
    case '0': case 0x60: device.SetCullFace(!device.cullBack); break;
    case '1': case 0x61: displayMode = 2; break;
    case '2': case 0x62: displayMode = 6; break;
    case '3': case 0x63: displayMode = 4; break;
    // Bit 0x1 overrides nothing in shadingMode itself: 4 sets the bit and leaves the mode stored,
    // while 5 and 6 clear the bit and choose mode 2 or 3.
    case '4': case 0x64: viewFlags |= 0x1; break;
    case '5': case 0x65: viewFlags &= ~0x1u; shadingMode = 2; break;
    case '6': case 0x66: viewFlags &= ~0x1u; shadingMode = 3; break;
    case '8': case '9': case 0x68: case 0x69: case 0x6F: break; // views of the scene's cameras
    case 'G': viewFlags ^= 0x2; break;
    case 'H': helpVisible = !helpVisible; break;
    case 0x2349: viewFlags ^= 0x4; break;   // Ctrl+Alt+I: global axis
    case 0x4C0041: break;                   // Shift+A: camera at the grid
    default: return;
    }
    (void)key;
    *handled = 1;
}

//-------------------------------------------------------------------------
// [SECTION] Keyboard commands
//-------------------------------------------------------------------------

bool RunViewerKeyCommand(GENERICVIEWER* v, uint32_t keyCode)
{
    // True means that the key belongs to the viewer, even when nothing changes: the camera keys
    // count as taken without a hook or a scene, and some codes below just return true.
    VIEWER_SETTINGS& s = v->settings;
    switch (keyCode) {
    // Camera pan (Ctrl, Ctrl+Shift) and orbit (Alt, Alt+Shift) by the arrows:
    // the scene's cameras.
    case 0x325: case 0x326: case 0x327: case 0x328:
    case 0x4C0325: case 0x4C0326: case 0x4C0327: case 0x4C0328:
    case 0x2025: case 0x2026: case 0x2027: case 0x2028:
    case 0x4C2025: case 0x4C2026: case 0x4C2027: case 0x4C2028:
        if (const auto cameraKey = GetRenderHooks().cameraKey; cameraKey && v->scene)
            cameraKey(v, keyCode);
        return true;
    case 0x21: case 0x22: return true;
    case 0x37: case 0x67: s.shadows = !s.shadows; return true;
    case 0x46: s.renderOneFloor = !s.renderOneFloor; return true;
    case 0x57:
        // The flag flips even without a device context, which is needed only for passing the
        // setting on to the device.
        v->windowFlags ^= VIEWER_WINDOW_SWAP_INTERVAL;
        if (v->device.context)
            v->device.SetVSync((v->windowFlags & VIEWER_WINDOW_SWAP_INTERVAL) != 0);
        return true;
    case 0x7A:
        v->lightPresetIndex = (v->lightPresetIndex + 1) % 5;
        v->ApplyLightPreset(0);
        return true;
    case 0x7B:
        // Adding 4 modulo 5 steps back by one without going negative: 3 becomes 7 % 5 = 2, and 0
        // becomes 4.
        v->lightPresetIndex = (v->lightPresetIndex + 4) % 5;
        v->ApplyLightPreset(0);
        return true;
    case 0x337: case 0x367: s.celShading = !s.celShading; return true;
    case 0x349: s.statusBar = !s.statusBar; return true;
    case 0x200D: v->ToggleFullScreen(false, v->displayWidth, v->displayHeight); return true;
    case 0x207B: s.lightDummy = !s.lightDummy; return true;
    case 0x230D: v->ToggleBorderlessMonitor(); return true;
    case 0x2342: s.skyDome = !s.skyDome; return true;
    case 0x2346: s.flyingCamera = !s.flyingCamera; return true;
    case 0x4C0021: case 0x4C0022: return true;                         // floor height (scene)
    case 0x4C0347: s.renderOptionG = !s.renderOptionG; return true;
    case 0x4C0377: v->ReloadShaders(); return true;
    case 0x4C037A:
        // Steps upward by 0.1 and jumps to -1 once past 1: 0.95 becomes 1.05 and so -1. The preset
        // is applied after the wrap, so it never sees a value above 1.
        v->lightAnimation += 0.1f;
        if (v->lightAnimation > 1.0f)
            v->lightAnimation = -1.0f;
        v->ApplyLightPreset(1744);
        return true;
    case 0x4C037B: s.turningLights = !s.turningLights; return true;
    case 0x4C2344: s.renderOptionD = !s.renderOptionD; return true;
    case 0xB802046:
        s.fpsTitle = !s.fpsTitle;
        // Turning the option off rewrites the title at once.
        if (!s.fpsTitle)
            v->UpdateTitle();
        return true;
    case 0xB80204C: case 0xB802050: return true;
    case 0xB80234E: s.hashCompare = !s.hashCompare; return true;
    default: return false;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Characters, cursor and mouse
//-------------------------------------------------------------------------

void GENERICVIEWER::OnChar(uint32_t character, int32_t* handled)
{
    if (*handled)
        return;
    // The UI gets the character before it is asked whether it wants the keyboard. If it does, no
    // interface sees the character.
    gui.AddInputCharacter(character);
    if (gui.WantsKeyboard()) {
        *handled = 1;
        return;
    }
    for (int32_t i = interfaces.count - 1; i >= 0 && !*handled; --i) {
        VIEWER_INTERFACE* face = interfaces[i];
        if (face != focusedInterface && face->IsEnabled())
            face->OnChar(character, handled);
    }
}

// *handled decides what WindowProc returns: set, the cursor stands; clear, a registered handler
// may still replace the arrow put up at the end.
void GENERICVIEWER::OnSetCursor(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    (void)message; (void)wparam; (void)lparam;
    if (*handled)
        return;
    if (!gui.HasContext())
        gui.CreateContext();
    // An Alt drag over the scene keeps the navigation cursor its moves show.
    if (GetRenderHooks().mouseMove && (currentModifiers & INPUT_MOD_ALT) && (currentButtons & 0x7) &&
        !gui.WantsMouse()) {
        *handled = 1;
        return;
    }
    // The library's cursors (arrow, text, move, the four resizes, hand) are
    // the platform's first eight in the same order; any other (none, not
    // allowed) is the arrow, unhandled.
    const int32_t cursor = gui.RequestedCursor();
    if (cursor >= 0 && cursor <= platform::CURSOR_HAND) {
        *handled = 1;
        platform::SetSystemCursor(static_cast<platform::CURSOR_KIND>(cursor));
        return;
    }
    platform::SetSystemCursor(platform::CURSOR_ARROW);
}

void GENERICVIEWER::OnMouseMove(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled)
{
    // Marked before the UI is asked, so that it sees the move even when something else takes it.
    MarkUiDirty();
    if (gui.WantsMouse()) {
        *handled = 1;
        return;
    }
    if (const auto mouseMove = GetRenderHooks().mouseMove) {
        // The move since the last one this window saw (none after the
        // position became unknown).
        const bool known = input.previousX != INPUT_POSITION_UNKNOWN && input.previousY != INPUT_POSITION_UNKNOWN &&
                           input.x == x && input.y == y;
        // From a previous x of 100 to 108 the hook gets 8. If the record was not updated for this
        // move it gets 0 and 0. A true result ends the routing; otherwise the interfaces still
        // have their turn.
        if (mouseMove(this, keys, known ? x - input.previousX : 0, known ? y - input.previousY : 0)) {
            *handled = 1;
            return;
        }
    } else if (keys & 0x80000000u) {
        return; // Alt drag belongs to the scene's camera control
    }
    // Bit 0x1 is masked out: an arrow bit or the left-button bit 0x20 keeps moves from the
    // interfaces, the lowest bit alone does not.
    if (settings.flyingCamera && (flyingCameraFlags & ~1))
        return; // the flying camera turns with the scene
    for (int32_t i = interfaces.count - 1; i >= 0; --i) {
        interfaces[i]->OnMouseMove(this, message, keys, x, y, handled);
        if (*handled) {
            RequestRedraw();
            return;
        }
    }
}

void GENERICVIEWER::OnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled)
{
    MarkUiDirty();
    if (gui.WantsMouse()) {
        *handled = 1;
        return;
    }
    if (*handled)
        return;
    // The hook is told of the click but has no say in the routing, which goes on whatever it did.
    // Clicks the UI wants do not get here.
    if (const auto mouseButton = GetRenderHooks().mouseButton)
        mouseButton(this, message, keys);
    // Bit 0x20 marks a left drag of the flying camera, during which OnMouseMove stops short of the
    // interfaces. Alt clicks pass by and go on to them.
    if (settings.flyingCamera && !(keys & 0x80000000u)) {
        if (message == WM_LBUTTONDOWN) {
            flyingCameraFlags |= 0x20;
            *handled = 1;
            return;
        }
        if (message == WM_LBUTTONUP) {
            flyingCameraFlags &= ~0x20;
            *handled = 1;
            return;
        }
    }
    for (int32_t i = interfaces.count - 1; i >= 0; --i) {
        interfaces[i]->OnMouseButton(this, message, keys, x, y, handled);
        if (*handled) {
            RequestRedraw();
            return;
        }
    }
    ViewportOnMouseButton(message, keys, x, y, handled);
}

void VIEWPORT_WINDOW::ViewportOnMouseButton(uint32_t message, uint32_t keys, int32_t x, int32_t y, int32_t* handled)
{
    (void)message; (void)x; (void)y; (void)handled;
    if (keys & 0x80000000u) {
        RequestRedraw(); // Alt click: the scene's click handler
        return;
    }
    // WindowProc has already set the capture from five button bits; here just the lowest three
    // count, and with none of them held the capture is given up.
    if ((input.buttons & 0x7) == 0)
        platform::SetMouseCapture(window, false);
}

void GENERICVIEWER::OnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    // The help window scrolls under the wheel when it shows its scroll bar.
    if (HelpWindowOnWheel(this, PointParamX(lparam), PointParamY(lparam),
                          static_cast<int16_t>((wparam >> 16) & 0xFFFF))) {
        *handled = 1;
        MarkUiDirty();
        RequestRedraw();
        return;
    }
    if (gui.WantsMouse()) {
        *handled = 1;
        // The wheel distance is the signed high word of wparam: one notch of 120 becomes 1.2 for
        // the UI, and -120 becomes -1.2.
        gui.SetWheel(static_cast<float>(static_cast<int16_t>((wparam >> 16) & 0xFFFF)) * 0.01f);
        MarkUiDirty();
        return;
    }
    for (int32_t i = interfaces.count - 1; i >= 0; --i) {
        interfaces[i]->OnMouseWheel(this, message, wparam, lparam, handled);
        if (*handled)
            return;
    }
    // An installed hook replaces the viewport's own wheel handling entirely. It gets *handled and
    // so decides whether a redraw follows.
    if (const auto mouseWheel = GetRenderHooks().mouseWheel)
        mouseWheel(this, wparam, lparam, handled);
    else
        ViewportOnMouseWheel(message, wparam, lparam, handled);
    if (*handled)
        RequestRedraw();
}

void VIEWPORT_WINDOW::ViewportOnMouseWheel(uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t* handled)
{
    // The camera dolly belongs to the scene passes.
    (void)message; (void)wparam; (void)lparam; (void)handled;
}

// The centre is recorded and the skip flag set before the warp, whose move WindowProc then drops.
// In an 800 x 600 window the record holds (400, 300), so a real move to (410, 300) afterwards
// counts as 10 to the right.
void GENERICVIEWER::CenterCursor()
{
    int32_t w = 0, h = 0;
    platform::NativeWindowSize(window, &w, &h);
    input.x = w / 2;
    input.y = h / 2;
    stateFlags.fetch_or(VIEWER_STATE_SKIP_MOUSE_MOVE);
    platform::WarpMouseInWindow(window, w / 2, h / 2);
}
