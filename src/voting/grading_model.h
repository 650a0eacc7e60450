// The voter grading model: how the electorate lives in the knowledge memory
// (voters and options are concepts, a voter's grade of an option is the weight
// of the relation <voter, "Finds best", option>), the laws a record gives the
// grade curves, the grade curves themselves, the grade of unranked options,
// and the jobs that create voters and (re)generate their grades.
//
// Index of this file:
// [SECTION] Lists of the electorate
// [SECTION] Laws and grade curves
// [SECTION] Grade jobs
// [SECTION] Voters, options and aggregated grades
//
// Everything here runs under the memory lock, on the viewer thread.
#pragma once

#include "core/dyn_array.h"
#include "voting/random_law.h"
#include "voting/vote_record.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct RELATION;

// The largest number of options the workbench handles (the panel refuses more).
constexpr int32_t kMaxVoteOptions = 12;

// Concept flags of the type concepts and of every option: an instance.
constexpr uint32_t kVoteOptionFlags = 512;

//-------------------------------------------------------------------------
// [SECTION] Lists of the electorate
//-------------------------------------------------------------------------

struct INTERFACEABLE;

// Whether a link is an inheritance link, remembered for the two links last
// asked about: a voter's relations have two links between them, and a walk
// over the electorate reads nothing else of the links. For one walk that
// changes no concept's flags.
class LINK_KIND {
public:
    bool IsInheritance(INTERFACEABLE* link);

private:
    INTERFACEABLE* links_[2] = {};
    bool inheritance_[2] = {};
    int32_t known_ = 0;
};

// The options list: the participant type's relations whose link is not an
// inheritance link, in the order of its relation array (destroyed relations
// skipped); each one's target is an option. Replaces out; answers the count.
int32_t ListOptions(CONCEPT* participantType, DYN_ARRAY<RELATION*>& out);
// The voter list: the children of the participant type, in the memory's
// child order. Replaces out; answers the count.
int32_t ListVoters(CONCEPT* participantType, DYN_ARRAY<CONCEPT*>& out);

// Puts the voter's relation entries in the order of the options list: for
// each position i, the first entry among positions i .. count-2 whose other
// end is option i is swapped into position i. The last entry never moves.
void ReorderByRanking(CONCEPT* voter, RELATION* const* options, int32_t optionCount);

// Gnome-sort predicate (core/sorting.h): nonzero when the right relation has
// the greater grade, so a sort puts the best grade first and keeps equal
// grades in their order.
int CompareGradeDesc(RELATION* const* left, RELATION* const* right);

//-------------------------------------------------------------------------
// [SECTION] Laws and grade curves
//-------------------------------------------------------------------------

// The laws of a record for n options; all zero (draw function null) when the
// record's generation switch is off, and then nobody draws from them.
RANDOM_LAW_t InflectionPointLaw(const VOTE_RECORD_t& record, int32_t optionCount);
RANDOM_LAW_t SlopeWidthLaw(const VOTE_RECORD_t& record, int32_t optionCount);
RANDOM_LAW_t RankingOrderLaw(const VOTE_RECORD_t& record, int32_t optionCount);

// The laws of a vote over n options, whatever the generation switch: how
// many options each voter studies, and the order the options are shown in.
RANDOM_LAW_t ResearchLaw(const VOTE_RECORD_t& record, int32_t optionCount);
RANDOM_LAW_t ShowLaw(const VOTE_RECORD_t& record, int32_t optionCount);

// The grade of each rank position (0 the best) into curve (optionCount
// floats). Linear grading: n * (n - i), answers n. Otherwise a drawn slope
// width and inflection point shape a law whose cumulative density from the
// top, scaled to a sum of 10, is the curve; answers 10.0. A single option
// gets the whole grade (10.0); fewer than one option: nothing, answers 0.
float BuildGradeCurve(float* curve, RANDOM_LAW_t& inflection, RANDOM_LAW_t& slopeWidth, int32_t optionCount,
                      int32_t linearGrading);

// The grade a voter gives the options it did not rank, from its ranked
// relations (sorted by grade, best first). Linear grading: n * (n - n * 0.5).
// Otherwise a law fitted on the largest step between neighbour grades,
// stretched to n options, read at n * 0.5 (1.0 with a single ranked option).
float UnrankedOptionGrade(RELATION* const* ranked, int32_t rankedCount, int32_t optionCount, int32_t linearGrading);
// The same from the ranked grades themselves (best first).
float UnrankedGradeOf(const float* rankedGrades, int32_t rankedCount, int32_t optionCount, int32_t linearGrading);
// The greatest of count grades; the first wins among equals, 0 for none.
float GreatestGrade(const float* grades, int32_t count);

//-------------------------------------------------------------------------
// [SECTION] Grade jobs
//-------------------------------------------------------------------------

enum GRADE_JOB_KIND : int32_t {
    GJ_NEW_VOTER = 0,                       // creates voter i
    GJ_NEW_VOTER_FROM_ROW = 1,              // creates voter i, grades from a data set row
    GJ_EXISTING_VOTER = 2,                  // voter i of the source list, as it is
    GJ_EXISTING_VOTER_IN_OPTION_ORDER = 3,  // voter i of the source list, reordered after the option order
};

struct GRADE_JOB;
struct GRADE_JOB_OPS {
    // Voter i; relations receives its new grade relations for the creating
    // kinds (left empty otherwise). Null when the voter cannot be had.
    CONCEPT* (*getVoter)(GRADE_JOB* job, int32_t i, DYN_ARRAY<RELATION*>& relations);
    // Generation off: writes the voter's curve (one grade per listed
    // relation); answers 0 when the kind supplies none (the curve stays as it is).
    int32_t (*fillGrades)(GRADE_JOB* job, float* curve, int32_t count);
};

struct GRADE_JOB {
    const GRADE_JOB_OPS* ops = nullptr;
    int32_t first = 0;
    int32_t end = 0; // excluded
    DYN_ARRAY<CONCEPT*>* voters = nullptr; // each graded voter is appended (may be null)
    // Data of the kinds.
    MEMORY* memory = nullptr;
    CONCEPT* participantType = nullptr;
    CONCEPT* gradeLink = nullptr;
    RELATION* const* options = nullptr; // the options list (type relations)
    int32_t optionCount = 0;
    RELATION* const* optionOrder = nullptr; // existing voter in option order
    int32_t optionOrderCount = 0;
    const float* grades = nullptr; // a data set row: grade of option k at k
    CONCEPT* const* sourceVoters = nullptr; // the existing kinds read voter i here
    int32_t sourceVoterCount = 0;
};

// A job of the kind over [first, end), appending to voters; the caller fills
// the data its kind reads.
GRADE_JOB MakeGradeJob(GRADE_JOB_KIND kind, int32_t first, int32_t end, DYN_ARRAY<CONCEPT*>* voters);

// Row grades into the voter's curve (generation off, data set row).
int32_t CopyDatasetGrades(GRADE_JOB* job, float* curve, int32_t count);

// Grades voters first .. end-1 of the job from the record. Generation on:
// a grade curve is built per voter and its grade relations, listed and
// permuted with the ranking-order law, take the curve's values in that order.
// Generation off: the kind's fill supplies the curve (a data set row), the
// relations keep their order. Then the grades are normalised, so that every
// voter's best grade equals its number of grade relations, and the voter is
// appended to the job's list.
void GenerateGrades(GRADE_JOB* job, RELATION* const* options, int32_t optionCount, const VOTE_RECORD_t& record);
// Every listed relation's weight is multiplied by count / (greatest curve
// entry) (nothing is scaled when that entry is not above 0); then the voter's
// own weight becomes 0.
void NormaliseGrades(CONCEPT* voter, RELATION* const* relations, int32_t count, const float* curve,
                     int32_t curveCount);
// Lists the voter's grade relations into relations when it is still empty,
// then permutes the list with the law.
void ListAndShuffleGradeRelations(CONCEPT* voter, DYN_ARRAY<RELATION*>& relations, const RANDOM_LAW_t& law);

//-------------------------------------------------------------------------
// [SECTION] Voters, options and aggregated grades
//-------------------------------------------------------------------------

// A voter under the participant type, with one grade relation (weight 1.0)
// to the option of each type relation of the list, in list order, appended
// to relationsOut. Null when the memory cannot supply it.
CONCEPT* CreateVoterConcept(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, RELATION* const* options,
                            int32_t optionCount, DYN_ARRAY<RELATION*>& relationsOut);
// An option under the option type (named name, or unnamed with null), its
// type relation from the participant type, and a grade relation (weight 1.0)
// from every voter of the list. Answers the type relation, null on failure.
RELATION* CreateOptionConcept(MEMORY* memory, CONCEPT* optionType, CONCEPT* participantType, CONCEPT* gradeLink,
                              CONCEPT* const* voters, int32_t voterCount, const char* name = nullptr);

// Aggregated grades: each type relation weighs the sum of the listed voters'
// grades of its option; the participant type weighs voters * options.
void SumOptionGrades(CONCEPT* const* voters, int32_t voterCount, RELATION* const* options, int32_t optionCount,
                     CONCEPT* participantType);
// Regrades every voter from the record (each voter first put in the order of
// the options list), then recomputes the aggregated grades.
void RegenerateDataset(CONCEPT* participantType, const VOTE_RECORD_t& record);

// While alive, relations the vote code creates are neither derived from
// (no inheritance alignment, no action model) nor queued for the memory's
// processing: a voter's relation array then holds exactly its inheritance
// relation and its grade relations, in creation order.
class VOTE_CREATION_SCOPE {
public:
    explicit VOTE_CREATION_SCOPE(MEMORY* memory);
    ~VOTE_CREATION_SCOPE();
    VOTE_CREATION_SCOPE(const VOTE_CREATION_SCOPE&) = delete;
    VOTE_CREATION_SCOPE& operator=(const VOTE_CREATION_SCOPE&) = delete;

private:
    MEMORY* memory_;
    uint32_t savedFlags_ = 0;
};
