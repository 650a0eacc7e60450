// Tests of the base memory dump (data/memory/base_dump.json with the
// lexicon's core, as tools/lexicon generates it): the dump's six sections in
// the writer's layout, a concept for every well-known handle
// name with the ids the built-in categories expect, the relation faces the
// memory's start-up and the vote workbench rely on, and ends that resolve.
#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/dump_values.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"

#include "base_dump_path.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

uint32_t Key(const char* text)
{
    return Crc32(text, -1, 0);
}

struct CONCEPT_RECORD {
    int64_t flags = 0;
    int64_t level = 0;
};

struct RELATION_RECORD {
    int64_t ends[4] = {-1, -1, -1, -1};
};

struct CLUSTER_RECORD {
    std::string name;
    int64_t conceptId = -1;
    int64_t relationId = -1;
    bool ownerAccess = false;
    bool wordForm = false;
};

// The dump read with the core's JSON reader into plain records.
struct BASE_DUMP {
    std::string text;
    JSON_DOC doc;
    std::vector<uint32_t> sections;
    std::map<int64_t, CONCEPT_RECORD> concepts;
    std::map<int64_t, RELATION_RECORD> relations;
    std::vector<CLUSTER_RECORD> clusters;
    std::map<std::string, CLUSTER_RECORD> byName;
    size_t lexiconClusters = 0;
    int duplicateConceptIds = 0;

    BASE_DUMP() : text(ReadWhole(BaseDumpPath())), doc(text.data(), text.size())
    {
        if (doc.result != 1)
            return;
        JSON_CHILDREN top = JSON_NODE::GetChildren(&doc.root);
        for (int32_t i = 0; i < top.count; ++i) {
            const JSON_NODE* section = top.first + i;
            sections.push_back(section->keyId);
            JSON_CHILDREN records = JSON_NODE::GetChildren(section);
            for (int32_t r = 0; r < records.count; ++r) {
                const JSON_NODE* record = records.first + r;
                if (section->keyId == Key("Con"))
                    ReadConcept(record);
                else if (section->keyId == Key("Rel"))
                    ReadRelation(record);
                else if (section->keyId == Key("Clu"))
                    ReadCluster(record);
            }
        }
    }

    void ReadConcept(const JSON_NODE* record)
    {
        int64_t id = DumpReadInt64(JSON_NODE::FindChild(record, Key("I")));
        if (concepts.count(id))
            ++duplicateConceptIds;
        CONCEPT_RECORD& c = concepts[id];
        c.flags = DumpReadInt64(JSON_NODE::FindChild(record, Key("F")));
        c.level = DumpReadInt64(JSON_NODE::FindChild(record, Key("D")));
    }

    void ReadRelation(const JSON_NODE* record)
    {
        RELATION_RECORD r;
        const char* keys[4] = {"S", "L", "T", "P"};
        for (int i = 0; i < 4; ++i)
            if (const JSON_NODE* end = JSON_NODE::FindChild(record, Key(keys[i])))
                r.ends[i] = DumpReadInt64(end);
        relations[DumpReadInt64(JSON_NODE::FindChild(record, Key("I")))] = r;
    }

    void ReadCluster(const JSON_NODE* record)
    {
        CLUSTER_RECORD c;
        if (const JSON_NODE* name = JSON_NODE::FindChild(record, Key("N")))
            if (name->flags & kJsonText)
                c.name = name->value.text.chars;
        JSON_CHILDREN members = JSON_NODE::GetChildren(JSON_NODE::FindChild(record, Key("D")));
        for (int32_t m = 0; m < members.count; ++m) {
            const JSON_NODE* member = members.first + m;
            uint32_t type = static_cast<uint32_t>(DumpReadInt64(JSON_NODE::FindChild(member, Key("T"))));
            const JSON_NODE* id = JSON_NODE::FindChild(member, Key("I"));
            if (type == Key("CONCEPT") && id)
                c.conceptId = DumpReadInt64(id);
            else if (type == Key("RELATION") && id)
                c.relationId = DumpReadInt64(id);
            else if (type == Key("ASSOCIATION"))
                c.wordForm = true;
            else if (type == Key("MemoryOwnerAccess"))
                c.ownerAccess = static_cast<uint32_t>(DumpReadInt64(JSON_NODE::FindChild(member, Key("NC")))) ==
                                Key("MemoryOwnerAccess");
        }
        clusters.push_back(c);
        // A word piece's or word form's cluster is named by its text, which
        // a concept or another form may share (the root "second" of
        // seconder; "voile", two tenses of voiler): names are looked up
        // among the other clusters of concepts and relations.
        if (!c.wordForm && (c.conceptId >= 0 || c.relationId >= 0))
            byName[c.name] = c;
        else
            ++lexiconClusters;
    }

    const CONCEPT_RECORD* Concept(const char* name) const
    {
        auto c = byName.find(name);
        if (c == byName.end())
            return nullptr;
        auto found = concepts.find(c->second.conceptId);
        return found == concepts.end() ? nullptr : &found->second;
    }
};

const BASE_DUMP& Dump()
{
    static BASE_DUMP dump;
    return dump;
}

TEST(BaseDump, HasTheWritersLayout)
{
    const BASE_DUMP& d = Dump();
    ASSERT_FALSE(d.text.empty()) << BaseDumpPath();
    ASSERT_EQ(d.doc.result, 1);
    const std::vector<uint32_t> expected = {Key("Cfg"), Key("MemU"), Key("Sni"), Key("Con"), Key("Rel"), Key("Clu")};
    EXPECT_EQ(d.sections, expected);
    // After the generator's comment lines that name its inputs.
    const size_t body = d.text.find("\n{");
    ASSERT_NE(body, std::string::npos);
    for (size_t line = 0; line < body; line = d.text.find('\n', line) + 1)
        EXPECT_EQ(d.text[line], '#') << "line at " << line;
    EXPECT_EQ(d.text.compare(body + 1, 6, "{Cfg:["), 0);
    EXPECT_EQ(d.text.substr(d.text.size() - 4), "],\n}");
    EXPECT_EQ(d.text.find('\r'), std::string::npos);
    EXPECT_EQ(d.duplicateConceptIds, 0);
    // Every cluster is named; every concept has one cluster, which holds
    // only it (the other clusters hold the lexicon's pieces and forms).
    std::set<int64_t> named;
    for (const CLUSTER_RECORD& c : d.clusters) {
        EXPECT_FALSE(c.name.empty());
        if (c.conceptId < 0)
            continue;
        EXPECT_TRUE(d.concepts.count(c.conceptId)) << c.name;
        EXPECT_TRUE(named.insert(c.conceptId).second) << c.name;
    }
    EXPECT_EQ(named.size(), d.concepts.size());
    EXPECT_EQ(d.byName.size() + d.lexiconClusters, d.clusters.size()) << "a concept's name given twice";
}

TEST(BaseDump, HoldsEveryWellKnownHandleName)
{
    const BASE_DUMP& d = Dump();
    std::vector<const char*> names(kAccessNames, kAccessNames + AX_COUNT);
    names.insert(names.end(), kGrammarAccessNames, kGrammarAccessNames + GX_COUNT);
    std::set<std::string> distinct;
    for (const char* name : names) {
        distinct.insert(name);
        EXPECT_NE(d.Concept(name), nullptr) << name;
    }
    EXPECT_EQ(distinct.size(), 121u);
}

TEST(BaseDump, BuiltInCategoryIdsNameTheirConcepts)
{
    const BASE_DUMP& d = Dump();
    struct {
        const char* name;
        int64_t id;
    } cases[] = {
        {"Action", 0},          {"inheriteAction", 9},  {"timePosAction", 12},   {"time", 13},
        {"positionAction", 15}, {"geoPosAction", 17},   {"situationAction", 20}, {"performAction", 24},
        {"attributeAction", 28}, {"stateAction", 32},   {"whWord", 48},          {"followAction", 53},
        {"sentence", 151},      {"wordGroup", 174},     {"word", 178},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(d.byName.count(c.name));
        EXPECT_EQ(d.byName.at(c.name).conceptId, c.id);
    }
    // Every stored flag word holds its id's built-in categories, as the
    // category recomputation would give them.
    for (const auto& [id, record] : d.concepts)
        EXPECT_EQ(static_cast<uint32_t>(record.flags) & BuiltInCategories(static_cast<int32_t>(id)),
                  BuiltInCategories(static_cast<int32_t>(id)))
            << "concept " << id;
    ASSERT_TRUE(d.concepts.count(1198));
}

TEST(BaseDump, FlagsOfTheLinksTheEngineTests)
{
    const BASE_DUMP& d = Dump();
    struct {
        const char* name;
        uint32_t set;
        uint32_t clear;
    } cases[] = {
        {"inheriteAction", kConceptInheritanceLink | kConceptAction, 0},
        {"performAction", kConceptAction | 0x40, kConceptInheritanceLink},
        {"geoPosAction", kConceptPositionLink | kConceptAction, 0},
        // A situation is a kind of state: the walk hands the positions and
        // follows of an action on to its situations through the state rules.
        {"situationAction", kConceptAction | 0x80 | 0x400, 0x40},
        {"followAction", kConceptAction | 0x80 | 0x800, 0x40},
        {"Action", kConceptAction | kConceptRoot, 0x40},
        {"Actor", kConceptRoot, kConceptAction},
        {"Target", kConceptRoot, kConceptAction},
        // The roles of the perform and inheritance definitions are universal
        // parents: definition alignment makes nothing their child.
        {"performActor", kConceptUniversalParent, 0},
        {"performTarget", kConceptUniversalParent, 0},
        {"inheriteActor", kConceptUniversalParent, 0},
        {"inheriteTarget", kConceptUniversalParent, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CONCEPT_RECORD* record = d.Concept(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(record->flags) & c.set, c.set);
        EXPECT_EQ(static_cast<uint32_t>(record->flags) & c.clear, 0u);
    }
    // The situation link's state category comes from its parent.
    bool situationIsAState = false;
    for (const auto& [id, relation] : d.relations)
        situationIsAState |= relation.ends[0] == 20 && relation.ends[1] == 9 && relation.ends[2] == 32;
    EXPECT_TRUE(situationIsAState) << "<situationAction, inheriteAction, stateAction>";
}

TEST(BaseDump, DefiningRelationsAreSelfLinkedFaces)
{
    const BASE_DUMP& d = Dump();
    struct {
        const char* action;
        const char* subject;
        const char* target;
    } cases[] = {
        {"Action", "Actor", "Target"},
        {"performAction", "performActor", "performTarget"},
        {"inheriteAction", "inheriteActor", "inheriteTarget"},
        {"groupAction", "groupActor", "groupTarget"},
        {"attributeAction", "attributeActor", "attributeTarget"},
        {"stateAction", "stateActor", "stateTarget"},
        {"linkAction", "linkActor", "linkTarget"},
        {"meanAction", "meanActor", "meanTarget"},
        {"geoPosAction", "geoPosActor", "Place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(d.byName.count(c.action));
        const CLUSTER_RECORD& cluster = d.byName.at(c.action);
        ASSERT_TRUE(d.relations.count(cluster.relationId));
        const RELATION_RECORD& face = d.relations.at(cluster.relationId);
        EXPECT_EQ(face.ends[0], d.byName.at(c.subject).conceptId);
        EXPECT_EQ(face.ends[1], cluster.conceptId);
        EXPECT_EQ(face.ends[2], d.byName.at(c.target).conceptId);
        EXPECT_EQ(face.ends[3], -1);
    }
}

TEST(BaseDump, EveryRelationEndIsAConcept)
{
    const BASE_DUMP& d = Dump();
    ASSERT_FALSE(d.relations.empty());
    const int64_t inherit = d.byName.at("inheriteAction").conceptId;
    const int64_t action = d.byName.at("Action").conceptId;
    // The concepts that stand for a relation (a cluster binding both).
    std::set<int64_t> withFace;
    for (const CLUSTER_RECORD& c : d.clusters) {
        if (c.relationId >= 0)
            withFace.insert(c.conceptId);
    }
    for (const auto& [id, r] : d.relations) {
        SCOPED_TRACE(id);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(d.concepts.count(r.ends[i])) << "end " << i;
        // Every link stands for a relation: the start-up repair that gives
        // other relations a concept of their own finds nothing to change.
        EXPECT_TRUE(withFace.count(r.ends[1])) << "link " << r.ends[1];
        // An inheritance makes its child one level below its parent.
        if (r.ends[1] == inherit && r.ends[2] == action) {
            EXPECT_EQ(d.concepts.at(r.ends[0]).level, d.concepts.at(action).level + 1);
        }
    }
}

TEST(BaseDump, OwnerAccessIsBoundThroughOneCluster)
{
    const BASE_DUMP& d = Dump();
    int owners = 0;
    for (const CLUSTER_RECORD& c : d.clusters)
        owners += c.ownerAccess ? 1 : 0;
    EXPECT_EQ(owners, 1);
}

//-------------------------------------------------------------------------
// Loaded into a memory
//-------------------------------------------------------------------------

TEST(BaseDump, LoadedEveryWellKnownHandleResolves)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, BaseDumpPath().c_str()), 1);
    EXPECT_EQ(GetDumpLoadWarning(&memory), nullptr);
    // This file and not a fallback: a concept only it names.
    ASSERT_NE(memory.FindConceptByName("performActor"), nullptr);
    // Nothing of the file was dropped.
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count,
              static_cast<int32_t>(Dump().concepts.size()));
    EXPECT_EQ(memory.GetTableFor(StaticType(ST_RELATION))->elements.count,
              static_cast<int32_t>(Dump().relations.size()));
    for (int32_t i = 0; i < AX_COUNT; ++i) {
        CONCEPT* handle = memory.GetAccessConcept(static_cast<ACCESS_INDEX>(i));
        ASSERT_NE(handle, nullptr) << kAccessNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(handle), kAccessNames[i]);
    }
    for (int32_t i = 0; i < GX_COUNT; ++i) {
        CONCEPT* handle = memory.GetGrammarConcept(static_cast<GRAMMAR_ACCESS_INDEX>(i));
        ASSERT_NE(handle, nullptr) << kGrammarAccessNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(handle), kGrammarAccessNames[i]);
    }
}

// Disabled until the cluster reader finds the "MemoryOwnerAccess" type: the
// handle enters its descriptor in TypeList itself, and TypeDescFindById
// answers only descriptors made by RegisterType, so the entry is skipped.
TEST(BaseDump, LoadedOwnerAccessDesignatesItsConcept)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, BaseDumpPath().c_str()), 1);
    EXPECT_NE(TypeDescFindById(Key("MemoryOwnerAccess")), nullptr);
    CONCEPT* owner = memory.GetOwnerConcept();
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(owner), "MemoryOwner");
}

TEST(BaseDump, LoadedDefinitionsOfTheVoteWorkbench)
{
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    ASSERT_EQ(MemoryLoadFrom(&memory, BaseDumpPath().c_str()), 1);
    CONCEPT* action = memory.GetAccessConcept(AX_Action);
    CONCEPT* perform = memory.GetAccessConcept(AX_performAction);
    CONCEPT* inherit = memory.GetAccessConcept(AX_inheriteAction);
    ASSERT_TRUE(action && perform && inherit);
    EXPECT_TRUE(inherit->conceptFlags & kConceptInheritanceLink);
    struct {
        CONCEPT* node;
        const char* subject;
        const char* target;
    } cases[] = {
        {action, "Actor", "Target"},
        {perform, "performActor", "performTarget"},
        // A link without a face of its own takes the definition of "Action".
        {memory.GetAccessConcept(AX_resultAction), "Actor", "Target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(INTERFACEABLE::GetName(c.node));
        RELATION* definition = CONCEPT::GetDefiningRelation(c.node);
        ASSERT_NE(definition, nullptr);
        EXPECT_STREQ(INTERFACEABLE::GetName(definition->data.S), c.subject);
        EXPECT_STREQ(INTERFACEABLE::GetName(definition->data.T), c.target);
    }
    // The vote workbench's grade link under performAction: a grade relation
    // gives its voter and option no parents from the definition.
    CONCEPT* participant = memory.CreateConcept(memory.GetAccessConcept(AX_Actor), "Participant", 512, 1.0f);
    CONCEPT* findsBest = memory.CreateConcept(perform, "Finds best", 512, 1.0f);
    CONCEPT* voter = memory.CreateConcept(participant, nullptr, 0, 1.0f);
    CONCEPT* option = memory.CreateConcept(participant, nullptr, 512, 1.0f);
    ASSERT_TRUE(participant && findsBest && voter && option);
    EXPECT_TRUE(findsBest->conceptFlags & kConceptAction);
    EXPECT_EQ(CONCEPT::GetDefiningRelation(findsBest), CONCEPT::GetDefiningRelation(perform));
    const int32_t voterEnds = voter->RelationEndCount();
    ASSERT_NE(CONCEPT::CreateRelation(voter, findsBest, option, nullptr, 1.0f, 0), nullptr);
    EXPECT_EQ(voter->RelationEndCount(), voterEnds + 1);
}

} // namespace
