// Dump records kept from the check of the text: each record given back is
// the record a plain parse makes (keys, texts, numbers, nesting, lines), also
// for a record that straddles two blocks of kept nodes; records that cannot
// be given back exactly leave the set unusable; a dump refused late in a kept
// section leaves the memory as it was, and loads that read kept records save
// the bytes they read.
#include "dump_test_support.h"

#include "core/json_reader.h"
#include "memory/engine/dump_kept_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the records of the first section as the check shows them, and reads
// them back in place of the section's parse.
class KEPT_TEST_SINK final : public JSON_NODE_SINK {
public:
    KEPT_TEST_SINK() { depth = 1; }
    void Begin(const JSON_NODE*) override {}
    bool End(const JSON_NODE*) override { return true; }
    void Checked(const JSON_NODE* node) override
    {
        // Every section sits at the same place of the check's first level in
        // turn: the records of the first are those seen before its end.
        if (node->level == 0)
            ++sectionsChecked;
        else if (node->level == 1 && sectionsChecked == 0)
            kept.Note(node);
    }
    bool PassOver(const JSON_NODE* node) override
    {
        if (passedOver || node->level != 0)
            return false;
        passedOver = true;
        usableAtRead = kept.Usable();
        return kept.ReadEach(&KeptTestRead, this);
    }

    static bool KeptTestRead(const JSON_NODE* record, void* context)
    {
        auto* sink = static_cast<KEPT_TEST_SINK*>(context);
        sink->given.push_back(KeptTestShow(record));
        return true;
    }

    // Everything a reader can ask of a node, as one text.
    static std::string KeptTestShow(const JSON_NODE* node)
    {
        std::string out = "{f" + std::to_string(node->flags) + " k" + std::to_string(node->keyId) + " l" +
                          std::to_string(node->Line()) + " n" + std::to_string(node->KeyLength());
        if (node->key)
            out += " key'" + std::string(node->key) + "'";
        if (node->flags & kJsonText) {
            out += " t'" + std::string(node->value.text.chars) + "'#" + std::to_string(node->value.text.length);
            if (std::strlen(node->value.text.chars) != static_cast<size_t>(node->value.text.length))
                out += " UNENDED";
        } else if (node->flags & kJsonDouble) {
            out += " d" + std::to_string(node->value.real);
        } else if (node->flags & (kJsonInteger | kJsonNull)) {
            out += " i" + std::to_string(node->value.integer);
        }
        JSON_CHILDREN children = JSON_NODE::GetChildren(node);
        if (children.count != node->childCount)
            out += " LOST-CHILDREN";
        for (int32_t c = 0; c < children.count; ++c)
            out += " " + KeptTestShow(children.first + c);
        return out + "}";
    }

    DUMP_KEPT_RECORDS kept;
    std::vector<std::string> given;
    bool passedOver = false;
    bool usableAtRead = false;
    int32_t sectionsChecked = 0;
};

// The object records of the first section of the text, as a plain parse
// makes them.
std::vector<std::string> KeptTestPlainRecords(const std::string& text)
{
    std::vector<std::string> out;
    JSON_DOC doc(text.data(), text.size());
    if (!doc.result)
        return out;
    JSON_CHILDREN sections = JSON_NODE::GetChildren(&doc.root);
    if (sections.count == 0)
        return out;
    JSON_CHILDREN records = JSON_NODE::GetChildren(sections.first);
    for (int32_t r = 0; r < records.count; ++r)
        if (records.first[r].flags & kJsonObject)
            out.push_back(KEPT_TEST_SINK::KeptTestShow(records.first + r));
    return out;
}

// Nodes a record of the text holds (the record's own included).
int32_t KeptTestNodeCount(const JSON_NODE* node)
{
    int32_t count = 1;
    JSON_CHILDREN children = JSON_NODE::GetChildren(node);
    for (int32_t c = 0; c < children.count; ++c)
        count += KeptTestNodeCount(children.first + c);
    return count;
}

} // namespace

TEST(DumpKeptRecords, RecordsComeBackAsAPlainParseMakesThem)
{
    struct {
        const char* name;
        std::string section;
    } cases[] = {
        {"cluster records", "{N:\"Action\",I:0,D:[{T:\"Vq=9>\",I:0,Up:\"M+eU[.urU1\",m:47351},{T:\"J=M}^\",I:0}]},\n"
                            "{N:\"caf\xE9\",I:\"!!\",m:\",mPfcAw&kF\",D:[{T:1,W:\"x\"}]},\n"},
        {"largest and odd numbers", "{a:9223372036854775807,b:-9223372036854775807,c:0x7fffffffffffffff,d:1e300,"
                                    "e:-0.0,f:2.5e-310,g:true,h:false,i:null,j:-0}"},
        {"texts of every quoting", "{a:\"\",b:'',c:'single',d:'''tri'ple''',e:bare text to the line end\n,"
                                   "f:\"two\nlines\",g:\"\r\nx\"}"},
        {"quoted and long keys", "{\"quoted key\":1,'apostrophe key':2," + std::string(254, 'k') + ":3}"},
        {"deep and empty containers", "{a:[[[[{b:[1,{c:[]}]}]]]],d:{},e:[],f:[{},{},[{g:1}]]}"},
        {"records that are no object are left out", "1,\"text\",[1,2],{a:1},null,{b:[2]}"},
        {"lines of later records", "\n\n{a:1}\n\n\n{b:\n2,\nc:\n\"x\"}"},
    };
    for (const auto& c : cases) {
        const std::string text = "{S:[" + c.section + "],\nT:[{z:1}],\n}";
        JSON_DOC doc;
        doc.SetText(text.data(), text.size());
        KEPT_TEST_SINK sink;
        ASSERT_EQ(doc.Parse(&sink), 1) << c.name;
        EXPECT_TRUE(sink.passedOver && sink.usableAtRead) << c.name;
        EXPECT_EQ(sink.given, KeptTestPlainRecords(text)) << c.name;
    }
}

TEST(DumpKeptRecords, ARecordAcrossTwoBlocksComesBackWhole)
{
    // Records of 1 to 13 nodes: more than one block of nodes in all, and a
    // record that begins in the first block and ends in the second.
    std::string section;
    for (int32_t r = 0; r < 12000; ++r) {
        section += "{I:" + std::to_string(r) + ",D:[";
        for (int32_t m = 0; m < r % 6; ++m)
            section += "{T:" + std::to_string(m) + ",W:\"w" + std::to_string(r) + "\"},";
        section += "]},\n";
    }
    const std::string text = "{Clu:[" + section + "],\n}";

    JSON_DOC plain(text.data(), text.size());
    ASSERT_EQ(plain.result, 1);
    JSON_CHILDREN records = JSON_NODE::GetChildren(JSON_NODE::GetChildren(&plain.root).first);
    constexpr int32_t kBlockNodes = 65536;
    int32_t before = 0;
    bool straddles = false;
    for (int32_t r = 0; r < records.count; ++r) {
        const int32_t after = before + KeptTestNodeCount(records.first + r);
        straddles = straddles || (before < kBlockNodes && after > kBlockNodes);
        before = after;
    }
    ASSERT_TRUE(straddles) << "the fixture must put a record across the blocks' boundary";

    JSON_DOC doc;
    doc.SetText(text.data(), text.size());
    KEPT_TEST_SINK sink;
    ASSERT_EQ(doc.Parse(&sink), 1);
    ASSERT_TRUE(sink.usableAtRead);
    EXPECT_EQ(sink.kept.NodeCount(), static_cast<size_t>(before));
    const std::vector<std::string> expected = KeptTestPlainRecords(text);
    ASSERT_EQ(sink.given.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        ASSERT_EQ(sink.given[r], expected[r]) << "record " << r;
}

TEST(DumpKeptRecords, RecordsThatCannotComeBackExactlyLeaveTheSetUnusable)
{
    struct {
        const char* name;
        std::string section;
    } cases[] = {
        {"escaped quote in a text", "{a:1},{N:\"say \\\"hi\\\"\"}"},
        {"escaped line break", "{N:\"a\\nb\"}"},
        {"unicode escape", "{N:\"\\u00e9\"}"},
        {"escaped key", "{\"k\\\"ey\":1}"},
        {"key longer than its length field", "{" + std::string(300, 'k') + ":1}"},
    };
    for (const auto& c : cases) {
        const std::string text = "{S:[" + c.section + "],\n}";
        JSON_DOC doc;
        doc.SetText(text.data(), text.size());
        KEPT_TEST_SINK sink;
        ASSERT_EQ(doc.Parse(&sink), 1) << c.name;
        EXPECT_TRUE(sink.passedOver) << c.name;
        EXPECT_FALSE(sink.usableAtRead) << c.name;
        EXPECT_TRUE(sink.given.empty()) << c.name << ": no record is given from an unusable set";
        EXPECT_EQ(sink.kept.NodeCount(), 0u) << c.name << ": its room is given back";
    }
}

namespace {

// A memory whose dump holds the kept sections (its update, its concepts and
// their clusters, named without escapes but for the last name, which the
// caller gives) beside a relation section.
std::string KeptTestDump(int32_t concepts, const char* lastName)
{
    MEMORY memory;
    std::vector<CONCEPT*> made;
    for (int32_t k = 0; k < concepts; ++k)
        made.push_back(MakeConcept(&memory, ("concept " + std::to_string(k)).c_str(), k % 7 == 0 ? 0x20 : 0));
    MakeConcept(&memory, lastName);
    for (int32_t k = 0; k + 3 < concepts; k += 5)
        MakeRelation(&memory, made[static_cast<size_t>(k)], made[0], made[static_cast<size_t>(k + 3)]);
    return DumpToString(&memory);
}

} // namespace

TEST(DumpKeptRecords, LoadsThatReadKeptRecordsSaveTheBytesTheyRead)
{
    struct {
        const char* name;
        int32_t concepts;
        const char* lastName;
    } cases[] = {
        {"small: parsed twice", 20, "last"},
        {"more nodes than one block", 12000, "last"},
        {"an escaped name at the end: the cluster section is parsed", 12000, "say \"hi\"\\"},
        {"odd bytes in names", 3000, "caf\xE9 '''x''' \x7F"},
    };
    for (const auto& c : cases) {
        const std::string text = KeptTestDump(c.concepts, c.lastName);
        MEMORY loaded;
        ASSERT_EQ(ParseDumpText(&loaded, text.data(), text.size(), GetProcessDumpConfig()), 1) << c.name;
        EXPECT_NE(loaded.FindConceptByName(c.lastName), nullptr) << c.name;
        EXPECT_NE(loaded.FindConceptByName("concept 0"), nullptr) << c.name;
        EXPECT_EQ(DumpToString(&loaded), text) << c.name;
    }
}

TEST(DumpKeptRecords, ADumpRefusedLateInAKeptSectionLeavesTheMemoryAsItWas)
{
    const std::string good = KeptTestDump(3000, "last");
    const size_t clusters = good.find("Clu:[");
    ASSERT_NE(clusters, std::string::npos);
    const size_t lastRecord = good.rfind("{N:");
    ASSERT_GT(lastRecord, clusters);
    struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"last cluster record cut", good.substr(0, good.size() - 8)},
        {"unclosed text in the last cluster record", good.substr(0, lastRecord) + "{N:\"open,I:1}]\n}"},
        {"a stray closing bracket after the kept sections", good.substr(0, good.size() - 1) + "]}"},
        {"the last concept record broken", good.substr(0, good.find("Rel:[") - 4) + "{I:}" +
                                               good.substr(good.find("Rel:[") - 3)},
    };
    MEMORY fresh;
    const std::string freshDump = DumpToString(&fresh);
    for (const auto& c : cases) {
        MEMORY memory;
        EXPECT_EQ(ParseDumpText(&memory, c.text.data(), c.text.size(), GetProcessDumpConfig()), 0) << c.name;
        for (STATIC_TYPE type : {ST_CONCEPT, ST_RELATION, ST_CLUSTER, ST_MEMORY_UPDATE})
            EXPECT_EQ(memory.GetTableFor(StaticType(type))->elements.count,
                      fresh.GetTableFor(StaticType(type))->elements.count)
                << c.name << ", type " << type;
        EXPECT_EQ(DumpToString(&memory), freshDump) << c.name;
    }
}
