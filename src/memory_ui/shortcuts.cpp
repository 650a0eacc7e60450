// SHORTCUT: the chords, their process-wide list and the memory window's
// chord table.
#include "memory_ui/shortcuts.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Never destroyed, like the list it guards, so chords made by start-up code in another file find
// it ready whatever the order of static initialisation.
std::mutex& ListLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

constexpr int32_t kVkEnter = 13;
constexpr int32_t kVkShift = 16;
constexpr int32_t kVkControl = 17;

} // namespace

DYN_ARRAY<SHORTCUT*>& ShortcutList()
{
    // Never destroyed: the chords are static objects of their own.
    static DYN_ARRAY<SHORTCUT*>* list = new DYN_ARRAY<SHORTCUT*>;
    return *list;
}

// buffer needs room for two bytes and is written for plain characters alone; the three named keys
// return literals. Callers must use the returned pointer, not buffer.
const char* ShortcutKeyText(int32_t code, char* buffer)
{
    switch (code) {
    case kVkEnter:
        return "ENTER";
    case kVkShift:
        return "SHIFT";
    case kVkControl:
        return "CTRL";
    default:
        buffer[0] = static_cast<char>(code);
        buffer[1] = 0;
        return buffer;
    }
}

SHORTCUT::SHORTCUT(const char* chordName, const int32_t* codes) : name(chordName)
{
    // Below kMaxKeys (8), so the writes stay inside keys. A null codes leaves the chord without
    // keys.
    constexpr int32_t kKeysKept = 6;
    for (int32_t i = 0; codes && codes[i] != 0 && keyCount < kKeysKept; ++i)
        keys[keyCount++] = codes[i];
    int32_t used = 0;
    for (int32_t i = 0; i < keyCount; ++i) {
        char one[2];
        // Each piece is written at used: for CTRL+SHIFT+M, "CTRL+" brings it to 5, "SHIFT+" to 11
        // and "M" to 12.
        const int n = std::snprintf(label + used, sizeof(label) - used, "%s%s", ShortcutKeyText(keys[i], one),
                                    i + 1 < keyCount ? "+" : "");
        // snprintf returns the length it wanted, not what fitted. Stopping on a cut piece keeps
        // used below the size of label, so that sizeof(label) - used cannot wrap round.
        if (n < 0 || used + n >= static_cast<int32_t>(sizeof(label)))
            break;
        used += n;
    }
    std::lock_guard<std::mutex> guard(ListLock());
    *ShortcutList().Push() = this;
}

SHORTCUT::~SHORTCUT()
{
    DYN_ARRAY<SHORTCUT*>& list = ShortcutList();
    const int32_t i = list.IndexOf(this);
    if (i >= 0)
        list.RemoveRangeOrdered(i, 1);
}

bool SHORTCUT::IsPressed(ImGuiContext* ui)
{
    ImGuiContext* ctx = ui ? ui : ImGui::GetCurrentContext();
    if (!ctx)
        return false;
    const ImGuiIO& io = ctx->IO;
    for (int32_t i = 0; i < keyCount; ++i) {
        const int32_t key = keys[i];
        // One key up, or a code outside the key table, re-arms the latch and ends the test. Keys
        // outside the chord are not looked at: CTRL+SHIFT+T+H also satisfies CTRL+SHIFT+T.
        if (key < 0 || key >= IM_ARRAYSIZE(io.KeysDown) || !io.KeysDown[key]) {
            __atomic_store_n(&latch, 0, __ATOMIC_RELAXED);
            return false;
        }
    }
    // Several UI threads read the chords: one of them sees the press.
    return __atomic_exchange_n(&latch, 1, __ATOMIC_ACQ_REL) == 0;
}

SHORTCUT& MemoryChord(MEMORY_CHORD which)
{
    struct ROW {
        const char* name;
        int32_t codes[7];
    };
    // The rows stand in the order of MEMORY_CHORD, whose values index them; a new chord goes into
    // both at the same place. Seven codes hold the six keys kept and the closing 0.
    static const ROW rows[kChordCount] = {
        {"Crash", {kVkControl, kVkShift, 'C', 0}},
        {"Show/Hide Memory Lapse Test Window", {kVkControl, kVkShift, 'R', 0}},
        {"Pause/Resume memory", {kVkControl, kVkShift, 'P', 0}},
        {"Create+Destroy Thread", {kVkControl, kVkShift, 'T', 'H', 0}},
        {"Show/Hide Todo pannel", {kVkControl, kVkShift, 'T', 0}},
        {"Show/Hide pemrod", {kVkControl, kVkShift, 'K', 0}},
        {"Fill memory with junk", {kVkControl, kVkShift, 'J', 'M', 0}},
        {"Show/Hide NLU Debug Window", {kVkControl, kVkShift, 'N', 'L', 'U', 0}},
        {"Show/Hide Behaviour Editor", {kVkControl, kVkShift, 'B', 0}},
        {"Show/Hide NLG", {kVkControl, kVkShift, 'G', 0}},
        {"Show/Hide Audio recording debug", {kVkControl, kVkShift, 'A', 0}},
        {"Show/Hide Memory versions window", {kVkControl, kVkShift, 'I', 0}},
        {"Change info display mode", {kVkControl, kVkShift, 'D', 0}},
    };
    // Made once, in the table's order; never destroyed (the list keeps them).
    struct CHORDS {
        SHORTCUT* made[kChordCount];
        CHORDS()
        {
            for (int32_t i = 0; i < kChordCount; ++i)
                made[i] = new SHORTCUT(rows[i].name, rows[i].codes);
        }
    };
    static CHORDS chords;
    return *chords.made[which < 0 || which >= kChordCount ? 0 : which];
}

MEMORY_CHORD_SWITCHES& MemoryChordSwitches()
{
    static MEMORY_CHORD_SWITCHES switches;
    return switches;
}

SHORTCUT& MemoryWindowChord()
{
    static const int32_t codes[] = {kVkControl, kVkShift, 'M', 0};
    static SHORTCUT* chord = new SHORTCUT("Show/Hide Memory window", codes);
    return *chord;
}

namespace {

// The debug chords exist from start-up, listed before any frame is drawn.
struct CHORDS_STARTER {
    // Asking for one chord makes them all, because the first call of MemoryChord constructs the
    // whole CHORDS table.
    CHORDS_STARTER() { MemoryChord(kChordCrash); }
};
CHORDS_STARTER g_chordsStarter;

} // namespace
