// Tests of the core registered types: float and link attachments, the opener
// of links, the mutual-ownership attachment, update records, the
// distribution merge and the exported info block.
#include "core/exports.h"
#include "core/json_reader.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "platform/open_with_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(IFloat, CompareAndSimilarity)
{
    // The similarity is 1 / (1 + difference): 3 and 1 differ by 2, which gives 1/3, and equal
    // values give 1. Compare follows another scale, where equal values give 0.5 and not 0.
    struct {
        float v;
        float w;
        float compare;
        float similarity;
    } cases[] = {
        {2.0f, 2.0f, 0.5f, 1.0f},
        {3.0f, 0.0f, 3000.0f, 0.25f},
        {3.0f, 1.0f, 0.0f, 1.0f / 3.0f},
        {0.0f, 0.0f, 0.5f, 1.0f},
    };
    MEMORY memory;
    for (const auto& c : cases) {
        IFLOAT* a = IFLOAT::Create(&memory, c.v);
        IFLOAT* b = IFLOAT::Create(&memory, c.w);
        // The tolerance grows with the expected value, about 3 for 3000. The small constant keeps
        // it above zero where 0 is expected.
        EXPECT_NEAR(a->Compare(b, 0), c.compare, c.compare * 1e-3f + 1e-6f) << c.v << " vs " << c.w;
        EXPECT_FLOAT_EQ(a->Similarity(b, 0), c.similarity) << c.v << " vs " << c.w;
    }
}

TEST(IFloat, MergeFromWeighsByLevelAndWeight)
{
    // The result is the weighted mean (v * W + w * L) / (W + L). The first row gives (1 * 1 + 5 *
    // 3) / 4 = 4 and the last (2 * 3 + 6 * 1) / 4 = 3. Without a cluster the other value weighs
    // nothing.
    struct {
        const char* name;
        float weight;   // W of this element's cluster
        int32_t level;  // L of the other's cluster, 0 = no cluster
        float v;
        float w;
        float expected;
    } cases[] = {
        {"W 1, L 3", 1.0f, 3, 1.0f, 5.0f, 4.0f},
        {"other without cluster", 1.0f, 0, 1.0f, 5.0f, 1.0f},
        {"W 3, L 1", 3.0f, 1, 2.0f, 6.0f, 3.0f},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        IFLOAT* a = IFLOAT::Create(&memory, c.v);
        IFLOAT* b = IFLOAT::Create(&memory, c.w);
        INTERFACEABLE::GetCluster(a)->weight.weight = c.weight;
        // The cluster of b is asked for only when the row gives a level, so the row with 0 leaves
        // b as Create made it.
        if (c.level > 0)
            INTERFACEABLE::GetCluster(b)->weight.level = static_cast<uint16_t>(c.level);
        a->MergeFrom(b);
        EXPECT_FLOAT_EQ(a->value, c.expected) << c.name;
    }
}

TEST(IFloat, AbsorptionMergesTheValue)
{
    MEMORY memory;
    USER* user = USER::Create(&memory);
    IFLOAT* kept = IFLOAT::Create(&memory, 1.0f);
    INTERFACEABLE::Attach(user, kept, 0);
    USER* other = USER::Create(&memory);
    IFLOAT* incoming = IFLOAT::Create(&memory, 5.0f);
    INTERFACEABLE::Attach(other, incoming, 0);
    // The level must be set before the clusters merge, because it is the weight with which the
    // incoming 5 counts.
    INTERFACEABLE::GetCluster(other)->weight.level = 3;
    // Merging the other cluster brings its float in: W 1, L 3.
    INTERFACEABLE::Attach(user, other, 0);
    // The merged cluster answers with the float that was there first. The incoming one passes its
    // value on: (1 * 1 + 5 * 3) / 4 = 4.
    EXPECT_EQ(IFLOAT::GetInterface(user), kept);
    EXPECT_FLOAT_EQ(kept->value, 4.0f);
}

TEST(User, DefaultNameHoldsTheKeyInHexadecimal)
{
    // The hexadecimal digits of the name must give the user's key. Leading zeros do not matter,
    // upper-case digits do not count, and a negative key is written as its unsigned 64-bit value,
    // so -2 ends in e after fifteen f digits.
    struct {
        const char* name;
        int64_t key;
        bool expected;
    } cases[] = {
        {"user_1a2b3c4d5e", 0x1a2b3c4d5eLL, true},
        {"1a2b3c4d5e", 0x1a2b3c4d5eLL, true},
        {"Alice", 0x1a2b3c4d5eLL, false},
        {"user_1A2B3C4D5E", 0x1a2b3c4d5eLL, false}, // lower-case hexadecimal only
        {"user_00001a2b", 0x1a2bLL, true},
        // As default names are written: "TavUser_%llx", a negative key too.
        {"TavUser_fffffffffffffffe", -2LL, true},
        {"TavUser_ab", 0xabLL, true},
        {"", 0x1a2bLL, false},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        // A row without a name passes null instead. If no concept comes back, the user stays
        // without one, and the expected answer is still false.
        CONCEPT* node = memory.CreateConcept(nullptr, c.name[0] ? c.name : nullptr, 0, 1.0f);
        USER* user = USER::Create(&memory);
        ASSERT_NE(user, nullptr);
        user->key = c.key;
        if (node)
            INTERFACEABLE::Attach(node, user, 0);
        EXPECT_EQ(USER::HasDefaultName(user), c.expected) << "\"" << c.name << "\"";
    }
    EXPECT_FALSE(USER::HasDefaultName(nullptr));
}

TEST(ILink, DumpFieldsAreWrittenAndReadBack)
{
    MEMORY memory;
    ILINK* links = ILINK::Create(&memory);
    ASSERT_NE(links, nullptr);
    LINK_RECORD* first = links->AddLink();
    first->text.Assign("https://example.org/a", -1);
    first->flags = 4;
    LINK_RECORD* second = links->AddLink();
    second->text.Assign("C:\\notes \"today\".txt", -1);
    EXPECT_EQ(second->flags, 0);

    char buffer[256];
    int32_t n = links->WriteDumpFields(buffer, sizeof(buffer));
    ASSERT_GT(n, 0);
    // Backslashes and quotes are escaped, and every entry, the last one too, is followed by a
    // comma. The reader therefore has to accept a comma before the closing bracket, as the read
    // below shows.
    EXPECT_STREQ(buffer, "D:[{v:\"https://example.org/a\",f:4},{v:\"C:\\\\notes \\\"today\\\".txt\",f:0},]");
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(buffer)));
    // Too small a buffer is refused, not cut.
    char small[16];
    EXPECT_EQ(links->WriteDumpFields(small, sizeof(small)), -1);

    // The writer gives only the fields of a record, so braces are put around them to form an
    // object the parser accepts as a root.
    std::string record = std::string("{") + buffer + "}";
    std::vector<char> text(record.begin(), record.end());
    text.push_back(0);
    JSON_PARSER parser(text.data());
    JSON_NODE root{};
    ASSERT_EQ(parser.ParseRoot(&root), 1);
    INTERFACEABLE* read = StaticType(ST_ILINK)->dumpReadHook(&memory, &root);
    ASSERT_NE(read, nullptr);
    ILINK* back = static_cast<ILINK*>(read);
    ASSERT_EQ(back->links.count, 2);
    EXPECT_STREQ(back->links[0]->text.c_str(), "https://example.org/a");
    // The flags come back with one more bit, which marks the link as read from a dump. A
    // comparison with the flags that were written must allow for it.
    EXPECT_EQ(back->links[0]->flags, 4 | kLinkReadFromDump);
    EXPECT_STREQ(back->links[1]->text.c_str(), "C:\\notes \"today\".txt");
    EXPECT_EQ(back->links[1]->flags, kLinkReadFromDump);

    // A flags word no 32-bit integer holds, as a damaged dump may give, sets none.
    char edited[] = "{D:[{v:\"a\",f:1e10},{v:\"b\",f:-3e9},{v:\"c\",f:2.0},]}";
    JSON_PARSER editedParser(edited);
    JSON_NODE editedRoot{};
    ASSERT_EQ(editedParser.ParseRoot(&editedRoot), 1);
    ILINK* far = static_cast<ILINK*>(StaticType(ST_ILINK)->dumpReadHook(&memory, &editedRoot));
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(far->links.count, 3);
    // 1e10 and -3e9 lie outside the range of a 32-bit integer, so only the mark for a link read
    // from a dump remains.
    EXPECT_EQ(far->links[0]->flags, kLinkReadFromDump);
    EXPECT_EQ(far->links[1]->flags, kLinkReadFromDump);
    // 2.0 is written with a fraction part but is a whole number in range, so it is taken as 2.
    EXPECT_EQ(far->links[2]->flags, 2 | kLinkReadFromDump);
}

// The starter receives only the argument list and has nowhere to keep a result, so it leaves the
// arguments in this global for the test to read.
std::vector<std::string> g_started;
bool RecordStart(const char* const* argv)
{
    // The former call's arguments are dropped first, so the list holds just one command. The
    // argument list ends with a null pointer, and the answer true stands for a started program
    // although nothing is run.
    g_started.clear();
    for (const char* const* a = argv; *a; ++a)
        g_started.push_back(*a);
    return true;
}

TEST(ILink, OpenLinkStartsTheOpenerOnlyForAddressesAndFiles)
{
    char path[] = "/tmp/brevanta_link_XXXXXX";
    // mkstemp replaces the X characters in the array and creates the file, so path names a file
    // that exists. Only the name is needed, and the descriptor is closed at once.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The starter is shared by the whole process. It is replaced so that no opener really runs,
    // and the previous one is put back after the cases.
    platform::PROCESS_STARTER previous = platform::SetProcessStarter(RecordStart);
    // The scheme is recognised in either case, and any other text must be the path of an existing
    // file. The address with blanks and a semicolon arrives unchanged as one argument.
    struct {
        const char* text;
        bool started;
        const char* argument;
    } cases[] = {
        {"http://example.org", true, "http://example.org"},
        {"HTTPS://example.org/x?a=1;rm -rf ~", true, "HTTPS://example.org/x?a=1;rm -rf ~"},
        {path, true, path},
        {"/no/such/file.txt", false, nullptr},
        {"xhttp://example.org", false, nullptr}, // http later than the first character: a path
        {"", false, nullptr},
        {"$(reboot)", false, nullptr},
    };
    for (const auto& c : cases) {
        LINK_RECORD link;
        link.text.Assign(c.text, -1);
        // Clearing here as well is needed for the rows that start nothing, since RecordStart is
        // then not called and old arguments would remain.
        g_started.clear();
        EXPECT_EQ(OpenLink(&link), c.started) << c.text;
        if (c.started) {
            ASSERT_EQ(g_started.size(), 2u) << c.text;
            EXPECT_EQ(g_started[0], "xdg-open") << c.text;
            EXPECT_EQ(g_started[1], c.argument) << c.text;
        } else {
            EXPECT_TRUE(g_started.empty()) << c.text;
        }
    }
    EXPECT_FALSE(OpenLink(nullptr));
    platform::SetProcessStarter(previous);
    std::remove(path);
}

TEST(GarbageCollector, OwnerDestroysItsPartners)
{
    MEMORY memory;
    // Each pair is written down on both sides. A positive number in a link says that the holder
    // owns the partner, a negative one that the partner owns the holder.
    IGARBAGE_COLLECTOR* owner = IGARBAGE_COLLECTOR::Create(&memory);
    IGARBAGE_COLLECTOR* owned = IGARBAGE_COLLECTOR::Create(&memory);
    IGARBAGE_COLLECTOR* backOwner = IGARBAGE_COLLECTOR::Create(&memory);
    ASSERT_NE(backOwner, nullptr);
    *owner->links.Push() = {1, owned};
    *owned->links.Push() = {-1, owner};
    // owner is owned by backOwner: a back link only unties the pair.
    *owner->links.Push() = {-1, backOwner};
    *backOwner->links.Push() = {2, owner};
    // The live count belongs to the type, so the test compares a difference and not an absolute
    // number. Two attachments go, the owner and the one it owns.
    int32_t live = StaticType(ST_IGARBAGE_COLLECTOR)->GetPoolCounts().live;
    INTERFACEABLE::Destroy(owner);
    EXPECT_EQ(ElementIdOf(owned), kDestroyedMark) << "the owned partner goes with its owner";
    // The owner above survives, but its link to the destroyed element has to go, or it would be
    // left with a dangling pointer.
    EXPECT_EQ(backOwner->links.count, 0) << "the owner's owner no longer lists it";
    EXPECT_NE(backOwner->id, kDestroyedMark);
    EXPECT_EQ(StaticType(ST_IGARBAGE_COLLECTOR)->GetPoolCounts().live, live - 2);
}

TEST(UpdateRecords, DefaultRecordUntilTheMemoryHasOne)
{
    MEMORY memory;
    USER* early = USER::Create(&memory);
    // A memory without any update record still gives its elements one: a shared default. The
    // element's field is then set while the memory's own field stays null.
    MEMORY_UPDATE* fallback = early->currentUpdate;
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(memory.currentUpdate, nullptr);

    MEMORY_UPDATE* first = MEMORY_UPDATE::Create(&memory);
    ASSERT_NE(first, nullptr);
    // A new record has a slot but no identifier yet, and its time is set. A time of 0 has a
    // meaning of its own, as used further down.
    EXPECT_EQ(first->slot, 0);
    EXPECT_EQ(first->id, -1);
    EXPECT_NE(first->time, 0);
    USER* later = USER::Create(&memory);
    MEMORY_UPDATE* current = later->currentUpdate;
    EXPECT_NE(current, fallback);
    EXPECT_EQ(current, memory.currentUpdate);
    EXPECT_EQ(USER::Create(&memory)->currentUpdate, current) << "one current record";

    // A time of 0 marks the record as finished. Nothing happens at this moment; the next element
    // created finds it finished and gets a new record.
    current->time = 0; // a finished record is replaced at the next request
    USER* next = USER::Create(&memory);
    EXPECT_NE(next->currentUpdate, current);
    EXPECT_NE(next->currentUpdate->time, 0);

    // Created records carry the identifier -1 and cannot be found by number. Only the entry in the
    // index makes 7 findable, and an unknown number gives null.
    memory.GetTableFor(StaticType(ST_MEMORY_UPDATE))->GetIdIndex()->Insert(first, &first->id, 7);
    EXPECT_EQ(FindUpdateRecord(&memory, 7), first);
    EXPECT_EQ(FindUpdateRecord(&memory, 8), nullptr);
}

// A memory whose user entity holds a USER and, when asked, a concept.
struct USER_ENTITY {
    // The memory comes first because the user below is created in it, and because members are
    // destroyed in reverse order.
    MEMORY memory;
    USER* user = USER::Create(&memory);
    CONCEPT* userNode = nullptr;

    explicit USER_ENTITY(bool withConcept, bool attached)
    {
        user->key = 0x4242;
        if (withConcept) {
            userNode = memory.AllocConcept(1);
            INTERFACEABLE::Attach(user, userNode, 1);
        }
        if (attached) {
            // The key must equal the user's key and be set before the call, so that the memory's
            // user handle is bound to this user.
            memory.clientIdentity.userKey = 0x4242;
            memory.AttachCurrentUser();
        }
    }
};

TEST(UpdateRecords, ResolveUser)
{
    // A made-up address that is only compared and never followed. It stands for a user that a
    // record already has.
    INTERFACEABLE* const kOther = reinterpret_cast<INTERFACEABLE*>(uintptr_t{0x1000});
    struct {
        const char* name;
        bool withMemory;
        bool withConcept;
        bool attached;      // the memory's user handle is bound to the user
        bool userAlreadySet;
        bool resolved;
    } cases[] = {
        {"user and concept", true, true, true, false, true},
        {"user without concept keeps the concept id", true, false, true, false, true},
        {"handle not bound", true, true, false, false, false},
        {"no memory", false, true, true, false, false},
        {"a user already set is kept", true, true, true, true, false},
    };
    for (const auto& c : cases) {
        USER_ENTITY e(c.withConcept, c.attached);
        MEMORY_UPDATE record(&e.memory, c.userAlreadySet ? kOther : nullptr);
        // An arbitrary value that shows whether the field was touched. It must survive whenever no
        // user is resolved, and also when the user has no concept.
        record.userConcept = 77;
        // The record itself is returned whether or not a user was found. The flag checked below is
        // what tells the two outcomes apart.
        EXPECT_EQ(MEMORY_UPDATE::ResolveUser(c.withMemory ? &e.memory : nullptr, &record), &record) << c.name;
        EXPECT_EQ(record.user, c.resolved ? e.user : (c.userAlreadySet ? kOther : nullptr)) << c.name;
        EXPECT_EQ(record.userConcept, c.resolved && c.withConcept ? e.userNode->id : 77) << c.name;
        EXPECT_EQ((record.flags & kUpdateUserResolved) != 0, c.resolved) << c.name;
        record.user = nullptr; // the destructor of a record never touches its user
    }
    EXPECT_EQ(MEMORY_UPDATE::ResolveUser(nullptr, nullptr), nullptr);
}

TEST(UpdateRecords, TheMemorysRecordNamesItsUser)
{
    USER_ENTITY e(true, true);
    // With a record made first, the concept below gets the memory's own current record, which can
    // name a user, and not the shared default.
    MEMORY_UPDATE::Create(&e.memory);
    CONCEPT* made = e.memory.AllocConcept(1);
    ASSERT_NE(made->currentUpdate, nullptr);
    EXPECT_EQ(made->currentUpdate, e.memory.currentUpdate);
    EXPECT_EQ(made->currentUpdate->user, e.user);
    EXPECT_EQ(made->currentUpdate->userConcept, e.userNode->id);

    // The process-wide default record never takes a user.
    MEMORY bare;
    // This memory has no record, so the concept gets the process-wide one. A user stored there
    // would show up for elements of other memories too.
    CONCEPT* early = bare.AllocConcept(1);
    EXPECT_EQ(early->currentUpdate->user, nullptr);
    EXPECT_FALSE(early->currentUpdate->flags & kUpdateUserResolved);
}

TEST(Doubloon, NeverWrittenNeverPinning)
{
    MEMORY memory;
    {
        // The marker is built on the stack and not taken from the type's cells, so these checks
        // hold whatever size the cells have.
        DOUBLOON_t marker(&memory);
        EXPECT_EQ(marker.GetType(), StaticType(ST_DOUBLOON_t));
        EXPECT_STREQ(StaticTypeName(ST_DOUBLOON_t), "DOUBLOON_t");
        EXPECT_EQ(marker.IsWrittenWithCluster(), 0) << "a duplicate marker never reaches the dump";
        EXPECT_EQ(marker.PinsCluster(), 0);
        EXPECT_EQ(marker.handle.owner, &memory) << "the handle has the marker's owner";
        EXPECT_EQ(marker.handle.cacheKind, ACCESS_STRUCT_t::CACHE_NOTHING);
        EXPECT_EQ(marker.handle.nameId, 0u);
    }
    // Made in a memory only when the type's cells can hold it.
    TYPE_DESC* desc = StaticType(ST_DOUBLOON_t);
    DOUBLOON_t* made = DOUBLOON_t::Create(&memory);
    // The registered cell size decides whether an object can be made at all. Where the cells are
    // smaller than the class, Create must answer null, because constructing there would write past
    // the cell.
    if (desc->objectSize >= static_cast<int32_t>(sizeof(DOUBLOON_t))) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->handle.owner, &memory);
        INTERFACEABLE::Destroy(made);
    } else {
        EXPECT_EQ(made, nullptr) << "cells of " << desc->objectSize << " bytes cannot hold " << sizeof(DOUBLOON_t);
    }
}

TEST(UpdateRecords, DestroyedElementLeavesTheRecordsList)
{
    MEMORY memory;
    MEMORY_UPDATE::Create(&memory);
    USER* user = USER::Create(&memory);
    MEMORY_UPDATE* record = user->currentUpdate;
    record->elementList = new DYN_ARRAY<INTERFACEABLE*>();
    // Both users are created while the same record is current, so they belong on the same list.
    USER* other = USER::Create(&memory);
    *record->elementList->Push() = user;
    *record->elementList->Push() = other;
    INTERFACEABLE::Destroy(user);
    // Destruction finds the list through the element's own update record and takes only that
    // element out. Otherwise the list would keep a pointer to a destroyed user.
    ASSERT_EQ(record->elementList->count, 1);
    EXPECT_EQ((*record->elementList)[0], other);
}

// Elements hold their memory and update record as compact addresses: each
// reads back the memory it was made in and the record that was current then,
// for memories made side by side, before any record, while one is open and
// after it ended.
TEST(UpdateRecords, ElementsReadBackTheirMemoryAndRecord)
{
    // What was true when the element was made, kept as ordinary pointers so that the compact
    // fields can be checked against them later.
    struct MADE {
        INTERFACEABLE* element;
        vMEMORY* memory;
        MEMORY_UPDATE* update;
    };
    // The memories are held by pointer, so their addresses stay the same when the vector grows.
    // Elements refer to those addresses.
    std::vector<std::unique_ptr<MEMORY>> memories;
    for (int i = 0; i < 3; ++i)
        memories.push_back(std::make_unique<MEMORY>());
    MEMORY_UPDATE* const fallback = GetCurrentUpdate(nullptr);
    std::vector<MADE> made;
    std::vector<MEMORY_UPDATE*> seen;
    // Round 0 creates elements before any record, round 1 while one is open, and round 2 after it
    // was ended by a time of 0. With three memories and six elements each time, 54 elements are
    // checked.
    for (int round = 0; round < 3; ++round) {
        for (auto& memory : memories) {
            if (round == 1)
                ASSERT_NE(MEMORY_UPDATE::Create(memory.get()), nullptr); // records begin
            if (round == 2)
                memory->currentUpdate->time = 0; // the open record ends
            CONCEPT* s = CONCEPT::Create(memory.get());
            CONCEPT* l = CONCEPT::Create(memory.get());
            CONCEPT* t = CONCEPT::Create(memory.get());
            ASSERT_TRUE(s && l && t);
            RELATION* relation = CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0);
            ASSERT_NE(relation, nullptr);
            INTERFACEABLE* elements[] = {USER::Create(memory.get()), IFLOAT::Create(memory.get(), 2.0f), s, l, t,
                                         relation};
            // The current record is read after the elements are made, because in round 2 it is
            // their creation that replaces the finished one.
            MEMORY_UPDATE* const expected = round == 0 ? fallback : memory->currentUpdate;
            ASSERT_NE(expected, nullptr);
            if (round > 0) {
                // Rounds 1 and 2 each bring a new record per memory, so six different ones are
                // collected. The shared default of round 0 is not among them.
                EXPECT_EQ(std::count(seen.begin(), seen.end(), expected), 0) << "a record of its own";
                seen.push_back(expected);
            }
            for (INTERFACEABLE* element : elements) {
                ASSERT_NE(element, nullptr);
                made.push_back({element, memory.get(), expected});
            }
        }
    }
    // The check waits until everything has been created, so it also shows that later memories and
    // records do not disturb what earlier elements hold.
    for (size_t i = 0; i < made.size(); ++i) {
        const MADE& m = made[i];
        EXPECT_EQ(static_cast<vMEMORY*>(m.element->owner), m.memory) << "element " << i;
        EXPECT_EQ(m.element->owner->GetMemorySelf(), m.memory) << "element " << i;
        EXPECT_EQ(static_cast<MEMORY_UPDATE*>(m.element->currentUpdate), m.update) << "element " << i;
    }
    // A record given later reads back too, and so does none.
    INTERFACEABLE* element = made.back().element;
    element->currentUpdate = seen.front();
    EXPECT_EQ(element->currentUpdate, seen.front());
    element->currentUpdate = nullptr;
    EXPECT_EQ(element->currentUpdate, nullptr);
    EXPECT_FALSE(element->currentUpdate);
    // The original record is put back, so the element goes into the teardown of its memory as it
    // was made.
    element->currentUpdate = made.back().update;
}

// A field counts as unset by its exact bit pattern. memcpy places these bits in a float without
// converting the number.
float Unset()
{
    float f;
    uint32_t bits = kUnsetFieldPattern;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

TEST(MergeDistribution, CombinesSetFields)
{
    float unset = Unset();
    // Mean and deviation are both averaged with the counts as weights: (0 * 3 + 4 * 1) / 4 = 1.
    // The distance between the means does not enter, so 1 and 3 with deviation 0 still give
    // deviation 0. An unset side is ignored, and two zero counts leave the value as it was.
    struct {
        const char* name;
        DISTRIBUTION value;
        DISTRIBUTION other;
        float ownCount;
        float otherCount;
        float mean;
        float deviation;
    } cases[] = {
        {"two points", {1, 0}, {3, 0}, 1, 1, 2, 0},
        {"weighted", {0, 2}, {4, 2}, 3, 1, 1, 2},
        {"own mean unset", {unset, 1}, {5, 1}, 1, 1, 5, 1},
        {"zero counts change nothing", {1, 1}, {3, 3}, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        DISTRIBUTION v = c.value;
        MergeDistribution(&v, &c.other, c.ownCount, c.otherCount);
        EXPECT_FLOAT_EQ(v.mean, c.mean) << c.name;
        EXPECT_FLOAT_EQ(v.deviation, c.deviation) << c.name;
    }
    DISTRIBUTION both = {unset, unset};
    DISTRIBUTION none = {unset, unset};
    MergeDistribution(&both, &none, 1, 1);
    uint32_t bits;
    // The bits are compared and not the floats, since only the exact pattern says that a field is
    // unset.
    std::memcpy(&bits, &both.mean, sizeof(bits));
    EXPECT_EQ(bits, kUnsetFieldPattern) << "a field unset on both sides stays unset";
}

TEST(MemProcInfo, PointsAtTheRegistryAndIsExported)
{
    // The block holds its addresses as integers, so the pointers are converted before they are
    // compared.
    EXPECT_EQ(MemProcInfo.typeList, reinterpret_cast<uintptr_t>(GetTypeList()));
    EXPECT_EQ(MemProcInfo.memories, reinterpret_cast<uintptr_t>(GetMemoriesList()));
    EXPECT_STREQ(reinterpret_cast<const char*>(MemProcInfo.pluginName), "MemoryGUI.dll");
    bool found = false;
    // The registrations form a linked list. The entry must match in name and address, since a
    // matching name alone could belong to another object.
    for (const EXPORT_REGISTRATION* e = FirstExportRegistration(); e; e = e->next)
        if (std::strcmp(e->name, "MemProcInfo") == 0 && e->address == reinterpret_cast<uintptr_t>(&MemProcInfo))
            found = true;
    EXPECT_TRUE(found);
}

} // namespace

namespace {

TEST(OpenWithDesktop, StarterReportsWhetherTheProgramStarted)
{
    const char* present[] = {"true", nullptr};
    // The list starts with the program name and ends with a null pointer. The command true does
    // nothing and exits, so the test has nothing to clean up.
    EXPECT_TRUE(platform::StartDetachedProcess(present));
    const char* missing[] = {"brevanta-no-such-program", nullptr};
    // A program that cannot be found must be reported as false, so the answer cannot merely mean
    // that a child process was made.
    EXPECT_FALSE(platform::StartDetachedProcess(missing));
    const char* empty[] = {nullptr};
    // A list without even a program name is refused instead of being read past its null pointer.
    EXPECT_FALSE(platform::StartDetachedProcess(empty));
    EXPECT_FALSE(platform::PathExists(""));
    EXPECT_FALSE(platform::PathExists(nullptr));
    EXPECT_TRUE(platform::PathExists("/"));
}

} // namespace

namespace {

TEST(IFloat, DumpField)
{
    MEMORY memory;
    IFLOAT* value = IFLOAT::Create(&memory, 2.5f);
    char buffer[64];
    // The six characters include the closing comma, which lets further fields follow directly. The
    // terminating zero is not counted.
    EXPECT_EQ(value->WriteDumpFields(buffer, sizeof(buffer)), 6);
    EXPECT_STREQ(buffer, "v:2.5,");
    char small[4];
    // Four bytes cannot hold the six characters and the zero, so the call answers -1 rather than
    // give a cut number that would read back as another value.
    EXPECT_EQ(value->WriteDumpFields(small, sizeof(small)), -1);
}

} // namespace
