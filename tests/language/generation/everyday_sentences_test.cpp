// The everyday sentences table said whole: every row's relation, built in a
// fresh memory of the base dump, gives exactly the row's French sentence.
// Rows the base lexicon's data still spoils (marked "lexicon" in the table)
// are counted in the score and listed, not failed: their sentence stays the
// right one, and a row that comes out right is told so that its mark goes.
#include "everyday_table.h"
#include "fresh_memories.h"

#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string Utf8(const char* text)
{
    const std::string ansi(text);
    std::string out(4 * ansi.size() + 1, '\0');
    out.resize(AnsiToUtf8(ansi.c_str(), static_cast<int32_t>(ansi.size()), &out[0]));
    return out;
}

} // namespace

namespace {

// A row said in m, as the fields its test judges: "relation" or "no
// relation", the end that has no concept, "said" or "nothing said", the
// sentence said (Windows-1252).
enum SAYING_FIELD { SF_RELATION, SF_MISSING, SF_SAID, SF_TEXT };

ROW_FIELDS SayingFields(DIALOG_MEMORY& m, const EVERYDAY_ROW& row)
{
    MEMORY_LOCK lock(m.memory);
    std::string missing;
    RELATION* relation = BuildEverydayRelation(m, row, &missing);
    if (!relation)
        return {"no relation", missing, "nothing said", ""};
    GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
    return {"relation", missing, s ? "said" : "nothing said", s ? s->szText : ""};
}

} // namespace

// Each row in a fresh memory: a copy of one loaded once, as it stood after
// its load.
TEST(EverydaySentences, EveryRowGivesItsSentence)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    EXPECT_EQ(error, "");
    ASSERT_GE(rows.size(), 150u);
    int exact = 0;
    int known = 0;
    std::string spoiled;
    std::string knownRows;
    FRESH_MEMORIES fresh({"Everyday"});
    for (const EVERYDAY_ROW& row : rows) {
        ROW_FIELDS saying;
        std::string ended;
        if (!fresh.Run([&](const std::vector<DIALOG_MEMORY*>& m) { return SayingFields(*m[0], row); }, &saying,
                       &ended)) {
            ADD_FAILURE() << "line " << row.line << ": " << ended;
            continue;
        }
        ASSERT_EQ(saying[SF_RELATION], "relation") << "line " << row.line << ": no concept " << saying[SF_MISSING];
        ASSERT_EQ(saying[SF_SAID], "said") << "line " << row.line;
        const std::string& text = saying[SF_TEXT];
        const bool same = row.expected == text;
        exact += same;
        const std::string said =
            "line " + std::to_string(row.line) + ": \"" + Utf8(text.c_str()) + "\" for \"" + row.expectedUtf8 + "\"";
        if (row.Has("lexicon")) {
            spoiled += same ? said + " (now right: its lexicon mark can go)\n" : said + "\n";
            continue;
        }
        if (!row.known.empty()) {
            ++known;
            knownRows += same ? said + " (now right: its known mark can go)\n" : said + " (" + row.known + ")\n";
            continue;
        }
        EXPECT_TRUE(same) << said;
    }
    std::printf("everyday sentences said exactly: %d of %zu (%d rows known wrong)\n%s%s", exact, rows.size(), known,
                spoiled.c_str(), knownRows.c_str());
    ::testing::Test::RecordProperty("exact", exact);
    ::testing::Test::RecordProperty("rows", static_cast<int>(rows.size()));
}

// A row said in a fresh memory copied from one loaded once says what it
// says in a memory loaded for it: one row in twenty (each costs a load),
// through the table's sections.
TEST(EverydaySentencesCopies, ACopiedMemorySaysAsALoadedOne)
{
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_EQ(error, "");
    ASSERT_GE(rows.size(), 150u);
    FRESH_MEMORIES fresh({"Everyday"});
    // The loads first: a copy leaves this process's pages shared with it,
    // and a load made after it pays for each page it writes again.
    std::vector<ROW_FIELDS> loaded;
    for (size_t i = 0; i < rows.size(); i += 20)
        loaded.push_back(
            fresh.RunOnLoadedMemories([&](const std::vector<DIALOG_MEMORY*>& m) { return SayingFields(*m[0], rows[i]); }));
    DIALOG_MEMORY used("EverydayUsed");
    for (size_t i = 0; i < rows.size(); i += 20) {
        const EVERYDAY_ROW& row = rows[i];
        ROW_FIELDS copied;
        std::string ended;
        ASSERT_TRUE(fresh.Run([&](const std::vector<DIALOG_MEMORY*>& m) { return SayingFields(*m[0], row); }, &copied,
                              &ended))
            << "line " << row.line << ": " << ended;
        EXPECT_EQ(copied, loaded[i / 20]) << "line " << row.line;
        // This process says the row meanwhile in a memory of its own.
        SayingFields(used, row);
    }
}

TEST(EverydaySentences, ASayingAgainFollowsWhatTheMemoryLearntSince)
{
    // Pierre does not eat the apple; then the memory learns that he ate it:
    // the same negated relation, said again, is "no longer", and the apple
    // just named is taken up by its pronoun.
    DIALOG_MEMORY m("EverydayLearnt");
    MEMORY_LOCK lock(m.memory);
    EVERYDAY_ROW row;
    row.act = "inform";
    row.ends[0] = "personPierre";
    row.ends[1] = "eatAction";
    row.ends[2] = "+apple";
    row.ends[3] = "-";
    row.truth = -1.0f;
    RELATION* negated = BuildEverydayRelation(m, row, nullptr);
    ASSERT_NE(negated, nullptr);
    GENERATED_SENTENCE* first = SayEverydayRow(m, row, negated);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Utf8(first->szText), "Pierre ne mange pas de pomme.");
    CONCEPT* apple = CONCEPT::Cast(negated->data.End(2));
    ASSERT_NE(CONCEPT::CreateRelation(m.Find("personPierre"), m.Find("eatAction"), apple, nullptr, 1.0f, 0), nullptr);
    GENERATED_SENTENCE* again = SayEverydayRow(m, row, negated);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Utf8(again->szText), "Pierre ne la mange plus.");
}

namespace {

// A sentence's words, lowered, split at spaces, hyphens and after
// apostrophes; the final mark dropped. Windows-1252 in and out.
std::vector<std::string> SaidWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == ' ' || u == '-' || u == '.' || u == '?' || u == '!') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            u = static_cast<unsigned char>(u + 0x20);
        word += static_cast<char>(u);
        if (u == '\'') {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> list)
{
    for (const char* w : list)
        if (word == w)
            return true;
    return false;
}

// The words of the table that name an end of its relations: a name, a
// noun, an attribute, a time. A pronoun may stand for them once said.
bool NamesAnEnd(const std::string& w)
{
    return IsOneOf(w, {"pierre", "marie", "paul", "pomme", "pain", "livre", "eau", "voiture", "porte", "cl\xE9",
                       "cl\xE9s", "arbre", "arbres", "\xE9" "cole", "march\xE9", "enfants", "filles", "femmes",
                       "femme", "homme", "gar\xE7on", "ami", "chats", "chiens", "caf\xE9", "viande", "soupe", "lettre",
                       "fromage", "camion", "v\xE9lo", "t\xE9l\xE9phone", "maison", "m\xE9" "decin", "jardin",
                       "h\xF4pital", "g\xE2teau", "gare", "boulanger", "boulangers", "m\xE9" "decins", "grand",
                       "grande", "grands", "petite", "petits", "rouge", "rouges", "vert", "noir", "jaune", "bleue",
                       "ferm\xE9" "e", "demain", "lundi", "dimanche", "soir", "matin", "sophie", "samedi", "midi",
                       "magasin"});
}

// Words that go with the end they introduce: determiners, prepositions,
// the "et" that joins two ends.
bool IntroducesAnEnd(const std::string& w)
{
    return IsOneOf(w, {"un", "une", "le", "la", "l'", "les", "du", "de", "des", "d'", "au", "aux", "\xE0", "chez", "dans",
                       "mon", "ma", "ton", "ta", "ce", "et"});
}

// Words a later saying may add in place of an end already named: the
// pronouns, and the "t" of an inverted third person ("va-t-il").
bool StandsForAnEnd(const std::string& w)
{
    return IsOneOf(w, {"il", "elle", "ils", "elles", "le", "la", "l'", "les", "lui", "leur", "y", "en", "t"});
}

// What is wrong with a later saying of the row's sentence, "" when
// nothing: every word of the sentence is there (verb, auxiliary,
// participle, negation, question word, personal pronoun), but for ends
// that pronouns now stand for; no other word comes in. A participle may
// agree with an object pronoun put before it ("l'a mang\xE9" "e"), and a
// negation may be "ne ... plus" when the memory has since heard the
// relation's positive form, "ne ... jamais" when it has heard it false
// before and never true.
std::string LaterSayingFault(const std::string& expected, const std::string& said, bool negative)
{
    const std::vector<std::string> want = SaidWords(expected);
    std::vector<std::string> got = SaidWords(said);
    if (got.empty())
        return "nothing said";
    if (said.back() != expected.back())
        return "another final mark";
    int pronouns = 0;
    std::vector<bool> gone(want.size(), false);
    for (size_t i = 0; i < want.size(); ++i) {
        if (!NamesAnEnd(want[i]) || std::find(got.begin(), got.end(), want[i]) != got.end())
            continue;
        gone[i] = true;
        for (size_t j = i; j > 0 && IntroducesAnEnd(want[j - 1]); --j)
            gone[j - 1] = true;
    }
    int goneEnds = 0;
    for (size_t i = 0; i < want.size(); ++i)
        goneEnds += gone[i] && (i == 0 || !gone[i - 1]); // "un livre \xE0 Paul" may go as one
    for (size_t i = 0; i < want.size(); ++i) {
        if (gone[i])
            continue;
        auto at = std::find(got.begin(), got.end(), want[i]);
        for (const char* ending : {"e", "s", "es"})
            if (at == got.end() && want[i].size() > 2 && want[i].back() == '\xE9')
                at = std::find(got.begin(), got.end(), want[i] + ending);
        for (const char* other : {"plus", "jamais"})
            if (at == got.end() && negative && want[i] == "pas")
                at = std::find(got.begin(), got.end(), other);
        // ne elides before the pronoun that now stands for an end: "Je n'en
        // mange pas".
        if (at == got.end() && want[i] == "ne")
            at = std::find(got.begin(), got.end(), std::string("n'"));
        // and no longer elides before one that now stands before a verb it
        // elided before: "Une porte ne l'est pas".
        if (at == got.end() && want[i] == "n'")
            at = std::find(got.begin(), got.end(), std::string("ne"));
        if (at == got.end())
            return "\"" + Utf8(want[i].c_str()) + "\" lost";
        got.erase(at);
        // The pronoun put after the verb of a question repeats its noun
        // subject ("Quand Pierre part-il ?"): once the subject is taken up,
        // it alone stands for it ("Quand part-il ?").
        pronouns += IsOneOf(want[i], {"il", "elle", "ils", "elles"});
    }
    for (const std::string& w : got) {
        if (!StandsForAnEnd(w))
            return "\"" + Utf8(w.c_str()) + "\" comes in";
        pronouns += w != "t";
    }
    if (pronouns < goneEnds)
        return std::to_string(goneEnds) + " ends gone for " + std::to_string(pronouns) + " pronouns";
    return std::string();
}

} // namespace

TEST(EverydaySentences, PersonneStaysForSomeoneNewAfterMuchWasSaid)
{
    // Whatever is said joins the classes of what was said: after a
    // dialog, someone new is still "personne", and someone said before
    // is not.
    DIALOG_MEMORY m("EverydayPersonne");
    MEMORY_LOCK lock(m.memory);
    const auto say = [&](const char* subject, const char* verb, const char* target, float truth) {
        EVERYDAY_ROW row;
        row.act = "inform";
        row.ends[0] = subject;
        row.ends[1] = verb;
        row.ends[2] = target;
        row.ends[3] = "-";
        row.truth = truth;
        GENERATED_SENTENCE* s = SayEverydayRow(m, row, BuildEverydayRelation(m, row, nullptr));
        return s ? Utf8(s->szText) : std::string("nothing said");
    };
    const auto saysNewPersonne = [&](const char* waiting, const char* expected, const char* when) {
        EXPECT_EQ(say(waiting, "waitAction", "+person", -1.0f), expected) << when;
        EXPECT_EQ(say("+person", "sleepAction", "-", -1.0f), "Personne ne dort.") << when;
    };
    saysNewPersonne("personMarie", "Marie n'attend personne.", "first");
    // Someone of no name, said many times: known, not "personne".
    CONCEPT* someone = m.memory->CreateConcept(m.Find("person"), nullptr, 0, 1.0f);
    ASSERT_NE(someone, nullptr);
    for (int i = 0; i < 6; ++i) {
        EVERYDAY_ROW seen;
        seen.act = "inform";
        SayEverydayRow(m, seen, CONCEPT::CreateRelation(m.Find("personPierre"), m.Find("seeAction"), someone,
                                                         nullptr, 1.0f, 0));
        say("@me", "eatAction", "+apple", 1.0f);
    }
    EVERYDAY_ROW waited;
    waited.act = "inform";
    GENERATED_SENTENCE* known = SayEverydayRow(
        m, waited, CONCEPT::CreateRelation(m.Find("personPierre"), m.Find("waitAction"), someone, nullptr, -1.0f, 0));
    ASSERT_NE(known, nullptr);
    EXPECT_NE(Utf8(known->szText).find(" pas"), std::string::npos) << Utf8(known->szText);
    saysNewPersonne("personPaul", "Paul n'attend personne.", "after a dialog");
}

TEST(EverydaySentences, EveryRowSaidAgainInOneMemoryKeepsItsVerbAndEnds)
{
    // The whole table said three times over in one memory: what a saying
    // leaves in the memory (the utterance, its meaning, the words it chose)
    // must not take the place of a later saying's verb or ends.
    std::string error;
    const std::vector<EVERYDAY_ROW> rows = ReadEverydayTable(&error);
    ASSERT_EQ(error, "");
    DIALOG_MEMORY m("EverydayUsed");
    MEMORY_LOCK lock(m.memory);
    int faults = 0;
    for (int round = 1; round <= 3; ++round)
        for (const EVERYDAY_ROW& row : rows) {
            RELATION* relation = BuildEverydayRelation(m, row, nullptr);
            ASSERT_NE(relation, nullptr) << "line " << row.line;
            GENERATED_SENTENCE* s = SayEverydayRow(m, row, relation);
            ASSERT_NE(s, nullptr) << "line " << row.line << ", round " << round;
            // A row not said right yet is not asked to be said right again.
            if (!row.known.empty())
                continue;
            const std::string fault = LaterSayingFault(row.expected, s->szText, row.truth < 0.0f);
            faults += !fault.empty();
            EXPECT_EQ(fault, "") << "round " << round << ", line " << row.line << ": \"" << Utf8(s->szText)
                                 << "\" for \"" << row.expectedUtf8 << "\"";
        }
    std::printf("said again in one memory: %d faults in %zu sayings\n", faults, 3 * rows.size());
}

TEST(EverydaySentences, AClassAskedAboutIsStillSaidAsOne)
{
    // A question about one of a kind ("À quelle gare vas-tu ?") leaves a
    // placeholder under the kind: no thing of it, so a later statement
    // about the kind itself keeps its singular.
    struct {
        const char* asked; // the class asked by quel
        const char* link;
        const char* place;
        const char* expected;
    } cases[] = {
        {"station", "goAction", "station", "Paul va \xE0 la gare."},
        {"school", "goAction", "school", "Paul va \xE0 l'\xE9" "cole."},
        {"station", "arriveAction", "station", "Paul arrive \xE0 la gare."},
    };
    // What a case's copy gives back: each sentence said or not, and the
    // statement.
    enum { kQuestion, kStatement, kText, kFields };
    FRESH_MEMORIES fresh({"EverydayAskedClass"});
    for (const auto& c : cases) {
        ROW_FIELDS f;
        if (!fresh.RunOnFirstOrFail(
                [&](DIALOG_MEMORY& m) {
                    ROW_FIELDS out(kFields);
                    EVERYDAY_ROW question;
                    question.act = "ask";
                    question.ends[0] = "@you";
                    question.ends[1] = c.link;
                    question.ends[2] = std::string("?") + c.asked;
                    question.ends[3] = "-";
                    question.truth = 0.0f;
                    const bool asked =
                        SayEverydayRow(m, question, BuildEverydayRelation(m, question, nullptr)) != nullptr;
                    out[kQuestion] = asked ? "said" : "none";
                    if (!asked)
                        return out;
                    EVERYDAY_ROW statement;
                    statement.act = "inform";
                    statement.ends[0] = "personPaul";
                    statement.ends[1] = c.link;
                    statement.ends[2] = c.place;
                    statement.ends[3] = "-";
                    GENERATED_SENTENCE* s = SayEverydayRow(m, statement, BuildEverydayRelation(m, statement, nullptr));
                    out[kStatement] = s ? "said" : "none";
                    if (s)
                        out[kText] = s->szText;
                    return out;
                },
                &f, c.expected, kFields))
            continue;
        ASSERT_EQ(f[kQuestion], "said") << c.expected;
        ASSERT_EQ(f[kStatement], "said") << c.expected;
        EXPECT_EQ(f[kText], c.expected);
    }
}
