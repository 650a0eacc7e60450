// Memory dump format: the one text file that holds a MEMORY (update records,
// lexicon snippets, concepts, relations, clusters), its writer and its reader.
//
// Index of this file:
// [SECTION] Save configuration
// [SECTION] Record text and escaped text values
// [SECTION] Update and cluster records
// [SECTION] Lexicon records
// [SECTION] Writer and reader
//
// The file is relaxed JSON: "{Cfg:[...],\nMemU:[...],\nSni:[...],\nCon:[...],
// \nRel:[...],\nClu:[...],\n}", every record followed by ",\n". Integers use
// the base-91 writers of memory/model/dump_values.h. Texts are written with
// their double quotes, backslashes and line breaks escaped; the reader undoes
// the escapes, and files written without them stay readable.
//
// Writer and reader run under the memory lock held by their callers.
#pragma once

#include "core/dyn_array.h"
#include "memory/model/interfaceable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class JSON_DOC;
struct ASSOCIATION;
struct JSON_NODE;
struct MEMORY;
struct MEMORY_UPDATE;

//-------------------------------------------------------------------------
// [SECTION] Save configuration
//-------------------------------------------------------------------------

struct DUMP_CONFIG;

struct DUMP_CONFIG_ENTRY {
    TYPE_DESC* type;
    int32_t lastId; // the highest id of the type already saved
};

using DUMP_WRITE_CALLBACK = void (*)(MEMORY* memory, std::FILE* file, DUMP_CONFIG* config);
using DUMP_FOREIGN_SECTION_CALLBACK = void (*)(MEMORY* memory, const JSON_NODE* section, DUMP_CONFIG* config);

// An empty configuration writes every element and shifts no id; entries make
// an incremental dump (only the listed types, only ids above their last id).
struct DUMP_CONFIG {
    DYN_ARRAY<DUMP_CONFIG_ENTRY> entries;
    DUMP_WRITE_CALLBACK writeCallback = nullptr;          // after the "Clu" section
    DUMP_FOREIGN_SECTION_CALLBACK foreignSection = nullptr; // top-level keys the reader does not know
};

// The process-wide configuration: empty, never filled by the program.
DUMP_CONFIG* GetProcessDumpConfig();

//-------------------------------------------------------------------------
// [SECTION] Record text and escaped text values
//-------------------------------------------------------------------------

// A record's text, grown as values are added, so that no record is ever cut
// (a cut record would make the whole file unreadable).
struct DUMP_RECORD {
    DYN_ARRAY<char> text;
    int32_t length = 0;

    DUMP_RECORD()
    {
        Reserve(1023);
        text.data[0] = 0;
    }
    void Clear() { length = 0; text[0] = 0; }
    // Room for n more characters and the NUL; the write position.
    char* Reserve(int32_t n);
    void Commit(int32_t written) { length += written; }
    void Append(const char* bytes, int32_t n);
    void AppendInt64(const char* key, int64_t value, int skip);
    void AppendFloat(const char* key, double value, int skip);
    void AppendString(const char* key, const char* value, int skip);
    void Close(char closing);
    const char* c_str() const { return text.data; }
};

// Room DumpWriteString needs for the key and the text: each character may be
// escaped, plus the key, the colon, the two quotes, the comma and the NUL.
int32_t DumpStringRoom(const char* key, const char* text);
// key:"text", with the text's double quotes, backslashes and line breaks
// escaped (\" \\ \n \r). A null key writes the quoted text alone; with skip,
// a null or empty text writes nothing. The buffer must hold DumpStringRoom.
int32_t DumpWriteString(char* buffer, const char* key, const char* text, int skip);

// The field's text (escapes already undone by the reader); null when the
// node holds no text.
const char* DumpReadText(const JSON_NODE* node, int32_t* length);

//-------------------------------------------------------------------------
// [SECTION] Update and cluster records
//-------------------------------------------------------------------------

// "{u:..,i:..,t:..,T:"..."}"; 1.
int32_t FormatDumpUpdate(const MEMORY_UPDATE* update, DUMP_RECORD* record);
int32_t WriteDumpUpdate(const MEMORY_UPDATE* update, std::FILE* file);
// "{N:"..",I:..,m:..,D:[{T:..,I:..,Up:..,m:..,<fields>},...]}"; 0 for a bare
// cluster (no member, or one member and no saved name), which writes nothing.
int32_t FormatDumpCluster(INTERFACEABLE::CLUSTER* cluster, DUMP_RECORD* record);
int32_t WriteDumpCluster(INTERFACEABLE::CLUSTER* cluster, std::FILE* file);
// Fills a new cluster from its record: name, members made by their types'
// dump-read hooks, weight record, then its id. Answers 0.
int32_t ReadDumpCluster(INTERFACEABLE::CLUSTER* cluster, MEMORY* memory, const JSON_NODE* record);

//-------------------------------------------------------------------------
// [SECTION] Lexicon records
//-------------------------------------------------------------------------

// The lexicon owns the records of its word prefixes, roots and suffixes and
// the fields of its word forms: it installs these when it is linked in.
// Without them the "Sni" section is written empty and read past, and a word
// form writes no field of its own.
struct DUMP_LEXICON_HOOKS {
    // Writes the element's record; non-zero when it wrote one.
    int32_t (*writeSnippet)(INTERFACEABLE* element, std::FILE* file) = nullptr;
    // Creates the element a record describes.
    void (*parseSnippet)(MEMORY* memory, const JSON_NODE* record) = nullptr;
    // Resolves the stored ids of the associations, roots, suffixes and
    // prefixes added since the table counts given (ASSOCIATION, WORD_ROOT,
    // WORD_SUFFIX, WORD_PREFIX).
    void (*resolve)(MEMORY* memory, const int32_t firstNew[4]) = nullptr;
    // A word form's own cluster fields (the slot-5 writer of ASSOCIATION):
    // characters written, -1 when they do not fit in size.
    int32_t (*writeForm)(ASSOCIATION* form, char* buffer, int32_t size) = nullptr;
};
DUMP_LEXICON_HOOKS* GetDumpLexiconHooks();

//-------------------------------------------------------------------------
// [SECTION] Writer and reader
//-------------------------------------------------------------------------

// Writes the whole dump into the open file without closing it; 1 when every
// write succeeded, 0 when one failed (full disk, closed file).
int32_t WriteDumpToFile(MEMORY* memory, std::FILE* file, DUMP_CONFIG* config);
// `MEMORY::WriteDump`: writes the dump and closes the file; 0 on success
// (the result of closing), non-zero when a write or the close failed.
int32_t MemoryWriteDump(MEMORY* memory, std::FILE* file, DUMP_CONFIG* config);

// Where a parse took its dump from.
enum DUMP_SOURCE : int32_t {
    DUMP_SOURCE_NONE = 0,
    DUMP_SOURCE_FILE = 1,
    DUMP_SOURCE_EMBEDDED = 2,
};

struct DUMP_PARSE_RESULT {
    DUMP_SOURCE source = DUMP_SOURCE_NONE;
    int32_t fileExists = 0;    // the file at the path could be opened
    int32_t fileUnreadable = 0; // it exists but did not parse as a dump
};

// Resource of the base dump embedded in the program.
constexpr uint32_t kBaseDumpResourceType = 256;
constexpr uint32_t kBaseDumpResourceId = 103;
// A dump of a million relations takes some 75 MB, and its parse several
// times that: a larger file is refused unread (logged).
constexpr size_t kDumpMaxFileBytes = size_t{1} << 30;

// `MEMORY::ParseDump`: reads the file at path, else the embedded base dump,
// into the memory. 1 when a dump was read, 0 when neither parsed (the memory
// is then unchanged). result (optional) tells which one was read.
int32_t MemoryParseDump(MEMORY* memory, const char* path, DUMP_CONFIG* config, DUMP_PARSE_RESULT* result = nullptr);
// Reads a dump held in memory (length bytes, no NUL needed); no fallback.
// 1 when it parsed as a dump object, else 0 with the memory unchanged.
int32_t ParseDumpText(MEMORY* memory, const char* text, size_t length, DUMP_CONFIG* config);
// Reads the sections of a parsed document and resolves the stored ids.
int32_t ReadDumpDocument(MEMORY* memory, JSON_DOC* doc, DUMP_CONFIG* config);
