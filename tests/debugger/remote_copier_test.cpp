// The copier against a running target: refused addresses, concepts copied
// with their relation ends, shared objects copied once, wrong types
// remembered, relation cores and pointer arrays, and no address of the
// target left in any copy.

#include "core/named_cs.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using RANGES = std::vector<std::pair<uintptr_t, uintptr_t>>;

// Reads the address ranges of a process from its maps file, in the ascending order the kernel
// lists them. The result is empty when the file cannot be opened, so a caller that needs ranges
// has to check for that.
RANGES MappedRanges(pid_t pid)
{
    RANGES ranges;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/maps", static_cast<int>(pid));
    FILE* maps = std::fopen(path, "r");
    if (!maps)
        return ranges;
    unsigned long long start, end;
    char line[1024];
    while (std::fgets(line, sizeof line, maps))
        if (std::sscanf(line, "%llx-%llx", &start, &end) == 2)
            ranges.emplace_back(static_cast<uintptr_t>(start), static_cast<uintptr_t>(end));
    std::fclose(maps);
    return ranges;
}

// The end of a range is exclusive, as in the maps file: for a range 0x1000-0x2000 the word 0x1FFF
// is inside and 0x2000 is not.
bool Inside(const RANGES& ranges, uintptr_t word)
{
    for (const auto& [start, end] : ranges)
        if (word >= start && word < end)
            return true;
    return false;
}

class REMOTE_COPIER_TEST : public TARGET_WINDOW_TEST {
protected:
    WATCH_ROW Resolve(uintptr_t address)
    {
        WATCH_ROW row;
        window->ResolveWatchRow(&row, address);
        return row;
    }

};

TEST_F(REMOTE_COPIER_TEST, RefusedAddressesReadNothing)
{
    const uintptr_t refused[] = {0, ~uintptr_t{0}, 0xCDCDCDCD, 0xFEEEFEEE, 0xCDCDCDCDCDCDCDCDull};
    const size_t used = window->copies.UsedBytes();
    const size_t mapped = window->copyMap.Size();
    for (uintptr_t address : refused) {
        // Starting at -1 shows that the reader itself wrote the 0: a refused address gives null
        // but is not reported as a failed read.
        int32_t failed = -1;
        EXPECT_EQ(window->ReadRemoteConcept(address, &failed), nullptr) << std::hex << address;
        EXPECT_EQ(failed, 0) << std::hex << address;
        EXPECT_EQ(window->copyMap.Find(address), nullptr) << std::hex << address;
        EXPECT_EQ(Resolve(address).type, nullptr) << std::hex << address;
    }
    // Equal sizes before and after show that no refused address took room for a copy or left an
    // entry under some other key.
    EXPECT_EQ(window->copies.UsedBytes(), used);
    EXPECT_EQ(window->copyMap.Size(), mapped);
}

TEST_F(REMOTE_COPIER_TEST, EachReaderTakesOnlyObjectsOfItsKind)
{
    // A fresh snapshot: the memory is not copied yet, so each reader reads it.
    // The watch thread's reloads wait meanwhile.
    CS_GUARD guard(window->windowLock);
    window->ResetSnapshot();
    int32_t failed = -1;
    EXPECT_EQ(window->ReadRemoteConcept(target.At("memory"), &failed), nullptr);
    EXPECT_EQ(window->ReadRemoteInterfaceable(target.At("memory"), &failed), nullptr);
    // A refused read can leave its address marked as a wrong type, and the mark would make a later
    // reader of the right kind return null too. Starting a new snapshot before the next kind of
    // reader keeps the attempts independent.
    window->ResetSnapshot();
    EXPECT_EQ(window->ReadRemoteVMemory(target.At("table"), &failed), nullptr);
    window->ResetSnapshot();
    vMEMORY* memory = window->ReadRemoteVMemory(target.At("memory"), &failed);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetType(), StaticType(ST_MEMORY));
    INTERFACEABLE* table = window->ReadRemoteConcept(target.At("table"), &failed);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetType(), StaticType(ST_CONCEPT));
    // Nor is a concept read as a relation.
    EXPECT_EQ(window->ReadRemoteRelation(target.At("table"), &failed), nullptr);
    EXPECT_EQ(window->ReadRemoteRelation(target.At("avoir"), &failed), nullptr);
    INTERFACEABLE* relation = window->ReadRemoteRelation(target.At("relation"), &failed);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->GetType(), StaticType(ST_RELATION));
}

TEST_F(REMOTE_COPIER_TEST, AConceptIsCopiedWithItsRelationEndsAndSharedObjectsOnce)
{
    WATCH_ROW row = Resolve(target.At("table"));
    ASSERT_EQ(row.type, StaticType(ST_CONCEPT));
    CONCEPT* table = static_cast<CONCEPT*>(row.copy);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(table), "table");
    EXPECT_EQ(window->RemoteOfCopy(table), target.At("table"));

    // Its relation to "chaise" through "avoir": every end a copy.
    RELATION* relation = nullptr;
    // Slots of the array may be null, and so may an end's relation. If several ends had a relation
    // the last would be kept, and the check against the target's "relation" below would show a
    // different one.
    for (COMPLETE_RELATION* end : table->relationEnds)
        if (end && end->relation)
            relation = end->relation;
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(relation), target.At("relation"));
    EXPECT_EQ(relation->data.S, table);
    ASSERT_NE(relation->data.T, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(relation->data.T), "chaise");
    EXPECT_EQ(window->RemoteOfCopy(relation->data.L), target.At("avoir"));

    // "chaise" read on its own is the same copy, and so is its end's relation.
    WATCH_ROW chaise = Resolve(target.At("chaise"));
    // The pointers are compared, not the contents: a second copy of "chaise" with equal fields
    // would fail here.
    EXPECT_EQ(chaise.copy, relation->data.T);
    bool shared = false;
    for (COMPLETE_RELATION* end : static_cast<CONCEPT*>(chaise.copy)->relationEnds)
        shared = shared || (end && end->relation == relation);
    EXPECT_TRUE(shared);

    // The relation's core resolves to the relation element already copied.
    WATCH_ROW core = Resolve(target.At("core"));
    EXPECT_EQ(core.copy, relation);
    EXPECT_EQ(core.type, StaticType(ST_RELATION));
}

// The target's element headers name their memory and update record by
// compact addresses of the target's: a copy's header names the copies.
TEST_F(REMOTE_COPIER_TEST, ACopysHeaderNamesTheCopiesOfItsMemoryAndUpdate)
{
    WATCH_ROW row = Resolve(target.At("relation"));
    ASSERT_EQ(row.type, StaticType(ST_RELATION));
    INTERFACEABLE* relation = static_cast<INTERFACEABLE*>(row.copy);
    ASSERT_NE(relation, nullptr);
    // Without this check, an address of 0 from the target could match an update record that has no
    // known origin, and the comparison below would prove nothing.
    ASSERT_NE(target.At("update"), 0u);
    ASSERT_NE(relation->owner, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(relation->owner), target.At("memory"));
    EXPECT_EQ(relation->owner->GetType(), StaticType(ST_MEMORY));
    ASSERT_NE(relation->currentUpdate, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(relation->currentUpdate), target.At("update"));
    EXPECT_EQ(relation->currentUpdate->memory, relation->owner) << "the update copy's memory is the same copy";

    // The concepts keep the process's default record: one copy for both,
    // another than the relation's, and the same memory copy.
    CONCEPT* table = static_cast<CONCEPT*>(Resolve(target.At("table")).copy);
    CONCEPT* chaise = static_cast<CONCEPT*>(Resolve(target.At("chaise")).copy);
    ASSERT_TRUE(table && chaise);
    EXPECT_EQ(table->owner, relation->owner);
    EXPECT_EQ(chaise->owner, relation->owner);
    ASSERT_NE(table->currentUpdate, nullptr);
    EXPECT_EQ(table->currentUpdate, chaise->currentUpdate);
    EXPECT_NE(table->currentUpdate, relation->currentUpdate);
    // An origin other than 0 shows that the record is a copy of one in the target, not this
    // process's own default record.
    EXPECT_NE(window->RemoteOfCopy(table->currentUpdate), 0u);
}

TEST_F(REMOTE_COPIER_TEST, AnObjectOfAnotherTypeThanExpectedIsRememberedAsWrong)
{
    // "avoir" read first as a cluster: its class table names a concept.
    window->copyMap.Erase(target.At("avoir"));
    // The entry was erased first so that the cluster reader has to look at the target's object
    // instead of meeting a copy made earlier.
    EXPECT_EQ(window->ReadRemoteCluster(target.At("avoir")), nullptr);
    ASSERT_NE(window->copyMap.Find(target.At("avoir")), nullptr);
    // kWrongType is a marker stored in place of a copy, so it may be compared but never followed
    // as a pointer.
    EXPECT_EQ(window->copyMap.Find(target.At("avoir"))->copy, MEMORY_WATCH_WINDOW::kWrongType);
    // The mark belongs to the address, not to the reader that set it: a reader of another kind
    // gets null as well.
    EXPECT_EQ(window->ReadRemoteInterfaceable(target.At("avoir")), nullptr);
    // A concept already copied is never handed out as a cluster.
    ASSERT_NE(window->ReadRemoteConcept(target.At("table")), nullptr);
    EXPECT_EQ(window->ReadRemoteCluster(target.At("table")), nullptr);
    // Refusing an existing copy must not mark its address: "table" is still handed out as a
    // concept, whereas "avoir", which had no entry when it was misread, stays refused.
    EXPECT_NE(window->ReadRemoteConcept(target.At("table")), nullptr);
}

TEST_F(REMOTE_COPIER_TEST, PointerArraysAreCopiedWithinTheirBounds)
{
    WATCH_ROW row = Resolve(target.At("array"));
    ASSERT_EQ(row.type, PtrArrayType());
    PTR_ARRAY* array = static_cast<PTR_ARRAY*>(row.copy);
    ASSERT_EQ(array->count, 2);
    // The elements are followed as pointers of this process, so the names can be read only if each
    // element was replaced by its copy.
    EXPECT_STREQ(INTERFACEABLE::GetName(array->elements[0]), "table");
    EXPECT_STREQ(INTERFACEABLE::GetName(array->elements[1]), "chaise");
    struct {
        const char* name;
    } refused[] = {{"longArray"}, {"shortArray"}};
    for (const auto& c : refused) {
        // A refused array shows in two ways: the direct copy gives null, and a row resolved at the
        // same address keeps a null type.
        EXPECT_EQ(window->CopyRemotePtrArray(target.At(c.name)), nullptr) << c.name;
        EXPECT_EQ(Resolve(target.At(c.name)).type, nullptr) << c.name;
    }
}

TEST_F(REMOTE_COPIER_TEST, ReadsServedByBlocksReadAheadGetWhatTheTargetGives)
{
    // The end of a mapping of the target that no mapping follows.
    const RANGES theirs = MappedRanges(target.Pid());
    // Takes the end of the first range that does not touch the next one: with 0x1000-0x2000,
    // 0x2000-0x3000 and 0x5000-0x6000 the edge is 0x3000. The last range has no successor to
    // compare with and is not considered.
    uintptr_t edge = 0;
    for (size_t i = 0; i + 1 < theirs.size() && !edge; ++i)
        if (theirs[i].second != theirs[i + 1].first)
            edge = theirs[i].second;
    ASSERT_NE(edge, 0u);
    struct {
        const char* what;
        uintptr_t address;
        size_t size;
    } cases[] = {
        {"a concept's first bytes", target.At("table"), 64},
        {"more than a block holds", target.At("table"), READ_AHEAD::kBlockBytes + 64},
        {"a block cut by the end of the memory", edge - 40, 100},
        {"an unmapped page", 0x1000, 16},
    };
    std::vector<uintptr_t> addresses;
    for (const auto& c : cases)
        addresses.push_back(c.address);
    // Only start addresses are passed, not sizes, so the read that is longer than a block cannot
    // be answered from its block alone.
    window->ReadAhead(addresses.data(), static_cast<int32_t>(addresses.size()));
    // Makes sure a block is really held for "table"; otherwise the comparisons below could pass
    // with direct reads on both sides.
    EXPECT_NE(window->readAhead.slotOf.Find(target.At("table")), nullptr);
    for (const auto& c : cases) {
        // Both buffers start as zeros, so bytes that neither read fills compare equal. In the case
        // at the edge only 40 of the 100 bytes lie before the end of the mapping; the direct read
        // tells what count to expect, so none is written down here.
        std::vector<uint8_t> ahead(c.size, 0), direct(c.size, 0);
        const size_t got = window->ReadRemote(c.address, ahead.data(), c.size);
        EXPECT_EQ(got, process.Read(c.address, direct.data(), c.size)) << c.what;
        EXPECT_EQ(ahead, direct) << c.what;
    }
    window->ForgetReadAhead();
    EXPECT_EQ(window->readAhead.slotOf.Size(), 0u);
}

TEST_F(REMOTE_COPIER_TEST, NoCopyKeepsAnAddressOfTheTarget)
{
    const char* objects[] = {"table", "array", "form", "actuator", "graphNode", "graphElem", "handle"};
    for (const char* name : objects)
        ASSERT_NE(Resolve(target.At(name)).copy, nullptr) << name;
    // Guards the walk below, which would pass without checking anything if no origins were
    // recorded.
    ASSERT_GT(window->copyOrigins.Size(), 4u);
    // Both lists are taken after the objects were copied, so memory that the copying mapped in
    // this process counts as ours.
    const RANGES theirs = MappedRanges(target.Pid());
    const RANGES ours = MappedRanges(::getpid());
    ASSERT_FALSE(theirs.empty());
    // A failed ASSERT inside the lambda returns from the lambda only: the check of that copy ends
    // and the walk goes on with the next.
    window->copyOrigins.ForEach([&](uintptr_t copy, const MEMORY_WATCH_WINDOW::COPY_ORIGIN& origin) {
        const TYPE_DESC* type = origin.type;
        ASSERT_NE(type, nullptr);
        // The copy is read as plain words whatever its fields are, so an address left in a field
        // that no reader translated is found too.
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(copy);
        // A handle's type is no pooled type: its size is its class's.
        const int32_t size =
            type == StaticType(ST_ACCESS_STRUCT_t) ? static_cast<int32_t>(sizeof(ACCESS_STRUCT_t)) : type->objectSize;
        // A size of 0 would let the loop below pass without looking at a single word.
        ASSERT_GT(size, 0) << type->name;
        // The division drops a tail shorter than a word, which cannot hold a full address. A word
        // that lies in mappings of both processes may be a valid address here, so only one mapped
        // in the target and not in this process counts as left over.
        for (int32_t i = 0; i < size / static_cast<int32_t>(sizeof(uintptr_t)); ++i)
            EXPECT_FALSE(Inside(theirs, words[i]) && !Inside(ours, words[i]))
                << type->name << " word " << i << " holds 0x" << std::hex << words[i];
    });
}

} // namespace
