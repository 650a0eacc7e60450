// Tests of the well-known concept handles: the name table, resolution by
// name id, the cache and its drop, the grammar block built once.
#include "memory/model/access_struct.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

CONCEPT* NamedConcept(MEMORY& memory, const char* name)
{
    CONCEPT* c = CONCEPT::Create(&memory);
    memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
    c->SetName("%s", name);
    return c;
}

TEST(AccessNames, GroupsCountsAndDistinctNames)
{
    const int32_t expectedCounts[kAccessGroupCount] = {24, 7, 3, 14, 4, 8, 12, 3};
    int32_t next = 0;
    for (int32_t g = 0; g < kAccessGroupCount; ++g) {
        EXPECT_EQ(kAccessGroups[g].first, next) << kAccessGroups[g].builder;
        EXPECT_EQ(kAccessGroups[g].count, expectedCounts[g]) << kAccessGroups[g].builder;
        next += kAccessGroups[g].count;
    }
    EXPECT_EQ(next, 75);
    std::set<std::string> names;
    for (const char* n : kAccessNames)
        names.insert(n);
    for (const char* n : kGrammarAccessNames)
        names.insert(n);
    EXPECT_EQ(names.size(), 121u);

    struct {
        int32_t index;
        const char* name;
    } named[] = {
        {AX_timePosAction, "timePosAction"}, {AX_inheriteAction, "inheriteAction"}, {AX_every, "every"},
        {AX_Actor, "Actor"},                 {AX_useAction, "useAction"},           {AX_whNumber, "whNumber"},
        {AX_wantAction, "wantAction"},       {AX_sentence, "sentence"},             {AX_situationAction_language, "situationAction"},
        {AX_auxilaryB, "auxilaryB"},         {AX_todayDO_NOT_USE, "todayDO_NOT_USE"}, {AX_differenceAction, "differenceAction"},
        {AX_needAction, "needAction"},
    };
    for (const auto& c : named)
        EXPECT_STREQ(kAccessNames[c.index], c.name) << c.name;
    struct {
        int32_t index;
        const char* name;
    } grammar[] = {{GX_pastParticiple, "pastParticiple"}, {GX_auxilary, "auxilary"}, {GX_whWay, "whWay"}, {GX_informAction, "informAction"}};
    for (const auto& c : grammar)
        EXPECT_STREQ(kGrammarAccessNames[c.index], c.name) << c.name;
}

TEST(AccessStruct, EveryHandleResolvesToItsConcept)
{
    MEMORY memory;
    std::set<std::string> made;
    auto make = [&](const char* n) {
        if (made.insert(n).second)
            NamedConcept(memory, n);
    };
    for (const char* n : kAccessNames)
        make(n);
    for (const char* n : kGrammarAccessNames)
        make(n);
    for (int32_t i = 0; i < AX_COUNT; ++i) {
        CONCEPT* c = memory.GetAccessConcept(static_cast<ACCESS_INDEX>(i));
        ASSERT_NE(c, nullptr) << kAccessNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(c), kAccessNames[i]);
        EXPECT_EQ(memory.accesses[i]->cluster, c->cluster) << kAccessNames[i] << ": joined the concept's cluster";
    }
    for (int32_t i = 0; i < GX_COUNT; ++i) {
        CONCEPT* c = memory.GetGrammarConcept(static_cast<GRAMMAR_ACCESS_INDEX>(i));
        ASSERT_NE(c, nullptr) << kGrammarAccessNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(c), kGrammarAccessNames[i]);
    }
    // A name held twice is two handles; sharing a cluster must not merge them.
    EXPECT_NE(memory.accesses[AX_situationAction], memory.accesses[AX_situationAction_language]);
    EXPECT_EQ(memory.GetAccessConcept(AX_situationAction), memory.GetAccessConcept(AX_situationAction_language));
    EXPECT_EQ(memory.GetAccessConcept(AX_situationAction), memory.FindConceptByName("situationAction"));
}

TEST(AccessStruct, CachedAfterFirstResolutionAndLookedUpAgainWhileMissing)
{
    MEMORY memory;
    ACCESS_STRUCT_t* handle = memory.accesses[AX_wantAction];
    EXPECT_EQ(handle->nameId, Crc32("wantAction", -1, 0));
    EXPECT_EQ(memory.GetAccessConcept(AX_wantAction), nullptr) << "no such concept yet";
    EXPECT_EQ(handle->element, nullptr);
    CONCEPT* want = NamedConcept(memory, "wantAction");
    EXPECT_EQ(memory.GetAccessConcept(AX_wantAction), want) << "a missing name is looked up again";
    // Renamed: a lookup by name would now fail, the cache still answers.
    want->SetName("desire");
    EXPECT_EQ(memory.FindConceptByName("wantAction"), nullptr);
    EXPECT_EQ(memory.GetAccessConcept(AX_wantAction), want) << "cached after the first resolution";
}

TEST(AccessStruct, CacheDropsWhenTheConceptGoes)
{
    struct {
        const char* name;
        bool wholeCluster; // destroyed with its cluster, or alone through its table
    } cases[] = {{"element destroyed alone", false}, {"cluster destroyed whole", true}};
    for (const auto& c : cases) {
        MEMORY memory;
        CONCEPT* actor = NamedConcept(memory, "Actor");
        ASSERT_EQ(memory.GetAccessConcept(AX_Actor), actor) << c.name;
        if (c.wholeCluster)
            INTERFACEABLE::Destroy(actor);
        else
            vMEMORY::DestroyOwnedElement(actor);
        // The name no longer leads to the freed concept (a lookup by name
        // used to hand it out).
        EXPECT_EQ(memory.FindConceptByName("Actor"), nullptr) << c.name;
        EXPECT_EQ(memory.GetAccessConcept(AX_Actor), nullptr) << c.name;
        CONCEPT* again = NamedConcept(memory, "Actor");
        EXPECT_EQ(memory.GetAccessConcept(AX_Actor), again) << c.name << ": resolves the new concept";
    }
}

// A handle keeps a miss of a name no concept bears, and must find the
// concept whatever way the name comes to the memory afterwards.
TEST(AccessStruct, AKeptMissEndsWhenTheNameArrives)
{
    struct {
        const char* name;
        bool leftBefore; // a concept bore the name and went before the miss
        bool byRename;   // the name comes by renaming a concept that exists
    } cases[] = {
        {"a new concept of the name", false, false},
        {"a concept renamed to it", false, true},
        {"after a concept of the name went, a new one", true, false},
        {"after a concept of the name went, a rename", true, true},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        CONCEPT* other = NamedConcept(memory, "Bystander");
        if (c.leftBefore)
            vMEMORY::DestroyOwnedElement(NamedConcept(memory, "knowledgeAction"));
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(memory.GetAccessConcept(AX_knowledgeAction), nullptr) << c.name << ": look-up " << i;
        // Unrelated names come and go meanwhile.
        NamedConcept(memory, "Somebody");
        ASSERT_EQ(memory.GetAccessConcept(AX_knowledgeAction), nullptr) << c.name;
        CONCEPT* bearer = other;
        if (c.byRename)
            other->SetName("knowledgeAction");
        else
            bearer = NamedConcept(memory, "knowledgeAction");
        EXPECT_EQ(memory.GetAccessConcept(AX_knowledgeAction), bearer) << c.name;
    }
    // A name no node holds is not walked for again while nothing is inserted.
    MEMORY memory;
    NamedConcept(memory, "Bystander");
    ASSERT_EQ(memory.GetAccessConcept(AX_knowledgeAction), nullptr);
    EXPECT_EQ(memory.accesses[AX_knowledgeAction]->missedMap, &memory.GetTableFor(StaticType(ST_CONCEPT))->keyMap);
}

TEST(AccessStruct, GrammarBlockBuiltOnceAndUnnamedHandlesBoundByAttachment)
{
    MEMORY memory;
    EXPECT_EQ(memory.grammarAccesses, nullptr) << "built on first request only";
    ACCESS_STRUCT_t** first = memory.GetGrammarAccesses();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memory.GetGrammarAccesses(), first);
    EXPECT_EQ(first[GX_noun]->nameId, Crc32("noun", -1, 0));

    struct {
        const char* name;
        ACCESS_STRUCT_t* handle;
        STATIC_TYPE target;
    } unnamed[] = {
        {"owner access", memory.ownerAccess, ST_CONCEPT},
        {"user", memory.userAccess, ST_USER},
        {"lock holder", memory.lockHolderAccess, ST_CONCEPT},
    };
    NamedConcept(memory, "");
    for (const auto& c : unnamed) {
        ASSERT_NE(c.handle, nullptr) << c.name;
        EXPECT_EQ(c.handle->nameId, 0u) << c.name;
        EXPECT_EQ(c.handle->targetType, StaticType(c.target)) << c.name;
        EXPECT_EQ(c.handle->Get(), nullptr) << c.name << ": never found by name";
    }
    // The owner access has the process-wide type "MemoryOwnerAccess", shared by
    // every memory, and is entered in its memory's key map under that id.
    const uint32_t ownerTypeId = Crc32("MemoryOwnerAccess", -1, 0);
    ASSERT_NE(memory.ownerAccess->descriptor, nullptr);
    EXPECT_EQ(memory.ownerAccess->descriptor->id, ownerTypeId);
    EXPECT_NE(memory.ownerAccess->descriptor->listIndex, -1);
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_ACCESS_STRUCT_t))->keyMap.FindValue(ownerTypeId),
              reinterpret_cast<uintptr_t>(memory.ownerAccess));
    {
        MEMORY second;
        EXPECT_EQ(second.ownerAccess->descriptor, memory.ownerAccess->descriptor);
    }
    EXPECT_NE(memory.userAccess->descriptor, memory.lockHolderAccess->descriptor) << "the others keep bare descriptors";
    // The owner access is bound by joining the owner concept's cluster.
    CONCEPT* owner = NamedConcept(memory, "Moi");
    INTERFACEABLE::Attach(owner, memory.ownerAccess, 1);
    EXPECT_EQ(memory.ownerAccess->Get(), owner);
}

} // namespace

// The owner access survives a dump through its own type: written as "NC" =
// its descriptor's id, found back by that id from the record.
TEST(AccessStruct, OwnerAccessDumpFieldFindsTheHandleBack)
{
    MEMORY memory;
    ACCESS_STRUCT_t* owner = memory.ownerAccess;
    ASSERT_NE(owner, nullptr);
    const uint32_t typeId = Crc32("MemoryOwnerAccess", -1, 0);
    EXPECT_EQ(TypeDescFindById(typeId), owner->GetType()) << "the dump reader finds the handle's type by id";

    char fields[64];
    int32_t length = owner->WriteDumpFields(fields, sizeof fields);
    ASSERT_GT(length, 0);
    std::string written = std::string("{") + fields;
    written.back() = '}'; // the field list ends with its separator
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "{NC:%u}", typeId + 1);
    struct {
        std::string record;
        INTERFACEABLE* expected;
    } cases[] = {
        {written, owner},
        {"{}", nullptr},
        {unknown, nullptr},
        {"{NC:0}", nullptr},
    };
    for (const auto& c : cases) {
        JSON_DOC doc(c.record.data(), c.record.size());
        ASSERT_EQ(doc.Parse(), 1) << c.record;
        EXPECT_EQ(ACCESS_STRUCT_t::ReadDumpHook(&memory, &doc.root), c.expected) << c.record;
    }
}
