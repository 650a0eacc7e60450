// The voter grading model: lists of the electorate, the record's laws, grade
// curves, unranked grades, grade jobs, voter and option creation and the
// aggregated grades.
//
// Layout of a voter's relation array, which the simulation walks and whose
// length decides how many law draws a show-order permutation takes:
//   [0]      <voter, inheriteAction, "Participant">  (made with the voter)
//   [1..n]   <voter, "Finds best", option k>         (options-list order)
//   [n+1]    the terminating null
// The vote code creates its concepts and relations inside a
// VOTE_CREATION_SCOPE, so nothing derived joins the array, and nothing is
// queued for the memory's processing. After ReorderByRanking the grade
// relations sit at 0..n-1 in options-list order and the inheritance at n;
// the entry that never moves is the terminating null. An option deleted
// later leaves its voters' arrays through the memory's swap removal.
#include "voting/grading_model.h"

#include "core/frame_array.h"
#include "core/sorting.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "voting/voter_prefetch.h"

#include <cmath>

namespace {

constexpr float kThird = 0.33333334f;
constexpr float kOuterFactor = 2.5f;
constexpr float kCurveSum = 10.0f;
// Creation flags of a voter concept (none) and of an option (an instance).
constexpr uint32_t kVoterFlags = 0;

bool IsInheritanceLink(INTERFACEABLE* link)
{
    return (ConceptFlagsOf(link) & kConceptInheritanceLink) != 0;
}

} // namespace

bool LINK_KIND::IsInheritance(INTERFACEABLE* link)
{
    for (int32_t i = 0; i < known_; ++i)
        if (links_[i] == link)
            return inheritance_[i];
    // A third link: the older of the two is forgotten.
    int32_t at = known_;
    if (known_ < 2) {
        known_ += 1;
    } else {
        links_[0] = links_[1];
        inheritance_[0] = inheritance_[1];
        at = 1;
    }
    links_[at] = link;
    inheritance_[at] = IsInheritanceLink(link);
    return inheritance_[at];
}

namespace {

INTERFACEABLE* OtherEndOf(const CONCEPT* node, const COMPLETE_RELATION* entry)
{
    const RELATION_DATA_t& data = entry->relation->data;
    return data.S == node ? data.T : data.S;
}

// INTERFACEABLE::SetWeight rounds a weight that is not above the element's
// level to a whole level + 1 (0 becomes 1.0). A grade of 0, a voter's own
// weight of 0 and an empty sum must read back as 0: after SetWeight (which
// also refreshes the relation), any rounded value is written back exact.
void SetGradeWeight(INTERFACEABLE* element, float w)
{
    INTERFACEABLE::SetWeight(element, w);
    if (INTERFACEABLE::GetWeight(element) == w)
        return;
    if (WEIGHT_RECORD* current = INTERFACEABLE::GetWeightRecord(element)) {
        WEIGHT_RECORD exact = *current;
        exact.weight = w < 0.0f ? 0.0f : w;
        INTERFACEABLE::SetWeightRecord(element, exact);
    }
}

//-------------------------------------------------------------------------
// Operations of the four job kinds.
//-------------------------------------------------------------------------

CONCEPT* GetNewVoter(GRADE_JOB* job, int32_t, DYN_ARRAY<RELATION*>& relations)
{
    return CreateVoterConcept(job->memory, job->participantType, job->gradeLink, job->options, job->optionCount,
                              relations);
}

CONCEPT* GetExistingVoter(GRADE_JOB* job, int32_t i, DYN_ARRAY<RELATION*>&)
{
    if (!job->sourceVoters || i < 0 || i >= job->sourceVoterCount)
        return nullptr;
    return job->sourceVoters[i];
}

CONCEPT* GetExistingVoterInOrder(GRADE_JOB* job, int32_t i, DYN_ARRAY<RELATION*>& relations)
{
    CONCEPT* voter = GetExistingVoter(job, i, relations);
    if (voter)
        ReorderByRanking(voter, job->optionOrder, job->optionOrderCount);
    return voter;
}

int32_t FillNothing(GRADE_JOB*, float*, int32_t)
{
    return 0;
}

const GRADE_JOB_OPS kJobOps[4] = {
    {&GetNewVoter, &FillNothing},
    {&GetNewVoter, &CopyDatasetGrades},
    {&GetExistingVoter, &FillNothing},
    {&GetExistingVoterInOrder, &FillNothing},
};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Lists of the electorate
//-------------------------------------------------------------------------

int32_t ListOptions(CONCEPT* participantType, DYN_ARRAY<RELATION*>& out)
{
    out.count = 0;
    if (!participantType)
        return 0;
    // The array itself, not an iterator walk: walking would queue
    // reactivations that reorder the arrays between two simulations.
    LINK_KIND links;
    for (COMPLETE_RELATION* entry : participantType->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        if (!relation || entry->EndIndex() != 0 || relation->data.S != participantType ||
            links.IsInheritance(relation->data.L) || !CONCEPT::Cast(relation->data.T))
            continue;
        *out.Push() = relation;
    }
    return out.count;
}

int32_t ListVoters(CONCEPT* participantType, DYN_ARRAY<CONCEPT*>& out)
{
    out.count = 0;
    if (!participantType)
        return 0;
    RITER it(participantType, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextChild(participantType, &it, 0); entry->relation;
         entry = CONCEPT::NextChild(participantType, &it, 0)) {
        if (CONCEPT* voter = CONCEPT::Cast(entry->relation->data.S))
            *out.Push() = voter;
    }
    return out.count;
}

void ReorderByRanking(CONCEPT* voter, RELATION* const* options, int32_t optionCount)
{
    if (!voter || !options)
        return;
    END_LIST& ends = voter->relationEnds;
    const int32_t last = ends.count - 2; // the final entry (the terminating null) stays
    // The other end of each entry, read once: the search below would read it
    // again for every option, through a relation that is seldom in the cache.
    // Keys move with their entries; an entry without relation matches nothing.
    constexpr int32_t kKeyed = 64;
    INTERFACEABLE* keys[kKeyed];
    INTERFACEABLE* const noMatch = reinterpret_cast<INTERFACEABLE*>(&ends);
    const bool keyed = last < kKeyed;
    for (int32_t k = 0; keyed && k <= last; ++k)
        keys[k] = ends[k] && ends[k]->relation ? OtherEndOf(voter, ends[k]) : noMatch;
    for (int32_t i = 0; i < optionCount && i <= last; ++i) {
        INTERFACEABLE* option = options[i] ? options[i]->data.T : nullptr;
        for (int32_t k = i; k <= last; ++k) {
            COMPLETE_RELATION* entry = ends[k];
            if (keyed ? keys[k] != option : !(entry && entry->relation && OtherEndOf(voter, entry) == option))
                continue;
            if (k != i) {
                ends[k] = ends[i];
                ends[i] = entry;
                // Position words follow the records (the concept's index reads them).
                if (ends[k])
                    ends[k]->SetPosition(k);
                entry->SetPosition(i);
                if (keyed) {
                    keys[k] = keys[i];
                    keys[i] = option;
                }
            }
            break;
        }
    }
    CONCEPT::NoteRecordsReordered(voter);
}

int CompareGradeDesc(RELATION* const* left, RELATION* const* right)
{
    return INTERFACEABLE::GetWeight(*right) > INTERFACEABLE::GetWeight(*left) ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Laws and grade curves
//-------------------------------------------------------------------------

RANDOM_LAW_t InflectionPointLaw(const VOTE_RECORD_t& record, int32_t optionCount)
{
    RANDOM_LAW_t law;
    if (!record.generationSwitch)
        return law;
    const float n = static_cast<float>(optionCount);
    law.SetCentred(n * record.slots[0], n * record.slots[1], 0.0f, n);
    return law;
}

RANDOM_LAW_t ResearchLaw(const VOTE_RECORD_t& record, int32_t optionCount)
{
    const float n = static_cast<float>(optionCount);
    RANDOM_LAW_t law;
    law.lower = 0.0f;
    law.upper = n;
    const float centre = n * record.slots[7];
    law.Set(centre, centre + record.slots[6] * 0.33333334f, centre + record.slots[6] * 2.5f);
    return law;
}

RANDOM_LAW_t ShowLaw(const VOTE_RECORD_t& record, int32_t optionCount)
{
    RANDOM_LAW_t law;
    law.lower = 0.0f;
    law.upper = static_cast<float>(optionCount);
    law.Set(0.0f, record.slots[5] * 0.33333334f, record.slots[5] * 2.5f);
    return law;
}

RANDOM_LAW_t SlopeWidthLaw(const VOTE_RECORD_t& record, int32_t optionCount)
{
    RANDOM_LAW_t law;
    if (!record.generationSwitch)
        return law;
    const float n = static_cast<float>(optionCount);
    const float centre = n * record.slots[2];
    law.SetCentred(centre > 3.0f ? centre : 3.0f, n * record.slots[3], 3.0f, 2.0f * n);
    return law;
}

RANDOM_LAW_t RankingOrderLaw(const VOTE_RECORD_t& record, int32_t optionCount)
{
    RANDOM_LAW_t law;
    if (!record.generationSwitch)
        return law;
    law.SetCentred(0.0f, record.slots[4], 0.0f, static_cast<float>(optionCount));
    return law;
}

float BuildGradeCurve(float* curve, RANDOM_LAW_t& inflection, RANDOM_LAW_t& slopeWidth, int32_t optionCount,
                      int32_t linearGrading)
{
    const int32_t n = optionCount;
    if (!curve || n < 1)
        return 0.0f;
    if (linearGrading) {
        for (int32_t i = 0; i < n; ++i)
            curve[i] = static_cast<float>(n) * static_cast<float>(n - i);
        return static_cast<float>(n);
    }
    // One option: its curve would be a single 0 scaled by 10 / 0. It gets the
    // whole grade, and no law is drawn (the slope width's bounds [3, 2] hold
    // no value).
    if (n == 1) {
        curve[0] = kCurveSum;
        return kCurveSum;
    }
    const float w = slopeWidth.DrawWithin(slopeWidth.lower, slopeWidth.upper);
    const float p = inflection.DrawWithin(inflection.lower, inflection.upper);
    RANDOM_LAW_t grade;
    grade.lower = 0.0f;
    grade.upper = 1.0f;
    grade.Set(p, p + w * kThird, p + w * kOuterFactor);
    curve[n - 1] = 0.0f;
    float sum = 0.0f;
    for (int32_t i = n - 2; i >= 0; --i) {
        curve[i] = grade.Density(static_cast<float>(i)) + curve[i + 1];
        sum += curve[i];
    }
    // A law with no mass on the rank positions leaves the curve at 0 rather
    // than dividing by 0.
    if (sum > 0.0f) {
        const float scale = kCurveSum / sum;
        for (int32_t i = 0; i < n; ++i)
            curve[i] *= scale;
    }
    return kCurveSum;
}

float UnrankedOptionGrade(RELATION* const* ranked, int32_t rankedCount, int32_t optionCount, int32_t linearGrading)
{
    const int32_t n = ranked && rankedCount > 0 ? rankedCount : 0;
    FRAME_ARRAY<float> grades = FRAME_ARRAY<float>::CreateReserved(n);
    for (int32_t i = 0; i < n; ++i)
        *grades.Push() = INTERFACEABLE::GetWeight(ranked[i]);
    return UnrankedGradeOf(n > 0 ? grades.Data() : nullptr, n, optionCount, linearGrading);
}

float UnrankedGradeOf(const float* rankedGrades, int32_t rankedCount, int32_t optionCount, int32_t linearGrading)
{
    const float n = static_cast<float>(optionCount);
    if (linearGrading)
        return n * (n - n * 0.5f);
    const int32_t m = (rankedGrades && rankedCount > 1) ? rankedCount - 1 : 0;
    RANDOM_LAW_t law;
    law.lower = 0.0f;
    law.upper = 0.0f;
    law.Set(0.0f, 0.0f, 0.0f);
    if (m > 0) {
        FRAME_ARRAY<float> points = FRAME_ARRAY<float>::CreateReserved(2 * m);
        points.Grow(2 * m);
        for (int32_t i = 0; i < m; ++i) {
            points[2 * i] = static_cast<float>(i);
            points[2 * i + 1] = rankedGrades[i] - rankedGrades[i + 1];
        }
        law.FitPeak(points.Data(), m);
        // Stretched from the m steps to the n options; the left side keeps
        // the fitted values.
        const float stretch = n / static_cast<float>(m);
        law.innerRight *= stretch;
        law.outerRight *= stretch;
    }
    return CurveValueAt(optionCount, law, n * 0.5f);
}

float GreatestGrade(const float* grades, int32_t count)
{
    float best = 0.0f;
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
        if (!any || grades[i] > best) {
            best = grades[i];
            any = true;
        }
    return best;
}

//-------------------------------------------------------------------------
// [SECTION] Grade jobs
//-------------------------------------------------------------------------

GRADE_JOB MakeGradeJob(GRADE_JOB_KIND kind, int32_t first, int32_t end, DYN_ARRAY<CONCEPT*>* voters)
{
    GRADE_JOB job;
    job.ops = &kJobOps[static_cast<int32_t>(kind) & 3];
    job.first = first;
    job.end = end;
    job.voters = voters;
    return job;
}

int32_t CopyDatasetGrades(GRADE_JOB* job, float* curve, int32_t count)
{
    if (!job->grades)
        return 0;
    const int32_t n = count < job->optionCount ? count : job->optionCount;
    for (int32_t k = 0; k < n; ++k)
        curve[k] = job->grades[k];
    return 1;
}

void GenerateGrades(GRADE_JOB* job, RELATION* const* options, int32_t optionCount, const VOTE_RECORD_t& record)
{
    if (!job || !job->ops || optionCount < 0)
        return;
    RANDOM_LAW_t inflection = InflectionPointLaw(record, optionCount);
    RANDOM_LAW_t slopeWidth = SlopeWidthLaw(record, optionCount);
    const RANDOM_LAW_t ranking = RankingOrderLaw(record, optionCount);
    (void)options;
    const int32_t curveCount = optionCount > 0 ? optionCount : 1;
    FRAME_ARRAY<float> curve = FRAME_ARRAY<float>::CreateReserved(curveCount);
    curve.Grow(curveCount);
    DYN_ARRAY<RELATION*> relations;
    // Existing voters are graded in their list's order: their memory is asked for ahead.
    const VOTER_PREFETCH prefetch(job->sourceVoters, job->sourceVoters ? job->sourceVoterCount : 0, true);
    for (int32_t i = job->first; i < job->end; ++i) {
        prefetch.Ahead(i);
        for (int32_t k = 0; k < curveCount; ++k)
            curve[k] = 0.0f;
        relations.count = 0;
        CONCEPT* voter = job->ops->getVoter(job, i, relations);
        if (!voter)
            continue;
        if (record.generationSwitch) {
            BuildGradeCurve(curve.Data(), inflection, slopeWidth, optionCount, record.linearGrading);
            ListAndShuffleGradeRelations(voter, relations, ranking);
        } else if (!job->ops->fillGrades(job, curve.Data(), optionCount)) {
            // No curve from the kind: the grades stay as they are (1.0 for
            // new relations) instead of taking values nobody wrote.
            NormaliseGrades(voter, nullptr, 0, nullptr, 0);
            if (job->voters)
                *job->voters->Push() = voter;
            continue;
        }
        // A voter with more grade relations than options (a broken array)
        // grades only as many as the curve holds.
        const int32_t listed = relations.count < optionCount ? relations.count : optionCount;
        for (int32_t j = listed - 1; j >= 0; --j)
            SetGradeWeight(relations[j], curve[j]);
        NormaliseGrades(voter, relations.data, listed, curve.Data(), optionCount);
        if (job->voters)
            *job->voters->Push() = voter;
    }
    relations.Free();
}

void NormaliseGrades(CONCEPT* voter, RELATION* const* relations, int32_t count, const float* curve,
                     int32_t curveCount)
{
    const float greatest = GreatestGrade(curve, curveCount);
    if (greatest > 0.0f) {
        const float factor = static_cast<float>(count) / greatest;
        for (int32_t j = 0; j < count; ++j)
            SetGradeWeight(relations[j], INTERFACEABLE::GetWeight(relations[j]) * factor);
    }
    // Last: a relation's new weight raises the weight of its lighter ends,
    // the voter among them.
    if (voter)
        SetGradeWeight(voter, 0.0f);
}

void ListAndShuffleGradeRelations(CONCEPT* voter, DYN_ARRAY<RELATION*>& relations, const RANDOM_LAW_t& law)
{
    if (!voter)
        return;
    if (relations.count == 0) {
        LINK_KIND links;
        for (COMPLETE_RELATION* entry : voter->relationEnds) {
            if (!entry)
                break;
            RELATION* relation = entry->relation;
            if (relation && entry->EndIndex() == 0 && relation->data.S == voter &&
                !links.IsInheritance(relation->data.L))
                *relations.Push() = relation;
        }
    }
    DrawPermutation(law, relations.data, relations.count);
}

//-------------------------------------------------------------------------
// [SECTION] Voters, options and aggregated grades
//-------------------------------------------------------------------------

// The flags word is read without the lock by the memory's update thread:
// both changes are atomic read-modify-writes.
VOTE_CREATION_SCOPE::VOTE_CREATION_SCOPE(MEMORY* memory) : memory_(memory)
{
    if (memory_)
        savedFlags_ = __atomic_fetch_or(&memory_->internalFlags, kMemoryNoDerivation | kMemoryNoQueueing,
                                        __ATOMIC_ACQ_REL);
}

VOTE_CREATION_SCOPE::~VOTE_CREATION_SCOPE()
{
    if (memory_) {
        // Only the bits that were clear before the scope are cleared again.
        const uint32_t mine = kMemoryNoDerivation | kMemoryNoQueueing;
        __atomic_fetch_and(&memory_->internalFlags, ~(mine & ~savedFlags_), __ATOMIC_ACQ_REL);
    }
}

CONCEPT* CreateVoterConcept(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, RELATION* const* options,
                            int32_t optionCount, DYN_ARRAY<RELATION*>& relationsOut)
{
    if (!memory || !participantType || !gradeLink)
        return nullptr;
    VOTE_CREATION_SCOPE scope(memory);
    CONCEPT* voter = memory->CreateConcept(participantType, nullptr, kVoterFlags, 1.0f);
    if (!voter)
        return nullptr;
    // The voter's ends are its inheritance and a grade per option: its list
    // takes its room once instead of growing step by step.
    voter->relationEnds.EnsureCapacity(voter->relationEnds.count + (optionCount > 0 ? optionCount : 0));
    for (int32_t k = 0; k < optionCount; ++k) {
        CONCEPT* option = options[k] ? CONCEPT::Cast(options[k]->data.T) : nullptr;
        if (!option)
            continue;
        if (RELATION* grade = CONCEPT::CreateRelation(voter, gradeLink, option, nullptr, 1.0f, 0))
            *relationsOut.Push() = grade;
    }
    return voter;
}

RELATION* CreateOptionConcept(MEMORY* memory, CONCEPT* optionType, CONCEPT* participantType, CONCEPT* gradeLink,
                              CONCEPT* const* voters, int32_t voterCount, const char* name)
{
    if (!memory || !optionType || !participantType || !gradeLink)
        return nullptr;
    VOTE_CREATION_SCOPE scope(memory);
    CONCEPT* option = memory->CreateConcept(optionType, name, kVoteOptionFlags, 1.0f);
    if (!option)
        return nullptr;
    RELATION* typeRelation = CONCEPT::CreateRelation(participantType, gradeLink, option, nullptr, 1.0f, 0);
    if (!typeRelation) {
        memory->DeleteConcept(option);
        return nullptr;
    }
    for (int32_t i = 0; i < voterCount; ++i)
        if (voters[i])
            CONCEPT::CreateRelation(voters[i], gradeLink, option, nullptr, 1.0f, 0);
    return typeRelation;
}

void SumOptionGrades(CONCEPT* const* voters, int32_t voterCount, RELATION* const* options, int32_t optionCount,
                     CONCEPT* participantType)
{
    if (optionCount < 0 || voterCount < 0)
        return;
    FRAME_ARRAY<double> sums = FRAME_ARRAY<double>::CreateReserved(optionCount > 0 ? optionCount : 1);
    sums.Grow(optionCount);
    // The options' concepts, read once (a null option matches nothing).
    FRAME_ARRAY<INTERFACEABLE*> targets = FRAME_ARRAY<INTERFACEABLE*>::CreateReserved(optionCount > 0 ? optionCount : 1);
    INTERFACEABLE* const noTarget = reinterpret_cast<INTERFACEABLE*>(&sums);
    for (int32_t k = 0; k < optionCount; ++k) {
        sums[k] = 0.0;
        *targets.Push() = options[k] ? options[k]->data.T : noTarget;
    }
    LINK_KIND links;
    const VOTER_PREFETCH prefetch(voters, voterCount, false);
    for (int32_t v = 0; v < voterCount; ++v) {
        prefetch.Ahead(v);
        CONCEPT* voter = voters[v];
        if (!voter)
            continue;
        for (COMPLETE_RELATION* entry : voter->relationEnds) {
            if (!entry)
                break;
            RELATION* relation = entry->relation;
            if (!relation || entry->EndIndex() != 0 || relation->data.S != voter ||
                links.IsInheritance(relation->data.L))
                continue;
            INTERFACEABLE* target = relation->data.T;
            for (int32_t k = 0; k < optionCount; ++k)
                if (targets[k] == target) {
                    sums[k] += INTERFACEABLE::GetWeight(relation);
                    break;
                }
        }
    }
    for (int32_t k = 0; k < optionCount; ++k)
        if (options[k])
            SetGradeWeight(options[k], static_cast<float>(sums[k]));
    // After the type relations, whose weights raise the participant type's.
    if (participantType)
        SetGradeWeight(participantType, static_cast<float>(static_cast<int64_t>(voterCount) * optionCount));
}

void RegenerateDataset(CONCEPT* participantType, const VOTE_RECORD_t& record)
{
    if (!participantType)
        return;
    DYN_ARRAY<RELATION*> options;
    DYN_ARRAY<CONCEPT*> voters;
    ListOptions(participantType, options);
    ListVoters(participantType, voters);
    // Each voter is first put in the order of the options list, so that the
    // ranking-order permutation starts from the same order for everyone.
    GRADE_JOB job = MakeGradeJob(GJ_EXISTING_VOTER_IN_OPTION_ORDER, 0, voters.count, nullptr);
    job.memory = INTERFACEABLE::GetMemory(participantType);
    job.participantType = participantType;
    job.options = options.data;
    job.optionCount = options.count;
    job.optionOrder = options.data;
    job.optionOrderCount = options.count;
    job.sourceVoters = voters.data;
    job.sourceVoterCount = voters.count;
    GenerateGrades(&job, options.data, options.count, record);
    SumOptionGrades(voters.data, voters.count, options.data, options.count, participantType);
    voters.Free();
    options.Free();
}
