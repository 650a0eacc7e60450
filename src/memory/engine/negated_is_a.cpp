// Negation-aware inheritance: whether an element stands for a negated
// relation, the is-a test that answers for such a concept through the
// negative-inheritance test, and the binding of a concept to an actuator
// callback by name.
#include "memory/engine/word_meanings.h"

#include "memory/engine/relations/engine_types.h"
#include "memory/model/memory.h"

#include <cmath>

int32_t IsNegatedRelation(INTERFACEABLE* element, int nullCounts)
{
    RELATION* face = element ? RELATION::GetInterface(element) : nullptr;
    if (!face)
        return 0;
    const float truth = face->data.fTruth;
    if (truth < 0.0f)
        return 1;
    return nullCounts && std::fabs(truth) < kNullTruth ? 1 : 0;
}

int32_t IsAOrNegated(CONCEPT* node, CONCEPT* parent, int nullCounts)
{
    if (!node || !parent)
        return 0;
    // A negated relation is a kind of its parent only through the negative
    // inheritance; plain IsA would take the negation as an affirmation.
    if (IsNegatedRelation(node, nullCounts))
        return CONCEPT::IsNotA(node, parent, nullCounts, 0, 1) ? 1 : 0;
    return CONCEPT::IsA(node, parent) ? 1 : 0;
}

ACTUATOR* CONCEPT::SetActuatorCallback(CONCEPT* node, const char* exportName)
{
    if (!node)
        return nullptr;
    ACTUATOR* actuator = ACTUATOR::GetInterface(node);
    if (!actuator) {
        actuator = ACTUATOR::Create(INTERFACEABLE::GetMemory(node));
        if (!actuator)
            return nullptr;
        INTERFACEABLE::Attach(node, actuator, 0);
    }
    // Bound only through the program's export registry: a name that is not
    // exported there leaves the callback null.
    ACTUATOR::Bind(actuator, exportName);
    return actuator;
}
