// The time and position attachments: registrations, ITIME, the concept
// operations on them, IPOSITION3D and IFLOAT's dump reader.
//
// Index of this file:
// [SECTION] Registrations
// [SECTION] ITIME
// [SECTION] Concept operations
// [SECTION] IPOSITION3D
// [SECTION] IFLOAT dump fields
#include "memory/engine/structure/time_attachments.h"
#include "memory/engine/inherited_facet.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <cmath>

TYPE_DESC* g_ITimeType = nullptr;
TYPE_DESC* g_IPosition3DType = nullptr;

//-------------------------------------------------------------------------
// [SECTION] Registrations
//-------------------------------------------------------------------------

namespace {

struct TIME_POSITION_TYPES_STARTER {
    TIME_POSITION_TYPES_STARTER() { RegisterTimePositionTypes(); }
};
TIME_POSITION_TYPES_STARTER g_timePositionTypesStarter;

} // namespace

void RegisterTimePositionTypes()
{
    g_ITimeType = CompleteElementType<ITIME>(StaticType(ST_ITIME), ITIME::ReadDump);
    // The position's reader stays the one that creates nothing: positions do
    // not survive a dump.
    g_IPosition3DType = CompleteElementType<IPOSITION3D>(StaticType(ST_IPOSITION3D));
    if (TYPE_DESC* number = StaticType(ST_IFLOAT))
        number->dumpReadHook = ReadDumpIFloat;
}

//-------------------------------------------------------------------------
// [SECTION] ITIME
//-------------------------------------------------------------------------

namespace {

// t := value with its calendar, -1 being a value like any other.
void StoreTime(ITIME* itime, int64_t value)
{
    itime->t = value;
    GmTimeRecord(&itime->calendar, value);
}

// p from a frequency field: 1 / (float) f truncated toward 0. A frequency of
// 0 (or one whose period is not a 64-bit number of seconds) has no period
// and leaves p as it was.
void SetPeriodFromFrequency(ITIME* itime, double frequency)
{
    const float f = static_cast<float>(frequency);
    if (f == 0.0f || !std::isfinite(f))
        return;
    const float period = 1.0f / f;
    if (!std::isfinite(period) || std::fabs(period) >= 9.0e18f)
        return;
    itime->p = static_cast<int64_t>(period);
}

} // namespace

TYPE_DESC* ITIME::GetType() const
{
    return g_ITimeType;
}

ITIME* ITIME::Create(vMEMORY* memory)
{
    return CreateElement<ITIME>(g_ITimeType, memory);
}

ITIME* ITIME::GetInterface(INTERFACEABLE* element)
{
    return static_cast<ITIME*>(GetFacet(element, g_ITimeType));
}

float ITIME::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)mode;
    ITIME* time = GetInterface(other);
    if (!time)
        return 0.0f;
    const double w1 = INTERFACEABLE::GetTag(this);
    const double w2 = INTERFACEABLE::GetTag(time);
    // In doubles: the difference of two 64-bit times may not fit 64 bits.
    const double distance = std::fabs(static_cast<double>(t) - static_cast<double>(time->t));
    return static_cast<float>(1.0 / (w1 * w2 * distance + 1.0));
}

int32_t ITIME::WriteDumpFields(char* buffer, int32_t size)
{
    if (!buffer || size < 2 * kDumpValueMax)
        return -1;
    int32_t used = DumpWriteInt64(buffer, "t", t, 0);
    used += DumpWriteInt64(buffer + used, "p", p, 0);
    return used;
}

void ITIME::SetTime(ITIME* itime, int64_t value)
{
    if (!itime)
        return;
    if (value == -1) {
        MEMORY* memory = INTERFACEABLE::GetMemory(itime);
        if (!memory)
            return;
        value = static_cast<int64_t>(memory->clock) + memory->timeOffset;
    }
    StoreTime(itime, value);
}

void ITIME::SyncWithTime(ITIME* itime, CONCEPT* timeConcept)
{
    if (!itime)
        return;
    if (!timeConcept) {
        CONCEPT* node = CONCEPT::Cast(itime);
        if (!node)
            return;
        CONCEPT::SEARCH_RESULT position;
        CONCEPT::GetTimePos(node, &position, nullptr);
        timeConcept = position.entry && position.entry->relation ? position.element : nullptr;
        if (!timeConcept)
            return;
    }
    const ITIME* reference = FindInheritedITIME(timeConcept, nullptr);
    if (!reference)
        return;
    StoreTime(itime, TIME_INTERVAL::ConvertCentre(itime->t, reference));
}

void ITIME::SetTimeOfDay(ITIME* itime, int32_t hour, int32_t minute, const ITIME* reference)
{
    if (!itime)
        return;
    const int64_t base = reference ? reference->t : itime->t;
    // A frame one minute wide whose calendar is the base date at hour:minute:
    // carried into it, the base keeps only its seconds. Composed in UTC like
    // the calendar it comes from (composed as a local time, the time of day
    // would move by the zone's offset); a base without calendar (negative)
    // falls on 1 January 1970.
    TIME_INTERVAL frame;
    GmTimeRecord(&frame.calendar, base);
    frame.calendar.hours = hour;
    frame.calendar.minutes = minute;
    frame.p = kSecondsPerMinute;
    StoreTime(itime, TIME_INTERVAL::ConvertCentre(base, &frame));
    itime->p = 1800;
}

void ITIME::ParseDumpFields(ITIME* itime, const JSON_NODE* record)
{
    if (!itime)
        return;
    static const uint32_t keyT = Crc32("t");
    static const uint32_t keyP = Crc32("p");
    static const uint32_t keyF = Crc32("f");
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keyT)
            itime->t = DumpReadInt64(field);
        else if (field->keyId == keyP)
            itime->p = DumpReadInt64(field);
        else if (field->keyId == keyF)
            SetPeriodFromFrequency(itime, JSON_NODE::GetNumber(field, true));
    }
    GmTimeRecord(&itime->calendar, itime->t);
}

INTERFACEABLE* ITIME::ReadDump(vMEMORY* memory, const JSON_NODE* record)
{
    ITIME* itime = Create(memory);
    if (itime)
        ParseDumpFields(itime, record);
    return itime;
}

//-------------------------------------------------------------------------
// [SECTION] Concept operations
//-------------------------------------------------------------------------

ITIME* FindInheritedITIME(CONCEPT* node, CONCEPT* cls)
{
    return static_cast<ITIME*>(
        FindInheritedFacet(node, cls, [](CONCEPT* c) -> void* { return ITIME::GetInterface(c); }));
}

ITIME* CONCEPT::GetOrCreateITIME(CONCEPT* node, int64_t stamp)
{
    if (!node)
        return nullptr;
    if (ITIME* own = ITIME::GetInterface(node))
        return own;
    const ITIME* inherited = FindInheritedITIME(node, nullptr);
    ITIME* created = ITIME::Create(node->owner);
    if (!created)
        return nullptr;
    INTERFACEABLE::Attach(node, created, 0);
    if (inherited) {
        created->p = inherited->p;
        created->t = inherited->t;
        created->calendar = inherited->calendar;
    }
    ITIME::SyncWithTime(created, nullptr);
    if (stamp >= 0)
        ITIME::SetTime(created, stamp);
    return created;
}

//-------------------------------------------------------------------------
// [SECTION] IPOSITION3D
//-------------------------------------------------------------------------

TYPE_DESC* IPOSITION3D::GetType() const
{
    return g_IPosition3DType;
}

IPOSITION3D* IPOSITION3D::Create(vMEMORY* memory)
{
    return CreateElement<IPOSITION3D>(g_IPosition3DType, memory);
}

IPOSITION3D* IPOSITION3D::GetInterface(INTERFACEABLE* element)
{
    return static_cast<IPOSITION3D*>(GetFacet(element, g_IPosition3DType));
}

float IPOSITION3D::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)other;
    (void)mode;
    return 0.0f;
}

float IPOSITION3D::Compare(INTERFACEABLE* other, uint32_t greater)
{
    const IPOSITION3D* b = GetInterface(other);
    if (!b)
        return -1.0f;
    const double lengthA = std::sqrt(x * x + y * y + z * z);
    const double lengthB = std::sqrt(b->x * b->x + b->y * b->y + b->z * b->z);
    if (lengthA == lengthB)
        return 0.5f;
    const bool answer = greater ? lengthA > lengthB : lengthA < lengthB;
    return answer ? 1.0f : 0.0f;
}

IPOSITION3D* CONCEPT::SetIPosition3D(CONCEPT* node, double x, double y, double z)
{
    if (!node)
        return nullptr;
    IPOSITION3D* position = IPOSITION3D::GetInterface(node);
    if (!position) {
        position = IPOSITION3D::Create(node->owner);
        if (!position)
            return nullptr;
        INTERFACEABLE::Attach(node, position, 0);
    }
    position->x = x;
    position->y = y;
    position->z = z;
    return position;
}

//-------------------------------------------------------------------------
// [SECTION] IFLOAT dump fields
//-------------------------------------------------------------------------

void ParseIFloatDumpFields(IFLOAT* element, const JSON_NODE* record)
{
    if (!element)
        return;
    static const uint32_t keyV = Crc32("v");
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keyV)
            element->value = static_cast<float>(JSON_NODE::GetNumber(field, true));
    }
}

INTERFACEABLE* ReadDumpIFloat(vMEMORY* memory, const JSON_NODE* record)
{
    IFLOAT* element = IFLOAT::Create(memory, 0.0f);
    if (element)
        ParseIFloatDumpFields(element, record);
    return element;
}
