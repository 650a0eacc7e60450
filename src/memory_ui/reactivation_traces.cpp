// Reactivation trace files (".reac.hjson"): the live recorder written as
// relaxed JSON, one array of waves of event objects, and read back by
// replaying every event on this memory.
//
// A trace names concepts and relations by their element identifiers, so a
// trace is read against the memory it was written from: an event whose
// concept is not an end of its relation here is skipped, and so is any event
// whose members are missing or of another kind (a "Time" written without a
// decimal point is an integer, which skips its event). Replaying sets the
// powers of the listed relations to the file's values, as the recorded run
// had them, and recomputes the concepts' energy sums.
//
// Locks: the memory's lock first, then the live recorder's spin lock (the
// concept rows are written under it) and, for a load into the loaded
// recorder, the loaded one's: the order in which drawing takes them.
//
// Index of this file:
// [SECTION] Writing
// [SECTION] Reading
#include "memory_ui/reactivation_monitor.h"

#include "core/temp_file.h"
#include "core/crc32.h"
#include "core/directory_path.h"
#include "core/json_reader.h"
#include "core/spin_lock.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

//-------------------------------------------------------------------------
// [SECTION] Writing
//-------------------------------------------------------------------------

namespace {

int32_t IdOf(const void* element)
{
    return element ? static_cast<const INTERFACEABLE*>(element)->id : -1;
}

void WriteEvent(std::FILE* file, const REACTIVATION_RECORDER& recorder, const REACTIVATION_EVENT_t& event)
{
    RELATION* relation = event.end ? event.end->relation.Get() : nullptr;
    std::fputs("\t\t{\n", file);
    std::fprintf(file, "\t\t\tTime\t\t\t: %.12f\n", event.time - recorder.firstTime);
    std::fprintf(file, "\t\t\tNRJ_Us\t\t: %" PRId64 "\n", event.energy);
    std::fprintf(file, "\t\t\tReactivationIdxOnThisWave    : %d\n", event.index);
    std::fprintf(file, "\t\t\tConceptChanged\t: %d\n", IdOf(event.concept_));
    std::fprintf(file, "\t\t\tiWave    : %d\n", event.wave);
    std::fprintf(file, "\t\t\tReactivatedRelation : %d\n", IdOf(relation));
    std::fprintf(file, "\t\t\tfReactivatedRelPowerBeforeReactivation\t\t\t: %.12f\n",
                 static_cast<double>(event.powerBefore));
    std::fprintf(file, "\t\t\tfReactivatedRelPowerAfterReactivation\t\t\t: %.12f\n",
                 static_cast<double>(event.powerAfter));
    std::fputs("\t\t\tRelations :\n\t\t\t[\n", file);
    for (int32_t i = 0; i < event.relationCount; ++i) {
        COMPLETE_RELATION* other = event.Relation(recorder, i);
        std::fputs("\t\t\t\t{\n", file);
        std::fprintf(file, "\t\t\t\t\tRelation  : %d\n", IdOf(other ? other->relation.Get() : nullptr));
        std::fprintf(file, "\t\t\t\t\tRelationPower  : %.12f\n", static_cast<double>(event.Power(recorder, i)));
        std::fputs("\t\t\t\t},\n", file);
    }
    std::fputs("\t\t\t]\n\t\t},\n", file);
}

} // namespace

bool REACTIVATION_MONITOR::SaveTracesTo(const char* path, REACTIVATION_RECORDER& recorder)
{
    // Written under a temporary name: a trace cut short never takes the
    // place of a complete one.
    TEMP_FILE saving;
    if (!path || !saving.Open(path, "wb"))
        return false;
    std::FILE* file = saving.file;
    {
        SPIN_GUARD guard(&recorder.lock);
        std::fputs("[\n", file);
        for (const REACTIVATION_WAVE& wave : recorder.waves) {
            std::fputs("\t[\n", file);
            for (const REACTIVATION_EVENT_t& event : wave.events)
                WriteEvent(file, recorder, event);
            std::fputs("\t],\n", file);
        }
        std::fputs("]\n", file);
    }
    if (std::ferror(file) != 0)
        saving.finalName[0] = 0;
    return saving.Commit() != 0 && saving.finalName[0] != 0;
}

const char* REACTIVATION_MONITOR::SaveTraces()
{
    static thread_local char path[96];
    std::snprintf(path, sizeof(path), "./Reactivation/ReactivationTrace_%" PRId64 ".reac.hjson",
                  static_cast<int64_t>(std::time(nullptr)));
    CreateSubdirectories("./", "Reactivation");
    if (!SaveTracesTo(path, live))
        path[0] = '\0';
    return path;
}

//-------------------------------------------------------------------------
// [SECTION] Reading
//-------------------------------------------------------------------------

namespace {

struct TRACE_KEYS {
    uint32_t time = Crc32("Time");
    uint32_t energy = Crc32("NRJ_Us");
    uint32_t wave = Crc32("iWave");
    uint32_t index = Crc32("ReactivationIdxOnThisWave");
    uint32_t concept_ = Crc32("ConceptChanged");
    uint32_t relation = Crc32("ReactivatedRelation");
    uint32_t powerBefore = Crc32("fReactivatedRelPowerBeforeReactivation");
    uint32_t powerAfter = Crc32("fReactivatedRelPowerAfterReactivation");
    uint32_t relations = Crc32("Relations");
    uint32_t entryRelation = Crc32("Relation");
    uint32_t entryPower = Crc32("RelationPower");
};

const TRACE_KEYS& TraceKeys()
{
    static const TRACE_KEYS keys;
    return keys;
}

// The member of the key when it is of the kind, else null.
const JSON_NODE* Member(const JSON_NODE* object, uint32_t key, uint16_t kind)
{
    const JSON_NODE* node = JSON_NODE::FindChild(object, key);
    return node && (node->flags & kind) ? node : nullptr;
}

// The element of the table with this identifier, or null.
INTERFACEABLE* FindElement(MEMORY* memory, STATIC_TYPE type, int64_t id)
{
    if (id < 0 || id > INT32_MAX)
        return nullptr;
    TYPE_TABLE* table = memory->GetTableFor(StaticType(type));
    return table ? IdIndexFindExact(table, static_cast<int32_t>(id), 0) : nullptr;
}

// The relation's record at the concept when the concept is one of its ends.
COMPLETE_RELATION* EndRecordAt(RELATION* relation, CONCEPT* node)
{
    COMPLETE_RELATION* end = relation ? relation->FindEndEntryOf(node) : nullptr;
    return end && end != SharedEndEntry() && end->relation == relation ? end : nullptr;
}

} // namespace

void REACTIVATION_MONITOR::ReplayEvent(REACTIVATION_RECORDER& recorder, const JSON_NODE* event)
{
    const TRACE_KEYS& keys = TraceKeys();
    const JSON_NODE* time = Member(event, keys.time, kJsonDouble);
    const JSON_NODE* energy = Member(event, keys.energy, kJsonInteger);
    const JSON_NODE* wave = Member(event, keys.wave, kJsonInteger);
    const JSON_NODE* index = Member(event, keys.index, kJsonInteger);
    const JSON_NODE* conceptId = Member(event, keys.concept_, kJsonInteger);
    const JSON_NODE* relationId = Member(event, keys.relation, kJsonInteger);
    const JSON_NODE* before = Member(event, keys.powerBefore, kJsonDouble);
    const JSON_NODE* after = Member(event, keys.powerAfter, kJsonDouble);
    const JSON_NODE* list = Member(event, keys.relations, kJsonArray);
    if (!time || !energy || !wave || !index || !conceptId || !relationId || !before || !after || !list)
        return;
    CONCEPT* node = CONCEPT::Cast(FindElement(memory, ST_CONCEPT, conceptId->value.integer));
    RELATION* relation = RELATION::Cast(FindElement(memory, ST_RELATION, relationId->value.integer));
    COMPLETE_RELATION* end = node ? EndRecordAt(relation, node) : nullptr;
    if (!end)
        return;

    // The concept's relations as the file lists them, with their powers.
    END_LIST order;
    const JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    order.Reserve(entries.count + 1);
    for (int32_t i = 0; i < entries.count; ++i) {
        const JSON_NODE* entry = &entries.first[i];
        const JSON_NODE* id = Member(entry, keys.entryRelation, kJsonInteger);
        const JSON_NODE* power = Member(entry, keys.entryPower, kJsonDouble);
        RELATION* other = id && power ? RELATION::Cast(FindElement(memory, ST_RELATION, id->value.integer)) : nullptr;
        COMPLETE_RELATION* otherEnd = EndRecordAt(other, node);
        if (!otherEnd)
            continue;
        *order.Push() = otherEnd;
        other->fPower = static_cast<float>(power->value.real);
    }
    RegisterConcept(node);
    *order.Push() = nullptr;
    std::swap(order.count, node->relationEnds.count);
    std::swap(order.capacity, node->relationEnds.capacity);
    std::swap(order.data, node->relationEnds.data);
    CONCEPT::NoteRecordsReordered(node);
    RELATION_CHANGE_t change(end, 1, 0, energy->value.integer, static_cast<int32_t>(wave->value.integer),
                             static_cast<int32_t>(index->value.integer));
    relation->fPower = static_cast<float>(after->value.real);
    recorder.Record(end, time->value.real, change);
    std::swap(order.count, node->relationEnds.count);
    std::swap(order.capacity, node->relationEnds.capacity);
    std::swap(order.data, node->relationEnds.data);
    CONCEPT::NoteRecordsReordered(node);
    CONCEPT::RecomputeEnergies(node);
}

int32_t REACTIVATION_MONITOR::LoadTraces(const char* path, int32_t ignored, int32_t intoLoaded)
{
    (void)ignored;
    if (!path || !memory)
        return 0;
    JSON_DOC document(path);
    if (!document.result || !(document.root.flags & kJsonArray))
        return 0;
    REACTIVATION_RECORDER& recorder = intoLoaded ? loaded : live;
    MEMORY_LOCK memoryGuard(memory);
    SPIN_GUARD liveGuard(&live.lock);
    if (intoLoaded)
        SpinLockAcquire(&loaded.lock);
    recorder.ResetLocked();
    const JSON_CHILDREN waves = JSON_NODE::GetChildren(&document.root);
    for (int32_t w = 0; w < waves.count; ++w) {
        const JSON_NODE* wave = &waves.first[w];
        if (!(wave->flags & kJsonArray))
            continue;
        const JSON_CHILDREN events = JSON_NODE::GetChildren(wave);
        for (int32_t e = 0; e < events.count; ++e)
            if (events.first[e].flags & kJsonObject)
                ReplayEvent(recorder, &events.first[e]);
    }
    if (intoLoaded)
        SpinLockRelease(&loaded.lock);
    return 1;
}
