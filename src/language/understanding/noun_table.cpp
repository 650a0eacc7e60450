// The table of French nouns and adjectives (see noun_table.h).
//
// Index of this file:
// [SECTION] Readings
// [SECTION] Reading and checking the table
// [SECTION] The process' table
//
// Safety rests on one check: Read accepts a table only once every record's
// texts lie inside the pool and end within kNounTableMaxTextBytes, so every
// text a look-up compares or hands out ends inside the bytes read, and no
// look-up or check reads more than the bound of any text. The file is read
// under the process' lock on the first look-up: its checks read each record
// and each record's texts once, within the bound.
#include "language/understanding/noun_table.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/data_file.h"
#include "core/exe_path.h"
#include "core/file_trouble.h"
#include "language/understanding/ligature_spellings.h"

#include <cstring>
#include <atomic>
#include <mutex>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Readings
//-------------------------------------------------------------------------

WORD_FLAGS_t NounReadingMask(uint32_t bits)
{
    WORD_FLAGS_t mask;
    if (bits & kNounReadingNoun)
        mask = mask.Or(bNoun);
    if (bits & kNounReadingAdjective)
        mask = mask.Or(bAdjective);
    if (bits & kNounReadingMasculine)
        mask = mask.Or(bGenderM);
    if (bits & kNounReadingFeminine)
        mask = mask.Or(bGenderF);
    if (bits & kNounReadingSingular)
        mask = mask.Or(bQtyOne);
    if (bits & kNounReadingPlural)
        mask = mask.Or(bQtyMul);
    return mask;
}

//-------------------------------------------------------------------------
// [SECTION] Reading and checking the table
//-------------------------------------------------------------------------

namespace {

uint32_t ReadU32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// A text of the pool as the checks read it: where it starts and its length.
struct POOL_TEXT {
    const char* bytes;
    size_t length;
};

// The text at offset, when its end lies within kNounTableMaxTextBytes and
// inside the pool; {null, 0} else. Reads at most the bound and its end.
POOL_TEXT BoundedText(const char* pool, uint32_t poolSize, uint32_t offset)
{
    if (offset >= poolSize)
        return {nullptr, 0};
    const size_t room = poolSize - offset;
    const size_t scanned = room < kNounTableMaxTextBytes + 1 ? room : kNounTableMaxTextBytes + 1;
    const void* end = std::memchr(pool + offset, 0, scanned);
    if (!end)
        return {nullptr, 0};
    return {pool + offset, static_cast<size_t>(static_cast<const char*>(end) - (pool + offset))};
}

// strcmp's order (bytes unsigned, a text before the longer ones it begins),
// on texts read by their length.
int CompareTexts(POOL_TEXT a, POOL_TEXT b)
{
    const size_t common = a.length < b.length ? a.length : b.length;
    if (int c = std::memcmp(a.bytes, b.bytes, common); c != 0)
        return c;
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

// A record as the checks read it.
struct CHECKED_RECORD {
    POOL_TEXT form, base;
    uint32_t bits;
};

// The order of the file: form text, base text, then bits.
int CompareRecords(const CHECKED_RECORD& a, const CHECKED_RECORD& b)
{
    if (int c = CompareTexts(a.form, b.form); c != 0)
        return c;
    if (int c = CompareTexts(a.base, b.base); c != 0)
        return c;
    return a.bits < b.bits ? -1 : a.bits > b.bits ? 1 : 0;
}

} // namespace

const char* NOUN_TABLE::Read(const char* bytes, size_t size)
{
    *this = NOUN_TABLE{};
    if (!bytes || size < kNounTableHeaderBytes || std::memcmp(bytes, kNounTableMagic, sizeof kNounTableMagic) != 0)
        return "it is no table of nouns";
    if (ReadU32(bytes + 8) != kNounTableVersion)
        return "it is of another version";
    const uint32_t n = ReadU32(bytes + 12);
    const uint32_t poolSize = ReadU32(bytes + 16);
    const uint64_t expected = kNounTableHeaderBytes + static_cast<uint64_t>(n) * kNounTableRecordBytes + poolSize;
    if (expected != size)
        return "its size is not the one its header gives";
    const char* body = bytes + kNounTableHeaderBytes;
    if (Crc32(body, static_cast<int32_t>(size - kNounTableHeaderBytes), 0) != ReadU32(bytes + 20))
        return "its checksum does not match";
    const char* texts = body + static_cast<size_t>(n) * kNounTableRecordBytes;
    // A table without readings may have no texts at all.
    if (n > 0 && (poolSize == 0 || texts[poolSize - 1] != 0))
        return "its last text is not ended";
    // Each record's texts are measured once, within the bound: the checks
    // read at most the bound of each text, whatever the pool holds.
    CHECKED_RECORD previous{};
    for (uint32_t i = 0; i < n; ++i) {
        const char* record = body + static_cast<size_t>(i) * kNounTableRecordBytes;
        if (ReadU32(record) >= poolSize || ReadU32(record + 4) >= poolSize)
            return "a reading points outside its texts";
        const CHECKED_RECORD current{BoundedText(texts, poolSize, ReadU32(record)),
                                     BoundedText(texts, poolSize, ReadU32(record + 4)), ReadU32(record + 8)};
        if (!current.form.bytes || !current.base.bytes)
            return "a text is longer than any word";
        if ((current.bits & ~kNounReadingBits) != 0)
            return "a reading has unknown bits";
        if (i > 0 && CompareRecords(previous, current) > 0)
            return "its readings are out of order";
        previous = current;
    }
    records = n > 0 ? body : nullptr;
    pool = texts;
    count = n;
    poolBytes = poolSize;
    return "";
}

int32_t NOUN_TABLE::Find(const char* text, NOUN_READING* out, int32_t max) const
{
    if (!text || !records || count == 0)
        return 0;
    // No text of the table is longer: the look-up never reads past the bound.
    for (size_t k = 0; text[k] != 0; ++k)
        if (k == kNounTableMaxTextBytes)
            return 0;
    // The first record whose form is not below the text.
    uint32_t low = 0, high = count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (std::strcmp(pool + ReadU32(records + static_cast<size_t>(middle) * kNounTableRecordBytes), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    int32_t found = 0;
    for (uint32_t i = low; i < count; ++i) {
        const char* record = records + static_cast<size_t>(i) * kNounTableRecordBytes;
        const char* form = pool + ReadU32(record);
        if (std::strcmp(form, text) != 0)
            break;
        if (found < max && out)
            out[found] = NOUN_READING{form, pool + ReadU32(record + 4), ReadU32(record + 8)};
        ++found;
    }
    return found < max ? found : max;
}

NOUN_READING NOUN_TABLE::At(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return {};
    const char* record = records + static_cast<size_t>(index) * kNounTableRecordBytes;
    return NOUN_READING{pool + ReadU32(record), pool + ReadU32(record + 4), ReadU32(record + 8)};
}

NOUN_TABLE_FILE::~NOUN_TABLE_FILE()
{
    if (bytes)
        CommonHeapFree(bytes);
}

int32_t LoadNounTableFile(const char* path, NOUN_TABLE_FILE* file)
{
    if (!path || !*path || !file)
        return 0;
    char* text = nullptr;
    size_t size = 0;
    switch (ReadDataFile(path, kNounTableMaxBytes, &text, &size)) {
    case DATA_FILE_READ_OK:
        break;
    case DATA_FILE_TOO_LARGE:
        TellFileTrouble("The table of nouns \"%s\" is larger than %zu MB: it is not read, and words are analysed "
                        "without it",
                        path, kNounTableMaxBytes >> 20);
        return 0;
    case DATA_FILE_READ_FAILED:
        TellFileTrouble("The table of nouns \"%s\" could not be read (no memory for it): words are analysed "
                        "without it",
                        path);
        return 0;
    case DATA_FILE_MISSING:
        // The build puts the table beside the program: without it the
        // dictionary's nouns and adjectives go unread, which the user is told.
        TellFileTrouble("The table of nouns \"%s\" is missing: words are analysed without it", path);
        return 0;
    default: // not a regular file (logged), unreadable (told)
        return 0;
    }
    if (const char* damage = file->table.Read(text, size); *damage) {
        CommonHeapFree(text);
        TellFileTrouble("The table of nouns \"%s\" is damaged (%s): words are analysed without it", path, damage);
        return 0;
    }
    if (file->bytes)
        CommonHeapFree(file->bytes);
    file->bytes = text;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] The process' table
//-------------------------------------------------------------------------

namespace {

// The tables read in this process: the one in use is published once read;
// one replaced by another is kept, since a look-up on another thread may
// still read it.
struct PROCESS_NOUN_TABLE {
    std::mutex lock;
    std::atomic<const NOUN_TABLE*> current{nullptr};
    std::atomic<bool> tried{false};
    std::vector<NOUN_TABLE_FILE*> files;
};

PROCESS_NOUN_TABLE& ProcessTable()
{
    // Never destroyed: a thread may still look words up while the process ends.
    static PROCESS_NOUN_TABLE* table = new PROCESS_NOUN_TABLE;
    return *table;
}

// Reads the table at path (null: beside the program) into the process'
// table; under the lock.
void LoadProcessTable(PROCESS_NOUN_TABLE& process, const char* path)
{
    char beside[1024];
    if (!path || !*path)
        path = MakeExePath(beside, "%s", kNounTableFile);
    auto* file = new NOUN_TABLE_FILE;
    if (LoadNounTableFile(path, file) == 1) {
        process.files.push_back(file);
        process.current.store(&file->table, std::memory_order_release);
    } else {
        delete file;
        process.current.store(nullptr, std::memory_order_release);
    }
    process.tried.store(true, std::memory_order_release);
}

} // namespace

void SetNounTableFile(const char* path)
{
    PROCESS_NOUN_TABLE& process = ProcessTable();
    std::lock_guard<std::mutex> guard(process.lock);
    LoadProcessTable(process, path);
}

const NOUN_TABLE* ExchangeNounTable(const NOUN_TABLE* table)
{
    PROCESS_NOUN_TABLE& process = ProcessTable();
    std::lock_guard<std::mutex> guard(process.lock);
    const NOUN_TABLE* held = process.current.exchange(table, std::memory_order_acq_rel);
    process.tried.store(true, std::memory_order_release);
    return held;
}

const NOUN_TABLE* GetNounTable()
{
    PROCESS_NOUN_TABLE& process = ProcessTable();
    if (!process.tried.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(process.lock);
        if (!process.tried.load(std::memory_order_relaxed))
            LoadProcessTable(process, nullptr);
    }
    return process.current.load(std::memory_order_acquire);
}

int32_t FindNounReadings(const char* text, NOUN_READING* out, int32_t max)
{
    const NOUN_TABLE* table = GetNounTable();
    if (!table)
        return 0;
    if (const int32_t count = table->Find(text, out, max); count > 0)
        return count;
    int32_t count = 0;
    FindLigatureSpelling(text, [&](const char* spelling) {
        count = table->Find(spelling, out, max);
        return count > 0;
    });
    return count;
}
