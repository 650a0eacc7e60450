// The lexicon's records in the memory dump: the pieces' "Sni" records and
// cluster fields, the word forms' cluster fields, and the ids a load resolves
// at its end.
//
// Index of this file:
// [SECTION] Piece records
// [SECTION] Piece cluster fields
// [SECTION] Word forms
// [SECTION] Pending ids of a load
//
// Records are read field by field, so that fields come in any order and a
// key given twice keeps its last value; unknown keys are passed over.
#include "language/understanding/lexicon_dump.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "language/understanding/conjugation.h"
#include "language/understanding/word_analysis.h"
#include "memory/engine/dump_format.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/dump_values.h"
#include "memory/model/element_memory.h"
#include "memory/model/static_types.h"

#include <cstring>

namespace {

// Checksums of the field names, compared with the keyId of the parsed nodes. Case counts: "s", "i"
// and "t" are other fields than "S", "I" and "T". "ST" has two meanings: the mask in a piece's own
// record, the kind in its cluster fields. The piece's id is "I" in the first and "Id" in the
// second.
struct LEXICON_KEYS {
    uint32_t T = Crc32("T"), I = Crc32("I"), s = Crc32("s"), U = Crc32("U"), ST = Crc32("ST");
    uint32_t c = Crc32("c"), con = Crc32("con"), po = Crc32("po"), Id = Crc32("Id");
    uint32_t P = Crc32("P"), R = Crc32("R"), S = Crc32("S"), i = Crc32("i"), t = Crc32("t"), W = Crc32("W");
    uint32_t O = Crc32("O"), Ms = Crc32("Ms");
};

const LEXICON_KEYS& Keys()
{
    // Built on the first call, which C++ makes safe between threads, and read-only afterwards.
    static const LEXICON_KEYS keys;
    return keys;
}

MEMORY* MemoryOfHook(vMEMORY* memory)
{
    return memory ? memory->GetMemorySelf() : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Piece records
//-------------------------------------------------------------------------

void WORD_SNIPPET::FormatDump(WORD_SNIPPET* piece, DUMP_RECORD* record)
{
    // Clears the record first, so the caller may pass one already used. The kind, the id, the text
    // and the mask are written for each piece; ParseDump refuses a record without a kind or a
    // text.
    record->Clear();
    record->Append("{", 1);
    record->AppendInt64("T", piece->nKind, 0);
    record->AppendInt64("I", piece->id, 0);
    record->AppendString("s", piece->szText, 0);
    if (piece->currentUpdate && INTERFACEABLE::IsBare(piece))
        record->AppendInt64("U", piece->currentUpdate->id, 0);
    // The mask goes out as a signed number, so one with its top bit set is written as negative.
    // ParseDump casts it back to unsigned and gets the same 64 bits.
    record->AppendInt64("ST", static_cast<int64_t>(piece->Type.Bits()), 1);
    // The fields of the piece's own class, an affix's concepts or a root's parent, must be added
    // before the record is closed.
    piece->WriteDumpExtra(record);
    record->Close('}');
}

// Answers 1 only when the whole record was written; a null argument or a short write gives 0.
int32_t WORD_SNIPPET::WriteDump(WORD_SNIPPET* piece, std::FILE* file)
{
    if (!piece || !file)
        return 0;
    DUMP_RECORD record;
    FormatDump(piece, &record);
    const size_t length = static_cast<size_t>(record.length);
    return std::fwrite(record.c_str(), 1, length, file) == length ? 1 : 0;
}

// Concepts are written by the name id of their cluster, since a pointer means nothing in another
// run. An affix without concepts gets no field at all.
void WORD_AFFIX::WriteDumpExtra(DUMP_RECORD* record)
{
    if (aConcepts.count == 0)
        return;
    record->Append("c:[", 3);
    for (CONCEPT* c : aConcepts) {
        // A null concept, or one that sits in no cluster, is written as 0.
        const uint32_t nameId = c && c->cluster ? c->cluster->nameId : 0;
        record->AppendInt64(nullptr, static_cast<int64_t>(nameId), 0);
    }
    record->Append("],", 2);
}

// The parent is written by its text id, which Resolve looks up among the roots.
void WORD_ROOT::WriteDumpExtra(DUMP_RECORD* record)
{
    // Signed: a text id with its top bit set is written as a negative number.
    if (pParent)
        record->AppendInt64("po", static_cast<int32_t>(pParent->uTextId), 0);
}

// Gathers all the fields before making the piece: Create needs the text, the mask and the id
// together, and which Create to call depends on the kind. Null means no piece was made from the
// record.
WORD_SNIPPET* WORD_SNIPPET::ParseDump(MEMORY* memory, const JSON_NODE* record)
{
    if (!memory || !record)
        return nullptr;
    const LEXICON_KEYS& keys = Keys();
    bool hasKind = false;
    int64_t kind = kUnfiled;
    // Handed to Create as it is when the record has no "I".
    int32_t id = -1;
    const char* text = nullptr;
    WORD_FLAGS_t mask;
    MEMORY_UPDATE* update = nullptr;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keys.T) {
            kind = DumpReadInt64(field);
            hasKind = true;
        } else if (field->keyId == keys.I) {
            id = static_cast<int32_t>(DumpReadInt64(field));
        } else if (field->keyId == keys.s) {
            text = DumpReadText(field, nullptr);
        } else if (field->keyId == keys.ST) {
            mask = WORD_FLAGS_t::FromBits(static_cast<uint64_t>(DumpReadInt64(field)));
        } else if (field->keyId == keys.U) {
            // Looked up by id at once, unlike the concept and parent ids, which wait for the end
            // of the load.
            update = FindUpdateRecord(memory, static_cast<int32_t>(DumpReadInt64(field)));
        }
    }
    // The writer never leaves out the kind or the text: such a record is passed over.
    if (!hasKind || !text)
        return nullptr;
    WORD_SNIPPET* piece = nullptr;
    // The classes differ by kind, so the kind picks the factory. An unknown kind leaves here
    // before anything is created.
    switch (kind) {
    case kRoot:
        piece = WORD_ROOT::Create(memory, text, mask, id, LEXICON_FROM_DUMP);
        break;
    case kPrefix:
        piece = WORD_PREFIX::Create(memory, text, mask, id, LEXICON_FROM_DUMP);
        break;
    case kSuffix:
        piece = WORD_SUFFIX::Create(memory, text, mask, id, LEXICON_FROM_DUMP);
        break;
    default:
        return nullptr;
    }
    if (!piece)
        return nullptr;
    // Without a known update the piece keeps whatever Create gave it.
    if (update)
        piece->currentUpdate = update;
    // Goes through the same record again for the fields of the piece's class. The ids found there
    // are only noted, not looked up.
    piece->ParseDumpExtra(record);
    return piece;
}

void WORD_AFFIX::ParseDumpExtra(const JSON_NODE* record)
{
    const LEXICON_KEYS& keys = Keys();
    const JSON_NODE* list = nullptr;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    // Either key names the concept list, though WriteDumpExtra writes only "c". No break, so the
    // last one in the record counts.
    for (int32_t f = 0; f < fields.count; ++f)
        if (fields.first[f].keyId == keys.c || fields.first[f].keyId == keys.con)
            list = fields.first + f;
    JSON_CHILDREN ids = JSON_NODE::GetChildren(list);
    // Noted and not resolved, because the concept may not be loaded yet; Resolve replaces the ids
    // by pointers.
    for (int32_t k = 0; k < ids.count; ++k)
        LEXICON_LOAD::NoteAffixConcept(this, static_cast<uint32_t>(DumpReadInt64(ids.first + k)));
}

void WORD_ROOT::ParseDumpExtra(const JSON_NODE* record)
{
    const LEXICON_KEYS& keys = Keys();
    const JSON_NODE* parent = nullptr;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f)
        if (fields.first[f].keyId == keys.po)
            parent = fields.first + f;
    // The cast undoes the signed writing: a text id of 0xFFFFFFFE is stored as -2 and comes back
    // as 0xFFFFFFFE. A root without the field has no parent to wait for.
    if (parent)
        LEXICON_LOAD::NoteRootParent(this, static_cast<uint32_t>(DumpReadInt64(parent)));
}

//-------------------------------------------------------------------------
// [SECTION] Piece cluster fields
//-------------------------------------------------------------------------

int32_t WORD_SNIPPET::WriteDumpFields(char* buffer, int32_t size)
{
    // The writes below take no size, so the room for two values of at most kDumpValueMax is
    // checked beforehand. -1 tells the caller the buffer is too small, and it is left untouched.
    if (size <= 2 * kDumpValueMax)
        return -1;
    // Here "ST" is the kind, not the mask: the cluster only needs to find the piece again, and the
    // rest is in the piece's own record.
    int32_t n = DumpWriteInt64(buffer, "ST", nKind, 0);
    n += DumpWriteInt64(buffer + n, "Id", id, 0);
    return n;
}

INTERFACEABLE* WORD_SNIPPET::ParseClusterFields(vMEMORY* memory, const JSON_NODE* record)
{
    const LEXICON_KEYS& keys = Keys();
    int32_t kind = 0;
    int32_t id = 0;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        if (field->keyId == keys.ST)
            kind = static_cast<int32_t>(DumpReadInt64(field));
        else if (field->keyId == keys.Id)
            id = static_cast<int32_t>(DumpReadInt64(field));
    }
    // Finds a piece and never makes one, so its record must have been read before the cluster that
    // names it. Kind and id go together, as the look-up is by both.
    return LEXICON::FindSnippetById(MemoryOfHook(memory), id, kind);
}

//-------------------------------------------------------------------------
// [SECTION] Word forms
//-------------------------------------------------------------------------

namespace LEXICON {

// Returns the length without the closing zero, 0 for a null argument, or -1 when the buffer is too
// small. The text is built in a record of its own first, so a buffer that is too small is not
// partly written.
int32_t WriteFormFields(ASSOCIATION* form, char* buffer, int32_t size)
{
    if (!form || !buffer)
        return 0;
    DUMP_RECORD record;
    record.Clear();
    if (form->pPrefix)
        record.AppendInt64("P", form->pPrefix->id, 0);
    // Written even without a root, as -1, while a missing prefix or suffix is left out. When the
    // id finds no root, ParseFormFields works one out from the text.
    record.AppendInt64("R", form->pRoot ? form->pRoot->id : -1, 0);
    record.AppendString("i", form->szInfix, 1);
    if (form->pSuffix)
        record.AppendInt64("S", form->pSuffix->id, 0);
    record.AppendInt64("t", static_cast<int64_t>(form->Type.Bits()), 0);
    record.AppendString("W", form->szText, 0);
    // Left out when zero, which is also what a load assumes when the field is absent.
    if (form->uMissingSlots != 0)
        record.AppendInt64("Ms", static_cast<int64_t>(form->uMissingSlots), 0);
    if (form->aSources.count > 0) {
        // "W" already ends with its comma: the list follows a second one,
        // as stored dumps have it. Sources are written by text id.
        record.Append(",O:[", 4);
        for (ASSOCIATION* source : form->aSources)
            record.AppendInt64(nullptr, static_cast<int64_t>(source->uTextId), 0);
        // The closing bracket takes the place of the last id's comma: ",O:[12,40," becomes
        // ",O:[12,40]". It relies on the count test above, since in an empty list it would
        // overwrite the opening bracket.
        record.text[record.length - 1] = ']';
    }
    // The closing zero needs a byte too: a record of 100 characters fits a buffer of 101 but not
    // one of 100.
    if (record.length >= size)
        return -1;
    std::memcpy(buffer, record.c_str(), static_cast<size_t>(record.length) + 1);
    return record.length;
}

// Rebuilds one form from its cluster fields. The piece ids are resolved here, against pieces
// already loaded, while the ids of the source forms are only noted for Resolve. Null means the
// memory or record was missing, or the root or the form could not be made.
INTERFACEABLE* ParseFormFields(vMEMORY* vmemory, const JSON_NODE* record)
{
    MEMORY* memory = MemoryOfHook(vmemory);
    if (!memory || !record)
        return nullptr;
    const LEXICON_KEYS& keys = Keys();
    const JSON_NODE *prefixNode = nullptr, *rootNode = nullptr, *suffixNode = nullptr, *sources = nullptr;
    const char* infix = "";
    const char* text = "";
    WORD_FLAGS_t mask;
    uint64_t missingSlots = 0;
    JSON_CHILDREN fields = JSON_NODE::GetChildren(record);
    for (int32_t f = 0; f < fields.count; ++f) {
        const JSON_NODE* field = fields.first + f;
        const uint32_t key = field->keyId;
        if (key == keys.P) {
            prefixNode = field;
        } else if (key == keys.R) {
            rootNode = field;
        } else if (key == keys.S) {
            suffixNode = field;
        } else if (key == keys.i) {
            // A field without readable text leaves the value as it was, so infix and text are
            // never null.
            if (const char* value = DumpReadText(field, nullptr))
                infix = value;
        } else if (key == keys.W) {
            if (const char* value = DumpReadText(field, nullptr))
                text = value;
        } else if (key == keys.t) {
            mask = WORD_FLAGS_t::FromBits(static_cast<uint64_t>(DumpReadInt64(field)));
        } else if (key == keys.O) {
            sources = field;
        } else if (key == keys.Ms) {
            // Keeps only the bits of slots that exist. With three slots the mask would be 7, and a
            // stored 13 (binary 1101) would become 5. The shift needs a slot count below 64.
            missingSlots = static_cast<uint64_t>(DumpReadInt64(field)) & ((uint64_t{1} << kConjugationSlotCount) - 1);
        }
    }
    // Null both for a field that is absent and for an id that no piece of the kind has.
    auto piece = [memory](const JSON_NODE* node, int32_t kind) {
        return node ? FindSnippetById(memory, static_cast<int32_t>(DumpReadInt64(node)), kind) : nullptr;
    };
    // The casts hold because each look-up asks for the one kind that matches its class.
    auto* prefix = static_cast<WORD_PREFIX*>(piece(prefixNode, WORD_SNIPPET::kPrefix));
    auto* root = static_cast<WORD_ROOT*>(piece(rootNode, WORD_SNIPPET::kRoot));
    auto* suffix = static_cast<WORD_SUFFIX*>(piece(suffixNode, WORD_SNIPPET::kSuffix));
    const WORD_KEY key(text);
    if (!root) {
        // The root from the text: past the prefix, up to the suffix.
        char rootText[WORD_KEY::kTextMax + 1];
        // For "relancer" with the prefix "re" and the suffix "er", two characters are skipped,
        // leaving "lancer", and the cut at "er" leaves "lanc". A prefix as long as the whole text
        // gives an empty root instead of a read past its end.
        const size_t skip = prefix ? static_cast<size_t>(prefix->nLen) : 0;
        std::strcpy(rootText, skip < std::strlen(key.szText) ? key.szText + skip : "");
        if (suffix && suffix->nLen > 0)
            if (char* at = std::strstr(rootText, suffix->szText))
                *at = 0;
        // A root that already has this text is taken before a new one is made, so that forms with
        // the same root share it.
        root = static_cast<WORD_ROOT*>(FindSnippetByKey(memory, Crc32(rootText, -1, 0), WORD_SNIPPET::kRoot));
        if (!root)
            root = WORD_ROOT::CreateWithText(memory, rootText, mask, LEXICON_FROM_DUMP);
        // A form is not made without a root.
        if (!root)
            return nullptr;
    }
    // Every record is one form of its own, with its mask as written: looking
    // it up by its pieces would hand another form of the same pieces (and
    // that form's cluster) to this record.
    ASSOCIATION* form = CreateForm(&key, prefix, root, infix, suffix, mask, 0, LEXICON_FROM_DUMP);
    if (!form)
        return nullptr;
    // Set again after the creation, so the form ends with exactly the mask of the record whatever
    // CreateForm made of it.
    form->Type = mask;
    form->uMissingSlots = missingSlots;
    JSON_CHILDREN ids = JSON_NODE::GetChildren(sources);
    // A source may be a form that comes later in the dump, hence the note instead of a look-up.
    for (int32_t k = 0; k < ids.count; ++k)
        LEXICON_LOAD::NoteFormSource(form, static_cast<uint32_t>(DumpReadInt64(ids.first + k)));
    return form;
}

} // namespace LEXICON

//-------------------------------------------------------------------------
// [SECTION] Pending ids of a load
//-------------------------------------------------------------------------

namespace {

// One reference still to be resolved. A null element marks an entry whose element was forgotten;
// what the id stands for depends on the list it is in.
template <typename T>
struct PENDING_ID {
    T* element;
    uint32_t id;
};

// The ids read by the load running on this thread, for its one memory.
struct PENDING_LOAD {
    // The memory the three lists belong to, null when no load is pending.
    MEMORY* memory = nullptr;
    DYN_ARRAY<PENDING_ID<ASSOCIATION>> sources;
    DYN_ARRAY<PENDING_ID<WORD_ROOT>> parents;
    DYN_ARRAY<PENDING_ID<WORD_AFFIX>> concepts;

    bool IsEmpty() const { return sources.count == 0 && parents.count == 0 && concepts.count == 0; }
    // The entries own nothing, so setting the counts to zero is enough to drop them.
    void Reset(MEMORY* owner)
    {
        memory = owner;
        sources.count = 0;
        parents.count = 0;
        concepts.count = 0;
    }
    // The lists of the element's memory, emptied first when they were kept
    // for another memory.
    PENDING_LOAD* For(const INTERFACEABLE* element)
    {
        MEMORY* owner = MemoryOf(element);
        if (owner != memory)
            Reset(owner);
        return this;
    }
};

// One per thread, so loads on different threads do not mix their ids. It holds bare pointers: an
// element that goes away before Resolve has to be passed to Forget.
thread_local PENDING_LOAD t_Pending;

template <typename T>
void ForgetIn(DYN_ARRAY<PENDING_ID<T>>& list, const void* element)
{
    // Entries are blanked and not removed, and Resolve passes over them. The loop does not stop at
    // the first match, since a form has one entry for each of its sources.
    for (PENDING_ID<T>& entry : list)
        if (entry.element == element)
            entry.element = nullptr;
}

template <typename T>
void AppendOnce(DYN_ARRAY<T*>* list, T* element)
{
    // Keeps a link single when a record names the same source twice or when two ids lead to the
    // same form.
    if (list->IndexOf(element) < 0)
        *list->Push() = element;
}

} // namespace

namespace LEXICON_LOAD {

// Called once per id: a form with three sources leaves three entries.
void NoteFormSource(ASSOCIATION* form, uint32_t id)
{
    *t_Pending.For(form)->sources.Push() = {form, id};
}

// The id is the checksum key of the parent's text, which is how Resolve finds the root.
void NoteRootParent(WORD_ROOT* root, uint32_t textId)
{
    *t_Pending.For(root)->parents.Push() = {root, textId};
}

void NoteAffixConcept(WORD_AFFIX* affix, uint32_t nameId)
{
    *t_Pending.For(affix)->concepts.Push() = {affix, nameId};
}

// Compares addresses and never reads the element, and sees only the lists of the calling thread.
// Outside a load the lists are empty and it returns at once.
void Forget(const void* element)
{
    if (t_Pending.IsEmpty())
        return;
    ForgetIn(t_Pending.sources, element);
    ForgetIn(t_Pending.parents, element);
    ForgetIn(t_Pending.concepts, element);
}

// Runs once the records are read, when the forms, roots and concepts they name can be found. It
// first turns the noted ids into links, then gives a cluster to the pieces left without one.
void Resolve(MEMORY* memory, const int32_t firstNew[4])
{
    if (!memory)
        return;
    // Ids noted for another memory are left alone, but the cluster pass below still runs.
    if (t_Pending.memory == memory) {
        // Sources by text id, else by key id (the id older dumps wrote).
        ID_TREE byKeyId;
        // The key id index is filled only when a first source is not found by its text id, so a
        // dump that uses text ids alone does not pay for it.
        bool keyIdsMade = false;
        TYPE_TABLE* forms = memory->GetTableFor(StaticType(ST_ASSOCIATION));
        for (const PENDING_ID<ASSOCIATION>& entry : t_Pending.sources) {
            if (!entry.element)
                continue;
            ASSOCIATION* source = LEXICON::FindFormByText(memory, entry.id);
            if (!source && forms) {
                if (!keyIdsMade) {
                    for (void* element : forms->elements) {
                        auto* form = static_cast<ASSOCIATION*>(element);
                        // Of several forms with one key id, the first in the table is kept.
                        if (!byKeyId.Find(form->uKeyId))
                            byKeyId.Insert(form->uKeyId, reinterpret_cast<uintptr_t>(form));
                    }
                    keyIdsMade = true;
                }
                source = reinterpret_cast<ASSOCIATION*>(byKeyId.FindValue(entry.id));
            }
            // An id that finds no form is dropped, and a form is never linked as its own source.
            if (!source || source == entry.element)
                continue;
            // The link is kept on both sides, as the source in one form and as the target in the
            // other, so the two lists must change together.
            AppendOnce(&entry.element->aSources, source);
            AppendOnce(&source->aTargets, entry.element);
        }
        for (const PENDING_ID<WORD_ROOT>& entry : t_Pending.parents) {
            if (!entry.element)
                continue;
            auto* parent =
                static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, entry.id, WORD_SNIPPET::kRoot));
            // A root whose parent is not in the memory simply stays without one.
            if (!parent)
                continue;
            // Both directions again: the parent pointer and the parent's list of derived roots.
            entry.element->pParent = parent;
            AppendOnce(&parent->aDerived, entry.element);
        }
        TYPE_DESC* conceptType = StaticType(ST_CONCEPT);
        for (const PENDING_ID<WORD_AFFIX>& entry : t_Pending.concepts) {
            if (!entry.element)
                continue;
            auto* found = static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, conceptType, &entry.id));
            *entry.element->aConcepts.Push() = found;
        }
        // Also clears the owner, so a second call for this memory skips the ids and does only the
        // cluster pass.
        t_Pending.Reset(nullptr);
    }
    // Every piece sits in a named cluster of its own: one that no cluster
    // record of the dump took gets it now.
    const STATIC_TYPE kinds[3] = {ST_WORD_ROOT, ST_WORD_SUFFIX, ST_WORD_PREFIX};
    // The order of kinds fixes the meaning of firstNew: entry 1 is for roots, 2 for suffixes and 3
    // for prefixes. Entry 0 is not read here.
    for (int32_t k = 0; k < 3; ++k) {
        TYPE_TABLE* table = memory->GetTableFor(StaticType(kinds[k]));
        if (!table)
            continue;
        // Starts at the first piece this load added to the table, or at the beginning when no
        // array is given, which covers older pieces too.
        for (int32_t i = firstNew ? firstNew[k + 1] : 0; i < table->elements.count; ++i) {
            auto* piece = static_cast<WORD_SNIPPET*>(table->elements[i]);
            // A piece that already has a cluster keeps it, and one with an empty text is passed
            // over, as its text is what names the cluster.
            if (!piece->cluster && piece->nLen > 0)
                LEXICON::NameLexiconCluster(piece, piece->szText);
        }
    }
}

} // namespace LEXICON_LOAD
