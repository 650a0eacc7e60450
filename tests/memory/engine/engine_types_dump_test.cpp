// Tests of sensors and actuators across a save and a load of the memory
// dump: actuators come back bound by their names, sensors do not come back.
#include "memory/engine/relations/engine_types.h"

#include "../model/text_capture.h"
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
    ACTUATOR_CALLBACK probe = MODULE_RECORD::Own().Find<EXPORT_KIND::ACTUATOR_CALLBACK>("Actuator_EngineTypesProbe");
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
        // Names of exports of other kinds, as an edited or downloaded dump may hold.
        for (const char* name : {"MemProcInfo", "EngineTypesProbe_Demo"}) {
            ACTUATOR* foreign = ACTUATOR::Create(&memory);
            ACTUATOR::Bind(foreign, name);
            INTERFACEABLE::Attach(MakeConcept(&memory, name), foreign, 0);
        }
        SENSOR* sensor = SENSOR::Create(&memory);
        SENSOR::SetCallbacks(sensor, probe, probe);
        INTERFACEABLE::Attach(watch, sensor, 0);
        WriteWholeFile(path, DumpToString(&memory));
    }
    MEMORY loaded;
    MEMORY_LOCK lock(&loaded);
    std::string logged;
    {
        TEXT_CAPTURE capture;
        ASSERT_EQ(MemoryLoadFrom(&loaded, path.c_str()), 1);
        logged = TEXT_CAPTURE::Log();
    }
    for (const char* refused : {"Export \"MemProcInfo\" refused", "Export \"EngineTypesProbe_Demo\" refused"})
        EXPECT_NE(logged.find(refused), std::string::npos) << refused << " in:\n" << logged;
    struct {
        const char* concept_;
        bool hasActuator;
        const char* name;
        ACTUATOR_CALLBACK callback;
    } cases[] = {
        {"say", true, "Actuator_EngineTypesProbe", probe},
        // Still not exported: unbound, and the name kept for the next save.
        {"ask", true, "Actuator_NotInThisProgram", nullptr},
        {"watch", false, "", nullptr},
        // Bound to nothing, the name kept: a trigger finds no callback to call.
        {"MemProcInfo", true, "MemProcInfo", nullptr},
        {"EngineTypesProbe_Demo", true, "EngineTypesProbe_Demo", nullptr},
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
