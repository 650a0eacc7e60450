// Memory dump format: record text, escaped texts, update and cluster
// records, the writer's sections and the reader's passes.
//
// Index of this file:
// [SECTION] Configuration and record text
// [SECTION] Update records
// [SECTION] Cluster records
// [SECTION] Writer
// [SECTION] Reader
#include "memory/engine/dump_format.h"

#include "core/crc32.h"
#include "core/data_file.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/pool_chunk_heap.h"
#include "core/resource_blob.h"
#include "core/trace.h"
#include "memory/engine/dump_concept_names.h"
#include "memory/engine/dump_kept_records.h"
#include "memory/engine/relation_dump.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/large_block.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <climits>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Configuration and record text
//-------------------------------------------------------------------------

DUMP_CONFIG* GetProcessDumpConfig()
{
    static DUMP_CONFIG config;
    return &config;
}

DUMP_LEXICON_HOOKS* GetDumpLexiconHooks()
{
    static DUMP_LEXICON_HOOKS hooks;
    return &hooks;
}

char* DUMP_RECORD::Reserve(int32_t n)
{
    const int32_t needed = length + n + 1;
    if (text.capacity < needed) {
        int32_t capacity = text.capacity > 0 ? text.capacity : 1024;
        while (capacity < needed)
            capacity *= 2;
        text.EnsureCapacity(capacity);
        text.count = capacity;
    }
    return text.data + length;
}

void DUMP_RECORD::Append(const char* bytes, int32_t n)
{
    char* at = Reserve(n);
    std::memcpy(at, bytes, static_cast<size_t>(n));
    at[n] = 0;
    length += n;
}

void DUMP_RECORD::AppendInt64(const char* key, int64_t value, int skip)
{
    length += DumpWriteInt64(Reserve(kDumpValueMax), key, value, skip);
}

void DUMP_RECORD::AppendFloat(const char* key, double value, int skip)
{
    length += DumpWriteFloat(Reserve(kDumpValueMax), key, value, skip);
}

void DUMP_RECORD::AppendString(const char* key, const char* value, int skip)
{
    length += DumpWriteString(Reserve(DumpStringRoom(key, value)), key, value, skip);
}

void DUMP_RECORD::Close(char closing)
{
    Reserve(1);
    length += DumpCloseRecord(text.data, length, closing);
}

int32_t DumpStringRoom(const char* key, const char* text)
{
    const size_t keyLength = key ? std::strlen(key) : 0;
    const size_t textLength = text ? std::strlen(text) : 0;
    return static_cast<int32_t>(keyLength + 2 * textLength + 6);
}

int32_t DumpWriteString(char* buffer, const char* key, const char* text, int skip)
{
    buffer[0] = 0;
    if (skip && (!text || !text[0]))
        return 0;
    int32_t n = 0;
    if (key) {
        const size_t keyLength = std::strlen(key);
        std::memcpy(buffer, key, keyLength);
        n = static_cast<int32_t>(keyLength);
        buffer[n++] = ':';
    }
    buffer[n++] = '"';
    // Written raw, a quote would end the text early and the rest of it would
    // be read as keys of the record: every character that the reader treats
    // specially inside quotes is escaped.
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '"':
            buffer[n++] = '\\';
            buffer[n++] = '"';
            break;
        case '\\':
            buffer[n++] = '\\';
            buffer[n++] = '\\';
            break;
        case '\n':
            buffer[n++] = '\\';
            buffer[n++] = 'n';
            break;
        case '\r':
            buffer[n++] = '\\';
            buffer[n++] = 'r';
            break;
        default:
            buffer[n++] = *p;
            break;
        }
    }
    buffer[n++] = '"';
    buffer[n++] = ',';
    buffer[n] = 0;
    return n;
}

const char* DumpReadText(const JSON_NODE* node, int32_t* length)
{
    if (!node || !(node->flags & kJsonText) || !node->value.text.chars)
        return nullptr;
    if (length)
        *length = node->value.text.length;
    return node->value.text.chars;
}

namespace {

bool WriteAll(std::FILE* file, const char* bytes, size_t n)
{
    return std::fwrite(bytes, 1, n, file) == n;
}

bool WriteText(std::FILE* file, const char* text)
{
    return WriteAll(file, text, std::strlen(text));
}

bool WriteRecord(std::FILE* file, DUMP_RECORD* record)
{
    return WriteAll(file, record->c_str(), static_cast<size_t>(record->length));
}

bool IsDefaultWeight(const WEIGHT_RECORD& w)
{
    return w.level == 0 && w.tag == 0xFFFF && w.weight == 1.0f;
}

// Key ids the reader dispatches on, computed once.
struct DUMP_KEYS {
    uint32_t Cfg, MemU, Sni, Con, Rel, Clu;
    uint32_t t, p, u, i, T, N, I, m, D, Up;

    DUMP_KEYS()
    {
        Cfg = Crc32("Cfg");
        MemU = Crc32("MemU");
        Sni = Crc32("Sni");
        Con = Crc32("Con");
        Rel = Crc32("Rel");
        Clu = Crc32("Clu");
        t = Crc32("t");
        p = Crc32("p");
        u = Crc32("u");
        i = Crc32("i");
        T = Crc32("T");
        N = Crc32("N");
        I = Crc32("I");
        m = Crc32("m");
        D = Crc32("D");
        Up = Crc32("Up");
    }
};

const DUMP_KEYS& Keys()
{
    static const DUMP_KEYS keys;
    return keys;
}

// Top-level sections that the reader passes over without a call, also when a
// foreign-section callback is set.
constexpr uint32_t kSkippedSections[2] = {0x88E1C92D, 0x6044F9D7};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Update records
//-------------------------------------------------------------------------

int32_t FormatDumpUpdate(const MEMORY_UPDATE* update, DUMP_RECORD* record)
{
    record->Clear();
    record->Append("{", 1);
    int64_t userId = update->userConcept;
    if (CONCEPT* user = CONCEPT::Cast(update->user))
        userId = user->id;
    record->AppendInt64("u", userId, 0);
    record->AppendInt64("i", update->id, 0);
    record->AppendInt64("t", update->time, 0);
    record->AppendString("T", update->text.c_str(), 0);
    record->Close('}');
    return 1;
}

int32_t WriteDumpUpdate(const MEMORY_UPDATE* update, std::FILE* file)
{
    DUMP_RECORD record;
    FormatDumpUpdate(update, &record);
    return WriteRecord(file, &record) ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Cluster records
//-------------------------------------------------------------------------

namespace {

// The member's own fields at the end of the entry. A writer that reports no
// room (-1) is given a larger one, so that long texts are never cut.
void AppendMemberFields(INTERFACEABLE* member, DUMP_RECORD* record)
{
    constexpr int32_t kLargestFields = 1 << 24;
    int32_t room = 256;
    int32_t written = -1;
    while (room <= kLargestFields) {
        char* at = record->Reserve(room);
        written = member->WriteDumpFields(at, room);
        if (written >= 0 && written < room) {
            at[written] = 0;
            break;
        }
        written = -1;
        room *= 2;
    }
    if (written < 0) {
        record->text.data[record->length] = 0;
        LogPrintf("Memory dump: the fields of element %d do not fit in %d bytes and are left out\n", member->id,
                  kLargestFields);
        return;
    }
    record->Commit(written);
    // A user is known by its key: written here when its type writes nothing.
    if (written == 0 && member->GetType() == StaticType(ST_USER))
        record->AppendInt64("K", static_cast<USER*>(member)->key, 0);
}

} // namespace

int32_t FormatDumpCluster(INTERFACEABLE::CLUSTER* cluster, DUMP_RECORD* record)
{
    record->Clear();
    const int32_t count = cluster->members.count;
    if (count == 0)
        return 0;
    if (count == 1 && (cluster->nameId == 0 || (cluster->flags & kClusterDerivedName)))
        return 0;
    record->Append("{", 1);
    if (cluster->HasSavedName())
        record->AppendString("N", cluster->name.c_str(), 0);
    record->AppendInt64("I", cluster->clusterId, 0);
    if (!IsDefaultWeight(cluster->weight)) {
        uint64_t bits;
        std::memcpy(&bits, static_cast<const void*>(&cluster->weight), sizeof(bits));
        record->AppendInt64("m", static_cast<int64_t>(bits), 0);
    }
    record->Append("D:[", 3);
    for (int32_t k = 0; k < count; ++k) {
        INTERFACEABLE* member = cluster->members[k];
        TYPE_DESC* type = member ? member->GetType() : nullptr;
        if (!type || type->id == 0 || !member->IsWrittenWithCluster())
            continue;
        const int32_t entryStart = record->length;
        record->Append("{", 1);
        record->AppendInt64("T", static_cast<int64_t>(type->id), 0);
        if (member->id != -1)
            record->AppendInt64("I", member->id, 0);
        if (member->currentUpdate && !member->PinsCluster())
            record->AppendInt64("Up", member->currentUpdate->id, 0);
        if (member->versionStamp != 0)
            record->AppendInt64("m", static_cast<int64_t>(member->versionStamp), 0);
        AppendMemberFields(member, record);
        // The entry is closed on its own text: its last comma becomes "}".
        record->Reserve(1);
        record->length += DumpCloseRecord(record->text.data + entryStart, record->length - entryStart, '}');
        if (k != count - 1)
            record->Append(",", 1);
    }
    record->Append("]}", 2);
    return 1;
}

int32_t WriteDumpCluster(INTERFACEABLE::CLUSTER* cluster, std::FILE* file)
{
    DUMP_RECORD record;
    if (!FormatDumpCluster(cluster, &record))
        return 0;
    return WriteRecord(file, &record) ? 1 : 0;
}

int32_t ReadDumpCluster(INTERFACEABLE::CLUSTER* cluster, MEMORY* memory, const JSON_NODE* record)
{
    if (!cluster || !memory)
        return 0;
    const DUMP_KEYS& keys = Keys();
    int32_t wantedId = -1;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        const uint32_t key = field->keyId;
        if (key == keys.N) {
            if (const char* name = DumpReadText(field, nullptr))
                cluster->SetNameText(name, 0);
        } else if (key == keys.I) {
            wantedId = DumpReadWantedId(field, "cluster");
        } else if (key == keys.m) {
            uint64_t bits = static_cast<uint64_t>(DumpReadInt64(field));
            std::memcpy(static_cast<void*>(&cluster->weight), &bits, sizeof(bits));
        } else if (key == keys.D) {
            JSON_CHILDREN entries = JSON_NODE::GetChildren(field);
            for (int32_t e = 0; e < entries.count; ++e) {
                const JSON_NODE* entry = entries.first + e;
                if (!(entry->flags & kJsonObject))
                    continue;
                const JSON_NODE* typeNode = JSON_NODE::FindChild(entry, keys.T);
                if (!typeNode)
                    continue;
                TYPE_DESC* type = TypeDescFindById(static_cast<uint32_t>(DumpReadInt64(typeNode)));
                if (!type || !type->dumpReadHook)
                    continue;
                INTERFACEABLE* element = type->dumpReadHook(memory, entry);
                if (!element)
                    continue;
                // Absorbed by a member of the same type, the element is gone:
                // its stamp and update record are not applied.
                if (INTERFACEABLE::CLUSTER::Add(cluster, element))
                    continue;
                if (const JSON_NODE* stamp = JSON_NODE::FindChild(entry, keys.m)) {
                    element->versionStamp = static_cast<uint32_t>(DumpReadInt64(stamp));
                    if (memory->stampCounter < element->versionStamp)
                        memory->stampCounter = element->versionStamp;
                }
                if (const JSON_NODE* up = JSON_NODE::FindChild(entry, keys.Up)) {
                    if (MEMORY_UPDATE* update = FindUpdateRecord(memory, static_cast<int32_t>(DumpReadInt64(up))))
                        element->currentUpdate = update;
                }
            }
        }
    }
    for (INTERFACEABLE* member : cluster->members) {
        if (member->PinsCluster()) {
            cluster->flags |= kClusterPinned;
            member->OnClusterChanged();
        }
    }
    if (TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_CLUSTER)))
        table->GetIdIndex()->Insert(cluster, &cluster->clusterId, wantedId);
    return 0;
}

//-------------------------------------------------------------------------
// [SECTION] Writer
//-------------------------------------------------------------------------

namespace {

// The filter of an incremental dump for one type: kWriteAll (empty
// configuration), kWriteNone (type not listed), else the last id saved.
constexpr int64_t kWriteAll = -(int64_t{1} << 40);
constexpr int64_t kWriteNone = -(int64_t{1} << 41);

int64_t TypeFilter(const DUMP_CONFIG* config, const TYPE_DESC* type)
{
    if (!config || config->entries.count == 0)
        return kWriteAll;
    for (const DUMP_CONFIG_ENTRY& entry : config->entries)
        if (entry.type == type)
            return entry.lastId;
    return kWriteNone;
}

bool Passes(int64_t filter, int32_t id)
{
    if (filter == kWriteAll)
        return true;
    if (filter == kWriteNone)
        return false;
    return id > filter;
}

struct SECTION_WRITER {
    MEMORY* memory;
    std::FILE* file;
    DUMP_CONFIG* config;
    DUMP_RECORD record;
    bool ok = true;

    void Text(const char* text) { ok = WriteText(file, text) && ok; }

    // Formats the record and writes it with its separator in one write.
    template <typename FORMAT>
    void Record(FORMAT format)
    {
        if (format(&record)) {
            record.Append(",\n", 2);
            ok = WriteRecord(file, &record) && ok;
        }
    }

    TYPE_TABLE* Table(STATIC_TYPE type) { return memory->GetTableFor(StaticType(type)); }
};

} // namespace

int32_t WriteDumpToFile(MEMORY* memory, std::FILE* file, DUMP_CONFIG* config)
{
    if (!memory || !file)
        return 0;
    SECTION_WRITER w{memory, file, config, {}};

    w.Text("{Cfg:[");
    if (config) {
        for (const DUMP_CONFIG_ENTRY& entry : config->entries) {
            char line[48];
            std::snprintf(line, sizeof line, "{t:%d,p:%d}\n", entry.type ? static_cast<int32_t>(entry.type->id) : 0,
                          entry.lastId);
            w.Text(line);
        }
    }
    w.Text("],\n");
    std::fflush(file);

    w.Text("MemU:[");
    if (TYPE_TABLE* table = w.Table(ST_MEMORY_UPDATE)) {
        const int64_t filter = TypeFilter(config, table->type);
        for (void* element : table->elements) {
            auto* update = static_cast<MEMORY_UPDATE*>(element);
            if (Passes(filter, update->id))
                w.Record([&](DUMP_RECORD* r) { return FormatDumpUpdate(update, r); });
        }
    }
    w.Text("],\n");

    w.Text("Sni:[");
    DUMP_LEXICON_HOOKS* lexicon = GetDumpLexiconHooks();
    for (STATIC_TYPE type : {ST_WORD_PREFIX, ST_WORD_ROOT, ST_WORD_SUFFIX}) {
        TYPE_TABLE* table = w.Table(type);
        if (!table || !lexicon->writeSnippet)
            continue;
        const int64_t filter = TypeFilter(config, table->type);
        for (void* element : table->elements) {
            auto* snippet = static_cast<INTERFACEABLE*>(element);
            if (Passes(filter, snippet->id) && lexicon->writeSnippet(snippet, file))
                w.Text(",\n");
        }
    }
    w.Text("],\n");
    std::fflush(file);

    w.Text("Con:[");
    if (TYPE_TABLE* table = w.Table(ST_CONCEPT)) {
        const int64_t filter = TypeFilter(config, table->type);
        char buffer[256];
        for (void* element : table->elements) {
            auto* node = static_cast<CONCEPT*>(element);
            if (!Passes(filter, node->id))
                continue;
            int32_t n = FormatDumpConcept(node, buffer, static_cast<int32_t>(sizeof(buffer) - 2));
            if (n <= 0)
                continue;
            buffer[n++] = ',';
            buffer[n++] = '\n';
            w.ok = WriteAll(file, buffer, static_cast<size_t>(n)) && w.ok;
        }
    }
    w.Text("],\n");
    std::fflush(file);

    w.Text("Rel:[");
    if (TYPE_TABLE* table = w.Table(ST_RELATION)) {
        const int64_t filter = TypeFilter(config, table->type);
        for (void* element : table->elements) {
            auto* relation = static_cast<RELATION*>(element);
            if (Passes(filter, relation->id))
                w.Record([&](DUMP_RECORD* r) { return FormatDumpRelation(relation, r); });
        }
    }
    w.Text("],\n");

    w.Text("Clu:[");
    if (TYPE_TABLE* table = w.Table(ST_CLUSTER)) {
        const int64_t filter = TypeFilter(config, table->type);
        for (void* element : table->elements) {
            auto* cluster = static_cast<INTERFACEABLE::CLUSTER*>(element);
            if (Passes(filter, cluster->clusterId))
                w.Record([&](DUMP_RECORD* r) { return FormatDumpCluster(cluster, r); });
        }
    }
    w.Text("],\n");

    if (config && config->writeCallback)
        config->writeCallback(memory, file, config);
    w.Text("}");
    if (std::fflush(file) != 0 || std::ferror(file))
        w.ok = false;
    return w.ok ? 1 : 0;
}

int32_t MemoryWriteDump(MEMORY* memory, std::FILE* file, DUMP_CONFIG* config)
{
    if (!file)
        return -1;
    const int32_t written = WriteDumpToFile(memory, file, config);
    const int closed = std::fclose(file);
    return written && closed == 0 ? 0 : -1;
}

//-------------------------------------------------------------------------
// [SECTION] Reader
//-------------------------------------------------------------------------

namespace {

int32_t TableCount(MEMORY* memory, STATIC_TYPE type)
{
    TYPE_TABLE* table = memory->GetTableFor(StaticType(type));
    return table ? table->elements.count : 0;
}

void ReadConfigSection(MEMORY* memory, const JSON_NODE* section, DUMP_CONFIG* config)
{
    const DUMP_KEYS& keys = Keys();
    JSON_CHILDREN entries = JSON_NODE::GetChildren(section);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        const JSON_NODE* p = JSON_NODE::FindChild(entry, keys.p);
        const JSON_NODE* t = JSON_NODE::FindChild(entry, keys.t);
        if (!t)
            continue;
        TYPE_DESC* type = TypeDescFindById(static_cast<uint32_t>(DumpReadInt64(t)));
        int32_t lastId = 0;
        if (config && type)
            for (const DUMP_CONFIG_ENTRY& known : config->entries)
                if (known.type == type)
                    lastId = known.lastId;
        TYPE_TABLE* table = type ? memory->GetTableFor(type) : nullptr;
        if (lastId == 0 || !table)
            continue;
        const int32_t lowest = static_cast<int32_t>(DumpReadInt64(p));
        ID_INDEX* index = table->GetIdIndex();
        index->lowest = lowest;
        // Ids above the dump's last id move past the ids already in memory.
        index->offset = static_cast<int32_t>(static_cast<uint32_t>(lastId) - static_cast<uint32_t>(lowest));
    }
}

void ReadUpdateRecord(MEMORY* memory, const JSON_NODE* record)
{
    const DUMP_KEYS& keys = Keys();
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_MEMORY_UPDATE));
    MEMORY_UPDATE* update = MEMORY_UPDATE::Create(memory);
    if (!update)
        return;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keys.u) {
            update->userConcept = static_cast<int32_t>(DumpReadInt64(field));
        } else if (field->keyId == keys.i) {
            // Registered once: a second "i" would leave a stale entry.
            if (table && update->id == -1)
                table->GetIdIndex()->Insert(update, &update->id, DumpReadWantedId(field, "update"));
        } else if (field->keyId == keys.t) {
            update->time = static_cast<int32_t>(DumpReadInt64(field));
        } else if (field->keyId == keys.T) {
            int32_t length = 0;
            if (const char* text = DumpReadText(field, &length))
                update->text.Assign(text, length);
        }
    }
}

// Reads the sections in file order, record by record: as a sink of the
// parse, each record as soon as it is parsed, so that only one record's
// nodes are ever held; over a parsed document, the same calls in the same
// order. The configuration and foreign sections are read whole.
class DUMP_READER final : public JSON_NODE_SINK {
public:
    DUMP_READER(MEMORY* memory, DUMP_CONFIG* config, DUMP_PENDING_OVERRIDES* pending, const JSON_NODE* root,
                bool keepRecords)
        : memory_(memory), config_(config), pending_(pending), root_(root), keepRecords_(keepRecords)
    {
        depth = 1;
    }

    void Begin(const JSON_NODE* node) override
    {
        // Only an object's members are sections: an array is no dump.
        if (node->level != 0 || !(root_->flags & kJsonObject) || Stopped())
            return;
        const DUMP_KEYS& keys = Keys();
        section_ = node->keyId;
        unreadFrom_ = GivesBackReadText(node) ? node->key : nullptr;
        // The records the check counted in this section, when it did.
        const size_t index = sectionsBegun_++;
        const int32_t records = index < checkedRecords_.size() ? checkedRecords_[index] : 0;
        if (section_ == keys.Con) {
            scope_.emplace("-Loading concepts", false);
            Reserve(ST_CONCEPT, records);
            // A named concept's name lives in its cluster.
            ExpectChunks({{ST_CONCEPT, records}, {ST_CLUSTER, records}});
            OpenIdRun(ST_CONCEPT);
        } else if (section_ == keys.Rel) {
            scope_.emplace("-Loading relations", false);
            OpenIdRun(ST_RELATION);
            lookup_.emplace(memory_->GetTableFor(StaticType(ST_CONCEPT)));
            // The kept records are counted here, in one pass over them, and
            // once, whatever the sections that read them.
            if (!keptEndsCounted_ && relationRecords_.Usable())
                endCounts_.Note(relationRecords_);
            keptEndsCounted_ = true;
            // The end entries live in their concepts' arrays, which take the
            // room of the entries the records name at once; no table lists
            // the entries.
            const int64_t ends = endCounts_.Reserve(&*lookup_);
            Reserve(ST_RELATION, records);
            ExpectChunks({{ST_RELATION, records}, {ST_COMPLETE_RELATION, ends}});
        } else if (section_ == keys.Clu) {
            ExpectChunks({{ST_CLUSTER, records}});
            OpenIdRun(ST_CLUSTER);
        }
    }

    void Checked(const JSON_NODE* node) override
    {
        if (node->level == 1) {
            ++checkedInSection_;
            // The record's section is still open in the parser's first level.
            const JSON_NODE& section = node->parser->levels.levels[0].nodes[node->parent];
            if (section.keyId == Keys().Rel && (node->flags & kJsonObject)) {
                // A kept record's ends are counted when the section begins
                // (Begin), where the counts are all the pass touches and stay
                // in the cache, rather than here among the text and the
                // nodes of the check. Those of a record that is not kept are
                // counted now. (Records kept before one that does not fit
                // are dropped with the set, uncounted: the counts are a hint
                // of room only.)
                if (!relationRecords_.Note(node))
                    endCounts_.Note(node);
            } else if (keepRecords_ && KeepsRecords(section.keyId) && (node->flags & kJsonObject)) {
                // The section's place among the sections, as the parse after
                // the check will count it.
                const size_t index = checkedRecords_.size();
                if (keptSections_.size() <= index)
                    keptSections_.resize(index + 1);
                if (!keptSections_[index])
                    keptSections_[index] = std::make_unique<DUMP_KEPT_RECORDS>();
                keptSections_[index]->Note(node);
            }
        } else if (node->level == 0) {
            if (node->keyId == Keys().Con)
                endCounts_.Size(checkedInSection_);
            if (node->keyId == Keys().Rel)
                ++relationSectionsChecked_;
            checkedRecords_.push_back(checkedInSection_);
            checkedInSection_ = 0;
        }
    }

    // The relation section is read from the records its check kept, unless
    // the dump holds it twice or a record did not fit them; the sections read
    // record by record from the records their check kept, unless one of them
    // did not fit.
    bool PassOver(const JSON_NODE* node) override
    {
        // A stopped load passes over every section that is left, unread.
        if (Stopped())
            return true;
        if (!(root_->flags & kJsonObject) || node->level != 0)
            return false;
        if (node->keyId == Keys().Rel) {
            if (relationSectionsChecked_ != 1 || !relationRecords_.Usable())
                return false;
            // The records hold no pointer into the section's text.
            node->parser->ReleasePassedValue();
            if (!ReadDumpRelations(memory_, relationRecords_, pending_, &*lookup_, NewRelation))
                failure_ = kRelationNotEntered;
            relationRecords_.Clear();
            return true;
        }
        // Begin has counted this section.
        const size_t index = sectionsBegun_ - 1;
        if (!KeepsRecords(node->keyId) || sectionsBegun_ == 0 || index >= keptSections_.size() ||
            !keptSections_[index] || !keptSections_[index]->Usable())
            return false;
        if (!keptSections_[index]->ReadEach(&ReadKeptRecord, this))
            return false;
        keptSections_[index].reset();
        return true;
    }

    bool End(const JSON_NODE* node) override
    {
        if (!(root_->flags & kJsonObject))
            return false;
        // Stopped: dropped unread (an open id run closes with the reader).
        if (Stopped())
            return true;
        if (node->level == 1) {
            if (!ReadRecord(node))
                return false;
            GiveBackReadText(node, kGivenBackStep);
            return true;
        }
        if (node->level == 0) {
            EndSection(node);
            GiveBackReadText(node, 0);
            unreadFrom_ = nullptr;
        }
        return true;
    }

    ~DUMP_READER() { CloseIdRun(); }

    // Why an element of the dump could not be entered (the reading then
    // stopped); null while every one was.
    const char* Failure() const { return failure_; }

    // The same calls over a document parsed whole.
    void ReadDocument(const JSON_NODE* root)
    {
        JSON_CHILDREN sections = JSON_NODE::GetChildren(root);
        for (int32_t s = 0; s < sections.count; ++s) {
            const JSON_NODE* section = sections.first + s;
            Begin(section);
            JSON_CHILDREN records = JSON_NODE::GetChildren(section);
            for (int32_t r = 0; r < records.count; ++r) {
                Begin(records.first + r);
                End(records.first + r);
            }
            End(section);
        }
    }

private:
    // Room in the table and its identifier array for the records of the
    // section. The room is filled next, in order: a large room takes huge
    // pages, whose first touch costs a fault per 2 MB instead of one per
    // 4 kB (a million relations' tables took a quarter of a load's faults).
    void Reserve(STATIC_TYPE type, int32_t more)
    {
        TYPE_TABLE* table = memory_->GetTableFor(StaticType(type));
        if (!table || more <= 0)
            return;
        table->ReserveMore(more);
        AdviseHugeRoom(table->elements);
        if (ID_INDEX* index = table->idIndex) {
            index->ReserveMore(more);
            AdviseHugeRoom(index->dense);
        }
    }

    // The chunks of the records the section is about to make: a warmer at
    // work (the load's own, or its caller's) readies the fresh pages of no
    // more, so that none is left touched and unused at the load's end.
    static void ExpectChunks(std::initializer_list<std::pair<STATIC_TYPE, int64_t>> rooms)
    {
        int64_t bytes = 0;
        for (const auto& [type, more] : rooms)
            if (TYPE_DESC* desc = StaticType(type); desc && more > 0)
                bytes += desc->ChunkBytesFor(more);
        PoolChunkExpect(bytes);
    }

    // The room of an array past its entries.
    template <typename ENTRY>
    static void AdviseHugeRoom(const DYN_ARRAY<ENTRY, ARRAY_BLOCK_HEAP>& array)
    {
        platform::AdviseHugePages(array.data + array.count,
                                  static_cast<size_t>(array.capacity - array.count) * sizeof(ENTRY));
    }

    // The text of the sections read record by record goes back to the
    // system as the reading passes it, as the relation section's text goes
    // back when it is passed over: else the concepts' and the clusters'
    // records (a fifth of a large dump's text) stay resident until the load
    // ends, at its peak. Only in the parse after the check, whose parser
    // reads no byte behind its cursor again, of a text that is a block of
    // the parse's own, and in the sections whose records leave nothing
    // pointing into their text once they are read: their records are read
    // (and their nodes dropped) as they end.
    static bool GivesBackReadText(const JSON_NODE* section)
    {
        const JSON_PARSER* parser = section->parser;
        if (!parser || parser->checkOnly || !parser->releasePassedOver || !section->key)
            return false;
        const DUMP_KEYS& keys = Keys();
        return section->keyId == keys.Con || section->keyId == keys.Rel || section->keyId == keys.Clu;
    }

    // Gives back the whole pages between where the section's unread text
    // started and the parser's cursor, once they make at least step bytes
    // (0: whatever there is); the page the cursor is on stays.
    void GiveBackReadText(const JSON_NODE* node, size_t step)
    {
        const char* cursor = node->parser ? node->parser->cursor : nullptr;
        if (!unreadFrom_ || !cursor || cursor <= unreadFrom_ || static_cast<size_t>(cursor - unreadFrom_) < step)
            return;
        platform::ReleaseLargeBlockPages(const_cast<char*>(unreadFrom_), static_cast<size_t>(cursor - unreadFrom_));
        // The next range starts on the cursor's page, which is given back
        // with it once the cursor has left it.
        unreadFrom_ = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(cursor) & ~(kTextPage - 1));
    }

    // A megabyte of text per call to the system: a handful of calls for the
    // clusters of a million relations.
    static constexpr size_t kGivenBackStep = size_t{1} << 20;
    // The smallest page: the ranges given back start on its bounds.
    static constexpr uintptr_t kTextPage = 4096;

    // The records of a section come in the order of their ids. Most go to
    // the id index's array; those its tree takes (ids far past the others)
    // come in one run (ID_TREE::OpenRun). A cluster section is written in
    // the table's order: its ids mostly rise, and the run closes into plain
    // insertions at the first that does not.
    void OpenIdRun(STATIC_TYPE type)
    {
        CloseIdRun();
        if (TYPE_TABLE* table = memory_->GetTableFor(StaticType(type)); table && table->GetIdIndex()->tree.OpenRun())
            idRun_ = &table->idIndex->tree;
    }

    void CloseIdRun()
    {
        if (idRun_)
            idRun_->CloseRun();
        idRun_ = nullptr;
    }

    // A record of the current section: false for the sections read whole,
    // which keep theirs.
    bool ReadRecord(const JSON_NODE* record)
    {
        const DUMP_KEYS& keys = Keys();
        if (section_ == keys.Cfg || !IsKnown(section_))
            return false;
        if (!(record->flags & kJsonObject))
            return true;
        if (section_ == keys.MemU) {
            ReadUpdateRecord(memory_, record);
        } else if (section_ == keys.Sni) {
            if (DUMP_LEXICON_HOOKS* lexicon = GetDumpLexiconHooks(); lexicon->parseSnippet)
                lexicon->parseSnippet(memory_, record);
        } else if (section_ == keys.Con) {
            if (CONCEPT* node = memory_->AllocConcept(0))
                ReadDumpConcept(node, memory_, record);
            else
                failure_ = kConceptNotEntered;
        } else if (section_ == keys.Rel) {
            RELATION* relation = NewRelation();
            if (!relation || ReadDumpRelation(relation, memory_, record, config_, pending_, &*lookup_) < 0)
                failure_ = kRelationNotEntered;
        } else if (section_ == keys.Clu) {
            if (INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::CLUSTER::Create(memory_))
                ReadDumpCluster(cluster, memory_, record);
            else
                failure_ = kClusterNotEntered;
        }
        return true;
    }

    // Asked to stop, or an element could not be entered.
    bool Stopped() const { return failure_ || memory_->LoadStopAsked(); }

    static constexpr const char* kConceptNotEntered = "a concept could not be made";
    static constexpr const char* kRelationNotEntered = "a relation could not be made or recorded at its ends";
    static constexpr const char* kClusterNotEntered = "a cluster could not be made";

    // A record given back by a section's kept records, read as End reads a
    // record of the parse.
    static bool ReadKeptRecord(const JSON_NODE* record, void* context)
    {
        auto* reader = static_cast<DUMP_READER*>(context);
        if (reader->Stopped())
            return false;
        reader->ReadRecord(record);
        return true;
    }

    // The sections whose records the check keeps for the parse after it.
    // The cluster section is parsed again instead: it comes last, so its
    // kept nodes (about eight per record, three and a half times the text
    // they stand for) would stay through the whole build of the relations,
    // at the load's peak, and their first touch cost more than a second
    // parse of the text, which is already resident. So is the concept
    // section: its records are a few short numbers, whose kept nodes take
    // four times the room of their text, and the first touch of that room
    // cost more than parsing the text again.
    static bool KeepsRecords(uint32_t key)
    {
        const DUMP_KEYS& keys = Keys();
        return key == keys.MemU || key == keys.Sni;
    }

    RELATION* NewRelation() { return NewRelation(memory_); }

    static RELATION* NewRelation(MEMORY* memory)
    {
        RELATION* relation = RELATION::Create(memory);
        // Until its "t" is read, the relation was made now.
        if (relation)
            relation->creationTime = static_cast<int32_t>(memory->stampCounter | 1);
        return relation;
    }

    void EndSection(const JSON_NODE* section)
    {
        if (section->keyId == Keys().Cfg)
            ReadConfigSection(memory_, section, config_);
        else if (!IsKnown(section->keyId) && config_ && config_->foreignSection)
            config_->foreignSection(memory_, section, config_);
        CloseIdRun();
        scope_.reset();
        lookup_.reset();
        section_ = 0;
    }

    // A section read record by record, or passed over.
    static bool IsKnown(uint32_t key)
    {
        const DUMP_KEYS& keys = Keys();
        return key == keys.MemU || key == keys.Sni || key == keys.Con || key == keys.Rel || key == keys.Clu ||
               key == kSkippedSections[0] || key == kSkippedSections[1];
    }

    MEMORY* memory_;
    DUMP_CONFIG* config_;
    DUMP_PENDING_OVERRIDES* pending_;
    const JSON_NODE* root_;
    bool keepRecords_;
    uint32_t section_ = 0;
    std::vector<int32_t> checkedRecords_; // per section in file order
    int32_t checkedInSection_ = 0;
    size_t sectionsBegun_ = 0;
    std::optional<TimedTraceScope> scope_;
    std::optional<DUMP_END_LOOKUP> lookup_;
    DUMP_END_COUNTS endCounts_;
    DUMP_RELATION_RECORDS relationRecords_; // the relation records as checked
    bool keptEndsCounted_ = false;          // their ends are in endCounts_
    // Per section in file order: the records the check kept, when it kept any.
    std::vector<std::unique_ptr<DUMP_KEPT_RECORDS>> keptSections_;
    int32_t relationSectionsChecked_ = 0;
    ID_TREE* idRun_ = nullptr; // the index whose run is open, if any
    // The section's text from here to the parser's cursor is read and not
    // given back yet; null where none is given back.
    const char* unreadFrom_ = nullptr;
    const char* failure_ = nullptr;
};

void ResolveUpdateUsers(MEMORY* memory)
{
    TYPE_TABLE* updates = memory->GetTableFor(StaticType(ST_MEMORY_UPDATE));
    TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT));
    if (!updates)
        return;
    for (void* element : updates->elements) {
        auto* update = static_cast<MEMORY_UPDATE*>(element);
        if (update == memory->currentUpdate || update->user)
            continue;
        INTERFACEABLE* user = IdIndexFindExact(concepts, update->userConcept, 1);
        if (!user) {
            const uint32_t key = static_cast<uint32_t>(update->userConcept);
            user = static_cast<INTERFACEABLE*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
        }
        update->user = user;
    }
    if (memory->currentUpdate && memory->currentUpdate->id < 0)
        updates->GetIdIndex()->Insert(memory->currentUpdate, &memory->currentUpdate->id, -1);
}

} // namespace

namespace {

// What follows the sections: names, the lexicon's links, overrides and users
// resolved once everything exists.
void ResolveDumpLoad(MEMORY* memory, int32_t conceptsBefore, const int32_t lexiconBefore[4],
                     DUMP_PENDING_OVERRIDES* pending)
{
    IndexLoadedConceptNames(memory, conceptsBefore);
    if (DUMP_LEXICON_HOOKS* lexicon = GetDumpLexiconHooks(); lexicon->resolve)
        lexicon->resolve(memory, lexiconBefore);
    ResolveDumpOverrides(memory, pending);
    ResolveUpdateUsers(memory);
    // A relation read before its link's flags has the marks of a link that is
    // no inheritance link.
    if (TYPE_TABLE* concepts = memory->GetTableFor(StaticType(ST_CONCEPT)))
        for (int32_t k = conceptsBefore < 0 ? 0 : conceptsBefore; k < concepts->elements.count; ++k)
            CONCEPT::MarkRecordsLinkedBy(static_cast<CONCEPT*>(concepts->elements[k]));
    // The end entries were made without the linking steps: the is-a memo
    // must not answer for the graph as it was before the load.
    NoteRelationsChanged();
    ForgetKeptIsA();
}

// A text from this size up is loaded with a warmer beside it: its records'
// pages are fresh memory, whose first touch by the system costs the load as
// much as its own work. A smaller load's pages cost less than a thread.
constexpr size_t kWarmedLoadText = size_t{1} << 20;

// The warmer of a load, when it has one; at its end the chunks expected are
// no longer bounded (the bound the sections set would hold back a warmer of
// the caller's).
struct LOAD_WARMTH {
    std::optional<POOL_CHUNK_WARMER> warmer;

    explicit LOAD_WARMTH(bool warmed)
    {
        if (warmed) {
            warmer.emplace();
            // Nothing is readied before a section tells what it will take.
            PoolChunkExpect(0);
        }
    }
    ~LOAD_WARMTH()
    {
        // Ended first: lifted while it works, the bound would have it ready
        // a block that nobody takes.
        warmer.reset();
        PoolChunkExpect(-1);
    }
    LOAD_WARMTH(const LOAD_WARMTH&) = delete;
    LOAD_WARMTH& operator=(const LOAD_WARMTH&) = delete;
};

// The elements of each of the memory's tables.
std::vector<int32_t> ElementCounts(MEMORY* memory)
{
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < memory->GetTableCount(); ++i) {
        TYPE_TABLE* table = memory->GetTableByIndex(i);
        counts.push_back(table ? table->elements.count : 0);
    }
    return counts;
}

// Gives the memory back as it was before a load that could not enter every
// element: a memory that held no element is emptied; else the elements the
// load made go, newest first, its relations before the rest (they were
// recorded at their ends without linking: they leave without unlinking
// energy they never gave).
void UndoDumpLoad(MEMORY* memory, const std::vector<int32_t>& countsBefore)
{
    bool heldNone = true;
    for (int32_t i = 0; i < memory->GetTableCount() && heldNone; ++i) {
        TYPE_TABLE* table = memory->GetTableByIndex(i);
        heldNone = !table || table->type == StaticType(ST_ACCESS_STRUCT_t) || countsBefore[static_cast<size_t>(i)] == 0;
    }
    if (heldNone) {
        memory->Clear();
        ForgetKeptIsA();
        return;
    }
    TYPE_TABLE* relations = memory->GetTableFor(StaticType(ST_RELATION));
    auto undoTable = [&](int32_t i) {
        TYPE_TABLE* table = memory->GetTableByIndex(i);
        const int32_t before = i < static_cast<int32_t>(countsBefore.size()) ? countsBefore[static_cast<size_t>(i)] : 0;
        const bool elements = table && table->type && table->type->AsElementType();
        while (table && table->elements.count > before) {
            void* object = table->elements[table->elements.count - 1];
            if (!elements) {
                table->Remove(object);
                continue;
            }
            auto* element = static_cast<INTERFACEABLE*>(object);
            if (table == relations)
                static_cast<RELATION*>(element)->fPower = 0.0f;
            const int32_t count = table->elements.count;
            vMEMORY::DestroyOwnedElement(element);
            // Only an element of another memory would stay listed: never
            // made by this load, it is not its to undo.
            if (table->elements.count >= count)
                break;
        }
    };
    int32_t relationTable = -1;
    for (int32_t i = 0; i < memory->GetTableCount(); ++i)
        if (memory->GetTableByIndex(i) == relations)
            relationTable = i;
    if (relationTable >= 0)
        undoTable(relationTable);
    for (int32_t i = memory->GetTableCount() - 1; i >= 0; --i)
        undoTable(i);
    NoteRelationsChanged();
    ForgetKeptIsA();
}

// Reads the document's sections: as it parses its held text (parse), else
// from the nodes of its parse.
int32_t ReadDump(MEMORY* memory, JSON_DOC* doc, DUMP_CONFIG* config, bool parse)
{
    const int32_t conceptsBefore = TableCount(memory, ST_CONCEPT);
    const int32_t lexiconBefore[4] = {TableCount(memory, ST_ASSOCIATION), TableCount(memory, ST_WORD_ROOT),
                                      TableCount(memory, ST_WORD_SUFFIX), TableCount(memory, ST_WORD_PREFIX)};
    DUMP_PENDING_OVERRIDES pending;
    const std::vector<int32_t> countsBefore = ElementCounts(memory);
    {
        TimedTraceScope scope("-Loading structures", true);
        LOAD_WARMTH warmth(parse && doc->textLength >= kWarmedLoadText);
        // A short text is parsed twice sooner than its records are kept:
        // keeping them takes blocks of the system's and a parser of their own.
        constexpr size_t kKeptRecordsText = size_t{64} << 10;
        DUMP_READER reader(memory, config, &pending, &doc->root, parse && doc->textLength >= kKeptRecordsText);
        if (!parse)
            reader.ReadDocument(&doc->root);
        else if (!doc->Parse(&reader) && !reader.Failure())
            return 0;
        if (const char* failure = reader.Failure()) {
            LogPrintf("Memory dump: the load stopped: %s (no memory left, or the table of record addresses is "
                      "full); the memory is left as it was\n",
                      failure);
            UndoDumpLoad(memory, countsBefore);
            return 0;
        }
    }
    if (!(doc->root.flags & kJsonObject) || memory->LoadStopAsked())
        return 0;
    ResolveDumpLoad(memory, conceptsBefore, lexiconBefore, &pending);
    return 1;
}

} // namespace

int32_t ReadDumpDocument(MEMORY* memory, JSON_DOC* doc, DUMP_CONFIG* config)
{
    if (!memory || !doc || !doc->result || !(doc->root.flags & kJsonObject))
        return 0;
    return ReadDump(memory, doc, config, false);
}

int32_t ParseDumpText(MEMORY* memory, const char* text, size_t length, DUMP_CONFIG* config)
{
    if (!memory || !text)
        return 0;
    JSON_DOC doc;
    doc.SetText(text, length);
    return ReadDump(memory, &doc, config, true);
}

int32_t MemoryParseDump(MEMORY* memory, const char* path, DUMP_CONFIG* config, DUMP_PARSE_RESULT* result)
{
    DUMP_PARSE_RESULT local;
    DUMP_PARSE_RESULT* out = result ? result : &local;
    *out = DUMP_PARSE_RESULT{};
    if (!memory)
        return 0;
    TimedTraceScope scope("-MEMORY::ParseDump", true);
    if (path && path[0]) {
        if (std::FILE* probe = OpenDataFile(path)) {
            out->fileExists = 1;
            std::fclose(probe);
            JSON_DOC doc;
            if (doc.Load(path, kDumpMaxFileBytes) && ReadDump(memory, &doc, config, true)) {
                out->source = DUMP_SOURCE_FILE;
                return 1;
            }
            // A stopped load says nothing of the file, and tries no other.
            if (memory->LoadStopAsked())
                return 0;
            out->fileUnreadable = 1;
        }
    }
    size_t size = 0;
    const uint8_t* blob = FindResourceBlob(kBaseDumpResourceType, kBaseDumpResourceId, &size);
    if (!blob)
        return 0;
    JSON_DOC doc;
    doc.SetText(reinterpret_cast<const char*>(blob), size);
    if (!ReadDump(memory, &doc, config, true))
        return 0;
    out->source = DUMP_SOURCE_EMBEDDED;
    return 1;
}
