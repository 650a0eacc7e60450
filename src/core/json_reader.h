// Relaxed JSON reader: parses the program's data files and service replies in
// place into nodes stored per depth level, with every key as a CRC-32.
//
// The dialect: keys may be bare, commas are optional (they count as blanks
// everywhere), a bare value runs to the end of its line, texts may be quoted
// with double quotes or with a run of apostrophes (so '''triple''' works), and
// '#' or "//" starts a comment that runs to the end of the line. Parsing
// writes NUL bytes into the text to end keys and values, so a text is parsed
// once and nodes point into it.
//
// Everything read from outside (files, network replies) goes through this
// reader: any input that does not parse gives a result of 0, never a read or
// a write outside the text.
//
// Index of this file:
// [SECTION] Nodes
// [SECTION] Levels
// [SECTION] Parser
// [SECTION] Document
// [SECTION] Files
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

class JSON_PARSER;

//-------------------------------------------------------------------------
// [SECTION] Nodes
//-------------------------------------------------------------------------

// JSON_NODE::flags. A container of the root carries kJsonRoot as well.
enum : uint16_t {
    kJsonRoot = 0x01,
    kJsonArray = 0x02,
    kJsonObject = 0x04,
    kJsonText = 0x08,
    kJsonInteger = 0x10, // integers and booleans (1 true, 0 false)
    kJsonDouble = 0x20,
    kJsonNull = 0x40,
};

struct JSON_NODE;

// The children of a container: they lie side by side in the next level.
struct JSON_CHILDREN {
    const JSON_NODE* first;
    int32_t count;
};

struct JSON_NODE {
    // Lines and key lengths share one word: 24 bits of line, 8 of length.
    static constexpr uint32_t kMaxLine = 0xFFFFFF;
    static constexpr uint32_t kMaxKeyLength = 0xFF;

    uint16_t flags;
    union {
        int64_t integer;
        double real;
        // Inside the document text, NUL-terminated; length excludes the NUL.
        struct {
            const char* chars;
            int32_t length;
        } text;
    } value;
    JSON_PARSER* parser;
    // Inside the document text, NUL-terminated; null for array elements and
    // the root.
    const char* key;
    uint32_t keyId;
    // Low 24 bits: 0-based line where the key (or, for an array element, the
    // value) starts; high 8 bits: key length. Both stop at their largest value
    // rather than wrap: a key of 300 bytes reads 255, never 44.
    uint32_t lineAndKeyLength;
    int32_t level; // -1 for the root
    int32_t parent; // index in the parent's level; 0 under the root, -1 for the root
    int32_t firstChild; // index in the next level
    int32_t childCount;

    uint32_t Line() const { return lineAndKeyLength & kMaxLine; }
    uint32_t KeyLength() const { return lineAndKeyLength >> 24; }

    // {first child, child count}; {null, 0} for a null node or no children.
    static JSON_CHILDREN GetChildren(const JSON_NODE* node);
    // The first child whose key identifier is keyId, in file order; null when
    // there is none or node is null.
    static const JSON_NODE* FindChild(const JSON_NODE* node, uint32_t keyId);
    // Integer (and boolean) node: its value (exact up to 2^53); double node:
    // its value; text node when allowText: the text read by atof; anything
    // else, a null node included: 0.
    static double GetNumber(const JSON_NODE* node, bool allowText);
    // The number of node as a 32-bit integer: an integer node within the
    // range of int32, or a double node whose value truncates into it. False
    // (and *value untouched) for any other node: a number the field cannot
    // hold counts as no number, like "nan" or "1e999".
    static bool GetInt32(const JSON_NODE* node, int32_t* value);
};

//-------------------------------------------------------------------------
// [SECTION] Levels
//-------------------------------------------------------------------------

struct JSON_LEVEL {
    JSON_NODE* nodes;
    int32_t count;
    int32_t capacity;
    // 0: nodes is a slice of the shared block; 1: an allocation of its own
    // on the common heap; 2: a large block of the system's.
    int32_t owned;
};

// Nodes of one depth, from every container, lie in one level array; a
// container's own level never grows while its children are parsed, so node
// addresses stay valid during a parse. Growth doubles a level.
class JSON_LEVELS {
public:
    // The deepest nesting: a container at the last level could hold no child.
    static constexpr int32_t kLevelCount = 256;
    static constexpr int32_t kSharedLevels = 16;
    static constexpr int32_t kNodesPerLevel = 1024;
    // One allocation serves documents up to 16 levels deep and 1024 nodes per
    // level; its size follows the node's size on this platform.
    static constexpr size_t kSharedBlockSize = static_cast<size_t>(kSharedLevels) * kNodesPerLevel * sizeof(JSON_NODE);
    // A level that grows beyond this many nodes (4 MB) moves to a large block
    // of the system's (platform/large_block.h): a level of a big document
    // then grows without copying, each node on a cache line of its own, and
    // fills with far fewer page faults.
    static constexpr int32_t kLargeLevelNodes = 65536;

    // A text of this many bytes or more sizes its levels (sizedNodes).
    static constexpr size_t kSizedText = size_t{1} << 20;
    // A text holds fewer nodes per level than this share of its bytes in all
    // but the densest layouts.
    static constexpr size_t kBytesPerSizedNode = 8;

    JSON_LEVEL levels[kLevelCount];
    int32_t current; // -1 when none
    int32_t highest; // -1 when none
    JSON_NODE* shared;
    // 0, or the nodes that a level of the text being parsed is sized for: a
    // level that outgrows its first storage goes straight to a large block
    // of that many nodes. Only the pages its nodes fill are ever touched, so
    // a big text neither copies its levels through every doubling nor faults
    // in the small pages of the intermediate sizes.
    int32_t sizedNodes = 0;

    // Sizes the levels for a text of length bytes (sizedNodes); a short text
    // leaves them to grow by doubling.
    void SizeFor(size_t length);

    JSON_LEVELS();
    ~JSON_LEVELS();
    JSON_LEVELS(const JSON_LEVELS&) = delete;
    JSON_LEVELS& operator=(const JSON_LEVELS&) = delete;

    // Empties every used level, keeping its storage.
    void Reset();
    // Appends a zeroed node to level and gives its index; null when the
    // storage cannot grow.
    JSON_NODE* Append(int32_t level, int32_t* index);

private:
    bool Grow(JSON_LEVEL& level);
};

// Called for every node of a parse: inline, with the growth out of line.
inline JSON_NODE* JSON_LEVELS::Append(int32_t levelIndex, int32_t* index)
{
    if (levelIndex < 0 || levelIndex >= kLevelCount)
        return nullptr;
    JSON_LEVEL& level = levels[levelIndex];
    if (level.count == level.capacity && !Grow(level))
        return nullptr;
    if (levelIndex > highest)
        highest = levelIndex;
    *index = level.count;
    JSON_NODE* node = &level.nodes[level.count++];
    std::memset(static_cast<void*>(node), 0, sizeof(JSON_NODE));
    return node;
}

//-------------------------------------------------------------------------
// [SECTION] Parser
//-------------------------------------------------------------------------

// Sees the nodes of the first levels as a parse makes them, and may take
// them out of the levels once read: a large document whose parts are read
// one by one then parses in the memory of its largest part, not of its
// whole tree.
class JSON_NODE_SINK {
public:
    // The deepest level shown: 0 (the root's children) or 1.
    static constexpr int32_t kMaxDepth = 1;
    int32_t depth = 0;

    // A node of a shown level was made: its key and line are set, its value
    // is not read yet (its parent's is, up to it).
    virtual void Begin(const JSON_NODE* node) = 0;
    // The node's value and everything under it are read. true: the node and
    // all under it leave the levels now, and its container does not count
    // it; false: it stays as in a parse without a sink.
    virtual bool End(const JSON_NODE* node) = 0;
    // JSON_DOC::Parse(sink)'s check of the text shows each node of a shown
    // level here once its value is read, before anything reaches Begin: a
    // reader may count what comes. Nothing under the node is kept, and its
    // texts and key are not ended by a NUL.
    virtual void Checked(const JSON_NODE* node) { (void)node; }
    // In JSON_DOC::Parse(sink)'s parse after the check, right after Begin of
    // a node of level 0 whose value is an object or an array: true when the
    // sink has already taken what it needs of that value from the check (and
    // read it now); the parse then goes on from where the check ended the
    // value, making no node under it, and the node reads as an empty
    // container of its kind. false: the value is parsed as usual.
    virtual bool PassOver(const JSON_NODE* node)
    {
        (void)node;
        return false;
    }

protected:
    ~JSON_NODE_SINK() = default;
};

// Where the check of a text left a value of level 0: the parse after it
// resumes there when its sink passes over the value.
struct JSON_CHECKED_END {
    const char* start; // the value's first byte
    const char* after; // past the value and the blanks after it
    int32_t line;
    int32_t crlf;
    int32_t nodes; // nodes made under the value
    uint16_t flags;
};

// What JSON_PARSER::ParseScalar read.
enum JSON_SCALAR : int32_t {
    kScalarFailed = 0,
    kScalarText,
    kScalarNull,
    kScalarTrue,
    kScalarFalse,
};

// A number as read: mantissa / divisor (divisor 0: an integer), then times
// ten to the power scale, for the part of an exponent that 64-bit integers
// cannot hold.
struct JSON_NUMBER {
    uint64_t mantissa;
    uint64_t divisor;
    int32_t scale;
    bool negative;
};

class JSON_PARSER {
public:
    // Flag word: hash keys with Crc32NoCase instead of Crc32.
    static constexpr uint32_t kKeysNoCase = 1;
    // Flag word: the text is UTF-8, so a \u escape becomes the UTF-8 bytes of
    // its character (a surrogate pair one 4-byte character, a lone surrogate
    // the unconvertible character). Without it the text is Windows-1252 and an
    // escape becomes the one byte the code page holds for it.
    static constexpr uint32_t kTextsUtf8 = 2;

    char* cursor;
    int32_t crlf; // the last bare value ended at a CR LF pair
    int32_t line;
    uint32_t flags;
    // Nodes a parse may make (the root not counted); 0: no limit. A text
    // holding more does not parse: the memory a parse takes stays bounded
    // whatever the text holds.
    int32_t maxNodes = 0;
    int32_t nodeCount = 0;    // nodes made by the last parse
    int32_t nodeLimitHit = 0; // 1 when the last parse stopped at maxNodes
    // Shown the nodes of its levels when set (JSON_NODE_SINK).
    JSON_NODE_SINK* sink = nullptr;
    // A parse that only checks the text: it answers as a parse would, leaves
    // every byte of the text as it was, and makes nodes whose texts and keys
    // are not ended by a NUL (their lengths hold).
    bool checkOnly = false;
    // The text is a large block of the parse's own (platform/large_block.h),
    // whose pages a sink may give back (ReleasePassedValue).
    bool releasePassedOver = false;
    JSON_LEVELS levels;
    // Filled by a check with a sink, one entry per node of level 0 in text
    // order; read by the parse after it (JSON_NODE_SINK::PassOver).
    std::vector<JSON_CHECKED_END> checkedEnds;
    // The check's end of the value a sink is asked to pass over, while it is.
    const JSON_CHECKED_END* passing_ = nullptr;

    // A parser on a caller's NUL-terminated text, which parsing changes.
    explicit JSON_PARSER(char* text = nullptr, uint32_t flags = 0);
    JSON_PARSER(const JSON_PARSER&) = delete;
    JSON_PARSER& operator=(const JSON_PARSER&) = delete;

    // Points the parser at another NUL-terminated text.
    void SetText(char* text) { cursor = text; }

    // Parses the whole text into root: a "{" object or a "[" array, then
    // nothing but blanks and comments. 1 parsed, 0 not. Nodes built before a
    // failure stay in the levels until the next parse.
    int ParseRoot(JSON_NODE* root);

    // From a sink's PassOver that takes the value from the check and will
    // read nothing of its text: the whole pages of the value's text go back
    // to the system, when the text is a large block of the parse's own (a
    // dump's relations would otherwise keep their text resident while the
    // memory is built from them). Nothing otherwise.
    void ReleasePassedValue();

private:
    int ParseObject(JSON_NODE* node, int32_t index);
    int ParseArray(JSON_NODE* node, int32_t index);
    int ParseContainer(JSON_NODE* node, int32_t index, bool isObject);
    int ParseValue(JSON_NODE* node, int32_t index);
    bool PassOver(JSON_NODE* node, size_t top);
    bool ParsePlainKey(const char** text, int32_t* length);
    JSON_SCALAR ParseScalar(bool keyMode, const char** text, int32_t* length);
    JSON_SCALAR ParseQuoted(bool keyMode, const char** text, int32_t* length);
    bool ParseNumber(JSON_NUMBER* number);
    bool ParsePlainNumber(JSON_NODE* node);
    bool ParseNumberNode(JSON_NODE* node);
    void SkipBlanks();
    void SkipBlankRun();
    bool PassKeyColon();
    void SkipLineEnd();
    void InitNode(JSON_NODE* node, const char* key, int32_t keyLength, int32_t keyLine, int32_t level, int32_t parent);
    // Notes the counts of the levels under a shown node about to be made at
    // level, and drops that node and all under it again.
    void MarkShown(int32_t level);
    void DropShown(int32_t level);

    // Per shown level: the highest level used and each level's count before
    // its current node was made.
    // Nodes of level 0 made by the current parse.
    int32_t topNodes_ = 0;
    int32_t shownHighest_[JSON_NODE_SINK::kMaxDepth + 1] = {};
    int32_t shownCounts_[JSON_NODE_SINK::kMaxDepth + 1][JSON_LEVELS::kLevelCount] = {};
};

//-------------------------------------------------------------------------
// [SECTION] Document
//-------------------------------------------------------------------------

// A parsed text with its parser and root. Test result before reading.
class JSON_DOC {
public:
    // Larger texts are refused: node indexes and text lengths are 32-bit.
    static constexpr size_t kMaxTextSize = 0x7FFFFFFE;

    JSON_PARSER parser;
    JSON_NODE root;
    int32_t result; // 1 parsed, 0 not
    char* text; // the document's own NUL-terminated copy; null when none
    size_t textLength;

    // No text yet: SetText, then Parse.
    JSON_DOC();
    // Reads the whole file (mode "rb") and parses it; result 0 when the file
    // cannot be opened or read whole, or is not a regular file (logged).
    explicit JSON_DOC(const char* path);
    // Parses a copy of length bytes of text (a network reply, an embedded
    // blob); the caller's bytes are not changed.
    JSON_DOC(const char* text, size_t length);
    // The same two for a UTF-8 text (a data file written as UTF-8, a
    // service's reply): its escapes come out as UTF-8 too (kTextsUtf8).
    struct UTF8_TEXT {};
    static constexpr UTF8_TEXT kUtf8{};
    JSON_DOC(UTF8_TEXT, const char* path);
    JSON_DOC(UTF8_TEXT, const char* text, size_t length);
    ~JSON_DOC();
    JSON_DOC(const JSON_DOC&) = delete;
    JSON_DOC& operator=(const JSON_DOC&) = delete;

    // Replaces the held text with a copy of length bytes and forgets the
    // nodes of the old one; result 0 until Parse.
    void SetText(const char* text, size_t length);
    // Reads the whole file (mode "rb") as the held text, not parsed yet;
    // false, with no text held, when it cannot be opened or read whole, is
    // not a regular file, or is larger than maxBytes (logged, naming the
    // file and the bound).
    bool Load(const char* path, size_t maxBytes = kMaxTextSize);
    // Load (bounded by maxBytes), then Parse: the result.
    int LoadAndParse(const char* path, size_t maxBytes);
    // Parses the held text and stores the result, which it returns. A text is
    // parsed once: parsing it again returns the first result. A text with a
    // NUL byte inside does not parse.
    int Parse();
    // Parse through a sink: the text is checked first without a node kept,
    // and only a text that parses is shown to the sink, so that a reader
    // that acts on the nodes as they come never acts on a part of a text
    // that then fails. The same result as Parse, and the same once-only rule.
    int Parse(JSON_NODE_SINK* sink);

private:
    bool parsed_;
};

//-------------------------------------------------------------------------
// [SECTION] Files
//-------------------------------------------------------------------------

// Whether doc, read from the file at path, parsed with an object at its
// root. A file that was read but does not parse, or holds no object, is
// logged as damaged, naming it; one that was not read (missing, or told by
// the reader) is not.
bool IsReadJsonObject(const JSON_DOC& doc, const char* path);

// The size of the file open on stream, without moving its position; 0 when
// the system cannot tell.
uint64_t GetFileSize64(std::FILE* stream);
