// VOTE_VIEWER: construction of the workbench, the grid plan, the batch with
// its grid walk, and the vote cache of the window.
//
// Index of this file:
// [SECTION] Construction
// [SECTION] Grid plan
// [SECTION] Batch
// [SECTION] Vote cache
#include "voting/vote_viewer.h"

#include "core/common_heap.h"
#include "core/log.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "shell/ui/toasts.h"
#include "voting/grading_model.h"
#include "voting/soc_dataset.h"
#include "voting/vote_simulation.h"

#include <cstdio>
#include <cstring>
#include <ctime>

//-------------------------------------------------------------------------
// [SECTION] Construction
//-------------------------------------------------------------------------

VOTE_VIEWER::VOTE_VIEWER(MEMORY* owner, const char* datasetPath, const char* cachePathOverride)
    : VOTE_VIEWER(DEFERRED_t{}, cachePathOverride)
{
    BuildElectorate(owner, datasetPath);
    FinishConstruction();
}

VOTE_VIEWER::VOTE_VIEWER(DEFERRED_t, const char* cachePathOverride)
{
    std::snprintf(cachePath, sizeof(cachePath), "%s", cachePathOverride ? cachePathOverride : VoteCachePath());
}

void VOTE_VIEWER::BuildElectorate(MEMORY* owner, const char* datasetPath, const std::atomic<bool>* stop)
{
    memory = owner;
    // The memory's updates are paused for the window's life, so that no
    // update pass runs over the voters while the batches read them.
    if (memory)
        static_cast<MEMORY_INTERFACE*>(memory)->SetPaused(1);
    if (memory) {
        // The type concepts and the data set are made with the memory's
        // processing off, so that a voter's relation array holds exactly its
        // inheritance and its grade relations.
        VOTE_CREATION_SCOPE scope(memory);
        // CreateConcept always makes a new concept, even when one of that
        // name exists.
        participantType = memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "Participant", kVoteOptionFlags,
                                                1.0f);
        optionType = memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "VoteOption", kVoteOptionFlags, 1.0f);
        gradeLink = memory->CreateConcept(memory->GetAccessConcept(AX_performAction), "Finds best", kVoteOptionFlags,
                                          1.0f);
    }
    if (memory && participantType && optionType && gradeLink) {
        if (datasetPath)
            LoadSocDatasetFrom(datasetPath, memory, participantType, optionType, gradeLink, stop);
        else
            LoadSocDataset(memory, participantType, optionType, gradeLink, stop);
    }
    CountElectorate();
}

void VOTE_VIEWER::FinishConstruction()
{
    axisRanges = static_cast<float(*)[2]>(CommonHeapAlloc(sizeof(float[2]) * kVoteAxisCount));
    if (axisRanges) {
        for (int32_t i = 0; i < kVoteAxisCount; ++i) {
            axisRanges[i][0] = 0.0f;
            axisRanges[i][1] = 2.0f;
        }
    }
    AppendVoteParameters(&parameters);
    PlanGrid();
    // A memory file that was refused at the load is told where the user
    // looks, not only in the log.
    if (const char* warning = memory ? GetDumpLoadWarning(memory) : nullptr)
        PushToast(warning, nullptr);
    LoadCache();
    constructed = true;
    // The window may show the loading notice: its next UI frame is the workbench.
    MarkUiDirty();
}

VOTE_VIEWER::~VOTE_VIEWER()
{
    if (axisRanges)
        CommonHeapFree(axisRanges);
    axisRanges = nullptr;
}

void VOTE_VIEWER::CountElectorate()
{
    voterCount = participantType ? CountInstances(participantType, 0) : 0;
    optionCount = optionType ? CountInstances(optionType, 0) : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Grid plan
//-------------------------------------------------------------------------

int32_t VOTE_VIEWER::AddPlannedValue(DYN_ARRAY<VOTE_PARAMETER_VALUE_t*>* grid,
                                     DYN_ARRAY<VOTE_PARAMETER_VALUE_t*>* leaves, VOTE_PARAMETER_VALUE_t* value)
{
    if (value->type == EQUALY_DISTRIBUTED_VALUE) {
        *grid->Push() = value;
        return value->GridAmount();
    }
    *leaves->Push() = value;
    return 1;
}

int32_t VOTE_VIEWER::PlanGrid()
{
    const int32_t before = numberOfSimulations;
    gridProduct = 1;
    gridValues.count = 0;
    leafValues.count = 0;
    for (VOTE_PARAMETER& parameter : parameters) {
        if (parameter.disabled)
            continue;
        if (parameter.ModelsMean())
            gridProduct *= AddPlannedValue(&gridValues, &leafValues, &parameter.mean);
        if (parameter.ModelsEntropy())
            gridProduct *= AddPlannedValue(&gridValues, &leafValues, &parameter.entropy);
    }
    *gridValues.Push() = nullptr;
    if (numberOfSimulations < gridProduct)
        numberOfSimulations = gridProduct;
    return before;
}

//-------------------------------------------------------------------------
// [SECTION] Batch
//-------------------------------------------------------------------------

VOTE_RECORD_t VOTE_VIEWER::MakeTemplateRecord() const
{
    VOTE_RECORD_t record;
    record.rule = rule;
    record.generationSwitch = generationSwitch;
    record.linearGrading = linearGrading;
    record.forceRegeneration = forceRegeneration;
    record.SetTemplateSlots();
    return record;
}

bool VOTE_VIEWER::IsDatasetStable() const
{
    if (!generationSwitch)
        return true;
    if (forceRegeneration)
        return false;
    for (const VOTE_PARAMETER& parameter : parameters) {
        if (!parameter.generation || parameter.disabled)
            continue;
        if (parameter.ModelsMean() && parameter.mean.type != FIXED_VALUE)
            return false;
        if (parameter.ModelsEntropy() && parameter.entropy.type != FIXED_VALUE)
            return false;
    }
    return true;
}

static void SetSlot(VOTE_RECORD_t* record, const VOTE_PARAMETER_VALUE_t* value, float x)
{
    if (value->slot >= 0 && value->slot < kVoteSlotCount)
        record->slots[value->slot] = x;
}

float VOTE_VIEWER::RunGridLevel(int32_t gridIndex, int32_t* counter, VOTE_RECORD_t* templateRecord)
{
    // The batch never stores beyond the number of simulations: when the grid
    // product does not divide it, the last walk ends early.
    if (*counter >= numberOfSimulations || *counter >= voteRecords.capacity)
        return 0.0f;
    VOTE_PARAMETER_VALUE_t* value = gridIndex < gridValues.count ? gridValues[gridIndex] : nullptr;
    if (value) {
        float sum = 0.0f;
        const int32_t amount = value->GridAmount();
        for (int32_t i = 0; i < amount && *counter < numberOfSimulations; ++i) {
            SetSlot(templateRecord, value, value->GridValue(i));
            sum += RunGridLevel(gridIndex + 1, counter, templateRecord);
        }
        return sum;
    }
    for (const VOTE_PARAMETER_VALUE_t* leaf : leafValues) {
        if (leaf->type == FIXED_VALUE) {
            SetSlot(templateRecord, leaf, leaf->fixedValue);
        } else {
            randomState = randomState * 214013u + 2531011u;
            const float x = static_cast<float>(randomState >> 8) * (1.0f / 16777216.0f);
            SetSlot(templateRecord, leaf, leaf->range * x);
        }
    }
    VOTE_RECORD_t* record = &voteRecords[*counter];
    *record = *templateRecord;
    *counter += 1;
    voteRecords.count = *counter;
    SimulateVote(participantType, optionType, record);
    CountElected(&electedCounts, record->elected, record->welfare);
    return record->welfare;
}

void VOTE_VIEWER::RedoVotes()
{
    electedCounts.count = 0;
    ACCUMULATION_GRAPH* graph = new ACCUMULATION_GRAPH;
    graph->rule = rule;
    AppendAccumulation(&accumulations, graph);
    ToggleAccumulationShown(&accumulations, accumulations.graphs.count - 1);

    const int32_t wanted = numberOfSimulations > 0 ? numberOfSimulations : 0;
    voteRecords.count = 0;
    voteRecords.EnsureCapacity(wanted);

    VOTE_RECORD_t templateRecord = MakeTemplateRecord();
    int32_t stored = 0;
    float sum = 0.0f;
    while (stored < wanted) {
        const int32_t before = stored;
        sum += RunGridLevel(0, &stored, &templateRecord);
        if (stored == before)
            break; // a walk that stores nothing would never end
    }
    graph->averageWelfare = stored > 0 ? sum / static_cast<float>(stored) : sum;

    SortElectedCounts(electedCounts.data, electedCounts.count, CompareElectedByWelfare);
    largestElectedCount = LargestElectedCount(electedCounts.data, electedCounts.count);

    int32_t bins[kWelfareBinCount];
    BuildWelfareHistogram(voteRecords.data, stored, bins);
    graph->points.count = 0;
    graph->points.EnsureCapacity(kWelfareBinCount);
    graph->points.count = kWelfareBinCount;
    BuildAccumulationPoints(bins, stored, graph->points.data);

    graph->timeStamp = static_cast<int32_t>(std::time(nullptr));
    datasetStable = IsDatasetStable() ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Vote cache
//-------------------------------------------------------------------------

int32_t VOTE_VIEWER::SaveCache(const char** reason)
{
    if (cacheDamaged) {
        char aside[sizeof cachePath + 64];
        if (!SetAsideDamagedCache(cachePath, aside, sizeof aside)) {
            // The caller tells the user (the panel's toast names the file).
            LogPrintf("Vote cache not saved: the damaged \"%s\" could not be set aside\n", cachePath);
            if (reason)
                *reason = "the damaged file could not be set aside";
            return 0;
        }
        cacheDamaged = 0;
    }
    return SaveAccumulationCache(accumulations, cachePath, reason);
}

int32_t VOTE_VIEWER::LoadCache()
{
    ACCUMULATION_CACHE_REPORT report;
    const int32_t read = LoadAccumulationCache(&accumulations, cachePath, &report);
    if (report.damaged) {
        cacheDamaged = 1;
        PushToastF("The vote cache %s is damaged: %d graph(s) read, %d could not be. The file is kept: it is set "
                   "aside under a dated name before the next save.",
                   cachePath, report.read, report.dropped);
    }
    return read;
}
