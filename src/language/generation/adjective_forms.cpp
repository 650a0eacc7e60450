// The feminine and the plural of an adjective (see adjective_forms.h).
//
// Index of this file:
// [SECTION] Listed forms
// [SECTION] Candidates by the rules
// [SECTION] The form said
#include "language/generation/adjective_forms.h"

#include "language/understanding/noun_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

//-------------------------------------------------------------------------
// [SECTION] Listed forms
//-------------------------------------------------------------------------

namespace {

// Texts are Windows-1252 bytes. A \x escape takes every hexadecimal digit after it, so a form such
// as "fra\xEE" "che" is written as two literals: joined, the c would become part of the escape.
struct LISTED_FORM {
    const char* masculine;
    const char* form;
};

// Feminines no rule of the ending makes, or whose ending has two rules.
constexpr LISTED_FORM kListedFeminines[] = {
    {"frais", "fra\xEE" "che"}, {"vieux", "vieille"},       {"favori", "favorite"},   {"malin", "maligne"},
    {"b\xE9nin", "b\xE9nigne"}, {"coi", "coite"},           {"tiers", "tierce"},      {"grec", "grecque"},
    {"sec", "s\xE8" "che"},     {"bref", "br\xE8ve"},       {"aigu", "aigu\xEB"},     {"ambigu", "ambigu\xEB"},
    {"fou", "folle"},           {"mou", "molle"},           {"nul", "nulle"},         {"gentil", "gentille"},
    {"gros", "grosse"},         {"bas", "basse"},
    {"gras", "grasse"},         {"las", "lasse"},           {"\xE9pais", "\xE9paisse"}, {"faux", "fausse"},
    {"roux", "rousse"},         {"doux", "douce"},          {"blanc", "blanche"},     {"franc", "franche"},
    {"sot", "sotte"},           {"vieillot", "vieillotte"}, {"p\xE2lot", "p\xE2lotte"}, {"paysan", "paysanne"},
    {"jumeau", "jumelle"},      {"complet", "compl\xE8te"}, {"incomplet", "incompl\xE8te"},
    {"concret", "concr\xE8te"}, {"discret", "discr\xE8te"}, {"indiscret", "indiscr\xE8te"},
    {"inquiet", "inqui\xE8te"}, {"secret", "secr\xE8te"},
};

// Masculine plurals in -als, not -aux.
constexpr const char* kPluralsInAls[] = {"banal", "bancal", "fatal", "final", "natal", "naval", "tonal"};

// Compares the whole word, byte for byte, so another case or an inflected form is not found.
const char* ListedFeminine(const char* masculine)
{
    for (const LISTED_FORM& listed : kListedFeminines)
        if (std::strcmp(listed.masculine, masculine) == 0)
            return listed.form;
    return nullptr;
}

bool EndsWith(const char* text, size_t length, const char* tail)
{
    const size_t m = std::strlen(tail);
    // The length test keeps the comparison from starting before the text. A word equal to the tail
    // also counts as ending with it.
    return length >= m && std::memcmp(text + length - m, tail, m) == 0;
}

//-------------------------------------------------------------------------
// [SECTION] Candidates by the rules
//-------------------------------------------------------------------------

// A few candidate forms, the rule's own first.
struct CANDIDATES {
    // Just enough for the fullest case, a listed word in -x: faux gives fausse, then fause, fausse
    // and fauce by the rules.
    static constexpr int32_t kMax = 4;
    static constexpr size_t kTextMax = 63;
    char texts[kMax][kTextMax + 1] = {};
    int32_t count = 0;

    // The text with the last cut letters replaced by tail.
    void Add(const char* text, size_t cut, const char* tail)
    {
        const size_t length = std::strlen(text);
        // A candidate that does not fit is dropped silently, never cut short. The test cut >
        // length precedes the subtraction because both are unsigned.
        if (count >= kMax || cut > length || length - cut + std::strlen(tail) > kTextMax)
            return;
        std::memcpy(texts[count], text, length - cut);
        std::strcpy(texts[count] + (length - cut), tail);
        ++count;
    }
};

// Order matters twice. Candidates are added with the default first, since AdjectiveForm falls back
// on index 0; and longer endings are tested before the shorter ones they contain, -teur before
// -eur and -eil before the -il of the last branch.
void FeminineCandidates(const char* m, CANDIDATES* c)
{
    const size_t n = std::strlen(m);
    // The last consonant written twice before the e (cruelle, bonne).
    const auto addDoubled = [&] {
        // Reads the last letter, so it may run only after the n == 0 case has been ruled out.
        const char doubled[3] = {m[n - 1], 'e', 0};
        c->Add(m, 0, doubled);
    };
    // No return here: the rules still add their candidates, and one of them is chosen if the table
    // holds it but not the listed form.
    if (const char* listed = ListedFeminine(m))
        c->Add(listed, 0, "");
    if (n == 0 || m[n - 1] == 'e') {
        c->Add(m, 0, "");
    } else if (EndsWith(m, n, "eau")) {
        // Cutting two letters leaves the e: nouveau, nouve, nouvelle.
        c->Add(m, 2, "lle");
    } else if (EndsWith(m, n, "er")) {
        c->Add(m, 2, "\xE8re");
    } else if (EndsWith(m, n, "et")) {
        // Doubled first (muet, muette), so the form with the grave accent is said only when the
        // table holds it and not the doubled one.
        c->Add(m, 0, "te");
        c->Add(m, 2, "\xE8te");
    } else if (EndsWith(m, n, "el") || EndsWith(m, n, "eil") || EndsWith(m, n, "en") || EndsWith(m, n, "on")) {
        addDoubled();
    } else if (EndsWith(m, n, "c")) {
        c->Add(m, 1, "que");
        c->Add(m, 1, "che");
    } else if (EndsWith(m, n, "f")) {
        c->Add(m, 1, "ve");
    } else if (EndsWith(m, n, "x")) {
        // heureux gives heureuse by default; -sse and -ce serve words the table knows.
        c->Add(m, 1, "se");
        c->Add(m, 1, "sse");
        c->Add(m, 1, "ce");
    } else if (EndsWith(m, n, "teur")) {
        // menteur gives menteuse, then mentrice: the cut of three keeps the t in both.
        c->Add(m, 3, "euse");
        c->Add(m, 3, "rice");
    } else if (EndsWith(m, n, "eur")) {
        c->Add(m, 0, "e");
        c->Add(m, 3, "euse");
    } else if (EndsWith(m, n, "g")) {
        c->Add(m, 0, "ue");
    } else {
        // The plain e is the default, as in grand, grande; the doubled form added below needs the
        // table to be chosen.
        c->Add(m, 0, "e");
        // -il, -s, -ot, -an: the consonant doubled for some (gentille,
        // grosse, sotte, paysanne).
        if (EndsWith(m, n, "il") || EndsWith(m, n, "s") || EndsWith(m, n, "ot") || EndsWith(m, n, "an"))
            addDoubled();
    }
}

void MasculinePluralCandidates(const char* m, CANDIDATES* c)
{
    const size_t n = std::strlen(m);
    // A listed word skips the -al branch and falls to the last one: banal gives banals, while
    // loyal gives loyaux first and loyals second.
    bool inAls = false;
    for (const char* word : kPluralsInAls)
        inAls = inAls || std::strcmp(word, m) == 0;
    if (n > 0 && (m[n - 1] == 's' || m[n - 1] == 'x' || m[n - 1] == 'z')) {
        c->Add(m, 0, "");
    } else if (EndsWith(m, n, "eau")) {
        c->Add(m, 0, "x");
    } else if (EndsWith(m, n, "al") && !inAls) {
        c->Add(m, 2, "aux");
        c->Add(m, 0, "s");
    } else if (EndsWith(m, n, "eu")) {
        c->Add(m, 0, "s");
        c->Add(m, 0, "x");
    } else {
        c->Add(m, 0, "s");
    }
}

// The table holds the text as a form of the masculine's adjective with the
// gender and number.
bool TableHolds(const char* text, const char* masculine, bool feminine, bool plural)
{
    NOUN_READING readings[8];
    const int32_t count = FindNounReadings(text, readings, static_cast<int32_t>(std::size(readings)));
    // One reading must carry all the bits at once, and its base must be the masculine asked about,
    // so that a word spelled alike but belonging to another adjective is not accepted.
    const uint32_t wanted = kNounReadingAdjective | (feminine ? kNounReadingFeminine : kNounReadingMasculine) |
                            (plural ? kNounReadingPlural : kNounReadingSingular);
    for (int32_t i = 0; i < count; ++i)
        if ((readings[i].bits & wanted) == wanted && std::strcmp(readings[i].base, masculine) == 0)
            return true;
    return false;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] The form said
//-------------------------------------------------------------------------

void AdjectiveForm(const char* masculine, bool feminine, bool plural, char* out, size_t size)
{
    // Also keeps size - 1 below from wrapping around at 0.
    if (!out || size == 0)
        return;
    const char* said = masculine ? masculine : "";
    // Declared outside the branch because said may point into it until the final copy.
    CANDIDATES candidates;
    if (feminine || plural) {
        if (feminine) {
            CANDIDATES feminines;
            // Built apart in the singular, then copied with its s, so the table is asked about the
            // form that will be said: heureuses, not heureuse.
            FeminineCandidates(said, &feminines);
            for (int32_t i = 0; i < feminines.count; ++i)
                // Every feminine is in e: its plural takes an s.
                candidates.Add(feminines.texts[i], 0, plural ? "s" : "");
        } else {
            MasculinePluralCandidates(said, &candidates);
        }
        // Index 0, the listed form or the rule's default, stands when the table holds none of the
        // candidates.
        int32_t chosen = 0;
        for (int32_t i = 0; i < candidates.count; ++i)
            if (TableHolds(candidates.texts[i], said, feminine, plural)) {
                chosen = i;
                break;
            }
        // Changed only after the loop, which needs the masculine as the base to look for. With no
        // candidate, as for a word too long for the buffers, the masculine itself is said.
        if (candidates.count > 0)
            said = candidates.texts[chosen];
    }
    const size_t length = std::min(std::strlen(said), size - 1);
    // memmove, because out may be the caller's masculine buffer: in the masculine singular said
    // still points there.
    std::memmove(out, said, length);
    out[length] = 0;
}
