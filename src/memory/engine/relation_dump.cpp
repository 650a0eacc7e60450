// Relation dump record: writer, reader, override resolution and the
// relation resolver of cluster records.
#include "memory/engine/relation_dump.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "memory/model/concept.h"
#include "memory/model/dump_values.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/large_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

const char* const kEndKeys[4] = {"S", "L", "T", "P"};
const char* const kOverrideKeys[4] = {"So", "Lo", "To", "Po"};

// Key ids of the record, computed once.
struct RELATION_KEYS {
    uint32_t I, U, m, f, t;
    uint32_t ends[4];
    uint32_t overrides[4];

    RELATION_KEYS()
    {
        I = Crc32("I");
        U = Crc32("U");
        m = Crc32("m");
        f = Crc32("f");
        t = Crc32("t");
        for (int32_t i = 0; i < 4; ++i) {
            ends[i] = Crc32(kEndKeys[i]);
            overrides[i] = Crc32(kOverrideKeys[i]);
        }
    }
};

const RELATION_KEYS& RelationKeys()
{
    static const RELATION_KEYS keys;
    return keys;
}

bool IsDefaultWeightRecord(const WEIGHT_RECORD& w)
{
    return w.level == 0 && w.tag == 0xFFFF && w.weight == 1.0f;
}

uint64_t WeightBits(const WEIGHT_RECORD& w)
{
    uint64_t bits;
    std::memcpy(&bits, static_cast<const void*>(&w), sizeof(bits));
    return bits;
}

} // namespace

//-------------------------------------------------------------------------
// Writing
//-------------------------------------------------------------------------

int32_t FormatDumpRelation(RELATION* relation, DUMP_RECORD* record)
{
    record->Clear();
    record->Append("{", 1);
    record->AppendInt64("I", relation->id, 0);
    const int32_t count = relation->data.EndCount();
    for (int32_t i = 0; i < count; ++i) {
        INTERFACEABLE* end = relation->data.End(i);
        // Ends are packed from S; a hole cannot be written (the reader would
        // give the later ends the wrong places).
        if (!end)
            break;
        record->AppendInt64(kEndKeys[i], end->id, 0);
        COMPLETE_RELATION* entry = relation->FindEndEntry(i);
        if (!entry->relation)
            continue;
        for (COMPLETE_RELATION* overridden : entry->Overrides())
            if (overridden && overridden->relation)
                record->AppendInt64(kOverrideKeys[i], overridden->relation->id, 0);
    }
    if (INTERFACEABLE::IsBare(relation)) {
        if (relation->currentUpdate)
            record->AppendInt64("U", relation->currentUpdate->id, 0);
        if (relation->cluster && !IsDefaultWeightRecord(relation->cluster->weight))
            record->AppendInt64("m", static_cast<int64_t>(WeightBits(relation->cluster->weight)), 0);
    }
    if (relation->data.fTruth != 1.0f)
        record->AppendFloat("f", static_cast<double>(relation->data.fTruth), 0);
    record->AppendInt64("t", relation->creationTime, 0);
    record->Close('}');
    return 1;
}

int32_t WriteDumpRelation(RELATION* relation, std::FILE* file)
{
    if (!relation || !file)
        return 0;
    DUMP_RECORD record;
    FormatDumpRelation(relation, &record);
    return std::fwrite(record.c_str(), 1, static_cast<size_t>(record.length), file) ==
                   static_cast<size_t>(record.length)
               ? 1
               : 0;
}

//-------------------------------------------------------------------------
// Reading
//-------------------------------------------------------------------------

DUMP_END_LOOKUP::DUMP_END_LOOKUP(TYPE_TABLE* concepts) : concepts_(concepts)
{
    ID_INDEX* index = concepts ? concepts->idIndex : nullptr;
    if (!index)
        return;
    // Room for the identifiers of a dense index, a few times over for the
    // gaps; bounded by what the table holds, never by the ids a record names.
    const ID_TREE& tree = index->tree;
    const size_t room = static_cast<size_t>(concepts->elements.count) * 4 + 1024;
    const size_t highest = std::max<size_t>(static_cast<size_t>(index->dense.count), static_cast<size_t>(tree.highestKey) + 1);
    found_.assign(std::min<size_t>(room, highest), kNotLookedUp);
    // One pass over the index's array in place of a look-up per concept: the
    // slot of each identifier takes what the exact look-up would answer.
    const size_t denseSlots = std::min<size_t>(found_.size(), static_cast<size_t>(index->dense.count));
    for (size_t key = 0; key < denseSlots; ++key) {
        auto* element = static_cast<INTERFACEABLE*>(index->DenseAt(static_cast<uint32_t>(key)));
        if (!element)
            continue; // none, unless the tree holds it (below)
        CONCEPT* found = element->id == static_cast<int32_t>(key) ? CONCEPT::Cast(element) : nullptr;
        found_[key] = found ? reinterpret_cast<uintptr_t>(found) : kNone;
    }
    // The identifiers the tree holds are left to the exact look-up as they
    // come. Every node of the tree came from its pool in the order of the
    // serials unless one was ever handed out again from the free list: then
    // every slot still undecided is.
    if (tree.root && (tree.pool.free || tree.pool.live != tree.pool.nextSerial))
        return;
    for (int32_t serial = 0; serial < tree.pool.nextSerial; ++serial) {
        const ID_TREE_NODE* node = tree.pool.NodeAt(serial);
        if (node->key < found_.size())
            found_[node->key] = kTwice;
    }
    for (uintptr_t& slot : found_)
        if (slot == kNotLookedUp)
            slot = kNone;
}

CONCEPT* DUMP_END_LOOKUP::Find(int32_t id)
{
    const int32_t key = concepts_ && concepts_->idIndex ? concepts_->idIndex->ShiftedKey(id, 1) : -1;
    if (key < 0 || static_cast<size_t>(key) >= found_.size())
        return CONCEPT::Cast(IdIndexFindExact(concepts_, id, 1));
    uintptr_t& slot = found_[static_cast<size_t>(key)];
    if (slot == kTwice || slot == kNotLookedUp) {
        CONCEPT* node = CONCEPT::Cast(IdIndexFindExact(concepts_, id, 1));
        slot = node ? reinterpret_cast<uintptr_t>(node) : kNone;
    }
    return slot == kNone ? nullptr : reinterpret_cast<CONCEPT*>(slot);
}

void DUMP_END_COUNTS::Size(int32_t conceptRecords)
{
    const size_t room = static_cast<size_t>(conceptRecords > 0 ? conceptRecords : 0) * 4 + 1024;
    if (size_ >= room)
        return;
    // Zero-filled by the system.
    auto* grown = static_cast<int32_t*>(platform::AllocLargeBlock(room * sizeof(int32_t), platform::LARGE_BLOCK_PAGES::kSmall));
    if (!grown)
        return; // no counts: the ends' arrays grow as they are filled
    if (size_ > 0)
        std::memcpy(grown, counts_, size_ * sizeof(int32_t));
    Release();
    counts_ = grown;
    size_ = room;
}

void DUMP_END_COUNTS::Release()
{
    platform::FreeLargeBlock(counts_, size_ * sizeof(int32_t));
    counts_ = nullptr;
    size_ = 0;
}

void DUMP_END_COUNTS::Note(const JSON_NODE* record)
{
    const RELATION_KEYS& keys = RelationKeys();
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t k = 0; k < fields.count; ++k) {
        const JSON_NODE* field = fields.first + k;
        for (uint32_t endKey : keys.ends) {
            if (field->keyId != endKey)
                continue;
            const int64_t id = field->flags & kJsonText
                                   ? static_cast<int64_t>(DecodeBase91(field->value.text.chars, field->value.text.length))
                                   : DumpReadInt64(field);
            if (id >= 0 && static_cast<uint64_t>(id) < size_ && counts_[static_cast<size_t>(id)] < INT32_MAX)
                ++counts_[static_cast<size_t>(id)];
            break;
        }
    }
}

void DUMP_END_COUNTS::Note(const DUMP_RELATION_RECORD& record)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (!(record.given & (DUMP_RELATION_RECORD::kEnd0 << i)))
            continue;
        const int32_t id = record.ends[i];
        if (id >= 0 && static_cast<size_t>(id) < size_ && counts_[static_cast<size_t>(id)] < INT32_MAX)
            ++counts_[static_cast<size_t>(id)];
    }
}

void DUMP_END_COUNTS::Note(const DUMP_RELATION_RECORDS& records)
{
    const size_t count = records.Count();
    for (size_t k = 0; k < count; ++k)
        Note(records.At(k));
}

int64_t DUMP_END_COUNTS::Reserve(DUMP_END_LOOKUP* lookup)
{
    int64_t given = 0;
    for (size_t id = 0; id < size_; ++id) {
        const int32_t count = counts_[id];
        if (count == 0)
            continue;
        CONCEPT* node = lookup->Find(static_cast<int32_t>(id));
        if (!node)
            continue;
        given += count;
        END_LIST& ends = node->relationEnds;
        // The list ends with a null entry; a new list starts with room for five.
        const int64_t wanted = static_cast<int64_t>(ends.count) + count + 1;
        if (wanted <= INT32_MAX)
            ends.EnsureCapacity(std::max(static_cast<int32_t>(wanted), 5));
    }
    Release();
    return given;
}

namespace {

// A field's 64-bit value as DumpReadInt64 reads it from the parsed node. A
// node of the check holds its text as it stands in the file (no NUL after
// it, escapes not undone): false when that could read otherwise.
bool ReadFieldInt64(const JSON_NODE* field, bool checked, int64_t* value)
{
    if (!checked) {
        *value = DumpReadInt64(field);
        return true;
    }
    if (field->flags & (kJsonObject | kJsonArray))
        return false;
    if (field->flags & kJsonText) {
        // A text with an escape holds its first backslash within its length.
        const char* chars = field->value.text.chars;
        const int32_t length = field->value.text.length;
        if (length > 0 && std::memchr(chars, '\\', static_cast<size_t>(length)))
            return false;
        *value = static_cast<int64_t>(DecodeBase91(chars, length));
        return true;
    }
    *value = DumpReadInt64(field);
    return true;
}

// Every field of a relation record that its reader takes: the kept record's
// own, and those a kept record holds among the extras (its extra unused).
struct RELATION_FIELDS : DUMP_RELATION_RECORD {
    uint64_t weight;
    int32_t overrideCount;
};

// The record's fields into out, its override ids onto overrides. idNode
// takes the last "I" of a parsed record. false only for a record of the
// check that the form cannot hold exactly.
bool ReadRelationFields(const JSON_NODE* record, bool checked, RELATION_FIELDS* out,
                        const JSON_NODE** idNode, DYN_ARRAY<DUMP_RELATION_OVERRIDE>* overrides,
                        std::vector<DUMP_RELATION_OVERRIDE>* checkedOverrides)
{
    const RELATION_KEYS& keys = RelationKeys();
    *out = RELATION_FIELDS{};
    out->truth = 1.0f;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t k = 0; k < fields.count; ++k) {
        const JSON_NODE* field = fields.first + k;
        const uint32_t key = field->keyId;
        int64_t value = 0;
        if (key == keys.f) {
            // A truth given as text is read by atof, which needs its NUL.
            if (checked && (field->flags & (kJsonText | kJsonObject | kJsonArray)))
                return false;
            const double truth = JSON_NODE::GetNumber(field, true);
            out->truth = std::isfinite(truth) ? static_cast<float>(truth) : 1.0f;
            continue;
        }
        if (key == keys.I) {
            out->given |= DUMP_RELATION_RECORD::kId;
            if (!checked) {
                *idNode = field;
                continue;
            }
            // An id out of range is logged with its line when it is used.
            if (!ReadFieldInt64(field, true, &value) || value < 0 || value > ID_INDEX::kMaxWantedId)
                return false;
            out->wantedId = static_cast<int32_t>(value);
            continue;
        }
        int32_t end = -1;
        bool isOverride = false;
        for (int32_t i = 0; i < 4 && end < 0; ++i) {
            if (key == keys.ends[i])
                end = i;
            else if (key == keys.overrides[i])
                end = i, isOverride = true;
        }
        if (end < 0 && key != keys.m && key != keys.U && key != keys.t)
            continue;
        if (!ReadFieldInt64(field, checked, &value))
            return false;
        if (key == keys.m) {
            out->given |= DUMP_RELATION_RECORD::kWeight;
            out->weight = static_cast<uint64_t>(value);
        } else if (key == keys.U) {
            out->given |= DUMP_RELATION_RECORD::kUpdate;
            out->update = static_cast<int32_t>(value);
        } else if (key == keys.t) {
            out->given |= DUMP_RELATION_RECORD::kTime;
            out->time = static_cast<int32_t>(value);
        } else if (isOverride) {
            const DUMP_RELATION_OVERRIDE entry{end, static_cast<int32_t>(value)};
            if (checkedOverrides)
                checkedOverrides->push_back(entry);
            else
                *overrides->Push() = entry;
            ++out->overrideCount;
        } else {
            out->given |= DUMP_RELATION_RECORD::kEnd0 << end;
            out->ends[end] = static_cast<int32_t>(value);
        }
    }
    return true;
}

// The relation from its fields: idNode, when given, is the parsed "I" (its
// wanted id is checked and logged as it is used); overrides are the record's
// overrideCount override ids.
int32_t BuildDumpRelation(RELATION* relation, MEMORY* memory, const RELATION_FIELDS& r, const JSON_NODE* idNode,
                          const DUMP_RELATION_OVERRIDE* overrides, DUMP_PENDING_OVERRIDES* pending,
                          DUMP_END_LOOKUP* lookup)
{
    TYPE_TABLE* concepts = lookup ? nullptr : memory->GetTableFor(StaticType(ST_CONCEPT));
    CONCEPT* ends[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        if (r.given & (DUMP_RELATION_RECORD::kEnd0 << i))
            ends[i] = lookup ? lookup->Find(r.ends[i]) : CONCEPT::Cast(IdIndexFindExact(concepts, r.ends[i], 1));
    }

    // S, L and T must all resolve: with a hole among them the end entries
    // would be made for a missing concept.
    if (!ends[0] || !ends[1] || !ends[2]) {
        const int32_t missing = !ends[0] ? 0 : (!ends[1] ? 1 : 2);
        const int32_t id = !(r.given & DUMP_RELATION_RECORD::kId)
                               ? -1
                               : (idNode ? static_cast<int32_t>(DumpReadInt64(idNode)) : r.wantedId);
        LogPrintf("Memory dump: relation %d dropped: its %s end %s\n", id, kEndKeys[missing],
                  (r.given & (DUMP_RELATION_RECORD::kEnd0 << missing)) ? "names no concept" : "is missing");
        vMEMORY::DestroyOwnedElement(relation);
        return 0;
    }

    // The fields of the end concepts that the linking below reads and
    // writes, fetched while the relation takes its weight, id and truth: the
    // ends of a large dump are scattered over the whole memory.
    for (CONCEPT* end : ends)
        if (end)
            PrefetchEndRecordingBytes(end);

    // The weight makes the relation's own cluster. Made before the relation
    // has its id, that cluster takes no cluster id: it would take the id of a
    // cluster that a later record of the dump names, and the ids of the
    // clusters would change at every load.
    if (r.given & DUMP_RELATION_RECORD::kWeight) {
        WEIGHT_RECORD weight;
        std::memcpy(static_cast<void*>(&weight), &r.weight, sizeof(weight));
        INTERFACEABLE::SetWeightRecord(relation, weight);
    }
    if (r.given & DUMP_RELATION_RECORD::kId) {
        if (TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_RELATION)))
            table->GetIdIndex()->Insert(relation, &relation->id,
                                        idNode ? DumpReadWantedId(idNode, "relation") : r.wantedId);
    }
    if (r.given & DUMP_RELATION_RECORD::kUpdate) {
        if (MEMORY_UPDATE* update = FindUpdateRecord(memory, r.update))
            relation->currentUpdate = update;
    }
    // The truth is set while the relation has no ends yet: no energy reaches
    // the end concepts, as the record is read without linking side effects.
    relation->data.SetTruth(r.truth, 0);
    if (r.given & DUMP_RELATION_RECORD::kTime)
        relation->creationTime = r.time;

    int32_t count = ends[3] ? 4 : 3;
    for (int32_t j = 0; j < count; ++j) {
        (&relation->data.S)[j] = ends[j];
        if (ends[j]->cluster)
            __builtin_prefetch(&ends[j]->cluster->weight);
        const END_LIST& list = ends[j]->relationEnds;
        if (list.data && list.count > 0)
            __builtin_prefetch(list.data + list.count - 1, 1);
    }
    relation->data.RecomputeLevel();
    for (int32_t j = 0; j < count; ++j) {
        COMPLETE_RELATION* entry = CONCEPT::NewRelationEnd(&ends[j]->relationEnds, relation, j, 0, ends[j]);
        // No record could be made at this end (the heap or the table of
        // record addresses refused): the load cannot enter the relation.
        if (!entry)
            return -1;
        relation->NoteEndEntry(j, entry);
        if (!pending)
            continue;
        for (int32_t o = 0; o < r.overrideCount; ++o)
            if (overrides[o].endIndex == j)
                *pending->Push() = {relation, j, overrides[o].id};
    }
    relation->ComputePower(0);
    return 1;
}

} // namespace

const DUMP_RELATION_RECORD* DUMP_RELATION_RECORDS::Note(const JSON_NODE* record)
{
    if (!usable_ || !(record->flags & kJsonObject))
        return nullptr;
    const size_t overridesBefore = overrides_.size();
    RELATION_FIELDS fields;
    const JSON_NODE* idNode = nullptr;
    DUMP_RELATION_RECORD* out = nullptr;
    if (ReadRelationFields(record, true, &fields, &idNode, nullptr, &overrides_) &&
        overrides_.size() <= static_cast<size_t>(INT32_MAX))
        out = records_.Append();
    if (!out) {
        Clear();
        usable_ = false;
        return nullptr;
    }
    *out = fields; // the kept record's part
    out->extra = -1;
    if ((fields.given & DUMP_RELATION_RECORD::kWeight) || fields.overrideCount > 0) {
        DUMP_RELATION_EXTRA* extra = extras_.Count() < static_cast<size_t>(INT32_MAX) ? extras_.Append() : nullptr;
        if (!extra) {
            Clear();
            usable_ = false;
            return nullptr;
        }
        *extra = {fields.weight, static_cast<int32_t>(overridesBefore), fields.overrideCount};
        out->extra = static_cast<int32_t>(extras_.Count() - 1);
    }
    return out;
}

void DUMP_RELATION_RECORDS::Clear()
{
    records_.Clear();
    extras_.Clear();
    overrides_.clear();
    overrides_.shrink_to_fit();
    usable_ = true;
}

int32_t ReadDumpRelation(RELATION* relation, MEMORY* memory, const JSON_NODE* record, DUMP_CONFIG* config,
                         DUMP_PENDING_OVERRIDES* pending, DUMP_END_LOOKUP* lookup)
{
    (void)config;
    if (!relation)
        return 0;
    if (!memory || !record) {
        vMEMORY::DestroyOwnedElement(relation);
        return 0;
    }
    // Every key is read first (a key met twice keeps its last value, the
    // override keys add up), so that a record that is dropped never enters
    // the id index.
    RELATION_FIELDS fields;
    const JSON_NODE* idNode = nullptr;
    DYN_ARRAY<DUMP_RELATION_OVERRIDE> overrides;
    ReadRelationFields(record, false, &fields, &idNode, &overrides, nullptr);
    return BuildDumpRelation(relation, memory, fields, idNode, overrides.data, pending, lookup);
}

int32_t ReadDumpRelation(RELATION* relation, MEMORY* memory, const DUMP_RELATION_RECORDS& records, size_t k,
                         DUMP_PENDING_OVERRIDES* pending, DUMP_END_LOOKUP* lookup)
{
    if (!relation)
        return 0;
    if (!memory || k >= records.Count()) {
        vMEMORY::DestroyOwnedElement(relation);
        return 0;
    }
    const DUMP_RELATION_RECORD& record = records.At(k);
    RELATION_FIELDS fields{};
    static_cast<DUMP_RELATION_RECORD&>(fields) = record;
    const DUMP_RELATION_OVERRIDE* overrides = nullptr;
    if (record.extra >= 0) {
        const DUMP_RELATION_EXTRA& extra = records.Extra(record.extra);
        fields.weight = extra.weight;
        fields.overrideCount = extra.overrideCount;
        overrides = records.Overrides() + extra.firstOverride;
    }
    return BuildDumpRelation(relation, memory, fields, nullptr, overrides, pending, lookup);
}

namespace {

// How many records ahead of the one read each stage of fetching works: a
// stage finds in the cache what the stage before it fetched.
constexpr size_t kFetchSlotsAhead = 24;
constexpr size_t kFetchConceptsAhead = 12;
constexpr size_t kFetchTailsAhead = 4;

// Records read under one take of the locks a relation's making enters: the
// type locks of RELATION and COMPLETE_RELATION are entered for each element
// made (two atomic steps each, four or five elements a record), and a
// re-entry of a lock already held is none. A run is short, so that another
// thread waits for the pools at most a run's time.
constexpr size_t kLockedRun = 256;

// The locks of a run, in the system's order: the change lock before the
// type locks, as a flush of deferred changes takes them while it makes
// elements; the memory lock, outermost, is the reader's.
class DUMP_RUN_LOCKS {
public:
    explicit DUMP_RUN_LOCKS(MEMORY* memory)
        : changes_(memory ? &memory->changeLock : nullptr), relations_(TypeLock(ST_RELATION)),
          ends_(TypeLock(ST_COMPLETE_RELATION))
    {
    }

private:
    static NAMED_CS* TypeLock(STATIC_TYPE type)
    {
        TYPE_DESC* desc = StaticType(type);
        return desc ? &desc->lock : nullptr;
    }

    CS_GUARD changes_;
    CS_GUARD relations_;
    CS_GUARD ends_;
};

} // namespace

bool ReadDumpRelations(MEMORY* memory, DUMP_RELATION_RECORDS& records, DUMP_PENDING_OVERRIDES* pending,
                       DUMP_END_LOOKUP* lookup, RELATION* (*make)(MEMORY* memory))
{
    // The fetching is written here rather than in helpers of its own: a call
    // to a function that only fetches may be dropped by the compiler as
    // doing nothing.
    const size_t count = records.Count();
    const ID_INDEX* index = lookup->concepts_ ? lookup->concepts_->idIndex : nullptr;
    const std::vector<uintptr_t>& found = lookup->found_;
    // The slot of an end's id in the look-up, null past it (the look-up then
    // asks the tree, which nothing here fetches for).
    auto slotOf = [&](const DUMP_RELATION_RECORD& record, int32_t i) -> const uintptr_t* {
        if (!index || !(record.given & (DUMP_RELATION_RECORD::kEnd0 << i)))
            return nullptr;
        const int32_t key = index->ShiftedKey(record.ends[i], 1);
        return key >= 0 && static_cast<size_t>(key) < found.size() ? found.data() + key : nullptr;
    };
    // The concept that a slot already names; null for a slot still to be
    // decided or naming none.
    auto conceptOf = [](const uintptr_t* slot) -> const CONCEPT* {
        if (!slot || *slot == DUMP_END_LOOKUP::kNotLookedUp || *slot == DUMP_END_LOOKUP::kNone ||
            *slot == DUMP_END_LOOKUP::kTwice)
            return nullptr;
        return reinterpret_cast<const CONCEPT*>(*slot);
    };
    for (size_t k = 0; k < count && k < kFetchSlotsAhead; ++k)
        for (int32_t i = 0; i < 4; ++i)
            if (const uintptr_t* slot = slotOf(records.At(k), i))
                __builtin_prefetch(slot);
    for (size_t run = 0; run < count; run += kLockedRun) {
        const DUMP_RUN_LOCKS locks(memory);
        const size_t runEnd = std::min(count, run + kLockedRun);
        for (size_t k = run; k < runEnd; ++k) {
            if (k + kFetchSlotsAhead < count) {
                const DUMP_RELATION_RECORD& ahead = records.At(k + kFetchSlotsAhead);
                for (int32_t i = 0; i < 4; ++i)
                    if (const uintptr_t* slot = slotOf(ahead, i))
                        __builtin_prefetch(slot);
            }
            if (k + kFetchConceptsAhead < count) {
                // The fields that making an end reads and writes: the cluster,
                // the list of ends and the flag beside it, and the index of the
                // records other than link records, on a line of its own.
                const DUMP_RELATION_RECORD& ahead = records.At(k + kFetchConceptsAhead);
                for (int32_t i = 0; i < 4; ++i) {
                    if (const CONCEPT* node = conceptOf(slotOf(ahead, i))) {
                        __builtin_prefetch(&node->cluster);
                        __builtin_prefetch(&node->relationEnds, 1);
                        __builtin_prefetch(&node->subjectIndexed, 1);
                        __builtin_prefetch(&node->nonLinkEnds);
                    }
                }
            }
            if (k + kFetchTailsAhead < count) {
                // Where the next end of the concept goes, and its cluster's
                // weight, which the relation's power reads.
                const DUMP_RELATION_RECORD& ahead = records.At(k + kFetchTailsAhead);
                for (int32_t i = 0; i < 4; ++i) {
                    if (const CONCEPT* node = conceptOf(slotOf(ahead, i))) {
                        const END_LIST& ends = node->relationEnds;
                        if (ends.data && ends.count > 0)
                            __builtin_prefetch(ends.data + ends.count - 1, 1);
                        if (node->cluster)
                            __builtin_prefetch(&node->cluster->weight);
                    }
                }
            }
            RELATION* relation = make(memory);
            if (!relation || ReadDumpRelation(relation, memory, records, k, pending, lookup) < 0)
                return false;
        }
        records.ReleaseBefore(runEnd);
    }
    return true;
}

void ResolveDumpOverrides(MEMORY* memory, DUMP_PENDING_OVERRIDES* pending)
{
    if (!pending || pending->count == 0)
        return;
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_RELATION)) : nullptr;
    if (!table) {
        pending->count = 0;
        return;
    }
    // Only relations still in the table count: a relation folded into another
    // by a cluster record after it was read is gone.
    std::unordered_set<const void*> live;
    live.reserve(static_cast<size_t>(table->elements.count));
    for (void* element : table->elements)
        live.insert(element);
    for (const DUMP_PENDING_OVERRIDE& p : *pending) {
        if (!live.count(p.relation))
            continue;
        COMPLETE_RELATION* entry = p.relation->KnownEndEntry(p.endIndex);
        if (!entry)
            continue;
        auto* other = static_cast<RELATION*>(IdIndexFindExact(table, p.id, 1));
        if (!other || !live.count(other))
            continue;
        COMPLETE_RELATION* target = other->KnownEndEntry(p.endIndex);
        if (!target || target == entry)
            continue;
        if (entry->Overrides().IndexOf(target) < 0)
            *entry->EditOverrideLists().overrides.Push() = target;
        if (target->OverriddenBy().IndexOf(entry) < 0)
            *target->EditOverrideLists().overriddenBy.Push() = entry;
    }
    pending->count = 0;
}

INTERFACEABLE* ReadDumpRelationReference(vMEMORY* memory, const JSON_NODE* record)
{
    const JSON_NODE* idNode = JSON_NODE::FindChild(record, RelationKeys().I);
    MEMORY* owner = vMEMORY::FindMemory(memory);
    if (!idNode || !owner)
        return nullptr;
    TYPE_TABLE* table = owner->GetTableFor(StaticType(ST_RELATION));
    return IdIndexFindExact(table, static_cast<int32_t>(DumpReadInt64(idNode)), 1);
}
