// Word meanings, lexical tests and negation-aware inheritance: the memory's
// fixed operations on the meaning relation <word, meanAction, meaning>
// (iterate, choose, add, find), the small tests the language layers ask of a
// word concept (verbal, nominal, word type, lexical association, word group),
// the is-a test that respects negated relations, and the word concepts and
// word groups that give a concept a text value.
//
// Index of this file:
// [SECTION] Lexical records
// [SECTION] Meanings (word_meanings.cpp)
// [SECTION] Lexical tests (lexical_tests.cpp)
// [SECTION] Negation-aware inheritance (negated_is_a.cpp)
// [SECTION] Words of a text (text_value.cpp)
//
// Everything runs under the memory lock held by the caller and reports no
// error: a missing relation gives the null pair (whose entry is the shared end
// entry), null or 0.
#pragma once

#include "core/dyn_array.h"
#include "core/frame_array.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"

#include <cstdint>

struct MEMORY;
struct RITER;
struct ACTUATOR;
struct JSON_NODE;

//-------------------------------------------------------------------------
// [SECTION] Lexical records
//-------------------------------------------------------------------------

struct WORD_PREFIX;
struct WORD_ROOT;
struct WORD_SUFFIX;
struct WORD_KEY;

// The 64-bit grammatical mask of a word piece, word form or word type: two
// 32-bit words, the low word first (bit 32 is bit 0 of the high word). Its
// bits' names, the composite masks and the operations that know what the
// bits mean belong to the lexicon (language/understanding/word_flags.h),
// which defines the operations declared last below.
struct WORD_FLAGS_t {
    uint32_t low = 0;
    uint32_t high = 0;

    static constexpr WORD_FLAGS_t FromBits(uint64_t bits)
    {
        return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    }
    constexpr uint64_t Bits() const { return (uint64_t{high} << 32) | low; }
    constexpr bool IsEmpty() const { return low == 0 && high == 0; }
    constexpr bool Shares(const WORD_FLAGS_t& other) const { return (low & other.low) || (high & other.high); }
    // Every bit of wanted is set.
    constexpr bool HasAll(const WORD_FLAGS_t& wanted) const
    {
        return (low & wanted.low) == wanted.low && (high & wanted.high) == wanted.high;
    }
    constexpr WORD_FLAGS_t And(const WORD_FLAGS_t& other) const { return {low & other.low, high & other.high}; }
    constexpr WORD_FLAGS_t Or(const WORD_FLAGS_t& other) const { return {low | other.low, high | other.high}; }
    constexpr WORD_FLAGS_t Without(const WORD_FLAGS_t& other) const { return {low & ~other.low, high & ~other.high}; }
    constexpr bool operator==(const WORD_FLAGS_t& other) const { return low == other.low && high == other.high; }
    // The article bit, or the noun, adjective or proper-name bit.
    static bool IsNominal(const WORD_FLAGS_t& mask);

    // Defined by the lexicon (language/understanding/word_flags.cpp).
    // Clears the features that do not apply to the mask's categories.
    static void Normalise(WORD_FLAGS_t* mask);
    // The mask's canonical text ("" for no named bit), in a buffer of the
    // calling thread that the next call on that thread overwrites.
    static const char* ToText(const WORD_FLAGS_t& mask, int categoriesOnly);
    // Adds the other mask's verb-group bits, nothing else.
    static void AddVerbGroup(WORD_FLAGS_t* mask, const WORD_FLAGS_t& other);
    static void MergeVerbGroup(WORD_FLAGS_t* mask, const WORD_FLAGS_t& other) { AddVerbGroup(mask, other); }
    // The first word class that shares a bit with the mask; empty for none.
    static WORD_FLAGS_t ClassOf(const WORD_FLAGS_t& mask);
    static WORD_FLAGS_t GetClassMask(const WORD_FLAGS_t& mask) { return ClassOf(mask); }
    // The wish when the value holds all of its bits, else empty; the value
    // itself for an empty wish.
    static WORD_FLAGS_t MatchAll(const WORD_FLAGS_t& value, const WORD_FLAGS_t& wish);
    static bool HasVerbGroup(const WORD_FLAGS_t& mask);
    // A noun, adjective or proper name (bits 0, 3, 9) and no verb, adverb or
    // preposition (bits 1, 2, 5): a concept's name put into words as is.
    static bool IsStrictNominal(const WORD_FLAGS_t& mask);
};

// Low-word bits the lexical tests read.
constexpr uint32_t kWordNoun = 0x1;
constexpr uint32_t kWordVerb = 0x2;
constexpr uint32_t kWordAdjective = 0x8;
constexpr uint32_t kWordArticle = 0x10;
constexpr uint32_t kWordProperName = 0x200;
// The part of an association mask that tells a word's type.
constexpr WORD_FLAGS_t kWordTypeBits = {0x7FF, 0x200000};

// A word form of the lexicon: prefix + root + infix + suffix, one written
// word with its grammatical mask. The memory finds it by the CRC-32 of its
// text (the key of its table) and reads its mask; the pieces and every
// operation that needs them belong to the lexicon (language/understanding),
// which reaches the form's own operations below through WORD_FORM_HOOKS.
struct ASSOCIATION : INTERFACEABLE {
    WORD_PREFIX* pPrefix = nullptr; // may be null
    WORD_ROOT* pRoot = nullptr;     // every form of the lexicon has one
    WORD_SUFFIX* pSuffix = nullptr; // may be null
    WORD_FLAGS_t Type;
    char szInfix[10] = {}; // the letters between root and suffix
    char szText[48] = {};  // the written form, at most 47 characters
    // 2: the written form's ending (after prefix, root and infix) differs
    // from the same stretch of its key: the ending has accents or capitals.
    uint32_t uFlags = 0;
    char szKey[48] = {}; // NormaliseKeyText of szText
    uint8_t nTextLen = 0;
    uint8_t nInfixLen = 0;
    uint32_t uKeyId = 0;  // CRC-32 of szKey
    uint32_t uTextId = 0; // CRC-32 of the text the form was made from
    // On an infinitive: the tenses and persons the verb has no form in
    // (bit s: the conjugation's slot s), as for pouvoir's imperative.
    uint64_t uMissingSlots = 0;
    // The forms this one was made from, and their inverse.
    DYN_ARRAY<ASSOCIATION*> aSources;
    DYN_ARRAY<ASSOCIATION*> aTargets;

    static constexpr uint32_t kAccentedEnding = 0x2;
    // The viewer's switches: the word-type editor unfolded, the pieces
    // being edited in the word edition popup.
    static constexpr uint32_t kTypeEditorOpen = 0x1;
    static constexpr uint32_t kEditContent = 0x4;
    static constexpr uint32_t kTextMax = 47;
    static constexpr uint32_t kInfixMax = 9;

    explicit ASSOCIATION(vMEMORY* owner) : INTERFACEABLE(owner) {}
    // Leaves its neighbours' lists, its root and the article list, unless
    // the memory is being emptied (then everything goes).
    ~ASSOCIATION() override;
    TYPE_DESC* GetType() const override;
    // Links the other form's sources and targets to this one.
    void MergeFrom(INTERFACEABLE* other) override;
    // A point each for the same prefix, root and suffix and an equal infix,
    // over 4; 0 when the other has no form.
    float Similarity(INTERFACEABLE* other, uint32_t mode) override;
    int32_t WriteDumpFields(char* buffer, int32_t size) override;
    const char* GetDescription() const override { return szText; }
    // The parent's form becomes a source of this one, and stops being one.
    void OnParentMatched(INTERFACEABLE* counterpart) override { LinkFrom(this, counterpart); }
    void OnParentDetached(INTERFACEABLE* formerParent) override { UnlinkFrom(this, formerParent); }

    // A new empty form in the memory's ASSOCIATION table (without key); null
    // when the pool cannot supply one.
    static ASSOCIATION* Create(vMEMORY* memory, WORD_FLAGS_t mask = {});
    // The element itself when it is one, else the form of its cluster.
    static ASSOCIATION* GetInterface(INTERFACEABLE* element);
    static ASSOCIATION* AsAssociation(INTERFACEABLE* element) { return GetInterface(element); }

    // The source joins the target's sources and the target the source's
    // targets (each once); when their roots differ, the target's root
    // derives from the source's; the target takes the source's verb groups.
    // Answers the target.
    static ASSOCIATION* Link(ASSOCIATION* source, ASSOCIATION* target);
    static ASSOCIATION* LinkForms(ASSOCIATION* base, ASSOCIATION* derived) { return Link(base, derived); }
    static void Unlink(ASSOCIATION* source, ASSOCIATION* target);
    static void LinkFrom(ASSOCIATION* form, INTERFACEABLE* element);
    static void UnlinkFrom(ASSOCIATION* form, INTERFACEABLE* element);

    // Defined by the lexicon (language/understanding/word_forms.cpp).
    // The form itself when it is an infinitive, else the first infinitive
    // reached depth first through its verb sources; null when none.
    static ASSOCIATION* FindInfinitive(ASSOCIATION* form);
    // The next form similar to the template among its root's forms, then
    // its root's origin's; the cursor walks on across both lists.
    static ASSOCIATION* NextSimilar(ASSOCIATION* model, int32_t* cursor, int fallback, int mode);
    // Every similar form becomes a source of the form.
    static void LinkSimilar(ASSOCIATION* form);
    // The form's word text contains the text.
    static bool TextContains(const ASSOCIATION* form, const char* text);
    // The infix is one letter, the last of the root (appe-l-le).
    static bool InfixRepeatsRoot(const ASSOCIATION* form);
    // Whether the form is the word of the key: 0 not; else bit 0, plus bit 1
    // when a feminine "e" and bit 2 when a plural "s" or "x" was set aside.
    static uint32_t MatchFlags(const ASSOCIATION* form, const WORD_KEY* key);
    // The next base form of the form (masculine singular, same category)
    // in the list from the cursor on; offset is where the list starts in
    // the cursor's count. With fallback, the last qualifying form when none
    // has the form's prefix and suffix.
    static ASSOCIATION* FindBaseFormIn(ASSOCIATION* form, const DYN_ARRAY<ASSOCIATION*>& forms, int32_t* cursor,
                                       int32_t offset, int fallback, int anyCategory);
    // FindBaseFormIn over the root's forms, then its origin's.
    static ASSOCIATION* FindBaseForm(ASSOCIATION* form, int32_t* cursor, int fallback, int anyCategory);
    // Links every base form of the form to it.
    static void LinkBaseForms(ASSOCIATION* form);
    // 1 when a meaning of the form's word concept is an action, 2 when one
    // is not (both bits for both); 0 without word concept or meaning.
    static int32_t MeaningKinds(ASSOCIATION* form);
    // Sets the verb group an infinitive most likely has.
    static void GuessVerbGroup(ASSOCIATION* form);
};

// What a word form's own operations need of the lexicon, which holds its
// pieces. The lexicon installs them; unset, a form links no roots and
// leaves no root's list.
struct WORD_FORM_HOOKS {
    // `WORD_ROOT::SetParent`: the root derives from the parent.
    void (*setRootParent)(WORD_ROOT* parent, WORD_ROOT* root) = nullptr;
    // The form is being destroyed: it leaves its root (unless the memory
    // is being emptied, tearingDown) and whatever the lexicon kept of it.
    void (*formDestroyed)(ASSOCIATION* form, int tearingDown) = nullptr;
};
WORD_FORM_HOOKS& GetWordFormHooks();

// A named word type: the class (its cluster's concept) of the words whose
// association mask shares a bit with its mask. Dump field "Bf".
struct WORD_TYPE : INTERFACEABLE {
    WORD_FLAGS_t Type;
    // The viewer's word-type editor of the type is unfolded.
    int32_t nTypeEditor = 0;

    explicit WORD_TYPE(vMEMORY* owner) : INTERFACEABLE(owner) {}
    TYPE_DESC* GetType() const override;
    // Takes the other's bits too.
    void MergeFrom(INTERFACEABLE* other) override;
    int32_t WriteDumpFields(char* buffer, int32_t size) override;
    // The empty text: the type's concept names the cluster.
    const char* GetDescription() const override { return ""; }

    static WORD_TYPE* Create(vMEMORY* memory, WORD_FLAGS_t mask = {});
    static WORD_TYPE* GetInterface(INTERFACEABLE* element);
    // The type's dump-read hook: a new word type with the record's "Bf".
    static INTERFACEABLE* ParseDump(vMEMORY* memory, const JSON_NODE* record);
};

// Completes the two types the object model registered in their least form;
// runs at start-up, may be called again.
void RegisterLexicalRecordTypes();

//-------------------------------------------------------------------------
// [SECTION] Meanings (word_meanings.cpp)
//-------------------------------------------------------------------------

// {entry, meaning}; the null pair marks the end.
using MEANING_PAIR = RELATION_PAIR;

// The next meaning relation of the word through the caller's iterator (a
// local one without): a fresh iterator on the default filter is narrowed to
// meanAction; the relation that defines meanAction is never answered.
MEANING_PAIR* NextMeaning(CONCEPT* word, MEANING_PAIR* out, RITER* iterator);
MEANING_PAIR* GetFirstMeaning(CONCEPT* word, MEANING_PAIR* out);
// The meaning of the strongest meaning relation; a more specific meaning
// keeps its place against a stronger one it is a kind of.
CONCEPT* GetBestMeaning(CONCEPT* word);
// <word, meanAction, meaning>, truth 1.0, the given creation flags.
RELATION* AddMeaning(CONCEPT* word, CONCEPT* meaning, int32_t flags);
// The relation <word, meanAction, meaning> of truth 1.0 among the word's own.
MEANING_PAIR* FindMeaning(MEANING_PAIR* out, CONCEPT* word, CONCEPT* meaning);
// The concept whose own meaning records alone answer a search of the
// element's words that goes no deeper than the nearest words
// (FindMeaningRelation's stopBranch): the element, or the effective parent
// that stands for a negated relation, when words of its own hide every
// inherited one; null when the search reads further. Defined with the
// search (meaning_search.cpp).
CONCEPT* OwnWordsAnswerAlone(INTERFACEABLE* element);
// 1 when every meaning is an action (concept flag 0x20), or there is none.
int32_t HasOnlyActionMeanings(CONCEPT* word);
// {utterance entry, sentence}: the sentence meaning the concept that the
// speaker said to the listener (default: the utterance link's target role).
MEANING_PAIR* FindUtteranceMeaning(CONCEPT* node, MEANING_PAIR* out, CONCEPT* speaker, CONCEPT* listener,
                                   CONCEPT** linkOut);
// A new word instance meaning the concept's target role, the text as its
// value; answers <value, followAction, word>.
RELATION* CreateWordForTarget(CONCEPT* node, const char* text);
// The word-form concept "word:" + text; null for a text over 250 characters.
CONCEPT* FindWordByText(MEMORY* memory, const char* text);
constexpr int32_t kWordTextMax = 250;

//-------------------------------------------------------------------------
// [SECTION] Lexical tests (lexical_tests.cpp)
//-------------------------------------------------------------------------

int32_t IsVerbalWord(CONCEPT* node);
int32_t IsNominalWord(CONCEPT* node);
int32_t IsSimpleWordType(const WORD_FLAGS_t& mask);
// The association mask's type bits; without association {1, 0} for a kind
// of "nominalGR", else {0, 0}. Written to out when given.
WORD_FLAGS_t GetWordTypeMask(CONCEPT* node, WORD_FLAGS_t* out);
// Makes the concept a child of exactly the word types sharing a mask bit
// (the concept's association mask without a mask).
void SyncWordTypeParents(CONCEPT* node, const WORD_FLAGS_t* mask);
// The association of the concept, else of its nearest ancestor (depth first,
// parents in array order; only kinds of cls when given). Null for none, and
// when the walk meets a cycle deeper than the walk allows.
ASSOCIATION* FindAssociation(CONCEPT* node, CONCEPT* cls);
ASSOCIATION* GetWordAssociation(CONCEPT* node);
// The "wordGroup" that holds the element, through the caller's iterator.
CONCEPT* GetWordGroupOf(CONCEPT* element, RITER* iterator);
// The next element of class "word" of the group; null at the end.
CONCEPT* NextWordOfGroup(CONCEPT* group, RITER* iterator);
// The successor of the element in the group that the word is a kind of;
// score 1.0 when found.
CONCEPT* FindFollowingWord(CONCEPT* element, CONCEPT* word, CONCEPT* group, float* score);
// Appends the element (or a new instance of it) to the group; the element added.
CONCEPT* AddWordToGroup(CONCEPT* group, CONCEPT* element, int makeInstance);
// 1 when an "Actor" element of the group is, or is grouped in, a word meaning the element.
int32_t GroupHoldsWordFor(CONCEPT* group, CONCEPT* element);
constexpr int32_t kGroupWordsMax = 10;

//-------------------------------------------------------------------------
// [SECTION] Negation-aware inheritance (negated_is_a.cpp)
//-------------------------------------------------------------------------

// Null truth: |truth| below this.
constexpr float kNullTruth = 0.0001f;
// The element has a relation face of truth < 0 (or null with the flag).
int32_t IsNegatedRelation(INTERFACEABLE* element, int nullCounts);
// The negative-inheritance test for a negated relation concept, else IsA.
int32_t IsAOrNegated(CONCEPT* node, CONCEPT* parent, int nullCounts);

//-------------------------------------------------------------------------
// [SECTION] Words of a text (text_value.cpp)
//-------------------------------------------------------------------------

namespace TAL {
// Appends the word concept of each word of the text and returns their count:
// the lexicon's words and word groups when it is installed (the options are
// its look-up flags), else the words separated by blanks and punctuation,
// each found or made as the word form "word:" + its text under "word".
int32_t Tokenize(MEMORY* memory, const char* text, FRAME_ARRAY<CONCEPT*>* words, uint32_t options);
} // namespace TAL

// A new word group under the category with the words as its chained
// elements, named "WG:" + the words' texts joined by '+', meaning the concept
// (when given; the lexicon, when installed, builds one when it is null);
// null when the category is null.
CONCEPT* MakeWordGroupConcept(CONCEPT* category, const FRAME_ARRAY<CONCEPT*>* words, CONCEPT* meaning);
