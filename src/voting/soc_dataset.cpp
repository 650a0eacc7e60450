// The ".soc" preference data set: the checked reader, the file beside the
// program or the embedded copy, and the panel's changes of the electorate.
//
// The text is read in two passes over fixed buffers: the first checks the
// whole text and keeps its numbers (names and rows), the second creates the
// electorate. A text that fails the check creates nothing, so a bad file
// never leaves half an electorate behind the embedded copy that replaces it.
#include "voting/soc_dataset.h"

#include "core/common_heap.h"
#include "core/data_file.h"
#include "core/dyn_array.h"
#include "core/exe_path.h"
#include "core/log.h"
#include "core/pool_chunk_heap.h"
#include "core/resource_blob.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "platform/stream_size.h"
#include "voting/grading_model.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Files larger than this are no data set of the reader's shape (a row holds
// at most 13 fields of 62 characters).
constexpr size_t kSocMaxFileBytes = 64u * 1024 * 1024;

struct SOC_ROW {
    int32_t count;
    uint8_t order[kMaxVoteOptions]; // 0-based option indices, best first
};

struct SOC_CONTENT {
    int32_t optionCount = 0;
    char names[kMaxVoteOptions][kSocMaxName + 1] = {};
    DYN_ARRAY<SOC_ROW> rows;
    int64_t voters = 0;
};

// Reads one line at *pos: its start and length (line feed excluded, trailing
// carriage returns, tabs and blanks dropped). false at the end of the text.
// *tooLong is set for a line beyond the reader's limit.
bool NextLine(const char* text, size_t size, size_t* pos, const char** start, int32_t* length, bool* tooLong)
{
    if (*pos >= size)
        return false;
    const char* begin = text + *pos;
    const void* found = std::memchr(begin, '\n', size - *pos);
    const size_t raw = found ? static_cast<size_t>(static_cast<const char*>(found) - begin) : size - *pos;
    *pos += raw + (found ? 1 : 0);
    *tooLong = raw > static_cast<size_t>(kSocMaxLine);
    size_t n = raw;
    while (n > 0 && (begin[n - 1] == '\r' || begin[n - 1] == '\t' || begin[n - 1] == ' '))
        --n;
    *start = begin;
    *length = static_cast<int32_t>(n > static_cast<size_t>(kSocMaxLine) ? kSocMaxLine : n);
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Trims [start, start + length) of leading and trailing blanks.
void Trim(const char** start, int32_t* length)
{
    while (*length > 0 && IsBlank(**start)) {
        ++*start;
        --*length;
    }
    while (*length > 0 && IsBlank((*start)[*length - 1]))
        --*length;
}

// The comma-separated fields of a line, trimmed; false when there are more
// than max fields or one is longer than the numeric field limit.
struct FIELDS {
    const char* start[kMaxVoteOptions + 1];
    int32_t length[kMaxVoteOptions + 1];
    int32_t count = 0;
};

bool SplitFields(const char* line, int32_t length, FIELDS* fields)
{
    fields->count = 0;
    int32_t begin = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && line[i] != ',')
            continue;
        if (fields->count == kMaxVoteOptions + 1)
            return false;
        const char* s = line + begin;
        int32_t n = i - begin;
        Trim(&s, &n);
        if (n > kSocMaxField)
            return false;
        fields->start[fields->count] = s;
        fields->length[fields->count] = n;
        fields->count += 1;
        begin = i + 1;
    }
    return true;
}

// The whole check; on success content holds the names and the rows.
bool CheckSocText(const char* text, size_t size, SOC_CONTENT* content, const char** why)
{
    size_t pos = 0;
    const char* line = nullptr;
    int32_t length = 0;
    bool tooLong = false;

    if (!NextLine(text, size, &pos, &line, &length, &tooLong)) {
        *why = "empty text";
        return false;
    }
    if (tooLong) {
        *why = "line 1 too long";
        return false;
    }
    const void* comma = std::memchr(line, ',', static_cast<size_t>(length));
    const char* first = line;
    int32_t firstLength = comma ? static_cast<int32_t>(static_cast<const char*>(comma) - line) : length;
    Trim(&first, &firstLength);
    if (firstLength > kSocMaxField) {
        *why = "option count field too long";
        return false;
    }
    const int64_t m = ReadSocNumber(first, firstLength);
    if (m < 1 || m > kMaxVoteOptions) {
        *why = "option count outside 1..12";
        return false;
    }
    content->optionCount = static_cast<int32_t>(m);

    for (int32_t k = 0; k < content->optionCount; ++k) {
        if (!NextLine(text, size, &pos, &line, &length, &tooLong)) {
            *why = "fewer option lines than options";
            return false;
        }
        if (tooLong) {
            *why = "option line too long";
            return false;
        }
        const void* separator = std::memchr(line, ',', static_cast<size_t>(length));
        if (!separator) {
            *why = "option line without a comma";
            return false;
        }
        // The leading index is not used (options are numbered by line order),
        // but it is a numeric field all the same.
        const char* index = line;
        int32_t indexLength = static_cast<int32_t>(static_cast<const char*>(separator) - line);
        Trim(&index, &indexLength);
        if (indexLength > kSocMaxField) {
            *why = "option index field too long";
            return false;
        }
        const char* name = static_cast<const char*>(separator) + 1;
        int32_t nameLength = length - static_cast<int32_t>(name - line);
        Trim(&name, &nameLength);
        if (nameLength > kSocMaxName) {
            *why = "option name too long";
            return false;
        }
        std::memcpy(content->names[k], name, static_cast<size_t>(nameLength));
        content->names[k][nameLength] = '\0';
    }

    // The summary line (voters, sum of counts, distinct rankings) is skipped.
    if (NextLine(text, size, &pos, &line, &length, &tooLong) && tooLong) {
        *why = "summary line too long";
        return false;
    }

    FIELDS fields;
    while (NextLine(text, size, &pos, &line, &length, &tooLong)) {
        if (tooLong) {
            *why = "ranking line too long";
            return false;
        }
        if (length == 0)
            break; // the first empty line ends the rows
        if (!SplitFields(line, length, &fields) || fields.count != content->optionCount + 1) {
            *why = "ranking row without exactly one count and every option";
            return false;
        }
        const int64_t count = ReadSocNumber(fields.start[0], fields.length[0]);
        if (count < 0) {
            *why = "negative voter count";
            return false;
        }
        content->voters += count;
        if (content->voters > kSocMaxVoters) {
            *why = "too many voters";
            return false;
        }
        SOC_ROW* row = content->rows.Push();
        row->count = static_cast<int32_t>(count);
        uint32_t seen = 0;
        for (int32_t j = 0; j < content->optionCount; ++j) {
            const int64_t o = ReadSocNumber(fields.start[j + 1], fields.length[j + 1]);
            if (o < 1 || o > content->optionCount || (seen & (1u << (o - 1)))) {
                *why = "option index outside 1..m or repeated";
                return false;
            }
            seen |= 1u << (o - 1);
            row->order[j] = static_cast<uint8_t>(o - 1);
        }
    }
    return true;
}

// Reads a whole file into a buffer on the common heap (NUL added); null when
// it cannot be read (told by the reader), is too large (logged), or is not a
// regular file (logged: a pipe in the data set's place would hold the
// start-up in its open).
char* ReadWholeFile(const char* path, size_t* size)
{
    char* buffer = nullptr;
    const DATA_FILE_READ read = ReadDataFile(path, kSocMaxFileBytes, &buffer, size);
    if (read == DATA_FILE_TOO_LARGE)
        LogPrintf("The data set \"%s\" is larger than %u MB: it is not read\n", path,
                  static_cast<unsigned>(kSocMaxFileBytes >> 20));
    else if (read == DATA_FILE_READ_FAILED)
        LogPrintf("The data set \"%s\" could not be read: no memory for it\n", path);
    if (read != DATA_FILE_READ_OK)
        return nullptr;
    return buffer;
}

void ReleaseFile(char* buffer)
{
    CommonHeapFree(buffer);
}

// Room in the memory's tables for an electorate about to be made, at once:
// per voter its concept, and per option a grade relation, with its three
// end entries and its weight's cluster (and the voter's is-a relation, which
// takes no cluster); then each option's summed grade takes one. The pools'
// warmer makes this much resident ahead of the load: room counted here that
// nothing fills would stay resident and unused.
void ReserveElectorate(MEMORY* memory, int64_t voters, int32_t optionCount)
{
    const int64_t relations = voters * (optionCount + 1);
    const struct {
        STATIC_TYPE type;
        int64_t more;
    } rooms[] = {
        {ST_CONCEPT, voters},
        {ST_RELATION, relations},
        {ST_COMPLETE_RELATION, relations * 3},
        {ST_CLUSTER, voters * optionCount + optionCount},
    };
    int64_t chunkBytes = 0;
    for (const auto& room : rooms) {
        // Relation ends live in their concepts' arrays, in no table; the
        // others take a table's slot and an identifier in turn.
        TYPE_TABLE* table = room.type == ST_COMPLETE_RELATION ? nullptr : memory->GetTableFor(StaticType(room.type));
        if (table && room.more <= INT32_MAX) {
            table->ReserveMore(static_cast<int32_t>(room.more));
            table->GetIdIndex()->ReserveMore(static_cast<int32_t>(room.more));
        }
        if (TYPE_DESC* desc = StaticType(room.type))
            chunkBytes += desc->ChunkBytesFor(room.more);
    }
    // The records' chunks are known too: the load's warmer readies no block
    // past them, so that none is left touched and unused at its end.
    PoolChunkExpect(chunkBytes);
}

// Every voter adds an end to the lists of the participant type (its
// inheritance), of the grade link (a grade per option) and of each option:
// those lists take their room once instead of growing step by step.
void ReserveElectorateEnds(CONCEPT* participantType, CONCEPT* gradeLink, RELATION* const* options,
                           int32_t optionCount, int64_t voters)
{
    const auto reserve = [](CONCEPT* node, int64_t more) {
        if (node && more > 0 && node->relationEnds.count + more <= INT32_MAX)
            node->relationEnds.EnsureCapacity(static_cast<int32_t>(node->relationEnds.count + more));
    };
    reserve(participantType, voters);
    reserve(gradeLink, voters * optionCount);
    for (int32_t k = 0; k < optionCount; ++k) {
        CONCEPT* option = options[k] ? CONCEPT::Cast(options[k]->data.T) : nullptr;
        reserve(option, voters);
        // A grade is an option's target end, which its subject index keeps
        // too (made once its array passes the threshold): room there as well.
        if (option && voters > 0 && option->relationEnds.count + voters <= INT32_MAX)
            CONCEPT::ReserveSubjectEnds(option, static_cast<int32_t>(option->relationEnds.count + voters));
    }
}

} // namespace

int64_t ReadSocNumber(const char* field, int32_t length)
{
    // Decimal digits are read and dropped: the value is truncated anyway.
    // Values saturate far beyond any count so that 62 digits cannot overflow.
    constexpr int64_t kSaturated = 1000000000000000LL;
    int64_t value = 0;
    bool negative = false;
    bool decimals = false;
    for (int32_t i = 0; i < length && field[i]; ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            if (!decimals && value < kSaturated)
                value = value * 10 + (c - '0');
        } else if (c == '.' || c == ',') {
            if (decimals)
                break;
            decimals = true;
        } else if (c == '-') {
            if (negative)
                break;
            negative = true;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

int32_t CheckSocDataset(const char* text, size_t size, SOC_DATASET_SIZE* declared)
{
    if (!text)
        return 0;
    SOC_CONTENT* content = new (std::nothrow) SOC_CONTENT;
    if (!content)
        return 0;
    const char* why = "";
    const bool accepted = CheckSocText(text, size, content, &why);
    if (accepted && declared)
        *declared = SOC_DATASET_SIZE{content->optionCount, content->voters};
    content->rows.Free();
    delete content;
    return accepted ? 1 : 0;
}

int32_t ParseSocDataset(const char* text, size_t size, MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType,
                        CONCEPT* gradeLink, SOC_DATASET_SIZE* made, const std::atomic<bool>* stop)
{
    if (!text || !memory || !participantType || !optionType || !gradeLink)
        return 0;
    SOC_CONTENT* content = new (std::nothrow) SOC_CONTENT;
    if (!content)
        return 0;
    const char* why = "";
    if (!CheckSocText(text, size, content, &why)) {
        LogPrintf("Preference data set rejected: %s\n", why);
        content->rows.Free();
        delete content;
        return 0;
    }
    const int32_t m = content->optionCount;
    DYN_ARRAY<RELATION*> options;
    for (int32_t k = 0; k < m; ++k)
        if (RELATION* typeRelation =
                CreateOptionConcept(memory, optionType, participantType, gradeLink, nullptr, 0, content->names[k]))
            *options.Push() = typeRelation;

    ReserveElectorate(memory, content->voters, m);
    ReserveElectorateEnds(participantType, gradeLink, options.data, options.count, content->voters);
    VOTE_RECORD_t record;
    record.SetTemplateSlots();
    DYN_ARRAY<CONCEPT*> loaded;
    loaded.EnsureCapacity(static_cast<int32_t>(content->voters));
    float grades[kMaxVoteOptions];
    bool stopped = false;
    for (const SOC_ROW& row : content->rows) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        for (int32_t j = 0; j < m; ++j)
            grades[row.order[j]] = static_cast<float>(m - j);
        GRADE_JOB job = MakeGradeJob(GJ_NEW_VOTER_FROM_ROW, 0, row.count, &loaded);
        job.memory = memory;
        job.participantType = participantType;
        job.gradeLink = gradeLink;
        job.options = options.data;
        job.optionCount = options.count;
        job.grades = grades;
        GenerateGrades(&job, options.data, options.count, record);
    }
    if (!stopped)
        SumOptionGrades(loaded.data, loaded.count, options.data, options.count, participantType);
    if (made)
        *made = SOC_DATASET_SIZE{options.count, loaded.count};
    loaded.Free();
    options.Free();
    content->rows.Free();
    delete content;
    return stopped ? 0 : 1;
}

int32_t LoadSocDatasetFrom(const char* path, MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType,
                           CONCEPT* gradeLink, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    SOC_DATASET_SIZE made;
    if (path && *path) {
        size_t size = 0;
        if (char* text = ReadWholeFile(path, &size)) {
            // The memory's updates stay off while the electorate is built and used.
            if (memory)
                static_cast<MEMORY_INTERFACE*>(memory)->SetPaused(1);
            const int32_t parsed =
                ParseSocDataset(text, size, memory, participantType, optionType, gradeLink, &made, stop);
            ReleaseFile(text);
            // A stopped load is not retried with the embedded copy.
            if (!parsed && stopped())
                return 0;
            if (parsed) {
                LogPrintf("Preference data set accepted: \"%s\", %d options, %lld voters\n", path, made.options,
                          static_cast<long long>(made.voters));
                return 1;
            }
            LogPrintf("Preference data set \"%s\" not used: the embedded copy is loaded instead\n", path);
        }
    }
    size_t size = 0;
    const uint8_t* blob = FindResourceBlob(kSocResourceType, kSocResourceId, &size);
    if (!blob || size == 0)
        return 0;
    if (stopped() || !ParseSocDataset(reinterpret_cast<const char*>(blob), size, memory, participantType, optionType,
                                      gradeLink, &made, stop))
        return 0;
    LogPrintf("Preference data set accepted: embedded, %d options, %lld voters\n", made.options,
              static_cast<long long>(made.voters));
    return 1;
}

int32_t LoadSocDataset(MEMORY* memory, CONCEPT* participantType, CONCEPT* optionType, CONCEPT* gradeLink,
                       const std::atomic<bool>* stop)
{
    // Beside the program, as every data file: the current folder may be anywhere.
    char path[kExeDirectoryCapacity + 64];
    MakeExePath(path, "%s", kSocDatasetPath);
    return LoadSocDatasetFrom(path, memory, participantType, optionType, gradeLink, stop);
}

int32_t SetOptionCount(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, CONCEPT* optionType,
                       int32_t newCount, const VOTE_RECORD_t& record)
{
    if (!memory || !participantType || !gradeLink || !optionType)
        return 0;
    const int32_t k = newCount < 0 ? 0 : newCount;
    if (k > kMaxVoteOptions)
        return 0;
    DYN_ARRAY<RELATION*> options;
    const int32_t n = ListOptions(participantType, options);
    if (k == n) {
        options.Free();
        return 1;
    }
    DYN_ARRAY<CONCEPT*> voters;
    ListVoters(participantType, voters);
    if (k < n) {
        // The option concepts are taken first: destroying one destroys its
        // type relation with it.
        CONCEPT* doomed[kMaxVoteOptions + 1] = {};
        int32_t doomedCount = 0;
        for (int32_t i = k; i < n && doomedCount <= kMaxVoteOptions; ++i)
            doomed[doomedCount++] = CONCEPT::Cast(options[i]->data.T);
        for (int32_t i = 0; i < doomedCount; ++i)
            memory->DeleteConcept(doomed[i]);
        options.count = k;
    } else {
        for (int32_t i = n; i < k; ++i)
            if (RELATION* typeRelation = CreateOptionConcept(memory, optionType, participantType, gradeLink,
                                                             voters.data, voters.count))
                *options.Push() = typeRelation;
        GRADE_JOB job = MakeGradeJob(GJ_EXISTING_VOTER, 0, voters.count, nullptr);
        job.memory = memory;
        job.participantType = participantType;
        job.gradeLink = gradeLink;
        job.options = options.data;
        job.optionCount = options.count;
        job.sourceVoters = voters.data;
        job.sourceVoterCount = voters.count;
        GenerateGrades(&job, options.data, options.count, record);
    }
    SumOptionGrades(voters.data, voters.count, options.data, options.count, participantType);
    voters.Free();
    options.Free();
    return 1;
}

int32_t SetVoterCount(MEMORY* memory, CONCEPT* participantType, CONCEPT* gradeLink, int32_t newCount,
                      const VOTE_RECORD_t& record)
{
    if (!memory || !participantType || !gradeLink)
        return 0;
    const int32_t k = newCount < 0 ? 0 : (newCount > kMaxVoters ? kMaxVoters : newCount);
    DYN_ARRAY<CONCEPT*> voters;
    const int32_t v = ListVoters(participantType, voters);
    if (k == v) {
        voters.Free();
        return k;
    }
    DYN_ARRAY<RELATION*> options;
    ListOptions(participantType, options);
    if (k < v) {
        for (int32_t i = k; i < v; ++i)
            memory->DeleteConcept(voters[i]);
        voters.count = k;
    } else {
        // New voters are appended to the list by the job.
        GRADE_JOB job = MakeGradeJob(GJ_NEW_VOTER, v, k, &voters);
        job.memory = memory;
        job.participantType = participantType;
        job.gradeLink = gradeLink;
        job.options = options.data;
        job.optionCount = options.count;
        GenerateGrades(&job, options.data, options.count, record);
    }
    SumOptionGrades(voters.data, voters.count, options.data, options.count, participantType);
    const int32_t reached = voters.count;
    voters.Free();
    options.Free();
    return reached;
}
