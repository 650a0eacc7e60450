// MEMORY_FILTER_WINDOW: the settings word and its file, the rebuild of the
// result list, and the column the window is drawn in.
//
// Where things live: concepts in the memory's CONCEPT table, word pieces in
// its WORD_PREFIX, WORD_ROOT and WORD_SUFFIX tables, word forms in its
// ASSOCIATION table; emotions are attachments without a table of their own,
// found on their type's live list. Results are clusters: one row per entity.
//
// Index of this file:
// [SECTION] Settings file
// [SECTION] Construction
// [SECTION] Rebuild
// [SECTION] Column
#include "memory_ui/memory_filter_window.h"

#include "core/temp_file.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "platform/file_version.h"
#include "platform/regular_file.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

const char* const kManualBlockReason = "vous l'avez bloqu\xE9" "e manuellement";

//-------------------------------------------------------------------------
// [SECTION] Settings file
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kBoolsKeyId = 0xC49B9351; // Crc32("Bools")

std::mutex g_configPathLock;
std::string g_configPathOverride;

// The settings file as this process last read or wrote it: its path, its
// version then, and its bytes. A save whose bytes are these, while the file
// keeps that settled version, neither reads nor writes it.
struct KNOWN_CONFIG {
    std::mutex lock;
    std::string path;
    platform::FILE_VERSION version;
    std::string bytes;
};

KNOWN_CONFIG& KnownConfig()
{
    static KNOWN_CONFIG known;
    return known;
}

// The bytes were read from the file between the version before and now: a
// file that kept that settled version all along holds them.
void RememberConfig(const char* path, const platform::FILE_VERSION& before, const char* bytes, size_t length)
{
    platform::FILE_VERSION after;
    const bool kept = platform::FileVersionOf(path, &after) && after.SameAs(before) && before.Settled();
    KNOWN_CONFIG& known = KnownConfig();
    std::lock_guard<std::mutex> guard(known.lock);
    if (!kept) {
        known.path.clear();
        return;
    }
    known.path = path;
    known.version = before;
    known.bytes.assign(bytes, length);
}

bool IsKnownConfig(const char* path, const char* bytes, size_t length)
{
    platform::FILE_VERSION version;
    if (!platform::FileVersionOf(path, &version))
        return false;
    KNOWN_CONFIG& known = KnownConfig();
    std::lock_guard<std::mutex> guard(known.lock);
    return known.path == path && version.SameAs(known.version) && known.bytes.size() == length &&
           std::memcmp(known.bytes.data(), bytes, length) == 0;
}

} // namespace

int32_t FormatMemConfig(uint32_t settings, char* out, int32_t size)
{
    return std::snprintf(out, static_cast<size_t>(size), "{\"Bools\":%d}", static_cast<int32_t>(settings));
}

const char* MemConfigPath()
{
    static thread_local char path[kExeDirectoryCapacity + 16];
    {
        std::lock_guard<std::mutex> guard(g_configPathLock);
        if (!g_configPathOverride.empty()) {
            std::snprintf(path, sizeof(path), "%s", g_configPathOverride.c_str());
            return path;
        }
    }
    return MakeExePath(path, "MemConfig");
}

void SetMemConfigPath(const char* path)
{
    std::lock_guard<std::mutex> guard(g_configPathLock);
    g_configPathOverride = path ? path : "";
}

void MEMORY_FILTER_WINDOW::LoadConfig()
{
    const char* path = MemConfigPath();
    if (!path[0])
        return;
    // One settings word.
    constexpr size_t kFilterSettingsMaxBytes = 64u << 10;
    JSON_DOC doc;
    doc.LoadAndParse(path, kFilterSettingsMaxBytes);
    if (!doc.result)
        return;
    // Every "Bools" member sets the word, so the last one holds. Only an
    // integer is a settings word: anything else leaves the word as it is.
    const JSON_CHILDREN members = JSON_NODE::GetChildren(&doc.root);
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* bools = members.first + i;
        if (bools->keyId == kBoolsKeyId && (bools->flags & kJsonInteger))
            settings = static_cast<uint32_t>(static_cast<int32_t>(bools->value.integer));
    }
}

void MEMORY_FILTER_WINDOW::SaveConfig()
{
    const char* path = MemConfigPath();
    if (!path[0])
        return;
    char bytes[32];
    const int32_t length = FormatMemConfig(settings, bytes, sizeof(bytes));
    // The file is rewritten only when its bytes would change: a rebuild runs
    // whenever the memory's relations change. Nor is it read again while it
    // keeps the version it had when this process last saw those bytes in it.
    if (IsKnownConfig(path, bytes, static_cast<size_t>(length)))
        return;
    platform::FILE_VERSION before;
    const bool versioned = platform::FileVersionOf(path, &before);
    char held[sizeof(bytes)] = {};
    size_t heldLength = 0;
    if (std::FILE* in = platform::OpenRegularFileForReading(path)) {
        heldLength = std::fread(held, 1, sizeof(held), in);
        std::fclose(in);
    }
    if (heldLength == static_cast<size_t>(length) && std::memcmp(held, bytes, heldLength) == 0) {
        if (versioned)
            RememberConfig(path, before, held, heldLength);
        return;
    }
    // A file that cannot be written is logged by the save, once: the
    // settings stay for this run.
    TEMP_FILE saving;
    if (saving.Open(path, "wb")) {
        if (std::fwrite(bytes, 1, static_cast<size_t>(length), saving.file) != static_cast<size_t>(length))
            saving.finalName[0] = 0; // the previous settings stay
        saving.Commit();
    }
}

//-------------------------------------------------------------------------
// [SECTION] Construction
//-------------------------------------------------------------------------

MEMORY_FILTER_WINDOW::MEMORY_FILTER_WINDOW(MEMORY* memoryObject, int builtByViewer)
    : memory(memoryObject), settings(kFilterDefaults | (builtByViewer ? kFilterBuiltByViewer : 0u)),
      maxLevel(0.0f)
{
    MEMORY_LOCK guard(memory);
    results.Reserve(10000);
    maxLevel = static_cast<float>(memory ? memory->highestLevel : 0);
    LoadConfig();
}

//-------------------------------------------------------------------------
// [SECTION] Rebuild
//-------------------------------------------------------------------------

bool MEMORY_FILTER_WINDOW::PassesConceptTest(CONCEPT* node) const
{
    if (settings & kFilterDepth) {
        const float level = static_cast<float>(node->level);
        if (level < minLevel || level > maxLevel)
            return false;
    }
    if (!(settings & kFilterConcepts))
        return false;
    if (!(settings & kFilterHidden) && (node->conceptFlags & kConceptInternal))
        return false;
    if (!(settings & kFilterOnlyActions))
        return true;
    if (!(node->conceptFlags & kConceptAction))
        return false;
    if ((settings & kFilterOntological) && !(node->conceptFlags & kConceptOntological))
        return false;
    const RELATION* defining = CONCEPT::GetDefiningRelation(node);
    const bool hasFourthEnd = defining && defining->data.P;
    if (!(settings & kFilterWithObject) && hasFourthEnd)
        return false;
    if (!(settings & kFilterWithoutObject) && !hasFourthEnd)
        return false;
    return true;
}

namespace {

// The value of the change test: it moves when the number of relations or
// the number of elements of a listed kind changes, so that a list never
// keeps an entity that is gone.
int32_t ChangeValue(MEMORY* memory)
{
    if (!memory || memory->tables.count < MT_COUNT)
        return 0;
    int32_t value = 6 * memory->tables[MT_RELATION]->elements.count;
    for (MEMORY_TABLE t : {MT_CONCEPT, MT_WORD_PREFIX, MT_WORD_ROOT, MT_WORD_SUFFIX, MT_ASSOCIATION})
        value += memory->tables[t]->elements.count;
    return value;
}

} // namespace

void MEMORY_FILTER_WINDOW::AddElement(INTERFACEABLE* element)
{
    *results.Push() = element->cluster;
}

void MEMORY_FILTER_WINDOW::Rebuild()
{
    results.count = 0;
    SaveConfig();
    if (!memory || memory->tables.count < MT_COUNT)
        return;
    // A concept is the only CONCEPT member of its cluster: the concepts give
    // distinct rows. Later kinds may share an entity with a listed one.
    if (settings & kFilterConcepts) {
        TYPE_TABLE* table = memory->tables[MT_CONCEPT];
        for (void* object : table->elements) {
            auto* node = static_cast<CONCEPT*>(object);
            if (node->cluster && PassesConceptTest(node) && filter.MatchElement(node))
                AddElement(node);
        }
    }
    std::unordered_set<INTERFACEABLE::CLUSTER*> listed;
    bool listedBuilt = false;
    auto addOnce = [&](INTERFACEABLE* element) {
        if (!element->cluster || !filter.MatchElement(element))
            return;
        if (!listedBuilt) {
            listed.insert(results.begin(), results.end());
            listedBuilt = true;
        }
        if (listed.insert(element->cluster).second)
            AddElement(element);
    };
    auto addTable = [&](MEMORY_TABLE t) {
        for (void* object : memory->tables[t]->elements)
            addOnce(static_cast<INTERFACEABLE*>(object));
    };
    if (settings & kFilterSnippets) {
        addTable(MT_WORD_PREFIX);
        addTable(MT_WORD_ROOT);
        addTable(MT_WORD_SUFFIX);
    }
    if (settings & kFilterAssociations)
        addTable(MT_ASSOCIATION);
    if (settings & kFilterEmotions) {
        TYPE_DESC* type = StaticType(ST_IEMOTION);
        if (type && type->objectSize > 0) {
            // The live list of the type's pool holds the emotions of every
            // memory: this memory's are those whose cluster belongs to it.
            DYN_ARRAY<INTERFACEABLE*> mine;
            {
                CS_GUARD guard(type->lock);
                for (uint8_t* cell = type->pool.FirstLive(); cell; cell = type->pool.NextLive(cell)) {
                    auto* emotion = reinterpret_cast<IEMOTION*>(cell);
                    if (emotion->cluster && emotion->cluster->memory == memory)
                        *mine.Push() = emotion;
                }
            }
            for (INTERFACEABLE* emotion : mine)
                addOnce(emotion);
        }
    }
}

void MEMORY_FILTER_WINDOW::RefreshResults()
{
    const int32_t value = ChangeValue(memory);
    if (value != changeSum) {
        changeSum = value;
        settings |= kFilterRebuild;
    }
    // Every edit of the text rebuilds, also one that keeps its length.
    const int32_t length = static_cast<int32_t>(std::strlen(filter.text));
    if (length != lengthAtRebuild || std::strcmp(filter.text, textAtRebuild) != 0 || (settings & kFilterRebuild)) {
        lengthAtRebuild = length;
        std::memcpy(textAtRebuild, filter.text, sizeof(textAtRebuild));
        filter.Parse();
        // The rebuild saves the word with every bit it has, the rebuild bit
        // included: a file may hold it, and then the next run's first frame
        // rebuilds.
        Rebuild();
        settings &= ~kFilterRebuild;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Column
//-------------------------------------------------------------------------

void MEMORY_FILTER_WINDOW::Draw(ImGuiContext* ui, const char* title, bool* open, float* x, float widthRequest)
{
    if (MEMORYGUI* viewer = FindMemoryGui(memory))
        viewer->drawnFilterWindow = this;
    const float width = SplitWidth(ui, x, widthRequest, kMemoryWindowMaxWidth);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin(UiText(title), open, flags)) {
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        position[0] = p.x;
        position[1] = p.y;
        size[0] = s.x;
        size[1] = s.y;
        DrawMemoryBlockWindow(this, ui, width);
    }
    ImGui::End();
}
