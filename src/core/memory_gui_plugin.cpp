// The memory-UI object and its plug-in table.
#include "core/memory_gui_plugin.h"

#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/exports.h"
#include "core/id_tree.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Room for a plug-in's file name.
constexpr int32_t kPluginNameCapacity = 260;

// From the CRC-32 of a plug-in's file name to its memory-UI object. Built on
// first use and never destroyed: the objects live as long as the process.
struct PLUGIN_TABLE {
    // Several threads may ask (the memory's plug-in interface, the viewer
    // link's thread): loading and filling the table are serialised. Re-entrant,
    // for a plug-in whose set-up asks for the object itself.
    std::recursive_mutex lock;
    ID_TREE objects;
};

PLUGIN_TABLE& PluginTable()
{
    static PLUGIN_TABLE* table = new PLUGIN_TABLE;
    return *table;
}

bool IsSafePrefix(const char* prefix)
{
    return !std::strchr(prefix, '/') && !std::strchr(prefix, '\\') && !std::strstr(prefix, "..");
}

// The plug-in file beside the program; null when the name cannot be formed.
platform::LIBRARY* LoadPluginBesideProgram(const char* fileName)
{
    char path[platform::kMaxPathBytes];
    MakeExePath(path, "%s", fileName);
    return path[0] ? platform::OpenLibrary(path) : nullptr;
}

} // namespace

void* LoadMemoryGuiObject(const char* prefix, platform::LIBRARY* module)
{
    if (!prefix)
        prefix = "";
    bool safe = IsSafePrefix(prefix);
    char fileName[kPluginNameCapacity];
    int length = std::snprintf(fileName, sizeof fileName, "%sMemoryGUI.so", prefix);
    bool named = length > 0 && length < static_cast<int>(sizeof fileName);
    if (!named)
        fileName[0] = 0; // an over-long prefix is treated as a library that cannot be loaded
    uint32_t key = Crc32(fileName);

    PLUGIN_TABLE& table = PluginTable();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    if (const ID_TREE_NODE* node = table.objects.Find(key))
        return reinterpret_cast<void*>(node->value);

    platform::LIBRARY* library = module;
    if (!library && safe && named)
        library = LoadPluginBesideProgram(fileName);
    GET_MEMORY_UI_OBJECT get = nullptr;
    if (library)
        get = reinterpret_cast<GET_MEMORY_UI_OBJECT>(platform::FindLibrarySymbol(library, "GetMemoryUiObject"));
    else
        get = MODULE_RECORD::Own().Find<EXPORT_KIND::MEMORY_UI_OBJECT>("GetMemoryUiObject");
    void* object = get ? get() : nullptr;
    if (object)
        table.objects.Insert(key, reinterpret_cast<uintptr_t>(object));
    return object;
}
