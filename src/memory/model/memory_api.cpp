// Memory API helpers: block state, concepts by name and number, and the
// relation pattern parser.
#include "memory/model/memory_api.h"
#include "memory/model/record_type.h"

#include "core/crc32.h"
#include "core/named_cs.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Packs a block kind into the memory's options, finds and makes concepts and relations, and turns
// pattern text into BRACKET trees. Parsing runs from ParseBracket or BRACKET_ENTRY::Parse into
// ParsePattern, which calls itself for nested patterns and hands plain tokens to ResolveToken.
// That goes on to GetNumberConcept or ResolveConceptName, so parsing can add concepts to the
// memory. Name lookups go through FindConceptByNameId, where the owner and user ids are answered
// before the concept table is asked. BRACKET records come from a pool and go back through Free,
// while the concepts in their slots belong to the memory.
int32_t MEMORY::GetBlockKind() const
{
    const int32_t raw = static_cast<int32_t>((options & kMemoryBlockMask) >> kMemoryBlockShift);
    // Sign-extends the five bits: 15 stays 15, 16 becomes -16 and 31 becomes -1.
    return raw >= 16 ? raw - 32 : raw;
}

// The first non-zero kind wins: once one is stored, later calls return 0 and change neither kind
// nor reason. The kind must lie in -16 to 15 to read back unchanged.
int32_t MEMORY::SetBlockReason(int32_t kind, const char* reason)
{
    if (GetBlockKind() != 0)
        return 0;
    // The cast and mask keep a negative kind inside its field: -1 becomes 31, stored as 0x7C0, and
    // the other option bits stay as they were.
    options = (options & ~kMemoryBlockMask) | ((static_cast<uint32_t>(kind) & 0x1Fu) << kMemoryBlockShift);
    blockReason = reason;
    return 1;
}

bool IsIntegerText(const char* text)
{
    if (!text)
        return false;
    if (*text == '-')
        ++text;
    // Checked after the sign is skipped, so both an empty text and a lone "-" are refused.
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

//-------------------------------------------------------------------------
// Concepts by name and number
//-------------------------------------------------------------------------

namespace {

constexpr uint32_t kOwnerNameId = 0x4A8A3C57;
constexpr uint32_t kUserNameId = 0x4CA604A2;
constexpr uint32_t kNoConceptNameId = 0x72596C2E;
constexpr uint32_t kCreateInstance = 0x200;
constexpr uint32_t kCreateUnregistered = 0x400;

} // namespace

// An unregistered concept is left out of the id index, so the caller has to keep the pointer. The
// result is null when creation fails.
CONCEPT* MEMORY::AllocConcept(int registered)
{
    CONCEPT* c = CONCEPT::Create(this);
    if (c && registered)
        GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    return c;
}

// A missing or empty name falls back to the parent's name; with neither, the concept stays
// unnamed. A null parent is allowed and gives a concept without inheritance.
CONCEPT* MEMORY::CreateConcept(CONCEPT* parent, const char* name, uint32_t flags, float truth)
{
    CONCEPT* c = AllocConcept(!(flags & kCreateUnregistered));
    if (!c)
        return nullptr;
    const int32_t instanceLevel = (flags & kCreateInstance) ? 1 : 0;
    if (instanceLevel)
        INTERFACEABLE::SetInstanceLevel(c, instanceLevel, 1);
    const char* text = (name && *name) ? name : (parent ? INTERFACEABLE::GetName(parent) : nullptr);
    // The name goes in as an argument, not as the format, so a percent sign in it is kept
    // literally.
    if (text && *text)
        c->SetName("%s", text);
    if (parent) {
        RELATION* inheritance = CONCEPT::AddParent(c, parent, truth, static_cast<int32_t>(flags));
        // The inheritance relation gets the same instance level as the concept it belongs to.
        if (inheritance && instanceLevel)
            INTERFACEABLE::SetInstanceLevel(inheritance, instanceLevel, 1);
    }
    return c;
}

// The special ids are tested first because they stand for roles: their answer follows the current
// owner and user, not a table entry. The user id gives null while no user is set, and
// kNoConceptNameId gives null without a search.
CONCEPT* MEMORY::FindConceptByNameId(uint32_t nameId)
{
    switch (nameId) {
    case kOwnerNameId:
        return GetOwnerConcept();
    case kUserNameId:
        return userAccess ? CONCEPT::GetInterface(userAccess->Get()) : nullptr;
    case kNoConceptNameId:
        return nullptr;
    default:
        return static_cast<CONCEPT*>(FindByNameId(this, StaticType(ST_CONCEPT), &nameId));
    }
}

// Tries an existing concept of the full name first, then the "WH$" form, then "name#parent", and
// last makes an instance under AX_Actor. For example, "Bob#person" gives a new instance "Bob"
// under "person". When the parent part names no concept, the whole token becomes the name of the
// Actor instance.
CONCEPT* MEMORY::ResolveConceptName(const char* token)
{
    if (!token || std::strcmp(token, "#NULL") == 0)
        return nullptr;
    if (CONCEPT* found = FindConceptByNameId(Crc32(token, -1, 0)))
        return found;
    if (const char* wh = std::strstr(token, "WH$")) {
        if (CONCEPT* kind = FindConceptByNameId(Crc32(wh + 3, -1, 0))) {
            if (CONCEPT* placeholder = CreateWhWordConcept(this, kind, kCreateInstance))
                return placeholder;
        }
    } else if (const char* hash = std::strchr(token, '#')) {
        uint32_t parentId = Crc32(hash + 1, -1, 0);
        if (CONCEPT* parent = FindConceptByNameId(parentId)) {
            char name[kBracketTokenMax + 1];
            size_t length = static_cast<size_t>(hash - token);
            // A longer name part is cut so that it and its terminator fit the buffer.
            if (length > kBracketTokenMax)
                length = kBracketTokenMax;
            std::memcpy(name, token, length);
            name[length] = '\0';
            // With '#' as the first character the name part is empty, so CreateConcept gives the
            // instance its parent's name.
            return CreateConcept(parent, name, kCreateInstance, 1.0f);
        }
    }
    return CreateConcept(GetAccessConcept(AX_Actor), token, kCreateInstance, 1.0f);
}

CONCEPT* MEMORY::CreateUnknownConcept(const char* name, CONCEPT* parent)
{
    CONCEPT* c = nullptr;
    // Without a usable parent the concept is made bare, with no inheritance relation; both
    // branches then mark it as unknown to the owner.
    if (!parent || (parent->conceptFlags & 0x10000)) {
        c = AllocConcept(1);
        if (c && name && *name)
            c->SetName("%s", name);
    } else {
        c = CreateConcept(parent, name, kCreateInstance, 1.0f);
    }
    if (c)
        CONCEPT::SetUnknownToOwner(c, 1);
    return c;
}

// The counter behind created is written only when a concept is made with parentName given, so the
// caller must set it to 0 beforehand. A parentName that resolves to nothing still yields a
// concept, without a parent.
CONCEPT* MEMORY::FindOrCreateConcept(const char* name, const char* parentName, int32_t* created)
{
    if (!name)
        return nullptr;
    if (CONCEPT* found = FindConceptByNameId(Crc32(name, -1, 0)))
        return found;
    if (!parentName)
        return CreateUnknownConcept(name, nullptr);
    CONCEPT* c = CreateConcept(FindConceptByNameId(Crc32(parentName, -1, 0)), name, 0, 1.0f);
    if (c && created)
        *created = 1;
    return c;
}

CONCEPT* CreateWhWordConcept(MEMORY* memory, CONCEPT* parent, uint32_t flags)
{
    if (!memory || !parent)
        return nullptr;
    // Named after the parent itself, and at once: named first as its parent
    // (with the suffix that tells them apart, "person(7)"), the placeholder
    // would then leave that name, and leaving a name looks through the whole
    // concept table for another concept that bears it.
    const char* parentName = INTERFACEABLE::GetName(parent);
    char name[128];
    std::snprintf(name, sizeof(name), "WH:%s", parentName ? parentName : "");
    CONCEPT* c = memory->CreateConcept(parent, name, flags, 1.0f);
    if (!c)
        return nullptr;
    // The second parent is added beside the first, so the placeholder inherits from both the
    // asked-for kind and whWord.
    if (CONCEPT* whWord = memory->GetAccessConcept(AX_whWord))
        CONCEPT::AddParent(c, whWord, 1.0f);
    c->conceptFlags |= kConceptWhWord;
    return c;
}

// With registered zero the relation is not in the id index until RegisterRelation is called for
// it.
RELATION* MEMORY::AllocRelation(int registered)
{
    RELATION* relation = RELATION::Create(this);
    if (!relation)
        return nullptr;
    relation->data.flags |= kRelationHeld;
    if (registered)
        RegisterRelation(relation);
    relation->creationTime = GetMemoryTime();
    return relation;
}

void MEMORY::RegisterRelation(RELATION* relation)
{
    GetTableFor(StaticType(ST_RELATION))->GetIdIndex()->Insert(relation, &relation->id, -1);
}

void MEMORY::DeleteConcept(CONCEPT* node)
{
    if (node)
        vMEMORY::DestroyOwnedElement(node);
}

// Decides whether a search may make another pass. The first pass, with the counter at 0, needs no
// permission; later ones need a search hook that agrees, and noMore stops them. The counter
// advances only when a pass is granted: 0 becomes 1, and the next call asks the hook about 1.
int32_t MEMORY::ContinueSearch(INTERFACEABLE* element, int32_t* passCounter, int32_t noMore)
{
    if (!passCounter)
        return 0;
    if (*passCounter > 0) {
        if (noMore || !searchHook)
            return 0;
        INTERFACEABLE::CLUSTER* cluster = element ? element->cluster : nullptr;
        // An element without a cluster is reported to the hook as cluster -1.
        if (!searchHook(cluster ? cluster->clusterId : -1, *passCounter))
            return 0;
    }
    *passCounter += 1;
    return 1;
}

// Looks by name first, then by value among the children of AX_numberResult, and creates only when
// both fail. The value 5 is looked up as "figure:5" and 0.5 as "figure:0.5".
CONCEPT* MEMORY::GetNumberConcept(float value)
{
    char name[64];
    std::snprintf(name, sizeof name, "figure:%g", static_cast<double>(value));
    // A figure of that name that holds no value (a loaded memory's) is given
    // the value its name says: the number concept always carries its value.
    if (CONCEPT* found = FindConceptByName(name)) {
        if (!IFLOAT::GetInterface(found))
            if (IFLOAT* number = ConstructIFloat(value))
                INTERFACEABLE::Attach(found, number, 1);
        return found;
    }
    // A number concept may bear another name ("two", or a renamed figure):
    // its value finds it.
    CONCEPT* numberResult = GetAccessConcept(AX_numberResult);
    if (numberResult) {
        RITER children(numberResult, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* child = CONCEPT::NextChildConcept(numberResult, &children)) {
            IFLOAT* number = IFLOAT::GetInterface(child);
            // Children without a value are passed over, and the comparison is exact, with no
            // tolerance.
            if (number && number->value == value)
                return child;
        }
    }
    CONCEPT* c = CreateConcept(numberResult, name, 0, 1.0f);
    if (c) {
        if (IFLOAT* number = ConstructIFloat(value))
            INTERFACEABLE::Attach(c, number, 1);
    }
    return c;
}

//-------------------------------------------------------------------------
// Relation patterns
//-------------------------------------------------------------------------

CONCEPT* BRACKET::GetConcept(int32_t slot) const
{
    // The slots are untyped pointers, so the mask bit decides which cast is valid. Asking for a
    // concept in a nested slot gives null, as does an index outside 0 to 3.
    if (slot < 0 || slot > 3 || (nestedMask & (1u << slot)))
        return nullptr;
    return static_cast<CONCEPT*>(slots[slot]);
}

BRACKET* BRACKET::GetNested(int32_t slot) const
{
    if (slot < 0 || slot > 3 || !(nestedMask & (1u << slot)))
        return nullptr;
    return static_cast<BRACKET*>(slots[slot]);
}

namespace {

TYPE_DESC* BracketType()
{
    // The record size is tied to sizeof(BRACKET), so the pool's cells follow any change to the
    // struct.
    return SizedRecordType(ST_BRACKET, static_cast<int32_t>(sizeof(BRACKET)));
}

} // namespace

BRACKET* BRACKET::Create()
{
    TYPE_DESC* desc = BracketType();
    void* cell = desc ? desc->Take() : nullptr;
    // Placement new runs the member initialisers, so a cell starts with empty slots, a clear mask
    // and truth 1.
    return cell ? new (cell) BRACKET : nullptr;
}

void BRACKET::Release(BRACKET* bracket)
{
    if (!bracket)
        return;
    bracket->~BRACKET();
    if (TYPE_DESC* desc = BracketType())
        desc->Give(bracket);
}

// Nested patterns are freed before the record, because their pointers are read from its slots.
// GetNested gives null for concept slots, which ends the recursion there.
void BRACKET::Free(BRACKET* bracket)
{
    if (!bracket)
        return;
    for (int32_t i = 0; i < 4; ++i)
        Free(bracket->GetNested(i));
    Release(bracket);
}

namespace {

// True for "_x", but not for "_" alone or "__x"; those two are treated as ordinary names.
bool IsPlaceholder(const char* token)
{
    return token[0] == '_' && token[1] != '\0' && token[1] != '_';
}

// Edits the token in place: a '#' after the first character ends it, so "Bob#7" is resolved as
// "Bob", while a leading '#' is kept for ResolveConceptName. Null means an empty slot, which is
// acceptable only for the fourth element.
void* ResolveToken(MEMORY* memory, char* token)
{
    if (token[0] != '#') {
        if (char* hash = std::strchr(token, '#'))
            *hash = '\0';
    }
    if (!token[0] || IsPlaceholder(token))
        return nullptr;
    // Only whole numbers such as "-3" take this way; "2.5" is resolved as a name.
    if (IsIntegerText(token))
        return memory->GetNumberConcept(static_cast<float>(std::atof(token)));
    return memory->ResolveConceptName(token);
}

bool HasNumber(const char* token)
{
    for (; *token; ++token) {
        if (*token >= '0' && *token <= '9')
            return true;
    }
    return false;
}

// p is at '<'; on return it is past the pattern. Null: malformed or no S, L, T.
BRACKET* ParsePattern(MEMORY* memory, const char*& p, int32_t depth)
{
    // The outermost pattern has depth 0, so sixteen levels are accepted. The limit also bounds the
    // recursion on the stack.
    if (depth >= kBracketMaxDepth)
        return nullptr;
    BRACKET* bracket = BRACKET::Create();
    if (!bracket)
        return nullptr;
    ++p;
    bool ok = true;
    bool closed = false;
    // The index counts commas: elements 0 to 3 fill the slots and later ones are truths. In "<A,
    // B, C, , 0.5>" the fourth slot stays null and the truth is 0.5.
    for (int32_t element = 0; ok; ++element) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '<') {
            BRACKET* nested = ParsePattern(memory, p, depth + 1);
            if (!nested) {
                ok = false;
                break;
            }
            if (element < 4) {
                bracket->slots[element] = nested;
                // The bit must be set together with the slot; otherwise Free would take the nested
                // pattern for a concept and leave it unfreed.
                bracket->nestedMask |= 1u << element;
            } else {
                // No slot past the fourth: a nested pattern there is dropped.
                BRACKET::Free(nested);
            }
            // Text between a nested pattern's '>' and the next separator is skipped.
            while (*p && *p != ',' && *p != '>')
                ++p;
        } else {
            char token[kBracketTokenMax + 1];
            int32_t length = 0;
            for (; *p && *p != ',' && *p != '>'; ++p) {
                // Characters beyond the limit are dropped but still consumed, so the scan reaches
                // the separator.
                if (length < kBracketTokenMax)
                    token[length++] = *p;
            }
            token[length] = '\0';
            if (element < 4) {
                bracket->slots[element] = ResolveToken(memory, token);
            } else {
                // Later truths win, as in "<..., 0,5>" where the comma makes a sixth element.
                if (!HasNumber(token)) {
                    ok = false;
                    break;
                }
                double truth = ParseFloatComma(token);
                if (std::isnan(truth)) {
                    ok = false;
                    break;
                }
                // Truths live in [-1, 1]; a stray comma ("0,5" read as 5) must not store more.
                bracket->truth = static_cast<float>(truth > 1.0 ? 1.0 : (truth < -1.0 ? -1.0 : truth));
            }
        }
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == '>') {
            ++p;
            closed = true;
        }
        break;
    }
    // Single exit for every failure after allocation: freeing the bracket also frees the nested
    // patterns already stored in it. A text that ends before '>' arrives here with closed still
    // false.
    if (!ok || !closed || !bracket->slots[0] || !bracket->slots[1] || !bracket->slots[2]) {
        BRACKET::Free(bracket);
        return nullptr;
    }
    return bracket;
}

} // namespace

BRACKET* ParseBracket(MEMORY* memory, const char* text)
{
    if (!memory || !text)
        return nullptr;
    // Text before the first '<' is ignored, and so is whatever follows the matching '>'.
    const char* p = std::strchr(text, '<');
    if (!p)
        return nullptr;
    return ParsePattern(memory, p, 0);
}

void BRACKET_ENTRY::Clear()
{
    // Must come before the memset, which wipes the only pointer to the pattern. The relation
    // pointer is just dropped; the relation itself is not deleted.
    BRACKET::Free(bracket);
    std::memset(this, 0, sizeof *this);
}

// patternText must not point into this entry, because Clear wipes the entry's text before the copy
// is made.
int32_t BRACKET_ENTRY::Parse(MEMORY* memory, const char* patternText)
{
    Clear();
    if (!memory || !patternText)
        return 0;
    std::snprintf(text, sizeof text, "%s", patternText);
    // Parsing reads the stored copy, so a pattern whose '>' lies beyond the 2047 kept characters
    // fails as unclosed.
    const char* p = std::strchr(text, '<');
    bracket = p ? ParsePattern(memory, p, 0) : nullptr;
    if (!bracket) {
        Clear();
        return 0;
    }
    // p is past the pattern: a '|' later on the same line opens the comment.
    for (; *p && *p != '\n' && *p != '\r'; ++p) {
        if (*p != '|')
            continue;
        const char* start = p + 1;
        int32_t length = 0;
        // Stopping at kBracketCommentMax leaves room for the terminator. From "<A,B,C>| note" the
        // comment is " note", with its leading blank.
        while (start[length] && start[length] != '\n' && start[length] != '\r' && length < kBracketCommentMax)
            ++length;
        std::memcpy(comment, start, static_cast<size_t>(length));
        comment[length] = '\0';
        break;
    }
    return 1;
}
