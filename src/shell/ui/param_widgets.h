// Parameter-block widgets: the program's own button, check box, radio button,
// labelled separator, menu item and slider, each drawn from a plain record of
// parameters (colours, explicit IDs, tooltips, disabled states, bevelled look)
// with the UI library's item, ID, hover and render routines.
//
// Widgets are immediate-mode: the caller fills a block every frame and hands it
// over with the UI context (null: the current one). Every widget returns 0 at
// once when the current window skips its items (collapsed or clipped). IDs are
// hashed like the library's, from the ID text when given, else from the label;
// the label's part after "##" is hidden.
//
// Texts given to the widgets (labels, tooltips, second texts, shortcuts) are
// Windows-1252 and are converted to UTF-8 for display; IDs are hashed from
// the bytes as given.
//
// Index of this file:
// [SECTION] Colours and flags
// [SECTION] Button
// [SECTION] Check box
// [SECTION] Radio button
// [SECTION] Menu item
// [SECTION] Slider
// [SECTION] Separator
#pragma once

#include "imgui.h"
#include "shell/ui/ui_theme.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Colours and flags
//-------------------------------------------------------------------------

// Button flags: the program's own flag word. Bits 0-13 keep the numbering of
// the UI library release the panels were written against and are translated
// to the current library's values inside the widget (the current library
// moved them; its bit 15, for instance, is the text-baseline flag).
enum BUTTON_FLAGS : uint32_t {
    BUTTON_REPEAT = 0x1,
    BUTTON_PRESSED_ON_CLICK_RELEASE = 0x2,
    BUTTON_PRESSED_ON_CLICK = 0x4,
    BUTTON_PRESSED_ON_RELEASE = 0x8,
    BUTTON_PRESSED_ON_DOUBLE_CLICK = 0x10,
    BUTTON_FLATTEN_CHILDREN = 0x20,
    BUTTON_ALLOW_OVERLAP = 0x40,
    BUTTON_DONT_CLOSE_POPUPS = 0x80,
    BUTTON_DISABLED = 0x100,
    BUTTON_ALIGN_TEXT_BASELINE = 0x200,
    BUTTON_NO_KEY_MODIFIERS = 0x400,
    BUTTON_NO_HOLDING_ACTIVE_ID = 0x800,
    BUTTON_PRESSED_ON_DRAG_DROP_HOLD = 0x1000,
    BUTTON_NO_NAV_FOCUS = 0x2000,
    BUTTON_BEVEL = 0x8000,     // bevelled frame, 1 px more padding on each side
    BUTTON_HELD_LOOK = 0x10000 // always drawn as held (toggle-on look)
};

// The two bevel colours: light on the top-left, dark on the bottom-right;
// they swap while the widget is held.
constexpr uint32_t kBevelLight = 0x4DFFFFFFu;
constexpr uint32_t kBevelDark = 0x4D000000u;

// Frame of a disabled check box or radio button, and mark of a disabled
// check box.
constexpr uint32_t kDisabledFrameColour = 0xFF1A1A1Au;
constexpr uint32_t kDisabledMarkColour = 0xFF333333u;

//-------------------------------------------------------------------------
// [SECTION] Button
//-------------------------------------------------------------------------

struct BUTTON_DESC_t {
    const char* label = nullptr;
    // Per axis: above 0 the size, 0 fits the label, below 0 the available
    // width or height reduced by it.
    ImVec2 size = ImVec2(0.0f, 0.0f);
    const char* idText = nullptr; // when given, the ID is hashed from it
    uint32_t flags = 0;           // BUTTON_FLAGS
    const char* tooltip = nullptr;
    uint32_t textColour = COLOR_NONE;
    int32_t hasTextColour = 0;
    uint32_t buttonColour = COLOR_NONE; // hovered and active are derived from it
    int32_t hasButtonColour = 0;
    int32_t alignToBaseline = 0; // align to the line's text baseline, no vertical frame padding
};

// The panels' usual button: bevelled, pressed on click-release, no colours.
bool DrawButton(ImGuiContext* ctx, const char* label, ImVec2 size = ImVec2(0.0f, 0.0f), const char* tooltip = nullptr,
                const char* idText = nullptr);

bool ButtonFromDesc(ImGuiContext* ctx, const BUTTON_DESC_t& desc);

//-------------------------------------------------------------------------
// [SECTION] Check box
//-------------------------------------------------------------------------

enum CHECKBOX_FLAGS : uint32_t {
    CHECKBOX_ENABLED_TEXT_COLOUR = 0x1,
    CHECKBOX_DISABLED_TEXT_COLOUR = 0x2,
    CHECKBOX_TOOLTIP_TEXT_COLOUR = 0x4,
    CHECKBOX_DISABLED_FRAME_COLOUR = 0x8,
    CHECKBOX_ENABLED_FRAME_COLOUR = 0x10,
    CHECKBOX_CHECK_MARK_COLOUR = 0x20,
    CHECKBOX_KEEP_POPUP_OPEN = 0x40,
    CHECKBOX_HOVERED_FRAME_COLOUR = 0x80,
    CHECKBOX_ACTIVE_FRAME_COLOUR = 0x100,
    CHECKBOX_BORDER_COLOUR = 0x200,
    CHECKBOX_FRAME_BORDER = 0x400,
    CHECKBOX_ROW_MODE = 0x800,
    CHECKBOX_DISABLED = 0x1000,
    CHECKBOX_INIT_CLEARED = 0x1FFF // the bits Init clears; higher ones are kept
};

struct CHECKBOX_DESC_t {
    const char* label = nullptr;
    const char* idText = nullptr;
    const char* secondText = nullptr; // drawn at the right end of the line
    const char* tooltip = nullptr;
    int32_t* value = nullptr; // toggled 0 <-> 1 on a press
    float scale = 1.0f;       // box width = scale x box height when no width is given
    int32_t explicitId = 0;   // the ID is the value pointer's address
    uint32_t enabledTextColour = COLOR_NONE;
    uint32_t disabledTextColour = COLOR_NONE;
    uint32_t tooltipTextColour = COLOR_NONE;
    uint32_t enabledFrameColour = COLOR_NONE;
    uint32_t checkMarkColour = COLOR_NONE;
    uint32_t disabledFrameColour = COLOR_NONE;
    int32_t keepPopupOpen = 0; // read with CHECKBOX_KEEP_POPUP_OPEN only
    float boxWidth = -1.0f;    // -1: from the scale
    float boxHeight = -1.0f;   // -1: the label text's height
    const uint32_t* hoveredFrameColour = nullptr;
    uint32_t activeFrameColour = COLOR_NONE;
    uint32_t borderColour = COLOR_NONE;
    uint32_t flags = 0; // CHECKBOX_FLAGS

    // Every field back to its default; flag bits 0-12 cleared, the others kept.
    void Init();
};

// A check box from Init with the label, ID text, value and scale, the style's
// keep-popup-open value, row mode and the disabled flag when not enabled.
bool CheckboxEx(ImGuiContext* ctx, const char* label, const char* idText, int32_t* value, int enabled = 1,
                float scale = 1.0f, int rowMode = 0);

bool CheckboxFromDesc(ImGuiContext* ctx, const CHECKBOX_DESC_t& desc);

//-------------------------------------------------------------------------
// [SECTION] Radio button
//-------------------------------------------------------------------------

struct RADIO_DESC_t {
    const char* label = nullptr;
    const char* idText = nullptr;
    const char* secondText = nullptr;
    int32_t active = 0;                  // selected when no value pointer is given
    int32_t* currentValue = nullptr;     // selected when *currentValue == value; set to value on a press
    int32_t value = 0;
    int32_t disabled = 0;
};

bool RadioButtonFromDesc(ImGuiContext* ctx, const RADIO_DESC_t& desc);
bool RadioButton(ImGuiContext* ctx, const char* label, int active, const char* secondText = nullptr);

//-------------------------------------------------------------------------
// [SECTION] Menu item
//-------------------------------------------------------------------------

// Icon of a menu item. measure 1: write the icon's size into sizeOrPos and
// return non-zero to accept; measure 0: draw the icon at the position in
// sizeOrPos.
typedef int (*MENU_ICON_CALLBACK)(ImGuiContext* ctx, ImVec2* sizeOrPos, int measure, uintptr_t user);

struct MENU_ITEM_DESC_t {
    const char* label = nullptr;
    const char* shortcut = nullptr; // drawn in TextDisabled in the shortcut column
    int32_t selected = 0;           // a check mark is drawn
    int32_t enabled = 1;            // 0 disables the item and greys its text and mark
    int32_t closesPopup = 1;        // 0 keeps the menu open when the item is clicked
    MENU_ICON_CALLBACK icon = nullptr;
    uintptr_t iconUser = 0;
};

bool MenuItemFromDesc(ImGuiContext* ctx, MENU_ITEM_DESC_t desc);

//-------------------------------------------------------------------------
// [SECTION] Slider
//-------------------------------------------------------------------------

// Scalar types of the slider block, in the program's numbering (the current
// library puts its 8- and 16-bit types first; the widget translates).
enum SLIDER_DATA_TYPE : int32_t {
    SLIDER_S32 = 0,
    SLIDER_U32 = 1,
    SLIDER_S64 = 2,
    SLIDER_U64 = 3,
    SLIDER_FLOAT = 4,
    SLIDER_DOUBLE = 5
};

enum SLIDER_FLAGS : uint8_t {
    SLIDER_BEVEL = 0x2,         // bevelled grab
    SLIDER_TALL_GRAB = 0x4,     // grab 4 px taller above and below
    SLIDER_THIN_GRAB = 0x8,     // grab 2 px wide at the value's position
    SLIDER_POINTER_ID = 0x10,   // the ID is the value pointer's address
    SLIDER_DISABLED_LOOK = 0x20,// no active frame colour, value text in TextDisabled
    SLIDER_NO_TEXT_ENTRY = 0x40 // no Ctrl+click / Tab text entry
};

// Draws the slider's frame in place of the standard one.
typedef void (*SLIDER_FRAME_CALLBACK)(uintptr_t user, float minimum, float maximum, ImVec2 frameMin, ImVec2 frameMax,
                                      uint32_t frameColour, float rounding);

struct SLIDER_DESC_t {
    const char* label = nullptr;
    const char* idText = nullptr;
    const char* tooltip = nullptr;
    int32_t dataType = SLIDER_FLOAT;
    uint8_t flags = SLIDER_BEVEL;
    void* value = nullptr;         // componentCount values of the data type
    const void* minimum = nullptr; // of the data type
    const void* maximum = nullptr;
    const char* format = nullptr;  // null: the data type's default format
    float power = 1.0f;            // power curve of float and double sliders
    float width = -1.0f;           // below 0: (item width - 2 x item spacing) / component count
    SLIDER_FRAME_CALLBACK frameCallback = nullptr;
    uintptr_t frameUser = 0;
    int32_t componentCount = 1;

    void Init();
};

// True when a value changed. Nothing is drawn without a value, a minimum and
// a maximum. The format is made to match the data type (a float conversion
// for an integer type prints the integer, and the other way round), and the
// bounds are cut to half of the type's range, all the library's slider
// covers. The power curve (float and double only) maps the library's grab
// position to the value, which the current library no longer does itself.
bool SliderFromDesc(ImGuiContext* ctx, const SLIDER_DESC_t& desc);

// Shorthands for one float or one 32-bit int: the record from Init, with the
// label, value, bounds, format, power (1.0 for ints), width, frame callback
// and its user word, and flags given. The Fill forms only fill the record
// (the bounds are pointed at, not copied).
void FillSliderFloatDesc(SLIDER_DESC_t& desc, const char* label, float* value, const float* minimum,
                         const float* maximum, const char* format, float power, float width,
                         SLIDER_FRAME_CALLBACK frameCallback, uintptr_t frameUser, uint8_t flags);
void FillSliderIntDesc(SLIDER_DESC_t& desc, const char* label, int32_t* value, const int32_t* minimum,
                       const int32_t* maximum, const char* format, float width, SLIDER_FRAME_CALLBACK frameCallback,
                       uintptr_t frameUser, uint8_t flags);
bool SliderFloatDesc(ImGuiContext* ctx, const char* label, float* value, float minimum, float maximum,
                     const char* format, float power = 1.0f, float width = -1.0f,
                     SLIDER_FRAME_CALLBACK frameCallback = nullptr, uintptr_t frameUser = 0,
                     uint8_t flags = SLIDER_BEVEL);
bool SliderIntDesc(ImGuiContext* ctx, const char* label, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* format, float width = -1.0f, SLIDER_FRAME_CALLBACK frameCallback = nullptr,
                   uintptr_t frameUser = 0, uint8_t flags = SLIDER_BEVEL);

//-------------------------------------------------------------------------
// [SECTION] Separator
//-------------------------------------------------------------------------

// A full-width separator (1 px, 2 px when thick), 10 px higher with a label
// centred on it; a vertical separator inside a horizontal layout.
void LabelledSeparator(ImGuiContext* ctx, const char* label = nullptr, int columnClip = 1, int thick = 1);
