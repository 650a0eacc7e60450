// The table of everyday sentences (data/language/everyday_readings.hjson)
// typed on the memory the program starts from the base dump: once in one
// memory, row after row, and once in a fresh memory per row. Each row's
// reading is held against the table; the score of each kind is printed.
//
// A row marked "known" (with its reason) is a sentence the program does
// not read right yet: it is scored and listed, not asserted. Every other
// row must give its reading. No row, known or not, may state another
// meaning: a statement read as a question or an order, a question read as
// an order.
#include "typed_readings.h"

#include "core/crc32.h"
#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TABLE_ROW {
    std::string kind;
    std::string sentence;
    std::map<std::string, std::string> ends; // actor, action, target, object, time, place
    float truth = 1.0f;
    std::string act = "inform";
    std::vector<std::map<std::string, std::string>> also;
    std::string known; // why the row is not read right yet; "" for none
};

const JSON_NODE* RowChild(const JSON_NODE* node, const char* key)
{
    return JSON_NODE::FindChild(node, Crc32(key));
}

std::string RowText(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText) ? std::string(node->value.text.chars, node->value.text.length) : "";
}

std::map<std::string, std::string> EndsOf(const JSON_NODE* row)
{
    std::map<std::string, std::string> ends;
    for (const char* key : {"actor", "action", "target", "object", "time", "place"})
        if (const JSON_NODE* end = RowChild(row, key))
            ends[key] = RowText(end);
    return ends;
}

std::vector<TABLE_ROW> ReadTable()
{
    std::vector<TABLE_ROW> rows;
    JSON_DOC doc(JSON_DOC::kUtf8, BREVANTA_SOURCE_DIR "/data/language/everyday_readings.hjson");
    if (doc.result != 1)
        return rows;
    JSON_CHILDREN kinds = JSON_NODE::GetChildren(RowChild(&doc.root, "kinds"));
    for (int32_t k = 0; k < kinds.count; ++k) {
        const std::string kind = RowText(RowChild(kinds.first + k, "kind"));
        JSON_CHILDREN list = JSON_NODE::GetChildren(RowChild(kinds.first + k, "rows"));
        for (int32_t i = 0; i < list.count; ++i) {
            const JSON_NODE* node = list.first + i;
            TABLE_ROW row;
            row.kind = kind;
            row.sentence = RowText(RowChild(node, "s"));
            row.ends = EndsOf(node);
            if (const JSON_NODE* truth = RowChild(node, "truth"))
                row.truth = static_cast<float>(JSON_NODE::GetNumber(truth, false));
            if (const JSON_NODE* act = RowChild(node, "act"))
                row.act = RowText(act);
            JSON_CHILDREN also = JSON_NODE::GetChildren(RowChild(node, "also"));
            for (int32_t a = 0; a < also.count; ++a)
                row.also.push_back(EndsOf(also.first + a));
            row.known = RowText(RowChild(node, "known"));
            rows.push_back(row);
        }
    }
    return rows;
}

std::string ActConcept(const std::string& act)
{
    if (act == "ask")
        return "askAction";
    if (act == "command")
        return "commandToPerformAction";
    return "informAction";
}

// The coordination concept "X/Y" names its members in either order.
bool SameName(const std::string& seen, const std::string& expected)
{
    if (seen == expected)
        return true;
    const size_t a = seen.find('/');
    const size_t b = expected.find('/');
    if (a == std::string::npos || b == std::string::npos)
        return false;
    return seen.substr(0, a) == expected.substr(b + 1) && seen.substr(a + 1) == expected.substr(0, b);
}

std::string Expected(const DIALOG_MEMORY& m, const std::string& name)
{
    if (name == "speaker")
        return BaseName(m.user);
    if (name == "listener")
        return BaseName(m.agent);
    return name;
}

// What is wrong with the reading, "" when it is the row's.
std::string Mismatch(const DIALOG_MEMORY& m, const TABLE_ROW& row, const TYPED_READING& seen)
{
    std::ostringstream out;
    if (seen.act != ActConcept(row.act))
        out << "act " << seen.act << " for " << ActConcept(row.act) << "; ";
    const std::map<std::string, std::string> got = {{"actor", seen.subject}, {"action", seen.action},
                                                    {"target", seen.object}, {"object", seen.fourth},
                                                    {"time", seen.time},     {"place", seen.place}};
    for (const auto& [key, name] : row.ends)
        if (!SameName(got.at(key), Expected(m, name)))
            out << key << " " << got.at(key) << " for " << Expected(m, name) << "; ";
    const bool truthRight = row.truth > 0.0f   ? seen.truth > 0.0f
                            : row.truth < 0.0f ? seen.truth < 0.0f
                                               : seen.truth == 0.0f;
    if (!truthRight)
        out << "truth " << seen.truth << " for " << row.truth << "; ";
    for (const auto& also : row.also) {
        bool found = false;
        for (const TYPED_READING::MADE& r : seen.relations) {
            bool same = true;
            for (const auto& [key, name] : also) {
                const std::string& end = key == "actor"    ? r.subject
                                         : key == "action" ? r.action
                                         : key == "target" ? r.object
                                                           : r.fourth;
                same = same && SameName(end, Expected(m, name));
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
bool StatesAnotherMeaning(const TABLE_ROW& row, const TYPED_READING& seen)
{
    const std::string wanted = ActConcept(row.act);
    for (const std::string& act : seen.actNames)
        if (act != wanted)
            return true;
    return false;
}

struct SCORE {
    int32_t passed = 0;
    int32_t total = 0;
};

void RunTable(const char* title, bool freshPerRow)
{
    const std::vector<TABLE_ROW> rows = ReadTable();
    ASSERT_GE(rows.size(), 200u) << "the table is read whole";
    std::map<std::string, SCORE> kinds;
    std::vector<std::string> kindOrder;
    SCORE all;
    std::vector<std::string> knownPassing;
    std::unique_ptr<DIALOG_MEMORY> shared;
    if (!freshPerRow)
        shared = std::make_unique<DIALOG_MEMORY>("EverydayInOrder");
    for (const TABLE_ROW& row : rows) {
        std::unique_ptr<DIALOG_MEMORY> fresh;
        if (freshPerRow)
            fresh = std::make_unique<DIALOG_MEMORY>("EverydayFresh");
        DIALOG_MEMORY& m = freshPerRow ? *fresh : *shared;
        const TYPED_READING seen = ReadTyped(m, row.sentence.c_str());
        const std::string wrong = Mismatch(m, row, seen);
        if (!kinds.count(row.kind))
            kindOrder.push_back(row.kind);
        SCORE& score = kinds[row.kind];
        ++score.total;
        ++all.total;
        if (wrong.empty()) {
            ++score.passed;
            ++all.passed;
            if (!row.known.empty())
                knownPassing.push_back(row.sentence);
        }
        if (StatesAnotherMeaning(row, seen)) {
            if (row.known.empty()) {
                ADD_FAILURE() << title << ": states another meaning: " << row.sentence << "\n" << seen.made;
            } else {
                std::printf("[%s] known, states another meaning: %s\n", title, row.sentence.c_str());
            }
        }
        if (row.known.empty()) {
            EXPECT_EQ(wrong, "") << title << ": " << row.sentence << "\n" << seen.made;
        }
        if (!wrong.empty())
            std::printf("[%s] %s: %s -- %s%s%s\n", title, row.known.empty() ? "wrong" : "known", row.sentence.c_str(),
                        wrong.c_str(), row.known.empty() ? "" : " -- ", row.known.c_str());
    }
    std::printf("[%s] score per kind:\n", title);
    for (const std::string& kind : kindOrder)
        std::printf("  %-28s %3d / %3d  %5.1f %%\n", kind.c_str(), kinds[kind].passed, kinds[kind].total,
                    100.0 * kinds[kind].passed / kinds[kind].total);
    std::printf("  %-28s %3d / %3d  %5.1f %%\n", "all rows", all.passed, all.total, 100.0 * all.passed / all.total);
    for (const std::string& sentence : knownPassing)
        std::printf("[%s] marked known, now read right: %s\n", title, sentence.c_str());
}

} // namespace

TEST(EverydayReadings, ReadInOneMemoryInOrder)
{
    RunTable("in order", false);
}

TEST(EverydayReadings, ReadEachInAFreshMemory)
{
    RunTable("fresh", true);
}
