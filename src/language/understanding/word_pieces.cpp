// Word pieces: their fields from a text, their creation and entry in the
// memory (index by length, id, table key, named cluster), their destruction,
// the roots' parents and infinitives, and the look-ups by text and id.
//
// Index of this file:
// [SECTION] Types
// [SECTION] Fields
// [SECTION] Creation and entry
// [SECTION] Destruction
// [SECTION] Roots
// [SECTION] WORD_INDEX and look-ups
#include "language/understanding/word_pieces.h"

#include "core/crc32.h"
#include "core/key_text.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_dump.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_create.h"
#include "memory/model/element_memory.h"
#include "memory/model/static_types.h"

#include <cstring>
#include <utility>

//-------------------------------------------------------------------------
// [SECTION] Types
//-------------------------------------------------------------------------

namespace {

// Deleting through the "WORD_SNIPPET" descriptor deletes through the table
// of the piece's kind.
void DestroyThroughKind(TYPE_DESC_BASE* type, void* object)
{
    (void)type;
    // The passed descriptor is ignored because the piece's nKind decides the table; a piece whose
    // kind is unfiled is therefore left alone by Destroy.
    WORD_SNIPPET::Destroy(static_cast<WORD_SNIPPET*>(object));
}

template <typename T>
void CompletePiece(STATIC_TYPE which, TYPE_DESTROY_HOOK destroy)
{
    // The size and the in-place constructor come from the same T, since CreatePiece builds a T
    // directly in the cell that this descriptor hands out.
    CompleteLeastType(StaticType(which), static_cast<int32_t>(sizeof(T)), destroy, ConstructInStorage<T>,
                      WORD_SNIPPET::ParseClusterFields);
}

struct LEXICON_TYPES_STARTER {
    LEXICON_TYPES_STARTER() { RegisterLexiconTypes(); }
};
// Its constructor runs during static initialisation, so StaticType and CompleteLeastType must
// already work at that point, whatever order the translation units start in.
LEXICON_TYPES_STARTER g_lexiconTypesStarter;

// True when neighbouring elements must not be touched: the run is over, the owner is no longer
// live, or the memory is being cleared. The memory comes back null in the first two cases and set
// in the third. It can also be null with a false answer, so callers test both results.
bool TearingDown(const INTERFACEABLE* element, MEMORY** memory)
{
    // The run flag is tested first, so IsLive is not asked once the run is over. An element
    // without an owner passes this test.
    const bool reachable = ProcessRunFlag() && (!element->owner || vMEMORY::IsLive(element->owner));
    *memory = reachable ? MemoryOf(element) : nullptr;
    return !reachable || (*memory && ((*memory)->internalFlags & kMemoryClearing));
}

} // namespace

void RegisterLexiconTypes()
{
    // In the registration order: pieces, then the ending tables.
    CompletePiece<WORD_SNIPPET>(ST_WORD_SNIPPET, DestroyThroughKind);
    CompletePiece<WORD_PREFIX>(ST_WORD_PREFIX, DestroyPooled<WORD_PREFIX>);
    CompletePiece<WORD_ROOT>(ST_WORD_ROOT, DestroyPooled<WORD_ROOT>);
    CompletePiece<WORD_SUFFIX>(ST_WORD_SUFFIX, DestroyPooled<WORD_SUFFIX>);
    // Ending tables pass null where the pieces give an in-place constructor and a reader of
    // cluster fields.
    CompleteLeastType(StaticType(ST_ENDING_TAB), static_cast<int32_t>(sizeof(ENDING_TAB)), DestroyPooled<ENDING_TAB>,
                      nullptr, nullptr);
}

TYPE_DESC* WORD_SNIPPET::GetType() const
{
    return StaticType(ST_WORD_SNIPPET);
}

TYPE_DESC* WORD_PREFIX::GetType() const
{
    return StaticType(ST_WORD_PREFIX);
}

TYPE_DESC* WORD_ROOT::GetType() const
{
    return StaticType(ST_WORD_ROOT);
}

TYPE_DESC* WORD_SUFFIX::GetType() const
{
    return StaticType(ST_WORD_SUFFIX);
}

// The one mapping from nKind to a type. Its null for any other value is what makes Destroy and the
// look-ups do nothing for an unfiled or unknown kind.
TYPE_DESC* WORD_SNIPPET::KindType(int32_t kind)
{
    switch (kind) {
    case kRoot:
        return StaticType(ST_WORD_ROOT);
    case kPrefix:
        return StaticType(ST_WORD_PREFIX);
    case kSuffix:
        return StaticType(ST_WORD_SUFFIX);
    default:
        return nullptr;
    }
}

WORD_SNIPPET* WORD_SNIPPET::Cast(INTERFACEABLE* element)
{
    TYPE_DESC* type = element ? element->GetType() : nullptr;
    if (!type)
        return nullptr;
    // The loop relies on the kinds being consecutive, 0 to 2. The comparison is exact, so an
    // element whose type is the base "WORD_SNIPPET" descriptor gives null.
    for (int32_t kind = kRoot; kind <= kSuffix; ++kind)
        if (type == KindType(kind))
            return static_cast<WORD_SNIPPET*>(element);
    return nullptr;
}

WORD_ROOT* WORD_ROOT::Cast(INTERFACEABLE* element)
{
    TYPE_DESC* type = StaticType(ST_WORD_ROOT);
    if (!element || !type)
        return nullptr;
    // An exact root is answered directly; GetInterface is the slower way for an element of another
    // type.
    if (element->GetType() == type)
        return static_cast<WORD_ROOT*>(element);
    return static_cast<WORD_ROOT*>(INTERFACEABLE::GetInterface(element, type));
}

TYPE_TABLE* WORD_PREFIX::GetKindTable() const
{
    MEMORY* memory = MemoryOf(this);
    return memory ? memory->GetTableFor(GetType()) : nullptr;
}

TYPE_TABLE* WORD_ROOT::GetKindTable() const
{
    MEMORY* memory = MemoryOf(this);
    return memory ? memory->GetTableFor(GetType()) : nullptr;
}

TYPE_TABLE* WORD_SUFFIX::GetKindTable() const
{
    MEMORY* memory = MemoryOf(this);
    return memory ? memory->GetTableFor(GetType()) : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Fields
//-------------------------------------------------------------------------

WORD_SNIPPET::WORD_SNIPPET(vMEMORY* owner, const char* text, WORD_FLAGS_t mask) : INTERFACEABLE(owner)
{
    // The mask is kept only with an accepted text. A null or too long text leaves the piece empty
    // with a default Type, while "" is accepted and keeps the mask.
    if (text && SetText(text))
        Type = mask;
}

// Repeated letters share a bit, so the mask tells which letters occur, not how often. "lance" sets
// bits 11, 0, 13, 2 and 4, which gives 0x2815. Digits, accented bytes and other characters set
// nothing, and a null text gives 0.
uint32_t WORD_SNIPPET::LettersOf(const char* keyText)
{
    uint32_t letters = 0;
    for (const char* p = keyText; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            letters |= 1u << (*p - 'a');
    return letters;
}

bool WORD_SNIPPET::SetText(const char* text)
{
    // A null text counts as empty. The length is checked before anything is written, so a refused
    // text leaves the fields as they were. It counts bytes: a letter stored on two bytes uses two
    // of the 15.
    const size_t length = text ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(kTextMax))
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        szText[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    szText[length] = 0;
    nLen = static_cast<int16_t>(length);
    // Rename searches for duplicates with this same call on the text as given, so the two must
    // stay alike. "Re" and "re" share szText but have different ids.
    uTextId = Crc32(text ? text : "", -1, 0);
    // The order matters here: the key is made from the lowered szText, and the letters are then
    // read from that key.
    NormaliseKeyText(szText, szKey, true);
    uLetters = LettersOf(szKey);
    // While a piece is being constructed its id is still -1, so no cluster is named here;
    // CreatePiece does that once the id is assigned.
    if (id != -1 && length > 0)
        INTERFACEABLE::SetName(this, text);
    return true;
}

void WORD_SNIPPET::Clear()
{
    // Without its kind, the piece can no longer be traced to its bucket by GetIndex, Destroy or
    // the destructor. A filed piece must therefore leave its index before it is cleared.
    nKind = kUnfiled;
    szText[0] = 0;
    szKey[0] = 0;
    nLen = 0;
    uTextId = 0;
}

//-------------------------------------------------------------------------
// [SECTION] Creation and entry
//-------------------------------------------------------------------------

namespace {

// Builds a piece in a cell of its type, then files it by length, gives it an id, enters it in its
// table and, for a new entry, names its cluster. The descriptor pushed on the construction stack
// is popped once on either path: here when no piece could be made, in EnterPiece otherwise.
template <typename T>
T* CreatePiece(MEMORY* memory, STATIC_TYPE which, int16_t kind, const char* text, WORD_FLAGS_t mask,
               int32_t requestedId, LEXICON_ENTRY entry)
{
    TYPE_DESC* desc = StaticType(which);
    TYPE_TABLE* table = memory && desc ? memory->GetTableFor(desc) : nullptr;
    // The length is tested before a cell is taken, because the constructor would not fail on a
    // long text but leave an empty piece. 15 bytes pass and 16 do not; a null text passes and
    // gives a piece of length 0.
    if (!table || (text && std::strlen(text) > static_cast<size_t>(WORD_SNIPPET::kTextMax)))
        return nullptr;
    *memory->constructionStack.Push() = desc;
    void* cell = desc->Take();
    T* piece = cell ? new (cell) T(memory, text, mask) : nullptr;
    if (!piece) {
        memory->constructionStack.count -= 1;
        return nullptr;
    }
    // The entry step: kind, index by length, element id.
    piece->nKind = kind;
    // The kind is the position in wordIndexes, and nLen, already set by the constructor, chooses
    // the bucket: "re" as a prefix goes to bucket 2 of index 1.
    WORD_INDEX::Add(&memory->wordIndexes[kind], piece);
    table->GetIdIndex()->Insert(piece, &piece->id, requestedId);
    T::AddToMemory(memory, piece);
    // Named once it has its id, so that the cluster gets one too.
    if (entry == LEXICON_NEW && text && text[0])
        LEXICON::NameLexiconCluster(piece, text);
    return piece;
}

template <typename T>
T* EnterPiece(MEMORY* memory, T* piece)
{
    if (!memory || !piece)
        return piece;
    // Pops the descriptor that CreatePiece pushed. A call without a matching push would unbalance
    // the stack.
    memory->constructionStack.count -= 1;
    TYPE_TABLE* table = memory->GetTableFor(piece->GetType());
    table->Add(piece, 0);
    // When two pieces of a kind share a text id, the key answers the later one; the earlier stays
    // in the table and in its length bucket.
    LEXICON::SetTableKey(table, piece->uTextId, piece);
    return piece;
}

} // namespace

WORD_PREFIX* WORD_PREFIX::Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                                 LEXICON_ENTRY entry)
{
    return CreatePiece<WORD_PREFIX>(memory, ST_WORD_PREFIX, kPrefix, text, mask, requestedId, entry);
}

WORD_ROOT* WORD_ROOT::Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                             LEXICON_ENTRY entry)
{
    return CreatePiece<WORD_ROOT>(memory, ST_WORD_ROOT, kRoot, text, mask, requestedId, entry);
}

WORD_SUFFIX* WORD_SUFFIX::Create(MEMORY* memory, const char* text, WORD_FLAGS_t mask, int32_t requestedId,
                                 LEXICON_ENTRY entry)
{
    return CreatePiece<WORD_SUFFIX>(memory, ST_WORD_SUFFIX, kSuffix, text, mask, requestedId, entry);
}

WORD_PREFIX* WORD_PREFIX::AddToMemory(MEMORY* memory, WORD_PREFIX* piece)
{
    return EnterPiece(memory, piece);
}

WORD_ROOT* WORD_ROOT::AddToMemory(MEMORY* memory, WORD_ROOT* piece)
{
    return EnterPiece(memory, piece);
}

WORD_SUFFIX* WORD_SUFFIX::AddToMemory(MEMORY* memory, WORD_SUFFIX* piece)
{
    return EnterPiece(memory, piece);
}

//-------------------------------------------------------------------------
// [SECTION] Destruction
//-------------------------------------------------------------------------

WORD_SNIPPET::~WORD_SNIPPET()
{
    MEMORY* memory = nullptr;
    const bool tearingDown = TearingDown(this, &memory);
    // Called before the test of the kind, so that it covers unfiled pieces too.
    LEXICON_LOAD::Forget(this);
    if (!memory || nKind < kRoot || nKind > kSuffix)
        return;
    WORD_INDEX* index = &memory->wordIndexes[nKind];
    // With a memory in hand, tearing down means that it is being cleared. The buckets may then
    // hold pointers to pieces already destroyed, so they are emptied without being read.
    if (tearingDown) {
        // Every piece goes: the index empties at once rather than piece by piece.
        for (DYN_ARRAY<WORD_SNIPPET*>& bucket : index->buckets)
            bucket.count = 0;
    } else {
        WORD_INDEX::Remove(index, this);
    }
    // The table is found through nKind because GetKindTable is virtual: called from this
    // destructor it would reach the base version, which returns null.
    if (flags & kElementMemoryOwned)
        LEXICON::ForgetTableKey(memory->GetTableFor(KindType(nKind)), uTextId, this);
}

WORD_AFFIX::~WORD_AFFIX()
{
    MEMORY* memory = nullptr;
    // Nothing is detached during a teardown, since the forms and tables to be scanned may already
    // be gone. Otherwise the cost is a pass over the memory's forms and ending tables for each
    // affix destroyed.
    if (TearingDown(this, &memory) || !memory)
        return;
    // A form or a table that kept the affix would reach a freed piece.
    if (TYPE_TABLE* forms = memory->GetTableFor(StaticType(ST_ASSOCIATION))) {
        for (void* element : forms->elements) {
            auto* form = static_cast<ASSOCIATION*>(element);
            // The casts bring the pointers to the common base, so that one destructor serves
            // prefixes and suffixes by comparing addresses.
            if (static_cast<WORD_AFFIX*>(form->pPrefix) == this)
                form->pPrefix = nullptr;
            if (static_cast<WORD_AFFIX*>(form->pSuffix) == this)
                form->pSuffix = nullptr;
        }
    }
    if (TYPE_TABLE* tables = memory->GetTableFor(StaticType(ST_ENDING_TAB))) {
        for (void* element : tables->elements) {
            auto* table = static_cast<ENDING_TAB*>(element);
            // The scan goes on after a match, because the same suffix can stand for several
            // persons, in both arrays and in several rules.
            for (int32_t p = 0; p < kPersonCount; ++p) {
                if (static_cast<WORD_AFFIX*>(table->apEndings[p]) == this)
                    table->apEndings[p] = nullptr;
                if (static_cast<WORD_AFFIX*>(table->apAltEndings[p]) == this)
                    table->apAltEndings[p] = nullptr;
            }
            for (ENDING_RULE* rule : table->aRules)
                if (static_cast<WORD_AFFIX*>(rule->pInfinitive) == this)
                    rule->pInfinitive = nullptr;
        }
    }
}

WORD_ROOT::~WORD_ROOT()
{
    MEMORY* memory = nullptr;
    const bool tearingDown = TearingDown(this, &memory);
    // The forms go with their root; each is told first that it has none, so
    // that it does not look for itself in the list being emptied.
    DYN_ARRAY<ASSOCIATION*> forms(std::move(aForms));
    TYPE_DESC* formType = StaticType(ST_ASSOCIATION);
    for (ASSOCIATION* form : forms) {
        form->pRoot = nullptr;
        // Without a reachable memory the forms are detached from the root but not deleted.
        if (memory)
            vMEMORY::DeleteElement(memory, form, formType);
    }
    // In a teardown the parent and the derived roots may have been destroyed first, so their
    // fields are not touched.
    if (!tearingDown) {
        for (WORD_ROOT* derived : aDerived)
            if (derived->pParent == this)
                derived->pParent = nullptr;
        if (pParent && pParent != this)
            pParent->aDerived.RemoveAtSwap(pParent->aDerived.IndexOf(this));
    }
    pParent = nullptr;
}

void WORD_SNIPPET::Destroy(WORD_SNIPPET* piece)
{
    if (!piece)
        return;
    // The type comes from nKind, so the piece must still be filed under its kind; without a type
    // or an owner nothing is destroyed.
    TYPE_DESC* type = KindType(piece->nKind);
    if (type && piece->owner)
        vMEMORY::DeleteElement(piece->owner, piece, type);
}

//-------------------------------------------------------------------------
// [SECTION] Roots
//-------------------------------------------------------------------------

void WORD_ROOT::SetParent(WORD_ROOT* parent, WORD_ROOT* root)
{
    if (!parent || !root)
        return;
    // The derived lists stay the inverse of the parents.
    if (root->pParent && root->pParent != parent)
        root->pParent->aDerived.RemoveAtSwap(root->pParent->aDerived.IndexOf(root));
    // A root set as its own parent, or under one of its descendants, is accepted here.
    // NextInfinitive relies on ROOT_CHAIN to stop on such a loop.
    root->pParent = parent;
    // Setting the same parent again must not list the root twice.
    if (parent->aDerived.IndexOf(root) < 0)
        *parent->aDerived.Push() = root;
    WORD_FLAGS_t::AddVerbGroup(&root->Type, parent->Type);
}

ASSOCIATION* WORD_ROOT::NextInfinitive(WORD_ROOT* root, int32_t* cursor)
{
    if (!root || !cursor)
        return nullptr;
    ROOT_CHAIN chain;
    // The offset is the number of forms on the roots already passed. With 3 forms on the root and
    // 2 on its parent, cursor 4 skips the root, then reads form 4 - 3 = 1 of the parent. Each call
    // starts again from the root, so adding or removing forms between calls shifts what the cursor
    // points at.
    int32_t offset = 0;
    for (WORD_ROOT* r = root; r; r = r->pParent) {
        if (!chain.Enter(r))
            return nullptr;
        while (*cursor - offset >= 0 && *cursor - offset < r->aForms.count) {
            ASSOCIATION* form = r->aForms[*cursor - offset];
            *cursor += 1;
            // The cursor has already moved past this form, so the next call resumes after it even
            // when no infinitive is found.
            if (form->Type.Shares(bVerb))
                return ASSOCIATION::FindInfinitive(form);
        }
        offset += r->aForms.count;
    }
    return nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] WORD_INDEX and look-ups
//-------------------------------------------------------------------------

void WORD_INDEX::Add(WORD_INDEX* index, WORD_SNIPPET* piece)
{
    if (!index || !piece || piece->nLen < 0)
        return;
    // Buckets are created up to the piece's length when needed, so shorter lengths may have empty
    // ones.
    DYN_ARRAY<WORD_SNIPPET*>* bucket = index->buckets.GrowToIndex(piece->nLen);
    *bucket->Push() = piece;
}

void WORD_INDEX::Remove(WORD_INDEX* index, WORD_SNIPPET* piece)
{
    // A piece without text sits in bucket 0 and leaves it too.
    if (!index || !piece || piece->nLen < 0 || piece->nLen >= index->buckets.count)
        return;
    // The bucket is found from the current nLen, so the length must not have changed since the
    // piece was added.
    DYN_ARRAY<WORD_SNIPPET*>& bucket = index->buckets[piece->nLen];
    bucket.RemoveAtSwap(bucket.IndexOf(piece));
}

bool WORD_SNIPPET::Rename(WORD_SNIPPET* piece, const char* text)
{
    MEMORY* memory = piece ? MemoryOf(piece) : nullptr;
    // An index here also proves that the piece, its memory and a valid kind exist, so they are not
    // tested again below.
    WORD_INDEX* index = GetIndex(piece);
    if (!index || !text || !text[0] || std::strlen(text) > static_cast<size_t>(kTextMax))
        return false;
    // The ids compared are those of the texts as given: "re" can become "Re", but not "re" again,
    // because the search would find the piece itself.
    if (LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), piece->nKind))
        return false;
    TYPE_TABLE* table = memory->GetTableFor(KindType(piece->nKind));
    // The piece must leave its bucket and key while nLen and uTextId still hold the old values,
    // since SetText overwrites both. Renaming "re" to "inter" takes it out of bucket 2 and puts it
    // in bucket 5.
    WORD_INDEX::Remove(index, piece);
    LEXICON::ForgetTableKey(table, piece->uTextId, piece);
    // The result needs no test: the length was checked above, and SetText refuses a text for no
    // other reason.
    piece->SetText(text);
    WORD_INDEX::Add(index, piece);
    LEXICON::SetTableKey(table, piece->uTextId, piece);
    return true;
}

WORD_INDEX* WORD_SNIPPET::GetIndex(const WORD_SNIPPET* piece)
{
    MEMORY* memory = piece ? MemoryOf(piece) : nullptr;
    if (!memory || piece->nKind < kRoot || piece->nKind > kSuffix)
        return nullptr;
    return &memory->wordIndexes[piece->nKind];
}

namespace LEXICON {

void SetTableKey(TYPE_TABLE* table, uint32_t key, void* element)
{
    if (!table)
        return;
    // An existing node is reused, including one that ForgetTableKey left with value 0, which keeps
    // one entry per key.
    if (ID_TREE_NODE* node = table->keyMap.Find(key))
        node->value = reinterpret_cast<uintptr_t>(element);
    else
        table->keyMap.Insert(key, reinterpret_cast<uintptr_t>(element));
}

void ForgetTableKey(TYPE_TABLE* table, uint32_t key, const void* element)
{
    if (!table)
        return;
    ID_TREE_NODE* node = table->keyMap.Find(key);
    // The node stays in the map with value 0. The comparison protects a later piece that took over
    // the same key: destroying the earlier one must not hide it.
    if (node && node->value == reinterpret_cast<uintptr_t>(element))
        node->value = 0;
}

void NameLexiconCluster(INTERFACEABLE* element, const char* text)
{
    MEMORY* memory = MemoryOf(element);
    if (!element || !text || !text[0])
        return;
    INTERFACEABLE::SetName(element, text);
    // Read after SetName, which may have just given the element its cluster.
    INTERFACEABLE::CLUSTER* cluster = element->cluster;
    // A cluster that already has an id keeps it, so naming an element again does not renumber its
    // cluster.
    if (!cluster || cluster->clusterId != -1 || !memory)
        return;
    if (TYPE_TABLE* clusters = memory->GetTableFor(StaticType(ST_CLUSTER)))
        clusters->GetIdIndex()->Insert(cluster, &cluster->clusterId, -1);
}

WORD_SNIPPET* FindSnippetByKey(MEMORY* memory, uint32_t key, int32_t kind)
{
    TYPE_DESC* type = WORD_SNIPPET::KindType(kind);
    if (!memory || !type)
        return nullptr;
    // The kind selects the type searched, and so the table; that is what makes the cast of the
    // result valid.
    return static_cast<WORD_SNIPPET*>(vMEMORY::FindByNameId(memory, type, &key));
}

WORD_SNIPPET* FindSnippetById(MEMORY* memory, int32_t id, int32_t kind)
{
    TYPE_DESC* type = WORD_SNIPPET::KindType(kind);
    if (!memory || !type)
        return nullptr;
    return static_cast<WORD_SNIPPET*>(vMEMORY::FindById(memory, type, id, 1));
}

} // namespace LEXICON
