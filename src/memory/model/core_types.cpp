// Core registered types: update records, user, float and link attachments,
// mutual-ownership attachment, distribution merge and the exported info block.
//
// Index of this file:
// [SECTION] MEMORY_UPDATE
// [SECTION] USER and IFLOAT
// [SECTION] DOUBLOON_t
// [SECTION] ILINK
// [SECTION] IGARBAGE_COLLECTOR
// [SECTION] MergeDistribution
// [SECTION] MemProcInfo
#include "memory/model/core_types.h"

#include "core/ascii_case.h"
#include "core/crc32.h"
#include "core/exports.h"
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/dump_values.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "platform/open_with_desktop.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

//-------------------------------------------------------------------------
// [SECTION] MEMORY_UPDATE
//-------------------------------------------------------------------------

MEMORY_UPDATE::MEMORY_UPDATE(vMEMORY* updateMemory, INTERFACEABLE* updateUser)
    : user(updateUser), time(static_cast<int32_t>(std::time(nullptr))), memory(updateMemory)
{
}

MEMORY_UPDATE::~MEMORY_UPDATE()
{
    time = 0;
    // Records that never got a list hold null here, which delete accepts.
    delete elementList;
    elementList = nullptr;
}

MEMORY_UPDATE* MEMORY_UPDATE::Create(vMEMORY* memory)
{
    // The user is passed as null on purpose: ResolveUser fills it in later, when the memory's user
    // handle has an element.
    return CreateElement<MEMORY_UPDATE>(StaticType(ST_MEMORY_UPDATE), memory, nullptr);
}

MEMORY_UPDATE* MEMORY_UPDATE::ResolveUser(MEMORY* memory, MEMORY_UPDATE* record)
{
    // Each early exit hands back the record untouched, a null one included, so a caller can pass
    // the result straight on. Because a record with a user is left alone, a later change of the
    // memory's user never rewrites who made an earlier update.
    if (!memory || !record || record->user || !memory->userAccess || !memory->userAccess->element)
        return record;
    record->user = memory->userAccess->element;
    // A user entity without concept keeps the id it had.
    if (CONCEPT* node = CONCEPT::Cast(memory->userAccess))
        record->userConcept = node->id;
    // Set whether or not a concept was found, so the flag vouches for the user pointer and not for
    // userConcept.
    record->flags |= kUpdateUserResolved;
    return record;
}

// Never answers null. A live object leads to its memory, whose current record is reused or
// replaced and then given its user; every other path ends at the default record.
MEMORY_UPDATE* GetCurrentUpdate(vMEMORY* object)
{
    // The liveness test comes first so that FindMemory is only asked about an object that passed
    // it.
    MEMORY* memory = vMEMORY::IsLive(object) ? vMEMORY::FindMemory(object) : nullptr;
    if (memory && !(memory->internalFlags & kMemoryNoLock)) {
        TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_MEMORY_UPDATE));
        // The table must already hold an element. With an empty table no record is created here
        // and the caller gets the default one.
        if (table && table->elements.count >= 1) {
            // A time of 0 counts as having no current record. The constructor stamps the clock's
            // seconds, so a record in use carries a non-zero time.
            if (!memory->currentUpdate || memory->currentUpdate->time == 0) {
                if (MEMORY_UPDATE* fresh = MEMORY_UPDATE::Create(memory))
                    memory->currentUpdate = fresh;
            }
            if (memory->currentUpdate)
                return MEMORY_UPDATE::ResolveUser(memory, memory->currentUpdate);
        }
    }
    // Built once, kept for the process's life.
    static MEMORY_UPDATE defaultRecord(object, nullptr);
    return &defaultRecord;
}

MEMORY_UPDATE* FindUpdateRecord(MEMORY* memory, int32_t id)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_MEMORY_UPDATE)) : nullptr;
    return table ? static_cast<MEMORY_UPDATE*>(table->GetIdIndex()->Find(id, 1)) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] USER and IFLOAT
//-------------------------------------------------------------------------

TYPE_DESC* USER::GetType() const
{
    return StaticType(ST_USER);
}

USER* USER::Create(vMEMORY* memory)
{
    return CreateElement<USER>(StaticType(ST_USER), memory);
}

// The key is printed in lower-case hexadecimal without padding and looked for anywhere in the
// name: key 255 gives "ff", so the name "user ff" matches and "user FF" does not.
bool USER::HasDefaultName(USER* user)
{
    const char* name = user ? INTERFACEABLE::GetName(user) : nullptr;
    if (!name)
        return false;
    // A 64-bit key needs at most 16 digits and the terminator, so 24 bytes never cut it short.
    char key[24];
    std::snprintf(key, sizeof(key), "%" PRIx64, static_cast<uint64_t>(user->key));
    return std::strstr(name, key) != nullptr;
}

USER* AsUser(INTERFACEABLE* element)
{
    return static_cast<USER*>(GetFacet(element, StaticType(ST_USER)));
}

TYPE_DESC* IFLOAT::GetType() const
{
    return StaticType(ST_IFLOAT);
}

IFLOAT* IFLOAT::Create(vMEMORY* memory, float value)
{
    IFLOAT* element = CreateElement<IFLOAT>(StaticType(ST_IFLOAT), memory);
    if (element)
        element->value = value;
    return element;
}

IFLOAT* IFLOAT::GetInterface(INTERFACEABLE* element)
{
    return static_cast<IFLOAT*>(GetFacet(element, StaticType(ST_IFLOAT)));
}

// Weighted mean of the two values: this element counts with its weight, the other with its
// instance level. Value 2 at weight 3 merged with value 6 at level 1 gives (3 * 2 + 1 * 6) / 4 =
// 3.
void IFLOAT::MergeFrom(INTERFACEABLE* other)
{
    // The types must be identical, since the static cast checks nothing itself. A null or foreign
    // element leaves the value as it is.
    IFLOAT* o = other && other->GetType() == GetType() ? static_cast<IFLOAT*>(other) : nullptr;
    if (!o)
        return;
    float w = INTERFACEABLE::GetWeight(this);
    float l = static_cast<float>(INTERFACEABLE::GetInstanceLevel(other));
    // With both weights at zero there is nothing to average, and the division below would have a
    // zero divisor.
    if (l + w == 0.0f)
        return;
    value = (w * value + l * o->value) / (l + w);
}

float IFLOAT::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)mode;
    if (!other || other->GetType() != GetType())
        return 0.0f;
    // Equal values give 1, and the result falls as they move apart: a difference of 1 gives 0.5, a
    // difference of 3 gives 0.25. The added 1 keeps the divisor from reaching zero.
    return 1.0f / (std::fabs(static_cast<IFLOAT*>(other)->value - value) + 1.0f);
}

float IFLOAT::Compare(INTERFACEABLE* other, uint32_t mode)
{
    (void)mode;
    if (!other || other->GetType() != GetType())
        return -1.0f;
    float w = static_cast<IFLOAT*>(other)->value;
    if (value == w)
        return 0.5f;
    if (w != 0.0f)
        return 0.0f;
    return (value + 0.001f) / (w + 0.001f) - 1.0f;
}

int32_t IFLOAT::WriteDumpFields(char* buffer, int32_t size)
{
    // DumpWriteFloat is not told the buffer's size, so the room has to be checked before the call.
    if (!buffer || size < kDumpValueMax)
        return -1;
    return DumpWriteFloat(buffer, "v", static_cast<double>(value), 0);
}

//-------------------------------------------------------------------------
// [SECTION] DOUBLOON_t
//-------------------------------------------------------------------------

TYPE_DESC* DOUBLOON_t::GetType() const
{
    return StaticType(ST_DOUBLOON_t);
}

DOUBLOON_t* DOUBLOON_t::Create(vMEMORY* memory)
{
    TYPE_DESC* desc = StaticType(ST_DOUBLOON_t);
    // A registration without the class's size has cells too small for it.
    if (!desc || desc->objectSize < static_cast<int32_t>(sizeof(DOUBLOON_t)))
        return nullptr;
    return CreateElement<DOUBLOON_t>(desc, memory);
}

//-------------------------------------------------------------------------
// [SECTION] ILINK
//-------------------------------------------------------------------------

TYPE_DESC* ILINK::GetType() const
{
    return StaticType(ST_ILINK);
}

ILINK::~ILINK()
{
    // The array holds bare pointers to records made by AddLink, so each record must be deleted
    // before the array itself goes.
    for (LINK_RECORD* link : links)
        delete link;
}

ILINK* ILINK::Create(vMEMORY* memory)
{
    return CreateElement<ILINK>(StaticType(ST_ILINK), memory);
}

LINK_RECORD* ILINK::AddLink()
{
    // Each record is its own allocation, so the returned pointer stays good when the array grows.
    // The element keeps ownership and callers must not delete it.
    LINK_RECORD* link = new LINK_RECORD();
    *links.Push() = link;
    return link;
}

namespace {

// Appends text to buffer at *used; false when it does not fit.
bool AppendText(char* buffer, int32_t size, int32_t* used, const char* text, int32_t length)
{
    // The comparison keeps one byte for the terminator: the 3 characters of "D:[" fit a buffer of
    // 4 and are refused by one of 3. Nothing is written on refusal.
    if (*used + length >= size)
        return false;
    std::memcpy(buffer + *used, text, static_cast<size_t>(length));
    *used += length;
    buffer[*used] = 0;
    return true;
}

} // namespace

// Writes the list ReadDump takes back. One link with text a and flags 0 becomes D:[{v:"a",f:0},].
// On -1 the buffer may hold a cut-off list, so its content must not be used.
int32_t ILINK::WriteDumpFields(char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return -1;
    int32_t used = 0;
    buffer[0] = 0;
    if (!AppendText(buffer, size, &used, "D:[", 3))
        return -1;
    for (LINK_RECORD* link : links) {
        if (!AppendText(buffer, size, &used, "{v:\"", 4))
            return -1;
        // Quotes and backslashes are escaped: written raw they would end the
        // text early and make the dump unreadable.
        for (const char* p = link->text.c_str(); *p; ++p) {
            if ((*p == '"' || *p == '\\') && !AppendText(buffer, size, &used, "\\", 1))
                return -1;
            if (!AppendText(buffer, size, &used, p, 1))
                return -1;
        }
        char tail[32];
        // The longest int has 11 characters, which makes this tail 17 at most, well inside its 32
        // bytes.
        int n = std::snprintf(tail, sizeof(tail), "\",f:%d},", link->flags);
        if (!AppendText(buffer, size, &used, tail, n))
            return -1;
    }
    if (!AppendText(buffer, size, &used, "]", 1))
        return -1;
    // The length leaves out the terminator.
    return used;
}

INTERFACEABLE* ILINK::ReadDump(vMEMORY* memory, const JSON_NODE* record)
{
    ILINK* element = Create(memory);
    if (!element)
        return nullptr;
    // Fields are found by the hash of their name, so "D", "v" and "f" must stay the same as the
    // names WriteDumpFields writes.
    const JSON_NODE* list = JSON_NODE::FindChild(record, Crc32("D", -1, 0));
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t i = 0; i < entries.count; ++i) {
        const JSON_NODE* entry = entries.first + i;
        LINK_RECORD* link = element->AddLink();
        const JSON_NODE* text = JSON_NODE::FindChild(entry, Crc32("v", -1, 0));
        if (text && (text->flags & kJsonText))
            link->text.Assign(text->value.text.chars, text->value.text.length);
        // A number no flags word holds (1e10, -3e9) sets none rather than
        // converting to nothing defined.
        if (const JSON_NODE* flags = JSON_NODE::FindChild(entry, Crc32("f", -1, 0))) {
            // The range is tested on the double, before the cast. A fraction is cut toward zero,
            // so 3.7 becomes 3, and a NaN fails both comparisons and gives 0.
            const double word = JSON_NODE::GetNumber(flags, false);
            link->flags = word >= -2147483648.0 && word <= 2147483647.0 ? static_cast<int32_t>(word) : 0;
        }
        // Added after the flags were assigned, which would otherwise wipe it, and also set on
        // entries that carry no "f" at all.
        link->flags |= kLinkReadFromDump;
    }
    return element;
}

bool OpenLink(const LINK_RECORD* link)
{
    if (!link)
        return false;
    const char* text = link->text.c_str();
    if (!text[0])
        return false;
    // Link texts come from dump files: only a web address or an existing file
    // reaches the opener, and never through a shell.
    if (AsciiCompareNoCase(text, "http://", 7) == 0 || AsciiCompareNoCase(text, "https://", 8) == 0)
        return platform::OpenWithDesktop(text);
    if (!platform::PathExists(text))
        return false;
    if (text[0] == '-') {
        // A file name that the opener would read as an option.
        STRING path;
        path.Format("./%s", text);
        return platform::OpenWithDesktop(path.c_str());
    }
    return platform::OpenWithDesktop(text);
}

//-------------------------------------------------------------------------
// [SECTION] IGARBAGE_COLLECTOR
//-------------------------------------------------------------------------

TYPE_DESC* IGARBAGE_COLLECTOR::GetType() const
{
    return StaticType(ST_IGARBAGE_COLLECTOR);
}

IGARBAGE_COLLECTOR* IGARBAGE_COLLECTOR::Create(vMEMORY* memory)
{
    return CreateElement<IGARBAGE_COLLECTOR>(StaticType(ST_IGARBAGE_COLLECTOR), memory);
}

namespace {

void RemoveFirstPartner(DYN_ARRAY<IGARBAGE_COLLECTOR::ENTRY>& links, const IGARBAGE_COLLECTOR* partner)
{
    // The search stops at the first match, so a partner listed twice loses one entry per call.
    // Removal by swapping does not keep the order of the entries.
    for (int32_t i = 0; i < links.count; ++i) {
        if (links[i].partner == partner) {
            links.RemoveAtSwap(i);
            return;
        }
    }
}

} // namespace

IGARBAGE_COLLECTOR::~IGARBAGE_COLLECTOR()
{
    // Entry 0 is taken anew on each pass, because destroying a partner runs this same destructor
    // on it and can change this list in the meantime.
    while (links.count > 0) {
        // Copied by value, since the removal below overwrites or drops the slot it came from.
        ENTRY first = links[0];
        RemoveFirstPartner(links, first.partner);
        if (first.partner)
            RemoveFirstPartner(first.partner->links, this);
        // Through the partner's table: a bare destroy hook would leave the
        // table holding a given-back cell.
        if (first.role != -1 && first.partner)
            vMEMORY::DestroyOwnedElement(first.partner);
    }
    links.Free();
}

//-------------------------------------------------------------------------
// [SECTION] MergeDistribution
//-------------------------------------------------------------------------

namespace {

// Compares the bit pattern and not a number. The copy through memcpy reads the float's bits
// without breaking the aliasing rules.
bool IsUnset(float field)
{
    uint32_t bits;
    std::memcpy(&bits, &field, sizeof(bits));
    return bits == kUnsetFieldPattern;
}

// The combined value is only meaningful when both inputs were set. Otherwise the one that was set
// wins, and if neither was, own is returned and the field stays marked as unset.
float PickField(float combined, float own, float other)
{
    if (!IsUnset(own) && !IsUnset(other))
        return combined;
    if (!IsUnset(other))
        return other;
    return own;
}

} // namespace

// Merges two distributions by their counts into value. Both pointers must be valid.
void MergeDistribution(DISTRIBUTION* value, const DISTRIBUTION* other, float ownCount, float otherCount)
{
    float total = ownCount + otherCount;
    // Two empty counts leave the value as it was rather than dividing by 0.
    if (total == 0.0f)
        return;
    // Means 2 and 6 with counts 1 and 3 give (6 * 3 + 2 * 1) / 4 = 5. An unset field also enters
    // this sum as a number; PickField discards that result.
    float mean = (other->mean * otherCount + value->mean * ownCount) / total;
    // The squares are averaged by count and the root taken last: deviations 2 and 4 with counts 1
    // and 3 give sqrt(1 + 12), about 3.61.
    float deviation = std::sqrt(ownCount * value->deviation * value->deviation / total +
                                otherCount * other->deviation * other->deviation / total);
    value->mean = PickField(mean, value->mean, other->mean);
    // Mean and deviation are picked separately, so a distribution with only one of them set still
    // contributes that one.
    value->deviation = PickField(deviation, value->deviation, other->deviation);
}

//-------------------------------------------------------------------------
// [SECTION] MemProcInfo
//-------------------------------------------------------------------------

namespace {
// An array rather than a pointer variable, so the word in MemProcInfo is the address of the
// characters themselves.
const char kMemoryGuiFileName[] = "MemoryGUI.dll";
}

// The order of the initialisers must follow the fields of MEM_PROC_INFO: all three have the same
// integer type, so the compiler would accept a swapped pair.
MEM_PROC_INFO MemProcInfo = {
    reinterpret_cast<uintptr_t>(GetTypeList()),
    reinterpret_cast<uintptr_t>(GetMemoriesList()),
    reinterpret_cast<uintptr_t>(kMemoryGuiFileName),
};
BREVANTA_EXPORT(MemProcInfo, DATA);
