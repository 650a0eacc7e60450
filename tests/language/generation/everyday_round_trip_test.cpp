// Every sentence of the everyday readings table understood, its reading
// said back, and the sentence said understood again as the same reading:
// the same subject, action, object, fourth end, truth, speech act and
// question kind, and the row's time (an hour with its count) and place
// where it has them. Once in a
// fresh memory per row and once in one memory, row after row.
//
// The reading is said back as the typist's own words (the one who typed it
// is the speaker, so that "je" stays the typist when it is read again), in
// a fresh memory of its own, where the relation is built again by the
// names of its ends: there no earlier sentence has named them, so the
// sentence stands alone (in the memory that read the sentence, every end is
// known and said by a pronoun, which understanding does not tie to an
// antecedent). The sentence said is then read in the memory that read the
// first one. Both readings are held against the table's row (written by
// people) and against each other. A row marked "back" (with its reason)
// is scored and listed, not asserted, and so is a row marked "known" (not
// read right the first time); a row not marked must come back.
#include "coordination_by_names.h"
#include "everyday_readings.h"
#include "fresh_memories.h"

#include "core/text_encoding.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/said_number.h"
#include "language/generation/sentence_entry.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_groups.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string SaidUtf8(const char* ansi)
{
    const std::string text(ansi ? ansi : "");
    std::string out(4 * text.size() + 1, '\0');
    out.resize(AnsiToUtf8(text.c_str(), static_cast<int32_t>(text.size()), &out[0]));
    return out;
}

// The question kind a reading asks, in the table's words: its goal asked
// is pourquoi, a placeholder in the link's place comment; else the end that
// holds a question placeholder names it (a number combien, a placeholder of
// a narrower class than qui, que, o\xF9 and quand ask is asked by quel, as is
// an end whose number is asked combien); a question with none asks yes or
// no.
std::string QuestionKindOf(const TYPED_READING& r)
{
    if (r.act != "askAction")
        return "";
    if (!r.goalAsked.empty())
        return "pourquoi";
    if (r.action.rfind("WH:", 0) == 0)
        return "comment";
    if (r.subject == "WH:numberResult" || r.object == "WH:numberResult" || !r.countAsked.empty())
        return "combien";
    if (r.subject.rfind("WH:", 0) == 0)
        return r.subject == "WH:person" ? "qui" : "quel";
    if (r.time.rfind("WH:", 0) == 0)
        return r.time == "WH:time" ? "quand" : "quel";
    if (r.object == "WH:Place" || r.place.rfind("WH:", 0) == 0)
        return "o\xC3\xB9";
    // A person asked as the object is asked by qui too ("Qui attends-tu ?"),
    // and so is the one the action goes to ("\xC0 qui parles-tu ?").
    for (const std::string* end : {&r.object, &r.fourth})
        if (end->rfind("WH:", 0) == 0)
            return *end == "WH:thing" ? "que" : *end == "WH:person" ? "qui" : "quel";
    return "yesno";
}

// The grammar's speech act of the reading's act: what generation says a
// relation with.
CONCEPT* SpeechAct(DIALOG_MEMORY& m, const std::string& act)
{
    const GRAMMAR_ACCESS_INDEX index = act == "askAction"                ? GX_askAction
                                       : act == "commandToPerformAction" ? GX_commandToPerformAction
                                                                         : GX_informAction;
    return m.memory->GetGrammarConcept(index);
}

// Of two questions, both negated or neither (the sign of a null truth).
bool SameTruth(float a, float b)
{
    return a > 0.0f ? b > 0.0f : a < 0.0f ? b < 0.0f : b == 0.0f && std::signbit(a) == std::signbit(b);
}

// What differs between the first reading and the reading of the sentence
// said back, "" when they are the same relation.
std::string Differences(const READINGS_ROW& row, const TYPED_READING& first, const TYPED_READING& again)
{
    std::string out;
    const auto end = [&](const char* key, const std::string& a, const std::string& b) {
        if (!ReadingsSameName(b, a))
            out += std::string(key) + " " + b + " for " + a + "; ";
    };
    end("act", first.act, again.act);
    end("actor", first.subject, again.subject);
    end("action", first.action, again.action);
    end("target", first.object, again.object);
    end("object", first.fourth, again.fourth);
    if (row.ends.count("time")) {
        end("time", first.time, again.time);
        if (first.hourCount != again.hourCount)
            out += "hour " + std::to_string(again.hourCount) + " for " + std::to_string(first.hourCount) + "; ";
    }
    if (row.ends.count("place"))
        end("place", first.place, again.place);
    if (!SameTruth(first.truth, again.truth))
        out += "truth " + std::string(std::signbit(again.truth) ? "-" : "") + std::to_string(std::fabs(again.truth)) +
               " for " + std::string(std::signbit(first.truth) ? "-" : "") + std::to_string(std::fabs(first.truth)) +
               "; ";
    end("question", QuestionKindOf(first), QuestionKindOf(again));
    if (!row.ask.empty() && QuestionKindOf(again) != row.ask)
        out += "question " + QuestionKindOf(again) + " for " + row.ask + "; ";
    return out;
}

// The adjective that means a quality understanding made for it (an
// instance of what an attribute's target is), null for any other end.
ASSOCIATION* MadeQualityWord(DIALOG_MEMORY& m, CONCEPT* end)
{
    MEMORY_LOCK lock(m.memory);
    CONCEPT* attribute = m.Find("attributeAction");
    CONCEPT* quality = attribute ? CONCEPT::GetSubElement(attribute, 2, 0) : nullptr;
    if (!end || !quality || end == quality || !CONCEPT::IsA(end, quality) || NameOf(end) == BaseName(end))
        return nullptr;
    return GetWordFormOfConcept(end, nullptr, bAdjective, 1);
}

// A reading's end in the memory that says it back: the participants trade
// places (there the memory's owner speaks to its user), a question
// placeholder is a new placeholder of its class, an instance the recogniser
// made ("apple(2f)") a new instance of its class, or its class when it was
// typed in the plural ("les enfants": the number is kept by the typed noun
// group, which the memory that says it back does not have, and the class
// is said in the plural), a coordination "X/Y" (or "X/Y/Z") the coordination
// of the same members, nous (the speaker's group) a group of the speaker and the listener
// there (*we, made once for the reading's ends), any other concept the one
// of that name. Null when the end cannot be made there.
CONCEPT* SaidEnd(DIALOG_MEMORY& from, DIALOG_MEMORY& to, INTERFACEABLE* end, CONCEPT** we)
{
    // The typist said back as the speaker: "je" stays "je".
    if (end == from.user)
        return to.agent;
    if (end == from.agent)
        return to.user;
    if (end && end == from.Find("GroupSpeaker")) {
        if (!*we) {
            *we = to.memory->CreateConcept(to.memory->GetAccessConcept(AX_person), nullptr, 0, 1.0f);
            CONCEPT::AddParent(to.agent, *we, 1.0f);
            CONCEPT::AddParent(to.user, *we, 1.0f);
        }
        return *we;
    }
    if (!CONCEPT::Cast(end))
        return nullptr;
    const std::string name = BaseName(end);
    if (name.rfind("WH:", 0) == 0) {
        CONCEPT* cls = to.Find(name.c_str() + 3);
        return cls ? CreateWhWordConcept(to.memory, cls, 0) : nullptr;
    }
    if (name.find('/') != std::string::npos)
        return CoordinationByNames(to, name);
    // A quality made for an adjective the lexicon gives no meaning is
    // carried by its word, read again there as understanding reads it.
    if (ASSOCIATION* adjective = MadeQualityWord(from, CONCEPT::Cast(end))) {
        CONCEPT* word = FindWordByText(to.memory, adjective->szText);
        return word ? AdjectiveQuality(word) : nullptr;
    }
    CONCEPT* named = to.Find(name.c_str());
    if (named && NameOf(end) != name) {
        MEMORY_LOCK lock(from.memory);
        if (NumberTypedFor(CONCEPT::Cast(end)) == 1)
            return named;
        return to.memory->CreateConcept(named, nullptr, 0, 1.0f);
    }
    return named;
}

// The reading said back in m, a fresh memory of its own: the sentence in
// UTF-8, "" when nothing was said; why not in *wrong.
std::string SayBack(DIALOG_MEMORY& read, const TYPED_READING& reading, DIALOG_MEMORY& m, std::string* wrong)
{
    MEMORY_LOCK lock(m.memory);
    RELATION* first = reading.reading;
    CONCEPT* ends[4] = {};
    CONCEPT* we = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        INTERFACEABLE* end = first->data.End(i);
        // The link is the action's concept itself, not the instance the
        // recogniser made of it.
        // A way asked (comment) is a placeholder of the action there.
        const bool wayAsked = i == 1 && end && BaseName(end).rfind("WH:", 0) == 0;
        ends[i] = i == 1 && end && !wayAsked ? m.Find(BaseName(end).c_str()) : SaidEnd(read, m, end, &we);
        if (end && !ends[i]) {
            *wrong = "no concept for " + NameOf(end) + "; ";
            return "";
        }
        // Its number asked (combien de): <end, attributeAction, a new
        // placeholder of numberResult>, as the first reading made it.
        if (end && end == reading.counted) {
            CONCEPT* number = m.memory->GetAccessConcept(AX_numberResult);
            CONCEPT* asked = number ? CreateWhWordConcept(m.memory, number, 0) : nullptr;
            if (!asked || !CONCEPT::CreateRelation(ends[i], m.memory->GetAccessConcept(AX_attributeAction), asked,
                                                   nullptr, 1.0f, 0)) {
                *wrong = "no number asked of " + NameOf(end) + "; ";
                return "";
            }
        }
    }
    const bool whenAsked = reading.time.rfind("WH:", 0) == 0;
    const bool whereAsked = reading.place.rfind("WH:", 0) == 0;
    const bool whyAsked = !reading.goalAsked.empty();
    // The truth said is the reading's kind of truth: a statement, a
    // negation or what a question asks, whatever weight understanding gave.
    // A negated question keeps the negation's sign on its null truth;
    // generation says a question of a relation of truth -1 negated.
    const bool question = reading.truth == 0.0f;
    const bool negated = reading.truth < 0.0f || (question && std::signbit(reading.truth));
    const float truth = negated ? -1.0f : question ? 0.0f : 1.0f;
    RELATION* relation = CONCEPT::CreateRelation(ends[0], ends[1], ends[2], ends[3],
                                                 whenAsked || whyAsked || whereAsked ? (negated ? -1.0f : 1.0f) : truth,
                                                 0);
    if (!relation) {
        *wrong = "no relation made; ";
        return "";
    }
    CONCEPT* said = GetOrCreateRelationConcept(relation, nullptr);
    CONCEPT* timePos = m.memory->GetAccessConcept(AX_timePosAction);
    if (whyAsked) {
        // Asked why: <a placeholder of the goal's class, resultAction, the
        // relation>.
        CONCEPT* goal = m.Find(reading.goalAsked.c_str());
        CONCEPT* asked = goal ? CreateWhWordConcept(m.memory, goal, 0) : nullptr;
        relation = asked ? CONCEPT::CreateRelation(asked, m.memory->GetAccessConcept(AX_resultAction), said, nullptr,
                                                   question ? 0.0f : truth, 0)
                         : nullptr;
    } else if (whenAsked) {
        // Asked when: <the relation, timePosAction, a placeholder of the
        // time's class> (time, or the day after quel jour).
        CONCEPT* asked = CreateWhWordConcept(m.memory, m.Find(reading.time.c_str() + 3), 0);
        relation = asked ? CONCEPT::CreateRelation(said, timePos, asked, nullptr, question ? 0.0f : truth, 0) : nullptr;
    } else if (reading.time != "-") {
        CONCEPT* time = m.Find(reading.time.c_str());
        // An hour counted is a new hour of its count, as understanding
        // makes one.
        if (time && reading.hourCount >= 0) {
            time = m.memory->CreateConcept(time, nullptr, 0, 1.0f);
            SetGroupHourCount(time, reading.hourCount);
        }
        if (time)
            CONCEPT::CreateRelation(said, timePos, time, nullptr, 1.0f, 0);
    }
    if (whereAsked) {
        // Asked where: <the relation, the place's link, a placeholder of the
        // place's class>, as when is asked.
        CONCEPT* asked = CreateWhWordConcept(m.memory, m.Find(reading.place.c_str() + 3), 0);
        CONCEPT* link = m.Find(reading.placeLink.c_str());
        relation = asked && link ? CONCEPT::CreateRelation(said, link, asked, nullptr, question ? 0.0f : truth, 0)
                                 : nullptr;
    } else if (reading.place != "-") {
        CONCEPT* placeClass = m.Find(reading.place.c_str());
        CONCEPT* link = m.Find(reading.placeLink.c_str());
        if (placeClass && link)
            CONCEPT::CreateRelation(said, link, m.memory->CreateConcept(placeClass, nullptr, 0, 1.0f), nullptr, 1.0f,
                                    0);
    }
    // The time and the place are the verb's complements, said when asked.
    const bool complements = (reading.time != "-" && !whenAsked) || (reading.place != "-" && !whereAsked);
    GENERATED_SENTENCE* s =
        relation ? GenerateSentenceFromRel(SpeechAct(m, reading.act), relation, m.agent, m.user, nullptr,
                                           complements ? static_cast<uint32_t>(GF_COMPLEMENTS) : 0u, nullptr,
                                           nullptr)
                 : nullptr;
    const std::string text = s ? SaidUtf8(s->szText) : "";
    if (text.empty())
        *wrong = "nothing said; ";
    return text;
}

// The ends of a reading by their names: two readings with the same say
// back the same sentence.
std::string Signature(const TYPED_READING& r)
{
    return r.act + "|" + r.subject + "|" + r.action + "|" + r.object + "|" + r.fourth + "|" +
           std::to_string(r.truth) + "|" + r.time + "#" + std::to_string(r.hourCount) + "|" + r.place + "|" + r.placeLink + "|" + r.goalAsked + "|" +
           r.countAsked;
}

struct ROUND_TRIP_SCORE {
    int32_t passed = 0;
    int32_t total = 0;
};

struct ROUND_TRIP_RUN {
    explicit ROUND_TRIP_RUN(const char* name) : title(name) {}

    const char* title;
    std::map<std::string, ROUND_TRIP_SCORE> kinds;
    std::vector<std::string> kindOrder;
    ROUND_TRIP_SCORE all;
    std::vector<std::string> markedPassing;

    void Count(const READINGS_ROW& row, const std::string& said, const std::string& wrong)
    {
        // A row the table marks as not read right the first time cannot come
        // back either: it carries that mark.
        const std::string& mark = !row.back.empty() ? row.back : row.known;
        if (!kinds.count(row.kind))
            kindOrder.push_back(row.kind);
        ROUND_TRIP_SCORE& score = kinds[row.kind];
        ++score.total;
        ++all.total;
        if (wrong.empty()) {
            ++score.passed;
            ++all.passed;
            if (!mark.empty())
                markedPassing.push_back(row.sentence);
            return;
        }
        if (mark.empty()) {
            ADD_FAILURE() << title << ": " << row.sentence << " said back as \"" << said << "\": " << wrong;
        }
        std::printf("[%s] %s: %s -> \"%s\" -- %s%s%s\n", title, mark.empty() ? "wrong" : "marked", row.sentence.c_str(),
                    said.c_str(), wrong.c_str(), mark.empty() ? "" : " -- ", mark.c_str());
    }

    void Print() const
    {
        std::printf("[%s] round trip, score per kind:\n", title);
        for (const std::string& kind : kindOrder)
            std::printf("  %-28s %3d / %3d  %5.1f %%\n", kind.c_str(), kinds.at(kind).passed, kinds.at(kind).total,
                        100.0 * kinds.at(kind).passed / kinds.at(kind).total);
        std::printf("  %-28s %3d / %3d  %5.1f %%\n", "all rows", all.passed, all.total,
                    100.0 * all.passed / all.total);
        for (const std::string& sentence : markedPassing)
            std::printf("[%s] marked, now comes back: %s\n", title, sentence.c_str());
    }
};

// Says a reading back in a fresh memory of its own (SayBack's result).
using SAY_BACK = std::function<std::string(const TYPED_READING& reading, std::string* wrong)>;

// One row in one memory: what is wrong with the round trip, "" for none.
// The sentence said back is kept in *said; sayings caches the sentences
// already said for a reading (the fresh and the in-order reading are most
// often the same).
std::string RoundTrip(DIALOG_MEMORY& m, const READINGS_ROW& row, std::map<std::string, std::string>* sayings,
                      std::string* said, const SAY_BACK& sayBack)
{
    if (!row.before.empty())
        ReadTyped(m, row.before.c_str());
    const TYPED_READING first = ReadTyped(m, row.sentence.c_str());
    const std::string mismatch = ReadingMismatch(m, row, first);
    if (!mismatch.empty())
        return "first reading: " + mismatch;
    if (!first.reading)
        return "no reading; ";
    std::string wrong;
    const std::string key = Signature(first);
    if (sayings->count(key)) {
        *said = sayings->at(key);
    } else {
        *said = sayBack(first, &wrong);
        (*sayings)[key] = *said;
    }
    if (said->empty())
        return wrong.empty() ? "nothing said; " : wrong;
    const TYPED_READING again = ReadTyped(m, said->c_str());
    // The main relation is held; a relative clause's second relation is not
    // said back.
    return ReadingMismatch(m, row, again, false) + Differences(row, first, again);
}

// A row's round trip in fresh memories (the one that reads, the one that
// says back), as the fields its test judges: what is wrong, the sentence
// said back; then each saying made, its reading's signature and sentence.
enum ROUND_TRIP_FIELD { RT_WRONG, RT_SAID, RT_SAYINGS };

ROW_FIELDS FreshRoundTrip(DIALOG_MEMORY& m, DIALOG_MEMORY& saidIn, const READINGS_ROW& row)
{
    std::map<std::string, std::string> sayings;
    std::string said;
    const std::string wrong = RoundTrip(m, row, &sayings, &said, [&](const TYPED_READING& reading, std::string* why) {
        return SayBack(m, reading, saidIn, why);
    });
    ROW_FIELDS fields = {wrong, said};
    for (const auto& [key, saying] : sayings) {
        fields.push_back(key);
        fields.push_back(saying);
    }
    return fields;
}

// The fresh memories of a round trip: the one that reads, the one that
// says back.
const std::vector<std::string> kRoundTripMemories = {"RoundTripFresh", "RoundTripSaid"};

// Says back a reading of the memory read in the fresh memory that says
// back of a copy; a copy that ends otherwise is the row's failure.
SAY_BACK SayBackInACopy(FRESH_MEMORIES& fresh, DIALOG_MEMORY& read, const READINGS_ROW& row)
{
    return [&fresh, &read, &row](const TYPED_READING& reading, std::string* wrong) {
        ROW_FIELDS back;
        std::string ended;
        const bool ran = fresh.Run(
            [&](const std::vector<DIALOG_MEMORY*>& m) {
                std::string why;
                std::string said = SayBack(read, reading, *m[1], &why);
                return ROW_FIELDS{said, why};
            },
            &back, &ended);
        if (!ran || back.size() != 2) {
            ADD_FAILURE() << row.sentence << ": saying back, " << ended;
            *wrong = ended + "; ";
            return std::string();
        }
        *wrong = back[1];
        return back[0];
    };
}

} // namespace

// Each row read in a fresh memory and in one memory after the rows before
// it; both readings of a row share the sentence said back when they are
// the same. The fresh memories are copies of two loaded once, as they stood
// after their load.
TEST(EverydayRoundTrip, EachFreshAndAllInOrder)
{
    const std::vector<READINGS_ROW> rows = ReadReadingsTable();
    ASSERT_GE(rows.size(), 200u) << "the table is read whole";
    ROUND_TRIP_RUN fresh{"fresh"};
    ROUND_TRIP_RUN inOrder{"in order"};
    FRESH_MEMORIES memories(kRoundTripMemories);
    DIALOG_MEMORY shared("RoundTripInOrder");
    for (const READINGS_ROW& row : rows) {
        std::map<std::string, std::string> sayings;
        std::string said;
        {
            ROW_FIELDS trip;
            std::string ended;
            if (!memories.Run(
                    [&](const std::vector<DIALOG_MEMORY*>& m) { return FreshRoundTrip(*m[0], *m[1], row); }, &trip,
                    &ended)) {
                ADD_FAILURE() << "fresh: " << row.sentence << ": " << ended;
                trip = {ended, ""};
            }
            for (size_t i = RT_SAYINGS; i + 1 < trip.size(); i += 2)
                sayings[trip[i]] = trip[i + 1];
            said = trip[RT_SAID];
            fresh.Count(row, said, trip[RT_WRONG]);
        }
        said.clear();
        const std::string wrong = RoundTrip(shared, row, &sayings, &said, SayBackInACopy(memories, shared, row));
        inOrder.Count(row, said, wrong);
    }
    fresh.Print();
    inOrder.Print();
    // Nine rows in ten at least come back, marked rows counted.
    EXPECT_GE(fresh.all.passed * 10, fresh.all.total * 9) << "fresh";
    EXPECT_GE(inOrder.all.passed * 10, inOrder.all.total * 9) << "in order";
    ::testing::Test::RecordProperty("fresh", fresh.all.passed);
    ::testing::Test::RecordProperty("in_order", inOrder.all.passed);
}

// A row's round trip in fresh memories copied from two loaded once, and in
// one memory with its sayings back made in such copies, gives what it gives
// with memories loaded for it, field by field.
TEST(EverydayRoundTripCopies, CopiedMemoriesRoundTripAsLoadedOnes)
{
    const std::vector<READINGS_ROW> rows = ReadReadingsTable();
    ASSERT_GE(rows.size(), 200u) << "the table is read whole";
    const std::vector<READINGS_ROW> sample = ReadingsSampleRows(rows);
    FRESH_MEMORIES memories(kRoundTripMemories);
    DIALOG_MEMORY loadedInOrder("RoundTripInOrder");
    DIALOG_MEMORY copiedInOrder("RoundTripInOrder");
    for (const READINGS_ROW& row : sample) {
        const FRESH_ROW work = [&](const std::vector<DIALOG_MEMORY*>& m) { return FreshRoundTrip(*m[0], *m[1], row); };
        ROW_FIELDS copied;
        std::string ended;
        ASSERT_TRUE(memories.Run(work, &copied, &ended)) << row.sentence << ": " << ended;
        EXPECT_EQ(copied, memories.RunOnLoadedMemories(work)) << row.sentence;

        // In one memory, every reading said back (no saying shared).
        std::map<std::string, std::string> loadedSayings;
        std::map<std::string, std::string> copiedSayings;
        std::string loadedSaid;
        std::string copiedSaid;
        const std::string loadedWrong =
            RoundTrip(loadedInOrder, row, &loadedSayings, &loadedSaid, [&](const TYPED_READING& r, std::string* why) {
                DIALOG_MEMORY saidIn("RoundTripSaid");
                return SayBack(loadedInOrder, r, saidIn, why);
            });
        const std::string copiedWrong = RoundTrip(copiedInOrder, row, &copiedSayings, &copiedSaid,
                                                  SayBackInACopy(memories, copiedInOrder, row));
        EXPECT_EQ(copiedWrong, loadedWrong) << row.sentence;
        EXPECT_EQ(copiedSaid, loadedSaid) << row.sentence;
        EXPECT_EQ(copiedSayings, loadedSayings) << row.sentence;
    }
}
