// CONCEPT: the concept of the knowledge memory, a named element that relations
// connect. Its record, naming with the clash suffix, its array of relation
// ends and the concept's record in the memory dump.
//
// The relation-end array ends with exactly one null once it has held a
// record: a concept with n ends has count n + 1, and iteration stops at the
// first null.
#pragma once

#include "memory/model/interfaceable.h"
#include "memory/model/relation.h"

#include <cstdint>
#include <cstdio>

// Concept flag bits that the concept code gives a meaning.
constexpr uint32_t kConceptCategories = 0xFFFF;
constexpr uint32_t kConceptNotAction = 0x2;
constexpr uint32_t kConceptNegativeParent = 0x8;
constexpr uint32_t kConceptFalseRelation = 0x10;
constexpr uint32_t kConceptAction = 0x20;
constexpr uint32_t kConceptPlaceLink = 0x1000;
constexpr uint32_t kConceptPositionLink = 0x4000;
constexpr uint32_t kConceptRoot = 0x10000;
constexpr uint32_t kConceptFrozen = 0x40000;
constexpr uint32_t kConceptUniversalParent = 0x80000;
constexpr uint32_t kConceptRunTimeBits = 0x300000; // never saved

struct CONCEPT : INTERFACEABLE {
    DYN_ARRAY<COMPLETE_RELATION*> relationEnds;
    uint32_t walkScratch[4] = {};
    uint32_t conceptFlags = 0;
    float relationalEnergy = 0.0f;
    float inheritanceEnergy = 0.0f;
    float derivedEnergy = 0.0f;
    uint16_t level = 0;
    RELATION* ownerKnowledge = nullptr;
    uint32_t visitMark[3] = {};
    uint32_t mergeValue = 0;

    explicit CONCEPT(vMEMORY* owner) : INTERFACEABLE(owner) {}
    // Destroys the relations that have this concept as an end (unless the
    // memory is stopping or being cleared), then frees the end array.
    ~CONCEPT() override;
    TYPE_DESC* GetType() const override;

    static CONCEPT* Create(vMEMORY* memory);
    static CONCEPT* GetInterface(INTERFACEABLE* element);
    static CONCEPT* Cast(INTERFACEABLE* element) { return GetInterface(element); }

    // printf-style renaming; a name clash in the memory gets "(%x)" with the id.
    void SetName(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static int32_t LinkRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot, int check);
    static COMPLETE_RELATION* NewRelationEnd(DYN_ARRAY<COMPLETE_RELATION*>* ends, RELATION* relation, int32_t slot,
                                             int inherit, CONCEPT* node);
    static int32_t RemoveRelationEnd(CONCEPT* node, RELATION* relation, int32_t slot);
    static COMPLETE_RELATION* FirstRelationEnd(const CONCEPT* node);
    // Number of relation ends (the terminating null not counted).
    int32_t RelationEndCount() const { return relationEnds.count > 0 ? relationEnds.count - 1 : 0; }
};

CONCEPT* AsConcept(INTERFACEABLE* element);

// The concept's dump record "{I:..,F:..,D:..}" into buffer; its length, or -1
// when it does not fit.
int32_t FormatDumpConcept(const CONCEPT* node, char* buffer, int32_t size);
// Writes the record to the file; 1 when written.
int32_t WriteDumpConcept(const CONCEPT* node, std::FILE* file);
// Sets a fresh concept from its dump record; answers the memory.
MEMORY* ReadDumpConcept(CONCEPT* node, MEMORY* memory, const JSON_NODE* record);
// The concept of the record's "I" in the memory, or null; creates nothing.
INTERFACEABLE* FindConceptOfDumpRecord(vMEMORY* memory, const JSON_NODE* record);
