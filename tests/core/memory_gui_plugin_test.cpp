// The memory-UI object: the plug-in beside the program, loaded once, the
// program's own object as the fallback, and prefixes that are refused.
#include "core/memory_gui_plugin.h"

#include "core/exports.h"
#include "file_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// What the stand-in plug-in's object holds (tests/core/plugin/test_memory_gui.c).
struct TEST_MEMORY_UI_OBJECT {
    int calls;
};

// The program's own memory-UI object in this test program.
TEST_MEMORY_UI_OBJECT g_ownObject;

void* TestOwnMemoryUiObject()
{
    ++g_ownObject.calls;
    return &g_ownObject;
}

} // namespace

BREVANTA_EXPORT_AS(GetMemoryUiObject, MEMORY_UI_OBJECT, &TestOwnMemoryUiObject);

namespace {

// The object the program's own export gives, whoever registered it first.
void* OwnObject()
{
    GET_MEMORY_UI_OBJECT get = MODULE_RECORD::Own().Find<EXPORT_KIND::MEMORY_UI_OBJECT>("GetMemoryUiObject");
    return get ? get() : nullptr;
}

TEST(MemoryGuiPlugin, PluginBesideTheProgramIsLoadedOnce)
{
    void* object = LoadMemoryGuiObject("Test", nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object, OwnObject()) << "the plug-in's object, not the program's";
    auto* plugin = static_cast<TEST_MEMORY_UI_OBJECT*>(object);
    int calls = plugin->calls;
    EXPECT_GE(calls, 1);
    EXPECT_EQ(LoadMemoryGuiObject("Test", nullptr), object);
    EXPECT_EQ(plugin->calls, calls) << "the second request is answered from the table";
}

TEST(MemoryGuiPlugin, GivenLibraryServesUnderItsOwnName)
{
    platform::LIBRARY* library = platform::OpenLibrary(BesideTestProgram("TestMemoryGUI.so").c_str());
    ASSERT_NE(library, nullptr);
    void* object = LoadMemoryGuiObject("GivenLibrary", library);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, LoadMemoryGuiObject("Test", nullptr)) << "the same library gives the same object";
}

TEST(MemoryGuiPlugin, MissingPluginFallsBackToTheProgram)
{
    void* own = OwnObject();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(LoadMemoryGuiObject("NoSuchPlugin", nullptr), own);
    EXPECT_EQ(LoadMemoryGuiObject(nullptr, nullptr), own) << "\"MemoryGUI.so\" is not beside the test program";
}

TEST(MemoryGuiPlugin, PluginWithoutTheExportGivesNothing)
{
    EXPECT_EQ(LoadMemoryGuiObject("Empty", nullptr), nullptr);
    EXPECT_EQ(LoadMemoryGuiObject("Empty", nullptr), nullptr) << "nothing was kept";
}

TEST(MemoryGuiPlugin, PrefixesThatLeaveTheProgramsFolderAreRefused)
{
    std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    // Each of these names the real plug-in: loading it would prove the prefix
    // was used as a path.
    std::string absolute = folder + "/Test";
    std::string parent = "../" + std::filesystem::path(folder).filename().string() + "/Test";
    std::string backslash = "..\\Test";
    std::string dots = "..Test";
    const char* prefixes[] = {absolute.c_str(), parent.c_str(), backslash.c_str(), dots.c_str(), "./Test"};
    void* plugin = LoadMemoryGuiObject("Test", nullptr);
    void* own = OwnObject();
    ASSERT_NE(plugin, own);
    for (const char* prefix : prefixes) {
        void* object = LoadMemoryGuiObject(prefix, nullptr);
        EXPECT_EQ(object, own) << prefix;
        EXPECT_NE(object, plugin) << prefix;
    }
}

} // namespace
