// A small vocabulary for the classification and precondition tests: the
// structure vocabulary with the equality, precondition and quantifier links,
// people and food classes with leaf instances, and a "likes" link.
//
//   Actor +- person +- alice, bob        Target +- food +- apple, bread
//   Action +- likes (definition <person, likes, food>)
#pragma once

#include "memory/engine/structure/accessors.h"
#include "structure_fixture.h"

struct CLASSIFY_GRAPH {
    STRUCTURE_GRAPH s;
    GRAPH& g = s.g;
    MEMORY& memory = s.g.memory;
    CONCEPT* equalityAction = s.Link("equalityAction");
    CONCEPT* precondAction = s.Link("precondAction");
    CONCEPT* every = s.Link("every");
    CONCEPT* person = s.Plain("person", 2, s.actor);
    CONCEPT* alice = s.Plain("alice", 3, person);
    CONCEPT* bob = s.Plain("bob", 3, person);
    CONCEPT* food = s.Plain("food", 2, s.target);
    CONCEPT* apple = s.Plain("apple", 3, food);
    CONCEPT* bread = s.Plain("bread", 3, food);
    CONCEPT* likes = s.Act("likes");
    RELATION* likesDefinition = s.Define(likes, person, food);

    RELATION* Fact(CONCEPT* a, CONCEPT* link, CONCEPT* b, float truth) { return g.Raw(a, link, b, truth); }
    int32_t RelationCount() { return memory.GetTableFor(StaticType(ST_RELATION))->elements.count; }
    int32_t ConceptCount() { return memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count; }
};
