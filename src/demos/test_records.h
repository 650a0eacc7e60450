// The verb conjugation test's records: CONJUGATION_TEST, one expected
// conjugation (a registered record type, taken from its type's pool), and
// VerbTestStats, the process-wide statistics of the verbs test.
#pragma once

#include "core/dyn_array.h"
#include "core/text.h"

#include <cstdint>

struct ASSOCIATION;
struct TYPE_DESC;

struct CONJUGATION_TEST {
    int32_t marker = -1; // the record's place in its run's table once added
    int32_t reserved = 0;
    ASSOCIATION* verb = nullptr; // the infinitive's lexicon form, or null
    STRING persons[6]; // one text per grammatical person
    uint64_t tenseMask = 0;

    // The registered type (its record, pool and destroy hook), or null.
    static TYPE_DESC* RegisterType();
    // A record from the type's pool, or null.
    static CONJUGATION_TEST* Take();
    // Its texts destroyed, the record back to its pool.
    static void Release(CONJUGATION_TEST* record);
};

// A form the verbs test found wrong: the tense's place in the tenses list
// (or -1), the person 0 to 5 and the verb.
struct VERB_TEST_FAILURE {
    int32_t tense;
    int32_t person;
    ASSOCIATION* verb;
};

struct VerbTestStats {
    // The head: times, count and the two failure lists.
    struct HEAD {
        double analysisMicroseconds = 0.0;    // "tNLU_us"
        double conjugationMicroseconds = 0.0; // "tNLG_us"
        int32_t verbCount = 0;
        DYN_ARRAY<VERB_TEST_FAILURE> generationFailures;
        DYN_ARRAY<VERB_TEST_FAILURE> analysisFailures;
    } head;
    DYN_ARRAY<ASSOCIATION*> verbs;
    DYN_ARRAY<uint64_t> tenses;
    DYN_ARRAY<uint32_t> tenseBits; // per verb: bit i, tested in tense i
    // Forms compared with a reference: conjugated, and analysed back.
    int32_t generationComparisons = 0;
    int32_t analysisComparisons = 0;

    // The process's record (constructed before the entry, destroyed at exit).
    static VerbTestStats& Get();
    // Everything back to zero and empty: each run of the verbs test starts
    // so (kept lists would be divided by the new run's count).
    void Reset();
    // Notes that the verb was tested in that tense (tenses met in order).
    void NoteTested(ASSOCIATION* verb, uint64_t tenseMask);
};
