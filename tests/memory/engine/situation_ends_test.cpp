// Tests of the situation refinement: an element placed in a situation has
// the ends of its own relation made kinds of its main parent's ends.
//
//   <Giver, Giving, Receiver>   the parent's relation (Giving is its link)
//   <pierre, aGiving, marie>    the element's relation, aGiving a Giving
#include "memory/engine/situation_ends.h"

#include "structure_fixture.h"

#include <gtest/gtest.h>

namespace {

struct SITUATED : STRUCTURE_GRAPH {
    CONCEPT* giver = Plain("Giver", 1, entity);
    CONCEPT* receiver = Plain("Receiver", 1, entity);
    CONCEPT* giving = Act("Giving");
    CONCEPT* aGiving = g.Make("aGiving", 3);
    CONCEPT* pierre = Plain("pierre", 4, entity);
    CONCEPT* marie = Plain("marie", 4, entity);
    CONCEPT* party = Plain("party", 4, entity);

    SITUATED()
    {
        Define(giving, giver, receiver);
        // Made without the derivation that would align the ends at once.
        g.memory.internalFlags |= kMemoryNoDerivation;
        Define(aGiving, pierre, marie);
        g.Parent(aGiving, giving);
        g.memory.internalFlags &= ~kMemoryNoDerivation;
    }
};

TEST(SituationEnds, AnElementInASituationRefinesItsEnds)
{
    SITUATED f;
    RELATION* placed = f.Fact(f.party, f.situationAction, f.aGiving);
    RefineSituationEnds(f.situationAction, placed);
    EXPECT_TRUE(CONCEPT::IsA(f.pierre, f.giver));
    EXPECT_TRUE(CONCEPT::IsA(f.marie, f.receiver));
    EXPECT_FALSE(CONCEPT::IsA(f.pierre, f.receiver));
}

TEST(SituationEnds, WhatRefinesNothing)
{
    struct {
        const char* name;
        CONCEPT* STRUCTURE_GRAPH::*link;
        bool derives;
    } cases[] = {
        {"a link that is no situation", &STRUCTURE_GRAPH::geoPosAction, true},
        {"a result link", &STRUCTURE_GRAPH::resultAction, true},
        {"the memory derives nothing", &STRUCTURE_GRAPH::situationAction, false},
    };
    for (const auto& c : cases) {
        SITUATED f;
        if (!c.derives)
            f.g.memory.internalFlags |= kMemoryNoDerivation;
        CONCEPT* link = f.*c.link;
        RefineSituationEnds(link, f.Fact(f.party, link, f.aGiving));
        EXPECT_FALSE(CONCEPT::IsA(f.pierre, f.giver)) << c.name;
    }
}

} // namespace
