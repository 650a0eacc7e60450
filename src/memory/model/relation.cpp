// Relation records: record operations, end entries and the relation element.
#include "memory/model/relation.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/one_decimal.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/kept_is_a.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] RELATION_DATA_t
//-------------------------------------------------------------------------

uint32_t ConceptFlagsOf(INTERFACEABLE* element)
{
    CONCEPT* node = CONCEPT::Cast(element);
    return node ? node->conceptFlags : 0;
}

RELATION_DATA_t::RELATION_DATA_t(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth,
                                 uint32_t recordFlags, bool level)
{
    Clear();
    flags = recordFlags & ~kRelationHeld;
    Set(s, l, t, p, truth, level);
}

RELATION_DATA_t::RELATION_DATA_t(const RELATION_DATA_t& other)
    : S(other.S), L(other.L), T(other.T), P(other.P), fTruth(other.fTruth), flags(other.flags & ~kRelationHeld),
      level(other.level)
{
}

RELATION_DATA_t& RELATION_DATA_t::operator=(const RELATION_DATA_t& other)
{
    S = other.S;
    L = other.L;
    T = other.T;
    P = other.P;
    fTruth = other.fTruth;
    flags = other.flags & ~kRelationHeld;
    level = other.level;
    return *this;
}

int32_t RELATION_DATA_t::EndCount() const
{
    return (S != nullptr) + (L != nullptr) + (T != nullptr) + (P != nullptr);
}

RELATION* RELATION_DATA_t::Holder() const
{
    if (!(flags & kRelationHeld))
        return nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t offset = offsetof(RELATION, data);
#pragma GCC diagnostic pop
    return reinterpret_cast<RELATION*>(reinterpret_cast<uintptr_t>(this) - offset);
}

void RELATION_DATA_t::Clear()
{
    S = L = T = P = nullptr;
    fTruth = 1.0f;
    flags = 0;
    level = 0;
}

void RELATION_DATA_t::Set(INTERFACEABLE* s, INTERFACEABLE* l, INTERFACEABLE* t, INTERFACEABLE* p, float truth, bool level)
{
    S = s;
    L = l;
    T = t;
    P = p;
    if (level)
        RecomputeLevel();
    SetTruthPropagated(truth);
    if (RELATION* holder = Holder())
        holder->ComputePower(0);
}

int32_t RELATION_DATA_t::SetEnd(int32_t i, INTERFACEABLE* element, int link)
{
    if (i < 0 || i > 3)
        return 0;
    RELATION* holder = Holder();
    if (!holder) {
        (&S)[i] = element;
        return 1;
    }
    INTERFACEABLE* old = (&S)[i];
    if (old == element)
        return 0;
    if (ConceptFlagsOf(L) & kConceptInheritanceLink) {
        CONCEPT* s = CONCEPT::Cast(S);
        CONCEPT* t = CONCEPT::Cast(T);
        CONCEPT* e = CONCEPT::Cast(element);
        if (e && ((i == 0 && t && CONCEPT::IsA(t, e)) || (i == 2 && s && CONCEPT::IsA(e, s)))) {
            if (MEMORY* memory = INTERFACEABLE::GetMemory(holder))
                memory->DeleteRelation(holder);
            else
                vMEMORY::DestroyOwnedElement(holder);
            return -1;
        }
    }
    // A parent relation whose target or link changes changes its subject's
    // parents (a subject replaced is told by the records that move).
    const bool parentBefore = (i == 1 || i == 2) && IsPlainParentRelation(holder);
    CONCEPT* subject = CONCEPT::Cast(S);
    // Its categories fold the parent relations of every truth.
    const bool inheritanceBefore = (i == 1 || i == 2) && IsInheritance(subject, nullptr);
    if (CONCEPT* oldEnd = CONCEPT::Cast(old))
        CONCEPT::RemoveRelationEnd(oldEnd, holder, i);
    SetEndNoLink(i, element);
    // The records at the other ends stay where they are under their new link.
    if (i == 1) {
        CONCEPT::NoteTargetLinkReplaced(CONCEPT::Cast(T), element);
        for (int32_t k : {0, 2, 3})
            CONCEPT::NoteRecordLinkReplaced(CONCEPT::Cast(End(k)), holder, k, old);
    }
    CONCEPT* newEnd = CONCEPT::Cast(element);
    // Recorded at a main end, a bare reflexive inheritance is absorbed or deleted.
    const bool vanishes = newEnd && i != 1 && link && holder->IsReflexiveInheritance() && !CONCEPT::GetInterface(holder);
    if (newEnd && !CONCEPT::LinkRelationEnd(newEnd, holder, i, link) && !vanishes) {
        // No record could be made at the new end (the heap or the table of
        // record addresses refused): the relation keeps its former end, whose
        // record is made again.
        SetEndNoLink(i, old);
        if (i == 1) {
            CONCEPT::NoteTargetLinkReplaced(CONCEPT::Cast(T), old);
            for (int32_t k : {0, 2, 3})
                CONCEPT::NoteRecordLinkReplaced(CONCEPT::Cast(End(k)), holder, k, element);
        }
        if (CONCEPT* oldEnd = CONCEPT::Cast(old))
            CONCEPT::LinkRelationEnd(oldEnd, holder, i, link);
        NoteRelationsChanged();
        return 0;
    }
    if (i == 1)
        CONCEPT::MarkRecordsOfLink(holder);
    NoteRelationsChanged();
    // A parent relation whose target became its subject is no parent
    // relation any more, whether it vanished or not.
    if (parentBefore || (!vanishes && (i == 1 || i == 2) && IsPlainParentRelation(holder)))
        NoteParentsChanged(subject);
    if (inheritanceBefore || (!vanishes && (i == 1 || i == 2) && IsInheritance(subject, nullptr)))
        CONCEPT::RecomputeInheritedFlags(subject);
    if (vanishes)
        return -1;
    uint32_t* counter = INTERFACEABLE::GetStampCounter(holder);
    if (counter)
        *counter += 1;
    if (i == 1 && !CONCEPT::GetInterface(holder))
        return 1;
    if (element && counter)
        element->versionStamp = *counter;
    return 1;
}

void RELATION_DATA_t::SetEndNoLink(int32_t i, INTERFACEABLE* element)
{
    if (i < 0 || i > 3 || (&S)[i] == element)
        return;
    (&S)[i] = element;
    NoteEnd(element);
}

uint32_t RELATION_DATA_t::NoteEnd(INTERFACEABLE* element)
{
    uint32_t previous = level;
    if (element) {
        uint32_t elementLevel = INTERFACEABLE::GetInstanceLevel(element);
        if (elementLevel > level)
            level = elementLevel;
    }
    return previous;
}

void RELATION_DATA_t::RecomputeLevel()
{
    level = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (INTERFACEABLE* end = End(i))
            NoteEnd(end);
}

void RELATION_DATA_t::SetTruth(float truth, int propagate)
{
    if (truth == fTruth)
        return;
    const float before = fTruth;
    if (truth == kTruthUnset)
        fTruth = truth;
    else
        fTruth = truth < -1.0f ? -1.0f : (truth > 1.0f ? 1.0f : truth);
    RELATION* holder = Holder();
    if (!holder)
        return;
    holder->ComputePower(1);
    NoteRelationsChanged();
    // A parent relation is followed, and gives its categories, while its
    // truth is above zero.
    if ((before > 0.0f) != (fTruth > 0.0f) && (ConceptFlagsOf(L) & kConceptInheritanceLink)) {
        NoteParentsChanged(CONCEPT::Cast(S));
        CONCEPT::RecomputeInheritedFlags(CONCEPT::Cast(S));
    }
    if (!propagate)
        return;
    // The relation's concept face is a kind of its parents with the relation's
    // truth: its parent relations follow. Each step changes a truth that
    // differs, so a cycle of faces ends once the truths agree.
    CONCEPT* face = CONCEPT::GetInterface(holder);
    if (!face)
        return;
    bool hasParent = false;
    for (int32_t k = 0; k < face->relationEnds.count; ++k) {
        COMPLETE_RELATION* entry = face->relationEnds[k];
        if (!entry)
            break;
        RELATION* parentRelation = entry->relation;
        if (!parentRelation || parentRelation == holder || entry->EndIndex() != 0 ||
            !parentRelation->data.IsInheritance(face, nullptr) || parentRelation->data.T == face)
            continue;
        hasParent = true;
        parentRelation->data.SetTruthPropagated(fTruth);
        if (!(before > 0.0f)) {
            CONCEPT::PropagateLevels(face, parentRelation);
            CONCEPT::RecomputeInheritedFlags(face);
        }
    }
    if (!hasParent)
        CONCEPT::RecomputeInheritedFlags(face);
}

bool RELATION_DATA_t::IsTruthNull() const
{
    return std::fabs(fTruth) < 0.0001f;
}

float RELATION_DATA_t::GetPower() const
{
    RELATION* holder = Holder();
    return holder ? holder->fPower : 0.0f;
}

int32_t RELATION_DATA_t::FindFlaggedEnd() const
{
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = End(i);
        if (end && (ConceptFlagsOf(end) & 0x1))
            return i;
    }
    return -1;
}

bool RELATION_DATA_t::HasTransientEnd() const
{
    int32_t count = EndCount();
    for (int32_t i = 0; i < count; ++i) {
        INTERFACEABLE* end = End(i);
        if (!end)
            continue;
        if (!(end->flags & kElementMemoryOwned) || end->id == -1)
            return true;
    }
    return false;
}

bool RELATION_DATA_t::IsInheritance(INTERFACEABLE* subject, INTERFACEABLE* target) const
{
    if (!(ConceptFlagsOf(L) & kConceptInheritanceLink))
        return false;
    return (!subject || subject == S) && (!target || target == T);
}

int32_t RELATION_DATA_t::IndexOfEnd(const INTERFACEABLE* element) const
{
    for (int32_t i = 0; i < 4; ++i)
        if (element && End(i) == element)
            return i;
    return -1;
}

bool RELATION_DATA_t::SameEnds(const RELATION_DATA_t& other) const
{
    int32_t count = EndCount();
    if (count != other.EndCount())
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (End(i) != other.End(i))
            return false;
    return true;
}

bool RELATION_DATA_t::MatchEndNames(const char* s, const char* l, const char* t, const char* p) const
{
    const char* texts[4] = {s, l, t, p};
    for (int32_t i = 0; i < 4; ++i) {
        if (!texts[i])
            continue;
        if (i == 3 && !P)
            continue;
        INTERFACEABLE* end = End(i);
        if (!end || !std::strstr(INTERFACEABLE::GetName(end), texts[i]))
            return false;
    }
    return true;
}

bool RELATION_DATA_t::MatchEndIds(uint32_t s, uint32_t l, uint32_t t, uint32_t p) const
{
    const uint32_t keys[4] = {s, l, t, p};
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = End(i);
        if (!end) {
            if (i < 3 && keys[i] != 0)
                return false;
            continue;
        }
        uint32_t key = end->cluster ? end->cluster->nameId : 0;
        if (keys[i] != 0 && keys[i] != key)
            return false;
    }
    return true;
}

char* RELATION_DATA_t::Print(char* buffer, int32_t size) const
{
    if (!buffer || size <= 0)
        return buffer;
    // Every cluster of a relation is named with this text: the pieces are
    // copied rather than formatted, with the truncation of snprintf.
    int32_t used = 0;
    buffer[0] = 0;
    auto append = [&](const char* piece, size_t length) {
        if (used >= size - 1)
            return;
        const size_t room = static_cast<size_t>(size - used);
        const size_t copied = length < room ? length : room - 1;
        std::memcpy(buffer + used, piece, copied);
        buffer[used + static_cast<int32_t>(copied)] = 0;
        if (length > 0)
            used = length < room ? used + static_cast<int32_t>(length) : size - 1;
    };
    append("<", 1);
    // "%s," in two pieces: the comma is cut off exactly when the name fills the buffer.
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = End(i);
        const char* text = end ? INTERFACEABLE::GetName(end) : "NULL";
        append(text, std::strlen(text));
        append(",", 1);
    }
    char numbers[2 * kOneDecimalRoom + 8];
    int32_t n = FormatOneDecimal(numbers, static_cast<double>(fTruth));
    std::memcpy(numbers + n, ", pwr=", 6);
    n += 6;
    n += FormatOneDecimal(numbers + n, static_cast<double>(GetPower()));
    numbers[n++] = '>';
    append(numbers, static_cast<size_t>(n));
    return buffer;
}

int32_t RELATION_DATA_t::ReadJson(vMEMORY* memory, const JSON_NODE* object, SLOT_ORDER_t* order)
{
    MEMORY* owner = vMEMORY::FindMemory(memory);
    const uint32_t endKeys[4] = {Crc32("actor", -1, 0), Crc32("action", -1, 0), Crc32("target", -1, 0),
                                 Crc32("object", -1, 0)};
    const uint32_t truthKey = Crc32("truth", -1, 0);
    JSON_CHILDREN fields = JSON_NODE::GetChildren(object);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == truthKey) {
            fTruth = static_cast<float>(JSON_NODE::GetNumber(field, true));
            continue;
        }
        for (int32_t i = 0; i < 4; ++i) {
            if (field->keyId != endKeys[i])
                continue;
            const char* name = (field->flags & kJsonText) ? field->value.text.chars : nullptr;
            (&S)[i] = owner ? owner->FindConceptByName(name) : nullptr;
            if (order)
                order->Push(i);
        }
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] COMPLETE_RELATION
//-------------------------------------------------------------------------

namespace {

void RemoveFrom(DYN_ARRAY<COMPLETE_RELATION*>& list, const COMPLETE_RELATION* entry)
{
    int32_t i;
    while ((i = list.IndexOf(const_cast<COMPLETE_RELATION*>(entry))) >= 0)
        list.RemoveAtSwap(i);
}

// Lists grow by (capacity*3+3)/2, the push factor of DYN_ARRAY.
void AddOnce(DYN_ARRAY<COMPLETE_RELATION*>& list, COMPLETE_RELATION* entry)
{
    if (list.IndexOf(entry) < 0)
        *list.Push() = entry;
}

} // namespace

COMPLETE_RELATION::~COMPLETE_RELATION()
{
    if (RELATION_OVERRIDES* lists = OverrideLists()) {
        for (COMPLETE_RELATION* overridden : lists->overrides)
            if (RELATION_OVERRIDES* theirs = overridden->OverrideLists())
                RemoveFrom(theirs->overriddenBy, this);
        for (COMPLETE_RELATION* overrider : lists->overriddenBy)
            if (RELATION_OVERRIDES* theirs = overrider->OverrideLists())
                RemoveFrom(theirs->overrides, this);
        for (COMPLETE_RELATION* overridden : lists->overrides) {
            for (COMPLETE_RELATION* overrider : lists->overriddenBy) {
                AddOnce(overrider->EditOverrideLists().overrides, overridden);
                AddOnce(overridden->EditOverrideLists().overriddenBy, overrider);
            }
        }
        RemoveOverrideLists(this);
        delete lists;
    }
    // The word is read after the release (the pool's compact free link
    // leaves the cell's bytes past the first 4, and a walk may still hold
    // the entry): a plain store at the end of a destructor is one the
    // compiler may drop, the object's life being over.
    *static_cast<volatile uint32_t*>(&slotWord) = (slotWord & ~kEndOverrides) | kEndFinished;
    // A later record at this address starts without iterator words.
    ENTRY_SCRATCH::Drop(this);
}

RELATION_OVERRIDES& COMPLETE_RELATION::EditOverrideLists()
{
    if (RELATION_OVERRIDES* lists = OverrideLists())
        return *lists;
    auto* lists = new RELATION_OVERRIDES;
    if (!AddOverrideLists(this, lists)) {
        delete lists;
        static thread_local RELATION_OVERRIDES scratch;
        scratch.overrides.count = 0;
        scratch.overriddenBy.count = 0;
        return scratch;
    }
    slotWord |= kEndOverrides;
    if (EndIndex() == 1)
        CONCEPT::NoteLinkEndOverrides(this);
    return *lists;
}

COMPLETE_RELATION* COMPLETE_RELATION::Create(vMEMORY* memory)
{
    TYPE_DESC* type = StaticType(ST_COMPLETE_RELATION);
    void* cell = type ? type->Take() : nullptr;
    return cell ? new (cell) COMPLETE_RELATION(memory) : nullptr;
}

void COMPLETE_RELATION::Destroy(COMPLETE_RELATION* entry)
{
    TYPE_DESC* type = StaticType(ST_COMPLETE_RELATION);
    if (entry && type && type->destroyHook)
        type->destroyHook(type, entry);
}

COMPLETE_RELATION* SharedEndEntry()
{
    static COMPLETE_RELATION entry(nullptr);
    return &entry;
}

//-------------------------------------------------------------------------
// [SECTION] RELATION
//-------------------------------------------------------------------------

namespace {

int32_t PrintRelationFacet(INTERFACEABLE* relation, char* buffer, int32_t size)
{
    static_cast<RELATION*>(relation)->data.Print(buffer, size);
    return static_cast<int32_t>(std::strlen(buffer));
}

void RefreshRelationPower(INTERFACEABLE* relation)
{
    static_cast<RELATION*>(relation)->RefreshPower();
}

// Clusters name a relation's cluster after its text and refresh its power.
struct RELATION_HOOKS_INSTALLER {
    RELATION_HOOKS_INSTALLER()
    {
        g_RelationFacetHooks.printText = PrintRelationFacet;
        g_RelationFacetHooks.refreshPower = RefreshRelationPower;
    }
} g_relationHooksInstaller;

} // namespace

RELATION::RELATION(vMEMORY* owner) : INTERFACEABLE(owner)
{
    data.Clear();
    data.flags = kRelationHeld;
    data.SetTruthPropagated(1.0f);
}

RELATION::~RELATION()
{
    MEMORY* memory = INTERFACEABLE::GetMemory(this);
    bool clearing = memory && (memory->internalFlags & (kMemoryClearing | kMemoryStopping));
    if (ProcessRunFlag() && !clearing) {
        if ((data.flags & kRelationHeld) && data.IsInheritance(nullptr, nullptr) && data.fTruth > 0.0f)
            NotifyInheritanceRemoved(data.S, data.T);
        // The owner-knowledge field of the target must not outlive the relation.
        if (CONCEPT* target = CONCEPT::Cast(data.T); target && target->ownerKnowledge == this)
            target->ownerKnowledge = nullptr;
        for (int32_t i = 0; i < 4; ++i) {
            CONCEPT* end = CONCEPT::Cast(data.End(i));
            if (end && FindEndEntry(i)->relation == this)
                CONCEPT::RemoveRelationEnd(end, this, i);
        }
    }
    // A new relation in this cell must not find the old one's reactivations.
    if (memory)
        memory->reactivations.Forget(this);
    data.Clear();
}

int32_t RELATION::ReactivationCount() const
{
    const MEMORY* memory = INTERFACEABLE::GetMemory(this);
    return memory ? memory->reactivations.Of(this).count : 0;
}

int32_t RELATION::ReactivationStamp() const
{
    const MEMORY* memory = INTERFACEABLE::GetMemory(this);
    return memory ? memory->reactivations.Of(this).stamp : 0;
}

TYPE_DESC* RELATION::GetType() const
{
    return StaticType(ST_RELATION);
}

void RELATION::NotifyInheritanceRemoved(INTERFACEABLE* s, INTERFACEABLE* t)
{
    if (!s || !t || !s->cluster || !ProcessRunFlag())
        return;
    auto live = [](INTERFACEABLE* m) { return m->cluster && !m->IsHidden(); };
    CLUSTER_MEMBERS<INTERFACEABLE*>& members = s->cluster->members;
    if (!t->cluster) {
        TYPE_DESC* type = t->GetType();
        for (int32_t i = members.count - 1; i >= 0; --i) {
            if (live(members[i]) && members[i]->GetType() == type) {
                members[i]->OnParentDetached(t);
                return;
            }
        }
        return;
    }
    CLUSTER_MEMBERS<INTERFACEABLE*>& parents = t->cluster->members;
    for (int32_t i = 0; i < members.count; ++i) {
        INTERFACEABLE* m = members[i];
        if (!live(m))
            continue;
        for (int32_t k = parents.count - 1; k >= 0; --k) {
            if (live(parents[k]) && parents[k]->GetType() == m->GetType()) {
                m->OnParentDetached(parents[k]);
                break;
            }
        }
    }
}

RELATION* RELATION::Create(vMEMORY* memory)
{
    return CreateElement<RELATION>(StaticType(ST_RELATION), memory);
}

float RELATION::ComputePower(int notify)
{
    float before = fPower;
    float t = std::fabs(data.fTruth);
    float w = INTERFACEABLE::GetWeight(this);
    fPower = (w * 0.1f + 1.0f) * t;
    if (notify && fPower != before && (data.flags & kRelationHeld))
        ApplyPowerDelta(fPower - before);
    return fPower;
}

void RELATION::ApplyPowerDelta(float delta)
{
    if (delta != 0.0f)
        ApplyPowerDelta(delta, CONCEPT::EnergyRuleOf(this));
}

void RELATION::ApplyPowerDelta(float delta, const ENERGY_RULE& rule)
{
    if (delta == 0.0f)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        CONCEPT* end = CONCEPT::Cast(data.End(i));
        if (end && IsRecordedAt(i))
            CONCEPT::AddEnergyContribution(end, delta, this, i, rule);
    }
}

bool RELATION::IsRecordedAt(int32_t i) const
{
    // A known place always stands for a record of the relation's own, even
    // one moved since within its array: RemoveRelationEnd forgets the place
    // when it no longer names one, and while the memory lives records are
    // destroyed nowhere else. So the array is not read (a weight change
    // reaches every end of the relation, and the records are seldom in the
    // cache).
    if (i < 0 || i > 3)
        return false;
    if (HasKnownEndEntry(i))
        return true;
    return EndRecordCount(i) != 0 && FindEndEntry(i)->relation == this;
}

bool RELATION::IsReflexiveInheritance() const
{
    return data.S && data.S == data.T && (ConceptFlagsOf(data.L) & kConceptInheritanceLink);
}

COMPLETE_RELATION* RELATION::FindEndEntry(int32_t i) const
{
    if (i < 0 || i > 3)
        return SharedEndEntry();
    if (COMPLETE_RELATION* known = KnownEndEntry(i))
        return known;
    // No record of the relation at this end index anywhere: nothing to find
    // (a relation not yet recorded at a long array's concept).
    if (EndRecordCount(i) == 0)
        return SharedEndEntry();
    if (CONCEPT* end = CONCEPT::Cast(data.End(i))) {
        const END_LIST& ends = end->relationEnds;
        for (int32_t k = 0; k < ends.count; ++k) {
            COMPLETE_RELATION* entry = ends.data[k];
            if (!entry)
                break;
            if (entry->relation == this && entry->EndIndex() == i) {
                // Found where it moved to: the next look-up goes straight there.
                NoteEndEntryPlace(i, k);
                return entry;
            }
        }
    }
    return SharedEndEntry();
}

int32_t RELATION::KnownEndEntryPlace(int32_t i) const
{
    if (i < 0 || i > 3 || !HasKnownEndEntry(i))
        return -1;
    const CONCEPT* end = CONCEPT::Cast(data.End(i));
    if (!end)
        return -1;
    const uint32_t position = (endEntryWords[i] & kEndPlaceMask) - 1;
    const END_LIST& ends = end->relationEnds;
    if (position >= static_cast<uint32_t>(ends.count))
        return -1;
    const COMPLETE_RELATION* entry = ends.data[position];
    return entry && entry->relation == this && entry->EndIndex() == i ? static_cast<int32_t>(position) : -1;
}

int32_t RELATION::OnlyEndEntryPlaceIn(const CONCEPT* node, int32_t i) const
{
    if (i < 0 || i > 3 || EndRecordCount(i) != 1 || CONCEPT::Cast(data.End(i)) != node)
        return -1;
    return KnownEndEntryPlace(i);
}

COMPLETE_RELATION* RELATION::KnownEndEntry(int32_t i) const
{
    const int32_t place = KnownEndEntryPlace(i);
    return place < 0 ? nullptr : CONCEPT::Cast(data.End(i))->relationEnds.data[place];
}

COMPLETE_RELATION* RELATION::FindEndEntryOf(const INTERFACEABLE* element) const
{
    int32_t i = data.IndexOfEnd(element);
    return i < 0 ? SharedEndEntry() : FindEndEntry(i);
}

//-------------------------------------------------------------------------
// [SECTION] Small records
//-------------------------------------------------------------------------

void SLOT_ORDER_t::Push(int32_t endIndex)
{
    int32_t count = Count();
    if (count >= 8)
        count = 0;
    indices = (indices & ~(0xFu << (4 * count))) | ((static_cast<uint32_t>(endIndex) & 0xF) << (4 * count));
    countWord = (countWord & 0x0FFFFFFFu) | (static_cast<uint32_t>(count + 1) << 28);
}

// A million relations in a large memory: every 8 bytes of one is 8 MB.
static_assert(sizeof(RELATION_DATA_t) == 40, "a relation record has no padding");
static_assert(sizeof(RELATION) == 104, "a relation's element header holds its owner and update in half a word each");
