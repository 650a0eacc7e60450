// The action-definition fixture. Base concepts: "person", "meat",
// "loveAction", "eatAction", and the place: the target sub-element of the
// memory's geoPosAction (never created here).
#include "demos/action_definition_test.h"

#include "core/log.h"
#include "demos/base_concepts.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

// Looks up the base concepts, builds three relations, turns each into a concept so that results
// can chain them, then makes one instance of the middle relation and searches from its two ends.
// Each stage needs the pointers of the one before, so a null among them ends the run early.
int ACTION_DEFINITION::ValidationTest(MEMORY* memory)
{
    if (!memory)
        return 0;
    memory->SetBlockReason(2, "ACTION_DEFINITION::ValidationTest");
    CONCEPT* person = BaseConcept(memory, "person");
    CONCEPT* meat = BaseConcept(memory, "meat");
    CONCEPT* love = BaseConcept(memory, "loveAction");
    CONCEPT* eat = BaseConcept(memory, "eatAction");
    CONCEPT* geoPos = memory->GetAccessConcept(AX_geoPosAction);
    CONCEPT* place = geoPos ? CONCEPT::GetSubElement(geoPos, 2, 0) : nullptr;
    // Tested before anything is created: a missing concept leaves no half-built definition in the
    // memory. A null geoPos shows up here as a null place.
    if (!person || !meat || !love || !eat || !place) {
        LogPrintf("ACTION_DEFINITION::ValidationTest: the memory lacks person, meat, loveAction, eatAction "
                  "or the place of geoPosAction\n");
        return 0;
    }
    RELATION* d1 = CONCEPT::CreateRelation(meat, love, place, nullptr, 1.0f, 0);
    RELATION* d2 = CONCEPT::CreateRelation(person, eat, meat, nullptr, 1.0f, 0);
    RELATION* d3 = CONCEPT::CreateRelation(person, love, place, nullptr, 1.0f, 0);
    // AddResult links concepts, not relations, so each relation needs its concept form. A relation
    // that failed gives null here, and the one test below covers both failures.
    CONCEPT* c1 = d1 ? GetOrCreateRelationConcept(d1, nullptr) : nullptr;
    CONCEPT* c2 = d2 ? GetOrCreateRelationConcept(d2, nullptr) : nullptr;
    CONCEPT* c3 = d3 ? GetOrCreateRelationConcept(d3, nullptr) : nullptr;
    if (!c1 || !c2 || !c3)
        return 0;
    CONCEPT::AddResult(c1, c2, 1.0f);
    CONCEPT::AddResult(c2, c3, 1.0f);
    CONCEPT* person1 = memory->CreateConcept(person, nullptr, 0, 1.0f);
    CONCEPT* meat1 = memory->CreateConcept(meat, nullptr, 0, 1.0f);
    // The link is c2, not eat: this ties the instance to the definition that carries the results.
    CONCEPT::CreateRelation(person1, c2, meat1, nullptr, 0.0f, 0x10);
    // The loving that the instance leads to, looked up from both of its ends.
    for (CONCEPT* end : {meat1, person1}) {
        // Built anew for each end, so the search from person1 starts with nothing left from
        // meat1's.
        RITER it(end, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT found{};
        CONCEPT::FindRelation(end, &found, love, 0x1B0, &it);
    }
    return 0;
}
