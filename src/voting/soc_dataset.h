// The preference data set: the reader of PrefLib's ".soc" text (strict
// orders over complete lists) that loads the electorate into the memory, the
// file beside the program or the embedded copy, and the panel's changes of the
// number of voters and of options.
//
// Index of this file:
// [SECTION] Reader limits
// [SECTION] Loading
// [SECTION] Electorate counts
#pragma once

#include "voting/vote_record.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct CONCEPT;
struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Reader limits
//-------------------------------------------------------------------------

constexpr int32_t kSocMaxLine = 4094;      // characters of a line, line feed excluded
constexpr int32_t kSocMaxField = 62;       // characters of a numeric field
constexpr int32_t kSocMaxName = 1023;      // characters of an option name
// Voters one row, or the whole text, may create: far above any survey, it
// keeps a wrong count from filling the memory.
constexpr int64_t kSocMaxVoters = 100000;
// The file read first, beside the program, and the embedded copy.
constexpr const char* kSocDatasetPath = "Res/ED-00014-00000001.soc";
constexpr uint32_t kSocResourceType = 256;
constexpr uint32_t kSocResourceId = 104;
// Largest voter count the panel may ask for.
constexpr int32_t kMaxVoters = 100000;

// One field read as the data set reads numbers: digits accumulate, the first
// '.' or ',' starts the decimal part (a second ends the number), the first
// '-' makes it negative (a second ends it), anything else ends it; the value
// is truncated toward zero.
int64_t ReadSocNumber(const char* field, int32_t length);

//-------------------------------------------------------------------------
// [SECTION] Loading
//-------------------------------------------------------------------------

// What a data set made: its options and its voters.
struct SOC_DATASET_SIZE {
    int32_t options = 0;
    int64_t voters = 0;
};

// Loads "Res/ED-00014-00000001.soc" from the program's folder when it opens
// and parses, else the embedded copy (resource 256, 104). 1 when a data set
// was loaded, 0 when neither was usable (the memory then holds no voter).
// The data set accepted is logged with its path (or "embedded") and its
// numbers of options and voters, a rejected one with the reason. A file
// that opens pauses the memory's updates first, as the vote window does.
// stop (optional) ends the load early once set: see ParseSocDataset.
int32_t LoadSocDataset(MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType, CONCEPT* gradeLink,
                       const std::atomic<bool>* stop = nullptr);
// The same with the file at path read first.
int32_t LoadSocDatasetFrom(const char* path, MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType,
                           CONCEPT* gradeLink, const std::atomic<bool>* stop = nullptr);
// Checks size bytes of text as ParseSocDataset does before it builds: 1
// when the text would be accepted, with declared (optional) receiving its
// numbers of options and voters; 0 when it would be rejected. Builds nothing
// and logs nothing: what a load of the text would cost is known before it.
int32_t CheckSocDataset(const char* text, size_t size, SOC_DATASET_SIZE* declared = nullptr);
// Builds the options, the voters and their grades from size bytes of text.
// The text is checked whole first: a text beyond the reader's limits or with
// a bad row is rejected with a log line and creates nothing (answers 0).
// made (optional) receives what was built. stop (optional) is looked at
// between rows: once set, the build ends there and answers 0, with some of
// the electorate made (the caller that stops a load discards its memory).
int32_t ParseSocDataset(const char* text, size_t size, MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType,
                        CONCEPT* gradeLink, SOC_DATASET_SIZE* made = nullptr,
                        const std::atomic<bool>* stop = nullptr);

//-------------------------------------------------------------------------
// [SECTION] Electorate counts
//-------------------------------------------------------------------------

// Changes the number of options to newCount (below 0 taken as 0, above 12
// refused: answers 0 and changes nothing); new options are created and every
// voter regraded from the record. 1 when done (also when nothing changed).
int32_t SetOptionCount(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, CONCEPT* optionType,
                       int32_t newCount, const VOTE_RECORD_t& record);
// Changes the number of voters to newCount (below 0 taken as 0, capped at
// kMaxVoters); new voters are graded from the record. Answers the count reached.
int32_t SetVoterCount(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, int32_t newCount,
                      const VOTE_RECORD_t& record);
