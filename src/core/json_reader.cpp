// Relaxed JSON reader: levels, the in-place parser, look-ups and documents.
//
// Safety rests on one invariant: the parser's text ends with a NUL and holds
// no NUL before it, so every scan stops at that NUL, and a byte after the
// cursor is read only once the byte at the cursor proved not to be the NUL.
// The NULs that parsing writes to end keys and values always lie behind the
// cursor.
//
// Index of this file:
// [SECTION] Character classes
// [SECTION] Nodes
// [SECTION] Levels
// [SECTION] Blanks and comments
// [SECTION] Containers
// [SECTION] Scalars
// [SECTION] Numbers
// [SECTION] Document
// [SECTION] Files
#include "core/json_reader.h"

#include "core/common_heap.h"
#include "core/crc32.h"
#include "core/data_file.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "platform/large_block.h"
#include "platform/stream_size.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

//-------------------------------------------------------------------------
// [SECTION] Character classes
//-------------------------------------------------------------------------

namespace {

enum : uint16_t {
    kClassBlank = 0x001, // tab, space
    kClassSeparator = 0x002, // ','
    kClassLineEnd = 0x004, // LF, CR
    kClassDigit = 0x008,
    kClassSign = 0x010,
    kClassNumberMark = 0x020, // '.', 'E', 'e'
    kClassHexLetter = 0x040,
    kClassClosing = 0x080, // ']', '}'
    kClassComment = 0x100, // '#'
    kClassNul = 0x200,
    kClassToken = 0x400, // every other byte
    kClassKeyChar = 0x800, // letters, digits, '_': a plain bare key
    kClassSlash = 0x1000, // '/': perhaps a comment
    // Where a run of bytes inside quotes stops being copied as it is: the
    // closing quote, a backslash, a line end or the NUL.
    kClassDoubleQuotedStop = 0x2000,
    kClassSingleQuotedStop = 0x4000,
    // What SkipBlanks may move past.
    kClassSkipped = kClassBlank | kClassSeparator | kClassLineEnd | kClassComment | kClassSlash,
};

struct CHAR_CLASSES {
    uint16_t mask[256];

    constexpr CHAR_CLASSES() : mask()
    {
        for (int c = 0; c < 256; ++c)
            mask[c] = kClassToken;
        Set("\t ", kClassBlank);
        Set(",", kClassSeparator);
        Set("\n\r", kClassLineEnd);
        Set("0123456789", kClassDigit);
        Set("+-", kClassSign);
        Set("ABCDEFabcdef", kClassHexLetter);
        Set(".", kClassNumberMark);
        Add("Ee", kClassNumberMark);
        Set("]}", kClassClosing);
        Set("#", kClassComment);
        Add("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", kClassKeyChar);
        Add("/", kClassSlash);
        mask[0] = kClassNul;
        Add("\"\\\r\n", kClassDoubleQuotedStop);
        Add("'\\\r\n", kClassSingleQuotedStop);
        mask[0] |= kClassDoubleQuotedStop | kClassSingleQuotedStop;
    }
    constexpr void Set(const char* bytes, uint16_t classes)
    {
        for (; *bytes; ++bytes)
            mask[static_cast<uint8_t>(*bytes)] = classes;
    }
    constexpr void Add(const char* bytes, uint16_t classes)
    {
        for (; *bytes; ++bytes)
            mask[static_cast<uint8_t>(*bytes)] |= classes;
    }
};

constexpr CHAR_CLASSES kClasses;

inline bool Is(char c, uint16_t classes)
{
    return (kClasses.mask[static_cast<uint8_t>(c)] & classes) != 0;
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// p is at a comment when it is at '#' or "//". p[1] is read only after p[0]
// proved not to be the NUL.
inline bool AtComment(const char* p)
{
    return *p == '#' || (*p == '/' && p[1] == '/');
}

// The four hex digits of the \u escape whose backslash is at p; false when
// one is not a hex digit. Each digit is read only once the one before proved
// not to be the NUL.
bool ReadEscapedCode(const char* p, uint32_t* code)
{
    uint32_t value = 0;
    for (int i = 2; i < 6; ++i) {
        int digit = HexValue(p[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    *code = value;
    return true;
}

// The one byte a \u escape stands for: the Windows-1252 byte of the code
// point (codes below 0x80 and 0xA0-0xFF are their own byte), or the
// unconvertible character for a code point the code page cannot hold.
char EscapedCodeToByte(uint32_t code)
{
    int byte = Windows1252ByteOf(code);
    return byte < 0 ? kUnconvertibleChar : static_cast<char>(byte);
}

// After a number, past blanks: what may follow it on its line. Anything else
// (a second word, a letter glued to the digits, the end of the text) makes
// the token text. One rule for every number, exponent or not; a single '/'
// is not a comment, so "5/3" is text rather than 5 followed by a stray "/3".
bool EndsNumber(const char* p)
{
    while (Is(*p, kClassBlank))
        ++p;
    return Is(*p, kClassSeparator | kClassLineEnd | kClassClosing) || AtComment(p);
}

// Whether a keyword that ends just before p ends the value: past blanks and
// commas, true when a comma was crossed or the next byte is the text's end, a
// line end, a closing bracket or a comment. Only looks, so that the cursor
// stays after the keyword and no line is counted twice.
bool EndsKeyword(const char* p)
{
    bool crossedComma = false;
    while (Is(*p, kClassBlank | kClassSeparator)) {
        crossedComma |= *p == ',';
        ++p;
    }
    return crossedComma || Is(*p, kClassNul | kClassLineEnd | kClassClosing) || AtComment(p);
}

// The double-quoted text whose opening quote is at p, when it holds no
// escape and no line end: ends it with a NUL when write is set, gives its
// start and length, and answers the byte after its closing quote. Null, with
// nothing changed, for any other text: the general reader takes it then.
inline char* ReadPlainQuoted(char* p, bool write, const char** text, int32_t* length)
{
    char* start = p + 1;
    char* q = start;
    while (!Is(*q, kClassDoubleQuotedStop))
        ++q;
    if (*q != '"')
        return nullptr;
    if (write)
        *q = 0;
    *text = start;
    *length = static_cast<int32_t>(q - start);
    return q + 1;
}

// How far ahead in its level a node's line is asked for as it is made.
constexpr uintptr_t kPrefetchedBytes = 8 * sizeof(JSON_NODE);

double PowerOfTen(int32_t n)
{
    // Exact up to 1e22; beyond, one rounding of pow.
    static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n <= 22)
        return kExact[n];
    return std::pow(10.0, n);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Nodes
//-------------------------------------------------------------------------

JSON_CHILDREN JSON_NODE::GetChildren(const JSON_NODE* node)
{
    if (!node || !node->parser || node->childCount <= 0)
        return {nullptr, 0};
    int32_t next = node->level + 1;
    if (next < 0 || next >= JSON_LEVELS::kLevelCount)
        return {nullptr, 0};
    const JSON_LEVEL& level = node->parser->levels.levels[next];
    if (node->firstChild < 0 || node->firstChild > level.count - node->childCount)
        return {nullptr, 0};
    return {level.nodes + node->firstChild, node->childCount};
}

const JSON_NODE* JSON_NODE::FindChild(const JSON_NODE* node, uint32_t keyId)
{
    JSON_CHILDREN children = GetChildren(node);
    for (int32_t i = 0; i < children.count; ++i)
        if (children.first[i].keyId == keyId)
            return &children.first[i];
    return nullptr;
}

double JSON_NODE::GetNumber(const JSON_NODE* node, bool allowText)
{
    if (!node)
        return 0;
    if (node->flags & kJsonInteger)
        return static_cast<double>(node->value.integer);
    if (node->flags & kJsonDouble)
        return node->value.real;
    if ((node->flags & kJsonText) && allowText && node->value.text.chars)
        return std::atof(node->value.text.chars);
    return 0;
}

bool JSON_NODE::GetInt32(const JSON_NODE* node, int32_t* value)
{
    if (!node || !value)
        return false;
    if (node->flags & kJsonInteger) {
        if (node->value.integer < INT32_MIN || node->value.integer > INT32_MAX)
            return false;
        *value = static_cast<int32_t>(node->value.integer);
        return true;
    }
    if (node->flags & kJsonDouble) {
        // Truncated toward zero: the range test is on what the conversion
        // keeps, so that -2147483648.5 is held and 2147483648.0 is not.
        const double real = node->value.real;
        if (!(real > -2147483649.0 && real < 2147483648.0))
            return false;
        *value = static_cast<int32_t>(real);
        return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Levels
//-------------------------------------------------------------------------

namespace {

// The shared block of the last set of levels that ended, kept for the next
// one: documents are parsed one after the other (service replies, settings,
// a cache read graph by graph), and a fresh megabyte for each costs more than
// the parse of a small one. One block is kept for the whole process; it
// stays reachable, and is never freed.
std::atomic<JSON_NODE*> g_parkedBlock{nullptr};

} // namespace

JSON_LEVELS::JSON_LEVELS() : levels(), current(-1), highest(-1)
{
    shared = g_parkedBlock.exchange(nullptr, std::memory_order_acquire);
    if (!shared)
        shared = static_cast<JSON_NODE*>(CommonHeapAlloc(kSharedBlockSize));
    // Without the shared block every level allocates its own on first use.
    if (shared) {
        for (int32_t i = 0; i < kSharedLevels; ++i) {
            levels[i].nodes = shared + static_cast<size_t>(i) * kNodesPerLevel;
            levels[i].capacity = kNodesPerLevel;
        }
    }
}

JSON_LEVELS::~JSON_LEVELS()
{
    for (JSON_LEVEL& level : levels) {
        if (level.owned == 1)
            CommonHeapFree(level.nodes);
        else if (level.owned == 2)
            platform::FreeLargeBlock(level.nodes, static_cast<size_t>(level.capacity) * sizeof(JSON_NODE));
    }
    JSON_NODE* empty = nullptr;
    if (shared && !g_parkedBlock.compare_exchange_strong(empty, shared, std::memory_order_release))
        CommonHeapFree(shared);
}

void JSON_LEVELS::Reset()
{
    for (int32_t i = 0; i <= highest; ++i)
        levels[i].count = 0;
    current = -1;
    highest = -1;
}

void JSON_LEVELS::SizeFor(size_t length)
{
    sizedNodes = 0;
    if (length < kSizedText)
        return;
    const size_t nodes = length / kBytesPerSizedNode;
    sizedNodes = nodes > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)
                     ? std::numeric_limits<int32_t>::max() / 2
                     : static_cast<int32_t>(nodes);
}

bool JSON_LEVELS::Grow(JSON_LEVEL& level)
{
    int32_t capacity;
    JSON_NODE* nodes;
    if (level.owned != 2 && sizedNodes > kLargeLevelNodes && level.capacity < sizedNodes) {
        // Straight to its size; when the system refuses so large a block, the
        // level grows by doubling as for a short text.
        const size_t bytes = static_cast<size_t>(sizedNodes) * sizeof(JSON_NODE);
        nodes = static_cast<JSON_NODE*>(platform::AllocLargeBlock(bytes));
        if (nodes) {
            std::memcpy(static_cast<void*>(nodes), level.nodes, static_cast<size_t>(level.count) * sizeof(JSON_NODE));
            if (level.owned == 1)
                CommonHeapFree(level.nodes);
            level.nodes = nodes;
            level.capacity = sizedNodes;
            level.owned = 2;
            return true;
        }
    }
    if (level.capacity == 0) {
        capacity = kNodesPerLevel;
        nodes = static_cast<JSON_NODE*>(CommonHeapAlloc(kNodesPerLevel * sizeof(JSON_NODE)));
    } else {
        if (level.capacity > std::numeric_limits<int32_t>::max() / 2)
            return false;
        capacity = level.capacity * 2;
        size_t bytes = static_cast<size_t>(capacity) * sizeof(JSON_NODE);
        const size_t held = static_cast<size_t>(level.capacity) * sizeof(JSON_NODE);
        if (level.owned == 2) {
            nodes = static_cast<JSON_NODE*>(platform::GrowLargeBlock(level.nodes, held, bytes));
        } else if (capacity > kLargeLevelNodes) {
            nodes = static_cast<JSON_NODE*>(platform::AllocLargeBlock(bytes));
            if (nodes) {
                std::memcpy(static_cast<void*>(nodes), level.nodes, static_cast<size_t>(level.count) * sizeof(JSON_NODE));
                if (level.owned == 1)
                    CommonHeapFree(level.nodes);
                level.owned = 2;
            }
        } else if (level.owned == 1) {
            nodes = static_cast<JSON_NODE*>(CommonHeapRealloc(level.nodes, bytes));
        } else {
            // A full slice of the shared block moves to an allocation of its own.
            nodes = static_cast<JSON_NODE*>(CommonHeapAlloc(bytes));
            if (nodes)
                std::memcpy(nodes, level.nodes, static_cast<size_t>(level.count) * sizeof(JSON_NODE));
        }
    }
    if (!nodes)
        return false;
    level.nodes = nodes;
    level.capacity = capacity;
    if (level.owned == 0)
        level.owned = 1;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Blanks and comments
//-------------------------------------------------------------------------

JSON_PARSER::JSON_PARSER(char* text, uint32_t flagWord) : cursor(text), crlf(0), line(0), flags(flagWord)
{
}

// At a line end: counts one line, a CR LF pair once.
void JSON_PARSER::SkipLineEnd()
{
    if (cursor[0] == '\r' && cursor[1] == '\n')
        ++cursor;
    ++cursor;
    ++line;
}

// Most values are followed by a comma and a key or a closing bracket: one
// look at the byte settles it before the loop, which stays out of line.
inline void JSON_PARSER::SkipBlanks()
{
    if (Is(*cursor, kClassSkipped))
        SkipBlankRun();
}

// After a key and the blanks after it: its ':' and the blanks after that;
// false when no ':' follows.
inline bool JSON_PARSER::PassKeyColon()
{
    if (*cursor != ':')
        return false;
    ++cursor;
    SkipBlanks();
    return true;
}

void JSON_PARSER::SkipBlankRun()
{
    for (;;) {
        char c = *cursor;
        if (Is(c, kClassBlank | kClassSeparator)) {
            ++cursor;
        } else if (Is(c, kClassLineEnd)) {
            SkipLineEnd();
        } else if (AtComment(cursor)) {
            while (!Is(*cursor, kClassNul | kClassLineEnd))
                ++cursor;
        } else {
            return;
        }
    }
}

inline void JSON_PARSER::InitNode(JSON_NODE* node, const char* key, int32_t keyLength, int32_t keyLine, int32_t level,
                           int32_t parent)
{
    // A big level is written far beyond the caches: ask for the line a few
    // nodes on while this one is filled. A look-ahead past the level's end
    // touches nothing.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(node) + kPrefetchedBytes), 1);
    node->parser = this;
    node->key = key;
    if (key)
        node->keyId = (flags & kKeysNoCase) ? Crc32NoCase(key, keyLength) : Crc32(key, keyLength);
    uint32_t shownLine = keyLine < 0 ? 0 : static_cast<uint32_t>(keyLine);
    if (shownLine > JSON_NODE::kMaxLine)
        shownLine = JSON_NODE::kMaxLine;
    uint32_t shownLength = static_cast<uint32_t>(keyLength);
    if (shownLength > JSON_NODE::kMaxKeyLength)
        shownLength = JSON_NODE::kMaxKeyLength;
    node->lineAndKeyLength = shownLine | (shownLength << 24);
    node->level = level;
    node->parent = parent;
    int32_t next = level + 1;
    node->firstChild = next < JSON_LEVELS::kLevelCount ? levels.levels[next].count : 0;
    node->childCount = 0;
}

void JSON_PARSER::MarkShown(int32_t level)
{
    shownHighest_[level] = levels.highest;
    for (int32_t l = level; l <= levels.highest; ++l)
        shownCounts_[level][l] = levels.levels[l].count;
}

// Everything appended at a deeper level since the node was made lies under
// it: a parse goes depth first.
void JSON_PARSER::DropShown(int32_t level)
{
    for (int32_t l = level; l <= levels.highest; ++l)
        levels.levels[l].count = l <= shownHighest_[level] ? shownCounts_[level][l] : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Containers
//-------------------------------------------------------------------------

int JSON_PARSER::ParseRoot(JSON_NODE* root)
{
    levels.Reset();
    line = 0;
    crlf = 0;
    nodeCount = 0;
    nodeLimitHit = 0;
    topNodes_ = 0;
    std::memset(static_cast<void*>(root), 0, sizeof(JSON_NODE));
    root->flags = kJsonRoot;
    root->parser = this;
    root->level = -1;
    root->parent = -1;
    if (!cursor)
        return 0;
    SkipBlanks();
    int ok;
    if (*cursor == '[')
        ok = ParseArray(root, 0);
    else if (*cursor == '{')
        ok = ParseObject(root, 0);
    else
        return 0;
    if (!ok)
        return 0;
    SkipBlanks();
    return *cursor == 0 ? 1 : 0;
}

int JSON_PARSER::ParseObject(JSON_NODE* node, int32_t index)
{
    return ParseContainer(node, index, true);
}

int JSON_PARSER::ParseArray(JSON_NODE* node, int32_t index)
{
    return ParseContainer(node, index, false);
}

// The body of ParseObject and ParseArray, cursor on the opening bracket: the
// two differ only in the closing bracket and in the key before each member.
int JSON_PARSER::ParseContainer(JSON_NODE* node, int32_t index, bool isObject)
{
    int32_t childLevel = node->level + 1;
    // A container at the last level could not hold a child: too deep.
    if (childLevel >= JSON_LEVELS::kLevelCount)
        return 0;
    node->flags |= isObject ? kJsonObject : kJsonArray;
    node->firstChild = levels.levels[childLevel].count;
    levels.current = childLevel;
    const char closing = isObject ? '}' : ']';
    ++cursor;
    SkipBlanks();
    int32_t count = 0;
    // Whether the sink sees the members: the same for each of them.
    const bool shown = sink && childLevel <= sink->depth && childLevel <= JSON_NODE_SINK::kMaxDepth;
    for (;;) {
        if (*cursor == closing) {
            ++cursor;
            SkipBlanks();
            node->childCount = count;
            levels.current = node->level;
            return 1;
        }
        // The text ended inside the container.
        if (*cursor == 0)
            return 0;
        int32_t keyLine = line;
        const char* key = nullptr;
        int32_t keyLength = 0;
        if (isObject) {
            const char first = *cursor;
            char* after = nullptr;
            if (first == '"' && (after = ReadPlainQuoted(cursor, !checkOnly, &key, &keyLength)) != nullptr) {
                cursor = after;
                SkipBlanks();
                if (!PassKeyColon())
                    return 0;
            } else if (first == '"' || first == '\'') {
                if (ParseQuoted(true, &key, &keyLength) != kScalarText)
                    return 0;
            } else if (!ParsePlainKey(&key, &keyLength) && ParseScalar(true, &key, &keyLength) != kScalarText) {
                return 0;
            }
        }
        if (maxNodes > 0 && nodeCount >= maxNodes) {
            nodeLimitHit = 1;
            return 0;
        }
        ++nodeCount;
        if (shown)
            MarkShown(childLevel);
        int32_t childIndex;
        JSON_NODE* child = levels.Append(childLevel, &childIndex);
        if (!child)
            return 0;
        InitNode(child, key, keyLength, keyLine, childLevel, index);
        if (shown)
            sink->Begin(child);
        // The recursion appends only to deeper levels: child stays valid.
        if (childLevel == 0 && sink) {
            const char* start = cursor;
            const int32_t nodesBefore = nodeCount;
            const size_t top = static_cast<size_t>(topNodes_++);
            if (shown && !checkOnly && PassOver(child, top)) {
                // Passed over: the check has already read this value.
            } else {
                if (!ParseValue(child, childIndex))
                    return 0;
                if (checkOnly)
                    checkedEnds.push_back({start, cursor, line, crlf, nodeCount - nodesBefore, child->flags});
            }
        } else if (!ParseValue(child, childIndex)) {
            return 0;
        }
        if (shown && sink->End(child))
            DropShown(childLevel);
        else
            ++count;
    }
}

// Moves past the value of top-level node number top as the check ended it,
// when the sink takes it from the check; the value must start where the
// check saw it start, as an object or an array.
bool JSON_PARSER::PassOver(JSON_NODE* node, size_t top)
{
    if (top >= checkedEnds.size() || (*cursor != '{' && *cursor != '['))
        return false;
    const JSON_CHECKED_END& end = checkedEnds[top];
    if (end.start != cursor || !(end.flags & (kJsonObject | kJsonArray)))
        return false;
    passing_ = &end;
    const bool passed = sink->PassOver(node);
    passing_ = nullptr;
    if (!passed)
        return false;
    node->flags |= end.flags & (kJsonObject | kJsonArray);
    cursor = const_cast<char*>(end.after);
    line = end.line;
    crlf = end.crlf;
    nodeCount += end.nodes;
    return true;
}

void JSON_PARSER::ReleasePassedValue()
{
    if (releasePassedOver && passing_)
        platform::ReleaseLargeBlockPages(cursor, static_cast<size_t>(passing_->after - cursor));
}

// The value of a member or an element, into node; then the blanks after it.
inline int JSON_PARSER::ParseValue(JSON_NODE* node, int32_t index)
{
    const char c = *cursor;
    if (c == '{')
        return ParseObject(node, index);
    if (c == '[')
        return ParseArray(node, index);
    if (c == '"') {
        char* after = ReadPlainQuoted(cursor, !checkOnly, &node->value.text.chars, &node->value.text.length);
        if (after) {
            node->flags = kJsonText;
            cursor = after;
            SkipBlanks();
            return 1;
        }
    }
    if (Is(c, kClassDigit | kClassSign)) {
        if ((c != '+' && ParsePlainNumber(node)) || ParseNumberNode(node)) {
            SkipBlanks();
            return 1;
        }
        // Not a number after all: the same bytes are read as text.
    }
    const char* text = nullptr;
    int32_t length = 0;
    JSON_SCALAR kind;
    if (c == '"' || c == '\'')
        kind = ParseQuoted(false, &text, &length);
    else if (c == 't' && cursor[1] == 'r' && cursor[2] == 'u' && cursor[3] == 'e' && EndsKeyword(cursor + 4)) {
        // The common keywords, as ParseScalar reads them.
        cursor += 4;
        kind = kScalarTrue;
    } else if (c == 'f' && cursor[1] == 'a' && cursor[2] == 'l' && cursor[3] == 's' && cursor[4] == 'e' &&
               EndsKeyword(cursor + 5)) {
        cursor += 5;
        kind = kScalarFalse;
    } else {
        kind = ParseScalar(false, &text, &length);
    }
    switch (kind) {
    case kScalarFailed:
        return 0;
    case kScalarNull:
        node->flags = kJsonNull;
        node->value.integer = 0;
        break;
    case kScalarTrue:
        node->flags = kJsonInteger;
        node->value.integer = 1;
        break;
    case kScalarFalse:
        node->flags = kJsonInteger;
        node->value.integer = 0;
        break;
    case kScalarText:
        node->flags = kJsonText;
        node->value.text.chars = text;
        node->value.text.length = length;
        break;
    }
    SkipBlanks();
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Scalars
//-------------------------------------------------------------------------

// The common bare key (letters, digits and '_' right up to the ':') read
// as ParseScalar's key mode reads it, without its line and blank checks;
// false, with the cursor unmoved, for any other key.
bool JSON_PARSER::ParsePlainKey(const char** text, int32_t* length)
{
    char* start = cursor;
    char* p = start;
    while (Is(*p, kClassKeyChar))
        ++p;
    if (p == start || *p != ':')
        return false;
    if (!checkOnly)
        *p = 0;
    cursor = p + 1;
    SkipBlanks();
    *text = start;
    *length = static_cast<int32_t>(p - start);
    return true;
}

// Key mode: the token ends at ':', which is consumed with the blanks after
// it. Value mode: a bare token ends at the end of its line.
JSON_SCALAR JSON_PARSER::ParseScalar(bool keyMode, const char** text, int32_t* length)
{
    char* start = cursor;
    if (*start == '"' || *start == '\'')
        return ParseQuoted(keyMode, text, length);

    if (!keyMode) {
        static const struct {
            const char* word;
            int32_t length;
            JSON_SCALAR kind;
        } kKeywords[] = {{"null", 4, kScalarNull}, {"true", 4, kScalarTrue}, {"false", 5, kScalarFalse}};
        for (const auto& keyword : kKeywords) {
            // strncmp stops at the text's NUL, which no keyword holds.
            if (std::strncmp(start, keyword.word, keyword.length) == 0 && EndsKeyword(start + keyword.length)) {
                cursor = start + keyword.length;
                return keyword.kind;
            }
        }
    }

    char* p = start;
    int32_t lines = 0;
    if (keyMode) {
        // A bare key may run over line ends; they still count as lines.
        while (*p != ':' && *p != 0) {
            if (*p == '\r' && p[1] == '\n')
                ++p;
            if (Is(*p, kClassLineEnd))
                ++lines;
            ++p;
        }
    } else {
        while (!Is(*p, kClassLineEnd | kClassNul))
            ++p;
    }
    if (*p == 0)
        return kScalarFailed;

    char* end = p;
    while (end > start && Is(end[-1], kClassBlank))
        --end;
    char terminator = *p;
    if (!checkOnly) {
        *end = 0;
        *p = 0;
    }
    cursor = p + 1;
    line += lines;
    if (!keyMode) {
        // The line end that ended the value is a line of its own; a CR of a
        // CR LF pair is not part of the value.
        crlf = terminator == '\r' && *cursor == '\n';
        if (crlf)
            ++cursor;
        ++line;
    }
    SkipBlanks();
    *text = start;
    *length = static_cast<int32_t>(end - start);
    return kScalarText;
}

// A text between double quotes, or between runs of apostrophes, copied in
// place with its escapes undone.
JSON_SCALAR JSON_PARSER::ParseQuoted(bool keyMode, const char** text, int32_t* length)
{
    char quote = *cursor;
    char* p = cursor + 1;
    int32_t run = 1;
    if (quote == '\'')
        for (; *p == '\''; ++p)
            ++run;
    char* start = p;
    char* out = p;
    // A check leaves the text as it is: out then only counts.
    const bool write = !checkOnly;
    // Two apostrophes are the empty text: read as an opening run, they would
    // swallow everything up to the next apostrophe of the file.
    if (run != 2) {
        // Up to the first escape or line end the bytes stay where they are:
        // one look each, with nothing to copy.
        const uint16_t stop = quote == '"' ? kClassDoubleQuotedStop : kClassSingleQuotedStop;
        while (!Is(*p, stop))
            ++p;
        out = p;
        for (;;) {
            char c = *p;
            if (c == 0)
                return kScalarFailed; // the text ended inside the quotes
            if (c == quote)
                break;
            if (c != '\\') {
                if (c == '\r' && p[1] == '\n') {
                    if (write)
                        *out = *p;
                    ++out;
                    ++p;
                    ++line;
                } else if (c == '\n' || c == '\r') {
                    ++line;
                }
                if (write)
                    *out = *p;
                ++out;
                ++p;
                continue;
            }
            char e = p[1];
            switch (e) {
            case 0:
                return kScalarFailed; // a backslash as the text's last byte
            case 'n':
            case 'r':
            case 't':
                if (write)
                    *out = e == 'n' ? '\n' : (e == 'r' ? '\r' : '\t');
                ++out;
                break;
            case 'u': {
                uint32_t code = 0;
                if (!ReadEscapedCode(p, &code))
                    return kScalarFailed;
                // A NUL inside a text would silently cut it short.
                if (code == 0)
                    return kScalarFailed;
                p += 6;
                // A high surrogate escaped right before a low one: the pair
                // is one character, in either encoding. 12 escape bytes give
                // at most 4.
                uint32_t low = 0;
                if (code >= 0xD800 && code <= 0xDBFF && p[0] == '\\' && p[1] == 'u' && ReadEscapedCode(p, &low) &&
                    low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
                if (flags & kTextsUtf8) {
                    // A surrogate alone is no character: UTF-8 cannot hold it.
                    if (code >= 0xD800 && code <= 0xDFFF) {
                        if (write)
                            *out = kUnconvertibleChar;
                        ++out;
                    } else {
                        out += Utf8EncodeCodePoint(code, write ? out : nullptr);
                    }
                    continue;
                }
                // The code page holds no character beyond 0xFFFF: a pair
                // becomes one unconvertible character, as its four UTF-8
                // bytes do in a converted text.
                if (write)
                    *out = EscapedCodeToByte(code);
                ++out;
                continue;
            }
            default:
                // Any other escaped byte stands for itself (\\ \" \' \/ ...).
                if (e == '\r' && p[2] == '\n') {
                    if (write)
                        *out = e;
                    ++out;
                    ++p;
                    e = '\n';
                }
                if (e == '\n' || e == '\r')
                    ++line;
                if (write)
                    *out = e;
                ++out;
                break;
            }
            p += 2;
        }
        ++p; // the closing quote
    }
    // out never passes the closing quote: escapes only shrink the text. With
    // the empty text it lands on the second apostrophe.
    if (run == 2)
        out = start = p - 1;
    if (write)
        *out = 0;
    *text = start;
    *length = static_cast<int32_t>(out - start);
    cursor = p;
    if (quote == '\'')
        while (*cursor == '\'')
            ++cursor;
    SkipBlanks();
    if (keyMode && !PassKeyColon())
        return kScalarFailed;
    return kScalarText;
}

//-------------------------------------------------------------------------
// [SECTION] Numbers
//-------------------------------------------------------------------------

// Reads the number at the cursor. On success the cursor is after its last
// digit; on failure it has not moved, so that the token is read as text.
bool JSON_PARSER::ParseNumber(JSON_NUMBER* number)
{
    const char* p = cursor;
    *number = {0, 0, 0, false};

    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        uint64_t value = 0;
        int32_t digits = 0;
        for (int digit; (digit = HexValue(*p)) >= 0; ++p, ++digits) {
            if (value > (std::numeric_limits<uint64_t>::max() >> 4))
                return false; // more than 64 bits
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        if (digits == 0 || !EndsNumber(p))
            return false;
        // Sixteen hex digits are a bit pattern: 0xFFFFFFFFFFFFFFFF is -1.
        number->mantissa = value;
        cursor += p - cursor;
        return true;
    }

    if (Is(*p, kClassSign)) {
        number->negative = *p == '-';
        ++p;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t mantissa = 0;
    uint64_t divisor = 0;
    bool dot = false;
    bool ignoring = false;
    int32_t digits = 0;
    // Nineteen digits, before and after the point together, always fit 64
    // bits: the common numbers are read without the checks below, which then
    // go on from where this stopped.
    constexpr int32_t kUncheckedDigits = 19;
    for (; Is(*p, kClassDigit) && digits < kUncheckedDigits; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (*p == '.' && digits < kUncheckedDigits) {
        dot = true;
        divisor = 1;
        for (++p; Is(*p, kClassDigit) && digits < kUncheckedDigits; ++p, ++digits) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            divisor *= 10;
        }
    }
    for (;; ++p) {
        char c = *p;
        if (c == '.') {
            if (dot)
                return false;
            dot = true;
            divisor = 1;
            continue;
        }
        if (!Is(c, kClassDigit))
            break;
        ++digits;
        if (ignoring)
            continue;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        bool fits = mantissa <= (kMax - digit) / 10 && (!dot || divisor <= kMax / 10);
        if (!fits) {
            // Too many digits: an integer part fails, extra fraction digits
            // are below the precision anyway.
            if (!dot)
                return false;
            ignoring = true;
            continue;
        }
        mantissa = mantissa * 10 + digit;
        if (dot)
            divisor *= 10;
    }
    if (digits == 0)
        return false;

    bool exponent = false;
    bool exponentNegative = false;
    int32_t power = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (Is(*p, kClassSign)) {
            exponentNegative = *p == '-';
            ++p;
        }
        int32_t exponentDigits = 0;
        for (; Is(*p, kClassDigit); ++p, ++exponentDigits)
            if (power < 100000) // far past any double; keeps the sum in range
                power = power * 10 + (*p - '0');
        if (exponentDigits == 0)
            return false;
        exponent = true;
    }
    if (!EndsNumber(p))
        return false;

    if (!dot && !exponent) {
        // An integer must fit a signed 64-bit value, else it fails rather
        // than wrap to another number.
        uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (number->negative ? 1 : 0);
        if (mantissa > limit)
            return false;
    } else {
        if (divisor == 0)
            divisor = 1;
        // The exponent scales the integers while they can hold it; the rest
        // is applied in floating point.
        if (exponentNegative) {
            while (power > 0 && divisor <= kMax / 10) {
                divisor *= 10;
                --power;
            }
            power = -power;
        } else {
            while (power > 0 && mantissa != 0 && mantissa <= kMax / 10) {
                mantissa *= 10;
                --power;
            }
        }
    }
    number->mantissa = mantissa;
    number->divisor = divisor;
    number->scale = power;
    cursor += p - cursor;
    return true;
}

// The common number (an optional '-', up to 18 decimal digits with perhaps
// one '.' among them after the first, no exponent, followed at once by a
// comma, a line end or a closing bracket) as ParseNumberNode reads it: an
// integer as its two's complement, a fraction as mantissa / divisor with
// its sign put on last; false, with the cursor unmoved, for any other token.
inline bool JSON_PARSER::ParsePlainNumber(JSON_NODE* node)
{
    // 18 digits always fit a signed 64-bit value, and the same digits with a
    // point read the same mantissa and divisor there.
    constexpr int32_t kPlainDigits = 18;
    const char* p = cursor;
    const bool negative = *p == '-';
    p += negative;
    int32_t digits = 0;
    uint64_t mantissa = 0;
    for (; digits < kPlainDigits && Is(*p, kClassDigit); ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (digits == 0)
        return false;
    if (*p != '.') {
        if (!Is(*p, kClassSeparator | kClassLineEnd | kClassClosing))
            return false;
        node->flags = kJsonInteger;
        node->value.integer = static_cast<int64_t>(negative ? 0 - mantissa : mantissa);
        cursor += p - cursor;
        return true;
    }
    ++p;
    uint64_t divisor = 1;
    for (; digits < kPlainDigits && Is(*p, kClassDigit); ++p, ++digits) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        divisor *= 10;
    }
    if (!Is(*p, kClassSeparator | kClassLineEnd | kClassClosing))
        return false;
    const double value = mantissa ? static_cast<double>(mantissa) / static_cast<double>(divisor) : 0.0;
    node->flags = kJsonDouble;
    node->value.real = negative ? -value : value;
    cursor += p - cursor;
    return true;
}

bool JSON_PARSER::ParseNumberNode(JSON_NODE* node)
{
    char* start = cursor;
    JSON_NUMBER number;
    if (!ParseNumber(&number))
        return false;
    if (number.divisor == 0) {
        node->flags = kJsonInteger;
        // Two's complement: the negative of 2^63 is the smallest int64.
        uint64_t bits = number.negative ? 0 - number.mantissa : number.mantissa;
        node->value.integer = static_cast<int64_t>(bits);
        return true;
    }
    double value = 0;
    if (number.mantissa != 0) {
        value = static_cast<double>(number.mantissa) / static_cast<double>(number.divisor);
        if (number.scale > 0)
            value *= PowerOfTen(number.scale);
        else if (number.scale < 0)
            value /= PowerOfTen(-number.scale);
    }
    // Beyond the range of a double the token is text.
    if (!std::isfinite(value)) {
        cursor = start;
        return false;
    }
    node->flags = kJsonDouble;
    node->value.real = number.negative ? -value : value;
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Document
//-------------------------------------------------------------------------

namespace {

// A text of many megabytes (a memory dump) takes a large block of the
// system's: its copy then fills with a page fault per huge page instead of
// one per 4 kB.
constexpr size_t kLargeText = size_t{4} << 20;

char* AllocText(size_t bytes)
{
    return static_cast<char*>(bytes >= kLargeText ? platform::AllocLargeBlock(bytes) : CommonHeapAlloc(bytes));
}

void FreeText(char* text, size_t bytes)
{
    if (bytes >= kLargeText)
        platform::FreeLargeBlock(text, bytes);
    else
        CommonHeapFree(text);
}

} // namespace

JSON_DOC::JSON_DOC() : parser(nullptr, 0), root(), result(0), text(nullptr), textLength(0), parsed_(false)
{
    root.flags = kJsonRoot;
    root.parser = &parser;
    root.level = -1;
    root.parent = -1;
}

JSON_DOC::JSON_DOC(const char* path) : JSON_DOC()
{
    if (Load(path))
        Parse();
}

bool JSON_DOC::Load(const char* path, size_t maxBytes)
{
    SetText(nullptr, 0);
    if (!path)
        return false;
    // Only a regular file: a pipe in a data file's place would hold the
    // reader in its open.
    std::FILE* file = OpenDataFile(path);
    if (!file)
        return false;
    uint64_t size = GetFileSize64(file);
    // The whole size, not its low 32 bits: a larger file is refused rather
    // than read in part.
    if (maxBytes > kMaxTextSize)
        maxBytes = kMaxTextSize;
    if (size > maxBytes) {
        std::fclose(file);
        LogPrintf("\"%s\" is larger than %llu bytes: it is not read\n", path,
                  static_cast<unsigned long long>(maxBytes));
        return false;
    }
    char* buffer = AllocText(static_cast<size_t>(size) + 1);
    if (!buffer) {
        std::fclose(file);
        return false;
    }
    size_t read = size ? std::fread(buffer, 1, static_cast<size_t>(size), file) : 0;
    std::fclose(file);
    // A short read would parse a cut text.
    if (read != size) {
        FreeText(buffer, static_cast<size_t>(size) + 1);
        return false;
    }
    buffer[size] = 0;
    text = buffer;
    textLength = static_cast<size_t>(size);
    return true;
}

JSON_DOC::JSON_DOC(const char* source, size_t length) : JSON_DOC()
{
    SetText(source, length);
    Parse();
}

JSON_DOC::JSON_DOC(UTF8_TEXT, const char* path) : JSON_DOC()
{
    parser.flags |= JSON_PARSER::kTextsUtf8;
    if (Load(path))
        Parse();
}

JSON_DOC::JSON_DOC(UTF8_TEXT, const char* source, size_t length) : JSON_DOC()
{
    parser.flags |= JSON_PARSER::kTextsUtf8;
    SetText(source, length);
    Parse();
}

JSON_DOC::~JSON_DOC()
{
    if (text)
        FreeText(text, textLength + 1);
}

void JSON_DOC::SetText(const char* source, size_t length)
{
    if (text)
        FreeText(text, textLength + 1);
    text = nullptr;
    textLength = 0;
    parsed_ = false;
    result = 0;
    // The old nodes pointed into the old text.
    root.flags = kJsonRoot;
    root.childCount = 0;
    if (!source || length > kMaxTextSize)
        return;
    char* buffer = AllocText(length + 1);
    if (!buffer)
        return;
    std::memcpy(buffer, source, length);
    buffer[length] = 0;
    text = buffer;
    textLength = length;
}

int JSON_DOC::LoadAndParse(const char* path, size_t maxBytes)
{
    if (!Load(path, maxBytes))
        return 0;
    return Parse();
}

int JSON_DOC::Parse()
{
    // The first parse wrote NULs into the text: a second one would misread it.
    if (parsed_)
        return result;
    parsed_ = true;
    result = 0;
    // The parser stops at the first NUL: one inside the text would hide the
    // rest of it.
    if (!text || std::memchr(text, 0, textLength))
        return result;
    parser.SetText(text);
    parser.levels.SizeFor(textLength);
    result = parser.ParseRoot(&root);
    return result;
}

namespace {

// The check's sink: the reader's sink sees each node, nothing is kept.
class CHECK_SINK final : public JSON_NODE_SINK {
public:
    explicit CHECK_SINK(JSON_NODE_SINK* reader) : reader_(reader) { depth = reader->depth; }
    void Begin(const JSON_NODE*) override {}
    bool End(const JSON_NODE* node) override
    {
        reader_->Checked(node);
        return true;
    }

private:
    JSON_NODE_SINK* reader_;
};

} // namespace

int JSON_DOC::Parse(JSON_NODE_SINK* sink)
{
    if (!sink || parsed_)
        return Parse();
    parsed_ = true;
    result = 0;
    if (!text || std::memchr(text, 0, textLength))
        return result;
    CHECK_SINK check(sink);
    // A sink takes the parts away as they are read: the levels hold one part
    // at a time, and grow as a short text's do.
    parser.levels.SizeFor(0);
    parser.checkedEnds.clear();
    parser.sink = &check;
    parser.checkOnly = true;
    parser.SetText(text);
    const int checked = parser.ParseRoot(&root);
    parser.checkOnly = false;
    parser.sink = sink;
    if (checked) {
        parser.SetText(text);
        // A large text is a block of this document's alone (AllocText).
        parser.releasePassedOver = textLength + 1 >= kLargeText;
        result = parser.ParseRoot(&root);
        parser.releasePassedOver = false;
    }
    parser.sink = nullptr;
    parser.checkedEnds.clear();
    parser.checkedEnds.shrink_to_fit();
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Files
//-------------------------------------------------------------------------

uint64_t GetFileSize64(std::FILE* stream)
{
    int64_t size = platform::StreamFileSize(stream);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool IsReadJsonObject(const JSON_DOC& doc, const char* path)
{
    if (doc.result == 1 && (doc.root.flags & kJsonObject))
        return true;
    if (doc.text)
        LogPrintf("\"%s\" is damaged (%s): it is not used\n", path ? path : "",
                  doc.result == 1 ? "it holds no object" : "it does not parse");
    return false;
}
