// Hands the post-creation steps to the memory's loops at start-up: the
// object model runs them through its table of loop operations, since it
// knows nothing of this library.
#include "behaviour/macro_actions.h"
#include "behaviour/role_consequences.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation.h"

namespace {

void ProcessNewRelation(POSTCREATION_LOOP*, INTERFACEABLE* queued)
{
    RELATION* r = RELATION::Cast(queued);
    if (!r)
        return;
    InferRoleConsequences(r);
    DetectMacroActions(r, 1);
}

struct LOOP_OPERATIONS_REGISTRAR {
    LOOP_OPERATIONS_REGISTRAR() { GetPipelineOperations().postCreationProcess = ProcessNewRelation; }
} g_registrar;

} // namespace
