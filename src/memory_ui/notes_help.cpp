// The help of the project follow-up panel: "Res/MemoryHelp.json" beside the
// program (UTF-8 JSON), read once into help items of texts, concept graphs,
// demonstration panels and nested items.
//
// The root member whose key has the CRC-32 0x642C4108 ("tips") holds the
// items. A "func" names a demonstration panel of the export registry; any
// other name gives an entry that draws nothing.
#include "memory_ui/todo_panel.h"

#include "core/log.h"
#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/json_reader.h"
#include "core/text_encoding.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory_ui/memory_gui.h"

#include <cstring>

namespace {

constexpr uint32_t kHelpRootKey = 0x642C4108; // Crc32("tips")

// A heap copy of UTF-8 text in Windows-1252.
char* AnsiCopy(const char* utf8)
{
    const int32_t n = static_cast<int32_t>(std::strlen(utf8));
    // A Windows-1252 character takes one byte and its UTF-8 form at least one, so n bytes hold the
    // text and the extra one its terminator: for "é", n is 2, written is 1 and the zero goes to
    // copy[1].
    char* copy = new char[static_cast<size_t>(n) + 1];
    const int32_t written = Utf8ToAnsi(utf8, n, copy);
    // A conversion that reports zero or less yields an empty string, so the entry still gets a
    // terminated text that its destructor can free.
    copy[written > 0 ? written : 0] = 0;
    return copy;
}

CONCEPT* ConceptNamed(MEMORY* memory, const char* name)
{
    if (!memory || !name || !name[0])
        return nullptr;
    const uint32_t key = Crc32(name);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
}

} // namespace

HELP_ITEM::~HELP_ITEM()
{
    // The kind tells which member of the entry is in use and owned. A demonstration panel's entry
    // owns nothing and is passed over; deleting a nested item runs this destructor again, one
    // level down.
    for (HELP_ENTRY_t& entry : entries) {
        if (entry.kind == kHelpText)
            delete[] entry.text;
        else if (entry.kind == kHelpGraph)
            CONCEPT_GRAPH::Destroy(entry.graph);
        else if (entry.kind == kHelpItem)
            delete entry.item;
    }
    entries.Free();
}

void TODO_PANEL::LoadHelp(TODO_PANEL* panel)
{
    char path[512];
    MakeExePath(path, "%s", "Res/MemoryHelp.json");
    LoadHelpFile(panel, path);
}

bool TODO_PANEL::LoadHelpFile(TODO_PANEL* panel, const char* path)
{
    // A few dozen tips.
    constexpr size_t kHelpMaxBytes = 4u << 20;
    JSON_DOC doc;
    // Must be set before the parse: AnsiCopy and AssignFromUtf8 both take the texts as UTF-8.
    doc.parser.flags |= JSON_PARSER::kTextsUtf8;
    doc.LoadAndParse(path, kHelpMaxBytes);
    if (!IsReadJsonObject(doc, path))
        return false;
    const JSON_NODE* tips = JSON_NODE::FindChild(&doc.root, kHelpRootKey);
    const JSON_CHILDREN items = JSON_NODE::GetChildren(tips);
    if (!tips || !(tips->flags & kJsonArray)) {
        LogPrintf("\"%s\" is damaged (it holds no list of tips): it is not used\n", path);
        return false;
    }
    // Items are appended to those the panel already has, so a second load adds to the list and
    // does not replace it. An empty array adds none and still counts as success.
    for (int32_t i = 0; i < items.count; ++i)
        FillHelpItem(panel, AddHelpItem(panel), &items.first[i]);
    return true;
}

HELP_ITEM* TODO_PANEL::AddHelpItem(TODO_PANEL* panel)
{
    HELP_ITEM* item = new HELP_ITEM;
    *panel->helpItems.Push() = item;
    return item;
}

// Members become entries in file order, and a repeated key adds another entry: "txt", "graph",
// "txt" give three. A repeated "title" replaces the earlier one. A member of an unknown key or an
// unfit type is skipped.
void TODO_PANEL::FillHelpItem(TODO_PANEL* panel, HELP_ITEM* item, const JSON_NODE* element)
{
    static const uint32_t kTitle = Crc32("title"), kTxt = Crc32("txt"), kGraph = Crc32("graph"),
                          kFunc = Crc32("func"), kSub = Crc32("sub");
    const JSON_CHILDREN members = JSON_NODE::GetChildren(element);
    for (int32_t i = 0; i < members.count; ++i) {
        const JSON_NODE* member = &members.first[i];
        const bool isText = (member->flags & kJsonText) != 0;
        if (member->keyId == kTitle && isText) {
            item->title.AssignFromUtf8(member->value.text.chars);
        } else if (member->keyId == kTxt && isText) {
            HELP_ENTRY_t entry{kHelpText, {}};
            entry.text = AnsiCopy(member->value.text.chars);
            *item->entries.Push() = entry;
        } else if (member->keyId == kGraph) {
            // Built before its entry is pushed, because the graph's name uses the current entry
            // count. A null result is still pushed and keeps its place among the entries.
            CONCEPT_GRAPH* graph = BuildHelpGraph(panel, item, member);
            HELP_ENTRY_t entry{kHelpGraph, {}};
            entry.graph = graph;
            *item->entries.Push() = entry;
        } else if (member->keyId == kFunc && isText) {
            HELP_ENTRY_t entry{kHelpFunction, {}};
            entry.function = FindDemoPanel(member->value.text.chars);
            *item->entries.Push() = entry;
        } else if (member->keyId == kSub && (member->flags & kJsonObject)) {
            HELP_ENTRY_t entry{kHelpItem, {}};
            // The nested item belongs to this entry alone and does not join the panel's list, so
            // it is deleted once, with its parent.
            entry.item = new HELP_ITEM;
            *item->entries.Push() = entry;
            FillHelpItem(panel, entry.item, member);
        }
    }
}

// An array lists concept names, and the relation that defines each one is added. An object gives a
// "base" concept, whose relations are added when they match every "filter". Any other value leaves
// the graph empty.
CONCEPT_GRAPH* TODO_PANEL::BuildHelpGraph(TODO_PANEL* panel, HELP_ITEM* item, const JSON_NODE* value)
{
    MEMORYGUI* viewer = Viewer(panel);
    if (!viewer)
        return nullptr;
    char name[64];
    // The entry's index tells apart the graphs of one item: after two entries the name starts with
    // "Graph_2_". The title's CRC is taken as the title stands now, so a "title" placed after the
    // graph in the file does not count.
    std::snprintf(name, sizeof name, "Graph_%x_%x", static_cast<unsigned>(item->entries.count),
                  static_cast<unsigned>(Crc32(item->title.c_str())));
    CONCEPT_GRAPH* graph = CONCEPT_GRAPH::Create(viewer, name);
    if (!graph)
        return nullptr;
    MEMORY* memory = panel->memory;
    const JSON_CHILDREN children = JSON_NODE::GetChildren(value);
    if (value->flags & kJsonArray) {
        for (int32_t i = 0; i < children.count; ++i) {
            const JSON_NODE* child = &children.first[i];
            CONCEPT* node = child->flags & kJsonText ? ConceptNamed(memory, child->value.text.chars) : nullptr;
            if (RELATION* relation = node ? CONCEPT::GetDefiningRelation(node) : nullptr)
                CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
        }
    } else if (value->flags & kJsonObject) {
        static const uint32_t kFilter = Crc32("filter"), kBase = Crc32("base");
        // Filters and base are gathered first and the walk comes after, so their order in the file
        // is free. With several bases the last one holds.
        DYN_ARRAY<RELATION_DATA_t> patterns;
        CONCEPT* base = nullptr;
        for (int32_t i = 0; i < children.count; ++i) {
            const JSON_NODE* child = &children.first[i];
            if (child->keyId == kFilter && (child->flags & kJsonObject)) {
                RELATION_DATA_t* pattern = patterns.Push();
                *pattern = RELATION_DATA_t{};
                pattern->ReadJson(memory, child, nullptr);
            } else if (child->keyId == kBase && (child->flags & kJsonText)) {
                base = ConceptNamed(memory, child->value.text.chars);
            }
        }
        if (base) {
            RITER it(base, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            // The walk ends on the shared end entry, which has no relation.
            for (COMPLETE_RELATION* entry = it.Next(); entry && entry->relation; entry = it.Next()) {
                RELATION* relation = entry->relation;
                // Starts true, so without filters every relation walked is added. One zero score
                // is enough to reject: scores of 0.5 and 0 leave the relation out.
                bool matches = true;
                for (const RELATION_DATA_t& pattern : patterns)
                    matches = matches && relation->data.MatchScore(&pattern, 0) != 0.0f;
                if (matches)
                    CONCEPT_GRAPH::GetOrAddElem(graph, relation, 1);
            }
        }
        patterns.Free();
    }
    // No saved layout is kept for help graphs: the automatic layout is off.
    graph->flags &= ~kGraphAutoLayout;
    return graph;
}
