// The action-definition fixture: an action defined by chained results (the
// meat loved in a place; a person eating meat results from it; a person
// loving the place results from that) and an unasserted instance of the
// middle one, on which the results are looked up. Run by the unit tests
// only; writes nothing to the test dump.
#pragma once

struct MEMORY;

struct ACTION_DEFINITION {
    // Blocks the memory (kind 2, its own name), leaves everything it made in
    // the memory, and returns 0. A missing base concept is logged and ends
    // the fixture early (still 0).
    static int ValidationTest(MEMORY* memory);
};
