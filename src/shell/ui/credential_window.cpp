// The credential window: a 320 x 200 window "Login/Password" drawn with the
// UI library on its own thread, its edits, "Save" box and "OK" button, and
// the HTTP credential prompt built on it.
//
// Index of this file:
// [SECTION] Hook
// [SECTION] Window thread
// [SECTION] Prompt
#include "shell/ui/credential_window.h"

#include "core/http/http_auth.h"
#include "core/http/http_request.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/window_events.h"
#include "shell/gl/gx_device.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

//-------------------------------------------------------------------------
// [SECTION] Hook
//-------------------------------------------------------------------------

namespace {

// Asks the user for a login and password on a separate thread and hands them to the waiting
// caller. CredentialWindowPrompt calls ShowCredentialWindow, which starts CredentialWindowMain on
// a shared state record and waits for it. That thread makes its own window, GL device and UI
// context, then alternates between taking events and drawing a frame until OK, a close or the
// time-out. The answer is written before the result flag, and the caller reads it once the thread
// has ended with the flag at 1. A test hook, when set, answers before any thread is started.
std::atomic<CREDENTIAL_WINDOW_TEST_HOOK> g_credentialTestHook{nullptr};

// Room for 200 Windows-1252 characters in UTF-8 (up to 3 bytes each).
constexpr int32_t kUiFieldSize = 601;

} // namespace

void SetCredentialWindowTestHook(CREDENTIAL_WINDOW_TEST_HOOK hook)
{
    // Takes effect at the next ShowCredentialWindow; a call already waiting for its window goes on
    // unchanged.
    g_credentialTestHook.store(hook);
}

//-------------------------------------------------------------------------
// [SECTION] Window thread
//-------------------------------------------------------------------------

namespace {

// Shared by the caller and the window thread: a caller that stops waiting
// leaves it to the thread.
struct CREDENTIAL_WINDOW {
    CREDENTIAL_ANSWER answer{};
    uint32_t timeoutMs = 0;
    std::atomic<int32_t> result{0};
};
using WINDOW_REF = std::shared_ptr<CREDENTIAL_WINDOW>;

// The code points of a UTF-8 text (malformed bytes are skipped).
template <typename F>
void ForEachCodePoint(const char* text, F take)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        // The lead byte gives the number of continuation bytes. A stray continuation byte, or 0xF8
        // and above, gives -1 and is stepped over.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
        // bytes. For C3 A9, 0xC3 becomes 3, and (3 << 6) | 0x29 gives 0xE9.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The terminating zero fails this test too, so a sequence cut short cannot carry p
            // past the end of the text. p stays on the offending byte, which is then tried as a
            // new lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok)
            take(c);
    }
}

// One frame: the two edits, the box and the button. True when OK was pressed.
bool DrawFrame(char* login, char* password, bool* save, bool* focusFirst)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // The backend saves the UI's window settings at Shutdown; NoSavedSettings keeps this window
    // out of that file. The window covers the whole viewport, so it has no position worth keeping.
    ImGui::Begin("##credentials", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorPos(ImVec2(10, 10));
    ImGui::TextUnformatted("Login :");
    ImGui::SetCursorPos(ImVec2(90, 10));
    ImGui::SetNextItemWidth(200);
    // Asked for in the first frame only; repeating it would pull the focus back from the password
    // edit.
    if (*focusFirst) {
        ImGui::SetKeyboardFocusHere();   // the login edit has the focus first
        *focusFirst = false;
    }
    ImGui::InputText("##login", login, kUiFieldSize);
    ImGui::SetCursorPos(ImVec2(10, 35));
    ImGui::TextUnformatted("Password :");
    ImGui::SetCursorPos(ImVec2(90, 35));
    ImGui::SetNextItemWidth(200);
    ImGui::InputText("##password", password, kUiFieldSize, ImGuiInputTextFlags_Password);
    ImGui::SetCursorPos(ImVec2(10, 70));
    ImGui::Checkbox("Save", save);
    ImGui::SetCursorPos(ImVec2(130, 100));
    bool ok = ImGui::Button("OK", ImVec2(60, 25));
    ImGui::End();
    return ok;
}

// Typed text leaves the UI as Windows-1252, cut to 199 characters.
void CopyOut(const char* utf8, char* output)
{
    char ansi[kUiFieldSize];
    AnsiFromUiText(utf8, ansi, sizeof(ansi));
    // At most 199 bytes are copied, so the terminator lands at index 199 at the latest and output
    // needs room for 200, the size of the answer's fields.
    size_t length = strnlen(ansi, 199);
    std::memcpy(output, ansi, length);
    output[length] = 0;
}

uint32_t CredentialWindowMain(void* argument)
{
    // The thread owns the heap-allocated reference it was handed. Freeing it on each return path
    // lets go of the shared state, which lives on while the caller still holds its own reference.
    std::unique_ptr<WINDOW_REF> ref(static_cast<WINDOW_REF*>(argument));
    CREDENTIAL_WINDOW& state = **ref;
    platform::SetCurrentThreadName("Credential Window");
    platform::WINDOW_DESC desc;
    desc.title = "Login/Password";
    desc.x = platform::WINDOW_POS_CENTERED;
    desc.y = platform::WINDOW_POS_CENTERED;
    desc.width = 320;
    desc.height = 200;
    desc.flags = platform::WINDOW_ALWAYS_ON_TOP;
    desc.pixelFormat.depthBits = 0;
    desc.pixelFormat.stencilBits = 0;
    platform::NATIVE_WINDOW* window = platform::CreateNativeWindow(desc);
    if (!window) {
        LogPrintf("Credential Window: the window could not be made\n");
        return 0;
    }
    auto device = std::make_unique<GX_DEVICE>();
    GUI gui;
    device->CreateContextOnWindow(window, GX_PF_DOUBLE_BUFFER, false, false);
    // Setup runs only when both contexts exist; the null argument makes it use the context just
    // created. CreateContext can also fail because another thread holds the UI context lock too
    // long, and the check below covers that case.
    if (device->context && gui.CreateContext())
        gui.Setup(nullptr, device.get());
    if (!device->context || !gui.IsInitialised()) {
        LogPrintf("Credential Window: no drawing context\n");
        gui.Shutdown();
        if (device->context)
            device->DeleteContext(device->context);
        platform::DestroyNativeWindow(window);
        return 0;
    }
    platform::ShowNativeWindow(window, true);

    char login[kUiFieldSize] = "";
    char password[kUiFieldSize] = "";
    bool save = false;
    bool focusFirst = true;
    INPUT_STATE_t input;
    input.Clear();
    const int64_t frequency = platform::PerformanceFrequency();
    const int64_t start = platform::PerformanceCounter();
    bool done = false;
    while (!done) {
        // Counter ticks become milliseconds: 25,000,000 ticks at 10,000,000 per second give 2500.
        // A frequency of 0 is replaced by 1 to avoid dividing by zero.
        const int64_t elapsedMs = (platform::PerformanceCounter() - start) * 1000 / (frequency > 0 ? frequency : 1);
        if (elapsedMs >= static_cast<int64_t>(state.timeoutMs))
            break;
        platform::WINDOW_EVENT event;
        while (!done && platform::WaitWindowEvent(window, &event, 16)) {
            platform::INPUT_EVENT in;
            if (platform::TranslateWindowEvent(event, &in)) {
                switch (in.kind) {
                case platform::INPUT_CLOSE:
                    done = true;   // closing the window gives no credentials
                    break;
                case platform::INPUT_TEXT:
                    // AddInputCharacter ignores characters that Windows-1252 lacks, so the edits
                    // hold text that CopyOut can convert.
                    ForEachCodePoint(in.text, [&gui](uint32_t c) { gui.AddInputCharacter(c); });
                    break;
                case platform::INPUT_KEY_DOWN:
                case platform::INPUT_KEY_UP:
                    gui.SetKeyDown(in.virtualKey, in.kind == platform::INPUT_KEY_DOWN);
                    if (in.kind == platform::INPUT_KEY_DOWN && in.virtualKey == 0x1B)
                        done = true;   // Esc closes as the close box does
                    break;
                case platform::INPUT_MOUSE_MOVE:
                    input.previousX = input.x;
                    input.previousY = input.y;
                    input.x = in.x;
                    input.y = in.y;
                    break;
                case platform::INPUT_BUTTON_DOWN:
                case platform::INPUT_BUTTON_UP:
                    input.x = in.x;
                    input.y = in.y;
                    // Buttons are kept as a bit mask, button 1 being bit value 2. The backend
                    // reads the low five bits, hence the range check.
                    if (in.button >= 0 && in.button < 5) {
                        if (in.kind == platform::INPUT_BUTTON_DOWN)
                            input.buttons |= 1u << in.button;
                        else
                            input.buttons &= ~(1u << in.button);
                    }
                    break;
                default:
                    break;
                }
            }
            platform::ReleaseWindowEvent(event);
            // Several events are drawn in one frame, but a press and its
            // release must reach the UI in two.
            if (in.kind == platform::INPUT_BUTTON_DOWN || in.kind == platform::INPUT_BUTTON_UP)
                break;
        }
        if (done)
            break;
        int32_t w = 0, h = 0;
        platform::NativeWindowDrawableSize(window, &w, &h);
        // A window without a drawable area falls back to the requested size, so the frame and the
        // viewport get positive dimensions.
        if (w <= 0 || h <= 0) {
            w = desc.width;
            h = desc.height;
        }
        // True means the UI context lock is held until EndFrame, so nothing may leave the loop
        // between the two calls. On false the loop starts again, which also checks the time-out
        // again.
        if (!gui.NewFrame(input, w, h, nullptr))
            continue;
        bool ok = DrawFrame(login, password, &save, &focusFirst);
        gui.EndFrame();
        const int32_t rect[4] = {0, 0, w, h};
        device->SetViewport(rect);
        const ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
        device->gl11.glClearColor(background.x, background.y, background.z, 1.0f);
        device->gl11.glClear(GL_COLOR_BUFFER_BIT);
        gui.Draw(device.get());
        platform::SwapWindowBuffers(window);
        if (ok) {
            CopyOut(login, state.answer.login);
            CopyOut(password, state.answer.password);
            state.answer.save = save ? 1 : 0;
            // Set after the answer's fields: a result of 1 tells the caller that they are
            // complete.
            state.result = 1;
            done = true;
        }
    }
    std::memset(password, 0, sizeof(password));
    // Taken down in reverse order of creation: the UI, then the GL context, then the window it was
    // made on.
    gui.Shutdown();
    device->DeleteContext(device->context);
    platform::DestroyNativeWindow(window);
    return 0;
}

} // namespace

int32_t ShowCredentialWindow(CREDENTIAL_ANSWER* answer, uint32_t timeoutMs)
{
    if (!answer)
        return 0;
    // Cleared before anything can fail, so a result of 0 from a failed or closed window leaves an
    // empty answer.
    std::memset(answer, 0, sizeof(*answer));
    if (CREDENTIAL_WINDOW_TEST_HOOK hook = g_credentialTestHook.load())
        return hook(answer);
    auto state = std::make_shared<CREDENTIAL_WINDOW>();
    state->timeoutMs = timeoutMs ? timeoutMs : CREDENTIAL_WINDOW_TIMEOUT_MS;
    // A second reference, for the thread. If the caller stops waiting, the record remains valid
    // until the thread drops it.
    WINDOW_REF* handed = new WINDOW_REF(state);
    platform::THREAD* thread = platform::CreateThread(CredentialWindowMain, handed);
    if (!thread) {
        // No thread took the reference over, so it is freed here; after a successful start it must
        // not be touched.
        delete handed;
        return 0;
    }
    // The thread ends at the latest with its time-out; the margin covers
    // making and destroying its window.
    bool ended = platform::WaitThread(thread, state->timeoutMs + 10000);
    platform::Release(thread);
    // The thread may still be running and writing to the state, so the answer is not read.
    if (!ended) {
        LogPrintf("Credential Window: the window did not end in time\n");
        return 0;
    }
    if (state->result.load() != 1)
        return 0;
    *answer = state->answer;
    std::memset(state->answer.password, 0, sizeof(state->answer.password));
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Prompt
//-------------------------------------------------------------------------

int CredentialWindowPrompt(HTTP_REQUEST* request)
{
    CREDENTIAL_ANSWER answer;
    int32_t given = ShowCredentialWindow(&answer, CREDENTIAL_WINDOW_TIMEOUT_MS);
    if (given == 1) {
        // Copied before SaveProxyConfig, so the request already holds the new login and password
        // when it is saved. snprintf cuts text that is longer than the request's fields and still
        // terminates it.
        std::snprintf(request->login, sizeof(request->login), "%s", answer.login);
        std::snprintf(request->password, sizeof(request->password), "%s", answer.password);
        if (answer.save)
            request->SaveProxyConfig();
    }
    std::memset(answer.password, 0, sizeof(answer.password));
    return given == 1 ? 1 : 0;
}

void InstallCredentialWindow()
{
    SetHttpCredentialPrompt(CredentialWindowPrompt);
}
