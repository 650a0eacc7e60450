// CONJUGATION_TEST's registration and pool, and the verbs test's statistics.
#include "demos/test_records.h"

#include "memory/engine/least_type.h"
#include "memory/model/static_types.h"

#include <new>

namespace {

// The destroy hook RegisterType puts in the type's descriptor; Release reaches it through
// desc->destroyHook.
void DestroyConjugationTest(TYPE_DESC_BASE* type, void* object)
{
    DestroyPooled<CONJUGATION_TEST>(type, object);
}

// Registered before the program's entry, as every record type.
struct RECORDS_STARTER {
    RECORDS_STARTER() { CONJUGATION_TEST::RegisterType(); }
};
RECORDS_STARTER g_recordsStarter;

VerbTestStats g_verbTestStats;

} // namespace

TYPE_DESC* CONJUGATION_TEST::RegisterType()
{
    // Take and Release come through here on every call, besides the startup registration, so these
    // steps must stay harmless when repeated.
    TYPE_DESC* desc = StaticType(ST_CONJUGATION_TEST);
    CompleteLeastType(desc, static_cast<int32_t>(sizeof(CONJUGATION_TEST)), DestroyConjugationTest, nullptr, nullptr);
    return DescOfSize<CONJUGATION_TEST>(desc);
}

CONJUGATION_TEST* CONJUGATION_TEST::Take()
{
    TYPE_DESC* desc = RegisterType();
    void* cell = desc ? desc->Take() : nullptr;
    // The pool hands out raw storage; the constructor run in place restores the defaults, marker
    // -1, a null verb and no texts. No descriptor or no cell gives null.
    return cell ? new (cell) CONJUGATION_TEST() : nullptr;
}

void CONJUGATION_TEST::Release(CONJUGATION_TEST* record)
{
    if (TYPE_DESC* desc = RegisterType(); desc && record)
        desc->destroyHook(desc, record);
}

VerbTestStats& VerbTestStats::Get()
{
    return g_verbTestStats;
}

void VerbTestStats::Reset()
{
    head.analysisMicroseconds = 0.0;
    head.conjugationMicroseconds = 0.0;
    head.verbCount = 0;
    head.generationFailures.count = 0;
    head.analysisFailures.count = 0;
    verbs.count = 0;
    tenses.count = 0;
    tenseBits.count = 0;
    generationComparisons = 0;
    analysisComparisons = 0;
}

void VerbTestStats::NoteTested(ASSOCIATION* verb, uint64_t tenseMask)
{
    int32_t v = verbs.IndexOf(verb);
    // verbs and tenseBits grow together, so v indexes both; pushing to one alone would shift every
    // later verb's bits.
    if (v < 0) {
        *verbs.Push(&v) = verb;
        *tenseBits.Push() = 0;
    }
    // The bit number is the tense's place in order of meeting: a verb tested in the first and
    // third tenses met ends with 1 | 4 = 5.
    int32_t t = tenses.IndexOf(tenseMask);
    if (t < 0)
        *tenses.Push(&t) = tenseMask;
    // The 32-bit word holds the first 32 tenses met; the list names six.
    if (t < 32)
        tenseBits[v] |= 1u << t;
}
