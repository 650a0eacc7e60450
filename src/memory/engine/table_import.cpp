// Table importers: the word-value table (separator detection, column ids,
// the number reader, rescaling and attachment of IEMOTION records) and the
// comma-separated import thread (limits check, then concepts and relations
// under the memory lock).
//
// Index of this file:
// [SECTION] Hooks and files
// [SECTION] Word-value columns and numbers
// [SECTION] Word-value rows and the importer
// [SECTION] Comma-separated import
#include "memory/engine/table_import.h"

#include "core/crc32.h"
#include "core/csv_reader.h"
#include "core/data_file.h"
#include "core/key_text.h"
#include "core/log.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/emotion.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/action_naming.h"
#include "platform/thread.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Hooks and files
//-------------------------------------------------------------------------

TABLE_IMPORT_HOOKS& GetTableImportHooks()
{
    // Built at the first call, so a static initialiser elsewhere can install its hooks whatever
    // the initialisation order. Every caller gets a reference to the same instance, and what one
    // writes the others read.
    static TABLE_IMPORT_HOOKS hooks;
    return hooks;
}

namespace {

void ShowImportMessage(const char* caption, const char* text)
{
    TABLE_IMPORT_HOOKS& hooks = GetTableImportHooks();
    // Without a message hook the text goes to the log, so a refused table still leaves a trace.
    if (hooks.showMessage)
        hooks.showMessage(caption, text);
    else
        LogPrintf("%s: %s\n", caption, text);
}

// Appends a formatted message; never cut (cells may be long).
void AppendMessage(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendMessage(std::string* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy; both lists are
    // ended on every path.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        size_t at = out->size();
        // vsnprintf also writes a terminator, hence one byte more than the text; the second resize
        // drops it again. Appending "ab" to a string of 3 grows it to 6, writes from index 3 and
        // leaves a size of 5.
        out->resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&(*out)[at], static_cast<size_t>(n) + 1, format, again);
        out->resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

// The whole file; false when it cannot be opened or read, or is not a
// regular file (a pipe would hold the import in its open).
bool ReadWholeFile(const char* path, std::string* out)
{
    if (!path)
        return false;
    std::FILE* file = OpenDataFile(path);
    if (!file)
        return false;
    out->clear();
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        out->append(block, n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart, and it must be asked before fclose. On failure out may hold the part already read.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Word-value columns and numbers
//-------------------------------------------------------------------------

namespace {

// Ids of the column headers that name one dimension: up to three for its value column and as many
// for its spread column. They are compared with the Crc32 of the header cell, and unused places
// hold 0.
struct DIMENSION_IDS {
    uint32_t values[3];
    uint32_t spreads[3];
};

// Dimensions 0 and 1 are also named by text ("Valence", "Arousal"); 0 ends a list.
constexpr DIMENSION_IDS kDimensionIds[14] = {
    {{0x7FBA09E8, 0xF3AF9AE0, 0x4C9F2481}, {0x7AAC7450, 0x7032595A, 0x4E85271B}},
    {{0x102C1CD7, 0xACE2A130, 0x13D21F51}, {0x7B86865A, 0x7B4206F7, 0x71DC2BFD}},
    {{0xC1ACDDC0, 0, 0}, {0xEAA68E7A, 0, 0}},
    {{0xC313C089, 0, 0}, {0x6960B05C, 0, 0}},
    {{0xE667D897, 0, 0}, {0xA27B7909, 0, 0}},
    {{0xC505DB22, 0, 0}, {0xCD368DBC, 0, 0}},
    {{0xC63C65FB, 0, 0}, {0xF47DF060, 0, 0}},
    {{0x88EE9BF1, 0, 0}, {0x5F80FAC0, 0, 0}},
    {{0x73568862, 0, 0}, {0x06E34894, 0, 0}},
    {{0xDF999AA8, 0, 0}, {0x317FE013, 0, 0}},
    {{0x15B552C7, 0, 0}, {0x32329F59, 0, 0}},
    {{0x5BA1C425, 0, 0}, {0xFDFE27C3, 0, 0}},
    {{0xEFE6A141, 0, 0}, {0x4FBD85E2, 0, 0}},
    {{0xEB718DD7, 0, 0}, {0x2C2E5DC3, 0, 0}},
};
constexpr uint32_t kWordColumnId = 0x63C3DA2F; // "Word"
constexpr uint32_t kWordColumnOtherId = 0x36A5CC36;
constexpr uint32_t kLevelColumnId = 0x81223064;
constexpr uint32_t kCategoriesColumnId = 0xF89E7C83;
constexpr uint32_t kSkippedColumnId = 0x2D896AA3;
constexpr uint32_t kMetadataCountId = 0x4366831A; // "N"
constexpr uint32_t kMetadataOtherId = 0x8CF98835;

// Bits of the word's mask that a category column replaces.
constexpr uint64_t kCategoryClearedBits = 0x7FF;

// The start is inverted, low end above high end, so that a first value lying between the two sets
// both ends: 5.2 turns [1000, -1000] into [5.2, 5.2].
constexpr float kRangeStart[2] = {1000.0f, -1000.0f};

// Creation flags of every concept the import thread makes: an instance.
constexpr uint32_t kImportConceptFlags = 0x200;

} // namespace

DIMENSION_RANGES::DIMENSION_RANGES()
{
    for (auto& r : range) {
        r[0] = kRangeStart[0];
        r[1] = kRangeStart[1];
    }
}

void DIMENSION_RANGES::Widen(int32_t dimension, float value)
{
    if (dimension < 0 || dimension >= 14)
        return;
    // Two separate tests rather than an else-if, because the first value has to replace both ends
    // of the inverted start.
    if (value < range[dimension][0])
        range[dimension][0] = value;
    if (value > range[dimension][1])
        range[dimension][1] = value;
}

// Gives the kind of a column from its header id. The dimension is 0 to 13 for value and spread
// columns and -1 for the rest, so it may index a record's cells only for those two kinds.
WORD_COLUMN ClassifyWordColumn(uint32_t headerId)
{
    for (int32_t d = 0; d < 14; ++d)
        for (int32_t k = 0; k < 3; ++k) {
            // The test against 0 keeps the unused places of the table from matching a header whose
            // id is 0.
            if (kDimensionIds[d].values[k] != 0 && kDimensionIds[d].values[k] == headerId)
                return {WC_VALUE, d};
            if (kDimensionIds[d].spreads[k] != 0 && kDimensionIds[d].spreads[k] == headerId)
                return {WC_SPREAD, d};
        }
    switch (headerId) {
    case kWordColumnId:
    case kWordColumnOtherId:
        return {WC_WORD, -1};
    case kLevelColumnId:
        return {WC_LEVEL, -1};
    case kCategoriesColumnId:
        return {WC_CATEGORIES, -1};
    case kSkippedColumnId:
        return {WC_SKIPPED, -1};
    default:
        return {WC_UNKNOWN, -1};
    }
}

// The mask bits of one category name; an unknown name gives 0, so merging it into a mask changes
// nothing.
uint64_t CategoryMaskBits(uint32_t categoryId)
{
    switch (categoryId) {
    case 0x6C6E55B5: // nom
        return 0x1;
    case 0x812EC58F: // verbe
        return 0x2;
    case 0x0EA302AF: // adv
    case 0x48B3FF39:
        return 0x4;
    case 0xAEC4A264:
        return 0x8;
    case 0x43330237:
        return 0x20;
    case 0xDC43AF6E: // num: a bit of the mask's high word
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined. The result
        // is bit 53, outside kCategoryClearedBits, so a category column can set it but does not
        // clear it first.
        return uint64_t{0x200000} << 32;
    default:
        return 0;
    }
}

// Finds the separator by elimination: a character stays a candidate while every line read so far
// holds it equally often, at least once. In "Word,N" then "ab,3", the letters of the first line
// are missing from the second and only the comma, once in each, survives. Bytes from 127 up are
// not counted.
char DetectSeparator(const char* text, size_t length)
{
    constexpr int32_t kCodes = 127;
    bool excluded[kCodes] = {};
    int32_t counts[kCodes] = {};
    bool seen[kCodes] = {};
    // A carriage return closes each line of a CRLF file exactly once, so it would otherwise
    // survive every line as a candidate.
    excluded[static_cast<unsigned char>('\r')] = excluded[static_cast<unsigned char>('\n')] = true;
    int32_t lastCandidate = -1;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        int32_t lineCounts[kCodes] = {};
        for (size_t i = start; i < end; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < kCodes)
                ++lineCounts[c];
        }
        int32_t candidates = 0;
        for (int32_t c = 0; c < kCodes; ++c) {
            if (excluded[c])
                continue;
            // Exclusion is final: a character missing from one line, or found there a different
            // number of times, cannot come back on a later one.
            if (lineCounts[c] == 0 || (seen[c] && lineCounts[c] != counts[c])) {
                excluded[c] = true;
                continue;
            }
            seen[c] = true;
            counts[c] = lineCounts[c];
            ++candidates;
            // Codes are visited in rising order, so of several survivors the highest code is kept.
            // When a later line leaves no candidate, this still holds the choice of the line
            // before.
            lastCandidate = c;
        }
        if (candidates <= 1)
            break;
        start = end + 1;
    }
    // No candidate was ever found, as with an empty text or an empty first line, and the comma is
    // the default.
    return lastCandidate >= 0 ? static_cast<char>(lastCandidate) : ',';
}

// Reads digits with a point or a comma as the decimal mark. "-3,25" builds 3, then 3 + 2 x 0.1,
// then + 5 x 0.01, and is negated at the end to -3.25. Null or empty text succeeds with 0; any
// other character, a space included, fails and sets value to 0.
bool ParseWordValueNumber(const char* text, float* value)
{
    double whole = 0.0;
    double scale = 0.0; // 0 before the decimal mark, then the place of the next digit
    bool negative = false;
    bool faulty = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (scale == 0.0) {
                whole = whole * 10.0 + (c - '0');
            } else {
                whole += (c - '0') * scale;
                scale /= 10.0;
            }
        } else if (c == '.' || c == ',') {
            // A second mark ends the number without making it faulty: "1.2.3" reads as 1.2.
            if (scale != 0.0)
                break;
            scale = 0.1;
        } else if (c == '-') {
            if (negative)
                break;
            negative = true;
        } else {
            faulty = true;
            break;
        }
    }
    const double result = negative ? -whole : whole;
    // A value beyond a float would make every range and factor infinite.
    if (!std::isfinite(static_cast<float>(result)))
        faulty = true;
    *value = faulty ? 0.0f : static_cast<float>(result);
    return !faulty;
}

// Returns the place of the first match inside text, or null. Only the letters a to z are folded,
// so accented letters must match byte for byte.
const char* FindTextNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return nullptr;
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && *t && fold(*t) == fold(*p)) {
            ++t;
            ++p;
        }
        // Tested before the end of the text, so an empty pattern matches at once, even in an empty
        // text.
        if (!*p)
            return start;
        if (!*start)
            return nullptr;
    }
}

// Maps each dimension linearly from its observed range onto target; returns 1 when done and 0 when
// the record was left untouched. With a range of [1, 9] and a target of [-1, 1] the factor is 2 /
// 8 = 0.25, so a mean of 3 becomes (3 - 1) x 0.25 - 1 = -0.5 and a deviation of 2 becomes 0.5.
int32_t RescaleDimensions(IEMOTION* record, const DIMENSION_RANGES* ranges, const float target[2])
{
    if (!record || !ranges || !target)
        return 0;
    // Every value is checked first: a record is rescaled whole or not at all.
    for (int32_t d = 0; d < IEMOTION::kDimensions; ++d)
        for (const DISTRIBUTION& cell : record->cells[d])
            if (!IEMOTION::IsUnset(cell.mean) &&
                !(cell.mean >= ranges->range[d][0] && cell.mean <= ranges->range[d][1]))
                return 0;
    const float targetSpan = target[1] - target[0];
    for (int32_t d = 0; d < IEMOTION::kDimensions; ++d) {
        const float low = ranges->range[d][0];
        // A dimension that no row gave a value keeps its inverted start and a span of -2000. Its
        // means are unset, so neither branch below changes it.
        const float span = ranges->range[d][1] - low;
        for (DISTRIBUTION& cell : record->cells[d]) {
            if (span > 0.0f) {
                const float factor = targetSpan / span;
                if (!IEMOTION::IsUnset(cell.mean))
                    cell.mean = (cell.mean - low) * factor + target[0];
                // A deviation is a width, not a position: it takes the factor but not the shift by
                // low and target[0].
                if (!IEMOTION::IsUnset(cell.deviation))
                    cell.deviation *= factor;
            } else if (!IEMOTION::IsUnset(cell.mean)) {
                // One observed value: the scale would divide by zero.
                cell.mean = target[0] + targetSpan * 0.5f;
                if (!IEMOTION::IsUnset(cell.deviation))
                    cell.deviation = 0.0f;
            }
        }
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Word-value rows and the importer
//-------------------------------------------------------------------------

WORD_VALUE_ENTRY ParseWordValueRow(WORD_VALUE_PARSER* parser, CONCEPT* wordConcept, char** row, const char* word)
{
    // Every failure returns this entry without giving it a record, and the importer keeps only
    // entries that have one.
    WORD_VALUE_ENTRY entry;
    if (!parser || !parser->memory || !wordConcept || !row)
        return entry;
    // The record belongs to this function until the entry carries it out; the faulty path must
    // therefore destroy it. Afterwards the importer either attaches it or destroys it.
    IEMOTION* record = parser->memory->ConstructEmotion();
    if (!record)
        return entry;
    TABLE_IMPORT_HOOKS& hooks = GetTableImportHooks();
    // The importer passes level - 1 on, so a table without a level column gives its records
    // instance level 0.
    int32_t level = 1;
    bool faulty = false;
    // Values widen the ranges only once the row is known to be sound: a
    // faulty row must not stretch the scale of the others.
    float values[14];
    bool hasValue[14] = {};
    for (int32_t col = 0; col < parser->columns.count && !faulty; ++col) {
        const WORD_COLUMN& column = parser->columns[col];
        // The row must have a cell for each parser column. A null cell reads as empty text, which
        // in a value column is a valid 0 and not a fault.
        const char* cell = row[col] ? row[col] : "";
        switch (column.kind) {
        case WC_VALUE:
        case WC_SPREAD: {
            float number = 0.0f;
            if (!ParseWordValueNumber(cell, &number)) {
                faulty = true;
                // This leaves only the switch; the loop itself ends through its test of faulty, so
                // the cells after the bad one are not read.
                break;
            }
            DISTRIBUTION& pair = record->cells[column.dimension][0];
            if (column.kind == WC_VALUE) {
                pair.mean = number;
                // When two columns name the same dimension the later one wins here and in the
                // record, so just the value that is kept widens the range.
                values[column.dimension] = number;
                hasValue[column.dimension] = true;
            } else {
                pair.deviation = number;
            }
            break;
        }
        case WC_LEVEL:
            level = std::atoi(cell);
            break;
        case WC_CATEGORIES: {
            // Starts from the word's present mask, so the bits outside kCategoryClearedBits
            // survive; without the hook it starts from 0.
            uint64_t mask = hooks.getWordMask ? hooks.getWordMask(wordConcept) : 0;
            mask &= ~kCategoryClearedBits;
            const char* part = cell;
            for (;;) {
                const char* slash = std::strchr(part, '/');
                // The part is not terminated at the slash, so its length goes to Crc32 explicitly.
                // "nom/verbe" is hashed as two names and adds 0x1 and 0x2, giving 0x3.
                const int32_t length = static_cast<int32_t>(slash ? slash - part : std::strlen(part));
                mask |= CategoryMaskBits(Crc32(part, length, 0));
                if (!slash)
                    break;
                part = slash + 1;
            }
            // Normalised once, after all parts are merged, so that the hook sees the complete
            // combination of categories.
            if (hooks.normaliseWordMask)
                mask = hooks.normaliseWordMask(mask);
            if (hooks.setWordMask)
                hooks.setWordMask(wordConcept, mask);
            break;
        }
        default:
            break;
        }
    }
    if (faulty) {
        AppendMessage(&parser->messages, kWordErrorMessage, word ? word : "");
        // A faulty row costs only itself: it is named in the messages, its record goes, and the
        // importer carries on with the next row.
        vMEMORY::DestroyOwnedElement(record);
        return entry;
    }
    // The row is sound: its values widen their dimensions' ranges.
    for (int32_t d = 0; d < 14; ++d)
        if (hasValue[d])
            parser->ranges.Widen(d, values[d]);
    entry.level = level;
    // From here the caller owns the record.
    entry.record = record;
    entry.word = wordConcept;
    return entry;
}

namespace {

// The concept of a normalised word: the word form's, else the analysis'.
CONCEPT* FindConceptOfWord(MEMORY* memory, const char* word)
{
    TABLE_IMPORT_HOOKS& hooks = GetTableImportHooks();
    if (hooks.findAssociationConcept)
        if (CONCEPT* c = hooks.findAssociationConcept(memory, Crc32(word, -1, 0), word))
            return c;
    // Once this hook is installed its answer is final, null included; the search by name serves
    // only when there is no hook.
    if (hooks.findWordConcept)
        return hooks.findWordConcept(memory, word);
    return memory->FindConceptByName(word);
}

} // namespace

// Expects the METADATA marker in row 0, metadata values in row 1, column names in row 2 and words
// from row 3 on. It works in two passes, because the scale of a dimension is known only when all
// rows have widened its range: first records are built and kept, then each is rescaled and
// attached. The result is 1 even if some rows were dropped. Unlike RunTableImport, it takes no
// MEMORY_LOCK itself.
int32_t ImportWordValueTable(MEMORY* memory, const char* path)
{
    if (!memory || !path)
        return 0;
    std::string text;
    if (!ReadWholeFile(path, &text))
        return 0;
    // A UTF-8 byte order mark would otherwise become part of the first header cell and change its
    // id.
    size_t skip = 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        skip = 3;
    const char* body = text.c_str() + skip;
    const size_t bodyLength = text.size() - skip;

    const char separator = DetectSeparator(body, bodyLength);
    // A table the reader refuses (uneven rows, an open quote) loads no row:
    // it then has no metadata marker either.
    CSV_TABLE table(body, separator, '"');
    char** header = table.Row(0);
    if (!header || table.columns < 1 || !FindTextNoCase(header[0], "METADATA")) {
        std::string message;
        AppendMessage(&message, kNoMetadataMessage, path);
        ShowImportMessage(kParsingErrorCaption, message.c_str());
        return 0;
    }

    // The metadata values change nothing; they are read for their checks only.
    if (char** metadata = table.Row(1))
        for (int32_t col = 0; col < table.columns; ++col) {
            const uint32_t id = Crc32(header[col], -1, 0);
            if (id == kMetadataCountId || id == kMetadataOtherId)
                (void)std::atoi(metadata[col]);
        }

    WORD_VALUE_PARSER parser;
    parser.memory = memory;
    char** names = table.Row(2);
    if (!names)
        return 0;
    // One entry is pushed for every table column, ignored ones included, because ParseWordValueRow
    // uses the same index for the column and for the cell of the row.
    for (int32_t col = 0; col < table.columns; ++col) {
        WORD_COLUMN column = ClassifyWordColumn(Crc32(names[col], -1, 0));
        if (column.kind == WC_WORD) {
            if (parser.wordColumn < 0)
                parser.wordColumn = col;
            else
                column.kind = WC_SKIPPED; // the first word column is the one read
        }
        if (column.kind == WC_UNKNOWN)
            AppendMessage(&parser.messages, kColumnIgnoredMessage, names[col]);
        *parser.columns.Push() = column;
    }
    if (parser.wordColumn < 0)
        return 0;

    std::vector<WORD_VALUE_ENTRY> kept;
    for (int32_t r = 3; r < table.rows; ++r) {
        char** row = table.Row(r);
        const char* cell = row[parser.wordColumn];
        // A cell that does not fit the word buffer is no word (cut, it
        // would name another one).
        if (std::strlen(cell) >= static_cast<size_t>(kWordBufferBytes))
            continue;
        char word[kWordBufferBytes];
        NormaliseKeyText(cell, word, true);
        // Only single words are imported: one that is empty after normalising, or holds a space, a
        // hyphen or an opening parenthesis, is passed over without a message.
        if (!word[0] || std::strpbrk(word, " -("))
            continue;
        CONCEPT* wordConcept = FindConceptOfWord(memory, word);
        if (!wordConcept)
            continue;
        WORD_VALUE_ENTRY entry = ParseWordValueRow(&parser, wordConcept, row, word);
        // Rows are not merged by word: two rows of the same word keep a record each, attached in
        // file order.
        if (entry.record)
            kept.push_back(entry);
    }

    // The common scale of all dimensions. The lowest observed value becomes -1 and the highest 1;
    // a dimension with a single observed value gets the middle, 0.
    const float target[2] = {-1.0f, 1.0f};
    for (const WORD_VALUE_ENTRY& entry : kept) {
        // Every value widened its range, so a refusal cannot happen; were it
        // to, the record is dropped rather than attached unscaled.
        if (!RescaleDimensions(entry.record, &parser.ranges, target)) {
            vMEMORY::DestroyOwnedElement(entry.record);
            continue;
        }
        // Levels count from 1 in the table and from 0 on the record.
        INTERFACEABLE::SetInstanceLevel(entry.record, entry.level - 1, 0);
        INTERFACEABLE::Attach(entry.word, entry.record, 1);
    }

    // Ignored columns and faulty rows are gathered during the run and shown as one message headed
    // by the path, not one for each.
    if (!parser.messages.empty()) {
        std::string shown;
        AppendMessage(&shown, kFileMessage, path);
        shown += parser.messages;
        ShowImportMessage(kParsingErrorCaption, shown.c_str());
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Comma-separated import
//-------------------------------------------------------------------------

namespace {

// A table read into its header names and records, blanks and carriage
// returns dropped; empty lines hold no record.
struct IMPORT_TABLE {
    // Cell i of a record belongs to columns[i]. A record may be shorter than the header but not
    // longer, which lets the import index its column concepts by cell.
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> records;
};

// Splits the text in one pass and stops at the first limit exceeded, leaving out partly filled, so
// its content counts only with TI_OK. Quotes have no special meaning, and blanks go even inside a
// cell: "New York" becomes "NewYork".
TABLE_IMPORT_RESULT ReadImportTable(const char* text, IMPORT_TABLE* out)
{
    const char* p = text ? text : "";
    std::string cell;
    // Header: names up to each comma, the line feed (or the text's end) ends it.
    bool headerHasText = false;
    for (;; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\r')
            continue;
        if (c == ',' || c == '\n' || c == 0) {
            // The end of the text adds a name only if something came before it, so an empty text
            // yields no column. "a," still yields two, the second with an empty name.
            if (c != 0 || headerHasText || !cell.empty()) {
                if (out->columns.size() >= static_cast<size_t>(kTableMaxColumns))
                    return TI_TOO_MANY_COLUMNS;
                out->columns.push_back(cell);
            }
            cell.clear();
            if (c != ',')
                break;
            headerHasText = true;
            continue;
        }
        if (cell.size() >= static_cast<size_t>(kTableMaxText))
            return TI_TEXT_TOO_LONG;
        cell.push_back(c);
        headerHasText = true;
    }
    // A blank first line gives one column with an empty name, which counts as no header just as an
    // empty text does.
    if (out->columns.empty() || (out->columns.size() == 1 && out->columns[0].empty()))
        return TI_NO_HEADER;
    // Only a line feed is stepped over. If the header ended with the text, p stays on the
    // terminator and the loop below ends at once with no records.
    if (*p == '\n')
        ++p;

    // Distinct values per column: the value concepts the import will make.
    std::unordered_set<std::string> values;
    std::vector<std::string> record;
    bool lineHasText = false; // a cell character or a comma seen on this line
    for (;; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\r')
            continue;
        if (c == ',' || c == '\n' || c == 0) {
            // A comma always closes a cell, even an empty one, while a line end closes one only if
            // the line held something. "a,,b" gives three cells, "a," gives two and a blank line
            // none.
            if (c == ',' || lineHasText || !cell.empty()) {
                if (record.size() >= out->columns.size())
                    return TI_TOO_MANY_CELLS;
                // The column number is part of the key, so equal text in two columns counts as two
                // values. The \x01 keeps number and text apart: column 1 with "23" and column 12
                // with "3" would both be "123" without it.
                std::string key = std::to_string(record.size()) + '\x01' + cell;
                // The size is tested only when the key is new, so repeated values cost nothing.
                // The limit covers the whole table, not each column.
                if (values.insert(key).second && values.size() > static_cast<size_t>(kTableMaxValues))
                    return TI_TOO_MANY_VALUES;
                record.push_back(cell);
                lineHasText = true;
            }
            cell.clear();
            if (c == ',')
                continue;
            if (lineHasText)
                out->records.push_back(record);
            record.clear();
            lineHasText = false;
            // Tested after the record is stored, so a last line without a line feed is kept.
            if (c == 0)
                break;
            continue;
        }
        if (cell.size() >= static_cast<size_t>(kTableMaxText))
            return TI_TEXT_TOO_LONG;
        cell.push_back(c);
    }
    return TI_OK;
}

} // namespace

// The figures in these texts are literals: a change to kTableMaxColumns, kTableMaxText or
// kTableMaxValues has to be repeated here.
const char* TableImportResultText(TABLE_IMPORT_RESULT result)
{
    switch (result) {
    case TI_OK:
        return "imported";
    case TI_NO_FILE:
        return "the file cannot be read";
    case TI_NO_HEADER:
        return "the first line names no column";
    case TI_TOO_MANY_COLUMNS:
        return "more than 500 columns";
    case TI_TEXT_TOO_LONG:
        return "a name or cell longer than 255 characters";
    case TI_TOO_MANY_CELLS:
        return "a record with more cells than columns";
    case TI_TOO_MANY_VALUES:
        return "more than 500 distinct values";
    case TI_NO_CLASS:
        return "no record class";
    case TI_STOPPED:
        return "the memory is stopping";
    }
    return "unknown";
}

// A dry run that touches no memory. It uses the same reader as RunTableImport, so both give the
// same verdict on the same text. records may be null and is set to 0 for a refused table.
TABLE_IMPORT_RESULT CheckImportTable(const char* text, int32_t* records)
{
    IMPORT_TABLE table;
    TABLE_IMPORT_RESULT result = ReadImportTable(text, &table);
    if (records)
        *records = result == TI_OK ? static_cast<int32_t>(table.records.size()) : 0;
    return result;
}

// Reads and checks the file without the lock, makes the column concepts under one lock, then takes
// the lock anew for each record. The outcome is returned and also stored in the job, except when
// the job or its memory is null.
TABLE_IMPORT_RESULT RunTableImport(TABLE_IMPORT_JOB* job)
{
    if (!job || !job->memory)
        return TI_NO_FILE;
    if (!job->recordClass)
        return job->result = TI_NO_CLASS;
    ResetCreationTimings(1000);
    std::string text;
    if (!ReadWholeFile(job->path.c_str(), &text))
        return job->result = TI_NO_FILE;
    IMPORT_TABLE table;
    // Checked whole before anything is made: a refused table leaves the
    // memory as it was.
    TABLE_IMPORT_RESULT checked = ReadImportTable(text.c_str(), &table);
    if (checked != TI_OK)
        return job->result = checked;

    MEMORY* memory = job->memory;
    std::vector<CONCEPT*> columns;
    {
        // Waits for the lock only while the memory is not stopping.
        MEMORY_LOCK lock(memory, kMemoryStopping);
        if (!lock.Held())
            return job->result = TI_STOPPED;
        CONCEPT* attribute = memory->GetAccessConcept(AX_attributeAction);
        // A failed creation is pushed as null too, so that columns[col] keeps matching
        // record[col]; the cells of such a column are skipped later.
        for (const std::string& name : table.columns)
            columns.push_back(memory->CreateConceptTimed(attribute, name.c_str(), kImportConceptFlags));
    }
    // Value concepts made so far, kept across records so that equal cells of a column share one.
    // Column "Color" with cell "red" gives "Color_red", made for the first record and only related
    // to by the later ones.
    std::unordered_map<uint32_t, CONCEPT*> values;
    std::string valueName;
    for (const std::vector<std::string>& record : table.records) {
        // One record at a time: the update thread gets the lock between them.
        MEMORY_LOCK lock(memory, kMemoryStopping);
        if (!lock.Held())
            return job->result = TI_STOPPED;
        CONCEPT* node = memory->CreateConceptTimed(job->recordClass, nullptr, kImportConceptFlags);
        // A record whose concept cannot be made is left out, and the import still ends with TI_OK.
        if (!node)
            continue;
        for (size_t col = 0; col < record.size(); ++col) {
            CONCEPT* column = columns[col];
            if (!column)
                continue;
            const char* columnName = INTERFACEABLE::GetName(column);
            valueName.assign(columnName ? columnName : "");
            valueName += '_';
            valueName += record[col];
            const uint32_t key = Crc32(valueName.c_str(), -1, 0);
            // A reference into the map, so the creation below fills the entry itself. If it fails
            // the entry stays null, and the next record with this value tries again.
            CONCEPT*& value = values[key];
            if (!value)
                value = memory->CreateConceptTimed(column, valueName.c_str(), kImportConceptFlags);
            if (value)
                memory->CreateRelationTimed(node, value, job->recordClass, nullptr, 0);
        }
    }
    return job->result = TI_OK;
}

// Thread entry that owns its job and deletes it after the run, whether or not the import
// succeeded. It returns 1 for a complete import and 0 otherwise.
uint32_t TableImportThread(void* argument)
{
    auto* job = static_cast<TABLE_IMPORT_JOB*>(argument);
    platform::SetCurrentThreadName("Table Import");
    if (!job)
        return 0;
    // Kept in a local because the return value is computed after the job is deleted.
    TABLE_IMPORT_RESULT result = RunTableImport(job);
    if (result != TI_OK)
        LogPrintf("Table import refused: %s (%s)\n", TableImportResultText(result), job->path.c_str());
    delete job;
    return result == TI_OK ? 1 : 0;
}

// Starts the import and returns its thread, or null when an argument is missing or the job, class
// or thread cannot be made. The outcome of the import itself comes later, from the thread.
platform::THREAD* StartTableImport(MEMORY* memory, const char* path, const char* recordClassName)
{
    if (!memory || !path || !recordClassName)
        return nullptr;
    auto* job = new (std::nothrow) TABLE_IMPORT_JOB;
    if (!job)
        return nullptr;
    job->memory = memory;
    job->path = path;
    {
        // The class is settled before the thread starts, so a failure shows as null here. This
        // lock is released before the thread is created, as the import takes the lock itself.
        MEMORY_LOCK lock(memory);
        int32_t created = 0;
        job->recordClass = memory->FindOrCreateConcept(recordClassName, nullptr, &created);
    }
    if (!job->recordClass) {
        delete job;
        return nullptr;
    }
    // The job goes with the thread: two imports never share a path or a class.
    platform::THREAD* thread = platform::CreateThread(TableImportThread, job);
    // No thread took the job over, so it is deleted here. After a successful start it belongs to
    // the thread, which may already have deleted it, and must not be touched.
    if (!thread)
        delete job;
    return thread;
}
