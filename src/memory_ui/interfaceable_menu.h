// INTERFACEABLE_MENU: the memory viewer's element context menu. A right press
// on an element widget makes the element the menu's target and the release
// opens the menu; commands that act on the element alone run at once, those
// that need a second element stay pending until the next click on another
// element supplies it, and run at the end of that frame
// (MEMORYGUI::RunPendingCommand).
//
// The targets of a pending command are kept with the identifier and the type
// their element had when it was chosen: the update thread or a repair pass
// may destroy an element between two frames, and a target whose pool cell no
// longer holds that identifier and type cancels the command instead of
// reaching a freed element (pool cells are never unmapped, so reading the
// identifier word stays safe).
#pragma once

#include "voting/plots/local_button.h"

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct MEMORYGUI;
struct TYPE_DESC;

// Pending command codes.
enum INTERFACEABLE_COMMAND : int32_t {
    kCommandNone = 0,
    kCommandAbsorb = 1,
    kCommandDestroy = 2,
    kCommandAddElement = 3,
    kCommandAddMeaning = 4,
    kCommandAddParent = 5,
    kCommandReplaceEnd = 6,
    kCommandRestoreUser = 7,
    kCommandAssociate = 8,
};

// An element as a command keeps it: its address, identifier and type.
struct MENU_TARGET_RECORD {
    int32_t id = -1;
    TYPE_DESC* type = nullptr;

    void Keep(INTERFACEABLE* element);
    // Whether the element's cell still holds the kept identifier and type.
    bool StillHolds(INTERFACEABLE* element) const;
};

struct INTERFACEABLE_MENU : LOCAL_BUTTON {
    INTERFACEABLE* target = nullptr;           // the element whose menu is open
    INTERFACEABLE* firstTarget = nullptr;      // of the pending command
    INTERFACEABLE* secondTarget = nullptr;     // supplied by the next click
    INTERFACEABLE* secondMenuTarget = nullptr; // its menu is drawn below the first
    int32_t showRelations = 1;                 // from the widget that opened the menu
    int32_t pendingCommand = kCommandNone;
    int32_t commandArgument = -1;              // the end slot of kCommandReplaceEnd
    MEMORYGUI* owner;
    MENU_TARGET_RECORD firstRecord;
    MENU_TARGET_RECORD secondRecord;

    explicit INTERFACEABLE_MENU(MEMORYGUI* viewer) : LOCAL_BUTTON(1), owner(viewer) {}

    // Forgets the targets of the menu (not those of a pending command).
    void Clear()
    {
        target = nullptr;
        secondMenuTarget = nullptr;
    }
    // The element becomes the menu's target, with no second menu target.
    void SetTarget(INTERFACEABLE* element)
    {
        target = element;
        secondMenuTarget = nullptr;
    }
    // A command is left pending on its first target.
    void SetPending(int32_t command, INTERFACEABLE* first, int32_t argument = -1);
    void SetSecondTarget(INTERFACEABLE* element);
    // Whether a click on the element supplies the pending command's second
    // target: a command is pending and the element is neither the menu's
    // target nor of the first target's cluster.
    bool TakesSecondTarget(INTERFACEABLE* element) const;
    // Drops the pending command and its targets.
    void CancelCommand();

    // The popup's body: the target's menu, and the second menu target's.
    void DrawMenuContents(ImGuiContext* ui) override;
    void Reset() override { Clear(); }
};

// The menu body of the element (interfaceable_menu.cpp).
void DrawConceptContextMenu(INTERFACEABLE_MENU* menu, ImGuiContext* ui, INTERFACEABLE* element);
// Gives the menu's target a link attachment entry (note 0) or a note entry
// (note 1) and opens its description window hidden, in edit mode of the entry.
void AddLinkOrNote(INTERFACEABLE_MENU* menu, int32_t note);
// Runs the viewer's pending command once its targets are there.
void RunPendingCommand(MEMORYGUI* viewer);
