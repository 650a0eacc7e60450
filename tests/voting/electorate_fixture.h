// A small memory for the grading-model and data-set tests: the inheritance
// link, the three concepts of the vote window ("Participant", "VoteOption",
// "Finds best"), helpers to build options and voters by hand and to read
// their grades; and a guard that gives each test its own law random state.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "voting/grading_model.h"
#include "voting/random_law.h"

#include <vector>

// Saves the shared law state, starts the test from a fixed one, and puts the
// saved state back.
struct LAW_STATE_GUARD {
    uint32_t saved;
    explicit LAW_STATE_GUARD(uint32_t start = kLawRandomSeed) : saved(g_RandomLawState) { g_RandomLawState = start; }
    ~LAW_STATE_GUARD() { g_RandomLawState = saved; }
};

struct ELECTORATE {
    MEMORY memory;
    CONCEPT* inherit;
    CONCEPT* participant;
    CONCEPT* optionType;
    CONCEPT* gradeLink;

    ELECTORATE()
    {
        // Found by the memory's "inheriteAction" handle through its name.
        inherit = memory.CreateConcept(nullptr, "inheriteAction", 0, 1.0f);
        inherit->conceptFlags |= kConceptInheritanceLink;
        participant = memory.CreateConcept(nullptr, "Participant", kVoteOptionFlags, 1.0f);
        optionType = memory.CreateConcept(nullptr, "VoteOption", kVoteOptionFlags, 1.0f);
        gradeLink = memory.CreateConcept(nullptr, "Finds best", kVoteOptionFlags, 1.0f);
    }

    std::vector<RELATION*> Options()
    {
        DYN_ARRAY<RELATION*> list;
        ListOptions(participant, list);
        std::vector<RELATION*> out(list.begin(), list.end());
        list.Free();
        return out;
    }
    std::vector<CONCEPT*> Voters()
    {
        DYN_ARRAY<CONCEPT*> list;
        ListVoters(participant, list);
        std::vector<CONCEPT*> out(list.begin(), list.end());
        list.Free();
        return out;
    }
    // Adds named options (no voters yet).
    void AddOptions(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            CreateOptionConcept(&memory, optionType, participant, gradeLink, nullptr, 0, name);
    }
    // Adds a voter with grade relations to every option, weights 1.0.
    CONCEPT* AddVoter()
    {
        std::vector<RELATION*> options = Options();
        DYN_ARRAY<RELATION*> relations;
        CONCEPT* voter = CreateVoterConcept(&memory, participant, gradeLink, options.data(),
                                            static_cast<int32_t>(options.size()), relations);
        relations.Free();
        return voter;
    }
    // The voter's grade of the option (target of the type relation); -1 when
    // the voter has no grade relation to it.
    static float GradeOf(CONCEPT* voter, RELATION* option)
    {
        for (COMPLETE_RELATION* entry : voter->relationEnds) {
            if (!entry)
                break;
            if (entry->relation && entry->EndIndex() == 0 && entry->relation->data.T == option->data.T)
                return INTERFACEABLE::GetWeight(entry->relation);
        }
        return -1.0f;
    }
    std::vector<float> GradesOf(CONCEPT* voter)
    {
        std::vector<float> grades;
        for (RELATION* option : Options())
            grades.push_back(GradeOf(voter, option));
        return grades;
    }
};
