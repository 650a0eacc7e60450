// Accumulation graphs, their lists and the vote cache file.
//
// The cache is relaxed JSON written line by line; every element and every
// array item ends with a comma, which the reader accepts. Names and
// descriptions are typed by the user: their double quotes, backslashes and
// line breaks are written as escapes that the reader undoes, so that no text
// can change the file's structure or make it unreadable.
#include "voting/accumulation_graph.h"

#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/temp_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Graphs and their lists
//-------------------------------------------------------------------------

static std::atomic<int32_t> g_nextGraphSerial{0};

ACCUMULATION_GRAPH::ACCUMULATION_GRAPH() : serial(g_nextGraphSerial.fetch_add(1)) {}

ACCUMULATION_LISTS::~ACCUMULATION_LISTS()
{
    ClearAccumulations(this);
}

void AppendAccumulation(ACCUMULATION_LISTS* lists, ACCUMULATION_GRAPH* graph)
{
    graph->shown = 0;
    *lists->graphs.Push() = graph;
}

int32_t ToggleAccumulationShown(ACCUMULATION_LISTS* lists, int32_t index)
{
    if (index < 0 || index >= lists->graphs.count)
        return -1;
    ACCUMULATION_GRAPH* graph = lists->graphs[index];
    if (graph->shown) {
        lists->shown.RemoveAtSwap(lists->shown.IndexOf(graph));
        graph->shown = 0;
    } else {
        *lists->shown.Push() = graph;
        graph->shown = 1;
    }
    return graph->shown;
}

int32_t ClearAccumulations(ACCUMULATION_LISTS* lists)
{
    const int32_t before = lists->graphs.count;
    for (ACCUMULATION_GRAPH* graph : lists->graphs)
        delete graph;
    lists->graphs.count = 0;
    lists->shown.count = 0;
    return before;
}

int32_t SuppressAccumulation(ACCUMULATION_LISTS* lists, int32_t index)
{
    if (index < 0 || index >= lists->graphs.count)
        return 0;
    ACCUMULATION_GRAPH* graph = lists->graphs[index];
    lists->shown.RemoveAtSwap(lists->shown.IndexOf(graph));
    lists->graphs.RemoveAtSwap(index);
    delete graph;
    return 1;
}

uint32_t VoteSeriesColour(int32_t index)
{
    const uint32_t value = static_cast<uint32_t>(index);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Crc32(bytes, 4, 0) | 0xFF808080u;
}

//-------------------------------------------------------------------------
// [SECTION] Vote cache
//-------------------------------------------------------------------------

// Key identifiers of the cache file.
constexpr uint32_t kKeyAccumulations = 0xA72C5219; // "accumulations"
constexpr uint32_t kKeyTime = 0x856A5AA8;          // "t"
constexpr uint32_t kKeyShown = 0x71BEEFF9;         // "b"
constexpr uint32_t kKeyRule = 0x6C09FF9D;          // "r"
constexpr uint32_t kKeyAverage = 0x1CE7528E;       // "avg"
constexpr uint32_t kKeyName = 0x7808A3D2;          // "n"
constexpr uint32_t kKeyDescription = 0x98DD4ACC;   // "d"
constexpr uint32_t kKeyPoints = 0x29EF2D36;        // "pts"

const char* VoteCachePath()
{
    // Made on first use rather than by a static initialiser: no other
    // initialiser reads it, and the order of initialisers across files is not
    // fixed.
    static char path[1024];
    static const bool made = (MakeExePath(path, "Res/VotingCache.hjon"), true);
    (void)made;
    return path;
}

// A quoted text of the cache with its escapes: \" \\ \n \r.
static int32_t WriteQuoted(std::FILE* stream, const char* text)
{
    int32_t ok = std::fputc('"', stream) != EOF;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '"':
            ok &= std::fputs("\\\"", stream) >= 0;
            break;
        case '\\':
            ok &= std::fputs("\\\\", stream) >= 0;
            break;
        case '\n':
            ok &= std::fputs("\\n", stream) >= 0;
            break;
        case '\r':
            ok &= std::fputs("\\r", stream) >= 0;
            break;
        default:
            ok &= std::fputc(*p, stream) != EOF;
            break;
        }
    }
    ok &= std::fputc('"', stream) != EOF;
    return ok;
}

int32_t WriteAccumulationCache(const ACCUMULATION_LISTS& lists, std::FILE* stream)
{
    int32_t ok = std::fputs("{\n\t\"accumulations\":[\n", stream) >= 0;
    for (const ACCUMULATION_GRAPH* graph : lists.graphs) {
        ok &= std::fprintf(stream, "\t\t{\n\t\t\t\"t\":%d,\n\t\t\t\"b\":%d,\n\t\t\t\"r\":%d,\n\t\t\t\"avg\":%g,\n",
                           graph->timeStamp, graph->shown, graph->rule,
                           static_cast<double>(graph->averageWelfare)) > 0;
        if (graph->name.Length() > 0) {
            ok &= std::fputs("\t\t\t\"n\":", stream) >= 0;
            ok &= WriteQuoted(stream, graph->name.c_str());
            ok &= std::fputs(",\n", stream) >= 0;
        }
        if (graph->description.Length() > 0) {
            ok &= std::fputs("\t\t\t\"d\":", stream) >= 0;
            ok &= WriteQuoted(stream, graph->description.c_str());
            ok &= std::fputs(",\n", stream) >= 0;
        }
        ok &= std::fputs("\t\t\t\"pts\":[", stream) >= 0;
        for (float value : graph->points)
            ok &= std::fprintf(stream, "%g,", static_cast<double>(value)) > 0;
        ok &= std::fputs("],\n\t\t},\n", stream) >= 0;
    }
    ok &= std::fputs("\t],\n}\n", stream) >= 0;
    return ok;
}

int32_t SaveAccumulationCache(const ACCUMULATION_LISTS& lists, const char* path, const char** reason)
{
    // The system's reason is read at once, before anything else can change it.
    static thread_local char why[256];
    auto fail = [&](const char* what, int error) {
        if (error)
            std::snprintf(why, sizeof(why), "%s (%s)", what, std::strerror(error));
        else
            std::snprintf(why, sizeof(why), "%s", what);
        if (reason)
            *reason = why;
        LogPrintf("Vote cache not saved: \"%s\": %s\n", path ? path : "", why);
        return 0;
    };
    if (!path || !*path)
        return fail("no path for it", 0);
    TEMP_FILE file;
    errno = 0;
    if (!file.Open(path, "wb"))
        return fail("the file cannot be written", errno);
    errno = 0;
    if (!WriteAccumulationCache(lists, file.file) || std::fflush(file.file) != 0) {
        const int error = errno;
        // An incomplete file must not replace the old one, nor stay behind.
        std::fclose(file.file);
        file.file = nullptr;
        std::remove(file.tempName);
        return fail("writing it failed", error);
    }
    errno = 0;
    if (!file.Commit()) {
        const int error = errno;
        std::remove(file.tempName);
        return fail("it could not be replaced", error);
    }
    return 1;
}

// A number of the file as an int32: out-of-range values are held to the
// nearest int32 (a plain conversion of them is undefined), NaN reads 0.
static int32_t ReadInt32(const JSON_NODE* node)
{
    const double value = JSON_NODE::GetNumber(node, false);
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

static void ReadText(STRING* out, const JSON_NODE* node)
{
    if (node->flags & kJsonText)
        out->Assign(node->value.text.chars, node->value.text.length);
}

int32_t ReadAccumulations(ACCUMULATION_LISTS* lists, const JSON_NODE* array)
{
    int32_t read = 0;
    const JSON_CHILDREN items = JSON_NODE::GetChildren(array);
    for (int32_t i = 0; i < items.count; ++i) {
        const JSON_NODE* item = items.first + i;
        if (!(item->flags & kJsonObject))
            continue;
        ACCUMULATION_GRAPH* graph = new ACCUMULATION_GRAPH;
        int32_t shown = 0;
        const JSON_CHILDREN fields = JSON_NODE::GetChildren(item);
        for (int32_t f = 0; f < fields.count; ++f) {
            const JSON_NODE* field = fields.first + f;
            switch (field->keyId) {
            case kKeyTime:
                graph->timeStamp = ReadInt32(field);
                break;
            case kKeyShown:
                shown = JSON_NODE::GetNumber(field, false) != 0.0 ? 1 : 0;
                break;
            case kKeyRule:
                graph->rule = ReadInt32(field);
                break;
            case kKeyAverage:
                graph->averageWelfare = static_cast<float>(JSON_NODE::GetNumber(field, false));
                break;
            case kKeyName:
                ReadText(&graph->name, field);
                break;
            case kKeyDescription:
                ReadText(&graph->description, field);
                break;
            case kKeyPoints: {
                const JSON_CHILDREN values = JSON_NODE::GetChildren(field);
                graph->points.count = 0;
                graph->points.EnsureCapacity(values.count);
                for (int32_t v = 0; v < values.count; ++v)
                    *graph->points.Push() = static_cast<float>(JSON_NODE::GetNumber(values.first + v, false));
                break;
            }
            default:
                break;
            }
        }
        AppendAccumulation(lists, graph);
        if (shown)
            ToggleAccumulationShown(lists, lists->graphs.count - 1);
        ++read;
    }
    return read;
}

int32_t LoadAccumulationCache(ACCUMULATION_LISTS* lists, const char* path)
{
    if (!path || !*path)
        return 0;
    JSON_DOC doc(path);
    if (!doc.result)
        return 0;
    int32_t read = 0;
    const JSON_CHILDREN children = JSON_NODE::GetChildren(&doc.root);
    for (int32_t i = 0; i < children.count; ++i)
        if (children.first[i].keyId == kKeyAccumulations)
            read += ReadAccumulations(lists, children.first + i);
    return read;
}
