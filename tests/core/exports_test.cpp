// The program's own exports: registry look-ups by name and by index, the
// cache, the kinds (checked at registration, refused at look-up), and names
// that must not reach anything outside the registry.
#include "core/exports.h"
#include "log_capture.h"

#include "core/log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Registers a few functions and one data block under known names, then checks that look-ups by
// name, index and kind lead back to exactly those addresses. The BREVANTA_EXPORT lines add them to
// a linked list that starts at FirstExportRegistration, and a MODULE_RECORD caches entries from it
// in list order, as far as a look-up needs. Tests that count cached entries build a record of
// their own instead of using MODULE_RECORD::Own(). Log lines are caught by setting CaptureLog as
// the sink around a look-up and reading g_logged afterwards.
float Test_ExportAlpha(RELATION*)
{
    return 1.0f;
}
float Test_ExportBeta(RELATION*)
{
    return 2.0f;
}
float Test_ExportGamma(RELATION*)
{
    return 3.0f;
}
void Test_ExportDelta(MEMORY*) {}
int32_t Test_ExportData[3] = {10, 20, 30};
float Test_ExportSide(INTERFACEABLE*, INTERFACEABLE*)
{
    return 0.25f;
}
int32_t Test_ExportDebugger(uint32_t, uint32_t, const char*)
{
    return 0;
}

} // namespace

// The order of these lines matters: SecondLookUpIsAnsweredFromTheCache needs Alpha ahead of Beta
// in the registry and Data behind it.
BREVANTA_EXPORT(Test_ExportAlpha, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Test_ExportBeta, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Test_ExportGamma, ACTUATOR_CALLBACK);
BREVANTA_EXPORT(Test_ExportDelta, DEMO_PANEL);
BREVANTA_EXPORT(Test_ExportData, DATA);
BREVANTA_EXPORT(Test_ExportSide, SIDE_ACTION_CHECK);
BREVANTA_EXPORT(Test_ExportDebugger, DEBUGGER_ENTRY);

namespace {

// Each kind takes exactly its own signature: a function of another form, or a
// data block where a function is registered, does not compile.
using NO_ARGUMENT = void (*)();
static_assert(EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, ACTUATOR_CALLBACK>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, NO_ARGUMENT>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, DEMO_PANEL>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, SIDE_ACTION_CHECK>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, int32_t*>);
// Takes the same parameter as Test_ExportAlpha but returns void instead of float, so the return
// type counts as part of the signature.
static_assert(!EXPORTABLE_AS<EXPORT_KIND::ACTUATOR_CALLBACK, void (*)(RELATION*)>);
static_assert(EXPORTABLE_AS<EXPORT_KIND::DEMO_PANEL, DEMO_PANEL>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::DEMO_PANEL, ACTUATOR_CALLBACK>);
static_assert(EXPORTABLE_AS<EXPORT_KIND::SIDE_ACTION_CHECK, SIDE_ACTION_CHECK>);
static_assert(EXPORTABLE_AS<EXPORT_KIND::MEMORY_UI_OBJECT, GET_MEMORY_UI_OBJECT>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::MEMORY_UI_OBJECT, NO_ARGUMENT>);
static_assert(EXPORTABLE_AS<EXPORT_KIND::DEBUGGER_ENTRY, DEBUGGER_ENTRY>);
// Differs from Test_ExportDebugger only in the missing const on the last parameter, which is
// enough to make it another function type.
static_assert(!EXPORTABLE_AS<EXPORT_KIND::DEBUGGER_ENTRY, int32_t (*)(uint32_t, uint32_t, char*)>);
// This is the type of &Test_ExportData: the address of an array of three points to the whole
// array, not to its first element.
static_assert(EXPORTABLE_AS<EXPORT_KIND::DATA, int32_t(*)[3]>);
static_assert(EXPORTABLE_AS<EXPORT_KIND::DATA, const char*>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::DATA, ACTUATOR_CALLBACK>);
static_assert(!EXPORTABLE_AS<EXPORT_KIND::DATA, NO_ARGUMENT>);

// The registry as a list, in its order.
std::vector<const EXPORT_REGISTRATION*> Registry()
{
    std::vector<const EXPORT_REGISTRATION*> list;
    for (const EXPORT_REGISTRATION* r = FirstExportRegistration(); r; r = r->next)
        list.push_back(r);
    return list;
}

// Gives the index of the name in list order, or -1 when it is not registered. A fresh record
// caches in the same order, so a look-up that has to go as far as position p leaves p + 1 entries
// in the cache.
int32_t PositionOf(const char* name)
{
    std::vector<const EXPORT_REGISTRATION*> list = Registry();
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i]->name, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

TEST(ModuleRecord, OwnRecordFindsTheLinkersAddresses)
{
    MODULE_RECORD& own = MODULE_RECORD::Own();
    struct {
        const char* name;
        EXPORT_KIND kind;
        void* expected;
    } cases[] = {
        {"Test_ExportAlpha", EXPORT_KIND::ACTUATOR_CALLBACK, reinterpret_cast<void*>(&Test_ExportAlpha)},
        {"Test_ExportDelta", EXPORT_KIND::DEMO_PANEL, reinterpret_cast<void*>(&Test_ExportDelta)},
        {"Test_ExportData", EXPORT_KIND::DATA, static_cast<void*>(Test_ExportData)},
        {"Test_ExportSide", EXPORT_KIND::SIDE_ACTION_CHECK, reinterpret_cast<void*>(&Test_ExportSide)},
        {"Test_ExportDebugger", EXPORT_KIND::DEBUGGER_ENTRY, reinterpret_cast<void*>(&Test_ExportDebugger)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(own.FindExport(c.name, c.kind), c.expected) << c.name;
    ACTUATOR_CALLBACK call = own.Find<EXPORT_KIND::ACTUATOR_CALLBACK>("Test_ExportGamma");
    ASSERT_NE(call, nullptr);
    // The callback ignores its argument, so null will do. Each of the three callbacks returns a
    // different number, and 3.0 shows that the typed Find gave Gamma and not a neighbour.
    EXPECT_EQ(call(nullptr), 3.0f);
    EXPECT_EQ(own.Find<EXPORT_KIND::SIDE_ACTION_CHECK>("Test_ExportSide"), &Test_ExportSide);
    EXPECT_EQ(own.Find<EXPORT_KIND::DATA>("Test_ExportData"), static_cast<const void*>(Test_ExportData));
    EXPECT_EQ(own.processId, static_cast<uint32_t>(getpid()));
    EXPECT_NE(own.module, 0u);
}


// A refusal has three parts that must agree: a null result, the flag set to true and one log line
// naming the export, its own kind and the kind asked for. A null line in the table stands for
// success, where the address is given, the flag is false and the log stays empty.
TEST(ModuleRecord, AnExportOfAnotherKindIsRefusedWithOneLine)
{
    MODULE_RECORD& own = MODULE_RECORD::Own();
    struct {
        const char* name;
        EXPORT_KIND asked;
        const char* line; // null: found, nothing logged
    } cases[] = {
        {"Test_ExportAlpha", EXPORT_KIND::ACTUATOR_CALLBACK, nullptr},
        {"Test_ExportData", EXPORT_KIND::ACTUATOR_CALLBACK,
         "Export \"Test_ExportData\" refused: its kind is \"data block\", the caller binds \"actuator callback\"\n"},
        {"Test_ExportDelta", EXPORT_KIND::ACTUATOR_CALLBACK,
         "Export \"Test_ExportDelta\" refused: its kind is \"demo panel\", the caller binds \"actuator callback\"\n"},
        {"Test_ExportAlpha", EXPORT_KIND::DEMO_PANEL,
         "Export \"Test_ExportAlpha\" refused: its kind is \"actuator callback\", the caller binds \"demo panel\"\n"},
        {"Test_ExportSide", EXPORT_KIND::DEMO_PANEL,
         "Export \"Test_ExportSide\" refused: its kind is \"side-action check\", the caller binds \"demo panel\"\n"},
        {"Test_ExportDebugger", EXPORT_KIND::MEMORY_UI_OBJECT,
         "Export \"Test_ExportDebugger\" refused: its kind is \"debugger entry\", the caller binds \"memory-UI "
         "object\"\n"},
        {"Test_ExportAlpha", EXPORT_KIND::DATA,
         "Export \"Test_ExportAlpha\" refused: its kind is \"actuator callback\", the caller binds \"data block\"\n"},
        // Nothing binds an untyped symbol.
        {"Test_ExportAlpha", EXPORT_KIND::NONE,
         "Export \"Test_ExportAlpha\" refused: its kind is \"actuator callback\", the caller binds \"untyped "
         "symbol\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked twice: the second answer comes from the cache and is refused the same way.
        for (int round = 0; round < 2; ++round) {
            // Cleared in each round, so the second round must log its own line and cannot pass on
            // the first one's.
            g_logged.clear();
            // Starts as the opposite of the expected value, so the check below passes only if
            // FindExport writes the flag on success as well as on refusal.
            bool refused = !c.line;
            SetLogSink(CaptureLog);
            void* found = own.FindExport(c.name, c.asked, &refused);
            SetLogSink(nullptr);
            EXPECT_EQ(found != nullptr, !c.line) << ExportKindName(c.asked);
            EXPECT_EQ(refused, c.line != nullptr);
            EXPECT_EQ(g_logged, c.line ? c.line : "");
        }
    }
    // An unknown name is not a refusal: the caller says what it misses.
    bool refused = true;
    g_logged.clear();
    SetLogSink(CaptureLog);
    // The flag goes in as true and must come back false. That is how a caller tells the two null
    // results apart: false for an unknown name, true for a known name of the wrong kind.
    EXPECT_EQ(own.FindExport("Test_ExportNowhere", EXPORT_KIND::ACTUATOR_CALLBACK, &refused), nullptr);
    SetLogSink(nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(g_logged, "");
}

TEST(ModuleRecord, NamesOutsideTheRegistryReachNothing)
{
    MODULE_RECORD& own = MODULE_RECORD::Own();
    // Functions that exist in the process but were never registered: a name
    // read from a dump or a datagram must not reach them, whatever kind is asked.
    const char* outside[] = {"system", "exit", "dlopen", "Test_ExportAlph", "Test_ExportAlphaX", "test_exportalpha",
                             "MODULE_RECORD", ""};
    // The near misses would catch a comparison by prefix or without regard to case: one name is a
    // letter short of Test_ExportAlpha, one has a letter too many and one differs only in its
    // capitals.
    for (const char* name : outside)
        for (EXPORT_KIND kind : {EXPORT_KIND::ACTUATOR_CALLBACK, EXPORT_KIND::DEMO_PANEL, EXPORT_KIND::DATA})
            EXPECT_EQ(own.FindExport(name, kind), nullptr) << name << " as " << ExportKindName(kind);
    EXPECT_EQ(own.FindExport(nullptr, EXPORT_KIND::DATA), nullptr);
}

TEST(ModuleRecord, SecondLookUpIsAnsweredFromTheCache)
{
    int32_t beta = PositionOf("Test_ExportBeta");
    // Stops the test when PositionOf gives -1, and makes sure that at least one entry stands ahead
    // of Beta, as the cache check with Alpha needs.
    ASSERT_GE(beta, 1);
    // With false the record starts with an empty cache, so the counts below come from the look-ups
    // alone; with true it is filled at once, as ResolveAllCachesTheWholeRegistry shows.
    MODULE_RECORD record(false);
    EXPECT_EQ(record.exports.count, 0);
    constexpr EXPORT_KIND kCallback = EXPORT_KIND::ACTUATOR_CALLBACK;
    EXPECT_EQ(record.FindExport("Test_ExportBeta", kCallback), reinterpret_cast<void*>(&Test_ExportBeta));
    // With Beta at position 1, entries 0 and 1 have been resolved and the count is 2.
    EXPECT_EQ(record.exports.count, beta + 1) << "resolving stops at the entry asked for";
    EXPECT_EQ(record.FindExport("Test_ExportBeta", kCallback), reinterpret_cast<void*>(&Test_ExportBeta));
    EXPECT_EQ(record.FindExport("Test_ExportAlpha", kCallback), reinterpret_cast<void*>(&Test_ExportAlpha));
    EXPECT_EQ(record.exports.count, beta + 1) << "earlier entries come from the cache";
    EXPECT_EQ(record.FindExport("Test_ExportData", EXPORT_KIND::DATA), static_cast<void*>(Test_ExportData));
    // Data stands behind Beta, so the cache has to grow again. With Beta at position 1 and Data at
    // position 4 the count goes from 2 to 5.
    EXPECT_EQ(record.exports.count, PositionOf("Test_ExportData") + 1);
}

TEST(ModuleRecord, SmallValuesAreOrdinalIndices)
{
    std::vector<const EXPORT_REGISTRATION*> list = Registry();
    // Guards list[3] and list[1] below, which would otherwise be read without a check.
    ASSERT_GE(list.size(), 5u);
    MODULE_RECORD record(false);
    // 3 is the entry at index 3, not a name at address 3; an index reaches
    // its entry only as the entry's own kind.
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(3), list[3]->kind), reinterpret_cast<void*>(list[3]->address));
    // Reaching index 3 resolves entries 0 to 3, which makes 4.
    EXPECT_EQ(record.exports.count, 4);
    EXPECT_EQ(record.exports[3].ordinalIndex, 3);
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(1), list[1]->kind), reinterpret_cast<void*>(list[1]->address));
    EXPECT_EQ(record.exports.count, 4) << "from the cache";
    // Picks a kind that differs from the entry's own whatever is registered at index 1: DATA
    // normally, DEMO_PANEL when the entry is itself DATA.
    const EXPORT_KIND other = list[1]->kind == EXPORT_KIND::DATA ? EXPORT_KIND::DEMO_PANEL : EXPORT_KIND::DATA;
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(1), other), nullptr);
    // The size is the first index past the end: with 7 entries, 0 to 6 are valid and 7 must give
    // null.
    uint16_t past = static_cast<uint16_t>(list.size());
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(past), list[0]->kind), nullptr);
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(0xFFFE), list[0]->kind), nullptr);
}

TEST(ModuleRecord, ResolveAllCachesTheWholeRegistry)
{
    std::vector<const EXPORT_REGISTRATION*> list = Registry();
    MODULE_RECORD record(true);
    // Has to stop the test on failure, because the loop reads the cache at each index of the list.
    ASSERT_EQ(record.exports.count, static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const EXPORT_ENTRY& entry = record.exports[static_cast<int32_t>(i)];
        EXPECT_STREQ(entry.name, list[i]->name) << i;
        EXPECT_EQ(entry.address, list[i]->address) << list[i]->name;
        EXPECT_EQ(entry.kind, list[i]->kind) << list[i]->name;
        EXPECT_NE(entry.kind, EXPORT_KIND::NONE) << list[i]->name;
        // The stored index equals the position in the list, which is what lets an ordinal pick the
        // entry.
        EXPECT_EQ(entry.ordinalIndex, i) << list[i]->name;
        EXPECT_NE(entry.nameId, 0u) << list[i]->name;
    }
}

} // namespace
