// INTERFACEABLE_MENU: the targets of the memory viewer's element context
// menu. A right press on an element widget makes the element the menu's
// target; a command that needs a second element stays pending until the next
// click on another element supplies it. The popup and the commands come with
// the context menu itself (reached through the panel hooks).
#pragma once

#include <cstdint>

struct INTERFACEABLE;
struct MEMORYGUI;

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

struct INTERFACEABLE_MENU {
    INTERFACEABLE* target = nullptr;           // the element whose menu is open
    INTERFACEABLE* firstTarget = nullptr;      // of the pending command
    INTERFACEABLE* secondTarget = nullptr;     // supplied by the next click
    INTERFACEABLE* secondMenuTarget = nullptr; // its menu is drawn below the first
    int32_t showRelations = 1;                 // from the widget that opened the menu
    int32_t pendingCommand = kCommandNone;
    int32_t commandArgument = -1;              // the end slot of kCommandReplaceEnd
    MEMORYGUI* owner;

    explicit INTERFACEABLE_MENU(MEMORYGUI* viewer) : owner(viewer) {}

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
};
