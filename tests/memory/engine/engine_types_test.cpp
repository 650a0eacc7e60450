// Tests of the relation engine's registered types: the five registrations,
// actuators bound by export name (and written back), sensors and their
// inheritance search, and the chained iterator records.
#include "memory/engine/relations/engine_types.h"

#include "../model/graph_fixture.h"
#include "core/crc32.h"
#include "core/exports.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "memory/model/element_create.h"
#include "memory/model/static_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Callbacks the test program exports, as the behaviour code exports its own,
// and exports of other kinds that a dump may try to bind as actuators.
static float Actuator_EngineTypesProbe(RELATION*)
{
    // The tests in this group compare the probe's address and do not call it, so the returned
    // value decides no result here.
    return 0.0f;
}
// The registry entry carries both a name and a kind, and a lookup has to match both. The save and
// load test of the dump looks this probe up by the same name and asserts that it is found, so
// renaming the function means changing the strings there as well.
BREVANTA_EXPORT(Actuator_EngineTypesProbe, ACTUATOR_CALLBACK);
static float Sensor_EngineTypesProbe(RELATION*)
{
    return 1.0f;
}
// The sensor probe is exported under the actuator callback kind because both callbacks of a SENSOR
// have the type ACTUATOR_CALLBACK, and its Bind looks names up as that kind.
BREVANTA_EXPORT(Sensor_EngineTypesProbe, ACTUATOR_CALLBACK);
static void EngineTypesProbe_Demo(MEMORY*) {}
// This export can be found by its name but has another kind, so binding it as an actuator has to
// leave a null callback and log the kind "demo panel".
BREVANTA_EXPORT(EngineTypesProbe_Demo, DEMO_PANEL);
static float Verify_EngineTypesProbe(INTERFACEABLE*, INTERFACEABLE*)
{
    return 0.0f;
}
BREVANTA_EXPORT(Verify_EngineTypesProbe, SIDE_ACTION_CHECK);

namespace {

ACTUATOR_CALLBACK ProbeActuator()
{
    return &Actuator_EngineTypesProbe;
}

ACTUATOR_CALLBACK ProbeSensor()
{
    return &Sensor_EngineTypesProbe;
}

//-------------------------------------------------------------------------
// Registrations
//-------------------------------------------------------------------------

TEST(EngineTypesRegistration, FiveTypesKeepTheirIndicesAndGetTheirRecords)
{
    // The registration has to come before the table below, because the table copies the g_
    // pointers when it is built. Pointers filled in later would not reach the copies.
    RegisterRelationEngineTypes();
    struct {
        STATIC_TYPE which;
        TYPE_DESC* registered;
        const char* name;
        int32_t objectSize;
    } cases[] = {
        {ST_RITER_CHAIN, g_RiterChainType, "RITER_CHAIN", static_cast<int32_t>(sizeof(RITER_CHAIN))},
        {ST_RELATION, g_RelationType, "RELATION", static_cast<int32_t>(sizeof(RELATION))},
        {ST_SENSOR, g_SensorType, "SENSOR", static_cast<int32_t>(sizeof(SENSOR))},
        {ST_ACTUATOR, g_ActuatorType, "ACTUATOR", static_cast<int32_t>(sizeof(ACTUATOR))},
        {ST_COMPLETE_RELATION, g_CompleteRelationType, "COMPLETE_RELATION",
         static_cast<int32_t>(sizeof(COMPLETE_RELATION))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.registered, nullptr);
        EXPECT_EQ(c.registered, StaticType(c.which));
        EXPECT_EQ(c.registered, TypeDescFindByName(c.name));
        // The position in the type list has to equal the STATIC_TYPE value, so inserting a type
        // between these five means changing the enumeration and the registration order together.
        EXPECT_EQ(c.registered->listIndex, static_cast<int32_t>(c.which));
        EXPECT_EQ(c.registered->objectSize, c.objectSize);
        EXPECT_NE(c.registered->destroyHook, nullptr);
    }
    // The order of the list: RITER_CHAIN, RELATION, SENSOR, ACTUATOR, COMPLETE_RELATION.
    EXPECT_EQ(g_RelationType->listIndex, g_RiterChainType->listIndex + 1);
    EXPECT_EQ(g_CompleteRelationType->listIndex, g_ActuatorType->listIndex + 1);
}

TEST(EngineTypesRegistration, RegisteringAgainAnswersTheExistingDescriptor)
{
    // The first three calls may create the descriptors or find those of an earlier test. The test
    // only requires that the second call for each type returns the same pointer, so it does not
    // depend on the order in which tests run.
    TYPE_DESC* sensor = SENSOR::RegisterType();
    TYPE_DESC* actuator = ACTUATOR::RegisterType();
    TYPE_DESC* chain = RITER_CHAIN::RegisterType();
    EXPECT_EQ(SENSOR::RegisterType(), sensor);
    EXPECT_EQ(ACTUATOR::RegisterType(), actuator);
    EXPECT_EQ(RITER_CHAIN::RegisterType(), chain);
    // Through the registry itself, with another record size: the name wins.
    TYPE_DESC* again = RegisterType(nullptr, {"SENSOR", TYPE_KIND_POOLED_ELEMENT, 8, nullptr, nullptr, nullptr,
                                              nullptr, nullptr});
    // The request asks for objects of 8 bytes under a name that is already taken. The existing
    // descriptor has to come back with its size unchanged, since elements are already laid out by
    // sizeof(SENSOR).
    EXPECT_EQ(again, sensor);
    EXPECT_EQ(sensor->objectSize, static_cast<int32_t>(sizeof(SENSOR)));
}

TEST(EngineTypesRegistration, DumpReferenceReaders)
{
    GRAPH g;
    // Dump records are written with bare keys, so the reader has to accept text that strict JSON
    // would refuse. The same record serves the sensor and the actuator reader below.
    char text[] = "{T:1,I:0,N:\"Actuator_EngineTypesProbe\"}";
    JSON_DOC doc(text, std::strlen(text));
    ASSERT_EQ(doc.result, 1);
    // A dumped sensor comes back as no element.
    EXPECT_EQ(g_SensorType->dumpReadHook(&g.memory, &doc.root), nullptr);
    // A field list without "I" resolves to no relation.
    char noId[] = "{T:1,S:2,L:3}";
    JSON_DOC withoutId(noId, std::strlen(noId));
    ASSERT_EQ(withoutId.result, 1);
    EXPECT_EQ(g_RelationType->dumpReadHook(&g.memory, &withoutId.root), nullptr);
    // The actuator's reader is installed in its descriptor.
    INTERFACEABLE* read = g_ActuatorType->dumpReadHook(&g.memory, &doc.root);
    // The hook returns the general INTERFACEABLE pointer, and GetInterface turns it into the
    // ACTUATOR whose callback can be checked.
    ACTUATOR* actuator = ACTUATOR::GetInterface(read);
    ASSERT_NE(actuator, nullptr);
    EXPECT_EQ(actuator->callback, ProbeActuator());
}

//-------------------------------------------------------------------------
// ACTUATOR
//-------------------------------------------------------------------------

TEST(Actuator, CreateEntersTheMemoryTableWithAnEmptyName)
{
    GRAPH g;
    TYPE_TABLE* table = g.memory.GetTableFor(g_ActuatorType);
    ASSERT_NE(table, nullptr);
    // The count is compared with its value before the call and not with a fixed number, so
    // elements the fixture may have made do not matter.
    const int32_t before = table->elements.count;
    ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
    ASSERT_NE(actuator, nullptr);
    EXPECT_EQ(table->elements.count, before + 1);
    EXPECT_EQ(actuator->GetType(), g_ActuatorType);
    EXPECT_STREQ(actuator->name.c_str(), "");
    EXPECT_EQ(actuator->callback, nullptr);
    EXPECT_TRUE(actuator->flags & kElementMemoryOwned);
}

TEST(Actuator, BindKeepsTheNameAndFindsOnlyRegisteredExports)
{
    GRAPH g;
    struct {
        const char* name;
        const char* kept;
        ACTUATOR_CALLBACK callback;
    } cases[] = {
        {"Actuator_EngineTypesProbe", "Actuator_EngineTypesProbe", ProbeActuator()},
        // Exports of other kinds: a data block, a demo panel, the memory-UI
        // object and a side-action check are never called as an actuator.
        {"MemProcInfo", "MemProcInfo", nullptr},
        {"EngineTypesProbe_Demo", "EngineTypesProbe_Demo", nullptr},
        {"GetMemoryUiObject", "GetMemoryUiObject", nullptr},
        {"Verify_EngineTypesProbe", "Verify_EngineTypesProbe", nullptr},
        // Not exported by the program: unbound, but the name stays for the dump.
        {"Actuator_NotInThisProgram", "Actuator_NotInThisProgram", nullptr},
        // A symbol of the program that is not in the export registry.
        {"malloc", "malloc", nullptr},
        {"", "", nullptr},
        {nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
        ASSERT_NE(actuator, nullptr);
        // Bind answers the callback it found and also stores it, so both are checked against the
        // same expectation. A null answer does not mean that the name was dropped: the kept column
        // holds the name even when nothing was bound.
        EXPECT_EQ(ACTUATOR::Bind(actuator, c.name), c.callback);
        EXPECT_EQ(actuator->callback, c.callback);
        EXPECT_STREQ(actuator->name.c_str(), c.kept);
    }
    // Binding again replaces both.
    ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
    ACTUATOR::Bind(actuator, "Actuator_EngineTypesProbe");
    ACTUATOR::Bind(actuator, "Actuator_Gone");
    // The first Bind had set a callback. If the failed second one left it in place, the actuator
    // would run the probe while its name, and so the next dump, said "Actuator_Gone".
    EXPECT_EQ(actuator->callback, nullptr);
    EXPECT_STREQ(actuator->name.c_str(), "Actuator_Gone");
    EXPECT_EQ(ACTUATOR::Bind(nullptr, "Actuator_EngineTypesProbe"), nullptr);
}

// The log sink is a plain function that receives just the text, so what it captures has to be kept
// outside the test body. Each case clears it first, or lines of earlier cases would be counted
// again.
std::string g_logged;
void CaptureTypeLog(const char* text)
{
    g_logged += text;
}

// Counts line ends, not sink calls: a message handed over in several pieces is still one line, and
// text without a line end counts as none.
int32_t LineCount(const std::string& text)
{
    int32_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

TEST(Actuator, AnUnboundNameIsLoggedOnce)
{
    GRAPH g;
    struct {
        const char* name;
        bool logged;
        const char* says; // a text the line holds beside the name
    } cases[] = {
        {"Actuator_NotInThisProgram", true, "left unbound"},
        {"MemProcInfo", true, "its kind is \"data block\", the caller binds \"actuator callback\""},
        {"EngineTypesProbe_Demo", true, "its kind is \"demo panel\", the caller binds \"actuator callback\""},
        {"Actuator_EngineTypesProbe", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_logged.clear();
        SetLogSink(CaptureTypeLog);
        ACTUATOR::Bind(ACTUATOR::Create(&g.memory), c.name);
        // The sink is taken out right after the call under test, so that log text of later code
        // does not land in g_logged.
        SetLogSink(nullptr);
        // An empty name is not a failed lookup and logs nothing, whereas an unknown name or one of
        // another kind gives exactly one line.
        EXPECT_EQ(LineCount(g_logged), c.logged ? 1 : 0) << g_logged;
        if (c.logged) {
            EXPECT_NE(g_logged.find(c.name), std::string::npos) << g_logged;
            EXPECT_NE(g_logged.find(c.says), std::string::npos) << g_logged;
        }
    }
}

TEST(Actuator, WriteDumpFieldsWritesTheBoundName)
{
    GRAPH g;
    struct {
        const char* name;
        int32_t size;
        const char* written; // null: does not fit (-1)
    } cases[] = {
        {"Actuator_EngineTypesProbe", 1024, "N:\"Actuator_EngineTypesProbe\","},
        {"Actuator_NotInThisProgram", 1024, "N:\"Actuator_NotInThisProgram\","},
        {"", 1024, ""},
        {"say \"hi\" \\ now", 1024, "N:\"say \\\"hi\\\" \\\\ now\","},
        {"Actuator_EngineTypesProbe", 16, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
        ACTUATOR::Bind(actuator, c.name);
        char buffer[1024];
        // The filling makes a missing terminator visible. For the empty name the expected text is
        // "", which matches only if WriteDumpFields itself puts a zero into buffer[0].
        std::memset(buffer, 'x', sizeof(buffer));
        // The size of the case is passed, not that of the buffer. The probe's field takes 30
        // characters: 25 for the name, 3 before it and 2 after it. That fits into 1024 but not
        // into 16, so the last case has to answer -1.
        int32_t n = actuator->WriteDumpFields(buffer, c.size);
        if (!c.written) {
            EXPECT_EQ(n, -1);
            continue;
        }
        // The result counts the characters without the terminator, and escapes count too. The
        // quoted case has a name of 14 characters that grows to 17 by three backslashes, and to 22
        // with the key, the quotes and the comma.
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.written)));
        EXPECT_STREQ(buffer, c.written);
    }
    // A name longer than the field's room is not cut short.
    ACTUATOR* actuator = ACTUATOR::Create(&g.memory);
    // The finished field would need 305 characters, which the buffer of 1024 could hold. The -1
    // therefore comes from a limit on the field itself, and the name in the actuator has to stay
    // whole.
    std::string longName(300, 'a');
    ACTUATOR::Bind(actuator, longName.c_str());
    char buffer[1024];
    EXPECT_EQ(actuator->WriteDumpFields(buffer, sizeof(buffer)), -1);
    EXPECT_STREQ(actuator->name.c_str(), longName.c_str());
}

TEST(Actuator, ReadDumpReferenceRebindsByName)
{
    GRAPH g;
    struct {
        const char* record;
        const char* name;
        ACTUATOR_CALLBACK callback;
    } cases[] = {
        {"{T:1,I:4,N:\"Actuator_EngineTypesProbe\"}", "Actuator_EngineTypesProbe", ProbeActuator()},
        // A dump that names a data block or a demo panel binds nothing: a
        // trigger would otherwise call the block as code.
        {"{T:1,I:0,N:\"MemProcInfo\"}", "MemProcInfo", nullptr},
        {"{T:1,I:0,N:\"EngineTypesProbe_Demo\"}", "EngineTypesProbe_Demo", nullptr},
        {"{T:1,N:\"Actuator_NotInThisProgram\"}", "Actuator_NotInThisProgram", nullptr},
        {"{T:1,I:4}", "", nullptr},
        // Each "N" binds in turn: the last one wins.
        {"{N:\"Actuator_NotInThisProgram\",N:\"Actuator_EngineTypesProbe\"}", "Actuator_EngineTypesProbe",
         ProbeActuator()},
        // Only a text names an export.
        {"{N:12}", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        std::string text = c.record;
        JSON_DOC doc(text.c_str(), text.size());
        ASSERT_EQ(doc.result, 1);
        ACTUATOR* actuator = ACTUATOR::GetInterface(ACTUATOR::ReadDumpReference(&g.memory, &doc.root));
        // An actuator comes back for each of these records, even with no name, an unknown one or a
        // number in its place. What a record fails to supply shows up as an empty name or a null
        // callback, not as a null element.
        ASSERT_NE(actuator, nullptr);
        EXPECT_STREQ(actuator->name.c_str(), c.name);
        EXPECT_EQ(actuator->callback, c.callback);
    }
}

TEST(Actuator, AWrittenActuatorIsReadBackWithItsName)
{
    GRAPH g;
    for (const char* name : {"Actuator_EngineTypesProbe", "Actuator_NotInThisProgram", "quoted \"name\""}) {
        SCOPED_TRACE(name);
        ACTUATOR* written = ACTUATOR::Create(&g.memory);
        ACTUATOR::Bind(written, name);
        char buffer[512] = "{";
        // The fields start behind the opening brace. For the probe name, n is 30: the text fills
        // buffer[1] to buffer[30], with the comma last, and the terminator stands in buffer[31].
        // Replacing the comma keeps that terminator, which strlen relies on below.
        int32_t n = written->WriteDumpFields(buffer + 1, sizeof(buffer) - 2);
        // This has to stop the test before the brace is written: with n at -1 the write would land
        // in front of the buffer, and with 0 it would overwrite the opening brace.
        ASSERT_GT(n, 0);
        buffer[n] = '}'; // the record close takes the place of the last comma
        JSON_DOC doc(buffer, std::strlen(buffer));
        ASSERT_EQ(doc.result, 1);
        ACTUATOR* read = ACTUATOR::GetInterface(ACTUATOR::ReadDumpReference(&g.memory, &doc.root));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->name.c_str(), name);
        EXPECT_EQ(read->callback, written->callback);
    }
}

//-------------------------------------------------------------------------
// SENSOR
//-------------------------------------------------------------------------

TEST(Sensor, BindAndSetCallbacks)
{
    GRAPH g;
    struct {
        const char* first;
        const char* second;
        ACTUATOR_CALLBACK firstCallback;
        ACTUATOR_CALLBACK secondCallback;
    } cases[] = {
        {"Sensor_EngineTypesProbe", "Actuator_EngineTypesProbe", ProbeSensor(), ProbeActuator()},
        {"Sensor_EngineTypesProbe", nullptr, ProbeSensor(), nullptr},
        {"Sensor_NotInThisProgram", "Actuator_EngineTypesProbe", nullptr, ProbeActuator()},
        {"MemProcInfo", "Verify_EngineTypesProbe", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first ? c.first : "(null)");
        SENSOR* sensor = SENSOR::Create(&g.memory);
        ASSERT_NE(sensor, nullptr);
        // Both callbacks are set beforehand so that a null result proves something: Bind has to
        // clear a callback whose name is null, unknown or of another kind. The two names are
        // resolved independently, as the case with only the first one unknown shows.
        SENSOR::SetCallbacks(sensor, ProbeActuator(), ProbeActuator());
        SENSOR::Bind(sensor, c.first, c.second);
        EXPECT_EQ(sensor->firstCallback, c.firstCallback);
        EXPECT_EQ(sensor->secondCallback, c.secondCallback);
    }
    SENSOR* sensor = SENSOR::Create(&g.memory);
    // Two different callbacks are used so that storing them in swapped order would be noticed.
    SENSOR::SetCallbacks(sensor, ProbeSensor(), ProbeActuator());
    EXPECT_EQ(sensor->firstCallback, ProbeSensor());
    EXPECT_EQ(sensor->secondCallback, ProbeActuator());
}

TEST(Sensor, GetInterfaceFindsTheClusterMember)
{
    GRAPH g;
    CONCEPT* lamp = g.Make("lamp", 0);
    CONCEPT* bare = g.Make("bare", 0);
    SENSOR* sensor = SENSOR::Create(&g.memory);
    INTERFACEABLE::Attach(lamp, sensor, 0);
    // A sensor answers itself, while a concept answers the sensor attached to its cluster. Null
    // and a concept without a sensor both give null.
    EXPECT_EQ(SENSOR::GetInterface(sensor), sensor);
    EXPECT_EQ(SENSOR::GetInterface(lamp), sensor);
    EXPECT_EQ(SENSOR::GetInterface(bare), nullptr);
    EXPECT_EQ(SENSOR::GetInterface(nullptr), nullptr);
}

// animal <- cat <- kitten, and a second branch tool <- hammer; sensors are
// placed per case.
struct SENSOR_TREE {
    // The graph has to stay the first member: members are initialised in the order of their
    // declaration, and the concepts below are made through it.
    GRAPH g;
    CONCEPT* animal = g.Make("animal", 0);
    CONCEPT* pet = g.Make("pet", 0);
    CONCEPT* cat = g.Make("cat", 1);
    CONCEPT* kitten = g.Make("kitten", 2);
    CONCEPT* stone = g.Make("stone", 0);

    SENSOR_TREE()
    {
        // The order of these two calls matters. cat gets animal as its first parent and pet as its
        // second, and the case with sensors on both expects the one on animal. stone stays without
        // relations, as the concept outside the ancestry.
        g.Parent(cat, animal);
        g.Parent(cat, pet);
        g.Parent(kitten, cat);
    }
    SENSOR* Place(CONCEPT* at)
    {
        SENSOR* sensor = SENSOR::Create(&g.memory);
        INTERFACEABLE::Attach(at, sensor, 0);
        return sensor;
    }
};

TEST(Sensor, FindInheritedWalksParentsDepthFirst)
{
    // The values from ANIMAL to STONE are indexes into the concepts array built in the loop, so
    // the two orders have to match. NONE is -1 and has to be tested for before it is used as an
    // index.
    enum { NONE = -1, ANIMAL, PET, CAT, KITTEN, STONE };
    struct {
        const char* name;
        int onConcepts[2];
        int start;
        // The class limits which parents are climbed. With PET as the class, kitten goes up
        // through cat, which is a kind of pet, then skips animal although it has a sensor and
        // comes first, and finds the one on pet.
        int cls;
        int expected; // index into onConcepts, or NONE
    } cases[] = {
        {"own sensor first", {KITTEN, ANIMAL}, KITTEN, NONE, 0},
        {"grandparent when the parent has none", {ANIMAL, NONE}, KITTEN, NONE, 0},
        {"parents in order: the first branch that finds one", {PET, ANIMAL}, KITTEN, NONE, 1},
        {"class filter skips parents that are not a kind of it", {ANIMAL, PET}, KITTEN, PET, 1},
        {"none anywhere in the ancestry", {STONE, NONE}, KITTEN, NONE, NONE},
        {"a parent's sensor is not a child's", {KITTEN, NONE}, CAT, NONE, NONE},
        {"no parent that is a kind of the class", {ANIMAL, NONE}, KITTEN, STONE, NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SENSOR_TREE t;
        CONCEPT* concepts[] = {t.animal, t.pet, t.cat, t.kitten, t.stone};
        // A sensor is stored at the same index as its place in onConcepts, so expected can pick
        // the right pointer from here.
        SENSOR* placed[2] = {};
        for (int i = 0; i < 2; ++i)
            if (c.onConcepts[i] != NONE)
                placed[i] = t.Place(concepts[c.onConcepts[i]]);
        SENSOR* found = SENSOR::FindInherited(concepts[c.start], c.cls == NONE ? nullptr : concepts[c.cls]);
        EXPECT_EQ(found, c.expected == NONE ? nullptr : placed[c.expected]);
    }
}

TEST(Sensor, FindInheritedEndsOnAnInheritanceLoop)
{
    GRAPH g;
    CONCEPT* a = g.Make("a", 0);
    CONCEPT* b = g.Make("b", 0);
    // As a loaded file may hold it: a <-> b, with no sensor.
    g.Raw(a, g.inherit, b, 1.0f);
    g.Raw(b, g.inherit, a, 1.0f);
    // With no sensor to stop at, the search goes from a to b and back to a, so it has to notice
    // concepts it has already visited, or it would not end.
    EXPECT_EQ(SENSOR::FindInherited(a, nullptr), nullptr);
    SENSOR* sensor = SENSOR::Create(&g.memory);
    INTERFACEABLE::Attach(b, sensor, 0);
    // The loop check must not end the search too early: b is part of the loop but is still
    // examined once, and its sensor is found.
    EXPECT_EQ(SENSOR::FindInherited(a, nullptr), sensor);
}

TEST(Sensor, GetLinkSensorSearchesFromTheLink)
{
    SENSOR_TREE t;
    CONCEPT* see = t.g.Make("see", 0);
    CONCEPT* glance = t.g.Make("glance", 1);
    t.g.Parent(glance, see);
    // The relation runs from cat by glance to stone, and glance is the link. The search starts
    // there and climbs to see, so a sensor on cat is ignored and one on see is found.
    RELATION* relation = t.g.Raw(t.cat, glance, t.stone, 1.0f);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(RELATION::GetLinkSensor(relation), nullptr);
    t.Place(t.cat); // on an end that is not the link: not found
    EXPECT_EQ(RELATION::GetLinkSensor(relation), nullptr);
    SENSOR* onParent = t.Place(see);
    EXPECT_EQ(RELATION::GetLinkSensor(relation), onParent);
    EXPECT_EQ(RELATION::GetLinkSensor(nullptr), nullptr);
}

//-------------------------------------------------------------------------
// RITER_CHAIN
//-------------------------------------------------------------------------

TEST(RiterChain, TakeAndDestroyGiveEveryRecordBack)
{
    GRAPH g;
    CONCEPT* a = g.Make("a", 0);
    ASSERT_NE(g_RiterChainType, nullptr);
    // The pool belongs to the type and not to the graph, so records of other tests may be alive in
    // it. The checks therefore work with differences from this count.
    const int32_t liveBefore = g_RiterChainType->pool.liveCount;
    struct {
        int length;
        int started;
    } cases[] = {{1, 0}, {1, 1}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length * 10 + c.started);
        RITER_CHAIN* head = nullptr;
        for (int i = 0; i < c.length; ++i) {
            RITER_CHAIN* element = RITER_CHAIN::Take();
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->next, nullptr);
            // Records may come back from the pool after an earlier case used them, so each one has
            // to arrive without a successor and without an iterator left from that use.
            EXPECT_EQ(element->Iterator(), nullptr);
            if (c.started) {
                EXPECT_NE(element->Start(a, &RITER_FILTERS[1], &RITER_FILTERS[1]), nullptr);
            }
            // Each new record is put in front, so head is the one taken last and the chain ends at
            // the first one taken.
            element->next = head;
            head = element;
        }
        EXPECT_EQ(g_RiterChainType->pool.liveCount, liveBefore + c.length);
        if (c.started) {
            // The iterator count belongs to this test's own memory, so it is compared with an
            // absolute number: one running iterator for each started record.
            EXPECT_EQ(g.memory.liveIterators.load(), c.length);
        }
        // The hook receives only the head and has to follow next to the end. For the started chain
        // of three, the pool count falls by 3 and the running iterators go from 3 to 0.
        g_RiterChainType->destroyHook(g_RiterChainType, head);
        EXPECT_EQ(g_RiterChainType->pool.liveCount, liveBefore);
        EXPECT_EQ(g.memory.liveIterators.load(), 0);
    }
}

TEST(RiterChain, DestroyStopsAtALoopedChain)
{
    RITER_CHAIN* a = RITER_CHAIN::Take();
    RITER_CHAIN* b = RITER_CHAIN::Take();
    RITER_CHAIN* c = RITER_CHAIN::Take();
    ASSERT_TRUE(a && b && c);
    // Counted after the three records were taken, so the checks below can subtract from it what
    // has been given back.
    const int32_t live = g_RiterChainType->pool.liveCount;
    a->next = b;
    b->next = c;
    // The loop leads back to b and not to a. A walk that only compared with its starting record
    // would not notice it and would give b back twice.
    c->next = b;
    // Destroy gives back what follows the record, not the record itself: b and c return once each,
    // the count falls by 2, and a stays usable with its next cleared. The type's destroy hook, in
    // contrast, returns the head as well.
    RITER_CHAIN::Destroy(a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(g_RiterChainType->pool.liveCount, live - 2);
    // The caller still holds a and returns it separately, which makes the third record.
    RITER_CHAIN::ReturnToPool(a);
    EXPECT_EQ(g_RiterChainType->pool.liveCount, live - 3);
}

} // namespace
