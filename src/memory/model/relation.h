// Relation records: the relation record proper (`RELATION_DATA_t`), the
// registered relation element (`RELATION`), the end entry kept in an end
// concept's relation array (`COMPLETE_RELATION`), the deferred change record
// and the end-order record; the single-record operations the relation engine
// builds on.
//
// Index of this file:
// [SECTION] RELATION_DATA_t
// [SECTION] COMPLETE_RELATION
// [SECTION] RELATION
// [SECTION] Small records
//
// Records are touched only under the memory lock; nothing here locks.
#pragma once

#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct COMPLETE_RELATION;
struct JSON_NODE;
struct RELATION;
struct SLOT_ORDER_t;

//-------------------------------------------------------------------------
// [SECTION] RELATION_DATA_t
//-------------------------------------------------------------------------

constexpr uint32_t kRelationHeld = 0x1;      // the record is a RELATION's data
constexpr uint32_t kRelationMarked = 0x2;    // no merge into it
constexpr uint32_t kRelationMerging = 0x4;
constexpr uint32_t kRelationNoExpand = 0x20; // from creation flag 0x40
constexpr uint32_t kRelationFlag80 = 0x80;   // from creation flag 0x100
constexpr float kTruthUnset = -2.0f;
constexpr uint32_t kConceptInheritanceLink = 0x100;

struct RELATION_DATA_t {
    INTERFACEABLE* S = nullptr;
    INTERFACEABLE* L = nullptr;
    INTERFACEABLE* T = nullptr;
    INTERFACEABLE* P = nullptr;
    float fTruth = 1.0f;
    uint32_t flags = 0;
    uint32_t level = 0;

    RELATION_DATA_t() = default;
    RELATION_DATA_t(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                    uint32_t recordFlags);
    // A copy is not held by an element: bit 0 is cleared.
    RELATION_DATA_t(const RELATION_DATA_t& other);
    RELATION_DATA_t& operator=(const RELATION_DATA_t& other);

    INTERFACEABLE* End(int32_t i) const;
    // Ends are packed from S: the count of non-null ends.
    int32_t EndCount() const;
    // The RELATION holding this record, null for a record that stands alone.
    RELATION* Holder() const;

    void Clear();
    void Set(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth);
    // On a record that stands alone: stores the end. Held records relink
    // their ends through the relation engine's SetEnd.
    void SetEnd(int32_t i, INTERFACEABLE* element);
    void SetEndNoLink(int32_t i, INTERFACEABLE* element);
    uint32_t NoteEnd(INTERFACEABLE* element);
    void RecomputeLevel();
    void SetTruth(float truth, int propagate);
    void SetTruthPropagated(float truth) { SetTruth(truth, 1); }
    bool IsTruthNull() const;
    float GetPower() const;
    int32_t FindFlaggedEnd() const;
    bool HasTransientEnd() const;
    bool IsInheritance(INTERFACEABLE* subject, INTERFACEABLE* target) const;
    int32_t IndexOfEnd(const INTERFACEABLE* element) const;
    bool SameEnds(const RELATION_DATA_t& other) const;
    bool MatchEndNames(const char* s, const char* l, const char* t, const char* p) const;
    bool MatchEndIds(uint32_t s, uint32_t l, uint32_t t, uint32_t p) const;
    // "<S,L,T,P,truth, pwr=power>", bounded by size; answers buffer.
    char* Print(char* buffer, int32_t size) const;
    // Ends and truth from a JSON object: "actor", "action", "target",
    // "object" name concepts of the memory, "truth" the truth.
    int32_t ReadJson(vMEMORY* memory, const JSON_NODE* object, SLOT_ORDER_t* order);
};

// The concept flags of an element's concept facet; 0 without one.
uint32_t ConceptFlagsOf(INTERFACEABLE* element);

//-------------------------------------------------------------------------
// [SECTION] COMPLETE_RELATION
//-------------------------------------------------------------------------

constexpr uint32_t kEndIndexNone = 7;
constexpr uint32_t kEndInheritanceBit = 0x8;
constexpr uint32_t kEndFinished = 0x80000000u;

struct COMPLETE_RELATION {
    uint32_t poolLink = 0;
    int32_t index = -1; // the table's slot (second word)
    RELATION* relation = nullptr;
    uint32_t slotWord = kEndIndexNone;
    DYN_ARRAY<COMPLETE_RELATION*> overrides;
    DYN_ARRAY<COMPLETE_RELATION*> overriddenBy;
    uint32_t walkScratch[6] = {};

    explicit COMPLETE_RELATION(vMEMORY* owner) { (void)owner; }
    COMPLETE_RELATION(const COMPLETE_RELATION&) = delete;
    COMPLETE_RELATION& operator=(const COMPLETE_RELATION&) = delete;
    // Unties the override lists: what this entry overrode is linked to what
    // overrode it; then marks the entry finished.
    ~COMPLETE_RELATION();

    int32_t EndIndex() const { return static_cast<int32_t>(slotWord & 7); }
    void SetEndIndex(int32_t i) { slotWord = (slotWord & ~7u) | (static_cast<uint32_t>(i) & 7); }
    int32_t Position() const { return static_cast<int32_t>((slotWord & 0x7FFFFFF0u) >> 4); }
    void SetPosition(int32_t position)
    {
        slotWord = (slotWord & 0x8000000Fu) | ((static_cast<uint32_t>(position) << 4) & 0x7FFFFFF0u);
    }
    void SetInheritanceBit(bool on) { slotWord = on ? (slotWord | kEndInheritanceBit) : (slotWord & ~kEndInheritanceBit); }
    bool IsInheritanceEnd() const { return (slotWord & kEndInheritanceBit) != 0; }

    static COMPLETE_RELATION* Create(vMEMORY* memory);
};

// The shared end entry with no relation: searches and iterators answer it in
// place of a null pointer.
COMPLETE_RELATION* SharedEndEntry();

//-------------------------------------------------------------------------
// [SECTION] RELATION
//-------------------------------------------------------------------------

struct RELATION : INTERFACEABLE {
    RELATION_DATA_t data;
    float fPower = 0.0f;
    int32_t creationFlags = 0;
    int32_t creationTime = 0;
    COMPLETE_RELATION* endEntries[4] = {};
    int32_t reactivationCount = 0;
    int32_t reactivationStamp = 0;

    explicit RELATION(vMEMORY* owner);
    // Unlinks the ends from their concepts (not while the memory is cleared).
    ~RELATION() override;
    TYPE_DESC* GetType() const override;

    static RELATION* Create(vMEMORY* memory);
    static RELATION* GetInterface(INTERFACEABLE* element);
    static RELATION* Cast(INTERFACEABLE* element) { return GetInterface(element); }

    float GetTruth() const { return data.fTruth; }
    float ComputePower(int notify);
    bool IsReflexiveInheritance() const;
    bool IsPlain() const { return (data.flags & 0xC0) == 0; }
    int32_t IsFlag80() const { return (data.flags & kRelationFlag80) ? 1 : 0; }
    COMPLETE_RELATION* FindEndEntry(int32_t i) const;
    COMPLETE_RELATION* FindEndEntryOf(const INTERFACEABLE* element) const;
};

//-------------------------------------------------------------------------
// [SECTION] Small records
//-------------------------------------------------------------------------

struct SLOT_ORDER_t {
    uint32_t indices = 0; // 4-bit end indices from the low end
    uint32_t countWord = 0; // count in bits 28-31

    int32_t Count() const { return static_cast<int32_t>(countWord >> 28); }
    int32_t At(int32_t i) const { return static_cast<int32_t>((indices >> (4 * i)) & 0xF); }
    void Push(int32_t endIndex);
};
