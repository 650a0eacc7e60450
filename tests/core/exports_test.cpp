// The program's own exports: registry look-ups by name and by index, the
// cache, and names that must not reach anything outside the registry.
#include "core/exports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

float Test_ExportAlpha(void*)
{
    return 1.0f;
}
float Test_ExportBeta(void*)
{
    return 2.0f;
}
float Test_ExportGamma(void*)
{
    return 3.0f;
}
float Test_ExportDelta(void*)
{
    return 4.0f;
}
int32_t Test_ExportData[3] = {10, 20, 30};

} // namespace

BREVANTA_EXPORT(Test_ExportAlpha, &Test_ExportAlpha);
BREVANTA_EXPORT(Test_ExportBeta, &Test_ExportBeta);
BREVANTA_EXPORT(Test_ExportGamma, &Test_ExportGamma);
BREVANTA_EXPORT(Test_ExportDelta, &Test_ExportDelta);
BREVANTA_EXPORT(Test_ExportData, &Test_ExportData);

namespace {

// The registry as a list, in its order.
std::vector<const EXPORT_REGISTRATION*> Registry()
{
    std::vector<const EXPORT_REGISTRATION*> list;
    for (const EXPORT_REGISTRATION* r = FirstExportRegistration(); r; r = r->next)
        list.push_back(r);
    return list;
}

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
        void* expected;
    } cases[] = {
        {"Test_ExportAlpha", reinterpret_cast<void*>(&Test_ExportAlpha)},
        {"Test_ExportDelta", reinterpret_cast<void*>(&Test_ExportDelta)},
        {"Test_ExportData", static_cast<void*>(Test_ExportData)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(own.FindExport(c.name), c.expected) << c.name;
    auto call = reinterpret_cast<float (*)(void*)>(own.FindExport("Test_ExportGamma"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call(nullptr), 3.0f);
    EXPECT_EQ(own.processId, static_cast<uint32_t>(getpid()));
    EXPECT_NE(own.module, 0u);
}

TEST(ModuleRecord, NamesOutsideTheRegistryReachNothing)
{
    MODULE_RECORD& own = MODULE_RECORD::Own();
    // Functions that exist in the process but were never registered: a name
    // read from a dump or a datagram must not reach them.
    const char* outside[] = {"system", "exit", "dlopen", "Test_ExportAlph", "Test_ExportAlphaX", "test_exportalpha",
                             "MODULE_RECORD", ""};
    for (const char* name : outside)
        EXPECT_EQ(own.FindExport(name), nullptr) << name;
    EXPECT_EQ(own.FindExport(nullptr), nullptr);
}

TEST(ModuleRecord, SecondLookUpIsAnsweredFromTheCache)
{
    int32_t beta = PositionOf("Test_ExportBeta");
    ASSERT_GE(beta, 1);
    MODULE_RECORD record(false);
    EXPECT_EQ(record.exports.count, 0);
    EXPECT_EQ(record.FindExport("Test_ExportBeta"), reinterpret_cast<void*>(&Test_ExportBeta));
    EXPECT_EQ(record.exports.count, beta + 1) << "resolving stops at the entry asked for";
    EXPECT_EQ(record.FindExport("Test_ExportBeta"), reinterpret_cast<void*>(&Test_ExportBeta));
    EXPECT_EQ(record.FindExport("Test_ExportAlpha"), reinterpret_cast<void*>(&Test_ExportAlpha));
    EXPECT_EQ(record.exports.count, beta + 1) << "earlier entries come from the cache";
    EXPECT_EQ(record.FindExport("Test_ExportData"), static_cast<void*>(Test_ExportData));
    EXPECT_EQ(record.exports.count, PositionOf("Test_ExportData") + 1);
}

TEST(ModuleRecord, SmallValuesAreOrdinalIndices)
{
    std::vector<const EXPORT_REGISTRATION*> list = Registry();
    ASSERT_GE(list.size(), 5u);
    MODULE_RECORD record(false);
    // 3 is the entry at index 3, not a name at address 3.
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(3)), reinterpret_cast<void*>(list[3]->address));
    EXPECT_EQ(record.exports.count, 4);
    EXPECT_EQ(record.exports[3].ordinalIndex, 3);
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(1)), reinterpret_cast<void*>(list[1]->address));
    EXPECT_EQ(record.exports.count, 4) << "from the cache";
    uint16_t past = static_cast<uint16_t>(list.size());
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(past)), nullptr);
    EXPECT_EQ(record.FindExport(MakeExportOrdinal(0xFFFE)), nullptr);
}

TEST(ModuleRecord, ResolveAllCachesTheWholeRegistry)
{
    std::vector<const EXPORT_REGISTRATION*> list = Registry();
    MODULE_RECORD record(true);
    ASSERT_EQ(record.exports.count, static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const EXPORT_ENTRY& entry = record.exports[static_cast<int32_t>(i)];
        EXPECT_STREQ(entry.name, list[i]->name) << i;
        EXPECT_EQ(entry.address, list[i]->address) << list[i]->name;
        EXPECT_EQ(entry.ordinalIndex, i) << list[i]->name;
        EXPECT_NE(entry.nameId, 0u) << list[i]->name;
    }
}

} // namespace
