// Tests of the core vocabulary in the generated base dump, read against the
// core file itself: every word given with its own mask analyses to that
// mask, every word's meanings and classes and every concept's parents are
// in the dump, actions carry their defining relations, question words,
// linking words and auxiliaries are placed where the recogniser and the
// generator look for them, the known word groups hold their words in
// order, and every word with its own mask is reached from typed text.
#include "lexicon_fixture.h"

#include "core/json_reader.h"
#include "core_vocabulary.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_concepts.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The memory as the program starts it from the generated base dump (its
// levels and inheritance computed), made once, and the core file, parsed once.
struct STARTED_MEMORY {
    static void LoadBaseDump(MEMORY* memory) { MemoryLoadFrom(memory, BaseDumpFile()); }
    static MEMORY_OPTIONS_t Options()
    {
        MEMORY_OPTIONS_t options;
        // No update thread, no concept passes, blocked, offline, no
        // queueing, no audio, no viewer link.
        MakeMemoryOptions(&options, 0x7F);
        return options;
    }
    struct LOADER {
        void (*saved)(MEMORY*) = GetMemoryServices().load;
        LOADER() { GetMemoryServices().load = LoadBaseDump; }
        ~LOADER() { GetMemoryServices().load = saved; }
    };
    LOADER loader;
    MEMORY memory{"Lexicon", Options()};
    MEMORY_LOCK lock{&memory};
};

class CoreVocabulary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        base = new STARTED_MEMORY;
        baseLoaded = (base->memory.internalFlags & kMemoryReady) != 0;
        coreText = new std::string(ReadFileText(BREVANTA_SOURCE_DIR "/data/language/lexicon_core.hjson"));
        core = new JSON_DOC(coreText->data(), coreText->size());
        core->Parse();
    }
    static void TearDownTestSuite()
    {
        delete core;
        delete coreText;
        delete base;
    }
    void SetUp() override
    {
        ASSERT_TRUE(baseLoaded) << BaseDumpFile();
        ASSERT_EQ(core->result, 1) << "the core file parses";
    }
    static MEMORY* Memory() { return &base->memory; }
    static const JSON_NODE* Section(const char* key) { return JSON_NODE::FindChild(&core->root, CoreKey(key)); }
    // The texts (Windows-1252) of a list of the core file.
    static std::vector<std::string> Texts(const JSON_NODE* list)
    {
        std::vector<std::string> texts;
        JSON_CHILDREN items = JSON_NODE::GetChildren(list);
        std::string text, error;
        for (int32_t i = 0; i < items.count; ++i)
            texts.push_back(ReadCoreText(items.first + i, &text, &error) ? text : "?" + error);
        return texts;
    }
    static std::string Text(const JSON_NODE* entry, const char* key)
    {
        std::string text, error;
        return ReadCoreText(JSON_NODE::FindChild(entry, CoreKey(key)), &text, &error) ? text : "";
    }
    // The word concept of the stored form of the text.
    static CONCEPT* Word(const std::string& text)
    {
        ASSOCIATION* form = LEXICON::FindFormByText(Memory(), CoreKey(text.c_str()));
        return form ? AsConcept(form) : nullptr;
    }
    static CONCEPT* Named(const std::string& name) { return Memory()->FindConceptByName(name.c_str()); }
    static bool Means(CONCEPT* word, CONCEPT* meaning)
    {
        MEANING_PAIR pair;
        return word && meaning && FindMeaning(&pair, word, meaning)->entry->relation;
    }

    // A group's elements in order (at most 8: a damaged chain ends there).
    static std::vector<CONCEPT*> Elements(CONCEPT* group)
    {
        std::vector<CONCEPT*> elements;
        RELATION_PAIR pair;
        RITER it(group, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        while (NextGroupElement(group, &pair, nullptr, &it, 0)->element && elements.size() < 8)
            elements.push_back(pair.element);
        return elements;
    }

    static STARTED_MEMORY* base;
    static bool baseLoaded;
    static std::string* coreText;
    static JSON_DOC* core;
};

STARTED_MEMORY* CoreVocabulary::base = nullptr;
bool CoreVocabulary::baseLoaded = false;
std::string* CoreVocabulary::coreText = nullptr;
JSON_DOC* CoreVocabulary::core = nullptr;

} // namespace

TEST_F(CoreVocabulary, EveryWordWithItsOwnMaskAnalysesToThatMask)
{
    // Function words and names, through the word analysis of the dump's
    // lexicon: the stored form is found, with exactly the file's mask (a
    // homograph's, with the file's mask among its bits).
    std::vector<CORE_MASKED_WORD> words;
    std::string error;
    ASSERT_TRUE(ReadMaskedWords(Section("functionWords"), &words, &error)) << error;
    ASSERT_TRUE(ReadMaskedWords(Section("names"), &words, &error)) << error;
    ASSERT_GE(words.size(), 60u) << "the core's function words and names";
    for (const CORE_MASKED_WORD& word : words) {
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, Memory(), word.text.c_str(),
                                                     WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm);
        ASSERT_NE(form, nullptr) << word.text << " (line " << word.line << ")";
        EXPECT_STREQ(form->szText, word.text.c_str()) << word.text;
        // A homograph's form carries the other word's readings too.
        EXPECT_EQ(word.beside ? form->Type.And(word.mask).Bits() : form->Type.Bits(), word.mask.Bits())
            << word.text << " (line " << word.line << "): " << WORD_FLAGS_t::ToText(form->Type, 0) << " instead of "
            << WORD_FLAGS_t::ToText(word.mask, 0);
    }
}

TEST_F(CoreVocabulary, EveryWordHasTheMeaningsAndClassesTheFileGives)
{
    int32_t links = 0;
    for (const auto& [section, key] : {std::pair{"functionWords", "w"}, {"names", "w"}, {"words", "w"}, {"verbs", "v"}}) {
        JSON_CHILDREN entries = JSON_NODE::GetChildren(Section(section));
        ASSERT_GT(entries.count, 0) << section;
        for (int32_t e = 0; e < entries.count; ++e) {
            const JSON_NODE* entry = entries.first + e;
            const std::string text = Text(entry, key);
            CONCEPT* word = Word(text);
            ASSERT_NE(word, nullptr) << section << ": " << text;
            for (const std::string& name : Texts(JSON_NODE::FindChild(entry, CoreKey("means")))) {
                EXPECT_TRUE(Means(word, Named(name))) << text << " means " << name;
                ++links;
            }
            for (const std::string& name : Texts(JSON_NODE::FindChild(entry, CoreKey("kindOf")))) {
                ASSERT_NE(Named(name), nullptr) << name;
                EXPECT_TRUE(CONCEPT::IsA(word, Named(name))) << text << " is a kind of " << name;
                ++links;
            }
        }
    }
    EXPECT_GE(links, 200);
}

TEST_F(CoreVocabulary, EveryConceptHasItsParentsAndEveryActionItsDefinition)
{
    JSON_CHILDREN entries = JSON_NODE::GetChildren(Section("concepts"));
    ASSERT_GE(entries.count, 100);
    for (int32_t e = 0; e < entries.count; ++e) {
        const JSON_NODE* entry = entries.first + e;
        const std::string name = Text(entry, "name");
        CONCEPT* node = Named(name);
        ASSERT_NE(node, nullptr) << name;
        // A name shared with a word's text would find the word's cluster.
        EXPECT_EQ(ASSOCIATION::GetInterface(node), nullptr) << name << " names a word form";
        if (const std::string cls = Text(entry, "instanceOf"); !cls.empty()) {
            EXPECT_TRUE(CONCEPT::IsA(node, Named(cls))) << name << " is a " << cls;
            EXPECT_EQ(CONCEPT::GetMainParent(node).parent, Named(cls)) << name;
            continue;
        }
        const std::vector<std::string> parents = Texts(JSON_NODE::FindChild(entry, CoreKey("parents")));
        for (const std::string& parent : parents)
            EXPECT_TRUE(CONCEPT::IsA(node, Named(parent))) << name << " is a kind of " << parent;
        if (!parents.empty()) {
            EXPECT_EQ(CONCEPT::GetMainParent(node).parent, Named(parents[0])) << name << ": the first parent is the main one";
        }
        const std::string actor = Text(entry, "actor");
        const std::string target = Text(entry, "target");
        if (actor.empty() && target.empty())
            continue;
        EXPECT_TRUE(node->conceptFlags & kConceptAction) << name << " is an action";
        RELATION* definition = CONCEPT::GetDefiningRelation(node);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_EQ(CONCEPT::Cast(definition->data.L), node) << name << " is its definition's link";
        CONCEPT* subject = CONCEPT::Cast(definition->data.S);
        CONCEPT* object = CONCEPT::Cast(definition->data.T);
        ASSERT_NE(subject, nullptr) << name;
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(CONCEPT::IsA(subject, Named(actor.empty() ? "Actor" : actor))) << name << "'s actor";
        EXPECT_TRUE(CONCEPT::IsA(object, Named(target.empty() ? "Target" : target))) << name << "'s target";
    }
}

TEST_F(CoreVocabulary, VerbsMeanActionsAndTheAuxiliariesComeFirstUnderTheirKinds)
{
    JSON_CHILDREN verbs = JSON_NODE::GetChildren(Section("verbs"));
    ASSERT_GE(verbs.count, 40);
    for (int32_t v = 0; v < verbs.count; ++v) {
        const std::string text = Text(verbs.first + v, "v");
        CONCEPT* word = Word(text);
        ASSERT_NE(word, nullptr) << text;
        EXPECT_TRUE(ASSOCIATION::GetInterface(word)->Type.Shares(bInfinitive)) << text << " is an infinitive";
        CONCEPT* meaning = GetBestMeaning(word);
        ASSERT_NE(meaning, nullptr) << text;
        EXPECT_TRUE(meaning->conceptFlags & kConceptAction) << text << " means " << INTERFACEABLE::GetName(meaning);
    }
    CONCEPT* auxilary = Named("auxilary");
    ASSERT_NE(auxilary, nullptr);
    struct {
        const char* verb;
        const char* kind;
    } auxiliaries[] = {{"\xEAtre", "auxilaryB"}, {"avoir", "auxilaryA"}};
    for (const auto& c : auxiliaries) {
        CONCEPT* kind = Named(c.kind);
        ASSERT_NE(kind, nullptr) << c.kind;
        EXPECT_TRUE(CONCEPT::IsA(kind, auxilary)) << c.kind;
        RITER children(kind, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        EXPECT_EQ(CONCEPT::NextChildConcept(kind, &children), Word(c.verb)) << c.verb << " is the first child of " << c.kind;
    }
}

TEST_F(CoreVocabulary, QuestionWordsMeanPlaceholdersUnderTheKindAsked)
{
    // The placeholder carries the question flag (from whWord) and its main
    // parent is what an answer must be; linking words are links, never
    // preconditions.
    struct {
        const char* word;
        const char* asked;
        const char* kind;
    } questions[] = {
        {"qui", "person", "whPerson"},     {"que", "thing", "whObject"},      {"quoi", "thing", "whObject"},
        {"o\xF9", "Place", "whPlace"},     {"quand", "time", "whTime"},
        {"comment", "manner", "whWay"},    {"pourquoi", "Result", "whGoal"},  {"combien", "numberResult", "whNumber"},
    };
    CONCEPT* whWord = Named("whWord");
    ASSERT_NE(whWord, nullptr);
    for (const auto& c : questions) {
        CONCEPT* word = Word(c.word);
        ASSERT_NE(word, nullptr) << c.word;
        EXPECT_TRUE(Means(word, whWord)) << c.word << " is marked as a question word";
        CONCEPT* placeholder = nullptr;
        MEANING_PAIR pair;
        for (RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]); NextMeaning(word, &pair, &it)->entry->relation;)
            if (pair.element != whWord && CONCEPT::IsA(pair.element, Named(c.kind)))
                placeholder = pair.element;
        ASSERT_NE(placeholder, nullptr) << c.word << " means a kind of " << c.kind;
        EXPECT_TRUE(placeholder->conceptFlags & 0x1) << c.word << ": question flag";
        EXPECT_EQ(CONCEPT::GetMainParent(placeholder).parent, Named(c.asked)) << c.word;
    }
    CONCEPT* link = Named("linkAction");
    CONCEPT* precondition = Named("precondAction");
    for (const char* text : {"et", "mais", "puis", "donc", "ou"}) {
        CONCEPT* word = Word(text);
        ASSERT_NE(word, nullptr) << text;
        CONCEPT* meaning = GetBestMeaning(word);
        ASSERT_NE(meaning, nullptr) << text;
        bool linking = false;
        MEANING_PAIR pair;
        for (RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]); NextMeaning(word, &pair, &it)->entry->relation;) {
            linking = linking || CONCEPT::IsA(pair.element, link);
            EXPECT_FALSE(CONCEPT::IsA(pair.element, precondition)) << text;
        }
        EXPECT_TRUE(linking) << text << " means a kind of linkAction";
    }
}

TEST_F(CoreVocabulary, NounsTakeTheirGenderFromTheDictionaryAndGroupsTheirWordsInOrder)
{
    struct {
        const char* word;
        WORD_FLAGS_t gender;
    } nouns[] = {{"pomme", bGenderF},  {"camion", bGenderM},  {"pharmacie", bGenderF}, {"v\xE9hicule", bGenderM},
                 // A noun that is also a verb's form (voiturer, porter) or an
                 // adjective (the epicene porte, the colour caf\xE9) keeps the
                 // noun's one gender.
                 {"voiture", bGenderF}, {"porte", bGenderF},    {"caf\xE9", bGenderM},     {"viande", bGenderF},
                 {"fromage", bGenderM},
                 // Two nouns of one text: the animal is feminine, whatever
                 // the dictionary's old masculine souris (a smile).
                 {"souris", bGenderF}};
    for (const auto& c : nouns) {
        CONCEPT* word = Word(c.word);
        ASSERT_NE(word, nullptr) << c.word;
        const WORD_FLAGS_t type = ASSOCIATION::GetInterface(word)->Type;
        EXPECT_TRUE(type.Shares(bNoun)) << c.word;
        EXPECT_EQ(type.And(GENDER_MASK).Bits(), c.gender.Bits()) << c.word;
        // Typed, the word is the same noun.
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* typed = AnalyseWord(Memory(), c.word, WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm,
                                         &analysis);
        ASSERT_NE(typed, nullptr) << c.word;
        EXPECT_TRUE(typed->Type.Shares(bNoun)) << c.word << " typed: " << WORD_FLAGS_t::ToText(typed->Type, 0);
        EXPECT_EQ(typed->Type.And(GENDER_MASK).Bits(), c.gender.Bits()) << c.word << " typed";
    }
    CONCEPT* wordGroup = Named("wordGroup");
    JSON_CHILDREN groups = JSON_NODE::GetChildren(Section("groups"));
    ASSERT_GT(groups.count, 0);
    for (int32_t g = 0; g < groups.count; ++g) {
        const std::vector<std::string> words = Texts(JSON_NODE::FindChild(groups.first + g, CoreKey("words")));
        std::string name = "WG:";
        for (size_t w = 0; w < words.size(); ++w)
            name += (w ? "+" : "") + words[w];
        // A group may carry a name of its own.
        if (JSON_NODE::FindChild(groups.first + g, CoreKey("name")))
            name = Text(groups.first + g, "name");
        CONCEPT* group = Named(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_TRUE(CONCEPT::IsA(group, wordGroup)) << name;
        for (const std::string& meaning : Texts(JSON_NODE::FindChild(groups.first + g, CoreKey("means"))))
            EXPECT_TRUE(Means(group, Named(meaning))) << name << " means " << meaning;
        const std::vector<CONCEPT*> elements = Elements(group);
        for (size_t e = 1; e < elements.size(); ++e)
            EXPECT_EQ(EntryEnd(FindFollowRelation(elements[e - 1], elements[e], kFollowSuccessor, group, nullptr, nullptr), 0),
                      elements[e])
                << name << ": element " << e << " follows the one before";
        ASSERT_EQ(elements.size(), words.size()) << name;
        // Each element is a word of that text: after a determiner the noun
        // where a verb's form shares it ("chez le boulanger").
        for (size_t w = 0; w < words.size(); ++w) {
            const ASSOCIATION* form = elements[w] ? ASSOCIATION::GetInterface(elements[w]) : nullptr;
            ASSERT_NE(form, nullptr) << name << " element " << w;
            EXPECT_EQ(form->szText, words[w]) << name << " element " << w;
        }
        // Typed as its words, in a sentence of its own, a group that means
        // something is found: its words, meaning something or not (revoir),
        // make one element.
        if (!JSON_NODE::FindChild(groups.first + g, CoreKey("means")))
            continue;
        std::string typed;
        for (const std::string& text : words)
            typed += (typed.empty() ? "" : " ") + text;
        TAL::WORD_SEQUENCE sequence;
        TAL::Tokenize(Memory(), typed.c_str(), &sequence, 0);
        ASSERT_EQ(sequence.Count(), 1) << typed;
        EXPECT_EQ(sequence.words[0], group) << typed;
    }
}

TEST_F(CoreVocabulary, EveryWordWithItsOwnMaskIsReachedFromTypedText)
{
    // A typed sentence reaches the lexicon through the tokeniser's text:
    // capitals lowered, accents kept, the apostrophe a blank. A word that stays one word must analyse to a form holding the
    // file's mask and meanings (beside the readings of its homographs); a
    // word split in several must give forms holding the mask whose word
    // concepts are, in order, the elements of a known group with its meanings.
    std::vector<CORE_MASKED_WORD> words;
    std::string error;
    ASSERT_TRUE(ReadMaskedWords(Section("functionWords"), &words, &error)) << error;
    ASSERT_TRUE(ReadMaskedWords(Section("names"), &words, &error)) << error;
    std::vector<std::vector<std::string>> meanings;
    for (const char* section : {"functionWords", "names"}) {
        JSON_CHILDREN entries = JSON_NODE::GetChildren(Section(section));
        for (int32_t e = 0; e < entries.count; ++e)
            meanings.push_back(Texts(JSON_NODE::FindChild(entries.first + e, CoreKey("means"))));
    }
    ASSERT_EQ(meanings.size(), words.size());
    CONCEPT* wordGroup = Named("wordGroup");
    ASSERT_NE(wordGroup, nullptr);
    int32_t changed = 0;
    int32_t capitalisedOrElided = 0; // the words typing changes, counted from their texts
    int32_t accented = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const CORE_MASKED_WORD& word = words[i];
        TAL::WORD_LIST list;
        TAL::NormaliseAndSplit(word.text.c_str(), &list);
        ASSERT_GT(list.words.count, 0) << word.text;
        changed += list.words.count > 1 || word.text != list.words[0];
        bool changes = false;
        bool accents = false;
        for (const char c : word.text) {
            changes = changes || (c >= 'A' && c <= 'Z') || c == '\'';
            accents = accents || static_cast<unsigned char>(c) >= 0x80;
        }
        capitalisedOrElided += changes;
        if (accents && !changes) {
            ++accented;
            EXPECT_EQ(list.words.count, 1) << word.text;
            EXPECT_STREQ(list.words[0], word.text.c_str()) << "an accented word is typed as it is written";
        }
        std::vector<CONCEPT*> concepts;
        for (int32_t w = 0; w < list.words.count; ++w) {
            WORD_ANALYSIS_t analysis;
            ASSOCIATION* form = AnalyseWord(Memory(), list.words[w],
                                            WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm, &analysis);
            ASSERT_NE(form, nullptr) << word.text << " typed, its word " << list.words[w];
            EXPECT_TRUE(form->Type.HasAll(word.mask))
                << word.text << " typed as " << list.words[w] << ": " << WORD_FLAGS_t::ToText(form->Type, 0)
                << " lacks " << WORD_FLAGS_t::ToText(word.mask, 0);
            concepts.push_back(AsConcept(form));
        }
        if (concepts.size() == 1) {
            for (const std::string& name : meanings[i])
                EXPECT_TRUE(Means(concepts[0], Named(name))) << word.text << " typed means " << name;
            continue;
        }
        // The group whose first element is the first word's concept.
        CONCEPT* found = nullptr;
        for (RITER it(wordGroup, &RITER_FILTERS[1], &RITER_FILTERS[1]); CONCEPT* group = CONCEPT::NextChildConcept(wordGroup, &it);)
            if (Elements(group) == concepts)
                found = group;
        ASSERT_NE(found, nullptr) << word.text << " typed: no known group of its words";
        for (const std::string& name : meanings[i])
            EXPECT_TRUE(Means(found, Named(name))) << word.text << " typed: its group means " << name;
    }
    EXPECT_EQ(changed, capitalisedOrElided) << "typing changes the capitalised words and the elided ones only";
    EXPECT_GE(capitalisedOrElided, 2) << "names and aujourd'hui";
    EXPECT_GE(accented, 5) << "\xE0, o\xF9, l\xE0, tr\xE8s, apr\xE8s...";

    // The homograph keeps the reading it had: "a" is still avoir's.
    WORD_ANALYSIS_t analysis;
    ASSOCIATION* a = AnalyseWord(Memory(), "a", WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm, &analysis);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Type.Shares(bVerb)) << WORD_FLAGS_t::ToText(a->Type, 0);
    ASSOCIATION* infinitive = ASSOCIATION::FindInfinitive(a);
    ASSERT_NE(infinitive, nullptr);
    EXPECT_STREQ(infinitive->szText, "avoir");
}

TEST_F(CoreVocabulary, MassNounsTakeThePartitive)
{
    // What one eats or drinks without counting it: du pain, de l'eau, du
    // caf\xE9, de la viande... The generator gives a kind of countlessArticle
    // the partitive article.
    CONCEPT* countless = Named("countlessArticle");
    ASSERT_NE(countless, nullptr);
    for (const char* text : {"pain", "eau", "soupe", "caf\xE9", "viande", "fromage", "lait", "riz", "sucre", "sel", "beurre",
                             "farine", "th\xE9", "vin", "bi\xE8re", "confiture", "huile"}) {
        CONCEPT* word = Word(text);
        ASSERT_NE(word, nullptr) << text;
        EXPECT_TRUE(ASSOCIATION::GetInterface(word)->Type.Shares(bNoun)) << text;
        EXPECT_TRUE(CONCEPT::IsA(word, countless)) << text;
    }
    // Things one counts are not.
    for (const char* text : {"pomme", "voiture", "livre", "porte"}) {
        CONCEPT* word = Word(text);
        ASSERT_NE(word, nullptr) << text;
        EXPECT_FALSE(CONCEPT::IsA(word, countless)) << text;
    }
}

TEST_F(CoreVocabulary, ATypedWordIsTheWordItsTextWrites)
{
    // Typed as it is written, each word is its own: the preposition \xE0 is
    // not avoir's a, o\xF9 asks where and ou is the conjunction. A word typed
    // without the accents of a stored word is that word when its own text
    // is no word (mere for m\xE8re), never when it is one (a stays avoir's).
    const WORD_FLAGS_t none;
    struct {
        const char* typed;
        const char* form; // the text of the form it analyses to
        WORD_FLAGS_t has;
        WORD_FLAGS_t lacks;
        const char* means;
        const char* meansNot;
    } cases[] = {
        {"\xE0", "\xE0", bPrep, none, "geoPosAction", nullptr},
        {"\xC0", "\xE0", bPrep, none, "geoPosAction", nullptr},
        {"a", "a", bVerb, bPrep, nullptr, "geoPosAction"},
        {"o\xF9", "o\xF9", bAdverb, none, "whereQuestion", nullptr},
        {"ou", "ou", bConjunction, none, "orAction", "whereQuestion"},
        {"l\xE0", "l\xE0", bAdverb, none, nullptr, nullptr},
        {"tr\xE8s", "tr\xE8s", bAdverb, none, nullptr, nullptr},
        {"apr\xE8s", "apr\xE8s", bPrep, none, "afterAction", nullptr},
        {"derri\xE8re", "derri\xE8re", bPrep, none, "behindAction", nullptr},
        {"m\xE8re", "m\xE8re", bNoun, none, "mother", nullptr},
        {"M\xC8RE", "m\xE8re", bNoun, none, "mother", nullptr},
        {"p\xE8re", "p\xE8re", bNoun, none, "father", nullptr},
        // Typed on a keyboard without accents.
        {"mere", "m\xE8re", bNoun, none, "mother", nullptr},
        {"pere", "p\xE8re", bNoun, none, "father", nullptr},
        {"tres", "tr\xE8s", bAdverb, none, nullptr, nullptr},
        {"apres", "apr\xE8s", bPrep, none, "afterAction", nullptr},
        {"derriere", "derri\xE8re", bPrep, none, "behindAction", nullptr},
    };
    for (const auto& c : cases) {
        TAL::WORD_LIST list;
        TAL::NormaliseAndSplit(c.typed, &list);
        ASSERT_EQ(list.words.count, 1) << c.typed;
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = AnalyseWord(Memory(), list.words[0],
                                        WORD_ANALYSIS_t::kNoConjugatedForm | WORD_ANALYSIS_t::kNoOtherForm, &analysis);
        ASSERT_NE(form, nullptr) << c.typed;
        EXPECT_STREQ(form->szText, c.form) << c.typed;
        EXPECT_TRUE(form->Type.HasAll(c.has)) << c.typed << ": " << WORD_FLAGS_t::ToText(form->Type, 0);
        EXPECT_FALSE(form->Type.Shares(c.lacks)) << c.typed << ": " << WORD_FLAGS_t::ToText(form->Type, 0);
        CONCEPT* word = AsConcept(form);
        if (c.means)
            EXPECT_TRUE(Means(word, Named(c.means))) << c.typed << " means " << c.means;
        if (c.meansNot)
            EXPECT_FALSE(Means(word, Named(c.meansNot))) << c.typed << " does not mean " << c.meansNot;
    }
}
