// The UI backend (GUI): connects one Dear ImGui context to one viewer window.
// It makes the context and its GPU resources on the viewer's thread, feeds the
// context with time, display size, mouse and keyboard at the start of each UI
// frame, and draws the context's draw lists with OpenGL through the viewer's
// device and the thread's GuiShader. It also carries the two signals with
// which the viewer paints only on change: the frame's draw hash and the busy
// flag (the UI animates without input).
//
// Every GENERICVIEWER embeds one GUI; all of it runs on that viewer's thread.
// The library keeps its current context in one process-wide pointer, so the
// backend binds its context under a process-wide lock for every operation
// that needs it (a whole UI frame, from NewFrame to EndFrame, holds it).
//
// Text: the program's text is Windows-1252 and the library's UTF-8; UiText
// converts where text enters the UI, AnsiFromUiText where typed text leaves it.
//
// Index of this file:
// [SECTION] Context additions
// [SECTION] GUI
// [SECTION] Panel helpers
// [SECTION] Text at the UI boundary
#pragma once

#include "shell/ui/ui_theme.h"
#include "shell/viewer/input_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImDrawData;
struct ImFont;
struct ImGuiContext;
struct GX_DEVICE;
typedef unsigned int GLenum;

//-------------------------------------------------------------------------
// [SECTION] Context additions
//-------------------------------------------------------------------------

// What the program keeps with each UI context made by the backend (the
// library's io.UserData points at it).
struct GUI_CONTEXT_DATA {
    uint32_t drawHash = 0;          // of the last ended frame (0 while a frame is being built)
    int32_t busy = 0;               // window-switching overlay open or fading
    // Seconds from the last ended frame until the caret of the active text
    // field next shows or hides; -1 when no caret blinks. A frame at that
    // time is all the caret needs (two or so a second).
    float caretBlinkDue = -1.0f;
    int32_t capsLock = 0;           // lock-key toggles of the current input
    int32_t numLock = 0;
    int32_t scrollLock = 0;
    int32_t displaySizeChanged = 0; // 1 when the display size differs from the previous frame's
    float previousDisplaySize[2] = {-1.0f, -1.0f};
    GUI_STYLE_EXTRA style;
};

// The additions of ctx (of the current context when null); null when ctx was
// not made by the backend.
GUI_CONTEXT_DATA* GetGuiContextData(ImGuiContext* ctx = nullptr);
// The window settings file read when a context is made and written when it
// is saved: null for "imgui.ini" beside the executable, "" for none. Tests
// that run side by side give each process its own (or none), so that no
// window starts where another process left it.
void SetWindowSettingsPath(const char* path);

//-------------------------------------------------------------------------
// [SECTION] GUI
//-------------------------------------------------------------------------

// Time steps below this are raised to it: the library refuses a step of 0.
constexpr float GUI_MIN_TIME_STEP = 1e-6f;
// Texture id of a draw command that keeps the texture bound on unit 0.
constexpr intptr_t GUI_NO_TEXTURE = -1;

struct GUI {
    GUI() = default;
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;
    ~GUI() { Shutdown(); }

    // Fields, in the order of the record.
    int32_t initialised = 0;          // set by SetupStyle; while 0 no UI frame is drawn
    ImGuiContext* context = nullptr;  // owned; made on first use, destroyed by Shutdown
    uint32_t vertexBuffer = 0;        // GL names made at the first draw
    uint32_t indexBuffer = 0;
    int32_t vertexArray = -1;         // -1 until the first draw
    // Backend state the record needs on this platform.
    int64_t previousCounter = 0;      // performance counter of the last NewFrame; 0 before the first
    int32_t inFrame = 0;              // between NewFrame and EndFrame (the context lock is held)
    int32_t frameEnded = 0;           // drawData belongs to an ended frame
    ImDrawData* drawData = nullptr;
    int32_t drawCount = 0;            // frames drawn with at least one draw list (tests read it)
    int32_t fontUploadPending = 0;    // the atlas was rebuilt after a font was added: upload at the next draw
    // Input that came and went between two frames. The library reads the
    // down flags once per frame, so a press released before the next frame
    // would never be seen: the press is shown for one frame, its release at
    // the frame after, and that frame is asked for (InputCatchUpDue).
    uint32_t keysPressedSinceFrame[8] = {}; // 256 key bits: pressed since the last frame began
    uint32_t keysReleaseDeferred[8] = {};   // released after a press no frame saw: let go at the frame after next
    uint32_t keysReleaseNextFrame[8] = {};  // held down for the frame just begun: let go at the next
    uint32_t keysPressedShownByFrame[8] = {}; // the presses the frame just begun is the first to show
    int32_t popupsToClose = 0;              // innermost popups Escape closes at the next frame
    // Mouse button changes not shown yet, oldest first: the buttons held
    // after the change (bits 0-4) and where the pointer was then
    // (INPUT_POSITION_UNKNOWN: wherever it is at the frame). Each frame shows
    // one, where it happened, so that a press and a release, or two clicks,
    // between two frames are each seen by a frame of their own: the library
    // sees a button change only as a difference between two frames.
    struct BUTTON_CHANGE {
        uint32_t buttons;
        int32_t x, y;
    };
    static constexpr int32_t kButtonChangesMost = 32;
    BUTTON_CHANGE buttonChanges[kButtonChangesMost] = {};
    int32_t buttonChangeCount = 0;
    uint32_t buttonsShown = 0;              // the buttons the last frame showed held
    // The library's mouse history as the frame just begun found it, and the
    // button change that frame showed: a frame that drew nothing gives them
    // back (NoteWindowsNotDrawn).
    struct MOUSE_HISTORY {
        bool down[5];
        float downDuration[5];
        double clickedTime[5];
        float clickedPos[5][2];
        uint16_t clickedLastCount[5];
        float dragMaxAbs[5][2];
        float dragMaxSqr[5];
    };
    MOUSE_HISTORY mouseBeforeFrame = {};
    BUTTON_CHANGE changeShown = {};         // the queued change the frame just begun showed
    int32_t changeShownQueued = 0;          // it showed one (else the buttons as they are)
    uint32_t buttonsBeforeFrame = 0;        // buttonsShown as the frame just begun found it
    int32_t windowsMissing = 0;             // the last frame did not draw all its windows
    bool AnyKeyPressedSinceFrame() const;
    // The frame just begun holds a key, a button or a modifier down.
    bool HoldsAnything() const;
    // The frame just begun could not show its keys to the panels that read
    // them (one gave up waiting for a lock): the keys it was the first to
    // show down, and the short taps it held, are shown again by the next
    // frame, so that a chord tapped inside one frame is not lost.
    void ShowKeysAgainNextFrame();
    // The frame just begun did not draw all of its windows (a panel gave up
    // waiting for a lock). The library looks for the window under a press
    // among the windows the last frame drew, so a press shown by the next
    // frame would go to no widget: the next frame shows the pointer where the
    // next button change happens but not the change, which the frame after
    // shows. wholeFrame: nothing was drawn at all, so no widget saw the
    // button change this frame showed either: it is shown again.
    void NoteWindowsNotDrawn(bool wholeFrame);
    std::vector<uint32_t> charactersAgain; // typed characters a skipped frame hands to the next
    // Typing a frame cannot show in the order it came, held for the frames
    // after it, oldest first. A frame hands its text fields all of its
    // characters before any of its keys, acts on one editing key, and sees a
    // key pressed twice as one press: a character after an editing key, an
    // editing key after a character or after another editing key, and a key
    // pressed again before a frame showed it up, wait for the next frame with
    // what typed after them depends on their order (a key pressed again
    // holds the keys after it, not the characters). Plain typing still goes
    // in one frame.
    struct TYPED {
        uint32_t code;   // a virtual key, or a character
        int32_t kind;    // TYPED_KEY_DOWN, TYPED_KEY_UP, TYPED_CHARACTER
        bool editing;    // the press of an editing key (KeyEditsText when it came)
    };
    enum { TYPED_KEY_DOWN, TYPED_KEY_UP, TYPED_CHARACTER };
    static constexpr int32_t kTypedHeldMost = 1024;
    TYPED typedHeld[kTypedHeldMost] = {};
    int32_t typedHeldCount = 0;
    int32_t nextFrameCharacters = 0;        // the next frame shows typed characters
    int32_t nextFrameEditingKey = 0;        // the next frame shows an editing key's press
    uint64_t typedForcedIn = 0;             // held typing let in out of order for want of room
    // The press of virtualKey acts on a text field's text or caret (Ctrl
    // held for the letters' shortcuts).
    bool KeyEditsText(uint32_t virtualKey) const;
    // The press of virtualKey cannot go in the next frame behind what it already shows.
    bool PressWaitsForNextFrame(uint32_t virtualKey) const;
    void ApplyKey(uint32_t virtualKey, bool down);
    void HoldTyped(const TYPED& typed);
    bool KeyChangesHeld() const;
    // A held character (or editing key's press: what a character must not overtake).
    bool CharactersHeld(bool orEditingKeys) const;
    // At a frame's end: the held typing that now can go in the next frame does.
    void ReleaseHeldTyping();
    // The frame being built shows new input (a button going down or up, a key
    // pressed, a character typed): a panel that would skip it (a busy lock)
    // waits longer rather than lose that input.
    bool FrameShowsNewInput() const;
    // The frame being built shows no input (a press, a character, the
    // wheel), holds nothing down (keys, buttons, modifiers) and releases
    // nothing, and no frame did for quietMs before it: nothing the user did
    // can act in it, also through a panel that acts a frame or two after a
    // click. A panel that only reads in such a frame may tell its data so.
    bool FrameLeftAloneFor(int64_t quietMs) const;
    int64_t lastHandCounter = 0;            // the start of the last frame that showed input, a hold or its release
    bool heldAtLastFrame = false;           // the last frame began with something held down
    int32_t inputCatchUp = 0;               // the last frame showed input already over: one more is due
    uint32_t activeIdAtFrameStart = 0;      // the library's active widget when the frame's body began

    // Makes the context (the library's creation and initialisation, then the
    // theme) when there is none; false when it could not be made.
    bool CreateContext();
    bool HasContext() const { return context != nullptr; }
    int IsInitialised() const { return initialised; }

    // The render pass's set-up: forwards to SetupStyle (with the own context
    // when ctx is null). device may be null (no GL: the font atlas is built but
    // not uploaded), for frames drawn only to be hashed.
    void Setup(ImGuiContext* ctx, GX_DEVICE* device);
    void SetupStyle(ImGuiContext* ctx, GX_DEVICE* device);
    void Init(GX_DEVICE* device);
    void UploadFontTexture(GX_DEVICE* device);

    // Starts a UI frame: time step, input, the library's new frame. heldKeys
    // (256 bits, may be null) tells which keys are still held, in place of the
    // system's key state: a key the library holds down but heldKeys does not
    // is released. Pen mode takes the queued button states out of input.
    // False when no frame was started (no context, not initialised, or the
    // context lock could not be had): the caller must not draw UI then.
    bool NewFrame(INPUT_STATE_t& input, int32_t width, int32_t height, const uint32_t* heldKeys = nullptr);
    void UpdateInput(INPUT_STATE_t& input, int32_t width, int32_t height, const uint32_t* heldKeys);
    // Ends the frame (the library's render step) and returns its draw hash; 0
    // when no frame was started.
    uint32_t EndFrame();

    // Polygon mode of both faces to GL_FILL through the device's cache;
    // returns the previous mode.
    GLenum ResetPolygonMode(GX_DEVICE* device);
    void DrawFrame(GX_DEVICE* device) { Draw(device); }
    // Draws the draw data of the last ended frame; nothing without draw lists.
    // With limit (a scissor box: x, y from the bottom edge, width, height),
    // only inside it.
    void Draw(GX_DEVICE* device, const int32_t* limit = nullptr);
    // The draw data of the last ended frame; null when there is none.
    const ImDrawData* FrameDrawData() const { return frameEnded ? drawData : nullptr; }

    // The library's shut-down and destruction of the context. GL names are
    // left to the context that owns them (released with it).
    void Shutdown();

    // --- Input routing (the window procedure) ---
    // Ctrl, Shift, Alt and the three lock keys from INPUT_MOD_* bits.
    void SetModifiers(uint32_t inputModifiers);
    // The library's down flag of a virtual key (0-255). A key pressed and
    // released before the next frame stays down for that frame.
    void SetKeyDown(uint32_t virtualKey, bool down);
    // Mouse buttons (bits 0-4) that went down: a button pressed and released
    // before the next frame is down for that frame.
    void NoteButtonsPressed(uint32_t buttons)
    {
        NoteButtonsPressedAt(buttons, INPUT_POSITION_UNKNOWN, INPUT_POSITION_UNKNOWN);
    }
    // The same with where the pointer was (window coordinates): the frame
    // that shows the press shows the pointer there.
    void NoteButtonsPressedAt(uint32_t buttons, int32_t x, int32_t y);
    // Mouse buttons that went up at x, y: the frame that shows the release
    // shows the pointer there, and not before a frame showed them down.
    void NoteButtonsReleasedAt(uint32_t buttons, int32_t x, int32_t y);
    // The buttons held once every change in the queue is shown; a change to
    // other buttons joins the queue.
    uint32_t ButtonsAfterQueuedChanges() const;
    void QueueButtonChange(uint32_t buttons, int32_t x, int32_t y);
    // The last frame showed a button change while more are to be shown, or a
    // press whose release is still to be shown, or its widgets took or let
    // go of the input: the caller builds another frame soon (it may have no
    // other reason to).
    bool InputCatchUpDue() const { return inputCatchUp != 0; }
    bool IsKeyDown(uint32_t virtualKey) const;
    // A typed character (code point). Characters that Windows-1252 cannot
    // hold are dropped: typed text goes back into the program's text.
    void AddInputCharacter(uint32_t character);
    // Into the next frame's characters (or those waiting for the lock).
    void QueueCharacter(uint32_t character);
    // The library's capture flags of the last frame. The keyboard's follows
    // the library's rule on what the frame's end left, not on what it began
    // with: a widget that let go of the input during the frame (a button
    // released, a window no longer dragged) no longer takes the keys that
    // arrive before the next frame, and one that took it does.
    bool WantsKeyboard() const;
    bool WantsMouse() const;
    // Escape: when a menu, a combo or a popup (not a modal window) is open
    // that no earlier Escape is already closing, the innermost of them is
    // closed at the next frame and true is returned; false leaves Escape to
    // the window.
    bool CloseInnermostPopup();
    // The wheel value of the next frame (each call replaces it).
    void SetWheel(float value);
    // The cursor the UI asks for (ImGuiMouseCursor_: -1 none, 0 arrow ...).
    int32_t RequestedCursor() const;
    // This context's additions (null without a context).
    GUI_CONTEXT_DATA* Data() const { return GetGuiContextData(context); }
};

//-------------------------------------------------------------------------
// [SECTION] Panel helpers
//-------------------------------------------------------------------------

// Content size of the current window (what its contents took in the
// previous frame).
void GetWindowSizeOf(ImGuiContext* ctx, float* width, float* height);

// Lays the next window out as a full-height column at (*x, text line height)
// of width share x display width, cut to the display's right edge and to
// maximum; *x advances by the width, which is returned.
float SplitWidth(ImGuiContext* ctx, float* x, float share, float maximum);

struct GUI_PNG_TEXTURE {
    int32_t texture;
    int32_t width;
    int32_t height;
};
// Decodes a PNG held in memory into a texture. The result lives in one
// process-wide record that every call overwrites; texture 0 on failure.
const GUI_PNG_TEXTURE& LoadPngTexture(GX_DEVICE* device, const void* data, size_t length);

// Ends an indentation with the library's unindent by the style's indent
// spacing when the scope ends.
class SCOPED_INDENT {
public:
    SCOPED_INDENT() = default;
    ~SCOPED_INDENT();
    SCOPED_INDENT(const SCOPED_INDENT&) = delete;
    SCOPED_INDENT& operator=(const SCOPED_INDENT&) = delete;
};

//-------------------------------------------------------------------------
// [SECTION] Text at the UI boundary
//-------------------------------------------------------------------------

// Windows-1252 text as UTF-8 for the library, in a scratch buffer of the
// calling thread: four buffers take turns, so a result stays valid through
// the next three calls on the thread. ASCII text comes back as it is (no
// copy). Null gives "".
const char* UiText(const char* ansi);
// UTF-8 typed into the UI back to Windows-1252, into output (size bytes,
// always NUL-terminated when size > 0); returns the length written.
int32_t AnsiFromUiText(const char* utf8, char* output, int32_t size);
