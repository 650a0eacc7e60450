// Accumulation graphs, their lists and the vote cache file.
//
// The cache is relaxed JSON written line by line; every element and every
// array item ends with a comma, which the reader accepts. Names and
// descriptions are typed by the user: their double quotes, backslashes and
// line breaks are written as escapes that the reader undoes, so that no text
// can change the file's structure or make it unreadable.
#include "voting/accumulation_graph.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/data_file.h"
#include "core/file_trouble.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "platform/file_system.h"
#include "voting/vote_record.h"

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// True when the value may be written and read back as a float: finite and
// within float range (a wider value turns into infinity as a float).
static bool IsCacheValue(double value)
{
    return std::fabs(value) <= static_cast<double>(FLT_MAX);
}

// A value of a graph item as read: a number within float range; a text
// counts as 0 (an earlier writer's "inf" and "nan" excepted: they stood for a
// value out of range). False for a value out of range.
static bool ReadCacheValue(const JSON_NODE* node, double* value)
{
    if (node->flags & kJsonText) {
        const double named = std::strtod(node->value.text.chars, nullptr);
        *value = 0.0;
        return std::isfinite(named);
    }
    *value = JSON_NODE::GetNumber(node, false);
    return IsCacheValue(*value);
}

// The reason a graph cannot be kept in the cache, or null.
static const char* GraphFault(const ACCUMULATION_GRAPH* graph)
{
    if (graph->points.count > kWelfareBinCount)
        return "more points than welfare levels";
    if (!IsCacheValue(graph->averageWelfare))
        return "an average welfare out of range";
    for (float value : graph->points)
        if (!IsCacheValue(value))
            return "a point out of range";
    return nullptr;
}

int32_t WriteAccumulationCache(const ACCUMULATION_LISTS& lists, std::FILE* stream)
{
    int32_t ok = std::fputs("{\n\t\"accumulations\":[\n", stream) >= 0;
    int32_t leftOut = 0;
    for (const ACCUMULATION_GRAPH* graph : lists.graphs) {
        // "%g" writes an infinity as "inf", which no reader takes: such a
        // graph would make the whole file unreadable.
        if (GraphFault(graph)) {
            ++leftOut;
            continue;
        }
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
    if (leftOut)
        LogPrintf("Vote cache: %d graph(s) with values out of range left out of the file\n", leftOut);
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
    if (IsFileHeldFromSaves(path))
        return fail("the file could not be read in this run: it is kept as it is", 0);
    TEMP_FILE file;
    file.logsFailure = 0; // told here, with the cache's own words
    errno = 0;
    if (!file.Open(path, "wb"))
        return fail("the file cannot be written", errno);
    errno = 0;
    if (!WriteAccumulationCache(lists, file.file) || std::fflush(file.file) != 0) {
        const int error = errno;
        // Dropped: an incomplete file must not replace the old one, nor stay
        // behind.
        file.finalName[0] = 0;
        file.Commit();
        return fail("writing it failed", error);
    }
    errno = 0;
    if (!file.Commit()) {
        // A private temporary file that did not take the final name is
        // removed by Commit.
        return fail("it could not be replaced", errno);
    }
    return 1;
}

static void ReadText(STRING* out, const JSON_NODE* node)
{
    if (node->flags & kJsonText)
        out->Assign(node->value.text.chars, node->value.text.length);
}

// The graph of one object item; null (and *why) when it fails the checks of
// a graph. *shown receives its "b".
static ACCUMULATION_GRAPH* ReadGraphItem(const JSON_NODE* item, int32_t* shown, const char** why,
                                         int32_t* mistyped)
{
    *shown = 0;
    *why = nullptr;
    *mistyped = 0;
    // A value of another type than its field's reads as 0 (or nothing), and
    // is counted: the graph is kept, but the file is damaged.
    auto expect = [mistyped](const JSON_NODE* node, uint16_t types) {
        if (!(node->flags & types))
            ++*mistyped;
    };
    constexpr uint16_t kNumber = kJsonInteger | kJsonDouble;
    ACCUMULATION_GRAPH* graph = new ACCUMULATION_GRAPH;
    const JSON_CHILDREN fields = JSON_NODE::GetChildren(item);
    for (int32_t f = 0; f < fields.count && !*why; ++f) {
        const JSON_NODE* field = fields.first + f;
        switch (field->keyId) {
        case kKeyTime:
            // A number no int32 holds counts as none, as a text would.
            if (!JSON_NODE::GetInt32(field, &graph->timeStamp))
                ++*mistyped;
            break;
        case kKeyShown:
            expect(field, kNumber);
            *shown = JSON_NODE::GetNumber(field, false) != 0.0 ? 1 : 0;
            break;
        case kKeyRule:
            if (!JSON_NODE::GetInt32(field, &graph->rule))
                ++*mistyped;
            break;
        case kKeyAverage: {
            expect(field, kNumber);
            // Checked as read: a double beyond float range has no float.
            double value = 0.0;
            if (ReadCacheValue(field, &value))
                graph->averageWelfare = static_cast<float>(value);
            else
                *why = "an average welfare out of range";
            break;
        }
        case kKeyName:
            expect(field, kJsonText);
            ReadText(&graph->name, field);
            break;
        case kKeyDescription:
            expect(field, kJsonText);
            ReadText(&graph->description, field);
            break;
        case kKeyPoints: {
            expect(field, kJsonArray);
            const JSON_CHILDREN values = JSON_NODE::GetChildren(field);
            if (values.count > kWelfareBinCount) {
                *why = "more points than welfare levels";
                break;
            }
            graph->points.count = 0;
            graph->points.EnsureCapacity(values.count);
            for (int32_t v = 0; v < values.count && !*why; ++v) {
                double value = 0.0;
                expect(values.first + v, kNumber);
                if (ReadCacheValue(values.first + v, &value))
                    *graph->points.Push() = static_cast<float>(value);
                else
                    *why = "a point out of range";
            }
            break;
        }
        default:
            break;
        }
    }
    if (*why) {
        delete graph;
        return nullptr;
    }
    return graph;
}

static void AppendReadGraph(ACCUMULATION_LISTS* lists, ACCUMULATION_GRAPH* graph, int32_t shown)
{
    AppendAccumulation(lists, graph);
    if (shown)
        ToggleAccumulationShown(lists, lists->graphs.count - 1);
}

int32_t ReadAccumulations(ACCUMULATION_LISTS* lists, const JSON_NODE* array, int32_t* dropped, int32_t* mistyped)
{
    int32_t read = 0;
    const JSON_CHILDREN items = JSON_NODE::GetChildren(array);
    for (int32_t i = 0; i < items.count; ++i) {
        const JSON_NODE* item = items.first + i;
        if (!(item->flags & kJsonObject))
            continue;
        int32_t shown = 0;
        const char* why = nullptr;
        int32_t wrongTypes = 0;
        ACCUMULATION_GRAPH* graph = ReadGraphItem(item, &shown, &why, &wrongTypes);
        if (!graph) {
            LogPrintf("Vote cache: the graph at line %u is left out: %s\n", item->Line() + 1, why);
            if (dropped)
                ++*dropped;
            continue;
        }
        if (wrongTypes > 0) {
            LogPrintf("Vote cache: the graph at line %u has %d value(s) of the wrong type or out of range, read as 0\n",
                      item->Line() + 1, wrongTypes);
            if (mistyped)
                ++*mistyped;
        }
        AppendReadGraph(lists, graph, shown);
        ++read;
    }
    return read;
}

namespace {

// The head of a cache as the writer lays it out; each graph item then runs
// from a line kItemOpen to a line kItemClose, and the file ends with the
// lines kListClose and "}".
constexpr const char kWriterHead[] = "{\n\t\"accumulations\":[\n";
constexpr const char kItemOpen[] = "\t\t{";
constexpr const char kItemClose[] = "\t\t},";
constexpr const char kListClose[] = "\t],";

struct TEXT_LINE {
    const char* start;
    size_t length;
};

bool LineIs(const TEXT_LINE& line, const char* text)
{
    const size_t length = std::strlen(text);
    return line.length == length && std::memcmp(line.start, text, length) == 0;
}

// The line at *at (without its line feed); *at moves past it.
TEXT_LINE NextTextLine(const char* text, size_t size, size_t* at)
{
    const char* start = text + *at;
    const void* feed = std::memchr(start, '\n', size - *at);
    const size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : size - *at;
    *at += feed ? length + 1 : length;
    return {start, length};
}

// Reads the items of a cache in the writer's layout one by one, each parsed
// alone with a bounded number of nodes: a damaged item costs only its own
// graph, and the items before a cut are kept.
void ReadWriterLayout(ACCUMULATION_LISTS* lists, const char* text, size_t size, ACCUMULATION_CACHE_REPORT* report)
{
    JSON_DOC item;
    size_t at = sizeof kWriterHead - 1;
    bool closed = false;
    uint32_t lineNumber = 2;
    while (at < size && !closed) {
        const size_t itemStart = at;
        const uint32_t itemLine = ++lineNumber;
        const TEXT_LINE line = NextTextLine(text, size, &at);
        if (LineIs(line, kListClose)) {
            // Only "}" and blanks may follow.
            for (size_t i = at; i < size; ++i) {
                if (text[i] != '}' && text[i] != '\n' && text[i] != '\r' && text[i] != ' ' && text[i] != '\t') {
                    LogPrintf("Vote cache: bytes after the end of the graph list (line %u)\n", lineNumber + 1);
                    report->damaged = 1;
                    break;
                }
            }
            closed = true;
            break;
        }
        if (!LineIs(line, kItemOpen)) {
            LogPrintf("Vote cache: line %u is no graph\n", itemLine);
            report->damaged = 1;
            continue;
        }
        // The item runs to its closing line; another opening line, the end
        // of the list or of the file before it means the item was cut.
        bool complete = false;
        size_t itemEnd = at;
        while (at < size) {
            const size_t lineStart = at;
            const TEXT_LINE inner = NextTextLine(text, size, &at);
            ++lineNumber;
            if (LineIs(inner, kItemClose)) {
                complete = true;
                itemEnd = at;
                break;
            }
            if (LineIs(inner, kItemOpen) || LineIs(inner, kListClose)) {
                at = lineStart; // read again as the next line of the list
                --lineNumber;
                break;
            }
        }
        if (!complete) {
            LogPrintf("Vote cache: the graph at line %u is cut short and left out\n", itemLine);
            ++report->dropped;
            continue;
        }
        item.SetText(text + itemStart, itemEnd - itemStart);
        item.parser.maxNodes = kCacheMaxItemNodes;
        if (!item.Parse() || !(item.root.flags & kJsonObject)) {
            LogPrintf("Vote cache: the graph at line %u is left out: %s\n", itemLine,
                      item.parser.nodeLimitHit ? "it holds more values than a graph can" : "it does not parse");
            ++report->dropped;
            continue;
        }
        int32_t shown = 0;
        const char* why = nullptr;
        int32_t wrongTypes = 0;
        ACCUMULATION_GRAPH* graph = ReadGraphItem(&item.root, &shown, &why, &wrongTypes);
        if (!graph) {
            LogPrintf("Vote cache: the graph at line %u is left out: %s\n", itemLine, why);
            ++report->dropped;
            continue;
        }
        if (wrongTypes > 0) {
            LogPrintf("Vote cache: the graph at line %u has %d value(s) of the wrong type or out of range, read as 0\n", itemLine,
                      wrongTypes);
            ++report->mistyped;
        }
        AppendReadGraph(lists, graph, shown);
        ++report->read;
    }
    if (!closed) {
        LogPrintf("Vote cache: the file ends before its graph list does\n");
        report->damaged = 1;
    }
    if (report->dropped > 0 || report->mistyped > 0)
        report->damaged = 1;
}

} // namespace

int32_t LoadAccumulationCache(ACCUMULATION_LISTS* lists, const char* path, ACCUMULATION_CACHE_REPORT* reportOut)
{
    ACCUMULATION_CACHE_REPORT local;
    ACCUMULATION_CACHE_REPORT* report = reportOut ? reportOut : &local;
    *report = ACCUMULATION_CACHE_REPORT{};
    if (!path || !*path)
        return 0;
    char* text = nullptr;
    size_t size = 0;
    // Measured before anything is read.
    switch (ReadDataFile(path, kCacheMaxBytes, &text, &size)) {
    case DATA_FILE_READ_OK:
        break;
    case DATA_FILE_MISSING:
    case DATA_FILE_NOT_REGULAR: // logged by the reader, skipped like a missing file
        return 0;
    case DATA_FILE_UNREADABLE: // told by the reader, and no save replaces it in this run
        report->unreadable = 1;
        return 0;
    case DATA_FILE_TOO_LARGE:
        LogPrintf("Vote cache: \"%s\" is larger than %u MB: it is not read\n", path,
                  static_cast<unsigned>(kCacheMaxBytes >> 20));
        report->damaged = 1;
        return 0;
    case DATA_FILE_READ_FAILED:
        LogPrintf("Vote cache: \"%s\" could not be read\n", path);
        report->damaged = 1;
        return 0;
    }
    ReadAccumulationCacheText(lists, text, size, report);
    CommonHeapFree(text);
    if (report->damaged)
        LogPrintf("Vote cache: \"%s\" is damaged: %d graph(s) read, %d left out\n", path, report->read,
                  report->dropped);
    return report->read;
}

int32_t ReadAccumulationCacheText(ACCUMULATION_LISTS* lists, const char* text, size_t size,
                                  ACCUMULATION_CACHE_REPORT* report)
{
    *report = ACCUMULATION_CACHE_REPORT{};
    if (!text || size == 0)
        return 0;
    {
        JSON_DOC doc;
        doc.SetText(text, size);
        doc.parser.maxNodes = kCacheMaxNodes;
        if (doc.Parse()) {
            const JSON_CHILDREN children = JSON_NODE::GetChildren(&doc.root);
            for (int32_t i = 0; i < children.count; ++i)
                if (children.first[i].keyId == kKeyAccumulations)
                    report->read +=
                        ReadAccumulations(lists, children.first + i, &report->dropped, &report->mistyped);
            report->damaged = report->dropped > 0 || report->mistyped > 0;
            return report->read;
        }
        LogPrintf("Vote cache: the file %s\n", doc.parser.nodeLimitHit
                                                    ? "holds more values than one read takes: it is read graph by graph"
                                                    : "does not parse whole");
    }
    // A file that does not parse whole, laid out as the writer lays it out
    // (cut short, or with a graph an earlier writer could not write): read
    // graph by graph, so that the damage costs only what it touches.
    if (size >= sizeof kWriterHead - 1 && std::memcmp(text, kWriterHead, sizeof kWriterHead - 1) == 0)
        ReadWriterLayout(lists, text, size, report);
    else
        report->damaged = 1;
    return report->read;
}

int32_t SetAsideDamagedCache(const char* path, char* aside, size_t asideSize)
{
    return SetAsideDamagedFile(path, aside, asideSize);
}
