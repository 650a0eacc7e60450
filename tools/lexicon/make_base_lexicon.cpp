// make_base_lexicon: builds the memory dump that the program embeds and the
// tests load, from the authored inputs, through the lexicon's own operations:
// it reads the base dump of the well-known concepts (data/memory/base_dump.json,
// optional), applies the lexicon's hand-authored core
// (data/language/lexicon_core.hjson: suffixes with their masks, word types on
// the grammar concepts) and writes the whole memory with the memory's dump
// writer, after a comment that names the inputs and their versions:
//     make_base_lexicon <source folder> [--dump <file>] --core <file> <output>
// Input paths are relative to the source folder, as the comment names them.
// Without --dump the output holds the lexicon alone (the tests' small dump).
//
// Nothing here reads a clock or a random source: the same inputs give the
// same bytes. A core entry that cannot be applied (an unknown bit label, a
// text too long for a piece) stops the tool with a message and no output.
#include "core/crc32.h"
#include "core/file_buffer.h"
#include "core/json_reader.h"
#include "core/text_encoding.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string* bytes)
{
    FILE_BUFFER buffer;
    const int32_t size = buffer.ReadAll(std::fopen(path.c_str(), "rb"), false);
    bytes->assign(buffer.data ? buffer.data : "", static_cast<size_t>(size));
    return size > 0;
}

uint32_t Key(const char* text)
{
    return Crc32(text, -1, 0);
}

// The mask a list of labels and bit numbers names; false on an unknown entry.
bool ReadBits(const JSON_NODE* list, WORD_FLAGS_t* mask, std::string* error)
{
    JSON_CHILDREN bits = JSON_NODE::GetChildren(list);
    for (int32_t b = 0; b < bits.count; ++b) {
        const JSON_NODE* entry = bits.first + b;
        int32_t bit = -1;
        if (entry->flags & kJsonText)
            bit = WordFlagBitOfLabel(entry->value.text.chars);
        else if (entry->flags & kJsonInteger)
            bit = static_cast<int32_t>(entry->value.integer);
        if (bit < 0 || bit > 63) {
            *error = "unknown bit " + std::string((entry->flags & kJsonText) ? entry->value.text.chars : "?") +
                     " on line " + std::to_string(entry->Line() + 1);
            return false;
        }
        *mask = mask->Or(WordBit(bit));
    }
    return true;
}

// A text of the core, converted to the memory's Windows-1252.
bool ReadText(const JSON_NODE* node, std::string* text, std::string* error)
{
    if (!node || !(node->flags & kJsonText) || !IsUtf8Text(node->value.text.chars)) {
        *error = "a text (UTF-8 that Windows-1252 can hold) is expected on line " +
                 std::to_string((node ? node->Line() : 0) + 1);
        return false;
    }
    *text = Utf8ToAnsiScratch(node->value.text.chars);
    return true;
}

// An entry's text (under the key) and its mask ("bits").
bool ReadEntry(const JSON_NODE* entry, const char* textKey, std::string* text, WORD_FLAGS_t* mask, std::string* error)
{
    return ReadText(JSON_NODE::FindChild(entry, Key(textKey)), text, error) &&
           ReadBits(JSON_NODE::FindChild(entry, Key("bits")), mask, error);
}

bool ApplySuffixes(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        std::string text;
        WORD_FLAGS_t mask;
        if (!ReadEntry(entry, "s", &text, &mask, error))
            return false;
        if (auto* known = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(memory, Key(text.c_str()), WORD_SNIPPET::kSuffix))) {
            known->Type = known->Type.Or(mask);
            continue;
        }
        if (!WORD_SUFFIX::CreateNew(memory, text.c_str(), mask)) {
            *error = "the suffix on line " + std::to_string(entry->Line() + 1) + " cannot be made (over " +
                     std::to_string(WORD_SNIPPET::kTextMax) + " characters?)";
            return false;
        }
    }
    return true;
}

bool ApplyWordTypes(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        std::string name;
        WORD_FLAGS_t mask;
        if (!ReadEntry(entry, "concept", &name, &mask, error))
            return false;
        CONCEPT* node = memory->FindConceptByName(name.c_str());
        if (!node)
            node = memory->CreateConcept(nullptr, name.c_str(), 0, 1.0f);
        if (!node) {
            *error = "the concept " + name + " cannot be made";
            return false;
        }
        if (WORD_TYPE* type = WORD_TYPE::GetInterface(node)) {
            type->Type = type->Type.Or(mask);
        } else if (WORD_TYPE* made = WORD_TYPE::Create(memory, mask)) {
            INTERFACEABLE::Attach(node, made, 0);
        } else {
            *error = "no word type for " + name;
            return false;
        }
    }
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "make_base_lexicon: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string source, dumpPath, corePath, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump" && i + 1 < argc)
            dumpPath = argv[++i];
        else if (arg == "--core" && i + 1 < argc)
            corePath = argv[++i];
        else if (source.empty())
            source = arg;
        else if (output.empty())
            output = arg;
        else
            return Fail("unexpected argument " + arg);
    }
    if (source.empty() || corePath.empty() || output.empty())
        return Fail("usage: make_base_lexicon <source folder> [--dump <file>] --core <file> <output>");

    InstallLexiconHooks();
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    std::string header = "# A memory dump generated by tools/lexicon (make_base_lexicon) from:\n";

    if (!dumpPath.empty()) {
        std::string bytes;
        if (!ReadFile(source + "/" + dumpPath, &bytes))
            return Fail("cannot read " + dumpPath);
        if (ParseDumpText(&memory, bytes.data(), bytes.size(), GetProcessDumpConfig()) != 1)
            return Fail(dumpPath + " is no memory dump");
        char line[256];
        std::snprintf(line, sizeof line, "#   %s (CRC-32 %08X)\n", dumpPath.c_str(),
                      Crc32(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
        header += line;
    }

    std::string core;
    if (!ReadFile(source + "/" + corePath, &core))
        return Fail("cannot read " + corePath);
    JSON_DOC doc(core.data(), core.size());
    doc.Parse();
    if (doc.result != 1)
        return Fail(corePath + " does not parse");
    const JSON_NODE* version = JSON_NODE::FindChild(&doc.root, Key("version"));
    if (!version || !(version->flags & kJsonInteger))
        return Fail(corePath + " has no version");
    std::string error;
    if (!ApplySuffixes(&memory, JSON_NODE::FindChild(&doc.root, Key("suffixes")), &error) ||
        !ApplyWordTypes(&memory, JSON_NODE::FindChild(&doc.root, Key("wordTypes")), &error))
        return Fail(corePath + ": " + error);
    {
        char line[256];
        std::snprintf(line, sizeof line, "#   %s version %lld (CRC-32 %08X)\n", corePath.c_str(),
                      static_cast<long long>(version->value.integer),
                      Crc32(core.data(), static_cast<int32_t>(core.size()), 0));
        header += line;
    }

    // Written beside the output first: a failed run never leaves a cut file
    // where the build expects a whole one.
    const std::string partial = output + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return Fail("cannot write " + partial);
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         WriteDumpToFile(&memory, file, GetProcessDumpConfig()) == 1;
    if (std::fclose(file) != 0 || !written) {
        std::remove(partial.c_str());
        return Fail("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return Fail("cannot write " + output);
    }
    return 0;
}
