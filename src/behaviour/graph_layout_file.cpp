// Layout files of named concept graphs: the writer (history part or
// positions part), the reader, the applying of a positions part, and the
// file's place inside "GraphsData/".
//
// One file is one line of relaxed JSON, Windows-1252 like every text inside:
// "{f:<flag word>," then "actions:[<steps>]," when the graph has a history,
// else "pos:[<entries>],", then "}". Commas follow every member and item. A
// kind-0 step's name is written between double quotes with '"' and '\\'
// escaped, so that every name reads back; a file without escapes reads the
// same. A save goes to a temporary file renamed over the old one: a failed
// save leaves the previous file whole.
//
// Index of this file:
// [SECTION] Folder and file names
// [SECTION] Writer
// [SECTION] Reader
// [SECTION] Save and load
// [SECTION] Export and import
#include "behaviour/graph_layout_file.h"

#include "core/directory_path.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/number_range.h"
#include "core/temp_file.h"
#include "core/text_encoding.h"
#include "platform/file_system.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"
#include "memory_ui/concept_graph.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Folder and file names
//-------------------------------------------------------------------------

namespace {

// Guards g_folderOverride, which can be replaced while another thread builds a path from it.
std::mutex g_folderLock;
// Empty means no override: the folder beside the executable is used.
std::string g_folderOverride;

// Members are looked up by the checksum of their key, and case counts. The writer spells the same
// keys as text, so a key renamed there needs its constant changed here.
constexpr uint32_t kKeyF = 0x76D32BE0;       // Crc32("f")
constexpr uint32_t kKeyActions = 0x0548F1EF; // Crc32("actions")
constexpr uint32_t kKeyPos = 0x80D9E6AC;     // Crc32("pos")
constexpr uint32_t kKeyT = 0x856A5AA8;       // Crc32("t")
constexpr uint32_t kKeyL = 0x9606C2FE;       // Crc32("l")
constexpr uint32_t kKeyD = 0xA3B36A04;       // Crc32("D")

} // namespace

const char* GraphsDataFolder()
{
    // One buffer per thread: the returned pointer stays valid until the same thread calls again,
    // which overwrites the text.
    thread_local char path[platform::kMaxPathBytes];
    {
        std::lock_guard<std::mutex> guard(g_folderLock);
        if (!g_folderOverride.empty()) {
            // Copied while the lock is held, because the string may be reassigned as soon as it is
            // released.
            std::snprintf(path, sizeof(path), "%s", g_folderOverride.c_str());
            return path;
        }
    }
    return MakeExePath(path, "%s", kGraphsDataFolder);
}

void SetGraphsDataFolder(const char* path)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    // Null and an empty string both bring back the default folder.
    g_folderOverride = path ? path : "";
}

bool GraphLayoutFileName(const char* name, char* out, int32_t size)
{
    // Emptied first, so that a refused name leaves an empty string in out and no old text.
    if (size > 0)
        out[0] = 0;
    if (!name || !name[0] || size <= 0)
        return false;
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    // The first call, without a buffer, only gives the converted length; the second one fills the
    // string.
    std::string converted(static_cast<size_t>(AnsiToUtf8(name, length, nullptr)), '\0');
    AnsiToUtf8(name, length, converted.data());
    // The text is UTF-8 by now. Only ASCII bytes are replaced, so characters of several bytes stay
    // whole. The name a/b\c becomes a_b_c.
    for (char& c : converted) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    // These two would name the folder itself and its parent; they become "_." and "_..".
    if (converted == "." || converted == "..")
        converted.insert(0, "_");
    // A name that does not fit with its terminator is refused, not cut, since a cut name could be
    // that of another graph's file.
    if (converted.size() + 1 > static_cast<size_t>(size))
        return false;
    std::memcpy(out, converted.c_str(), converted.size() + 1);
    return true;
}

bool GraphLayoutPath(const char* name, char* out, int32_t size)
{
    if (size > 0)
        out[0] = 0;
    char fileName[platform::kMaxPathBytes];
    const char* folder = GraphsDataFolder();
    if (!folder[0] || !GraphLayoutFileName(name, fileName, sizeof(fileName)))
        return false;
    const int written = std::snprintf(out, static_cast<size_t>(size), "%s/%s", folder, fileName);
    // snprintf answers the length it wanted to write, so a value equal to size already means the
    // last character was lost. The cut path is emptied so that it cannot be opened.
    if (written < 0 || written >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Writer
//-------------------------------------------------------------------------

namespace {

__attribute__((format(printf, 2, 3))) void AppendFormat(std::string* out, const char* format, ...)
{
    // Meant for numbers and short fixed words: output beyond 127 characters is cut. Names have no
    // such bound and go through AppendQuotedName instead.
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
        out->append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

// A name between double quotes, '"' and '\\' escaped so that it reads back.
void AppendQuotedName(std::string* out, const char* name)
{
    out->push_back('"');
    for (const char* p = name ? name : ""; *p; ++p) {
        // The name a"b is written "a\"b". Other bytes go out unchanged, and a null name gives an
        // empty pair of quotes.
        if (*p == '"' || *p == '\\')
            out->push_back('\\');
        out->push_back(*p);
    }
    out->push_back('"');
}

} // namespace

void CONCEPT_GRAPH::WritePosition(const GRAPH_POSITION_RECORD* records, int32_t count, std::string* out)
{
    // Null records write nothing, whatever the count. %g keeps six significant digits: 1234.567 is
    // written 1234.57.
    for (int32_t i = 0; records && i < count; ++i)
        AppendFormat(out, "[%d,%g,%g],", records[i].id, static_cast<double>(records[i].x),
                     static_cast<double>(records[i].y));
}

void CONCEPT_GRAPH::WriteHistoryStep(const GRAPH_HISTORY_STEP& step, std::string* out)
{
    AppendFormat(out, "{t:%d,", step.kind);
    // Left out when 0. The reader then leaves the field alone, and LoadPositions hands it a zeroed
    // step, so the value comes back as 0.
    if (step.flag != 0)
        AppendFormat(out, "l:%d,", step.flag);
    out->append("D:[");
    switch (step.kind) {
    // The payload is the name's text for this kind. A step with first word 5, no flag and the name
    // Cat gives {t:0,D:[5,"Cat"]}, with the closing comma.
    case kHistoryConceptAdded:
        AppendFormat(out, "%d,", step.data[0]);
        AppendQuotedName(out, static_cast<const char*>(step.payload));
        break;
    case kHistoryLinkAdded:
        AppendFormat(out, "%d,%d,%d", step.data[0], step.data[1], step.data[2]);
        break;
    case kHistoryMerge:
    case kHistoryDestroy:
        AppendFormat(out, "%d,%d", step.data[0], step.data[1]);
        break;
    case kHistoryPositions:
        // For this kind the payload is an array of position records and the second data word is
        // its length; ReadHistoryStep fills the same two fields.
        WritePosition(static_cast<const GRAPH_POSITION_RECORD*>(step.payload), step.data[1], out);
        break;
    default:
        break;
    }
    out->append("]},");
}

void CONCEPT_GRAPH::WriteActionPositions(CONCEPT_GRAPH* graph, std::string* out, const char* key)
{
    // A graph with a history writes only that. The positions part is for a graph with no steps,
    // and key names it.
    if (graph->history.count > 0) {
        out->append("actions:[");
        for (const GRAPH_HISTORY_STEP& step : graph->history)
            WriteHistoryStep(step, out);
        out->append("],");
        return;
    }
    AppendFormat(out, "%s:[", key);
    for (ELEM* element : graph->elems) {
        if (!IsLiveRecord(graph, element))
            continue;
        RELATION* relation = RELATION::Cast(element);
        if (!relation)
            continue;
        // The first absent position ends the relation's list of ends. Slot 1 is the link, whose
        // node stands for the relation itself, so it is written with the relation's id: relation
        // 40 between 12 and 15 gives c12, r40, c15.
        for (int32_t j = 0; j < 4; ++j) {
            const ImVec2* position = ELEM::GetEndPosition(element, j);
            if (!position)
                break;
            INTERFACEABLE* end = relation->data.End(j);
            const int32_t id = j == 1 ? relation->id : (end ? end->id : -1);
            AppendFormat(out, "[\"%c%d\", %g,%g],", j == 1 ? 'r' : 'c', id, static_cast<double>(position->x),
                         static_cast<double>(position->y));
        }
    }
    for (C* node : graph->standaloneNodes) {
        if (!IsLiveRecord(graph, node))
            continue;
        CONCEPT* concept_ = CONCEPT::Cast(node);
        if (!concept_)
            continue;
        // A bare number, without the c or r prefix; ApplyPositions takes a plain number for a
        // concept id.
        AppendFormat(out, "[%d, %g,%g],", concept_->id, static_cast<double>(node->position.x),
                     static_cast<double>(node->position.y));
    }
    out->append("],");
}

//-------------------------------------------------------------------------
// [SECTION] Reader
//-------------------------------------------------------------------------

namespace {

// The integer value of a number node (a double is cut), 0 for anything else.
int32_t IntegerOf(const JSON_NODE* node)
{
    if (!node)
        return 0;
    if (node->flags & kJsonInteger)
        return node->value.integer >= INT32_MIN && node->value.integer <= INT32_MAX
                   ? static_cast<int32_t>(node->value.integer)
                   : 0;
    // A number no identifier holds (1e10, -3e9) names nothing rather than
    // converting to nothing defined.
    if ((node->flags & kJsonDouble) && node->value.real >= -2147483648.0 && node->value.real <= 2147483647.0)
        return static_cast<int32_t>(node->value.real);
    return 0;
}

// Null past the end, which IntegerOf turns into 0, so a short item needs no check of its own. The
// index must not be negative.
const JSON_NODE* ItemAt(JSON_CHILDREN items, int32_t i)
{
    return i < items.count ? items.first + i : nullptr;
}

} // namespace

void CONCEPT_GRAPH::ReadPositions(GRAPH_POSITION_RECORD** records, int32_t* count, const JSON_NODE* list)
{
    const JSON_CHILDREN items = JSON_NODE::GetChildren(list);
    *records = nullptr;
    *count = 0;
    if (items.count <= 0)
        return;
    // Handed over to the caller through records; ReadHistoryStep stores it as the payload of its
    // step.
    auto* array = new GRAPH_POSITION_RECORD[static_cast<size_t>(items.count)];
    for (int32_t i = 0; i < items.count; ++i) {
        const JSON_CHILDREN values = JSON_NODE::GetChildren(items.first + i);
        array[i].id = IntegerOf(ItemAt(values, 0));
        // Numbers only: a quoted number reads 0.
        array[i].x = DoubleToFloat(JSON_NODE::GetNumber(ItemAt(values, 1), false));
        array[i].y = DoubleToFloat(JSON_NODE::GetNumber(ItemAt(values, 2), false));
    }
    *records = array;
    *count = items.count;
}

// Fills only the fields present in the text, so the step must come zeroed. A missing kind is the
// one reason for false; a step of an unknown kind is accepted without its data.
bool CONCEPT_GRAPH::ReadHistoryStep(GRAPH_HISTORY_STEP* step, const JSON_NODE* node)
{
    const JSON_NODE* kind = JSON_NODE::FindChild(node, kKeyT);
    if (!kind)
        return false;
    step->kind = IntegerOf(kind);
    if (const JSON_NODE* mark = JSON_NODE::FindChild(node, kKeyL))
        step->flag = IntegerOf(mark);
    const JSON_NODE* dataList = JSON_NODE::FindChild(node, kKeyD);
    const JSON_CHILDREN data = JSON_NODE::GetChildren(dataList);
    switch (step->kind) {
    case kHistoryConceptAdded: {
        step->data[0] = IntegerOf(ItemAt(data, 0));
        const JSON_NODE* name = ItemAt(data, 1);
        // A missing or non-text name becomes an empty string, so the payload of this kind is not
        // null when it is written out again.
        const bool isText = name && (name->flags & kJsonText);
        const int32_t length = isText ? name->value.text.length : 0;
        // Counted text is copied into a block of its own with a terminator added. The step must
        // own its name because the parsed document goes away after loading.
        char* copy = new char[static_cast<size_t>(length) + 1];
        if (length)
            std::memcpy(copy, name->value.text.chars, static_cast<size_t>(length));
        copy[length] = 0;
        step->payload = copy;
        break;
    }
    case kHistoryLinkAdded:
    case kHistoryMerge:
    case kHistoryDestroy:
        // Items past the four data words are ignored.
        for (int32_t i = 0; i < 4 && i < data.count; ++i)
            step->data[i] = IntegerOf(data.first + i);
        break;
    case kHistoryPositions: {
        GRAPH_POSITION_RECORD* records = nullptr;
        int32_t count = 0;
        ReadPositions(&records, &count, dataList);
        step->payload = records;
        // The count goes where WriteHistoryStep looks for it, in the second data word.
        step->data[1] = count;
        break;
    }
    default:
        break;
    }
    return true;
}

void CONCEPT_GRAPH::ApplyPositions(CONCEPT_GRAPH* graph, const JSON_NODE* list)
{
    // Without a memory the items are still checked for their shape, but no node is moved.
    MEMORY* memory = vMEMORY::FindMemory(graph->memory);
    const JSON_CHILDREN items = JSON_NODE::GetChildren(list);
    for (int32_t i = 0; i < items.count; ++i) {
        const JSON_CHILDREN values = JSON_NODE::GetChildren(items.first + i);
        // An item of another shape ends the whole list: no positions step.
        if (values.count != 3)
            return;
        const JSON_NODE* first = values.first;
        bool relation = false;
        int32_t id = 0;
        // The text "r40" means relation 40 and "c12" concept 12, while a plain 12 is also concept
        // 12. A letter other than r counts as a concept.
        if (first->flags & kJsonText) {
            const char* text = first->value.text.chars;
            relation = text[0] == 'r';
            // The empty text is tested first, as text + 1 would lie beyond its terminator. Digits
            // that cannot be read give 0.
            id = text[0] ? Int64ToInt32(std::strtoll(text + 1, nullptr, 10)) : 0;
        } else {
            id = IntegerOf(first);
        }
        if (!memory)
            continue;
        TYPE_TABLE* table = memory->GetTableFor(StaticType(relation ? ST_RELATION : ST_CONCEPT));
        INTERFACEABLE* element = table ? IdIndexFindExact(table, id, 0) : nullptr;
        // An element that is gone or belongs to another memory only loses its own item; the list
        // goes on.
        if (!element || IsDestroyedElement(element) || element->owner != memory)
            continue;
        C* node = nullptr;
        if (relation) {
            // The node the writer read for the relation's slot: its own node,
            // or the concept's node when the relation is a concept itself.
            if (ELEM* owner = FindElem(graph, RELATION::Cast(element)))
                node = ELEM::GetEndData(owner, 1);
        } else {
            // Only an existing node is looked up. A concept without one in this graph is skipped,
            // not added.
            node = static_cast<C*>(GetFacet(element, graph->conceptDataType));
        }
        if (!node)
            continue;
        node->position = ImVec2(DoubleToFloat(JSON_NODE::GetNumber(values.first + 1, false)),
                                DoubleToFloat(JSON_NODE::GetNumber(values.first + 2, false)));
    }
    // Reached only when the whole list had the right shape. The flag is cleared before the step
    // that records the new positions.
    graph->flags &= ~kGraphAutoLayout;
    PushPositions(graph);
}

//-------------------------------------------------------------------------
// [SECTION] Save and load
//-------------------------------------------------------------------------

int32_t CONCEPT_GRAPH::SavePositions(CONCEPT_GRAPH* graph)
{
    char path[platform::kMaxPathBytes];
    // Also the way out for a graph without a name, which has no file.
    if (!GraphLayoutPath(graph->name.c_str(), path, sizeof(path)))
        return 0;
    CreateDirectoryPath(GraphsDataFolder()); // an existing folder is fine
    std::string text = "{";
    // The full flag word is written, but LoadPositions takes only kGraphLabelledArrows back from
    // it.
    AppendFormat(&text, "f:%d,", static_cast<int32_t>(graph->flags));
    // The whole text is built in memory before the file is opened, so the single fwrite below is
    // the only write that can fall short.
    WriteActionPositions(graph, &text, "pos");
    text.push_back('}');
    TEMP_FILE file;
    if (!file.Open(path, "wb"))
        return 0;
    if (std::fwrite(text.data(), 1, text.size(), file.file) != text.size())
        return 0; // the temporary file goes, the old file stays
    return file.Commit();
}

int32_t CONCEPT_GRAPH::LoadPositions(CONCEPT_GRAPH* graph)
{
    // Leaves before the recentring at the end, which is meant for named graphs only.
    if (graph->name.c_str()[0] == 0)
        return 0;
    int32_t applied = 0;
    char path[platform::kMaxPathBytes];
    if (GraphLayoutPath(graph->name.c_str(), path, sizeof(path))) {
        // A graph's history of some thousand steps takes a few hundred kilobytes.
        constexpr size_t kLayoutMaxBytes = 16u << 20;
        JSON_DOC doc;
        const bool read = doc.Load(path, kLayoutMaxBytes);
        // A file that could not be read stays silent, as a graph may simply have no layout yet.
        // Parse runs inside this condition and the test below relies on its result, so the two
        // must keep this order.
        if (read && !(doc.Parse() && (doc.root.flags & kJsonObject)))
            LogPrintf("The layout file \"%s\" is damaged: the graph keeps its layout and history\n", path);
        if (read && doc.result && (doc.root.flags & kJsonObject)) {
            applied = 1;
            // Replaces this one bit and keeps the graph's other flags as they are.
            if (const JSON_NODE* f = JSON_NODE::FindChild(&doc.root, kKeyF))
                graph->flags = (graph->flags & ~kGraphLabelledArrows) |
                               (static_cast<uint32_t>(IntegerOf(f)) & kGraphLabelledArrows);
            // The history is preferred and pos is read only without it, matching the writer, which
            // puts one of the two in a file.
            if (const JSON_NODE* actions = JSON_NODE::FindChild(&doc.root, kKeyActions)) {
                // The old steps go and the cursor returns to 0 before the first new step is
                // pushed, so the two histories never mix.
                ClearEntries(graph);
                graph->historyCursor = 0;
                const JSON_CHILDREN items = JSON_NODE::GetChildren(actions);
                for (int32_t i = 0; i < items.count; ++i) {
                    // Zeroed for every item because ReadHistoryStep leaves absent fields
                    // untouched. An item without a kind is dropped.
                    GRAPH_HISTORY_STEP step = {0, 0, {0, 0, 0, 0}, nullptr};
                    if (ReadHistoryStep(&step, items.first + i))
                        *graph->history.Push() = step;
                }
                // An empty list leaves an empty history and nothing to open.
                // Reading a layout never changes the memory.
                OpenEntry(graph, 0, false);
            } else if (const JSON_NODE* pos = JSON_NODE::FindChild(&doc.root, kKeyPos)) {
                ApplyPositions(graph, pos);
            }
        }
    }
    // Every load with a name asks for a recentring, file or none.
    graph->flags |= kGraphRecentre;
    return applied;
}

//-------------------------------------------------------------------------
// [SECTION] Export and import
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kKeyN = 0x4366831A; // Crc32("N")
constexpr uint32_t kKeyE = 0xD4B45A92; // Crc32("E")
constexpr uint32_t kKeyC = 0x3DD7FFA7; // Crc32("C")

} // namespace

int32_t CONCEPT_GRAPH::ExportText(CONCEPT_GRAPH* graph, std::FILE* file)
{
    std::string text = "{";
    // A nameless graph exports no N member, and the importing graph then keeps the name it has.
    if (graph->name.c_str()[0]) {
        text.append("N:");
        AppendQuotedName(&text, graph->name.c_str());
        text.push_back(',');
    }
    // Relations and concepts are written ahead of the positions because ImportText works through
    // the members in order, and ApplyPositions moves only nodes already in the graph.
    text.append("E:[");
    for (ELEM* element : graph->elems)
        if (IsLiveRecord(graph, element))
            if (RELATION* relation = RELATION::Cast(element))
                AppendFormat(&text, "%d,", relation->id);
    text.append("],");
    AppendFormat(&text, "f:%d,", static_cast<int32_t>(graph->flags & kGraphLabelledArrows));
    text.append("C:[");
    for (C* node : graph->standaloneNodes)
        if (IsLiveRecord(graph, node))
            if (CONCEPT* concept_ = CONCEPT::Cast(node))
                AppendFormat(&text, "%d,", concept_->id);
    text.append("],");
    // A graph with a history writes actions here, a member ImportText does not read. The history
    // comes back through the layout file saved below, which ImportText loads at its end.
    WriteActionPositions(graph, &text, "pos");
    text.push_back('}');
    // The file may be null: the layout file is saved all the same.
    if (file)
        std::fwrite(text.data(), 1, text.size(), file);
    SavePositions(graph);
    return 1;
}

void CONCEPT_GRAPH::ImportText(CONCEPT_GRAPH* graph, const JSON_NODE* object)
{
    MEMORY* memory = vMEMORY::FindMemory(graph->memory);
    const JSON_CHILDREN members = JSON_NODE::GetChildren(object);
    // Members act in the order of the text, with no sorting: a pos ahead of E and C would find no
    // nodes to move. Unknown keys are passed over.
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* member = members.first + i;
        const JSON_CHILDREN values = JSON_NODE::GetChildren(member);
        if (member->keyId == kKeyC && memory) {
            TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_CONCEPT));
            for (int32_t v = 0; v < values.count; ++v) {
                // Ids of an exported text are those of a loaded file.
                INTERFACEABLE* element = table ? IdIndexFindExact(table, IntegerOf(values.first + v), 1) : nullptr;
                if (!element || IsDestroyedElement(element))
                    continue;
                // A node listed twice would be written twice and destroyed
                // twice when the graph is cleared: it joins the list once.
                C* node = GetConceptData(graph, element);
                if (node && graph->standaloneNodes.IndexOf(node) < 0)
                    *graph->standaloneNodes.Push() = node;
            }
        } else if (member->keyId == kKeyN && (member->flags & kJsonText)) {
            SetName(graph, member->value.text.chars);
        } else if (member->keyId == kKeyF) {
            // Replaces the whole word, unlike LoadPositions, which changes one bit. A text from
            // ExportText holds at most kGraphLabelledArrows here.
            graph->flags = static_cast<uint32_t>(IntegerOf(member));
        } else if (member->keyId == kKeyPos) {
            ApplyPositions(graph, member);
        } else if (member->keyId == kKeyE && memory) {
            TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_RELATION));
            for (int32_t v = 0; v < values.count; ++v) {
                INTERFACEABLE* element = table ? IdIndexFindExact(table, IntegerOf(values.first + v), 1) : nullptr;
                // Ids that are not found or name a destroyed relation are skipped, and the rest of
                // the list is still read.
                if (RELATION* relation = element && !IsDestroyedElement(element) ? RELATION::Cast(element) : nullptr)
                    GetOrAddElem(graph, relation, 1);
            }
        }
    }
    // Last, because the name just read decides which file is opened. Where that file exists, its
    // arrow flag and its history or positions take over from those in the text.
    LoadPositions(graph);
}
