// The time and position attachments of concepts: `ITIME`, the value of a time
// concept (a moment with a precision, kept as seconds and as its UTC calendar
// record), and `IPOSITION3D`, a point in space; their registrations, and the
// dump reader of the float attachment `IFLOAT`.
//
// Index of this file:
// [SECTION] Registrations
// [SECTION] ITIME
// [SECTION] Concept operations
// [SECTION] IPOSITION3D
// [SECTION] IFLOAT dump fields
//
// The object model enters "ITIME" and "IPOSITION3D" in `TypeList` in their
// least form; the registrations here give them their records, pools and dump
// readers at start-up. Pool operations take the type's lock ("%s CS");
// everything else runs under the memory lock held by the caller.
#pragma once

#include "memory/engine/time_interval.h"
#include "memory/model/concept.h"

#include <cstdint>

struct IFLOAT;

//-------------------------------------------------------------------------
// [SECTION] Registrations
//-------------------------------------------------------------------------

// Set by the registrations (null until then, or when the object model did
// not register the name).
extern TYPE_DESC* g_ITimeType;
extern TYPE_DESC* g_IPosition3DType;

// Completes ITIME and IPOSITION3D and installs IFLOAT's dump reader; runs at
// start-up, may be called again.
void RegisterTimePositionTypes();

//-------------------------------------------------------------------------
// [SECTION] ITIME
//-------------------------------------------------------------------------

// t and p are 64-bit seconds (t since 1970, p the half width of [t - p,
// t + p]); a duration of n minutes holds n x 60 in t. The calendar is the UTC
// breakdown of t, all zero when t is negative.
struct ITIME : INTERFACEABLE, TIME_INTERVAL {
    explicit ITIME(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
    // 1 / (w1 x w2 x |t1 - t2| + 1) against the other element's ITIME, w
    // being each attachment's weight fraction; 0 when it has none.
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    // "t" and "p" as 64-bit integers; -1 when size cannot hold them.
    int32_t WriteDumpFields(char* buffer, int32_t size) override;

    // A new ITIME from the pool, entered in the memory's ITIME table; null
    // when the type is not registered or the pool cannot supply one.
    static ITIME* Create(vMEMORY* memory);
    static ITIME* GetInterface(INTERFACEABLE* element);
    static ITIME* Cast(INTERFACEABLE* element) { return GetInterface(element); }
    // How near the times of two elements are: 1.0 for the same attachment or
    // none on either, 0.5 when one has none, else 1 / |t1 - t2| capped at 1.0.
    static float Proximity(INTERFACEABLE* a, INTERFACEABLE* b);

    // t := value and the calendar rebuilt from it; -1 stands for the memory
    // time (nothing changes for an ITIME outside any memory).
    static void SetTime(ITIME* itime, int64_t value);
    // Carries t into the frame of the reference time: the time concept given,
    // else the time position of the attachment's concept; its own or inherited
    // ITIME. Nothing changes without one.
    static void SyncWithTime(ITIME* itime, CONCEPT* timeConcept);
    // hour:minute on the UTC date of the reference (or of itself), the
    // seconds kept; precision 1800 s.
    static void SetTimeOfDay(ITIME* itime, int32_t hour, int32_t minute, const ITIME* reference);
    // Reads the record's "t", "p" and "f" (a frequency: p = 1 / f truncated)
    // fields, the later of "p" and "f" winning, then rebuilds the calendar.
    static void ParseDumpFields(ITIME* itime, const JSON_NODE* record);
    // The type's dump reader: a new ITIME of the memory from the record.
    static INTERFACEABLE* ReadDump(vMEMORY* memory, const JSON_NODE* record);
};

//-------------------------------------------------------------------------
// [SECTION] Concept operations
//-------------------------------------------------------------------------

// The concept's own ITIME, else the first found depth first through its
// parents in relation-array order (only parents that are a kind of cls when
// cls is given); null when none.
ITIME* FindInheritedITIME(CONCEPT* node, CONCEPT* cls);

//-------------------------------------------------------------------------
// [SECTION] IPOSITION3D
//-------------------------------------------------------------------------

// A point; it writes no dump fields and a dump restores no position.
struct IPOSITION3D : INTERFACEABLE {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    explicit IPOSITION3D(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    // By the lengths of both vectors: 0.5 when equal, else (|a| > |b|) with a
    // non-zero greater flag, (|a| < |b|) without it, as 0.0 or 1.0; -1 when
    // the other element has no position.
    float Compare(INTERFACEABLE* other, uint32_t greater) override;

    static IPOSITION3D* Create(vMEMORY* memory);
    static IPOSITION3D* GetInterface(INTERFACEABLE* element);
};

//-------------------------------------------------------------------------
// [SECTION] IFLOAT dump fields
//-------------------------------------------------------------------------

// value := (float) the record's "v" field (IFLOAT's own writer writes it).
void ParseIFloatDumpFields(IFLOAT* element, const JSON_NODE* record);
// IFLOAT's dump reader: a new IFLOAT of the memory from the record.
INTERFACEABLE* ReadDumpIFloat(vMEMORY* memory, const JSON_NODE* record);
