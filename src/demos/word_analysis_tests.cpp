// Word-analysis and word-group recognition self-tests.
//
// Words are Windows-1252 (accents as escapes). A base form is found by the
// CRC-32 of its text among the lexicon's forms; a group or a meaning by the
// CRC-32 of its concept's name.
//
// Index of this file:
// [SECTION] Case records
// [SECTION] Word analysis
// [SECTION] Word groups
#include "demos/word_analysis_tests.h"

#include "core/crc32.h"
#include "core/test_dump.h"
#include "demos/base_concepts.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_analysis.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "platform/clock.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The debug text's area: a text that would not fit stops with "...".
constexpr size_t kDebugTextBytes = 1024;

// A null text gives null, so callers can pass an absent expected form straight through. The key
// must be computed like uTextId, which CheckWordBaseForm compares with the CRC-32 of the analysed
// word.
ASSOCIATION* FormOfText(MEMORY* memory, const char* text)
{
    if (!text)
        return nullptr;
    const uint32_t key = Crc32(text, -1, 0);
    return static_cast<ASSOCIATION*>(vMEMORY::FindByNameId(memory, StaticType(ST_ASSOCIATION), &key));
}

float SecondsSinceAnalysisStart(int64_t start)
{
    // The ticks are subtracted before the conversion: a float keeps only 24 significant bits, so
    // converting two large counter values first would lose a short duration.
    return static_cast<float>(platform::PerformanceCounter() - start) /
           static_cast<float>(platform::PerformanceFrequency());
}

// Appends to a bounded text; once it is full the text ends with "...".
struct BOUNDED_TEXT {
    // Zeroed, so the text is a valid empty string before the first Append.
    char text[kDebugTextBytes] = {};
    size_t used = 0;
    bool full = false;
    // The format is argument 2 and the values start at 3 because the hidden this pointer counts as
    // argument 1.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (full)
            return;
        va_list args;
        va_start(args, format);
        // The bound is the room left after the text so far. The return value is the full length
        // wanted, even when the output was cut, which is how an overflow is noticed.
        const int n = std::vsnprintf(text + used, sizeof text - used, format, args);
        va_end(args);
        // Strictly less, to keep a byte for the terminator: with 1000 bytes used, 23 more are
        // accepted (1023) and 24 are not.
        if (n >= 0 && used + static_cast<size_t>(n) < sizeof text) {
            used += static_cast<size_t>(n);
            return;
        }
        full = true;
        // Copies the three dots and their terminator over the last four bytes, 1020 to 1023. From
        // here on full makes later calls return at once, so a short text can't follow the dots.
        std::memcpy(text + sizeof text - 4, "...", 4);
        used = sizeof text - 1;
    }
};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Case records
//-------------------------------------------------------------------------

void BeginWordCase(JsonFileWriter* dump, const char* text)
{
    BeginTestRecord(&dump->writer, nullptr);
    dump->writer.WriteString("sz", text, kJsonQuoted);
}

// Ends the object that BeginWordCase began and releases the dump that the caller opened, so the
// two calls must be paired and the dump left alone afterwards.
void EndWordCase(JsonFileWriter* dump)
{
    dump->writer.EndObject();
    ReleaseTestDump(dump);
}

void WriteWordCase(const char* word, int result, const char* first, const char* second)
{
    JsonFileWriter* dump = OpenTestDump();
    BeginWordCase(dump, word);
    // The record shows what was expected, not what the analysis found; only bSuc tells whether
    // they agreed. An absent form is written as the text NULL.
    dump->writer.WriteString("res", first ? first : "NULL", kJsonQuoted);
    if (second)
        dump->writer.WriteString("res", second, kJsonQuoted);
    dump->writer.WriteInt("bSuc", result);
    EndWordCase(dump);
}

//-------------------------------------------------------------------------
// [SECTION] Word analysis
//-------------------------------------------------------------------------

int CheckWordBaseForm(MEMORY* memory, const char* word, const char* expected, const char* other)
{
    ASSOCIATION* expectedForm = FormOfText(memory, expected);
    ASSOCIATION* otherForm = FormOfText(memory, other);
    WORD_ANALYSIS_t analysis;
    analysis.Clear();
    ASSOCIATION* found = WORD_ANALYSIS_t::Analyse(&analysis, memory, word, 3);
    int result = 0;
    // An expected form of null is met by an analysis that finds nothing, as the cases "ala" and
    // "ile" want. The word's own form also passes: "avance" succeeds as "avancer" or as "avance".
    // The test on otherForm is needed because a null found would otherwise equal an absent other
    // form, and any word that isn't recognised would pass.
    if (found == expectedForm || (found && found->uTextId == Crc32(word, -1, 0)) || (otherForm && found == otherForm))
        result = 1;
    WriteWordCase(word, result, expected ? expected : "NULL", other);
    return result;
}

int CheckWordCategory(MEMORY* memory, const char* word, WORD_FLAGS_t expected)
{
    WORD_ANALYSIS_t analysis;
    analysis.Clear();
    WORD_ANALYSIS_t::Analyse(&analysis, memory, word, 3);
    // Extra categories do no harm, but each expected bit must be there: "au" expects 0x30, so an
    // analysis giving 0x10 alone fails.
    const int result = WORD_FLAGS_t::MatchAll(analysis.Type, expected).IsEmpty() ? 0 : 1;
    WriteWordCase(word, result, WORD_FLAGS_t::ToText(expected, 0), nullptr);
    return result;
}

void TestWordAnalysis(MEMORY* memory)
{
    constexpr WORD_FLAGS_t kNoun = WORD_FLAGS_t::FromBits(0x1);
    constexpr WORD_FLAGS_t kArticle = WORD_FLAGS_t::FromBits(0x10);
    constexpr WORD_FLAGS_t kArticlePreposition = WORD_FLAGS_t::FromBits(0x30);
    constexpr WORD_FLAGS_t kPronoun = WORD_FLAGS_t::FromBits(0x40);
    constexpr WORD_FLAGS_t kConjunction = WORD_FLAGS_t::FromBits(0x80);
    // A base-form case (category unused) or a category case (forms unused).
    static const struct {
        bool category;
        // An accent escape takes in all hex digits that follow it, so the last e of "mang\xE9\x65"
        // is itself an escape; written plainly it would be read as part of the accent.
        const char* word;
        const char* expected;
        const char* other;
        WORD_FLAGS_t mask;
    } kCases[] = {
        {false, "pommes", "pomme", nullptr, {}},
        {true, "au", nullptr, nullptr, kArticlePreposition},
        {true, "aux", nullptr, nullptr, kArticlePreposition},
        {true, "mais", nullptr, nullptr, kConjunction},
        {false, "l", "le", nullptr, {}},
        {false, "la", "le", nullptr, {}},
        {false, "les", "le", "la", {}},
        {false, "une", "un", nullptr, {}},
        {false, "accelere", "acc\xE9l\xE9rer", nullptr, {}},
        {false, "avance", "avancer", nullptr, {}},
        {false, "ralentis", "ralentir", nullptr, {}},
        {false, "redemarrer", "demarrer", nullptr, {}},
        {false, "redemarre", "demarrer", nullptr, {}},
        {false, "chasses", "chasser", nullptr, {}},
        {false, "chasse", "chasser", nullptr, {}},
        {false, "all\xE9", "aller", nullptr, {}},
        {false, "salue", "saluer", nullptr, {}},
        {true, "salut", nullptr, nullptr, kNoun},
        {false, "tourne", "tourner", nullptr, {}},
        {false, "mang\xE9\x65", "manger", nullptr, {}},
        {false, "retourne", "retourner", nullptr, {}},
        {false, "parties", "partir", nullptr, {}},
        {false, "boulang\xE8res", "boulanger", nullptr, {}},
        {false, "sa", "se", nullptr, {}},
        {true, "toi", nullptr, nullptr, kPronoun},
        {true, "mes", nullptr, nullptr, kArticle},
        {false, "ala", nullptr, nullptr, {}},
        {false, "ile", nullptr, nullptr, {}},
    };
    // Held until the end of the test, while each case opens and releases the dump again for its
    // own record.
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestWordAnalysis");
    w.BeginArray("tests");
    // The duration covers the writing of the case records as well as the analyses.
    const int64_t start = platform::PerformanceCounter();
    int sum = 0;
    int count = 0;
    for (const auto& c : kCases) {
        sum += c.category ? CheckWordCategory(memory, c.word, c.mask)
                          : CheckWordBaseForm(memory, c.word, c.expected, c.other);
        ++count;
    }
    w.EndArray();
    // The share of cases passed. Both sides are converted first, since an integer division of 27
    // by 28 would give 0 instead of about 0.964.
    w.WriteFloat("fResult", static_cast<float>(sum) / static_cast<float>(count));
    w.WriteFloat("sDuration", SecondsSinceAnalysisStart(start));
    w.EndObject();
    ReleaseTestDump(dump);
}

//-------------------------------------------------------------------------
// [SECTION] Word groups
//-------------------------------------------------------------------------

float CheckWordGroups(MEMORY* memory, const char* sentence, const char* group, const char* meaning)
{
    TAL::WORD_LIST list;
    TAL::WORD_SEQUENCE sequence;
    TAL::TokenizeWordList(memory, sentence, &list, &sequence, 3);
    CONCEPT* expectedGroup = group ? BaseConcept(memory, group) : nullptr;
    // Stays null unless the whole sentence merged into exactly one element. With an expected
    // group, a null here leaves the score at 0.
    CONCEPT* found = sequence.Count() == 1 ? sequence.words[0] : nullptr;
    float score = 0.0f;
    int groupOk = 0;
    int meaningOk = 0;
    CONCEPT* meaningFound = nullptr;
    if (!group) {
        // A sentence expected not to merge is right with two or more elements, and also with none.
        score = sequence.Count() != 1 ? 1.0f : 0.0f;
    } else if (found) {
        // A group name without a concept earns nothing here, yet the meaning half below can still
        // be earned.
        if (expectedGroup && CONCEPT::IsA(found, expectedGroup)) {
            score += 0.5f;
            groupOk = 1;
        }
        if (meaning) {
            if (CONCEPT* expectedMeaning = BaseConcept(memory, meaning)) {
                MEANING_PAIR pair{};
                FindMeaning(&pair, found, expectedMeaning);
                // An entry with a relation is the proof that the found element means the expected
                // concept.
                if (pair.entry && pair.entry->relation) {
                    score += 0.5f;
                    meaningOk = 1;
                    meaningFound = expectedMeaning;
                } else {
                    // Only recorded to show what was understood instead; bMeaningOk stays 0 and
                    // the score is unchanged.
                    meaningFound = GetBestMeaning(found);
                }
            }
        } else {
            // With no meaning to check, this half is given for merging alone: "il faut que" merged
            // into the wrong element still scores 0.5.
            score += 0.5f;
        }
    }

    BOUNDED_TEXT debug;
    debug.Append("Available words [%d]: ", list.words.count);
    for (int32_t i = 0; i < list.words.count; ++i)
        debug.Append("%s%s", i ? " - " : "", list.words[i]);
    // Lists the elements even when they did not merge, so that a failed case shows where the
    // sentence stayed split.
    debug.Append("\nResult [%d] : ", sequence.Count());
    for (int32_t i = 0; i < sequence.Count(); ++i)
        debug.Append("%s%s", i ? " - " : "", sequence.words[i] ? INTERFACEABLE::GetName(sequence.words[i]) : "NULL");
    debug.Append("\n");

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginWordCase(dump, sentence);
    w.WriteString("debug", debug.text, kJsonQuoted);
    if (group)
        w.WriteString("res", group, kJsonQuoted);
    if (meaning)
        w.WriteString("szExpMeaning", meaning, kJsonQuoted);
    // Also written when no group was expected, where it names the unwanted merge beside a bWgOk of
    // 0.
    if (found) {
        w.WriteString("szFoundWg", INTERFACEABLE::GetName(found), kJsonQuoted);
        w.WriteInt("bWgOk", groupOk);
    }
    if (meaningFound) {
        w.WriteString("szFoundMeaning", INTERFACEABLE::GetName(meaningFound), kJsonQuoted);
        w.WriteInt("bMeaningOk", meaningOk);
    }
    w.WriteFloat("fRes", score);
    EndWordCase(dump);
    return score;
}

namespace TAL {

void TestWordGroupRecognition(MEMORY* memory)
{
    // A null group means that the sentence must not merge into one element; a null meaning means
    // that only the group is checked.
    static const struct {
        const char* sentence;
        const char* group;
        const char* meaning;
    } kCases[] = {
        {"le cuisinier cuisine", nullptr, nullptr},
        {"dans la cuisine", "WG:dans+WG:la+cuisine", "kitchen"},
        {"\xE0 la boulangerie", "WG:a+WG:la+boulangerie", "bakery"},
        {"chez le boulanger", "WG:chez+WG:le+boulanger", "bakery"},
        {"il faut que je", nullptr, nullptr},
        {"il faut que", "WG:il+falloir+que", nullptr},
        {"l\xE0 bas", "WG:la+bas", nullptr},
        {"pour que je ", nullptr, nullptr},
        {"avoir \xE9t\xE9 ", "WG:avoir+\xE9t\xE9", "beMeaningsAction"},
    };
    memory->SetBlockReason(2, "TAL::TestWordGroupRecognition");
    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestWordGroupRecognition");
    w.BeginArray("tests");
    const int64_t start = platform::PerformanceCounter();
    float sum = 0.0f;
    int count = 0;
    for (const auto& c : kCases) {
        sum += CheckWordGroups(memory, c.sentence, c.group, c.meaning);
        ++count;
    }
    w.EndArray();
    // The mean of the case scores, so half scores count: eight full cases and one half case give
    // 8.5 / 9, about 0.944.
    w.WriteFloat("fResult", sum / static_cast<float>(count));
    w.WriteFloat("sDuration", SecondsSinceAnalysisStart(start));
    w.EndObject();
    ReleaseTestDump(dump);
}

} // namespace TAL
