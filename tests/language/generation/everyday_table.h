// The everyday sentences table (data/language/everyday_sentences.txt): each
// row a relation built in a fresh memory of the base dump and the exact
// French sentence it must give. Read by the table's test and by the
// generation benchmark.
//
// Row notation, fields separated by " | ":
//   act | options | subject | link | target | fourth | truth | sentence
// act: inform, ask or command. options: "-" or words joined by ",":
//   past (generation flag 0x4), future (relation flag 0x20), vous (the
//   listener addressed as several, 0x2000), again (the same relation is said
//   once before in the same memory: the row's sentence is the second one),
//   owner=me or owner=you (the speaker or the listener has the target: a
//   relation of ownAction made before), when (the row's relation is asked
//   when it happens: <it, timePosAction, a placeholder of time>, of the
//   row's truth), when=class (asked when by a placeholder of that class,
//   a narrower one than time: "when=day"), where (the row's relation is
//   asked where it happens: <it, geoPosAction, a placeholder of Place>, of
//   the row's truth), at=end (the relation happens at the time that end
//   names, in the notation of ends below:
//   <it, timePosAction, the end>, said as the verb's complement, 0x4000),
//   in=end (the relation happens at the place that end names: <it,
//   geoPosAction, the end>, said as the verb's complement, 0x4000),
//   in-owner=end (that place is the end's: <end, ownAction, the place>), why
//   (the row's relation is asked its goal: <a placeholder of a goal,
//   resultAction, it>, of the row's truth).
// An end is a concept's name, "+name" a new unnamed instance of that class,
// "?name" a question placeholder of that class (in the link's place, the
// way of that action asked), "end#n" the end with n of
// it (<end, valueAction, the number's concept>; an hour so counted, as
// understanding reads "\xE0 neuf heures": its time attachment holds n),
// "end#?" the end whose
// number is asked (combien de: <end, attributeAction, a question
// placeholder of numberResult>), "a/b" the two joined by
// "et" (the class understanding makes for them), "a/b/c" the three of a
// list joined by commas and a last "et", "~word" the quality the
// adjective word means, as understanding reads it, "@today",
// "@yesterday" and "@tomorrow" the dated day of the memory's clock, that
// day or the one before or after it, "@me" the speaker
// (the agent), "@you" the listener (the user), "@we" a group of both, "-"
// none.
// A ninth field "known: reason" marks a row the generator does not say
// right yet, and why; its sentence stays the right one.
#pragma once

#include "coordination_by_names.h"
#include "dialog_fixture.h"

#include "core/text_encoding.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"
#include "language/understanding/word_groups.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/time_interval.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct EVERYDAY_ROW {
    int line = 0;
    std::string act;
    std::vector<std::string> options;
    std::string ends[4];
    float truth = 1.0f;
    std::string expected; // Windows-1252, as the generator writes it
    std::string expectedUtf8;
    std::string known; // why the row is not said right yet ("" when it is)

    // The value of the option "key=value" ("" when the row has none).
    std::string Value(const char* key) const
    {
        const std::string k(key);
        for (const std::string& o : options)
            if (o.compare(0, k.size(), k) == 0)
                return o.substr(k.size());
        return std::string();
    }

    bool Has(const char* option) const
    {
        for (const std::string& o : options)
            if (o == option)
                return true;
        return false;
    }
};

inline const char* EverydayTablePath()
{
    return BREVANTA_SOURCE_DIR "/data/language/everyday_sentences.txt";
}

inline std::string EverydayTrim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The rows of the table; a line that does not read is reported in error
// (its number) and left out.
inline std::vector<EVERYDAY_ROW> ReadEverydayTable(std::string* error)
{
    std::vector<EVERYDAY_ROW> rows;
    std::ifstream file(EverydayTablePath());
    if (!file) {
        if (error)
            *error = std::string("cannot read ") + EverydayTablePath();
        return rows;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        line = EverydayTrim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        for (size_t at = 0;;) {
            const size_t bar = line.find(" | ", at);
            fields.push_back(EverydayTrim(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
            if (bar == std::string::npos)
                break;
            at = bar + 3;
        }
        EVERYDAY_ROW row;
        if (fields.size() == 9 && fields[8].compare(0, 6, "known:") == 0 && fields[8].size() > 7)
            row.known = EverydayTrim(fields[8].substr(6));
        else if (fields.size() != 8) {
            if (error)
                *error += "line " + std::to_string(number) + ": " + std::to_string(fields.size()) + " fields; ";
            continue;
        }
        row.line = number;
        row.act = fields[0];
        if (fields[1] != "-")
            for (size_t at = 0;;) {
                const size_t comma = fields[1].find(',', at);
                row.options.push_back(fields[1].substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
        for (int i = 0; i < 4; ++i)
            row.ends[i] = fields[2 + i];
        row.truth = std::strtof(fields[6].c_str(), nullptr);
        row.expectedUtf8 = fields[7];
        row.expected = Utf8ToAnsiScratch(fields[7].c_str());
        rows.push_back(row);
    }
    return rows;
}

// The concept an end names in the memory, made when the notation asks for
// a new one; null for "-" and for a name the memory lacks.
inline CONCEPT* EverydayEnd(DIALOG_MEMORY& m, const std::string& end, CONCEPT** we)
{
    if (end.empty() || end == "-")
        return nullptr;
    if (end == "@me")
        return m.agent;
    if (end == "@you")
        return m.user;
    if (end == "@today" || end == "@yesterday" || end == "@tomorrow") {
        // A dated day of the memory's clock, as understanding makes one for
        // a time said within today ("ce soir").
        const int64_t shift = end == "@today" ? 0 : end == "@yesterday" ? -86400 : 86400;
        TIME_RECORD day;
        GmTimeRecord(&day, static_cast<int64_t>(m.memory->GetMemoryTime()) + shift);
        return end == "@today" ? m.memory->GetTodayConcept()
                               : m.memory->GetOrCreateDay(day.dayOfMonth, day.month + 1, day.years + 1900);
    }
    if (end == "@we") {
        if (!*we) {
            *we = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_person), nullptr, 0, 1.0f);
            CONCEPT::AddParent(m.agent, *we, 1.0f);
            CONCEPT::AddParent(m.user, *we, 1.0f);
        }
        return *we;
    }
    if (end[0] == '?') {
        // A question placeholder of the class, as understanding makes one
        // for "qui", "que", "o\xF9", "quand" ("WH:person").
        CONCEPT* cls = m.Find(end.c_str() + 1);
        return cls ? CreateWhWordConcept(m.memory, cls, 0) : nullptr;
    }
    if (end[0] == '~') {
        // The quality the adjective means, as understanding reads it: for a
        // word the lexicon gives no meaning, a new quality made for it.
        CONCEPT* word = m.Find(("word:" + end.substr(1)).c_str());
        return word ? AdjectiveQuality(word) : nullptr;
    }
    if (end.find('/') != std::string::npos)
        // Ends joined by "et" (the others by commas), as understanding joins them.
        return CoordinationByNames(m, end);
    const size_t hash = end.find('#');
    if (hash != std::string::npos && end.compare(hash, std::string::npos, "#?") == 0) {
        // How many of the end, asked, as understanding reads "combien de":
        // <it, attributeAction, a question placeholder of numberResult>.
        CONCEPT* counted = EverydayEnd(m, end.substr(0, hash), we);
        CONCEPT* attribute = m.memory->GetAccessConcept(AX_attributeAction);
        CONCEPT* number = m.memory->GetAccessConcept(AX_numberResult);
        CONCEPT* asked = number ? CreateWhWordConcept(m.memory, number, 0) : nullptr;
        if (!counted || !attribute || !asked || !CONCEPT::CreateRelation(counted, attribute, asked, nullptr, 1.0f, 0))
            return nullptr;
        return counted;
    }
    if (hash != std::string::npos) {
        // So many of the end: <it, valueAction, the number's concept>; an
        // hour of the day counted so.
        CONCEPT* counted = EverydayEnd(m, end.substr(0, hash), we);
        CONCEPT* value = m.memory->GetGrammarConcept(GX_valueAction);
        const std::string count = end.substr(hash + 1);
        CONCEPT* hour = m.memory->GetAccessConcept(AX_hour);
        if (counted && hour && CONCEPT::IsA(counted, hour)) {
            SetGroupHourCount(counted, std::strtod(count.c_str(), nullptr));
            return counted;
        }
        CONCEPT* number = m.memory->GetNumberConcept(std::strtof(count.c_str(), nullptr));
        if (!counted || !value || !number || !CONCEPT::CreateRelation(counted, value, number, nullptr, 1.0f, 0))
            return nullptr;
        return counted;
    }
    if (end[0] == '+') {
        CONCEPT* cls = m.Find(end.c_str() + 1);
        return cls ? m.memory->CreateConcept(cls, nullptr, 0, 1.0f) : nullptr;
    }
    return m.Find(end.c_str());
}

// The relation asked about: a placeholder of the class, put before the
// relation's concept (first) or after it, joined by the link; null when a
// part cannot be made.
inline RELATION* AskedAbout(DIALOG_MEMORY& m, RELATION* relation, CONCEPT* cls, ACCESS_INDEX link, bool first,
                            float truth)
{
    CONCEPT* asked = cls ? CreateWhWordConcept(m.memory, cls, 0) : nullptr;
    CONCEPT* said = GetOrCreateRelationConcept(relation, nullptr);
    if (!asked || !said)
        return nullptr;
    return CONCEPT::CreateRelation(first ? asked : said, m.memory->GetAccessConcept(link), first ? said : asked,
                                   nullptr, truth, 0);
}

// The row's relation in the memory, or null with the end that is missing.
inline RELATION* BuildEverydayRelation(DIALOG_MEMORY& m, const EVERYDAY_ROW& row, std::string* missing)
{
    CONCEPT* we = nullptr;
    CONCEPT* ends[4] = {};
    for (int i = 0; i < 4; ++i) {
        ends[i] = EverydayEnd(m, row.ends[i], &we);
        if (!ends[i] && row.ends[i] != "-") {
            if (missing)
                *missing = row.ends[i];
            return nullptr;
        }
    }
    CONCEPT* owner = row.Has("owner=me") ? m.agent : row.Has("owner=you") ? m.user : nullptr;
    if (owner)
        CONCEPT::CreateRelation(owner, m.Find("ownAction"), ends[2], nullptr, 1.0f, 0);
    const std::string askedTime = row.Has("when") ? "time" : row.Value("when=");
    const bool asked = !askedTime.empty() || row.Has("why") || row.Has("where");
    RELATION* relation = CONCEPT::CreateRelation(ends[0], ends[1], ends[2], ends[3], asked ? 1.0f : row.truth, 0);
    if (relation && row.Has("future"))
        relation->data.flags |= 0x20;
    // Said at a time: <the relation, timePosAction, the time's concept>.
    const std::string at = row.Value("at=");
    if (relation && !at.empty()) {
        CONCEPT* time = EverydayEnd(m, at, &we);
        CONCEPT* said = GetOrCreateRelationConcept(relation, nullptr);
        if (!time || !said || !CONCEPT::CreateRelation(said, m.memory->GetAccessConcept(AX_timePosAction), time,
                                                       nullptr, 1.0f, 0)) {
            if (missing)
                *missing = at;
            return nullptr;
        }
    }
    // Said at a place: <the relation, geoPosAction, the place's concept>,
    // the place owned by the end in-owner names.
    const std::string in = row.Value("in=");
    if (relation && !in.empty()) {
        CONCEPT* place = EverydayEnd(m, in, &we);
        CONCEPT* said = GetOrCreateRelationConcept(relation, nullptr);
        const std::string ownerName = row.Value("in-owner=");
        CONCEPT* placeOwner = ownerName.empty() ? nullptr : EverydayEnd(m, ownerName, &we);
        if (!place || !said || (!ownerName.empty() && !placeOwner) ||
            !CONCEPT::CreateRelation(said, m.memory->GetAccessConcept(AX_geoPosAction), place, nullptr, 1.0f, 0) ||
            (placeOwner && !CONCEPT::CreateRelation(placeOwner, m.Find("ownAction"), place, nullptr, 1.0f, 0))) {
            if (missing)
                *missing = in;
            return nullptr;
        }
    }
    // Asked why: <a placeholder of a goal, resultAction, the relation>.
    if (relation && row.Has("why"))
        relation = AskedAbout(m, relation, m.Find("whyQuestion"), AX_resultAction, true, row.truth);
    // Asked when: <the relation, timePosAction, a placeholder of time, or of
    // the class named>.
    if (relation && !askedTime.empty())
        relation = AskedAbout(m, relation, m.Find(askedTime.c_str()), AX_timePosAction, false, row.truth);
    // Asked where it happens (an end of no place beside it): <the relation,
    // geoPosAction, a placeholder of a place>.
    if (relation && row.Has("where"))
        relation = AskedAbout(m, relation, m.Find("Place"), AX_geoPosAction, false, row.truth);
    return relation;
}

inline CONCEPT* EverydaySpeechAct(DIALOG_MEMORY& m, const EVERYDAY_ROW& row)
{
    const GRAMMAR_ACCESS_INDEX act = row.act == "ask"       ? GX_askAction
                              : row.act == "command" ? GX_commandToPerformAction
                                                     : GX_informAction;
    return m.memory->GetGrammarConcept(act);
}

inline uint32_t EverydayFlags(const EVERYDAY_ROW& row)
{
    // A time or a place is a complement of the verb, said when complements
    // are asked for (0x4000).
    const bool complement = !row.Value("at=").empty() || !row.Value("in=").empty();
    return (row.Has("past") ? 0x4u : 0u) | (row.Has("vous") ? 0x2000u : 0u) | (complement ? 0x4000u : 0u);
}

// The row's sentence said by the agent to the user (said twice for
// "again", the second time returned); null when the relation cannot be
// built.
inline GENERATED_SENTENCE* SayEverydayRow(DIALOG_MEMORY& m, const EVERYDAY_ROW& row, RELATION* relation)
{
    if (!relation)
        return nullptr;
    CONCEPT* act = EverydaySpeechAct(m, row);
    if (row.Has("again"))
        GenerateSentenceFromRel(act, relation, m.agent, m.user, nullptr, EverydayFlags(row), nullptr, nullptr);
    return GenerateSentenceFromRel(act, relation, m.agent, m.user, nullptr, EverydayFlags(row), nullptr, nullptr);
}
