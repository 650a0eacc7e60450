// Tests of sensors and actuators across a save and a load of the memory
// dump: actuators come back bound by their names, sensors do not come back.
#include "memory/engine/relations/engine_types.h"

#include "dump_test_support.h"
#include "core/exports.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EngineTypesDump : public DumpFolderTest {};

TEST_F(EngineTypesDump, ActuatorsAreReboundByNameAndSensorsAreNotRestored)
{
    const std::string path = Path("dump.json");
    void* probe = MODULE_RECORD::Own().FindExport("Actuator_EngineTypesProbe");
    ASSERT_NE(probe, nullptr);
    {
        MEMORY memory;
        MEMORY_LOCK lock(&memory);
        CONCEPT* say = MakeConcept(&memory, "say");
        CONCEPT* ask = MakeConcept(&memory, "ask");
        CONCEPT* watch = MakeConcept(&memory, "watch");
        ACTUATOR* bound = ACTUATOR::Create(&memory);
        ACTUATOR::Bind(bound, "Actuator_EngineTypesProbe");
        INTERFACEABLE::Attach(say, bound, 0);
        ACTUATOR* unbound = ACTUATOR::Create(&memory);
        ACTUATOR::Bind(unbound, "Actuator_NotInThisProgram");
        INTERFACEABLE::Attach(ask, unbound, 0);
        SENSOR* sensor = SENSOR::Create(&memory);
        SENSOR::SetCallbacks(sensor, probe, probe);
        INTERFACEABLE::Attach(watch, sensor, 0);
        WriteWholeFile(path, DumpToString(&memory));
    }
    MEMORY loaded;
    MEMORY_LOCK lock(&loaded);
    ASSERT_EQ(MemoryLoadFrom(&loaded, path.c_str()), 1);
    struct {
        const char* concept_;
        bool hasActuator;
        const char* name;
        void* callback;
    } cases[] = {
        {"say", true, "Actuator_EngineTypesProbe", probe},
        // Still not exported: unbound, and the name kept for the next save.
        {"ask", true, "Actuator_NotInThisProgram", nullptr},
        {"watch", false, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.concept_);
        CONCEPT* node = loaded.FindConceptByName(c.concept_);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(SENSOR::GetInterface(node), nullptr);
        ACTUATOR* actuator = ACTUATOR::GetInterface(node);
        ASSERT_EQ(actuator != nullptr, c.hasActuator);
        if (!actuator)
            continue;
        EXPECT_STREQ(actuator->name.c_str(), c.name);
        EXPECT_EQ(actuator->callback, c.callback);
    }
}

} // namespace
