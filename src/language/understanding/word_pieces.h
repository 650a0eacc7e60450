// Word pieces: the prefixes, roots and suffixes of which every word form is
// made (re + lanc + er), each a memory element of its own type, found by the
// CRC-32 of the text it was made from, filed by length in the memory's
// WORD_INDEX of its kind, and saved in the dump's "Sni" section.
//
// Index of this file:
// [SECTION] WORD_SNIPPET
// [SECTION] Prefixes, roots and suffixes
// [SECTION] Look-ups
//
// A piece's text holds at most 15 characters: a longer text is refused (the
// creation answers null), never cut, since a cut text would be another word.
// Everything runs under the memory lock of the piece's memory.
#pragma once

#include "core/dyn_array.h"
#include "language/understanding/word_flags.h"
#include "memory/model/interfaceable.h"
#include "memory/model/memory.h"

#include <cstdint>

struct CONCEPT;
struct DUMP_RECORD;
struct JSON_NODE;
struct TYPE_TABLE;

//-------------------------------------------------------------------------
// [SECTION] WORD_SNIPPET
//-------------------------------------------------------------------------

struct WORD_SNIPPET : INTERFACEABLE {
    enum : int16_t { kUnfiled = -1, kRoot = 0, kPrefix = 1, kSuffix = 2 };
    static constexpr int32_t kTextMax = 15;

    int16_t nKind = kUnfiled;
    int16_t nKindSpare = 0; // the rest of the kind's word: the lexicon never touches it
    int16_t nLen = 0;
    // The text with A-Z lowered and every other byte kept.
    char szText[kTextMax + 1] = {};
    // NormaliseKeyText of szText, e-acute folded.
    char szKey[kTextMax + 1] = {};
    // CRC-32 of the text as given, before lowering: "Re" is not found as "re".
    uint32_t uTextId = 0;
    // Bit n: the letter 'a' + n occurs in szKey.
    uint32_t uLetters = 0;
    // What the piece brings to a word form's mask.
    WORD_FLAGS_t Type;
    // The viewer's switches, kept with the piece: its text being edited,
    // its word-type editor unfolded.
    int32_t bEditing = 0;
    int32_t nTypeEditor = 0;

    explicit WORD_SNIPPET(vMEMORY* owner) : INTERFACEABLE(owner) {}
    WORD_SNIPPET(vMEMORY* owner, const char* text, WORD_FLAGS_t mask);
    // Leaves its WORD_INDEX bucket and its table's key.
    ~WORD_SNIPPET() override;
    TYPE_DESC* GetType() const override;
    // The cluster fields: "ST" the kind, "Id" the element id.
    int32_t WriteDumpFields(char* buffer, int32_t size) override;
    const char* GetDescription() const override { return szText; }

    // Kind -1, empty texts, length and text id 0.
    virtual void Clear();
    // The kind's own fields of the "Sni" record, and their reading (which
    // remembers the ids that the end of the load resolves).
    virtual void WriteDumpExtra(DUMP_RECORD* record) { (void)record; }
    virtual void ParseDumpExtra(const JSON_NODE* record) { (void)record; }
    // The memory's table of the piece's type; null for the base.
    virtual TYPE_TABLE* GetKindTable() const { return nullptr; }

    // Sets the fields from the text (lowered copy, key, ids, length,
    // letters); a piece already entered in its memory also renames its
    // cluster with the text as given. Texts over 15 characters are refused.
    bool SetText(const char* text);

    // A filed piece takes the text: it leaves its length bucket and its
    // table's old key and is entered again under the new ones, so that look-ups
    // find it by the new text only. Refused (false, nothing changed) for an
    // empty or too long text, and for a text whose id a piece of the kind
    // already has (this one included).
    static bool Rename(WORD_SNIPPET* piece, const char* text);

    // The WORD_INDEX of the piece's kind in its memory; null when unfiled.
    static WORD_INDEX* GetIndex(const WORD_SNIPPET* piece);
    // Destroys the piece through its memory's table of its kind; a piece of
    // no kind is left alone.
    static void Destroy(WORD_SNIPPET* piece);
    // The element itself when it is a prefix, root or suffix, else null.
    static WORD_SNIPPET* Cast(INTERFACEABLE* element);
    // The type of a kind (root, prefix, suffix); null for another.
    static TYPE_DESC* KindType(int32_t kind);

    // The "Sni" record of the piece, without its separator; 1 when written.
    static int32_t WriteDump(WORD_SNIPPET* piece, std::FILE* file);
    static void FormatDump(WORD_SNIPPET* piece, DUMP_RECORD* record);
    // Creates the piece a "Sni" record describes; null for a kind other than
    // 0, 1 and 2, or a record without kind or text.
    static WORD_SNIPPET* ParseDump(MEMORY* memory, const JSON_NODE* record);
    // The cluster-field hook of the piece types: the existing piece of the
    // record's kind and id, null when none. Creates nothing.
    static INTERFACEABLE* ParseClusterFields(vMEMORY* memory, const JSON_NODE* record);

    // Letters 'a' to 'z' of a key text, one bit each.
    static uint32_t LettersOf(const char* keyText);
};

//-------------------------------------------------------------------------
// [SECTION] Prefixes, roots and suffixes
//-------------------------------------------------------------------------

// How a piece or a form is entered: by the lexicon (its cluster is named at
// once with its text) or by the dump reader (the cluster comes with the
// dump's cluster records; the end of the load names the pieces left
// without one).
enum LEXICON_ENTRY : int32_t { LEXICON_NEW = 0, LEXICON_FROM_DUMP = 1 };

// The common base of prefixes and suffixes: the concepts the affix stands for.
struct WORD_AFFIX : WORD_SNIPPET {
    DYN_ARRAY<CONCEPT*> aConcepts;

    using WORD_SNIPPET::WORD_SNIPPET;
    // Leaves no form or ending table pointing at it.
    ~WORD_AFFIX() override;
    void WriteDumpExtra(DUMP_RECORD* record) override;
    void ParseDumpExtra(const JSON_NODE* record) override;
};

struct WORD_PREFIX : WORD_AFFIX {
    using WORD_AFFIX::WORD_AFFIX;
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetKindTable() const override;

    // A new prefix with the requested id (-1: the next free one); null when
    // the text is too long or the pool cannot supply one.
    static WORD_PREFIX* Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                               LEXICON_ENTRY entry = LEXICON_NEW);
    static WORD_PREFIX* CreateNew(MEMORY* memory, const char* text) { return Create(memory, text, {}, -1); }
    // The last step of creation: the piece joins its type's table under its text id.
    static WORD_PREFIX* AddToMemory(MEMORY* memory, WORD_PREFIX* piece);
};

struct WORD_ROOT : WORD_SNIPPET {
    // The forms built on this root, in creation order.
    DYN_ARRAY<ASSOCIATION*> aForms;
    // The roots whose pParent is this root.
    DYN_ARRAY<WORD_ROOT*> aDerived;
    // The root this one derives from (an irregular stem of a verb); null for none.
    WORD_ROOT* pParent = nullptr;

    using WORD_SNIPPET::WORD_SNIPPET;
    // Destroys the forms built on it; its derived roots lose their parent
    // and it leaves its parent's list.
    ~WORD_ROOT() override;
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetKindTable() const override;
    void WriteDumpExtra(DUMP_RECORD* record) override;
    void ParseDumpExtra(const JSON_NODE* record) override;

    static WORD_ROOT* Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                             LEXICON_ENTRY entry = LEXICON_NEW);
    static WORD_ROOT* CreateNew(MEMORY* memory, const char* text, WORD_FLAGS_t mask)
    {
        return Create(memory, text, mask, -1);
    }
    static WORD_ROOT* CreateWithText(MEMORY* memory, const char* text, WORD_FLAGS_t mask,
                                     LEXICON_ENTRY entry = LEXICON_NEW)
    {
        return Create(memory, text, mask, -1, entry);
    }
    static WORD_ROOT* AddToMemory(MEMORY* memory, WORD_ROOT* piece);

    // The element itself when it is a root, else the root of its cluster;
    // null when neither.
    static WORD_ROOT* Cast(INTERFACEABLE* element);

    // The root derives from the parent: it joins the parent's list (leaving
    // a former parent's) and takes the parent's verb groups.
    static void SetParent(WORD_ROOT* parent, WORD_ROOT* root);
    // The next infinitive reached from the verb forms of the root, then of
    // its parent, grandparent...; the cursor (from 0) counts the forms
    // looked at across them. A verb form that reaches no infinitive ends the
    // walk with null, and so does a cycle of parents.
    static ASSOCIATION* NextInfinitive(WORD_ROOT* root, int32_t* cursor);
    // The next verb form of the root, then of its origin (the cursor, from
    // 0, counts the forms looked at across both); null at the end.
    static ASSOCIATION* NextVerbForm(WORD_ROOT* root, int32_t* cursor);
};

struct WORD_SUFFIX : WORD_AFFIX {
    using WORD_AFFIX::WORD_AFFIX;
    TYPE_DESC* GetType() const override;
    TYPE_TABLE* GetKindTable() const override;

    static WORD_SUFFIX* Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                               LEXICON_ENTRY entry = LEXICON_NEW);
    static WORD_SUFFIX* CreateNew(MEMORY* memory, const char* text, WORD_FLAGS_t mask)
    {
        return Create(memory, text, mask, -1);
    }
    static WORD_SUFFIX* AddToMemory(MEMORY* memory, WORD_SUFFIX* piece);
};

// The roots of a chain of parents, each once: a chain that comes back on
// itself (damaged data) or runs longer than any real derivation ends a walk.
struct ROOT_CHAIN {
    static constexpr int32_t kLengthMax = 64;
    const WORD_ROOT* seen[kLengthMax];
    int32_t count = 0;

    // False when the root was met already or the chain is too long.
    bool Enter(const WORD_ROOT* root)
    {
        for (int32_t i = 0; i < count; ++i)
            if (seen[i] == root)
                return false;
        if (count == kLengthMax)
            return false;
        seen[count++] = root;
        return true;
    }
};

// Completes the lexicon's least-registered types (pieces, ending tables);
// runs at start-up, may be called again.
void RegisterLexiconTypes();

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

namespace LEXICON {

// The table's key map answers element for key (one entry per key: a key
// entered twice would answer either of the two).
void SetTableKey(TYPE_TABLE* table, uint32_t key, void* element);
// The key no longer answers element (the entry of another is left).
void ForgetTableKey(TYPE_TABLE* table, uint32_t key, const void* element);
// Gives the element a cluster named with the text (the text as given, a
// saved name) and that cluster an id, so that the cluster writer keeps it.
void NameLexiconCluster(INTERFACEABLE* element, const char* text);

// The piece of the kind (0 root, 1 prefix, 2 suffix) whose text id is key;
// null for another kind or an unknown key.
WORD_SNIPPET* FindSnippetByKey(MEMORY* memory, uint32_t key, int32_t kind);
// The same by element id (shifted by the load offset).
WORD_SNIPPET* FindSnippetById(MEMORY* memory, int32_t id, int32_t kind);

} // namespace LEXICON
