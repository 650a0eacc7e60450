// The table of everyday sentences and their readings
// (data/language/everyday_readings.hjson): its rows, and what is wrong with
// a typed sentence's reading against a row. Read by the readings test and
// by the test that says each reading back.
#pragma once

#include "typed_readings.h"

#include "core/crc32.h"
#include "core/json_reader.h"

#include <map>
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
            for (int32_t a = 0; a < also.count; ++a)
                row.also.push_back(ReadingsEndsOf(also.first + a));
            row.known = ReadingsRowText(ReadingsRowChild(node, "known"));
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

inline std::string ReadingsExpected(const DIALOG_MEMORY& m, const std::string& name)
{
    if (name == "speaker")
        return BaseName(m.user);
    if (name == "listener")
        return BaseName(m.agent);
    return name;
}

// What is wrong with the reading, "" when it is the row's. withAlso: the
// row's further relations are looked for too.
inline std::string ReadingMismatch(const DIALOG_MEMORY& m, const READINGS_ROW& row, const TYPED_READING& seen,
                                   bool withAlso = true)
{
    std::ostringstream out;
    if (seen.act != ReadingsActConcept(row.act))
        out << "act " << seen.act << " for " << ReadingsActConcept(row.act) << "; ";
    const std::map<std::string, std::string> got = {{"actor", seen.subject}, {"action", seen.action},
                                                    {"target", seen.object}, {"object", seen.fourth},
                                                    {"time", seen.time},     {"place", seen.place}};
    for (const auto& [key, name] : row.ends)
        if (!ReadingsSameName(got.at(key), ReadingsExpected(m, name)))
            out << key << " " << got.at(key) << " for " << ReadingsExpected(m, name) << "; ";
    const bool truthRight = row.truth > 0.0f   ? seen.truth > 0.0f
                            : row.truth < 0.0f ? seen.truth < 0.0f
                                               : seen.truth == 0.0f;
    if (!truthRight)
        out << "truth " << seen.truth << " for " << row.truth << "; ";
    for (const auto& also : withAlso ? row.also : std::vector<std::map<std::string, std::string>>()) {
        bool found = false;
        for (const TYPED_READING::MADE& r : seen.relations) {
            bool same = true;
            for (const auto& [key, name] : also) {
                const std::string& end = key == "actor"    ? r.subject
                                         : key == "action" ? r.action
                                         : key == "target" ? r.object
                                                           : r.fourth;
                same = same && ReadingsSameName(end, ReadingsExpected(m, name));
            }
            found = found || same;
        }
        if (!found)
            out << "no relation <" << (also.count("actor") ? also.at("actor") : "?") << ", "
                << (also.count("action") ? also.at("action") : "?") << ">; ";
    }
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
