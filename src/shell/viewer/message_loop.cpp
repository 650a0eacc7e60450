// Message loop, frame tick, UI pass and paint of the generic viewer: the
// rules that decide when a frame is drawn (paint on demand).
//
// The window's queue (platform/gl_window.h) stands in for the thread's
// message queue; the paint-due flag for the window's invalid region, which
// the system turns into WM_PAINT once the queue is empty.
//
// Index of this file:
// [SECTION] Events to messages
// [SECTION] Message loop
// [SECTION] Tick and UI pass
// [SECTION] Paint and frame
#include "shell/viewer/generic_viewer.h"

#include "core/crc32.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/key_map.h"
#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/viewer/help_window.h"

#include <GL/gl.h>

#include <algorithm>

//-------------------------------------------------------------------------
// [SECTION] Events to messages
//-------------------------------------------------------------------------

namespace {

static_assert(INPUT_MOD_CTRL == platform::KEYMOD_CTRL && INPUT_MOD_SHIFT == platform::KEYMOD_SHIFT &&
                  INPUT_MOD_ALT == platform::KEYMOD_ALT && INPUT_MOD_WIN == platform::KEYMOD_WIN &&
                  INPUT_MOD_SCROLL_LOCK == platform::KEYMOD_SCROLL_LOCK,
              "the input state's modifier bits are the platform's");

// Decodes one UTF-8 sequence; returns its length (1 for a stray byte, taken
// as Windows-1252).
int DecodeUtf8(const unsigned char* s, uint32_t* out)
{
    const unsigned c = s[0];
    auto cont = [&](int i) { return (s[i] & 0xC0) == 0x80; };
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0 && cont(1)) {
        *out = ((c & 0x1F) << 6) | (s[1] & 0x3F);
        return 2;
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        *out = ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        return 3;
    }
    if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        *out = ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
        return 4;
    }
    *out = c;
    return 1;
}

uint32_t ButtonMessage(int32_t button, bool down, int32_t clicks)
{
    switch (button) {
    case platform::INPUT_BUTTON_LEFT: return down ? (clicks == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case platform::INPUT_BUTTON_RIGHT: return down ? (clicks == 2 ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case platform::INPUT_BUTTON_MIDDLE: return down ? (clicks == 2 ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    }
}

} // namespace

// Turns one platform event into the viewer's messages and runs them through
// the window procedure; returns the last message dispatched (0 for none).
static uint32_t DispatchEvent(GENERICVIEWER* v, const platform::INPUT_EVENT& e)
{
    VIEWER_MSG m;
    if (e.hasModifiers) {
        // Key events carry the state of the moment (GetKeyState); other
        // messages see the last one reported.
        v->currentModifiers = e.modifiers;
        v->currentSides = e.sides;
    }
    m.modifiers = v->currentModifiers;
    m.sides = v->currentSides;
    switch (e.kind) {
    case platform::INPUT_KEY_DOWN:
    case platform::INPUT_KEY_UP: {
        const bool down = e.kind == platform::INPUT_KEY_DOWN;
        const bool alt = (e.modifiers & INPUT_MOD_ALT) != 0;
        m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        m.wparam = e.virtualKey;
        uint32_t lp = 1u | ((e.scanCode & 0xFF) << 16);
        if (e.repeat || !down)
            lp |= 1u << 30; // previous key state
        if (!down)
            lp |= 1u << 31;
        m.lparam = static_cast<intptr_t>(lp);
        break;
    }
    case platform::INPUT_TEXT: {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text);
        uint32_t last = 0;
        while (*s) {
            uint32_t c;
            s += DecodeUtf8(s, &c);
            VIEWER_MSG ch = m;
            ch.message = WM_CHAR;
            ch.wparam = c;
            v->WindowProc(ch);
            last = WM_CHAR;
            if (v->quitPosted)
                break;
        }
        return last;
    }
    case platform::INPUT_MOUSE_MOVE: {
        v->currentButtons = e.buttons;
        // The system asks for the cursor shape before each move over the
        // client area.
        VIEWER_MSG cursor = m;
        cursor.message = WM_SETCURSOR;
        cursor.lparam = static_cast<intptr_t>((static_cast<uint32_t>(WM_MOUSEMOVE) << 16) | HTCLIENT);
        v->WindowProc(cursor);
        if (v->quitPosted)
            return WM_SETCURSOR;
        m.message = WM_MOUSEMOVE;
        m.wparam = MouseKeysWord(e.buttons, m.modifiers, 0) & 0xFFFF;
        m.lparam = MakePointParam(e.x, e.y);
        break;
    }
    case platform::INPUT_BUTTON_DOWN:
    case platform::INPUT_BUTTON_UP: {
        const bool down = e.kind == platform::INPUT_BUTTON_DOWN;
        if (down)
            v->currentButtons |= 1u << e.button;
        else
            v->currentButtons &= ~(1u << e.button);
        m.message = ButtonMessage(e.button, down, e.clicks);
        m.wparam = MouseKeysWord(v->currentButtons, m.modifiers, 0) & 0xFFFF;
        m.lparam = MakePointParam(e.x, e.y);
        break;
    }
    case platform::INPUT_WHEEL: {
        int32_t delta = e.wheelDelta;
        if (delta > 32767) delta = 32767;
        if (delta < -32768) delta = -32768;
        m.message = WM_MOUSEWHEEL;
        m.wparam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) |
                   (MouseKeysWord(v->currentButtons, m.modifiers, 0) & 0xFFFF);
        m.lparam = MakePointParam(e.x, e.y);
        break;
    }
    case platform::INPUT_FOCUS_GAINED:
        m.message = WM_SETFOCUS;
        break;
    case platform::INPUT_FOCUS_LOST:
        m.message = WM_KILLFOCUS;
        break;
    case platform::INPUT_CLOSE:
        m.message = WM_CLOSE;
        break;
    case platform::INPUT_RESIZED:
        m.message = WM_SIZE;
        m.lparam = static_cast<intptr_t>((static_cast<uint32_t>(e.height & 0xFFFF) << 16) |
                                         static_cast<uint32_t>(e.width & 0xFFFF));
        break;
    case platform::INPUT_MOVED:
        m.message = WM_MOVE;
        m.lparam = MakePointParam(e.x, e.y);
        break;
    case platform::INPUT_EXPOSED:
        v->Invalidate();
        return 0;
    case platform::INPUT_MOUSE_LEFT:
        return 0;
    case platform::INPUT_DROP_FILE:
        m.message = WM_DROPFILES;
        m.path = e.path;
        break;
    case platform::INPUT_USER:
        m.message = static_cast<uint32_t>(e.user.code);
        m.wparam = e.user.a;
        m.lparam = static_cast<intptr_t>(e.user.b);
        break;
    default:
        return 0;
    }
    m.buttons = v->currentButtons;
    v->WindowProc(m);
    return m.message;
}

//-------------------------------------------------------------------------
// [SECTION] Message loop
//-------------------------------------------------------------------------

namespace {

// The loop's bounded wait for the next event between two ticks, and the
// longer one (GENERICVIEWER::idleWaitMs) once nothing happened for a while
// (no event, no paint, no UI frame asked for): events, posted messages and
// the wakes of other threads' requests end either wait at once, so an idle
// window wakes only when asked, or once a second.
constexpr uint32_t kTickWaitMs = 20;
constexpr int64_t kIdleTickAfterMs = 2000;
// How long after a caret's blink its frame is built (a frame exactly at the
// blink could still show the caret as it was).
constexpr double kCaretFrameLateSeconds = 0.02;

} // namespace

void GENERICVIEWER::MessageLoop()
{
    loopThreadId = platform::CurrentThreadId();
    platform::WINDOW_EVENT held;
    bool haveHeld = false;
    const int64_t idleAfter = platform::PerformanceFrequency() * kIdleTickAfterMs / 1000;
    int64_t lastActive = platform::PerformanceCounter();
    while (!quitPosted && window) {
        platform::WINDOW_EVENT ev;
        bool have = haveHeld;
        if (haveHeld) {
            ev = held;
            haveHeld = false;
        } else {
            have = platform::PollWindowEvent(window, &ev);
        }
        if (have) {
            platform::INPUT_EVENT in;
            const bool known = platform::TranslateWindowEvent(ev, &in);
            if (known && in.kind == platform::INPUT_USER && static_cast<uint32_t>(in.user.code) == WM_VIEWER_WAKE) {
                // What the wake was posted for is looked at below, once the
                // queue is empty; a request made from now on posts again.
                loopWakePosted.store(false);
                platform::ReleaseWindowEvent(ev);
                continue;
            }
            // A message posted by a thread of the program (a frame asked for
            // by a timer) is no sign of a user: the window may stay idle.
            if (!known || in.kind != platform::INPUT_USER)
                lastActive = platform::PerformanceCounter();
            // Runs of moves collapse to the last one; runs of wheel turns to
            // one message carrying the sum of their deltas (dropping them
            // would lose scrolling).
            if (known && (in.kind == platform::INPUT_MOUSE_MOVE || in.kind == platform::INPUT_WHEEL)) {
                platform::WINDOW_EVENT next;
                platform::INPUT_EVENT nextIn;
                while (platform::PeekWindowEvent(window, &next) && platform::TranslateWindowEvent(next, &nextIn) &&
                       nextIn.kind == in.kind) {
                    platform::PollWindowEvent(window, &next);
                    if (in.kind == platform::INPUT_WHEEL)
                        nextIn.wheelDelta += in.wheelDelta;
                    in = nextIn;
                }
            }
            uint32_t message = 0;
            if (known)
                message = DispatchEvent(this, in);
            platform::ReleaseWindowEvent(ev);
            OnIdle();
            if (message)
                lastDispatchedMessage = message;
            continue;
        }
        if (paintDue) {
            // The invalid region turns into WM_PAINT once the queue is empty.
            paintDue = 0;
            lastActive = platform::PerformanceCounter();
            VIEWER_MSG paint;
            paint.message = WM_PAINT;
            WindowProc(paint);
            lastDispatchedMessage = WM_PAINT;
            continue;
        }
        OnIdle();
        OnTick();
        if (quitPosted || !window)
            break;
        const int64_t now = platform::PerformanceCounter();
        // A UI frame asked for again (an animation, a retry) keeps the window busy.
        if (uiRedrawWanted || redrawPending)
            lastActive = now;
        uint32_t waitMs = now - lastActive > idleAfter ? std::max(idleWaitMs, kTickWaitMs) : kTickWaitMs;
        // A UI frame due before the wait ends (a caret's blink) ends it.
        if (uiFrameDueAt != 0) {
            const int64_t left = uiFrameDueAt > now ? (uiFrameDueAt - now) * 1000 / platform::PerformanceFrequency() : 0;
            if (left < waitMs)
                waitMs = static_cast<uint32_t>(left) + 1;
        }
        if (!paintDue && !platform::PeekWindowEvent(window, &held))
            haveHeld = platform::WaitWindowEvent(window, &held, waitMs);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Tick and UI pass
//-------------------------------------------------------------------------

void GENERICVIEWER::OnTick()
{
    GX_SCRATCH_ARENA().Reserve(frameScratchSize);
    if (redrawPending) {
        redrawPending = 0;
        RequestRedraw();
    }
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->Update();
    if (settings.passFlags & VIEWER_PASS_UI)
        DrawGUI(0);
    const int64_t freq = platform::PerformanceFrequency();
    if (freq > 0) {
        const uint64_t c = static_cast<uint64_t>(platform::PerformanceCounter());
        clockMs = static_cast<int64_t>(c / static_cast<uint64_t>(freq) * 1000u +
                                       (c % static_cast<uint64_t>(freq)) * 1000u / static_cast<uint64_t>(freq));
    }
    GX_SCRATCH_ARENA().SetUsed(0);
}

void GENERICVIEWER::DrawGUI(int32_t fromPaint)
{
    if (!gui.HasContext())
        gui.CreateContext();
    if (!gui.IsInitialised())
        return;
    const uint32_t c = Crc32(&input, sizeof(input), 0);
    const bool changed = c != lastInputCrc;
    const bool due = uiFrameDueAt != 0 && platform::PerformanceCounter() >= uiFrameDueAt;
    if (!fromPaint) {
        if (!changed && !uiRedrawWanted && !due)
            return;
        uiRedrawWanted = 0;
        lastDispatchedMessage = 0;
    } else if (!changed && lastDispatchedMessage == 0) {
        return;
    }
    if (device.context)
        device.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    lastInputCrc = c;
    // The viewer's key record stands in for the system's key state: a key the
    // UI holds down but the window saw released is let go.
    if (!gui.NewFrame(input, device.viewport[2], device.viewport[3], keyDown)) {
        // No UI frame could start (another viewer's frame kept the UI lock):
        // no UI code may run, and the frame stays asked for, so that the next
        // tick builds it rather than waiting for the next input.
        MarkUiDirty();
        return;
    }
    frameShowsLiveData.store(0);
    DrawUI();
    if (interfaces.count > 0) {
        if (device.context) {
            GX_SCOPED_DEBUG_GROUP group(&device, "DrawGUI::INTERFACES");
            for (int32_t i = 0; i < interfaces.count; ++i)
                if (interfaces[i]->IsVisible())
                    interfaces[i]->DrawUI();
        } else {
            for (int32_t i = 0; i < interfaces.count; ++i)
                if (interfaces[i]->IsVisible())
                    interfaces[i]->DrawUI();
        }
    }
    DrawHelpWindow(this); // over everything else the frame drew
    if (const GUI_CONTEXT_DATA* uiData = gui.Data(); (uiData && uiData->busy) || gui.InputCatchUpDue())
        MarkUiDirty();
    const uint32_t h = gui.EndFrame();
    uiFrameDueAt = 0;
    if (const GUI_CONTEXT_DATA* uiData = gui.Data(); uiData && uiData->caretBlinkDue >= 0.0f) {
        // Just past the blink, so that the frame then shows it.
        const double seconds = static_cast<double>(uiData->caretBlinkDue) + kCaretFrameLateSeconds;
        uiFrameDueAt = platform::PerformanceCounter() +
                       static_cast<int64_t>(seconds * static_cast<double>(platform::PerformanceFrequency()));
    }
    if (settings.hashCompare) {
        if (h == lastUiDrawHash)
            return;
        lastUiDrawHash = h;
        if (!fromPaint)
            RequestRedraw();
        return;
    }
    RequestRedraw();
}

int32_t GL_WINDOW::RequestRedraw()
{
    uiRedrawWanted = 1;
    if (painting) {
        redrawPending = 1;
        WakeLoop();
        return 1;
    }
    Invalidate();
    return 1;
}

int32_t GENERICVIEWER::RequestRedraw()
{
    return GL_WINDOW::RequestRedraw();
}

//-------------------------------------------------------------------------
// [SECTION] Paint and frame
//-------------------------------------------------------------------------

void GENERICVIEWER::Paint()
{
    if (stateFlags.load() & VIEWER_STATE_IN_PAINT)
        return; // a paint inside a paint only validates the region
    stateFlags.fetch_or(VIEWER_STATE_IN_PAINT);
    DrawGUI(1);
    // Bounds an inactive window to about 10 frames per second; a window's
    // first frame is not held back (its focus may not have come in yet).
    if (renderTime != 0 && !(windowFlags & VIEWER_WINDOW_PAINT_IN_BACKGROUND) && platform::FocusedWindowCount() == 0)
        platform::SleepMs(100);
    if (viewerLockCount.load() != 0 || !device.context) {
        if (renderTime == 0 && device.context) {
            // A window never rendered shows black rather than garbage.
            painting = 1;
            device.gl11.glClearColor(0, 0, 0, 1);
            device.gl11.glClear(GL_COLOR_BUFFER_BIT);
            device.gl11.glClearColor(device.clearColor[0], device.clearColor[1], device.clearColor[2],
                                     device.clearColor[3]);
            platform::SwapWindowBuffers(window);
            painting = 0;
        }
        stateFlags.fetch_and(~VIEWER_STATE_IN_PAINT);
        return;
    }
    painting = 1;
    stateFlags.fetch_or(VIEWER_STATE_RENDERING);
    const int64_t start = platform::PerformanceCounter();
    OnRender();
    glFlush();
    const int64_t end = platform::PerformanceCounter();
    stateFlags.fetch_and(~(VIEWER_STATE_RENDERING | VIEWER_STATE_RENDER_AUX));
    // 0 means "nothing rendered yet": a frame always counts at least one tick.
    const bool firstFrame = renderTime == 0;
    renderTime = end - start > 0 ? end - start : 1;
    platform::SwapWindowBuffers(window);
    painting = 0;
    // The start-up benchmark times the program's start to this line.
    if (firstFrame)
        LogPrintf("%s: first frame shown\n", title.c_str());
    if (redrawPending) {
        redrawPending = 0;
        RequestRedraw();
    }
    stateFlags.fetch_and(~VIEWER_STATE_IN_PAINT);
}

void GENERICVIEWER::OnRender()
{
    // The scene renderer draws the frames of the viewers it made a record for.
    if (const auto onRender = GetRenderHooks().onRender; onRender && scene) {
        onRender(this);
        return;
    }
    BeginFrame();
    // The default framebuffer is cleared whatever the passes: a viewer with
    // the UI pass alone must not show the previous frame's pixels.
    int32_t w = 0, h = 0;
    platform::NativeWindowDrawableSize(window, &w, &h);
    const int32_t rect[4] = {0, 0, w, h};
    device.SetViewport(rect);
    if (keepUiPicture && settings.passFlags == VIEWER_PASS_UI && gui.IsInitialised()) {
        const GLenum previousMode = gui.ResetPolygonMode(&device);
        const bool kept = keptUiPicture.Draw(&device, &gui, w, h, clearColor);
        device.renderState.SetPolygonMode(previousMode);
        if (kept) {
            EndFrame();
            ++frameCounter;
            return;
        }
    }
    device.gl11.glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    device.gl11.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (settings.passFlags & VIEWER_PASS_3D) {
        ClearBuffers();
        Render3D();
    }
    if (settings.passFlags & VIEWER_PASS_2D)
        Render2D();
    if (settings.passFlags & VIEWER_PASS_UI)
        RenderImGUI();
    EndFrame();
    ++frameCounter;
}

void GENERICVIEWER::BeginFrame()
{
    if (const auto beginFrame = GetRenderHooks().beginFrame; beginFrame && scene) {
        beginFrame(this);
        return;
    }
    // Frame rate from the interval between frames, render load from the
    // measured render time (the scene passes' averagers come later).
    static thread_local int64_t lastStart = 0;
    const int64_t now = platform::PerformanceCounter();
    const int64_t freq = platform::PerformanceFrequency();
    if (lastStart && freq > 0 && now > lastStart) {
        frameRate = static_cast<float>(static_cast<double>(freq) / static_cast<double>(now - lastStart));
        renderLoad = static_cast<float>(static_cast<double>(renderTime) / static_cast<double>(freq));
    }
    lastStart = now;
    if (settings.fpsTitle)
        UpdateTitle();
    for (int32_t i = 0; i < interfaces.count; ++i)
        interfaces[i]->BeginFrame();
}

void GENERICVIEWER::EndFrame()
{
    for (int32_t i = interfaces.count - 1; i >= 0; --i)
        interfaces[i]->EndFrame();
    GX_SCRATCH_ARENA().SetUsed(0);
}

void GENERICVIEWER::ClearBuffers()
{
    if (const auto clear = GetRenderHooks().clear; clear && scene)
        clear(this);
}

void GENERICVIEWER::Render3D()
{
    if (const auto render3D = GetRenderHooks().render3D; render3D && scene) {
        render3D(this);
        return;
    }
    Draw3DUnlighted();
    Draw3DLighted(0);
    Draw3DTransparentUnlighted();
    Draw3DPost();
}

void GENERICVIEWER::RenderCastShadow()
{
    if (const auto cast = GetRenderHooks().renderCastShadow; cast && scene)
        cast(this);
}

int32_t GENERICVIEWER::ComputeShadowMatrix()
{
    if (const auto compute = GetRenderHooks().computeShadowMatrix; compute && scene)
        return compute(this);
    return 0;
}

void GENERICVIEWER::Render2D()
{
    if (const auto render2D = GetRenderHooks().render2D; render2D && scene) {
        render2D(this);
        return;
    }
    const float aspect = device.viewport[3] > 0 ? static_cast<float>(device.viewport[2]) / device.viewport[3] : 1.0f;
    Draw2D(aspect);
    Draw2DOverlay();
}

void GENERICVIEWER::RenderImGUI()
{
    if (!gui.IsInitialised()) {
        if (!gui.HasContext())
            gui.CreateContext();
        gui.Setup(nullptr, &device);
        if (!gui.IsInitialised())
            return;
        OnGuiInitialised();
    }
    const GLenum previousMode = gui.ResetPolygonMode(&device);
    gui.DrawFrame(&device);
    device.renderState.SetPolygonMode(previousMode);
}
