// The table of everyday sentences and their readings
// (data/language/everyday_readings.hjson): its rows, and what is wrong with
// a typed sentence's reading against a row. Read by the readings test and
// by the test that says each reading back.
#pragma once

#include "fresh_memories.h"
#include "typed_readings.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/text_encoding.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct READINGS_ROW {
    std::string kind;
    std::string sentence;
    std::map<std::string, std::string> ends; // actor, action, target, object, time, place
    float truth = 1.0f;
    std::string act = "inform";
    std::string ask; // the question kind as the table writes it (UTF-8); "" for none
    std::vector<std::map<std::string, std::string>> also;
    std::string known; // why the row is not read right yet; "" for none
    std::string back;  // why the reading said back is not read as the same one yet; "" for none
    std::string before; // a sentence typed just before, in the same memory (UTF-8); "" for none
    std::string tense;  // "future", "present", "past"; "" when not checked
    std::map<std::string, std::string> attributes; // end key -> adjective (UTF-8)
    std::map<std::string, double> counts;          // end key -> number
};

inline const JSON_NODE* ReadingsRowChild(const JSON_NODE* node, const char* key)
{
    return JSON_NODE::FindChild(node, Crc32(key));
}

inline std::string ReadingsRowText(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText) ? std::string(node->value.text.chars, node->value.text.length) : "";
}

inline std::map<std::string, std::string> ReadingsEndsOf(const JSON_NODE* row)
{
    std::map<std::string, std::string> ends;
    for (const char* key : {"actor", "action", "target", "object", "time", "place"})
        if (const JSON_NODE* end = ReadingsRowChild(row, key))
            ends[key] = ReadingsRowText(end);
    return ends;
}

inline std::vector<READINGS_ROW> ReadReadingsTable()
{
    std::vector<READINGS_ROW> rows;
    JSON_DOC doc(JSON_DOC::kUtf8, BREVANTA_SOURCE_DIR "/data/language/everyday_readings.hjson");
    if (doc.result != 1)
        return rows;
    JSON_CHILDREN kinds = JSON_NODE::GetChildren(ReadingsRowChild(&doc.root, "kinds"));
    for (int32_t k = 0; k < kinds.count; ++k) {
        const std::string kind = ReadingsRowText(ReadingsRowChild(kinds.first + k, "kind"));
        JSON_CHILDREN list = JSON_NODE::GetChildren(ReadingsRowChild(kinds.first + k, "rows"));
        for (int32_t i = 0; i < list.count; ++i) {
            const JSON_NODE* node = list.first + i;
            READINGS_ROW row;
            row.kind = kind;
            row.sentence = ReadingsRowText(ReadingsRowChild(node, "s"));
            row.ends = ReadingsEndsOf(node);
            if (const JSON_NODE* truth = ReadingsRowChild(node, "truth"))
                row.truth = static_cast<float>(JSON_NODE::GetNumber(truth, false));
            if (const JSON_NODE* act = ReadingsRowChild(node, "act"))
                row.act = ReadingsRowText(act);
            row.ask = ReadingsRowText(ReadingsRowChild(node, "ask"));
            JSON_CHILDREN also = JSON_NODE::GetChildren(ReadingsRowChild(node, "also"));
            for (int32_t a = 0; a < also.count; ++a) {
                row.also.push_back(ReadingsEndsOf(also.first + a));
                // A further relation's truth is checked by its sign only.
                if (const JSON_NODE* truth = ReadingsRowChild(also.first + a, "truth"))
                    row.also.back()["truth"] = JSON_NODE::GetNumber(truth, false) < 0.0 ? "-1" : "1";
            }
            row.known = ReadingsRowText(ReadingsRowChild(node, "known"));
            row.before = ReadingsRowText(ReadingsRowChild(node, "before"));
            row.tense = ReadingsRowText(ReadingsRowChild(node, "tense"));
            for (const char* key : {"actor", "target"}) {
                if (const JSON_NODE* a = ReadingsRowChild(ReadingsRowChild(node, "attr"), key))
                    row.attributes[key] = ReadingsRowText(a);
                if (const JSON_NODE* c = ReadingsRowChild(ReadingsRowChild(node, "count"), key))
                    row.counts[key] = JSON_NODE::GetNumber(c, false);
            }
            row.back = ReadingsRowText(ReadingsRowChild(node, "back"));
            rows.push_back(row);
        }
    }
    return rows;
}

inline std::string ReadingsActConcept(const std::string& act)
{
    if (act == "ask")
        return "askAction";
    if (act == "command")
        return "commandToPerformAction";
    return "informAction";
}

// The coordination concept "X/Y" names its members in either order.
inline bool ReadingsSameName(const std::string& seen, const std::string& expected)
{
    if (seen == expected)
        return true;
    const size_t a = seen.find('/');
    const size_t b = expected.find('/');
    if (a == std::string::npos || b == std::string::npos)
        return false;
    return seen.substr(0, a) == expected.substr(b + 1) && seen.substr(a + 1) == expected.substr(0, b);
}

// An end said by none of the sentence's words: none, the default of the
// action's slot, or what the memory knows of it; never a concept named
// after one of the sentence's words, as an unknown word's guess is
// ("mal", "lentement" taken for a thing).
inline bool ReadingsNoEnd(const std::string& seen, const std::string& sentenceUtf8)
{
    std::string word;
    for (size_t i = 0; i <= sentenceUtf8.size(); ++i) {
        const unsigned char c = i < sentenceUtf8.size() ? static_cast<unsigned char>(sentenceUtf8[i]) : ' ';
        if (std::isalnum(c) || c >= 0x80) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        if (!word.empty() && word == seen)
            return false;
        word.clear();
    }
    return true;
}

inline std::string ReadingsExpected(const DIALOG_MEMORY& m, const std::string& name)
{
    if (name == "speaker")
        return BaseName(m.user);
    if (name == "listener")
        return BaseName(m.agent);
    return name;
}

// The reading's end of the key ("actor", "target") as the memory holds it.
inline CONCEPT* ReadingsEndConcept(const TYPED_READING& seen, const std::string& key)
{
    if (!seen.reading)
        return nullptr;
    return CONCEPT::Cast(key == "actor" ? seen.reading->data.S : seen.reading->data.T);
}

// The end has a relation <end, a kind of attributeAction, Q> in which Q is
// (or is a kind of) a meaning of the adjective's word.
inline bool ReadingsHasAttribute(DIALOG_MEMORY& m, CONCEPT* end, const std::string& adjectiveUtf8)
{
    CONCEPT* attribute = m.Find("attributeAction");
    const std::string text = Utf8ToAnsiScratch(adjectiveUtf8.c_str());
    CONCEPT* word = FindWordByText(m.memory, text.c_str());
    if (!end || !attribute || !word)
        return false;
    RITER it(end, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(end, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(end, &it)) {
        if (it.IsInherited())
            continue;
        const RELATION_DATA_t& r = entry->relation->data;
        CONCEPT* link = CONCEPT::Cast(r.L);
        CONCEPT* quality = CONCEPT::Cast(r.T);
        if (r.S != end || !link || !quality || !CONCEPT::IsA(link, attribute) || r.fTruth <= 0.0f)
            continue;
        MEANING_PAIR pair;
        if (FindMeaning(&pair, word, quality) || FindMeaning(&pair, word, CONCEPT::GetEffectiveParent(quality)))
            return true;
    }
    return false;
}

// The number said with the end: the value of its number concept, or -1.
inline double ReadingsCountOf(CONCEPT* end)
{
    CONCEPT* number = end ? CONCEPT::GetNumberResult(end) : nullptr;
    IFLOAT* value = number ? IFLOAT::GetInterface(number) : nullptr;
    return value ? value->value : -1.0;
}

// A quality is no concept of its own name: the row names it by its
// adjective ("grand"), and the end is right when it is (or is a kind of)
// a quality that adjective's word means, as an attribute is checked.
inline bool ReadingsIsQualityOf(DIALOG_MEMORY& m, CONCEPT* end, const std::string& adjectiveUtf8)
{
    CONCEPT* attribute = m.Find("attributeAction");
    CONCEPT* quality = attribute ? CONCEPT::GetSubElement(attribute, 2, 0) : nullptr;
    const std::string text = Utf8ToAnsiScratch(adjectiveUtf8.c_str());
    CONCEPT* word = FindWordByText(m.memory, text.c_str());
    if (!end || !quality || !word || end == quality || !CONCEPT::IsA(end, quality))
        return false;
    MEANING_PAIR pair;
    return FindMeaning(&pair, word, end) || FindMeaning(&pair, word, CONCEPT::GetEffectiveParent(end));
}

// What the reading misses of the row's tense, attributes and numbers.
inline std::string ReadingFurtherMismatch(DIALOG_MEMORY& m, const READINGS_ROW& row, const TYPED_READING& seen)
{
    std::ostringstream out;
    MEMORY_LOCK lock(m.memory);
    if (!row.tense.empty() && seen.reading) {
        const bool future = (seen.reading->data.flags & 0x20) != 0;
        if (future != (row.tense == "future"))
            out << "tense " << (future ? "future" : "not future") << " for " << row.tense << "; ";
    }
    for (const auto& [key, adjective] : row.attributes)
        if (!ReadingsHasAttribute(m, ReadingsEndConcept(seen, key), adjective))
            out << "no attribute " << adjective << " of the " << key << "; ";
    for (const auto& [key, number] : row.counts) {
        const double got = ReadingsCountOf(ReadingsEndConcept(seen, key));
        if (got != number)
            out << "count " << got << " of the " << key << " for " << number << "; ";
    }
    return out.str();
}

// What is wrong with the reading, "" when it is the row's. withAlso: the
// row's further relations, tense, attributes and numbers are looked for
// too (a sentence said back from the main relation alone says none).
inline std::string ReadingMismatch(DIALOG_MEMORY& m, const READINGS_ROW& row, const TYPED_READING& seen,
                                   bool withAlso = true)
{
    std::ostringstream out;
    if (seen.act != ReadingsActConcept(row.act))
        out << "act " << seen.act << " for " << ReadingsActConcept(row.act) << "; ";
    const std::map<std::string, std::string> got = {{"actor", seen.subject}, {"action", seen.action},
                                                    {"target", seen.object}, {"object", seen.fourth},
                                                    {"time", seen.time},     {"place", seen.place}};
    for (const auto& [key, name] : row.ends)
        if (name == "-" ? !ReadingsNoEnd(got.at(key), row.sentence)
                        : !ReadingsSameName(got.at(key), ReadingsExpected(m, name)) &&
                              !(key == "target" && ReadingsIsQualityOf(m, ReadingsEndConcept(seen, key), name)))
            out << key << " " << got.at(key) << " for " << ReadingsExpected(m, name) << "; ";
    // A question keeps the null truth of what it asks; a negated one the
    // negation's sign on it ("Ne dors-tu pas ?": 0 times -1).
    const bool asked = row.act == "ask";
    const bool truthRight = asked              ? seen.truth == 0.0f && std::signbit(seen.truth) == (row.truth < 0.0f)
                            : row.truth > 0.0f ? seen.truth > 0.0f
                            : row.truth < 0.0f ? seen.truth < 0.0f
                                               : seen.truth == 0.0f;
    if (!truthRight)
        out << "truth " << (std::signbit(seen.truth) ? "-" : "") << std::fabs(seen.truth) << " for "
            << (asked && row.truth < 0.0f ? "-0" : std::to_string(row.truth)) << "; ";
    for (const auto& also : withAlso ? row.also : std::vector<std::map<std::string, std::string>>()) {
        bool found = false;
        for (const TYPED_READING::MADE& r : seen.relations) {
            bool same = true;
            for (const auto& [key, name] : also) {
                if (key == "truth") {
                    same = same && (r.truth < 0.0f) == (name == "-1");
                    continue;
                }
                const std::string& end = key == "actor"    ? r.subject
                                         : key == "action" ? r.action
                                         : key == "target" ? r.object
                                         : key == "place"  ? r.place
                                         : key == "time"   ? r.time
                                                           : r.fourth;
                same = same && ReadingsSameName(end, ReadingsExpected(m, name));
            }
            found = found || same;
        }
        if (!found)
            out << "no relation <" << (also.count("actor") ? also.at("actor") : "?") << ", "
                << (also.count("action") ? also.at("action") : "?") << ">; ";
    }
    if (withAlso)
        out << ReadingFurtherMismatch(m, row, seen);
    return out.str();
}

// The reading states another meaning than the row's: a speech act of
// another kind than the row's (a statement as a question or an order, a
// question as an order).
inline bool ReadingStatesAnotherMeaning(const READINGS_ROW& row, const TYPED_READING& seen)
{
    const std::string wanted = ReadingsActConcept(row.act);
    for (const std::string& act : seen.actNames)
        if (act != wanted)
            return true;
    return false;
}

// A typed row's outcome as its tests judge it, from the reading made in m
// (the row's sentence typed before, when it has one): what is wrong with it
// ("" for nothing), "1" when it states another meaning ("0" else), every
// relation made; then the reading itself, field by field (its truth exactly,
// as a hexadecimal float), so that two runs of a row can be compared whole.
enum READING_FIELD { RF_WRONG, RF_ANOTHER_MEANING, RF_MADE, RF_READING };

inline ROW_FIELDS ReadingRowFields(DIALOG_MEMORY& m, const READINGS_ROW& row)
{
    if (!row.before.empty())
        ReadTyped(m, row.before.c_str());
    const TYPED_READING seen = ReadTyped(m, row.sentence.c_str());
    char truth[64];
    std::snprintf(truth, sizeof(truth), "%a", static_cast<double>(seen.truth));
    std::string actNames;
    for (const std::string& act : seen.actNames)
        actNames += act + "\n";
    std::string relations;
    for (const TYPED_READING::MADE& r : seen.relations)
        relations += r.subject + "|" + r.action + "|" + r.object + "|" + r.fourth + "\n";
    return {ReadingMismatch(m, row, seen),
            ReadingStatesAnotherMeaning(row, seen) ? "1" : "0",
            seen.made,
            seen.act,
            seen.subject,
            seen.action,
            seen.object,
            seen.fourth,
            truth,
            seen.time,
            seen.place,
            seen.placeLink,
            seen.goalAsked,
            std::to_string(seen.acts),
            actNames,
            relations,
            seen.reading ? "reading" : "no reading",
            seen.actLink ? NameOf(seen.actLink) : "no act link"};
}

// The rows a copied memory is held against a loaded one with (each costs
// a load): the first row of every third kind of the table, and the first
// two rows typed after another sentence.
inline std::vector<READINGS_ROW> ReadingsSampleRows(const std::vector<READINGS_ROW>& rows)
{
    std::vector<READINGS_ROW> sample;
    std::set<std::string> kinds;
    int32_t after = 0;
    for (const READINGS_ROW& row : rows) {
        const bool firstOfKind = kinds.insert(row.kind).second;
        if ((firstOfKind && kinds.size() % 3 == 1) || (!row.before.empty() && after++ < 2))
            sample.push_back(row);
    }
    return sample;
}
