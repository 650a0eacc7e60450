// The French verbs of verbiste (see verbiste.h).
//
// Index of this file:
// [SECTION] Slots
// [SECTION] Reading the files
//
// The files are read with a small scanner of their tags, not a general XML
// reader: they are the package's own, one element per line or per run.
#include "verbiste.h"

#include "package_file.h"

#include "core/crc32.h"
#include "core/file_buffer.h"
#include "core/text_encoding.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Slots
//-------------------------------------------------------------------------

namespace {

// Where each tense's slots begin.
enum : int32_t {
    // Each of the first five tenses takes six slots, so slot / 6 is the tense and slot % 6 the
    // person: slot 20 is conditional (3), third person singular (2). The imperative has three
    // slots (30 to 32) and each participle one, which adds up to kVerbSlotCount. The tables below
    // are indexed by this order and must change with it.
    kPresent = 0,
    kImperfect = 6,
    kFuture = 12,
    kConditional = 18,
    kSubjunctive = 24,
    kImperative = 30,
    kPresentParticiple = 33,
    kPastParticiple = 34,
};

// ReadTemplates numbers persons by counting p elements, so these must stand in the order the file
// lists them.
const WORD_FLAGS_t kSixPersons[6] = {bPers1, bPers2, bPers3, bPers1P, bPers2P, bPers3P};
const WORD_FLAGS_t kImperativePersons[3] = {bPers2, bPers1P, bPers2P};

} // namespace

WORD_FLAGS_t VerbSlotMask(int32_t slot)
{
    if (slot < 0 || slot >= kVerbSlotCount)
        return {};
    // The participles are tested before the imperative because their slots lie above kImperative;
    // slot 33 would otherwise index kImperativePersons at 3, past its end.
    if (slot == kPresentParticiple)
        return bPresentPart;
    if (slot == kPastParticiple)
        return bPastPart;
    if (slot >= kImperative)
        return bPresentImp.Or(kImperativePersons[slot - kImperative]);
    // Only slots 0 to 29 get here, so slot / 6 stays within the five tenses.
    static const WORD_FLAGS_t kTenses[5] = {bPresentInd, bPastContInd, bFutureInd, bPresentCond, bPresentSub};
    return kTenses[slot / 6].Or(kSixPersons[slot % 6]);
}

std::string VerbSlotName(int32_t slot)
{
    static const char* const kTenseNames[5] = {"present", "imperfect", "future", "conditional", "subjunctive"};
    static const char* const kPersonNames[6] = {"1s", "2s", "3s", "1p", "2p", "3p"};
    static const char* const kImperativeNames[3] = {"2s", "1p", "2p"};
    if (slot == kPresentParticiple)
        return "present participle";
    if (slot == kPastParticiple)
        return "past participle";
    if (slot >= kImperative && slot < kPresentParticiple)
        return std::string("imperative ") + kImperativeNames[slot - kImperative];
    if (slot >= 0 && slot < kImperative)
        return std::string(kTenseNames[slot / 6]) + " " + kPersonNames[slot % 6];
    // Negative slots and those from 35 up end here, so a bad slot still gives a printable name.
    return "?";
}

//-------------------------------------------------------------------------
// [SECTION] Reading the files
//-------------------------------------------------------------------------

namespace {

// The next tag from position at: its name (with a leading '/' for a closing
// tag) and the text up to the following tag; false at the end.
bool NextTag(const std::string& text, size_t* at, std::string* name, std::string* attributes, std::string* content)
{
    const size_t open = text.find('<', *at);
    if (open == std::string::npos)
        return false;
    const size_t close = text.find('>', open);
    if (close == std::string::npos)
        return false;
    std::string inside = text.substr(open + 1, close - open - 1);
    const size_t space = inside.find_first_of(" \t\r\n");
    *name = inside.substr(0, space);
    *attributes = space == std::string::npos ? std::string() : inside.substr(space);
    // For "<i>er</i>" the tag closes at 2 and the next opens at 5, so the content is the 5 - 2 - 1
    // = 2 characters "er". After the last tag it runs to the end of the text. It is raw: spaces
    // are kept and entities are not decoded.
    const size_t next = text.find('<', close);
    *content = text.substr(close + 1, (next == std::string::npos ? text.size() : next) - close - 1);
    *at = close + 1;
    return true;
}

// Gives the same empty string for a missing attribute, an unclosed value and an empty one. Only
// values in double quotes are found.
std::string Attribute(const std::string& attributes, const char* key)
{
    const std::string pattern = std::string(key) + "=\"";
    const size_t from = attributes.find(pattern);
    if (from == std::string::npos)
        return {};
    const size_t start = from + pattern.size();
    const size_t end = attributes.find('"', start);
    return end == std::string::npos ? std::string() : attributes.substr(start, end - start);
}

// The first slot of a tense element inside its mood; -1 for the tenses
// that are not kept.
int32_t TenseBase(const std::string& mood, const std::string& tense)
{
    // The mood is needed because "present" alone names a tense of the indicative, the conditional
    // and the subjunctive.
    if (mood == "indicative") {
        if (tense == "present")
            return kPresent;
        if (tense == "imperfect")
            return kImperfect;
        if (tense == "future")
            return kFuture;
    } else if (mood == "conditional" && tense == "present") {
        return kConditional;
    } else if (mood == "subjunctive" && tense == "present") {
        return kSubjunctive;
    } else if (mood == "imperative" && tense == "imperative-present") {
        return kImperative;
    } else if (mood == "participle") {
        if (tense == "present-participle")
            return kPresentParticiple;
        if (tense == "past-participle")
            return kPastParticiple;
    }
    return -1;
}

// Runs as a small state machine: a mood tag sets the mood, a tense tag sets the base slot and
// restarts the persons, each p advances the person, and each i stores an ending at base + person -
// 1. The second p of the imperative thus fills slot 30 + 2 - 1 = 31.
bool ReadTemplates(const std::string& text, std::vector<VERBISTE_TEMPLATE>* templates)
{
    size_t at = 0;
    std::string name, attributes, content;
    std::string mood;
    int32_t base = -1;
    int32_t person = 0;
    // Points into the vector, which may move its elements when it grows, so it is taken afresh
    // after each emplace_back.
    VERBISTE_TEMPLATE* current = nullptr;
    while (NextTag(text, &at, &name, &attributes, &content)) {
        if (name == "template") {
            templates->emplace_back();
            current = &templates->back();
            current->name = Attribute(attributes, "name");
            const size_t colon = current->name.find(':');
            // "aim:er" gives "er". Without a colon the termination is empty and Forms adds the
            // endings to the whole infinitive.
            current->termination = colon == std::string::npos ? std::string() : current->name.substr(colon + 1);
        } else if (!current) {
            continue;
        } else if (name == "indicative" || name == "conditional" || name == "subjunctive" || name == "imperative" ||
                   name == "participle" || name == "infinitive") {
            mood = name;
        } else if (name == "p") {
            // Counted even when the p holds no i, so a missing person leaves its slot empty
            // without shifting the later ones. Several i in one p are variants and share the slot.
            ++person;
        } else if (name == "i") {
            // Only the past participle's first entry (masculine singular) is kept.
            const int32_t slot = base < 0 ? -1 : base + person - 1;
            // The past participle has the last slot, so its further persons would run past the end
            // of the endings.
            const bool kept = base == kPastParticiple ? person == 1 : slot >= 0 && slot < kVerbSlotCount;
            if (kept && slot >= 0)
                current->endings[slot].push_back(content);
        } else if (name[0] != '/') {
            // Any opening tag not matched above counts as a tense. For one that is not kept the
            // base becomes -1, which drops its endings.
            base = TenseBase(mood, name);
            person = 0;
        } else if (name == "/template") {
            current = nullptr;
        }
    }
    return !templates->empty();
}

// The templates must already be read, since each verb's template name is turned into its index
// here.
bool ReadVerbs(const std::string& text, const std::vector<VERBISTE_TEMPLATE>& templates,
               std::vector<VERBISTE_VERB>* verbs)
{
    size_t at = 0;
    std::string name, attributes, content;
    VERBISTE_VERB verb;
    while (NextTag(text, &at, &name, &attributes, &content)) {
        if (name == "v") {
            // Starts from a blank verb, so that a missing template or infinitive is not inherited
            // from the verb before.
            verb = VERBISTE_VERB{};
        } else if (name == "i") {
            // In this file i holds the infinitive, not an ending as in the templates' file.
            verb.infinitive = content;
        } else if (name == "t") {
            // An unknown name leaves the index at -1, and the verb is then dropped at its closing
            // tag.
            for (size_t t = 0; t < templates.size(); ++t)
                if (templates[t].name == content)
                    verb.templateIndex = static_cast<int32_t>(t);
        } else if (name == "/v" && verb.templateIndex >= 0 && !verb.infinitive.empty()) {
            verbs->push_back(verb);
        }
    }
    return !verbs->empty();
}

} // namespace

bool VERBISTE::Read(const std::string& folder, std::string* error)
{
    std::string conjugation, list;
    const std::string conjugationPath = folder + "/conjugation-fr.xml";
    const std::string verbsPath = folder + "/verbs-fr.xml";
    if (!ReadPackageFile(conjugationPath, &conjugation, &conjugationCrc) || !ReadPackageFile(verbsPath, &list, &verbsCrc)) {
        *error = "cannot read " + conjugationPath + " and " + verbsPath +
                 ": the French verbs come from the Debian package verbiste (scripts/install-deps.sh installs it)";
        return false;
    }
    // Both readers append, so a second Read must start from empty lists. They are cleared only
    // once both files are in memory.
    templates.clear();
    verbs.clear();
    if (!ReadTemplates(conjugation, &templates) || !ReadVerbs(list, templates, &verbs)) {
        *error = "no verb or no template in " + folder + " (verbiste's files)";
        return false;
    }
    return true;
}

std::string VERBISTE::Ansi(const std::string& utf8)
{
    // Text that is not valid UTF-8 gives an empty string, which Forms treats as no form.
    if (!IsUtf8Text(utf8.c_str()))
        return {};
    return Utf8ToAnsiScratch(utf8.c_str());
}

std::vector<std::string> VERBISTE::Forms(const VERBISTE_VERB& verb, int32_t slot) const
{
    std::vector<std::string> forms;
    if (verb.templateIndex < 0 || slot < 0 || slot >= kVerbSlotCount)
        return forms;
    // The index has no upper check here: the verb must come from this object's own list, as
    // ReadVerbs numbered it.
    const VERBISTE_TEMPLATE& t = templates[static_cast<size_t>(verb.templateIndex)];
    // Only the termination's length is used, in bytes. "aimer" with "er" is cut at 5 - 2 = 3, so
    // the ending "ons" gives "aimons". An infinitive shorter than the termination leaves an empty
    // radical.
    const size_t cut = verb.infinitive.size() >= t.termination.size() ? verb.infinitive.size() - t.termination.size() : 0;
    const std::string radical = verb.infinitive.substr(0, cut);
    for (const std::string& ending : t.endings[slot]) {
        // Radical and ending are joined while both are UTF-8 and converted once; an empty ending
        // is valid and gives the radical itself.
        const std::string form = Ansi(radical + ending);
        if (!form.empty())
            forms.push_back(form);
    }
    return forms;
}
