// Relation dump record: the keys the writer emits, the records the reader
// drops, the override ids resolved after the section, the writer's growing
// buffer, and the locks a load takes beside other threads.
#include "dump_test_support.h"

#include "core/json_reader.h"
#include "memory/engine/relation_dump.h"
#include "memory/model/memory_lock.h"
#include "platform/thread.h"

#include <atomic>
#include <climits>
#include <string>
#include <vector>

namespace {

// Memory with four concepts of ids 0-3: s, l, t, p.
struct FOUR_CONCEPTS {
    MEMORY memory;
    CONCEPT* c[4];

    FOUR_CONCEPTS()
    {
        const char* names[4] = {"s", "l", "t", "p"};
        for (int i = 0; i < 4; ++i)
            c[i] = MakeConcept(&memory, names[i]);
    }

    std::string Record(RELATION* relation)
    {
        DUMP_RECORD record;
        FormatDumpRelation(relation, &record);
        return std::string(record.c_str(), static_cast<size_t>(record.length));
    }

    int32_t RelationCount() { return memory.GetTableFor(StaticType(ST_RELATION))->elements.count; }
};

// Strips the ever-changing "U" and "t" values from a record for comparison.
std::string KeysOf(const std::string& record)
{
    std::string keys;
    bool inKey = true;
    bool quoted = false;
    for (size_t i = 1; i < record.size(); ++i) {
        char ch = record[i];
        if (ch == '"')
            quoted = !quoted;
        if (quoted || ch == '"')
            continue;
        if (ch == ':') {
            inKey = false;
            keys += ' ';
        } else if (ch == ',' || ch == '}') {
            inKey = true;
        } else if (inKey) {
            keys += ch;
        }
    }
    return keys;
}

} // namespace

TEST(RelationDump, WriterKeys)
{
    FOUR_CONCEPTS g;
    RELATION* three = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[2]);
    RELATION* four = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[2], g.c[3], 0.5f);
    RELATION* other = MakeRelation(&g.memory, g.c[3], g.c[1], g.c[0]);
    MakeOverride(four, three, 1);
    MakeOverride(four, other, 1);
    EXPECT_EQ(KeysOf(g.Record(three)), "I S L T U t ") << g.Record(three);
    EXPECT_EQ(KeysOf(g.Record(four)), "I S L Lo Lo T P U f t ") << g.Record(four);
    EXPECT_NE(g.Record(four).find(",L:1,Lo:" + std::to_string(three->id) + ",Lo:" + std::to_string(other->id) + ","),
              std::string::npos)
        << g.Record(four);
    EXPECT_NE(g.Record(four).find(",f:0.5,"), std::string::npos) << g.Record(four);
    EXPECT_EQ(g.Record(three).rfind("{I:" + std::to_string(three->id) + ",S:0,L:1,T:2,", 0), 0u);
}

TEST(RelationDump, WeightAndUpdateOnlyForBareClusters)
{
    FOUR_CONCEPTS g;
    RELATION* weighted = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[2]);
    WEIGHT_RECORD w;
    w.level = 2;
    w.weight = 3.0f;
    INTERFACEABLE::SetWeightRecord(weighted, w);
    uint64_t bits;
    std::memcpy(&bits, static_cast<const void*>(&w), sizeof bits);
    EXPECT_EQ(KeysOf(g.Record(weighted)), "I S L T U m t ");
    EXPECT_NE(g.Record(weighted).find(",m:\"" + Base91Text(bits) + "\","), std::string::npos);
    EXPECT_EQ(bits >> 32, 0x40400000u) << "the high word is the bits of 3.0";

    RELATION* plain = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[3]);
    INTERFACEABLE::SetWeightRecord(plain, WEIGHT_RECORD{});
    EXPECT_EQ(KeysOf(g.Record(plain)), "I S L T U t ") << "default weight record: no m";

    RELATION* faced = MakeRelation(&g.memory, g.c[3], g.c[1], g.c[2]);
    CONCEPT* face = MakeConcept(&g.memory, nullptr);
    INTERFACEABLE::CLUSTER* cluster = INTERFACEABLE::CLUSTER::Create(&g.memory);
    cluster->SetNameText("a face", 0);
    INTERFACEABLE::CLUSTER::Add(cluster, face);
    INTERFACEABLE::CLUSTER::Add(cluster, faced);
    cluster->weight = w;
    EXPECT_EQ(KeysOf(g.Record(faced)), "I S L T t ") << "named face: neither U nor m";
}

TEST(RelationDump, ReaderDropsRecordsWhoseEndsDoNotResolve)
{
    struct {
        const char* record;
        bool kept;
    } cases[] = {
        {"{I:10,S:0,L:1,T:2}", true},
        {"{I:10,S:0,L:1,T:2,P:3}", true},
        {"{I:10,S:0,L:1,T:2,P:99}", true}, // an unknown P is left out
        {"{I:10,S:0,L:1}", false},
        {"{I:10,S:0,T:2,P:3}", false}, // a hole at L
        {"{I:10,S:0,L:77,T:2,P:3}", false}, // L names no concept
        {"{I:10,L:1,T:2}", false},
        {"{I:10}", false},
        {"{S:0,L:1,T:2}", true}, // without id: kept, unregistered
    };
    for (const auto& c : cases) {
        FOUR_CONCEPTS g;
        JSON_DOC doc(c.record, std::strlen(c.record));
        ASSERT_EQ(doc.Parse(), 1) << c.record;
        RELATION* relation = RELATION::Create(&g.memory);
        DUMP_PENDING_OVERRIDES pending;
        EXPECT_EQ(ReadDumpRelation(relation, &g.memory, &doc.root, nullptr, &pending), c.kept ? 1 : 0) << c.record;
        EXPECT_EQ(g.RelationCount(), c.kept ? 1 : 0) << c.record;
        int32_t ends = 0;
        for (CONCEPT* node : g.c)
            ends += node->RelationEndCount();
        EXPECT_EQ(ends, c.kept ? relation->data.EndCount() : 0) << c.record;
        // A dropped record never entered the id index.
        EXPECT_EQ(IdIndexFindExact(g.memory.GetTableFor(StaticType(ST_RELATION)), 10, 0) != nullptr,
                  c.kept && std::strstr(c.record, "I:10") != nullptr)
            << c.record;
    }
}

TEST(RelationDump, ReaderKeysLastValueWinsAndOverridesAccumulate)
{
    FOUR_CONCEPTS g;
    const std::string text = "{Cfg:[],\nCon:[],\nRel:["
                             "{I:20,S:0,L:1,T:2},\n"
                             "{I:21,S:3,L:1,T:2},\n"
                             "{I:22,To:20,To:21,S:0,L:1,T:3,T:2,f:0.1,f:0.75,Lo:99,Lo:22},\n"
                             "],\nClu:[],\n}";
    ASSERT_EQ(ParseDumpText(&g.memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    auto find = [&](int32_t id) {
        return static_cast<RELATION*>(IdIndexFindExact(g.memory.GetTableFor(StaticType(ST_RELATION)), id, 0));
    };
    RELATION* r = find(22);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.T, g.c[2]) << "the last T";
    EXPECT_FLOAT_EQ(r->data.fTruth, 0.75f) << "the last f";
    COMPLETE_RELATION* target = r->FindEndEntry(2);
    ASSERT_EQ(target->Overrides().count, 2) << "To read before T still belongs to end 2";
    EXPECT_EQ(target->Overrides()[0], find(20)->FindEndEntry(2));
    EXPECT_EQ(target->Overrides()[1], find(21)->FindEndEntry(2));
    EXPECT_EQ(find(20)->FindEndEntry(2)->OverriddenBy().count, 1);
    EXPECT_EQ(r->FindEndEntry(1)->Overrides().count, 0) << "unknown id and the relation itself are dropped";
}

TEST(RelationDump, OverridesOfRelationsGoneBeforeResolutionAreDropped)
{
    FOUR_CONCEPTS g;
    // The cluster record folds relation 31 into 30 before the overrides are
    // resolved: 31's override and the override of 31 must not be linked.
    const std::string relationType = Base91Text(Crc32("RELATION"));
    const std::string text = "{Cfg:[],\nCon:[],\nRel:[{I:30,S:0,L:1,T:2},\n{I:31,S:0,L:1,T:3,So:30},\n"
                             "{I:32,S:0,L:1,T:2,So:31},\n],\nClu:[{N:\"folded\",I:5,D:[{T:\"" + relationType +
                             "\",I:30},{T:\"" + relationType + "\",I:31}]},\n],\n}";
    ASSERT_EQ(ParseDumpText(&g.memory, text.data(), text.size(), GetProcessDumpConfig()), 1);
    TYPE_TABLE* relations = g.memory.GetTableFor(StaticType(ST_RELATION));
    for (void* element : relations->elements) {
        auto* relation = static_cast<RELATION*>(element);
        for (int32_t i = 0; i < relation->data.EndCount(); ++i) {
            for (COMPLETE_RELATION* o : relation->FindEndEntry(i)->Overrides())
                EXPECT_EQ(relations->elements.IndexOf(o->relation) >= 0, true) << "override of a live relation";
        }
    }
}

TEST(RelationDump, WriterBufferGrowsForManyOverrides)
{
    FOUR_CONCEPTS g;
    RELATION* top = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[2]);
    const int32_t kCount = 300;
    for (int32_t i = 0; i < kCount; ++i)
        MakeOverride(top, MakeRelation(&g.memory, g.c[3], g.c[1], g.c[2]), 2);
    const std::string record = g.Record(top);
    EXPECT_GT(record.size(), 1024u);
    EXPECT_EQ(record.back(), '}');

    const std::string text = DumpToString(&g.memory);
    MEMORY loaded;
    ASSERT_EQ(ParseDumpText(&loaded, text.data(), text.size(), GetProcessDumpConfig()), 1);
    auto* again = static_cast<RELATION*>(IdIndexFindExact(loaded.GetTableFor(StaticType(ST_RELATION)), top->id, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FindEndEntry(2)->Overrides().count, kCount);
    EXPECT_EQ(DumpToString(&loaded), text);
}

TEST(RelationDump, ClusterRecordsFindRelationsById)
{
    FOUR_CONCEPTS g;
    RELATION* r = MakeRelation(&g.memory, g.c[0], g.c[1], g.c[2]);
    const std::string found = "{T:1,I:" + std::to_string(r->id) + "}";
    const std::string missing = "{T:1,I:4242}";
    const std::string noId = "{T:1}";
    struct {
        const std::string* record;
        RELATION* expected;
    } cases[] = {{&found, r}, {&missing, nullptr}, {&noId, nullptr}};
    for (const auto& c : cases) {
        JSON_DOC doc(c.record->data(), c.record->size());
        ASSERT_EQ(doc.Parse(), 1);
        EXPECT_EQ(ReadDumpRelationReference(&g.memory, &doc.root), c.expected) << *c.record;
    }
    EXPECT_EQ(StaticType(ST_RELATION)->dumpReadHook, ReadDumpRelationReference);
}

namespace {

// The relation ends' look-up, made in one pass over the concepts' id index,
// answers as the exact look-up of the index for every id, with and without
// a load's shift: ids entered once, an entry a removed concept left empty, an
// entry naming a concept that took another id since, an id past the
// look-up's room and negative ids; and ids that start high, the first of
// them held by the index's tree and the rest by its array, which grows past
// them.
TEST(RelationDump, EndLookupAnswersAsTheIdIndex)
{
    struct {
        const char* name;
        int32_t lowest;
        int32_t offset;
        int32_t firstId;
        int32_t count;
    } shifts[] = {{"no shift", 0, 0, 0, 40},
                  {"ids above 20 shifted by 5", 20, 5, 0, 40},
                  {"ids from 5000", 0, 0, 5000, 1500}};
    for (const auto& shift : shifts) {
        MEMORY memory;
        TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_CONCEPT));
        ID_INDEX* index = table->GetIdIndex();
        if (index->nextFree < shift.firstId)
            index->nextFree = shift.firstId;
        std::vector<CONCEPT*> made;
        for (int32_t i = 0; i < shift.count; ++i)
            made.push_back(MakeConcept(&memory, nullptr));
        if (shift.firstId) {
            EXPECT_NE(index->tree.FindValue(static_cast<uint32_t>(made.front()->id)), 0u) << shift.name;
            EXPECT_EQ(index->DenseAt(static_cast<uint32_t>(made.back()->id)), made.back()) << shift.name;
        }
        index->ClearEntry(made[5]->id, made[5]);
        index->SetEntry(made[7]->id, made[8]);
        index->SetEntry(1000, made[10]);
        CONCEPT* far = CONCEPT::Create(&memory);
        index->Insert(far, &far->id, 100000);
        index->lowest = shift.lowest;
        index->offset = shift.offset;

        DUMP_END_LOOKUP lookup(table);
        std::vector<int32_t> ids = {-7, -1, 100000, 100000 - shift.offset, INT32_MAX};
        for (int32_t id = 0; id < 1100; ++id)
            ids.push_back(id);
        for (int32_t id = shift.firstId; shift.firstId && id < shift.firstId + shift.count + 100; ++id)
            ids.push_back(id);
        // Asked twice: the second answer comes from what the first kept.
        for (int round = 0; round < 2; ++round)
            for (int32_t id : ids)
                EXPECT_EQ(lookup.Find(id), CONCEPT::Cast(IdIndexFindExact(table, id, 1)))
                    << shift.name << ", id " << id << ", round " << round;
        EXPECT_NE(lookup.Find(made[1]->id), nullptr) << shift.name;
    }
}

// The ends counted per concept id give each concept's list of ends its room
// at once: the counts noted before the room for the ids grows are kept
// through its growth, the ends of ids past the room are not counted, and a
// concept counted for no end is left as it was. The room is the count plus
// the closing null entry, at least five.
TEST(RelationDump, EndCountsGiveEachConceptItsRoomThroughTheirGrowth)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    TYPE_TABLE* table = memory.GetTableFor(StaticType(ST_CONCEPT));
    std::vector<CONCEPT*> made;
    for (int32_t i = 0; i < 3000; ++i)
        made.push_back(MakeConcept(&memory, nullptr));
    ASSERT_EQ(made.back()->id, 2999);
    auto record = [](int32_t s, int32_t l, int32_t t) {
        DUMP_RELATION_RECORD r{};
        r.ends[0] = s;
        r.ends[1] = l;
        r.ends[2] = t;
        r.given = DUMP_RELATION_RECORD::kEnd0 | DUMP_RELATION_RECORD::kEnd0 << 1 | DUMP_RELATION_RECORD::kEnd0 << 2;
        return r;
    };
    DUMP_END_COUNTS counts;
    counts.Size(10); // room for ids 0 to 1063
    for (int32_t i = 0; i < 7; ++i)
        counts.Note(record(3, 4, 1063));
    counts.Note(record(3, 2500, 2999)); // 2500 and 2999 past the room
    counts.Size(500);                  // room for ids 0 to 3023
    for (int32_t i = 0; i < 20; ++i)
        counts.Note(record(3, 2500, 2999));
    DUMP_END_LOOKUP lookup(table);
    EXPECT_EQ(counts.Reserve(&lookup), (7 * 3 + 1) + 3 * 20);
    struct {
        int32_t id;
        int32_t room;
    } cases[] = {{3, 7 + 1 + 20 + 1}, {4, 7 + 1}, {1063, 7 + 1}, {2500, 20 + 1}, {2999, 20 + 1}};
    for (const auto& c : cases)
        EXPECT_EQ(made[static_cast<size_t>(c.id)]->relationEnds.capacity, c.room) << "id " << c.id;
    EXPECT_EQ(made[5]->relationEnds.capacity, 0) << "no end counted";
    // The counts are forgotten: a second pass gives no room.
    EXPECT_EQ(counts.Reserve(&lookup), 0);
}

} // namespace

namespace {

// The record as the check of a text sees it: nodes whose texts are not ended
// by a NUL and whose escapes are not undone.
struct CHECKED_RELATION_TEXT {
    std::string text;
    JSON_PARSER parser;
    JSON_NODE root{};
    int parsed = 0;

    explicit CHECKED_RELATION_TEXT(const std::string& record) : text(record)
    {
        parser.SetText(text.data());
        parser.checkOnly = true;
        parsed = parser.ParseRoot(&root);
    }
};

} // namespace

// A record the check keeps reads as its parsed nodes read: the same relation,
// the same record written back, the same override ids; a record the form
// cannot hold exactly makes the set unusable.
TEST(RelationDump, CheckedRecordsReadAsTheirNodes)
{
    const std::string big = Base91Text(123456);
    struct {
        const char* name;
        std::string record;
        bool usable;
    } cases[] = {
        {"plain", "{I:10,S:0,L:1,T:2,t:5}", true},
        {"four ends, base-91 values", "{I:\"" + big + "\",S:0,L:1,T:2,P:3,t:\"" + big + "\"}", true},
        {"last value wins, overrides add up", "{I:22,To:20,To:21,S:0,L:1,T:3,T:2,f:0.1,f:0.75,Lo:99,So:7}", true},
        {"truth as integer, NaN-free double", "{S:0,L:1,T:2,f:0}", true},
        {"weight and update", "{I:11,S:0,L:1,T:2,m:\"" + Base91Text(0x3F800000FFFF0000ull) + "\",U:4}", true},
        {"unknown keys and containers", "{I:12,x:{y:[1]},S:0,L:1,T:2,z:\"a\\\"b\"}", true},
        {"dropped: L names no concept", "{I:13,S:0,L:77,T:2}", true},
        {"dropped: no T", "{I:14,S:0,L:1}", true},
        {"null end", "{I:15,S:0,L:1,T:2,P:null}", true},
        {"escaped id text", "{I:\"\\u0021\",S:0,L:1,T:2}", false},
        {"truth as text", "{I:16,S:0,L:1,T:2,f:\"0.5\"}", false},
        {"id out of range", "{I:2000000000,S:0,L:1,T:2}", false},
        {"negative id", "{I:-3,S:0,L:1,T:2}", false},
        {"container for an end", "{I:17,S:[0],L:1,T:2}", false},
    };
    for (const auto& c : cases) {
        CHECKED_RELATION_TEXT checked(c.record);
        ASSERT_EQ(checked.parsed, 1) << c.name;
        DUMP_RELATION_RECORDS records;
        const DUMP_RELATION_RECORD* kept = records.Note(&checked.root);
        EXPECT_EQ(kept != nullptr, c.usable) << c.name;
        EXPECT_EQ(records.Usable(), c.usable) << c.name;
        EXPECT_EQ(records.Count(), c.usable ? 1u : 0u) << c.name;
        if (!c.usable)
            continue;

        FOUR_CONCEPTS fromNodes;
        JSON_DOC doc(c.record.data(), c.record.size());
        ASSERT_EQ(doc.result, 1) << c.name;
        RELATION* a = RELATION::Create(&fromNodes.memory);
        DUMP_PENDING_OVERRIDES pendingA;
        const int32_t readA = ReadDumpRelation(a, &fromNodes.memory, &doc.root, nullptr, &pendingA);

        FOUR_CONCEPTS fromRecords;
        RELATION* b = RELATION::Create(&fromRecords.memory);
        DUMP_PENDING_OVERRIDES pendingB;
        const int32_t readB = ReadDumpRelation(b, &fromRecords.memory, records, 0, &pendingB, nullptr);

        ASSERT_EQ(readA, readB) << c.name;
        EXPECT_EQ(fromNodes.RelationCount(), fromRecords.RelationCount()) << c.name;
        ASSERT_EQ(pendingA.count, pendingB.count) << c.name;
        for (int32_t k = 0; k < pendingA.count; ++k) {
            EXPECT_EQ(pendingA[k].endIndex, pendingB[k].endIndex) << c.name;
            EXPECT_EQ(pendingA[k].id, pendingB[k].id) << c.name;
        }
        if (readA) {
            EXPECT_EQ(fromNodes.Record(a), fromRecords.Record(b)) << c.name;
        }
    }
}

// A whole dump reads the same through its checked records as through a
// document parsed whole, whatever its relation section holds; a text that is
// cut or holds a bad record leaves the memory as it was.
TEST(RelationDump, DumpReadsTheSameThroughCheckedRecords)
{
    const std::string head = "{Cfg:[],\nMemU:[],\nCon:[],\n";
    const std::string plain = "Rel:[{I:20,S:0,L:1,T:2},\n{I:21,S:3,L:1,T:2,P:0,f:0.5,t:9},\n"
                              "{I:22,To:20,To:21,S:0,L:1,T:3,T:2,f:0.1,f:0.75,Lo:99,Lo:22},\n],\n";
    // Long enough that the reading of each record overlaps the fetching of
    // those after it: ends named many times, ends past every concept,
    // dropped records among kept ones, and the last records of the section.
    std::string many = "Rel:[";
    for (int32_t k = 0; k < 300; ++k) {
        const int32_t s = k % 7 == 3 ? 77 : (k % 11 == 5 ? 5000000 : k % 4);
        many += "{I:" + std::to_string(100 + k) + ",S:" + std::to_string(s) + ",L:1,T:" + std::to_string((k + 2) % 4) +
                (k % 3 == 0 ? ",P:" + std::to_string((k + 1) % 4) : std::string()) + (k % 5 == 0 ? ",So:101" : "") +
                "},\n";
    }
    many += "],\n";
    // Past the first block of kept records, with the fields that few records
    // give (a weight, override ids) kept beside them, among records that give
    // none, a truth and an update on others.
    const size_t blockRecords = (size_t{2} << 20) / sizeof(DUMP_RELATION_RECORD);
    const std::string weight = ",m:\"" + Base91Text(0x4040000000020000ull) + "\"";
    std::string blocks = "Rel:[";
    for (size_t k = 0; k < blockRecords + 300; ++k) {
        blocks += "{I:" + std::to_string(1000 + k) + ",S:" + std::to_string(k % 13 == 4 ? 77 : k % 4) +
                  ",L:1,T:" + std::to_string((k + 2) % 4) + (k % 3 == 0 ? ",P:" + std::to_string((k + 1) % 4) : "") +
                  (k % 7 == 1 ? weight : "") + (k % 5 == 2 ? ",f:0.25" : "") + (k % 2 == 0 ? ",U:4" : "") +
                  (k % 11 == 6 ? ",So:" + std::to_string(1000 + k / 2) + ",To:1003" : "") + ",t:" +
                  std::to_string(k) + "},\n";
    }
    blocks += "],\n";
    struct {
        const char* name;
        std::string text;
        int parsed;
    } cases[] = {
        {"plain", head + plain + "Clu:[],\n}", 1},
        {"a long section", head + many + "Clu:[],\n}", 1},
        {"past a block of records", head + blocks + "Clu:[],\n}", 1},
        {"a long section cut at its end", head + many.substr(0, many.size() - 4), 0},
        {"no cluster section after it", head + plain + "}", 1},
        {"comments, CR LF and blanks", head + "Rel:[ # first\r\n{I:20,S:0,L:1,T:2} , // next\r\n"
                                              "{I:21,S:3,L:1,T:2}\r\n],\r\nClu:[],\n}", 1},
        {"records that are no object", head + "Rel:[5,\n[1,2],\n{I:20,S:0,L:1,T:2},\n],\nClu:[],\n}", 1},
        {"a dropped record", head + "Rel:[{I:20,S:0,L:77,T:2},\n{I:21,S:0,L:1,T:2},\n],\n}", 1},
        {"a record read from its nodes", head + "Rel:[{I:20,S:0,L:1,T:2},\n{I:21,S:0,L:1,T:2,f:\"0.5\"},\n],\n}",
         1},
        {"an escaped value", head + "Rel:[{I:20,S:0,L:1,T:2},\n{I:\"\\u0021\",S:0,L:1,T:2},\n],\n}", 1},
        {"two relation sections", head + plain + "Rel:[{I:30,S:0,L:1,T:3},\n],\n}", 1},
        {"relation section as an object", head + "Rel:{a:{I:20,S:0,L:1,T:2},b:{I:21,S:1,L:1,T:2}},\n}", 1},
        {"overrides resolved after a cluster section",
         head + plain + "Clu:[{N:\"x\",I:5,D:[{T:" + std::to_string(StaticType(ST_RELATION)->id) + ",I:20}]},\n],\n}",
         1},
        {"a bad record in the middle",
         head + "Rel:[{I:20,S:0,L:1,T:2},\n{I:21,S:\"0,L:1,T:2},\n{I:22,S:0,L:1,T:2},\n],\n}", 0},
        {"a bad record at the end", head + plain + "Clu:[{N:\"x\",I:5,D:[}],\n}", 0},
        {"cut inside the relations", (head + plain).substr(0, head.size() + 40), 0},
        {"cut after the relations", head + plain, 0},
    };
    for (const auto& c : cases) {
        FOUR_CONCEPTS checked;
        const std::string before = DumpToString(&checked.memory);
        EXPECT_EQ(ParseDumpText(&checked.memory, c.text.data(), c.text.size(), GetProcessDumpConfig()), c.parsed)
            << c.name;
        if (!c.parsed) {
            EXPECT_EQ(DumpToString(&checked.memory), before) << c.name;
            continue;
        }
        FOUR_CONCEPTS whole;
        JSON_DOC doc(c.text.data(), c.text.size());
        ASSERT_EQ(doc.result, 1) << c.name;
        ASSERT_EQ(ReadDumpDocument(&whole.memory, &doc, GetProcessDumpConfig()), 1) << c.name;
        EXPECT_EQ(DumpToString(&checked.memory), DumpToString(&whole.memory)) << c.name;
        EXPECT_EQ(checked.RelationCount(), whole.RelationCount()) << c.name;
    }
}

namespace {

// Bound of every wait for a helper thread of the lock tests.
constexpr uint32_t kThreadMs = 20000;

// Makes and destroys relations in a memory of its own, each under the change
// lock of another memory, as a flush of that memory's deferred changes makes
// elements under it, until told to stop.
struct CHANGE_LOCK_MAKER {
    MEMORY* locked;
    MEMORY own;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> made{0};

    explicit CHANGE_LOCK_MAKER(MEMORY* changeLockOf) : locked(changeLockOf) {}

    static uint32_t Run(void* argument)
    {
        auto* maker = static_cast<CHANGE_LOCK_MAKER*>(argument);
        MEMORY_LOCK lock(&maker->own);
        while (!maker->stop.load()) {
            CS_GUARD changes(maker->locked->changeLock);
            if (RELATION* relation = RELATION::Create(&maker->own)) {
                vMEMORY::DestroyOwnedElement(relation);
                maker->made.fetch_add(1);
            }
        }
        return 0;
    }
};

struct LOAD_ON_THREAD {
    MEMORY* memory;
    std::string text;
    std::atomic<int32_t> result{-1};

    static uint32_t Run(void* argument)
    {
        auto* load = static_cast<LOAD_ON_THREAD*>(argument);
        MEMORY_LOCK lock(load->memory);
        load->result.store(ParseDumpText(load->memory, load->text.data(), load->text.size(), GetProcessDumpConfig()));
        return 0;
    }
};

} // namespace

// A load holds the type locks of the elements it makes over runs of records,
// and takes them after the change lock, in the order of a flush that makes
// elements under the change lock: such a flush on another thread neither
// waits for the whole load nor holds it up for good.
TEST(RelationDump, ALoadBesideElementsMadeUnderItsChangeLockEndsInTime)
{
    // Left unfreed when a thread did not end: their locks may still be held.
    auto* g = new FOUR_CONCEPTS();
    auto* maker = new CHANGE_LOCK_MAKER(&g->memory);
    auto* load = new LOAD_ON_THREAD{&g->memory, {}};
    constexpr int32_t kRecords = 20000;
    load->text = "{Cfg:[],\nMemU:[],\nCon:[],\nRel:[";
    for (int32_t k = 0; k < kRecords; ++k)
        load->text += "{I:" + std::to_string(100 + k) + ",S:" + std::to_string(k % 4) + ",L:1,T:" +
                      std::to_string((k + 2) % 4) + "},\n";
    load->text += "],\nClu:[],\n}";

    platform::THREAD* making = platform::CreateThread(CHANGE_LOCK_MAKER::Run, maker);
    ASSERT_NE(making, nullptr);
    for (int32_t waited = 0; maker->made.load() == 0 && waited < 5000; ++waited)
        platform::SleepMs(1);
    platform::THREAD* loading = platform::CreateThread(LOAD_ON_THREAD::Run, load);
    ASSERT_NE(loading, nullptr);
    const bool loaded = platform::WaitThread(loading, kThreadMs);
    maker->stop.store(true);
    const bool stopped = platform::WaitThread(making, kThreadMs);
    ASSERT_TRUE(loaded) << "the load did not end";
    ASSERT_TRUE(stopped) << "the maker did not end";
    platform::Release(loading);
    platform::Release(making);
    EXPECT_EQ(load->result.load(), 1);
    EXPECT_EQ(g->RelationCount(), kRecords);
    EXPECT_GT(maker->made.load(), 0);
    delete load;
    delete maker;
    delete g;
}
