// make_base_lexicon: builds the memory dump that the program embeds and the
// tests load, from the authored inputs, through the lexicon's own operations:
// it reads the base dump of the well-known concepts (data/memory/base_dump.json,
// optional), applies the lexicon's hand-authored core
// (data/language/lexicon_core.hjson: suffixes and prefixes with their masks,
// word types on the grammar concepts, the vocabulary's concepts, its words
// with masks of their own, its nouns and adjectives looked up in hunspell-fr),
// adds the French verbs of verbiste (verb_lexicon.h), gives every word form
// its word concept, links the vocabulary's words to their meanings and
// classes, makes its known word groups (core_vocabulary.h), and writes the
// whole memory with
// the memory's dump writer, after a comment that names the inputs and their
// versions:
//     make_base_lexicon <source folder> [--dump <file>] --core <file> [--world <file>] [--behaviour <file>]
//                       [--grammar <file>] [--verbs <verbiste folder>] [--dictionary <hunspell folder>]
//                       [--stats <file>] [--report <file>] <output>
// The world file (data/demos/demo_world.hjson: the concepts and relations the
// self-tests and demos find in the base memory, in the core's "concepts"
// format, and a "relations" list) is applied with the dump, after the core's
// concepts and before the words, whose meanings may name its concepts.
// The behaviour file (data/behaviour/agent.hjson: the agent's asked actions,
// their actuators by callback name and the behaviour that answers a question)
// is applied after the world, in the same formats and an "actuators" list.
// The grammar file (data/language/grammar_fr.hjson, grammar_data.h) is applied
// last, once the words have their word concepts and links, and only with the
// dump and the words.
// Input paths of the source folder are relative to it, as the comment names
// them. Without --dump the output holds the lexicon alone (the tests' small
// dump); without --verbs and --dictionary, no verb and no core word.
//
// Nothing here reads a clock or a random source: the same inputs give the
// same bytes. A core entry that cannot be applied (an unknown bit label, a
// text too long for a piece, a core word the dictionary lacks) stops the tool
// with a message and no output.
#include "core/crc32.h"
#include "core/file_buffer.h"
#include "core/json_reader.h"
#include "core_vocabulary.h"
#include "french_dictionary.h"
#include "grammar_data.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_hooks.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_pieces.h"
#include "memory/model/static_types.h"
#include "verb_lexicon.h"
#include "verbiste.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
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

// A hand-authored input: its bytes, parsed, with the version it must name.
struct AUTHORED_FILE {
    std::string path;
    std::string bytes;
    std::unique_ptr<JSON_DOC> doc;
    long long version = 0;

    // The reason it cannot be used, or empty.
    std::string Read(const std::string& source, const std::string& name)
    {
        path = name;
        if (!ReadFile(source + "/" + path, &bytes))
            return "cannot read " + path;
        doc = std::make_unique<JSON_DOC>(bytes.data(), bytes.size());
        doc->Parse();
        if (doc->result != 1)
            return path + " does not parse";
        const JSON_NODE* named = JSON_NODE::FindChild(&doc->root, CoreKey("version"));
        if (!named || !(named->flags & kJsonInteger))
            return path + " has no version";
        version = named->value.integer;
        return {};
    }
    const JSON_NODE* Section(const char* key) const { return JSON_NODE::FindChild(&doc->root, CoreKey(key)); }
    // The dump header's line naming it.
    std::string HeaderLine() const
    {
        char line[512];
        std::snprintf(line, sizeof line, "#   %s version %lld (CRC-32 %08X)\n", path.c_str(), version,
                      Crc32(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
        return line;
    }
};

// An entry's text (under the key) and its mask ("bits").
bool ReadEntry(const JSON_NODE* entry, const char* textKey, std::string* text, WORD_FLAGS_t* mask, std::string* error)
{
    return ReadCoreText(JSON_NODE::FindChild(entry, CoreKey(textKey)), text, error) &&
           ReadCoreBits(JSON_NODE::FindChild(entry, CoreKey("bits")), mask, error);
}

// The concepts an affix stands for, by name: each must exist, unless the
// memory holds the lexicon alone (the tests' small dump has no concept).
bool ReadConcepts(MEMORY* memory, const JSON_NODE* list, WORD_AFFIX* affix, std::string* error)
{
    if (!memory->FindConceptByName("word"))
        return true;
    JSON_CHILDREN names = JSON_NODE::GetChildren(list);
    for (int32_t n = 0; n < names.count; ++n) {
        std::string name;
        if (!ReadCoreText(names.first + n, &name, error))
            return false;
        CONCEPT* node = memory->FindConceptByName(name.c_str());
        if (!node) {
            *error = "no concept " + name + " for the affix " + affix->szText;
            return false;
        }
        if (affix->aConcepts.IndexOf(node) < 0)
            *affix->aConcepts.Push() = node;
    }
    return true;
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
        auto* suffix = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(memory, CoreKey(text.c_str()), WORD_SNIPPET::kSuffix));
        if (suffix)
            suffix->Type = suffix->Type.Or(mask);
        else
            suffix = WORD_SUFFIX::CreateNew(memory, text.c_str(), mask);
        if (!suffix) {
            *error = "the suffix on line " + std::to_string(entry->Line() + 1) + " cannot be made (over " +
                     std::to_string(WORD_SNIPPET::kTextMax) + " characters?)";
            return false;
        }
        if (!ReadConcepts(memory, JSON_NODE::FindChild(entry, CoreKey("concepts")), suffix, error))
            return false;
    }
    return true;
}

bool ApplyPrefixes(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        std::string text;
        if (!ReadCoreText(JSON_NODE::FindChild(entry, CoreKey("s")), &text, error))
            return false;
        if (LEXICON::FindSnippetByKey(memory, CoreKey(text.c_str()), WORD_SNIPPET::kPrefix))
            continue;
        if (!WORD_PREFIX::CreateNew(memory, text.c_str())) {
            *error = "the prefix on line " + std::to_string(entry->Line() + 1) + " cannot be made";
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

// A core noun or adjective: its text, and the root and suffix it is made of
// when it is not its own root (chanteur: chant + eur); the gender its
// meaning has, where the dictionary holds two nouns of that text (la souris,
// the animal; an old le souris, a smile), else empty for the dictionary's.
struct CORE_WORD {
    std::string text, root, suffix;
    WORD_FLAGS_t gender;
    int32_t line = 0;
};

bool ReadWords(const JSON_NODE* list, std::vector<CORE_WORD>* words, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CORE_WORD word;
        word.line = entry->Line() + 1;
        if (!ReadCoreText(JSON_NODE::FindChild(entry, CoreKey("w")), &word.text, error))
            return false;
        if (const JSON_NODE* root = JSON_NODE::FindChild(entry, CoreKey("root")); root && !ReadCoreText(root, &word.root, error))
            return false;
        if (const JSON_NODE* suffix = JSON_NODE::FindChild(entry, CoreKey("suffix"));
            suffix && !ReadCoreText(suffix, &word.suffix, error))
            return false;
        if (const JSON_NODE* gender = JSON_NODE::FindChild(entry, CoreKey("gender"))) {
            std::string text;
            if (!ReadCoreText(gender, &text, error))
                return false;
            if (text != "m" && text != "f") {
                *error = "the gender of the core word " + word.text + " (line " + std::to_string(word.line) +
                         ") is m or f, not " + text;
                return false;
            }
            word.gender = text == "m" ? bGenderM : bGenderF;
        }
        words->push_back(word);
    }
    return true;
}

// The word's form with the dictionary's mask, on its own root or on the
// named pieces (an existing root is shared: chanteur stands on the root of
// chanter); an irregular plural is stored as a form of its own with
// bQtyMul, linked to its singular.
bool MakeCoreWord(MEMORY* memory, const CORE_WORD& word, const FRENCH_DICTIONARY& dictionary, std::string* error)
{
    const FRENCH_ENTRY* entry = dictionary.Find(word.text);
    if (!entry) {
        *error = "the core word " + word.text + " (line " + std::to_string(word.line) +
                 ") is no noun or adjective of the French dictionary";
        return false;
    }
    WORD_FLAGS_t mask = entry->mask;
    if (!word.gender.IsEmpty()) {
        // The named gender chooses among the dictionary's nouns; one it does
        // not give is a slip of the core, not a new word.
        if (!entry->nounGender.Shares(word.gender)) {
            *error = "the core word " + word.text + " (line " + std::to_string(word.line) +
                     ") is no noun of that gender in the French dictionary";
            return false;
        }
        mask = mask.Without(GENDERS).Or(word.gender);
    }
    const std::string rootText = word.root.empty() ? word.text : word.root;
    WORD_ROOT* root = nullptr;
    if (!word.root.empty())
        root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, CoreKey(rootText.c_str()), WORD_SNIPPET::kRoot));
    if (!root)
        root = WORD_ROOT::CreateNew(memory, rootText.c_str(), mask);
    else
        root->Type = root->Type.Or(mask);
    WORD_SUFFIX* suffix = nullptr;
    if (!word.suffix.empty()) {
        suffix = static_cast<WORD_SUFFIX*>(LEXICON::FindSnippetByKey(memory, CoreKey(word.suffix.c_str()), WORD_SNIPPET::kSuffix));
        if (!suffix) {
            *error = "the core word " + word.text + " names the suffix " + word.suffix + ", which the core lacks";
            return false;
        }
    }
    if (!root) {
        *error = "the root of the core word " + word.text + " cannot be made";
        return false;
    }
    char infix[ASSOCIATION::kInfixMax + 1];
    LEXICON::ExtractInfix(word.text.c_str(), nullptr, root, suffix, infix, static_cast<int32_t>(sizeof infix));
    const WORD_KEY key(word.text.c_str());
    ASSOCIATION* form = LEXICON::CreateForm(&key, nullptr, root, infix, suffix, mask, 0);
    if (!form) {
        *error = "the form of the core word " + word.text + " cannot be made";
        return false;
    }
    if (!entry->irregularPlural.empty()) {
        const WORD_KEY pluralKey(entry->irregularPlural.c_str());
        ASSOCIATION* plural = LEXICON::CreateForm(&pluralKey, nullptr, root, "", nullptr, mask.Or(bQtyMul), 0);
        if (!plural) {
            *error = "the plural of the core word " + word.text + " cannot be made";
            return false;
        }
        ASSOCIATION::LinkBaseForms(plural);
    }
    return true;
}

// Every word form without word concept gets one, as a word look-up makes
// it: "word:" and its text, an instance of the concept word, a kind of the
// word types its mask shares a bit with and of the word concepts of the
// forms it was made from. Without them the memory's start would drop the
// forms (a form without concept is unused).
bool GiveWordConcepts(MEMORY* memory, std::string* error)
{
    TYPE_TABLE* forms = memory->GetTableFor(StaticType(ST_ASSOCIATION));
    if (!forms || forms->elements.count == 0)
        return true;
    CONCEPT* word = memory->FindConceptByName("word");
    if (!word) {
        *error = "the base dump has no concept named word for the word forms";
        return false;
    }
    constexpr uint32_t kInstance = 0x200;
    const std::vector<void*> all(forms->elements.begin(), forms->elements.end());
    for (void* element : all) {
        auto* form = static_cast<ASSOCIATION*>(element);
        if (AsConcept(form))
            continue;
        const std::string name = std::string("word:") + form->szText;
        CONCEPT* node = memory->CreateConcept(word, name.c_str(), kInstance, 1.0f);
        if (!node) {
            *error = "no word concept for " + std::string(form->szText);
            return false;
        }
        INTERFACEABLE::Attach(node, form, 0);
        SyncWordTypeParents(node, &form->Type);
        for (ASSOCIATION* source : form->aSources)
            if (CONCEPT* parent = AsConcept(source))
                CONCEPT::AddParent(node, parent, 1.0f);
    }
    return true;
}

// The memory's dump as text, through a temporary file.
bool DumpToText(MEMORY* memory, std::string* text)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return false;
    bool ok = WriteDumpToFile(memory, file, GetProcessDumpConfig()) == 1 && std::fflush(file) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text->assign(static_cast<size_t>(size), '\0');
        ok = std::fread(text->data(), 1, text->size(), file) == text->size();
    }
    std::fclose(file);
    return ok;
}

// The version of an installed Debian package, from dpkg's status file.
std::string PackageVersion(const char* package)
{
    std::ifstream status("/var/lib/dpkg/status");
    std::string line;
    bool inPackage = false;
    while (std::getline(status, line)) {
        if (line.rfind("Package: ", 0) == 0)
            inPackage = line.substr(9) == package;
        else if (inPackage && line.rfind("Version: ", 0) == 0)
            return line.substr(9);
    }
    return "unknown";
}

} // namespace

int main(int argc, char** argv)
{
    std::string source, dumpPath, corePath, worldPath, behaviourPath, grammarPath, verbsFolder, dictionaryFolder, statsPath, reportPath, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump" && i + 1 < argc)
            dumpPath = argv[++i];
        else if (arg == "--core" && i + 1 < argc)
            corePath = argv[++i];
        else if (arg == "--world" && i + 1 < argc)
            worldPath = argv[++i];
        else if (arg == "--behaviour" && i + 1 < argc)
            behaviourPath = argv[++i];
        else if (arg == "--grammar" && i + 1 < argc)
            grammarPath = argv[++i];
        else if (arg == "--verbs" && i + 1 < argc)
            verbsFolder = argv[++i];
        else if (arg == "--dictionary" && i + 1 < argc)
            dictionaryFolder = argv[++i];
        else if (arg == "--stats" && i + 1 < argc)
            statsPath = argv[++i];
        else if (arg == "--report" && i + 1 < argc)
            reportPath = argv[++i];
        else if (source.empty())
            source = arg;
        else if (output.empty())
            output = arg;
        else
            return Fail("unexpected argument " + arg);
    }
    if (source.empty() || corePath.empty() || output.empty())
        return Fail("usage: make_base_lexicon <source folder> [--dump <file>] --core <file> [--world <file>] [--behaviour <file>] [--grammar <file>] "
                    "[--verbs <folder>] "
                    "[--dictionary <folder>] [--stats <file>] [--report <file>] <output>");

    InstallLexiconHooks();
    MEMORY memory;
    MEMORY_LOCK lock(&memory);
    // The concepts made here are stamped with a fixed memory time, not the
    // clock's: the same inputs give the same bytes.
    constexpr int32_t kGenerationTime = 1767225600; // 2026-01-01 00:00 UTC
    memory.clock = kGenerationTime;
    memory.timeOffset = 0;
    std::string header = "# A memory dump generated by tools/lexicon (make_base_lexicon) from:\n";
    char line[512];

    if (!dumpPath.empty()) {
        std::string bytes;
        if (!ReadFile(source + "/" + dumpPath, &bytes))
            return Fail("cannot read " + dumpPath);
        if (ParseDumpText(&memory, bytes.data(), bytes.size(), GetProcessDumpConfig()) != 1)
            return Fail(dumpPath + " is no memory dump");
        std::snprintf(line, sizeof line, "#   %s (CRC-32 %08X)\n", dumpPath.c_str(),
                      Crc32(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
        header += line;
    }

    AUTHORED_FILE core;
    if (std::string failure = core.Read(source, corePath); !failure.empty())
        return Fail(failure);
    const JSON_DOC& doc = *core.doc;
    std::string error;
    if (!ApplySuffixes(&memory, core.Section("suffixes"), &error) ||
        !ApplyPrefixes(&memory, core.Section("prefixes"), &error) ||
        !ApplyWordTypes(&memory, core.Section("wordTypes"), &error))
        return Fail(corePath + ": " + error);
    // The vocabulary's concepts stand on the base dump's.
    const bool withConcepts = !dumpPath.empty();
    if (withConcepts && !ApplyCoreConcepts(&memory, core.Section("concepts"), &error))
        return Fail(corePath + ": " + error);
    header += core.HeaderLine();

    if (withConcepts && !worldPath.empty()) {
        AUTHORED_FILE world;
        if (std::string failure = world.Read(source, worldPath); !failure.empty())
            return Fail(failure);
        if (!ApplyCoreConcepts(&memory, world.Section("concepts"), &error) ||
            !ApplyCoreRelations(&memory, world.Section("relations"), &error))
            return Fail(worldPath + ": " + error);
        header += world.HeaderLine();
    }
    if (withConcepts && !behaviourPath.empty()) {
        AUTHORED_FILE behaviour;
        if (std::string failure = behaviour.Read(source, behaviourPath); !failure.empty())
            return Fail(failure);
        if (!ApplyCoreConcepts(&memory, behaviour.Section("concepts"), &error) ||
            !ApplyCoreRelations(&memory, behaviour.Section("relations"), &error) ||
            !ApplyCoreActuators(&memory, behaviour.Section("actuators"), &error))
            return Fail(behaviourPath + ": " + error);
        header += behaviour.HeaderLine();
    }

    // The words: the core's nouns and adjectives that are their own root,
    // the verbs, then the core's words made on other roots (on verb roots).
    std::vector<CORE_WORD> words;
    if (!dictionaryFolder.empty()) {
        if (!ReadWords(JSON_NODE::FindChild(&doc.root, CoreKey("words")), &words, &error))
            return Fail(corePath + ": " + error);
        std::vector<std::string> wanted;
        for (const CORE_WORD& word : words)
            wanted.push_back(word.text);
        FRENCH_DICTIONARY dictionary;
        if (!dictionary.Read(dictionaryFolder, wanted, &error))
            return Fail(error);
        for (const CORE_WORD& word : words)
            if (word.root.empty() && !MakeCoreWord(&memory, word, dictionary, &error))
                return Fail(corePath + ": " + error);
        std::snprintf(line, sizeof line, "#   hunspell-fr-comprehensive %s (MPL-2.0): fr.dic (CRC-32 %08X), fr.aff (CRC-32 %08X)\n",
                      PackageVersion("hunspell-fr-comprehensive").c_str(), dictionary.dicCrc, dictionary.affCrc);
        header += line;
        if (!verbsFolder.empty()) {
            VERBISTE verbiste;
            if (!verbiste.Read(verbsFolder, &error))
                return Fail(error);
            // The tables conjugate; the masks they add to the endings are
            // the memory's to add at each start, not the dump's.
            TYPE_TABLE* suffixes = memory.GetTableFor(StaticType(ST_WORD_SUFFIX));
            std::vector<std::pair<WORD_SUFFIX*, WORD_FLAGS_t>> masks;
            for (void* element : suffixes->elements)
                masks.emplace_back(static_cast<WORD_SUFFIX*>(element), static_cast<WORD_SUFFIX*>(element)->Type);
            LEXICON::InitConjugation(&memory);
            std::string report;
            const VERB_LEXICON_STATS stats = BuildVerbLexicon(&memory, verbiste, reportPath.empty() ? nullptr : &report);
            if (!reportPath.empty()) {
                std::ofstream out(reportPath, std::ios::binary);
                out << report;
            }
            for (const auto& [suffix, mask] : masks)
                suffix->Type = mask;
            if (!statsPath.empty()) {
                std::ofstream out(statsPath, std::ios::binary);
                out << stats.Text();
            }
            std::snprintf(line, sizeof line,
                          "#   verbiste %s (GPL-2+): verbs-fr.xml (CRC-32 %08X), conjugation-fr.xml (CRC-32 %08X): "
                          "%d verbs, %d left out, %d derived roots, %d stored forms\n",
                          PackageVersion("verbiste").c_str(), verbiste.verbsCrc, verbiste.conjugationCrc,
                          stats.total.verbs, stats.total.leftOut, stats.total.derivedRoots, stats.total.storedForms);
            header += line;
        }
        for (const CORE_WORD& word : words)
            if (!word.root.empty() && !MakeCoreWord(&memory, word, dictionary, &error))
                return Fail(corePath + ": " + error);
        // The words with a mask of their own last: a function word's text
        // then finds its own form, not a rare verb form of the same text
        // ("tu" of taire, "devant" of devoir).
        std::vector<CORE_MASKED_WORD> masked;
        if (!ReadMaskedWords(JSON_NODE::FindChild(&doc.root, CoreKey("functionWords")), &masked, &error) ||
            !ReadMaskedWords(JSON_NODE::FindChild(&doc.root, CoreKey("names")), &masked, &error) ||
            !ApplyMaskedWords(&memory, masked, &error))
            return Fail(corePath + ": " + error);
    }
    if (!GiveWordConcepts(&memory, &error))
        return Fail(error);
    // Meanings and classes of the words, and the known word groups, once
    // every form has its word concept.
    if (withConcepts && !dictionaryFolder.empty()) {
        const bool linked = ApplyWordLinks(&memory, JSON_NODE::FindChild(&doc.root, CoreKey("functionWords")), "w", &error) &&
                            ApplyWordLinks(&memory, JSON_NODE::FindChild(&doc.root, CoreKey("names")), "w", &error) &&
                            ApplyWordLinks(&memory, JSON_NODE::FindChild(&doc.root, CoreKey("words")), "w", &error) &&
                            (verbsFolder.empty() ||
                             ApplyWordLinks(&memory, JSON_NODE::FindChild(&doc.root, CoreKey("verbs")), "v", &error)) &&
                            ApplyKnownWordGroups(&memory, JSON_NODE::FindChild(&doc.root, CoreKey("groups")), &error);
        if (!linked)
            return Fail(corePath + ": " + error);
        if (!grammarPath.empty()) {
            AUTHORED_FILE grammar;
            if (std::string failure = grammar.Read(source, grammarPath); !failure.empty())
                return Fail(failure);
            if (!ApplyGrammar(&memory, &grammar.doc->root, &error))
                return Fail(grammarPath + ": " + error);
            header += grammar.HeaderLine();
        }
        // The groups' chains are situated in their groups through a link
        // that stands for no relation; the memory's start gives such
        // relations a concept of their own. Given here, the dump starts
        // without a change.
        MemoryFix::FixNonActionLinks(&memory);
    }

    // Written beside the output first: a failed run never leaves a cut file
    // where the build expects a whole one.
    const std::string partial = output + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return Fail("cannot write " + partial);
    // The dump as a memory that reads it writes it again: the handles the
    // generation bound to concepts (never written, but leaving a separator
    // in their cluster's record) are gone, so the file comes back byte for
    // byte.
    std::string body;
    if (!DumpToText(&memory, &body))
        return Fail("cannot write the dump");
    {
        MEMORY reread;
        MEMORY_LOCK rereadLock(&reread);
        if (ParseDumpText(&reread, body.data(), body.size(), GetProcessDumpConfig()) != 1 || !DumpToText(&reread, &body))
            return Fail("the generated dump does not read back");
    }
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         std::fwrite(body.data(), 1, body.size(), file) == body.size();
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
