// The tests file "Res/NLU_tests.json": French sentences, each with the
// relations that understanding it must create ("NLUres", with the speech act
// of the sentence in "Struct") and must not create ("NLUunWantedRes"), its
// speaker and listener, labels and focus concepts; points of interest
// ("POIs") go to the dialog layer. Keys are matched by their CRC-32.
//
// Tests are read once per process, into the first memory that asks. A test
// that the understanding could not hold (more than 16 expected or unwanted
// records, the speech-act records included; a reference to a record its
// understanding does not have; no sentence) is refused whole with one log
// line naming it; the other tests load.
//
// Runs under the memory lock held by the caller.
#pragma once

#include <cstdint>

struct JSON_NODE;
struct MEMORY;

namespace TAL {

struct UNDERSTANDING;

// Reads the tests file into the memory unless a memory already did.
void LoadTests(MEMORY* memory);
// Appends one record to the understanding and reads its ends, truth and
// references; true when subject, link and target are all set. An
// understanding that is full takes nothing (false).
bool ReadTestRelation(MEMORY* memory, const JSON_NODE* object, UNDERSTANDING* understanding);
// Set once the first LoadTests ran.
bool AreTestsLoaded();

// The tests file read instead of "Res/NLU_tests.json" beside the executable,
// and the loaded flag put back, so that the unit tests read fixture files
// one after the other (null restores the default path).
void SetTestsFilePath(const char* path);
void ForgetLoadedTests();

} // namespace TAL
