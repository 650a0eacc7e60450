// MEMORY: the table list in its fixed order and the teardown of its elements.
#include "memory/model/memory.h"

#include "core/crc32.h"
#include "memory/model/access_struct.h"
#include "memory/model/memory_lock.h"
#include "memory/model/type_registry.h"
#include "memory/model/concept.h"
#include "memory/model/emotion.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <new>

namespace {

enum SLOT_STORE { SLOT_FLAGS, SLOT_FIRST_WORD, SLOT_SECOND_WORD };

struct TABLE_ROW {
    STATIC_TYPE type;
    SLOT_STORE store;
};

// The fixed order of the memory's tables: indices appear in files and in the debugger.
constexpr TABLE_ROW kTableRows[MEMORY::kTableCount] = {
    {ST_CLUSTER, SLOT_FIRST_WORD},
    {ST_COMPLETE_RELATION, SLOT_SECOND_WORD},
    {ST_MEMORY_UPDATE, SLOT_FIRST_WORD},
    {ST_TAL_MODEL, SLOT_SECOND_WORD},
    {ST_DIALOG_SCENARIO, SLOT_FIRST_WORD},
    {ST_DIALOG_SITUATION, SLOT_FIRST_WORD},
    {ST_ENDING_TAB, SLOT_FIRST_WORD},
    {ST_GENERATED_WORD, SLOT_FIRST_WORD},
    {ST_NLG_TEST, SLOT_FIRST_WORD},
    {ST_TEST, SLOT_FIRST_WORD},
    {ST_ACCESS_STRUCT_t, SLOT_FLAGS},
    {ST_NLG_HARDCODE, SLOT_FIRST_WORD},
    {ST_INFO_SOURCE, SLOT_FIRST_WORD},
    {ST_CONCEPT, SLOT_FLAGS},
    {ST_RELATION, SLOT_FLAGS},
    {ST_WORD_SUFFIX, SLOT_FLAGS},
    {ST_WORD_ROOT, SLOT_FLAGS},
    {ST_WORD_PREFIX, SLOT_FLAGS},
    {ST_ASSOCIATION, SLOT_FLAGS},
    {ST_USER, SLOT_FLAGS},
    {ST_WORD_TYPE, SLOT_FLAGS},
    {ST_IGARBAGE_COLLECTOR, SLOT_FLAGS},
    {ST_TAL_INSTANCE, SLOT_FLAGS},
    {ST_TAL_MODEL_STRUCTURE, SLOT_FLAGS},
    {ST_DOUBLOON_t, SLOT_FLAGS},
    {ST_SENSOR, SLOT_FLAGS},
    {ST_ACTUATOR, SLOT_FLAGS},
    {ST_IFLOAT, SLOT_FLAGS},
    {ST_IPOSITION3D, SLOT_FLAGS},
    {ST_ITIME, SLOT_FLAGS},
    {ST_GENERATED_WORD_GROUP, SLOT_FLAGS},
    {ST_GENERATED_SENTENCE, SLOT_FLAGS},
    {ST_ILINK, SLOT_FLAGS},
};

} // namespace

MEMORY::MEMORY()
{
    BuildTypeTables();
    InitLinkAccesses();
    InitRoleAccesses();
    InitWhAccesses();
    InitLanguageAccesses();
    InitDialogAccesses();
    InitTimeAccesses();
    InitMathAccesses();
    InitPlanningAccesses();
    ownerAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_CONCEPT);
    userAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_USER);
    lockHolderAccess = new (std::nothrow) ACCESS_STRUCT_t(this, ACCESS_STRUCT_t::CACHE_CONCEPT);
    // The owner access's type is what binds the owner concept through a dump.
    if (ownerAccess) {
        MEMORY_LOCK lock(this);
        ownerAccess->RegisterTypeName("MemoryOwnerAccess");
    }
}

MEMORY::~MEMORY()
{
    DestroyAccesses();
    ClearTables();
    for (TYPE_TABLE* table : tables)
        delete table;
    for (THREAD_RECORD_t& owner : lockOwners) {
        if (owner.handle)
            platform::Release(owner.handle);
        owner.handle = nullptr;
    }
}

TYPE_DESC* MEMORY::GetType() const
{
    return StaticType(ST_MEMORY);
}

TYPE_TABLE* MEMORY::GetTableByIndex(int32_t index)
{
    return index >= 0 && index < tables.count ? tables[index] : nullptr;
}

void MEMORY::BuildTypeTables()
{
    tables.Reserve(kTableCount);
    for (const TABLE_ROW& row : kTableRows) {
        TYPE_DESC* desc = StaticType(row.type);
        TYPE_TABLE* table = nullptr;
        switch (row.store) {
        case SLOT_FLAGS:
            table = new TYPE_TABLE(desc, TableSetSlotFlags, TableGetSlotFlags);
            break;
        case SLOT_FIRST_WORD:
            table = new TYPE_TABLE(desc, TableSetSlotFirstWord, TableGetSlotFirstWord);
            break;
        case SLOT_SECOND_WORD:
            table = new TYPE_TABLE(desc, TableSetSlotSecondWord, TableGetSlotSecondWord);
            break;
        }
        *tables.Push() = table;
    }
    IndexTypeTables(this);
}

void MEMORY::ClearTables()
{
    internalFlags |= kMemoryClearing;
    // Element types first: their destructors still reach clusters and update records.
    for (int pass = 0; pass < 2; ++pass) {
        for (TYPE_TABLE* table : tables) {
            if (!table->type || (table->type->AsElementType() != nullptr) != (pass == 0))
                continue;
            // A type without destroy hook (a class still to come) holds nothing.
            while (table->elements.count > 0 && table->type->destroyHook)
                table->Remove(table->elements[table->elements.count - 1]);
        }
    }
    currentUpdate = nullptr;
    internalFlags &= ~kMemoryClearing;
}

CONCEPT* MEMORY::FindConceptByName(const char* name)
{
    if (!name || std::strcmp(name, "#NULL") == 0)
        return nullptr;
    uint32_t key = Crc32(name, -1, 0);
    return static_cast<CONCEPT*>(FindByNameId(this, StaticType(ST_CONCEPT), &key));
}

IFLOAT* MEMORY::ConstructIFloat(float value)
{
    return IFLOAT::Create(this, value);
}

CONCEPT* MEMORY::ConstructConcept()
{
    return CONCEPT::Create(this);
}

RELATION* MEMORY::ConstructRelation()
{
    return RELATION::Create(this);
}

IEMOTION* MEMORY::ConstructEmotion()
{
    return IEMOTION::Create(this);
}

namespace {

void InitAccessGroup(MEMORY* memory, int32_t group)
{
    const ACCESS_GROUP_t& g = kAccessGroups[group];
    for (int32_t i = g.first; i < g.first + g.count; ++i)
        memory->accesses[i] = new (std::nothrow) ACCESS_STRUCT_t(memory, kAccessNames[i]);
}

} // namespace

void MEMORY::InitLinkAccesses() { InitAccessGroup(this, 0); }
void MEMORY::InitRoleAccesses() { InitAccessGroup(this, 1); }
void MEMORY::InitWhAccesses() { InitAccessGroup(this, 2); }
void MEMORY::InitLanguageAccesses() { InitAccessGroup(this, 3); }
void MEMORY::InitDialogAccesses() { InitAccessGroup(this, 4); }
void MEMORY::InitTimeAccesses() { InitAccessGroup(this, 5); }
void MEMORY::InitMathAccesses() { InitAccessGroup(this, 6); }
void MEMORY::InitPlanningAccesses() { InitAccessGroup(this, 7); }

void MEMORY::DestroyAccesses()
{
    // The key map must not keep the owner access past its life.
    TYPE_TABLE* accessTable = GetTableFor(StaticType(ST_ACCESS_STRUCT_t));
    if (ownerAccess && ownerAccess->descriptor && accessTable) {
        ID_TREE_NODE* node = accessTable->keyMap.Find(ownerAccess->descriptor->id);
        if (node && node->value == reinterpret_cast<uintptr_t>(ownerAccess))
            node->value = 0;
    }
    for (ACCESS_STRUCT_t*& access : accesses) {
        delete access;
        access = nullptr;
    }
    for (ACCESS_STRUCT_t** unnamed : {&ownerAccess, &userAccess, &lockHolderAccess}) {
        delete *unnamed;
        *unnamed = nullptr;
    }
    if (grammarAccesses) {
        for (int32_t i = 0; i < GX_COUNT; ++i)
            delete grammarAccesses[i];
        delete[] grammarAccesses;
        grammarAccesses = nullptr;
    }
}

ACCESS_STRUCT_t** MEMORY::GetGrammarAccesses()
{
    if (!grammarAccesses) {
        grammarAccesses = new (std::nothrow) ACCESS_STRUCT_t*[GX_COUNT];
        if (!grammarAccesses)
            return nullptr;
        for (int32_t i = 0; i < GX_COUNT; ++i)
            grammarAccesses[i] = new (std::nothrow) ACCESS_STRUCT_t(this, kGrammarAccessNames[i]);
    }
    return grammarAccesses;
}

CONCEPT* MEMORY::GetAccessConcept(ACCESS_INDEX index)
{
    if (index < 0 || index >= AX_COUNT || !accesses[index])
        return nullptr;
    return CONCEPT::GetInterface(accesses[index]->Get());
}

CONCEPT* MEMORY::GetGrammarConcept(GRAMMAR_ACCESS_INDEX index)
{
    ACCESS_STRUCT_t** block = GetGrammarAccesses();
    if (index < 0 || index >= GX_COUNT || !block)
        return nullptr;
    return CONCEPT::GetInterface(block[index]->Get());
}

CONCEPT* MEMORY::GetOwnerConcept()
{
    return ownerAccess ? CONCEPT::GetInterface(ownerAccess->Get()) : nullptr;
}
