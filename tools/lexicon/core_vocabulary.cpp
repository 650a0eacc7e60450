// The lexicon core's vocabulary (see core_vocabulary.h).
//
// Index of this file:
// [SECTION] Reading the core file
// [SECTION] Concepts
// [SECTION] Words and their links
// [SECTION] Known word groups
#include "core_vocabulary.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "core/text_encoding.h"
#include "language/understanding/determined_nouns.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"

#include <set>

//-------------------------------------------------------------------------
// [SECTION] Reading the core file
//-------------------------------------------------------------------------

uint32_t CoreKey(const char* text)
{
    // One hash serves two lookups: the field names of the JSON entries and the texts of words in
    // the lexicon.
    return Crc32(text, -1, 0);
}

namespace {

std::string LineOf(const JSON_NODE* node)
{
    return "line " + std::to_string((node ? node->Line() : 0) + 1);
}

} // namespace

bool ReadCoreText(const JSON_NODE* node, std::string* text, std::string* error)
{
    // The order of the tests matters: the node is null when a field is absent, and value.text may
    // be read once the node is known to be a text.
    if (!node || !(node->flags & kJsonText) || !IsUtf8Text(node->value.text.chars)) {
        *error = "a text (UTF-8 that Windows-1252 can hold) is expected on " + LineOf(node);
        return false;
    }
    *text = Utf8ToAnsiScratch(node->value.text.chars);
    return true;
}

bool ReadCoreBits(const JSON_NODE* list, WORD_FLAGS_t* mask, std::string* error)
{
    // Bits are added to what the mask already holds, so the caller passes in a fresh one. An entry
    // is either a flag's label or its bit number. When the list fails halfway, the bits read
    // before the bad entry stay in the mask.
    JSON_CHILDREN bits = JSON_NODE::GetChildren(list);
    for (int32_t b = 0; b < bits.count; ++b) {
        const JSON_NODE* entry = bits.first + b;
        int32_t bit = -1;
        if (entry->flags & kJsonText)
            bit = WordFlagBitOfLabel(entry->value.text.chars);
        else if (entry->flags & kJsonInteger)
            bit = static_cast<int32_t>(entry->value.integer);
        // The -1 from above ends up here when the entry is neither a text nor an integer. Numbers
        // must lie in 0 to 63: 63 passes, 64 is refused. The message can quote a label, but shows
        // "?" for anything that is not a text.
        if (bit < 0 || bit > 63) {
            *error = "unknown bit " + std::string((entry->flags & kJsonText) ? entry->value.text.chars : "?") +
                     " on " + LineOf(entry);
            return false;
        }
        *mask = mask->Or(WordBit(bit));
    }
    return true;
}

bool ReadMaskedWords(const JSON_NODE* list, std::vector<CORE_MASKED_WORD>* words, std::string* error)
{
    // Words are appended as they are read, so after a failure the vector still holds those before
    // the bad entry.
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CORE_MASKED_WORD word;
        // Kept with the word because ApplyMaskedWords no longer has the JSON node when it reports
        // a problem. The 1 is added as in LineOf.
        word.line = entry->Line() + 1;
        const JSON_NODE* bits = JSON_NODE::FindChild(entry, CoreKey("bits"));
        if (!ReadCoreText(JSON_NODE::FindChild(entry, CoreKey("w")), &word.text, error) ||
            !ReadCoreBits(bits, &word.mask, error))
            return false;
        if (const JSON_NODE* beside = JSON_NODE::FindChild(entry, CoreKey("beside"))) {
            // The flag is checked as an integer node holding 0 or 1. An absent field leaves
            // word.beside as the struct sets it.
            if (!(beside->flags & kJsonInteger) || (beside->value.integer != 0 && beside->value.integer != 1)) {
                *error = "beside takes true or false on " + LineOf(beside);
                return false;
            }
            word.beside = beside->value.integer == 1;
        }
        if (const JSON_NODE* root = JSON_NODE::FindChild(entry, CoreKey("root"))) {
            if (!ReadCoreText(root, &word.root, error))
                return false;
            // The root must be a prefix of the word: "boulanger" is accepted for "boulangers", and
            // a root equal to the word passes as well. An empty root needs its own test, since it
            // is a prefix of everything and ApplyMaskedWords takes an empty root to mean that none
            // was given.
            if (word.root.empty() || word.text.compare(0, word.root.size(), word.root) != 0) {
                *error = "the root of the word " + word.text + " on " + LineOf(root) + " does not begin it";
                return false;
            }
        }
        // Reached when "bits" added nothing to the mask; ApplyMaskedWords gives this mask to the
        // form it makes, so a word without one is refused here.
        if (word.mask.IsEmpty()) {
            *error = "the word " + word.text + " on " + LineOf(entry) + " has no mask";
            return false;
        }
        words->push_back(word);
    }
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Concepts
//-------------------------------------------------------------------------

namespace {

// The concept the entry's key names; false (with the message) when the
// text is missing or the memory has no such concept.
bool NamedConcept(MEMORY* memory, const JSON_NODE* node, CONCEPT** found, std::string* error)
{
    // This looks a concept up and makes none, so a concept has to be in the memory before an entry
    // can name it. In the concepts list, a parent must therefore stand before its children.
    std::string name;
    if (!ReadCoreText(node, &name, error))
        return false;
    *found = memory->FindConceptByName(name.c_str());
    if (!*found)
        *error = "no concept named " + name + " (" + LineOf(node) + ")";
    return *found != nullptr;
}

// The class an action's role is a kind of: the named one, else the default.
bool RoleClass(MEMORY* memory, const JSON_NODE* entry, const char* key, const char* fallback, CONCEPT** cls,
               std::string* error)
{
    // The default is for an absent field alone. A field that names an unknown concept is an error
    // and does not fall back, so a misspelt class is reported.
    if (const JSON_NODE* named = JSON_NODE::FindChild(entry, CoreKey(key)))
        return NamedConcept(memory, named, cls, error);
    *cls = memory->FindConceptByName(fallback);
    if (!*cls)
        *error = std::string("no concept named ") + fallback + " for a role";
    return *cls != nullptr;
}

// <actor role, action, target role>, the relation that defines the action:
// its face is the action itself. The roles are named after the action
// ("eatAction": "eatActor", "eatTarget").
bool DefineAction(MEMORY* memory, CONCEPT* action, const std::string& name, const JSON_NODE* entry,
                  std::string* error)
{
    CONCEPT* actorClass = nullptr;
    CONCEPT* targetClass = nullptr;
    if (!RoleClass(memory, entry, "actor", "Actor", &actorClass, error) ||
        !RoleClass(memory, entry, "target", "Target", &targetClass, error))
        return false;
    // "Action" is cut off only at the very end of the name. In "eatAction" it starts at 3, and 3 +
    // 6 equals the length 9, so the base is "eat". In "Actionable" it starts at 0, and 6 is not
    // 10, so the whole name stays and the roles become "ActionableActor" and "ActionableTarget".
    const size_t suffix = name.rfind("Action");
    const std::string base = suffix != std::string::npos && suffix + 6 == name.size() ? name.substr(0, suffix) : name;
    CONCEPT* actor = memory->CreateConcept(actorClass, (base + "Actor").c_str(), 0, 1.0f);
    CONCEPT* target = memory->CreateConcept(targetClass, (base + "Target").c_str(), 0, 1.0f);
    // The action itself is the link between its two roles, and it must come back below as the
    // concept that stands for this relation. Getting any other concept back means that the
    // relation does not define the action, and counts as a failure.
    RELATION* definition = actor && target ? CONCEPT::CreateRelation(actor, action, target, nullptr, 1.0f, 0) : nullptr;
    if (!definition || GetOrCreateRelationConcept(definition, action) != action) {
        *error = "the defining relation of " + name + " cannot be made (" + LineOf(entry) + ")";
        return false;
    }
    return true;
}

// The meaning relations the entry's "means" names, from the word or group.
bool AddNamedMeanings(MEMORY* memory, CONCEPT* node, const JSON_NODE* entry, const std::string& what,
                      std::string* error)
{
    // The meanings are looked up and added one by one, so those before a failing name stay on the
    // node. The parameter "what" serves only to begin the error message.
    JSON_CHILDREN meanings = JSON_NODE::GetChildren(JSON_NODE::FindChild(entry, CoreKey("means")));
    for (int32_t m = 0; m < meanings.count; ++m) {
        CONCEPT* meaning = nullptr;
        if (!NamedConcept(memory, meanings.first + m, &meaning, error))
            return false;
        if (!AddMeaning(node, meaning, 0)) {
            *error = what + " on " + LineOf(entry) + " cannot take its meanings";
            return false;
        }
    }
    return true;
}

} // namespace

bool ApplyCoreConcepts(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    // Passed to CreateConcept for an entry with "instanceOf"; an entry with "parents" is made with
    // flags 0.
    constexpr uint32_t kInstance = 0x200;
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    // Entries are applied in file order and nothing is rolled back: when one fails, the concepts
    // made by the entries before it remain in the memory.
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        std::string name;
        if (!ReadCoreText(JSON_NODE::FindChild(entry, CoreKey("name")), &name, error))
            return false;
        std::vector<CONCEPT*> parents;
        uint32_t flags = 0;
        if (const JSON_NODE* cls = JSON_NODE::FindChild(entry, CoreKey("instanceOf"))) {
            // The slot is pushed first so that NamedConcept can write straight into it. Its
            // address is used for that one call, as a later push may move the vector's elements.
            parents.push_back(nullptr);
            if (!NamedConcept(memory, cls, &parents.back(), error))
                return false;
            flags = kInstance;
        } else {
            const JSON_NODE* list = JSON_NODE::FindChild(entry, CoreKey("parents"));
            // The field must be present, though its list may be empty. An empty list makes a
            // concept without a parent, so a concept at the top has to say so explicitly.
            if (!list) {
                *error = "the concept " + name + " on " + LineOf(entry) + " names no parents";
                return false;
            }
            JSON_CHILDREN names = JSON_NODE::GetChildren(list);
            for (int32_t p = 0; p < names.count; ++p) {
                parents.push_back(nullptr);
                if (!NamedConcept(memory, names.first + p, &parents.back(), error))
                    return false;
            }
        }
        // An entry may name a concept the memory already has. That one is reused and gains the
        // parents it lacks; the flags count only when the concept is made here.
        CONCEPT* node = memory->FindConceptByName(name.c_str());
        if (!node)
            node = memory->CreateConcept(parents.empty() ? nullptr : parents[0], name.c_str(), flags, 1.0f);
        if (!node) {
            *error = "the concept " + name + " on " + LineOf(entry) + " cannot be made";
            return false;
        }
        // Covers the parents after the first, and all of them for a concept that was already
        // there. The IsA test keeps a parent from being added twice, such as the first one, which
        // CreateConcept was given.
        for (CONCEPT* parent : parents)
            if (!CONCEPT::IsA(node, parent) && !CONCEPT::AddParent(node, parent, 1.0f)) {
                *error = "the concept " + name + " on " + LineOf(entry) + " cannot take its parents";
                return false;
            }
        // Either field is enough to make the concept an action, and RoleClass supplies the default
        // for the other. An action that wants both defaults must still name one of them, otherwise
        // no defining relation is made.
        if ((JSON_NODE::FindChild(entry, CoreKey("actor")) || JSON_NODE::FindChild(entry, CoreKey("target"))) &&
            !DefineAction(memory, node, name, entry, error))
            return false;
    }
    return true;
}

bool NamedConceptOrWord(MEMORY* memory, const JSON_NODE* node, CONCEPT** found, std::string* error)
{
    // An object such as {"w": "boulanger"} names a word of the lexicon, and anything else names a
    // concept. A missing node takes the concept path too, where ReadCoreText reports it.
    if (!node || !(node->flags & kJsonObject))
        return NamedConcept(memory, node, found, error);
    std::string text;
    if (!ReadCoreText(JSON_NODE::FindChild(node, CoreKey("w")), &text, error))
        return false;
    // The key is made from the converted text, where "é" is the single byte E9 and not the two
    // bytes it has in UTF-8. The word must already be in the lexicon, so a word that the core file
    // itself adds has to be applied first.
    ASSOCIATION* form = LEXICON::FindFormByText(memory, CoreKey(text.c_str()));
    *found = form ? AsConcept(form) : nullptr;
    if (!*found)
        *error = "the word " + text + " on " + LineOf(node) + " has no word concept in the lexicon";
    return *found != nullptr;
}

bool ApplyCoreRelations(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CONCEPT* ends[3] = {};
        // The keys stand in the order of CreateRelation's first three arguments, so ends[1] is the
        // link, which the "face" step below relies on.
        const char* const keys[3] = {"s", "l", "t"};
        for (int32_t k = 0; k < 3; ++k) {
            const JSON_NODE* named = JSON_NODE::FindChild(entry, CoreKey(keys[k]));
            // Tested here, ahead of NamedConceptOrWord, so that the message can say which end is
            // missing and give the line of the entry.
            if (!named) {
                *error = std::string("the relation on ") + LineOf(entry) + " names no " + keys[k];
                return false;
            }
            if (!NamedConceptOrWord(memory, named, &ends[k], error))
                return false;
        }
        // "p": the fourth end, when the relation has one.
        CONCEPT* fourth = nullptr;
        if (const JSON_NODE* named = JSON_NODE::FindChild(entry, CoreKey("p")))
            if (!NamedConceptOrWord(memory, named, &fourth, error))
                return false;
        float truth = 1.0f;
        // Without this field the relation is made with truth 1. Whole numbers and fractions are
        // both accepted.
        if (const JSON_NODE* given = JSON_NODE::FindChild(entry, CoreKey("truth"))) {
            if (!(given->flags & (kJsonInteger | kJsonDouble))) {
                *error = "truth takes a number on " + LineOf(given);
                return false;
            }
            truth = static_cast<float>(JSON_NODE::GetNumber(given, false));
        }
        // As written: the link's action model adds no parent to the ends.
        RELATION* made = CONCEPT::CreateRelation(ends[0], ends[1], ends[2], fourth, truth, 0x80);
        // A refused relation must stop the entry here, because the "face" step works on the
        // relation just made.
        if (!made) {
            *error = "the relation on " + LineOf(entry) + " cannot be made";
            return false;
        }
        // "face: true": the link concept stands for the relation (a model
        // relation that other relations name by its link).
        if (const JSON_NODE* face = JSON_NODE::FindChild(entry, CoreKey("face"))) {
            if (!(face->flags & kJsonInteger) || (face->value.integer != 0 && face->value.integer != 1)) {
                *error = "face takes true or false on " + LineOf(face);
                return false;
            }
            // "face: false" acts like an absent field: the test of the value comes first, so
            // GetOrCreateRelationConcept is not called and makes nothing. For true, it must return
            // the link itself; another concept means that the link does not stand for this
            // relation.
            if (face->value.integer == 1 && GetOrCreateRelationConcept(made, ends[1]) != ends[1]) {
                *error = "the link of the relation on " + LineOf(entry) + " cannot stand for it";
                return false;
            }
        }
    }
    return true;
}

bool ApplyCoreActuators(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        CONCEPT* action = nullptr;
        std::string callback;
        // Both fields are read before an actuator is made, so an unknown action or a missing
        // callback text leaves no actuator behind.
        if (!NamedConcept(memory, JSON_NODE::FindChild(entry, CoreKey("action")), &action, error) ||
            !ReadCoreText(JSON_NODE::FindChild(entry, CoreKey("callback")), &callback, error))
            return false;
        ACTUATOR* actuator = ACTUATOR::Create(memory);
        if (!actuator) {
            *error = "no actuator can be made for the entry on " + LineOf(entry);
            return false;
        }
        INTERFACEABLE::Attach(action, actuator, 1);
        // Binding comes after attaching, so when the name cannot be bound the action already has
        // its actuator. The false result ends the whole list, and the entries after this one are
        // not applied.
        if (!ACTUATOR::Bind(actuator, callback.c_str())) {
            *error = "the program exports no actuator callback named " + callback + " (" + LineOf(entry) + ")";
            return false;
        }
    }
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Words and their links
//-------------------------------------------------------------------------

bool ApplyMaskedWords(MEMORY* memory, const std::vector<CORE_MASKED_WORD>& words, std::string* error)
{
    // Holds the texts seen in this list, not those of the lexicon. The check comes before "beside"
    // is looked at, so a second entry for a word is refused even when it would merely add flags.
    std::set<std::string> given;
    for (const CORE_MASKED_WORD& word : words) {
        const std::string where = "the word " + word.text + " (line " + std::to_string(word.line) + ")";
        if (!given.insert(word.text).second) {
            *error = where + " is given twice";
            return false;
        }
        // With "beside", a word the lexicon already holds keeps its form and gains the new bits
        // next to its old ones. The texts are compared because another word could share the same
        // CRC key. When no such form is held, the word goes on to be made like any other.
        if (ASSOCIATION* held = word.beside ? LEXICON::FindFormByText(memory, CoreKey(word.text.c_str())) : nullptr;
            held && word.text == held->szText) {
            held->Type = held->Type.Or(word.mask);
            continue;
        }
        // A word given without a root is its own root.
        const std::string& rootText = word.root.empty() ? word.text : word.root;
        // A root already in the lexicon is shared and keeps its own flags. The word's mask goes to
        // the root only when the root is made here.
        auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, CoreKey(rootText.c_str()), WORD_SNIPPET::kRoot));
        if (!root)
            root = WORD_ROOT::CreateNew(memory, rootText.c_str(), word.mask);
        // Stays empty for a word that is its own root, and CreateForm then gets an empty infix.
        // The extra byte is for the terminating zero.
        char infix[ASSOCIATION::kInfixMax + 1] = "";
        if (root && !word.root.empty())
            LEXICON::ExtractInfix(word.text.c_str(), nullptr, root, nullptr, infix, static_cast<int32_t>(sizeof infix));
        const WORD_KEY key(word.text.c_str());
        if (!root || !LEXICON::CreateForm(&key, nullptr, root, infix, nullptr, word.mask, 0)) {
            *error = "the form of " + where + " cannot be made";
            return false;
        }
    }
    return true;
}

bool ApplyWordLinks(MEMORY* memory, const JSON_NODE* list, const char* textKey, std::string* error)
{
    // The caller chooses through textKey which field holds the word, so the same code can serve
    // lists that name it differently.
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        std::string text;
        if (!ReadCoreText(JSON_NODE::FindChild(entry, CoreKey(textKey)), &text, error))
            return false;
        ASSOCIATION* form = LEXICON::FindFormByText(memory, CoreKey(text.c_str()));
        CONCEPT* word = form ? AsConcept(form) : nullptr;
        // A form without a word concept is refused like an unknown word, since the kinds and
        // meanings below are attached to the concept and not to the form.
        if (!word) {
            *error = "the word " + text + " on " + LineOf(entry) + " has no word concept in the lexicon";
            return false;
        }
        // The text names a verb's form ("boulanger") beside the noun the
        // entry means: the noun's form, which understanding reads after a
        // determiner, means it too.
        ASSOCIATION* noun = TAL::NounFormBesideVerb(memory, form);
        CONCEPT* nounWord = noun ? AsConcept(noun) : nullptr;
        // The word is known to be non-null here, while the noun's concept is often absent and is
        // skipped. For "boulanger" with a noun beside the verb, both concepts get the same kinds
        // and the same meanings.
        for (CONCEPT* meant : {word, nounWord}) {
            if (!meant)
                continue;
            JSON_CHILDREN kinds = JSON_NODE::GetChildren(JSON_NODE::FindChild(entry, CoreKey("kindOf")));
            for (int32_t k = 0; k < kinds.count; ++k) {
                CONCEPT* parent = nullptr;
                if (!NamedConcept(memory, kinds.first + k, &parent, error))
                    return false;
                // The kinds a word already has are left as they are, so an entry may repeat one
                // from the base memory.
                if (!CONCEPT::IsA(meant, parent))
                    CONCEPT::AddParent(meant, parent, 1.0f);
            }
            if (!AddNamedMeanings(memory, meant, entry, "the word " + text, error))
                return false;
        }
    }
    return true;
}

//-------------------------------------------------------------------------
// [SECTION] Known word groups
//-------------------------------------------------------------------------

bool ApplyKnownWordGroups(MEMORY* memory, const JSON_NODE* list, std::string* error)
{
    // Looked up once for all groups, and required only when there are entries: an empty list
    // succeeds on a base that lacks the concept.
    CONCEPT* wordGroup = memory->FindConceptByName("wordGroup");
    JSON_CHILDREN entries = JSON_NODE::GetChildren(list);
    if (entries.count > 0 && !wordGroup) {
        *error = "the base dump has no concept named wordGroup for the known word groups";
        return false;
    }
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        JSON_CHILDREN texts = JSON_NODE::GetChildren(JSON_NODE::FindChild(entry, CoreKey("words")));
        std::vector<CONCEPT*> words;
        // The default name joins the words as the file writes them: "chez", "le", "boulanger" give
        // "WG:chez+le+boulanger".
        std::string name = "WG:";
        const ASSOCIATION* before = nullptr;
        for (int32_t w = 0; w < texts.count; ++w) {
            std::string text;
            if (!ReadCoreText(texts.first + w, &text, error))
                return false;
            ASSOCIATION* form = LEXICON::FindFormByText(memory, CoreKey(text.c_str()));
            // After a determiner the noun's form, as understanding reads it
            // ("chez le boulanger").
            ASSOCIATION* noun =
                before && before->Type.Shares(bArticle) ? TAL::NounFormBesideVerb(memory, form) : nullptr;
            // Set before the noun may replace the form, so the next word's article test sees the
            // form found by this word's text. In "chez le boulanger", the first word has nothing
            // before it, "le" follows "chez", and "boulanger" follows "le": if that form carries
            // bArticle, the noun's form is sought.
            before = form;
            if (noun)
                form = noun;
            // A null is pushed for a word the lexicon lacks, or whose form has no concept, and the
            // next test refuses the group. The vector thus never reaches AddGroupElement with a
            // gap in it.
            words.push_back(form ? AsConcept(form) : nullptr);
            if (!words.back()) {
                *error = "the group on " + LineOf(entry) + " names " + text + ", which the lexicon lacks";
                return false;
            }
            name += (w ? "+" : "") + text;
        }
        // Counted after the words are resolved, so an unknown word is reported ahead of a group
        // that is too short. The loop that fills the group relies on this test, as shown there.
        if (words.size() < 2) {
            *error = "the group on " + LineOf(entry) + " has fewer than two words";
            return false;
        }
        // "name": the group's own name in place of the one its words make.
        if (const JSON_NODE* named = JSON_NODE::FindChild(entry, CoreKey("name")))
            if (!ReadCoreText(named, &name, error))
                return false;
        CONCEPT* group = memory->CreateConcept(wordGroup, name.c_str(), 0, 1.0f);
        CONCEPT* previous = nullptr;
        // Each word is handed over with the one before it, and the first with null, which passes
        // on the order of the words. The test for a null group sits inside the loop; as there are
        // at least two words here, a failed CreateConcept is caught before the meanings are added.
        for (CONCEPT* word : words) {
            if (!group || !AddGroupElement(group, word, nullptr, previous, 0)) {
                *error = "the group " + name + " cannot be made";
                return false;
            }
            previous = word;
        }
        // The meanings belong to the group as a whole; the concepts of its words get nothing from
        // this entry.
        if (!AddNamedMeanings(memory, group, entry, "the group " + name, error))
            return false;
    }
    return true;
}
