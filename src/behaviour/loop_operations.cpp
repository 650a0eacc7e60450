// Hands the two loops' steps to the memory at start-up: the object model runs
// them through its table of loop operations, since it knows nothing of this
// library. The memory viewer's concept panel gets the actuator search.
#include "behaviour/actuators.h"
#include "behaviour/behaviour_loop.h"
#include "behaviour/post_creation.h"
#include "memory/model/pipeline.h"
#include "memory_ui/panel_hooks.h"

namespace {

void ProcessNewRelation(POSTCREATION_LOOP* loop, INTERFACEABLE* queued)
{
    PostCreationProcess(loop, queued);
}

void ProcessQueuedRelation(BEHAVIOUR_LOOP* loop, INTERFACEABLE* queued)
{
    BehaviourProcess(loop, queued);
}

ACTUATOR* FindConceptActuator(CONCEPT* node)
{
    return FindActuatorOf(node, nullptr);
}

struct LOOP_OPERATIONS_REGISTRAR {
    LOOP_OPERATIONS_REGISTRAR()
    {
        PIPELINE_OPERATIONS_t& operations = GetPipelineOperations();
        operations.postCreationBegin = PostCreationBegin;
        operations.postCreationProcess = ProcessNewRelation;
        operations.postCreationEnd = PostCreationEnd;
        operations.processAtCreation = ProcessAtCreation;
        operations.behaviourBegin = BehaviourBegin;
        operations.behaviourProcess = ProcessQueuedRelation;
        operations.behaviourEnd = BehaviourEnd;
        MemoryUiPanelHooks().findActuatorOf = FindConceptActuator;
    }
} g_registrar;

} // namespace
