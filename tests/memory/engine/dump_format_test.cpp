// Memory dump format: the file frame, escaped texts, update and cluster
// records, the incremental filter and id shift, the reader's dispatch of
// sections, and whole round trips.
#include "dump_test_support.h"

#include "core/compact_address.h"
#include "core/json_reader.h"
#include "core/pool_chunk_heap.h"
#include "core/short_text_pool.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/relation_dump.h"
#include "memory/model/core_types.h"
#include "platform/sanitizer_build.h"
#include "platform/thread.h"

#include <cstring>
#include <vector>

namespace {

const std::string kEmptyDump = "{Cfg:[],\nMemU:[],\nSni:[],\nCon:[],\nRel:[],\nClu:[],\n}";

CONCEPT* Named(MEMORY* memory, const char* name)
{
    return memory->FindConceptByName(name);
}

} // namespace

TEST(DumpFormat, EmptyMemoryWritesTheSixSectionHeadsOnly)
{
    MEMORY memory;
    EXPECT_EQ(DumpToString(&memory), kEmptyDump);

    // Read back, it adds nothing.
    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, kEmptyDump.data(), kEmptyDump.size(), GetProcessDumpConfig()), 1);
    EXPECT_EQ(DumpToString(&loaded), kEmptyDump);
}

TEST(DumpFormat, WriteFailuresAreReported)
{
    MEMORY memory;
    for (int i = 0; i < 2000; ++i)
        MakeConcept(&memory, "a name long enough to fill the stream buffer of a full device");
    // Every write to /dev/full fails with "no space left on device".
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(WriteDumpToFile(&memory, full, GetProcessDumpConfig()), 0);
    std::fclose(full);
    full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_NE(MemoryWriteDump(&memory, full, GetProcessDumpConfig()), 0) << "MemoryWriteDump closes the file";
    EXPECT_NE(MemoryWriteDump(&memory, nullptr, GetProcessDumpConfig()), 0) << "no file: nothing written";

    std::FILE* sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(MemoryWriteDump(&memory, sink, GetProcessDumpConfig()), 0);
}

TEST(DumpFormat, TextsAreEscapedSoThatTheFileKeepsItsShape)
{
    struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "N:\"plain\","},
        {"say \"hi\"", "N:\"say \\\"hi\\\"\","},
        {"C:\\dir\\", "N:\"C:\\\\dir\\\\\","},
        {"two\nlines\r\n", "N:\"two\\nlines\\r\\n\","},
        {"\",I:99,D:[]},{", "N:\"\\\",I:99,D:[]},{\","},
        {"caf\xE9 'x'", "N:\"caf\xE9 'x'\","},
        {"", "N:\"\","},
    };
    for (const auto& c : cases) {
        char buffer[128];
        ASSERT_LT(DumpStringRoom("N", c.text), static_cast<int32_t>(sizeof buffer));
        int32_t n = DumpWriteString(buffer, "N", c.text, 0);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.written) << "text: " << c.text;
    }
    char buffer[16];
    EXPECT_EQ(DumpWriteString(buffer, "N", "", 1), 0) << "skip writes nothing for an empty text";
    EXPECT_EQ(DumpWriteString(buffer, "N", nullptr, 1), 0) << "skip writes nothing for a null text";
}

TEST(DumpFormat, NamesWithQuotesBackslashesAndLineBreaksSurviveSaveAndLoad)
{
    const char* names[] = {
        "quote\"inside", "back\\slash", "ends with backslash\\", "line\nbreak", "cr\rlf\r\n",
        "\",I:7,D:[{T:1}]},\n{N:\"forged", "\\\"", "caf\xE9",
    };
    MEMORY memory;
    for (const char* name : names)
        MakeConcept(&memory, name);
    std::string text = DumpToString(&memory);

    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, text.data(), text.size(), GetProcessDumpConfig()), 1) << text;
    for (const char* name : names) {
        CONCEPT* c = Named(&loaded, name);
        ASSERT_NE(c, nullptr) << "lost: " << name;
        EXPECT_STREQ(INTERFACEABLE::GetName(c), name);
    }
    EXPECT_EQ(loaded.GetTableFor(StaticType(ST_CLUSTER))->elements.count, static_cast<int32_t>(std::size(names)))
        << "no record was forged by a name";
    EXPECT_EQ(DumpToString(&loaded), text);
}

TEST(DumpFormat, FilesWrittenWithoutEscapesStayReadable)
{
    // Before texts were escaped, a line break was written raw inside the quotes.
    const std::string old = "{Cfg:[],\nMemU:[{u:0,i:0,t:5,T:\"first\nsecond\"},\n],\nSni:[],\nCon:[{I:0},\n],\n"
                            "Rel:[],\nClu:[{N:\"caf\xE9 au lait\",I:0,D:[{T:\"Vq=9>\",I:0}]},\n],\n}";
    MEMORY memory;
    ASSERT_EQ(ParseDumpText(&memory, old.data(), old.size(), GetProcessDumpConfig()), 1);
    EXPECT_NE(Named(&memory, "caf\xE9 au lait"), nullptr);
    MEMORY_UPDATE* update = FindUpdateRecord(&memory, 0);
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->text.c_str(), "first\nsecond");
    EXPECT_EQ(update->time, 5);
}

TEST(DumpFormat, UpdateRecordsWriteIntegersAsDecimalOrBase91)
{
    struct {
        int32_t id;
        int32_t time;
        const char* text;
        std::string expected;
    } cases[] = {
        {0, 0, "", "{u:0,i:0,t:0,T:\"\"}"},
        {99999, 12, "a", "{u:0,i:99999,t:12,T:\"a\"}"},
        {100000, -1, "x\"y", "{u:0,i:\".(u\",t:\"" + Base91Text(~uint64_t{0}) + "\",T:\"x\\\"y\"}"},
        {-1, 1700000000, "", "{u:0,i:\"" + Base91Text(~uint64_t{0}) + "\",t:\"" + Base91Text(1700000000) + "\",T:\"\"}"},
    };
    MEMORY memory;
    for (const auto& c : cases) {
        MEMORY_UPDATE* update = MEMORY_UPDATE::Create(&memory);
        ASSERT_NE(update, nullptr);
        update->id = c.id;
        update->time = c.time;
        update->text.Assign(c.text, -1);
        DUMP_RECORD record;
        EXPECT_EQ(FormatDumpUpdate(update, &record), 1);
        EXPECT_EQ(std::string(record.c_str(), static_cast<size_t>(record.length)), c.expected) << "id " << c.id;
    }
    EXPECT_EQ(Base91Text(~uint64_t{0}).size(), 10u) << "-1 is a 10-character code";
    EXPECT_EQ(Base91Text(0xFFFFFFFFull).size(), 5u);
}

TEST(DumpFormat, UpdateRecordsRoundTrip)
{
    const std::string text = "{Cfg:[],\nMemU:[{u:3,i:4,t:\"" + Base91Text(1700000000) +
                             "\",T:\"session\"},\n{u:0,t:9,T:\"\"},\n],\nSni:[],\nCon:[{I:3},\n],\nRel:[],\nClu:[],\n}";
    MEMORY memory;
    ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    MEMORY_UPDATE* update = FindUpdateRecord(&memory, 4);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->time, 1700000000);
    EXPECT_STREQ(update->text.c_str(), "session");
    EXPECT_EQ(update->userConcept, 3);
    ASSERT_NE(update->user, nullptr) << "the user concept id is resolved";
    EXPECT_EQ(update->user->id, 3);
    // The record without "i" is not registered; the session's own record is.
    TYPE_TABLE* updates = memory.GetTableFor(StaticType(ST_MEMORY_UPDATE));
    int32_t unregistered = 0;
    for (void* element : updates->elements)
        unregistered += static_cast<MEMORY_UPDATE*>(element)->id == -1;
    EXPECT_EQ(unregistered, 1);
    ASSERT_NE(memory.currentUpdate, nullptr);
    EXPECT_GE(memory.currentUpdate->id, 0);
}

TEST(DumpFormat, ClusterRecords)
{
    MEMORY memory;
    CONCEPT* bare = CONCEPT::Create(&memory);
    memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(bare, &bare->id, -1);
    INTERFACEABLE::CLUSTER* unnamed = INTERFACEABLE::GetCluster(bare);
    CONCEPT* named = MakeConcept(&memory, "named");
    CONCEPT* heavy = MakeConcept(&memory, "heavy");
    WEIGHT_RECORD w;
    w.level = 1;
    w.weight = 2.0f;
    INTERFACEABLE::SetWeightRecord(heavy, w);

    DUMP_RECORD record;
    EXPECT_EQ(FormatDumpCluster(unnamed, &record), 0) << "one member and no name: bare";
    EXPECT_EQ(record.length, 0);

    ASSERT_EQ(FormatDumpCluster(named->cluster, &record), 1);
    std::string text(record.c_str(), static_cast<size_t>(record.length));
    EXPECT_EQ(text.find("m:"), std::string::npos) << "default weight writes no m: " << text;
    EXPECT_EQ(text.rfind("{N:\"named\",I:", 0), 0u) << text;
    EXPECT_NE(text.find("D:[{T:\"" + Base91Text(Crc32("CONCEPT")) + "\",I:" + std::to_string(named->id)),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 3), "}]}") << text;

    ASSERT_EQ(FormatDumpCluster(heavy->cluster, &record), 1);
    text.assign(record.c_str(), static_cast<size_t>(record.length));
    uint64_t bits;
    std::memcpy(&bits, static_cast<const void*>(&w), sizeof bits);
    EXPECT_NE(text.find(",m:\"" + Base91Text(bits) + "\","), std::string::npos) << text;
    EXPECT_EQ(Base91Text(bits).size(), 10u);
}

TEST(DumpFormat, SkippedLastMemberLeavesATrailingCommaThatReadsBack)
{
    MEMORY memory;
    CONCEPT* face = MakeConcept(&memory, "with handle");
    // A handle bound by attachment has a type without id: never written.
    ACCESS_STRUCT_t* handle = memory.lockHolderAccess;
    ASSERT_NE(handle, nullptr);
    INTERFACEABLE::CLUSTER::Add(face->cluster, reinterpret_cast<INTERFACEABLE*>(handle));
    DUMP_RECORD record;
    ASSERT_EQ(FormatDumpCluster(face->cluster, &record), 1);
    std::string text(record.c_str(), static_cast<size_t>(record.length));
    EXPECT_EQ(text.substr(text.size() - 4), "},]}") << text;
    INTERFACEABLE::CLUSTER::Remove(face->cluster, reinterpret_cast<INTERFACEABLE*>(handle), 0, 0);

    std::string dump = DumpToString(&memory);
    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, dump.data(), dump.size(), GetProcessDumpConfig()), 1);
    EXPECT_NE(Named(&loaded, "with handle"), nullptr);
}

namespace {

std::vector<std::string> g_foreignKeys;

void NoteForeignSection(MEMORY* memory, const JSON_NODE* section, DUMP_CONFIG* config)
{
    (void)memory;
    (void)config;
    g_foreignKeys.emplace_back(section->key ? section->key : "?");
}

} // namespace

TEST(DumpFormat, UnknownSectionsGoToTheForeignCallbackExceptTheTwoSkippedOnes)
{
    std::string text = "{Cfg:[],\nExtra:[{a:1}],\nSkipA:[],\nSkipB:{x:2},\nCon:[{I:0},\n],\nLater:7,\nRel:[],\nClu:[],\n}";
    DUMP_CONFIG config;
    config.foreignSection = NoteForeignSection;
    g_foreignKeys.clear();

    JSON_DOC doc(text.data(), text.size());
    ASSERT_EQ(doc.Parse(), 1);
    // Two sections take the ids that are passed over without a call.
    JSON_CHILDREN sections = JSON_NODE::GetChildren(&doc.root);
    ASSERT_EQ(sections.count, 8);
    const_cast<JSON_NODE*>(sections.first + 2)->keyId = 0x88E1C92D;
    const_cast<JSON_NODE*>(sections.first + 3)->keyId = 0x6044F9D7;

    MEMORY memory;
    ASSERT_EQ(ReadDumpDocument(&memory, &doc, &config), 1);
    EXPECT_EQ(g_foreignKeys, (std::vector<std::string>{"Extra", "Later"}));
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count, 1) << "known sections still read";

    // Without a callback, unknown sections are simply passed over.
    MEMORY plain;
    EXPECT_EQ(ParseDumpText(&plain, text.data(), text.size(), GetProcessDumpConfig()), 1);
}

TEST(DumpFormat, UnknownAttachmentTypesAreSkipped)
{
    const std::string text = "{Cfg:[],\nMemU:[],\nSni:[],\nCon:[{I:0},\n],\nRel:[],\nClu:[{N:\"kept\",I:0,D:["
                             "{T:\"zzzzz\",I:0},{T:7},{I:0},5,{T:\"Vq=9>\",I:0}]},\n],\n}";
    MEMORY memory;
    ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    CONCEPT* c = Named(&memory, "kept");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cluster->members.count, 1);
}

TEST(DumpFormat, InvalidTextsAreRefusedAndLeaveTheMemoryUnchanged)
{
    struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut", "{Cfg:[],\nCon:[{I:0},\n"},
        {"whole records, then cut", "{Con:[{I:0},{I:1}],\nRel:[{I:0,S:0,L:1,T:0}],\nClu:[{I:0}"},
        {"array root", "[1,2]"},
        {"unclosed text", "{Con:[{I:\"abc}]}"},
        {"garbage", "\x01\x02\xFF not json"},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        EXPECT_EQ(ParseDumpText(&memory, c.text.data(), c.text.size(), GetProcessDumpConfig()), 0) << c.name;
        EXPECT_EQ(DumpToString(&memory), kEmptyDump) << c.name;
    }
}

TEST(DumpFormat, HostileNumbersDoNotBreakTheReader)
{
    const std::string text = "{Cfg:[{t:1e300,p:-1e300}],\n"
                             "MemU:[{u:1e300,i:-1e300,t:-1e300,T:5}],\n"
                             "Con:[{I:1e300,F:-1e99,D:1e20},\n"
                             "{I:\"\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\"}],\n"
                             "Rel:[{I:1e300,S:0,L:0,T:0,f:1e300,t:1e300,m:-1e300}],\n"
                             "Clu:[{I:1e300,m:1e300,D:[{T:1e300}]}],\n}";
    MEMORY memory;
    EXPECT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    std::string written = DumpToString(&memory);
    MEMORY again;
    EXPECT_EQ(ParseDumpText(&again, written.data(), written.size(), GetProcessDumpConfig()), 1) << written;
}

TEST(DumpFormat, IncrementalConfigurationFiltersTypesAndIds)
{
    MEMORY memory;
    CONCEPT* a = MakeConcept(&memory, "a");
    CONCEPT* b = MakeConcept(&memory, "b");
    CONCEPT* c = MakeConcept(&memory, "c");
    MakeRelation(&memory, a, b, c);
    DUMP_CONFIG config;
    *config.entries.Push() = {StaticType(ST_CONCEPT), a->id};
    std::string text = DumpToString(&memory, &config);
    const std::string head = "{Cfg:[{t:" + std::to_string(static_cast<int32_t>(Crc32("CONCEPT"))) + ",p:" +
                             std::to_string(a->id) + "}\n],\n";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_EQ(text.find("{I:" + std::to_string(a->id) + "}"), std::string::npos) << "at or below the last id: " << text;
    EXPECT_NE(text.find("{I:" + std::to_string(b->id) + "}"), std::string::npos) << text;
    EXPECT_NE(text.find("{I:" + std::to_string(c->id) + "}"), std::string::npos) << text;
    EXPECT_NE(text.find("Rel:[],\nClu:[],\n}"), std::string::npos) << "types not listed are skipped: " << text;
}

TEST(DumpFormat, ConfigurationEntryShiftsTheIdsAboveTheDumpsLastId)
{
    const std::string conceptType = std::to_string(static_cast<int32_t>(Crc32("CONCEPT")));
    const std::string text = "{Cfg:[{t:" + conceptType + ",p:5}\n],\nCon:[{I:3},\n{I:7},\n],\nRel:[],\nClu:[],\n}";
    // (Ids at or below the dump's last id are not checked: the id index adds
    // its offset to every identifier it enters.)
    struct {
        int32_t lastId;
        int32_t expectedHigh;
    } cases[] = {
        {0, 7},      // not listed in the load configuration: no shift
        {1000, 1002}, // ids above 5 move by 1000 - 5
    };
    for (const auto& c : cases) {
        MEMORY memory;
        DUMP_CONFIG config;
        if (c.lastId)
            *config.entries.Push() = {StaticType(ST_CONCEPT), c.lastId};
        ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), &config), 1);
        TYPE_TABLE* concepts = memory.GetTableFor(StaticType(ST_CONCEPT));
        ASSERT_EQ(concepts->elements.count, 2);
        EXPECT_EQ(static_cast<CONCEPT*>(concepts->elements[1])->id, c.expectedHigh) << "last id " << c.lastId;
    }
}

namespace {

// A memory with what the dump holds: named and unnamed concepts with flags
// and levels, relations of three and four ends with truths, weights and
// overrides, a relation with a named concept face, and a user.
struct SAMPLE_MEMORY {
    MEMORY memory;
    CONCEPT *actor, *likes, *apple, *place, *unnamed;
    RELATION *r1, *r2, *r3, *r4;

    SAMPLE_MEMORY()
    {
        actor = MakeConcept(&memory, "Actor \"the\" one", 0x20, 2);
        likes = MakeConcept(&memory, "likes\\loves", 0x1A0, 1);
        apple = MakeConcept(&memory, "apple\nred", 0, 0);
        place = MakeConcept(&memory, "place", 0x10000, 3);
        unnamed = MakeConcept(&memory, nullptr, 0x40, 1);
        r1 = MakeRelation(&memory, actor, likes, apple);
        r2 = MakeRelation(&memory, actor, likes, apple, place, 0.5f);
        r3 = MakeRelation(&memory, unnamed, likes, apple, nullptr, -0.25f);
        r4 = MakeRelation(&memory, apple, likes, place);
        MakeOverride(r2, r1, 0);
        MakeOverride(r2, r3, 1);
        MakeOverride(r3, r1, 1);
        WEIGHT_RECORD w;
        w.level = 2;
        w.weight = 3.0f;
        INTERFACEABLE::SetWeightRecord(r3, w);
        // r4 has a concept face: one named cluster holding both.
        CONCEPT* face = MakeConcept(&memory, nullptr);
        INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::CLUSTER::Create(&memory);
        memory.GetTableFor(StaticType(ST_CLUSTER))->GetIdIndex()->Insert(cluster, &cluster->clusterId, -1);
        cluster->SetNameText("apple is at place", 0);
        INTERFACEABLE::CLUSTER::Add(cluster, face);
        INTERFACEABLE::CLUSTER::Add(cluster, r4);
        // A user known by its key, in a named cluster.
        USER* user = USER::Create(&memory);
        user->key = 0x123456789ABCLL;
        INTERFACEABLE::CLUSTER* userCluster = INTERFACEABLE::CLUSTER::Create(&memory);
        memory.GetTableFor(StaticType(ST_CLUSTER))->GetIdIndex()->Insert(userCluster, &userCluster->clusterId, -1);
        userCluster->SetNameText("Guest", 0);
        INTERFACEABLE::CLUSTER::Add(userCluster, user);
    }
};

RELATION* RelationById(MEMORY* memory, int32_t id)
{
    return static_cast<RELATION*>(IdIndexFindExact(memory->GetTableFor(StaticType(ST_RELATION)), id, 0));
}

} // namespace

TEST(DumpFormat, SaveLoadSaveGivesIdenticalBytes)
{
    SAMPLE_MEMORY sample;
    const std::string first = DumpToString(&sample.memory);

    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, first.data(), first.size(), GetProcessDumpConfig()), 1) << first;
    const std::string second = DumpToString(&loaded);
    EXPECT_EQ(second, first);

    // What the bytes stand for came back too.
    CONCEPT* actor = Named(&loaded, "Actor \"the\" one");
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->conceptFlags, sample.actor->conceptFlags);
    EXPECT_EQ(actor->level, sample.actor->level);
    RELATION* r2 = RelationById(&loaded, sample.r2->id);
    RELATION* r1 = RelationById(&loaded, sample.r1->id);
    RELATION* r3 = RelationById(&loaded, sample.r3->id);
    RELATION* r4 = RelationById(&loaded, sample.r4->id);
    ASSERT_TRUE(r1 && r2 && r3 && r4);
    EXPECT_EQ(r2->data.S, actor);
    EXPECT_EQ(r2->data.P, Named(&loaded, "place"));
    EXPECT_FLOAT_EQ(r2->data.fTruth, 0.5f);
    EXPECT_FLOAT_EQ(r3->data.fTruth, -0.25f);
    EXPECT_EQ(INTERFACEABLE::GetWeightRecord(r3)->level, 2);
    EXPECT_FLOAT_EQ(INTERFACEABLE::GetWeightRecord(r3)->weight, 3.0f);
    EXPECT_EQ(r2->creationTime, sample.r2->creationTime);
    // Overrides in both directions.
    ASSERT_EQ(r2->FindEndEntry(0)->Overrides().count, 1);
    EXPECT_EQ(r2->FindEndEntry(0)->Overrides()[0], r1->FindEndEntry(0));
    EXPECT_EQ(r1->FindEndEntry(0)->OverriddenBy().count, 1);
    EXPECT_EQ(r1->FindEndEntry(1)->OverriddenBy().count, 1);
    EXPECT_EQ(r3->FindEndEntry(1)->OverriddenBy().count, 1);
    // End entries sit in the end concepts' arrays.
    EXPECT_EQ(actor->RelationEndCount(), 2);
    EXPECT_EQ(Named(&loaded, "likes\\loves")->RelationEndCount(), 4);
    // The face and the relation share their named cluster again.
    CONCEPT* face = Named(&loaded, "apple is at place");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->cluster, r4->cluster);
    // The user is known by its key.
    TYPE_TABLE* users = loaded.GetTableFor(StaticType(ST_USER));
    ASSERT_EQ(users->elements.count, 1);
    EXPECT_EQ(static_cast<USER*>(users->elements[0])->key, 0x123456789ABCLL);
    EXPECT_STREQ(INTERFACEABLE::GetName(static_cast<USER*>(users->elements[0])), "Guest");
}

namespace {

// The dump of 20,000 concepts and 70,000 relations: several megabytes.
std::string LargeDumpText()
{
    MEMORY sample;
    std::vector<CONCEPT*> concepts;
    for (int32_t k = 0; k < 20000; ++k) {
        // Some names hold escaped characters, long ones span many records.
        const std::string name = k % 97 == 0   ? "say \"" + std::to_string(k) + "\" twice"
                                 : k % 89 == 0 ? std::string(200, 'a' + k % 26) + std::to_string(k)
                                               : "c" + std::to_string(k);
        concepts.push_back(MakeConcept(&sample, name.c_str(), k < 40 ? kConceptAction : 0, static_cast<uint16_t>(k % 5)));
    }
    uint32_t seed = 77;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t k = 0; k < 70000; ++k) {
        CONCEPT* p = k % 4 == 0 ? concepts[40 + next() % 19960] : nullptr;
        MakeRelation(&sample, concepts[40 + next() % 19960], concepts[next() % 40], concepts[40 + next() % 19960], p,
                     k % 3 == 0 ? 0.5f : 1.0f);
    }
    return DumpToString(&sample);
}

} // namespace

// A dump of several megabytes is parsed from a block of its own, whose pages
// go back to the system as the reading passes them: every concept, name and
// relation comes back all the same, and the memory saves the same bytes.
TEST(DumpFormat, ALargeDumpReadsBackWholeWhileItsTextGoesBack)
{
    const std::string first = LargeDumpText();
    ASSERT_GT(first.size(), size_t{4} << 20) << "the dump is parsed from a block of its own";

    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, first.data(), first.size(), GetProcessDumpConfig()), 1);
    EXPECT_EQ(loaded.GetTableFor(StaticType(ST_RELATION))->elements.count, 70000);
    EXPECT_NE(Named(&loaded, "say \"97\" twice"), nullptr);
    EXPECT_NE(Named(&loaded, "c19999"), nullptr);
    const std::string second = DumpToString(&loaded);
    EXPECT_TRUE(second == first) << "the loaded memory saves other bytes";
}

namespace {

// Loads the large dump into a memory that goes when the load is checked.
void LoadInAMemoryOfItsOwn(const std::string& text)
{
    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, text.data(), text.size(), GetProcessDumpConfig()), 1);
    EXPECT_EQ(loaded.GetTableFor(StaticType(ST_RELATION))->elements.count, 70000);
}

} // namespace

// A large load has a warmer beside it, or bounds its caller's to the records
// it makes: either way no readied block outlives the load, and a caller's
// warmer is unbounded again once the load is over.
TEST(DumpFormat, ALargeLoadLeavesNoReadiedBlockAndItsCallersWarmerFree)
{
    const std::string text = LargeDumpText();
    ASSERT_GT(text.size(), size_t{1} << 20) << "a load large enough to be warmed";
    LoadInAMemoryOfItsOwn(text);
    EXPECT_EQ(PoolChunkWarmBlocksWaiting(), 0) << "a block the load's warmer readied outlived it";

    POOL_CHUNK_WARMER callers;
    LoadInAMemoryOfItsOwn(text);
#if !defined(BREVANTA_ADDRESS_SANITIZER)
    // Chunks past whatever the load expected, then those of the blocks
    // readied meanwhile: a bound left over would now be spent, and only an
    // unbounded warmer readies another block (bounded wait). The chunks are
    // of a size no chunk given back has.
    ASSERT_TRUE(callers.Working());
    const size_t chunkBytes = (size_t{256} << 10) + 16;
    std::vector<void*> chunks;
    for (int i = 0; i < 64; ++i)
        chunks.push_back(PoolChunkAlloc(chunkBytes));
    while (PoolChunkWarmBlocksWaiting() > 0 && chunks.size() < 256)
        chunks.push_back(PoolChunkAlloc(chunkBytes));
    bool readied = false;
    // A minute at most: the warmer's thread may wait long for a core on a
    // loaded machine.
    for (int tries = 0; tries < 6000 && !readied; ++tries) {
        readied = PoolChunkWarmBlocksWaiting() > 0;
        if (!readied)
            platform::SleepMs(10);
    }
    EXPECT_TRUE(readied) << "the load left its bound on the caller's warmer";
    for (void* chunk : chunks) {
        ASSERT_NE(chunk, nullptr);
        PoolChunkFree(chunk, chunkBytes);
    }
#endif
}

namespace {

// A concept record that names its identifier twice keeps only the last one in
// the identifier index: the first must not outlive the concept there.
TEST(DumpFormat, AClearedMemoryLoadsTheSameDumpAgainWithItsNamesInTheSameRoom)
{
    // The names of a cleared memory's clusters go back to the shared pool
    // and the next load of the same dump takes them again: the same names in
    // use. (Cluster identifiers go on counting after a clear: the first load
    // alone saves the same bytes.)
    SAMPLE_MEMORY sample;
    const std::string first = DumpToString(&sample.memory);
    const SHORT_TEXT_POOL& pool = SHORT_TEXT_POOL::Shared();
    MEMORY loaded;
    const size_t beforeLoad = pool.BytesInUse();
    size_t loadedNames = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(ParseDumpText(&loaded, first.data(), first.size(), GetProcessDumpConfig()), 1) << cycle;
        if (cycle == 0) {
            EXPECT_EQ(DumpToString(&loaded), first);
        }
        for (const char* name : {"Actor \"the\" one", "likes\\loves", "apple\nred", "place", "apple is at place"})
            EXPECT_NE(Named(&loaded, name), nullptr) << "cycle " << cycle << ": " << name;
        if (cycle == 0)
            loadedNames = pool.BytesInUse() - beforeLoad;
        EXPECT_GT(loadedNames, 0u);
        EXPECT_EQ(pool.BytesInUse() - beforeLoad, loadedNames) << "cycle " << cycle;
        loaded.Clear();
        EXPECT_EQ(pool.BytesInUse(), beforeLoad) << "cycle " << cycle << ": the clear kept names";
    }
}

TEST(DumpFormat, AConceptNamingTwoIdentifiersIsIndexedUnderTheLastOnly)
{
    const std::string text = "{Cfg:[],\nMemU:[],\nSni:[],\nCon:[{I:0},\n{I:1,I:2},\n],\nRel:[],\nClu:[],\n}";
    MEMORY memory;
    ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    TYPE_TABLE* concepts = memory.GetTableFor(StaticType(ST_CONCEPT));
    ASSERT_NE(concepts, nullptr);
    INTERFACEABLE* found = IdIndexFindExact(concepts, 2, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 2);
    ID_TREE_NODE* former = concepts->GetIdIndex()->tree.Find(1u);
    EXPECT_TRUE(!former || former->value == 0) << "identifier 1 still names the concept";
}

} // namespace

namespace {

// Ids that come out of order, twice or not at all: concepts and relations
// take the ids the first record of each asked for (a later one asking again
// takes the next free id), ends are found by the ids the concepts took, a
// record whose S, L or T finds no concept is dropped, and an override names a
// relation read before or after it. The same, read as it parses and from a
// document parsed whole.
TEST(DumpFormat, IdsOutOfOrderTwiceOrMissingResolveByTheFirstRecord)
{
    const std::string text = "{Cfg:[],\nMemU:[],\nSni:[],\n"
                             "Con:[{I:4},\n{I:2},\n{I:4},\n{I:7},\n],\n"
                             "Rel:[{I:9,S:4,L:2,T:7,So:12},\n{I:3,S:2,L:4,T:5,P:7},\n{I:9,S:7,L:7,T:7},\n"
                             "{I:6,S:4,L:2},\n{I:8,S:4,L:99,T:2},\n{I:12,S:4,L:2,T:4,So:3},\n],\n"
                             "Clu:[],\n}";
    for (const bool whole : {false, true}) {
        const char* road = whole ? "document parsed whole" : "read as it parses";
        MEMORY memory;
        if (whole) {
            JSON_DOC doc(text.data(), text.size());
            ASSERT_EQ(doc.Parse(), 1);
            ASSERT_EQ(ReadDumpDocument(&memory, &doc, GetProcessDumpConfig()), 1) << road;
        } else {
            ASSERT_EQ(ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig()), 1) << road;
        }
        TYPE_TABLE* concepts = memory.GetTableFor(StaticType(ST_CONCEPT));
        TYPE_TABLE* relations = memory.GetTableFor(StaticType(ST_RELATION));
        const int32_t conceptsBefore = concepts->elements.count - 4;
        auto conceptAt = [&](int32_t k) { return static_cast<CONCEPT*>(concepts->elements[conceptsBefore + k]); };
        // The third concept asked for 4 again: it took the next free id.
        const int32_t conceptIds[4] = {4, 2, 5, 7};
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(conceptAt(k)->id, conceptIds[k]) << road << ", concept " << k;
            EXPECT_EQ(IdIndexFindExact(concepts, conceptIds[k], 1), conceptAt(k)) << road << ", concept " << k;
        }
        CONCEPT* a = conceptAt(0);
        CONCEPT* b = conceptAt(1);
        CONCEPT* c = conceptAt(2);
        CONCEPT* d = conceptAt(3);
        // Two records were dropped (no T; an L that names no concept).
        ASSERT_EQ(relations->elements.count, 4) << road;
        struct {
            int32_t id;
            CONCEPT* ends[4];
        } expected[] = {
            {9, {a, b, d, nullptr}},
            {3, {b, a, c, d}}, // T:5 is the concept that took 5
            {10, {d, d, d, nullptr}}, // asked for 9 again
            {12, {a, b, a, nullptr}},
        };
        for (const auto& e : expected) {
            auto* relation = static_cast<RELATION*>(IdIndexFindExact(relations, e.id, 1));
            ASSERT_NE(relation, nullptr) << road << ", relation " << e.id;
            for (int32_t j = 0; j < 4; ++j)
                EXPECT_EQ((&relation->data.S)[j], e.ends[j]) << road << ", relation " << e.id << " end " << j;
        }
        const int32_t endCounts[4] = {4, 3, 1, 5};
        // Read as it parses, each list took its room at once, for the ends
        // the check of the text counted (those of the dropped records too)
        // and its closing null, at least five.
        const int32_t capacities[4] = {7, 6, 5, 6};
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(conceptAt(k)->RelationEndCount(), endCounts[k]) << road << ", concept " << k;
            if (!whole) {
                EXPECT_EQ(conceptAt(k)->relationEnds.capacity, capacities[k]) << road << ", concept " << k;
            }
        }
        // Overrides of a relation read later (12) and earlier (3).
        auto* first = static_cast<RELATION*>(IdIndexFindExact(relations, 9, 1));
        auto* second = static_cast<RELATION*>(IdIndexFindExact(relations, 3, 1));
        auto* last = static_cast<RELATION*>(IdIndexFindExact(relations, 12, 1));
        ASSERT_EQ(first->FindEndEntry(0)->Overrides().count, 1) << road;
        EXPECT_EQ(first->FindEndEntry(0)->Overrides()[0], last->FindEndEntry(0)) << road;
        ASSERT_EQ(last->FindEndEntry(0)->Overrides().count, 1) << road;
        EXPECT_EQ(last->FindEndEntry(0)->Overrides()[0], second->FindEndEntry(0)) << road;
        // Ids made after the load follow the highest one.
        CONCEPT* fresh = MakeConcept(&memory, nullptr);
        EXPECT_EQ(fresh->id, 8) << road;
        EXPECT_EQ(IdIndexFindExact(concepts, 8, 1), fresh) << road;
    }
}

} // namespace

// With the table of record addresses full, a load that cannot enter every
// relation fails and leaves the memory as it was: an empty memory stays
// empty, one that held elements keeps them and nothing else. Both roads of
// the relation section: read from the records its check kept (a parse of
// the text) and record by record (a parsed document).
TEST(DumpFormat, ALoadThatCannotEnterEveryElementLeavesTheMemoryAsItWas)
{
    // A few megabytes of records: past the regions named so far.
    MEMORY source;
    CONCEPT* s = MakeConcept(&source, "sujet");
    CONCEPT* l = MakeConcept(&source, "aime");
    CONCEPT* t = MakeConcept(&source, "cible");
    for (int32_t i = 0; i < 100000; ++i)
        ASSERT_NE(MakeRelation(&source, s, l, t), nullptr);
    const std::string text = DumpToString(&source);
    enum ROAD { kParse, kDocument };
    for (ROAD road : {kParse, kDocument}) {
        for (bool held : {false, true}) {
            MEMORY memory;
            if (held) {
                CONCEPT* a = MakeConcept(&memory, "gard\xE9");
                MakeRelation(&memory, a, MakeConcept(&memory, "voit"), MakeConcept(&memory, "autre"));
            }
            const std::string before = DumpToString(&memory);
            JSON_DOC doc;
            if (road == kDocument) {
                doc.SetText(text.data(), text.size());
                ASSERT_TRUE(doc.Parse());
            }
            const size_t filled = FillCompactTable();
            ASSERT_GT(filled, 0u);
            const int32_t read = road == kParse
                                     ? ParseDumpText(&memory, text.data(), text.size(), GetProcessDumpConfig())
                                     : ReadDumpDocument(&memory, &doc, GetProcessDumpConfig());
            ForgetCompactRange(CompactFillStart(), filled);
            EXPECT_EQ(read, 0) << "road " << road << (held ? ", held" : "");
            // Compared whole, not printed: a failed load's dump is megabytes.
            EXPECT_TRUE(DumpToString(&memory) == before) << "road " << road << (held ? ", held" : "");
            EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count, held ? 1 : 0) << "road " << road;
        }
    }
}
