// Keyboard chords of the memory viewer: SHORTCUT records, named key
// combinations that fire once per press. Every chord made joins one
// process-wide list, which the main tool's "Memory" menu shows with the key
// labels. Keys are Windows virtual-key codes, read from the UI's key table
// (indexed by those codes).
#pragma once

#include "core/dyn_array.h"

#include <atomic>
#include <cstdint>

struct ImGuiContext;

struct SHORTCUT {
    static constexpr int32_t kMaxKeys = 8;
    static constexpr int32_t kLabelSize = 64;

    int32_t keyCount = 0;
    int32_t keys[kMaxKeys] = {};
    const char* name;         // what the chord does
    char label[kLabelSize] = {};
    int32_t latch = 0;        // 1 after firing, until one of its keys is released

    // Appends the codes (a list ending with 0, at most six kept) and their
    // labels ("CTRL+SHIFT+M"), then joins the process-wide list.
    SHORTCUT(const char* name, const int32_t* codes);
    // Leaves the list: the list never holds a chord that is gone.
    ~SHORTCUT();
    SHORTCUT(const SHORTCUT&) = delete;
    SHORTCUT& operator=(const SHORTCUT&) = delete;

    // True once when the last of its keys goes down; again only after one of
    // them was released.
    bool IsPressed(ImGuiContext* ui);
};

// The process-wide list of chords, in the order they were made.
DYN_ARRAY<SHORTCUT*>& ShortcutList();

// Text of a key in a chord's label: "ENTER", "SHIFT", "CTRL" or the character.
const char* ShortcutKeyText(int32_t code, char* buffer);

// The chords of the memory window (made at start-up, but for the memory
// window's own, made at the first frame: MemoryWindowChord).
enum MEMORY_CHORD : int32_t {
    kChordCrash,
    kChordLapseTest,
    kChordPause,
    kChordThread,
    kChordTodo,
    kChordPersona,
    kChordJunk,
    kChordNluDebug,
    kChordBehaviour,
    kChordNlg,
    kChordAudio,
    kChordVersions,
    kChordInfoMode,
    kChordCount
};
SHORTCUT& MemoryChord(MEMORY_CHORD which);
// "Show/Hide Memory window" (CTRL+SHIFT+M), registered on first use.
SHORTCUT& MemoryWindowChord();

// The process-wide switches that chords toggle for panels shown in every
// memory window.
struct MEMORY_CHORD_SWITCHES {
    std::atomic<int32_t> nluDebug{0};
    std::atomic<int32_t> nlgDemo{0};
    std::atomic<int32_t> memoryVersions{0};
};
MEMORY_CHORD_SWITCHES& MemoryChordSwitches();
