// Meanings of words: the relation <word, meanAction, meaning> iterated,
// chosen, added and found; the sentence that means a concept; word-form
// concepts by text. The lexical records' registrations live here too.
//
// Index of this file:
// [SECTION] Lexical records
// [SECTION] Meanings
// [SECTION] Utterances and word forms
#include "memory/engine/word_meanings.h"

#include "core/crc32.h"
#include "core/json_reader.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/least_type.h"
#include "memory/model/element_memory.h"
#include "memory/model/element_create.h"
#include "memory/model/dump_values.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Lexical records
//-------------------------------------------------------------------------

namespace {

// Null until RegisterLexicalRecordTypes fills them. GetType, Create and GetInterface of the two
// record classes read them, so no record may be made or cast before registration has run.
TYPE_DESC* g_AssociationType = nullptr;
TYPE_DESC* g_WordTypeType = nullptr;

// Registers both types during static initialisation. The two pointers above are
// constant-initialised to null before any constructor runs, so their own initialisers cannot
// overwrite what is stored here.
struct LEXICAL_TYPES_STARTER {
    LEXICAL_TYPES_STARTER() { RegisterLexicalRecordTypes(); }
};
LEXICAL_TYPES_STARTER g_lexicalTypesStarter;

// The verb-group bits (groups 1 to 3), which a linked form takes from its source.
constexpr uint32_t kVerbGroupBits = 0x0E000000u;
// Marks, in the low word of a form's Type, a form whose destructor must also take it off the
// memory's list of articles.
constexpr uint32_t kArticleBit = 0x10u;

// Taking out one entry is enough for the link lists, because AppendFormOnce never puts a form on a
// list twice.
void RemoveFirst(DYN_ARRAY<ASSOCIATION*>* list, ASSOCIATION* form)
{
    list->RemoveAtSwap(list->IndexOf(form));
}

void AppendFormOnce(DYN_ARRAY<ASSOCIATION*>* list, ASSOCIATION* form)
{
    if (list->IndexOf(form) < 0)
        *list->Push() = form;
}

} // namespace

// WORD_TYPE hands over its own dump parser here; ASSOCIATION is completed without one.
void RegisterLexicalRecordTypes()
{
    g_AssociationType = CompleteElementType<ASSOCIATION>(StaticType(ST_ASSOCIATION));
    g_WordTypeType = CompleteElementType<WORD_TYPE>(StaticType(ST_WORD_TYPE), WORD_TYPE::ParseDump);
}

// One of the four bits is enough, whatever other bits the mask has; the high word is not looked
// at.
bool WORD_FLAGS_t::IsNominal(const WORD_FLAGS_t& mask)
{
    return (mask.low & (kWordNoun | kWordAdjective | kWordArticle | kWordProperName)) != 0;
}

WORD_FORM_HOOKS& GetWordFormHooks()
{
    // A local static is built on the first call, so static initialisers of other files can install
    // hooks here in any order.
    static WORD_FORM_HOOKS hooks;
    return hooks;
}

ASSOCIATION::~ASSOCIATION()
{
    // As the base destructor: only a live memory's form touches anything.
    const bool reachable = ProcessRunFlag() && (!owner || vMEMORY::IsLive(owner));
    // The memory is asked for only once the owner is known to be live. A form without an owner
    // counts as reachable while the process runs, so memory can still be null below.
    MEMORY* memory = reachable ? MemoryOf(this) : nullptr;
    const bool tearingDown = !reachable || (memory && (memory->internalFlags & kMemoryClearing));
    if (!tearingDown) {
        // Neighbours hold plain pointers to this form, so both directions must be cut before it
        // goes. Link refuses to join a form to itself, so neither loop changes the list it is
        // walking. In a teardown the neighbours may already be destroyed, and their lists are left
        // alone.
        for (ASSOCIATION* source : aSources)
            RemoveFirst(&source->aTargets, this);
        for (ASSOCIATION* target : aTargets)
            RemoveFirst(&target->aSources, this);
        if (memory && (Type.low & kArticleBit))
            RemoveFirst(&memory->articles, this);
    } else if (memory) {
        // The memory is being emptied: every form goes, and the list with them.
        memory->articles.count = 0;
    }
    // The form index must not hand out a destroyed form.
    if (memory && (flags & kElementMemoryOwned))
        if (TYPE_TABLE* table = memory->GetTableFor(g_AssociationType))
            if (ID_TREE_NODE* node = table->keyMap.Find(uTextId); node && node->value == reinterpret_cast<uintptr_t>(this))
                node->value = 0;
    // Told last, when the links are already cut; the second argument is 1 when the whole memory is
    // being cleared. An unreachable form is not reported at all.
    if (reachable)
        if (WORD_FORM_HOOKS& hooks = GetWordFormHooks(); hooks.formDestroyed)
            hooks.formDestroyed(this, tearingDown ? 1 : 0);
}

TYPE_DESC* ASSOCIATION::GetType() const
{
    return g_AssociationType;
}

void ASSOCIATION::MergeFrom(INTERFACEABLE* other)
{
    ASSOCIATION* form = GetInterface(other);
    if (!form || form == this)
        return;
    // The sources go first: Link copies the verb-group bits from source to target, so bits gained
    // here are passed on to the targets in the second loop. Where this form is itself a neighbour
    // of the other, Link skips the pair and no self-link arises. The other form keeps its own
    // links.
    for (int32_t i = 0; i < form->aSources.count; ++i)
        Link(form->aSources[i], this);
    for (int32_t i = 0; i < form->aTargets.count; ++i)
        Link(this, form->aTargets[i]);
}

float ASSOCIATION::Similarity(INTERFACEABLE* other, uint32_t mode)
{
    (void)mode;
    const ASSOCIATION* form = GetInterface(other);
    if (!form)
        return 0.0f;
    // Each equal part is worth a quarter, and two missing parts count as equal. Forms that differ
    // only in their suffix score 3 / 4 = 0.75.
    int32_t points = 0;
    points += pPrefix == form->pPrefix ? 1 : 0;
    points += pRoot == form->pRoot ? 1 : 0;
    points += pSuffix == form->pSuffix ? 1 : 0;
    points += std::strcmp(szInfix, form->szInfix) == 0 ? 1 : 0;
    return static_cast<float>(points) / 4.0f;
}

int32_t ASSOCIATION::WriteDumpFields(char* buffer, int32_t size)
{
    DUMP_LEXICON_HOOKS* hooks = GetDumpLexiconHooks();
    return hooks->writeForm ? hooks->writeForm(this, buffer, size) : 0;
}

ASSOCIATION* ASSOCIATION::Create(vMEMORY* memory, WORD_FLAGS_t mask)
{
    ASSOCIATION* association = CreateElement<ASSOCIATION>(g_AssociationType, memory);
    if (association)
        association->Type = mask;
    return association;
}

ASSOCIATION* ASSOCIATION::GetInterface(INTERFACEABLE* element)
{
    return static_cast<ASSOCIATION*>(GetFacet(element, g_AssociationType));
}

ASSOCIATION* ASSOCIATION::Link(ASSOCIATION* source, ASSOCIATION* target)
{
    // The target comes back even when nothing is linked, so a non-null answer does not prove that
    // a link was made.
    if (!source || !target || source == target)
        return target;
    // Two different roots are tied together only when both exist and a hook is installed; the
    // forms are linked either way.
    if (source->pRoot != target->pRoot && source->pRoot && target->pRoot)
        if (WORD_FORM_HOOKS& hooks = GetWordFormHooks(); hooks.setRootParent)
            hooks.setRootParent(source->pRoot, target->pRoot);
    // The two lists mirror each other: whatever adds to or removes from one must do the same to
    // the other, or the destructor would leave a dangling pointer behind.
    AppendFormOnce(&target->aSources, source);
    AppendFormOnce(&source->aTargets, target);
    // Bits are only added: a target with 0x04000000 linked from a source with 0x02000000 ends with
    // 0x06000000. Unlink does not take them back.
    target->Type.low |= source->Type.low & kVerbGroupBits;
    return target;
}

void ASSOCIATION::Unlink(ASSOCIATION* source, ASSOCIATION* target)
{
    if (!source || !target)
        return;
    RemoveFirst(&source->aTargets, target);
    RemoveFirst(&target->aSources, source);
}

void ASSOCIATION::LinkFrom(ASSOCIATION* form, INTERFACEABLE* element)
{
    // The element is the source and the form the target. An element without an ASSOCIATION facet
    // comes out as null, which Link ignores.
    Link(GetInterface(element), form);
}

void ASSOCIATION::UnlinkFrom(ASSOCIATION* form, INTERFACEABLE* element)
{
    Unlink(GetInterface(element), form);
}

TYPE_DESC* WORD_TYPE::GetType() const
{
    return g_WordTypeType;
}

void WORD_TYPE::MergeFrom(INTERFACEABLE* other)
{
    // The union of both flag sets, so merging never loses a flag and the order of merges does not
    // matter.
    if (WORD_TYPE* type = GetInterface(other); type && type != this)
        Type = Type.Or(type->Type);
}

int32_t WORD_TYPE::WriteDumpFields(char* buffer, int32_t size)
{
    // DumpWriteInt64 is not told the buffer's size, so the room is checked here; a buffer of
    // exactly kDumpValueMax is refused too.
    if (size <= kDumpValueMax)
        return -1;
    return DumpWriteInt64(buffer, "Bf", static_cast<int64_t>(Type.Bits()), 0);
}

WORD_TYPE* WORD_TYPE::Create(vMEMORY* memory, WORD_FLAGS_t mask)
{
    WORD_TYPE* type = CreateElement<WORD_TYPE>(g_WordTypeType, memory);
    if (type)
        type->Type = mask;
    return type;
}

WORD_TYPE* WORD_TYPE::GetInterface(INTERFACEABLE* element)
{
    return static_cast<WORD_TYPE*>(GetFacet(element, g_WordTypeType));
}

INTERFACEABLE* WORD_TYPE::ParseDump(vMEMORY* memory, const JSON_NODE* record)
{
    WORD_TYPE* type = Create(memory);
    // Reads back what WriteDumpFields wrote: the key must stay "Bf" in both places. The casts
    // between signed and unsigned keep all 64 bits, so a set top bit survives the round trip.
    if (type)
        type->Type = WORD_FLAGS_t::FromBits(static_cast<uint64_t>(DumpReadInt64(JSON_NODE::FindChild(record, Crc32("Bf")))));
    return type;
}

//-------------------------------------------------------------------------
// [SECTION] Meanings
//-------------------------------------------------------------------------

MEANING_PAIR* NextMeaning(CONCEPT* word, MEANING_PAIR* out, RITER* iterator)
{
    // The pair starts as the shared end entry and comes back so when no meaning is left. Callers
    // can therefore test entry->relation without first testing entry.
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean)
        return out;
    // Reached through the word's class, meanAction's own definition looks
    // like a meaning of every word.
    RELATION* definition = CONCEPT::GetDefiningRelation(mean);
    RITER local(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // Without a caller's iterator the walk starts afresh on each call and can only give the first
    // meaning; to go through them all, pass the same iterator every time.
    RITER* it = iterator ? iterator : &local;
    if (iterator && iterator->NotStarted() && iterator->walkMask == RITER_FILTERS[0])
        iterator->SetLinkFilter(mean, 255);
    // A meaning is a relation of which the word is the subject: the walk
    // need not read the records of its ancestors where they stand elsewhere.
    it->flags |= kRiterSubjectSide;
    // Only the link end is a candidate; relations where the word is not the
    // subject are skipped.
    const uint32_t flags = 0x1B0u | (iterator && iterator->walkMask == 0 ? 0x1u : 0x0u);
    // Turns again only after skipping meanAction's own definition; the iterator keeps its place,
    // so the next search goes on behind it.
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(word, &found, mean, flags, it);
        if (!found.entry->relation)
            return out;
        if (it->IsInherited() && found.entry->relation == definition)
            continue;
        // The element can be null although a relation was found, so callers check it separately.
        const RELATION_DATA_t* view = it->GetCurrentView();
        *out = {found.entry, view ? CONCEPT::Cast(view->T) : nullptr};
        return out;
    }
}

MEANING_PAIR* GetFirstMeaning(CONCEPT* word, MEANING_PAIR* out)
{
    return NextMeaning(word, out, nullptr);
}

CONCEPT* GetBestMeaning(CONCEPT* word)
{
    if (!word)
        return nullptr;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION* kept = nullptr;
    CONCEPT* keptMeaning = nullptr;
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation) {
        RELATION* candidate = pair.entry->relation;
        if (!kept) {
            kept = candidate;
            keptMeaning = pair.element;
            continue;
        }
        // A stronger general meaning does not displace a more specific one.
        const bool keptIsMoreSpecific = keptMeaning && pair.element && CONCEPT::IsA(keptMeaning, pair.element);
        // A kept "dog" at 0.6 stays against "animal" at 0.9, because a dog is an animal; against
        // an unrelated meaning at 0.9 it gives way. Equal power keeps the earlier one, so the
        // order of the walk decides ties.
        if (candidate->fPower > kept->fPower && !keptIsMoreSpecific) {
            kept = candidate;
            keptMeaning = pair.element;
        }
    }
    return keptMeaning;
}

RELATION* AddMeaning(CONCEPT* word, CONCEPT* meaning, int32_t flags)
{
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean || !meaning)
        return nullptr;
    return CONCEPT::CreateRelation(word, mean, meaning, nullptr, 1.0f, flags);
}

MEANING_PAIR* FindMeaning(MEANING_PAIR* out, CONCEPT* word, CONCEPT* meaning)
{
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(word);
    CONCEPT* mean = memory ? memory->GetAccessConcept(AX_meanAction) : nullptr;
    if (!mean || !meaning)
        return out;
    // All three ends are given, so this looks for the link to one particular meaning, where
    // NextMeaning accepts any.
    const RELATION_DATA_t pattern(word, mean, meaning, nullptr, 1.0f, 0);
    return CONCEPT::SearchRelations(word, out, &pattern, nullptr, 0x1);
}

int32_t HasOnlyActionMeanings(CONCEPT* word)
{
    if (!word)
        return 1;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    // One meaning that is unresolved or not an action settles the answer. A word without meanings
    // passes, as a null word does above.
    while (NextMeaning(word, &pair, &it)->entry->relation)
        if (!pair.element || !(pair.element->conceptFlags & kConceptAction))
            return 0;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Utterances and word forms
//-------------------------------------------------------------------------

MEANING_PAIR* FindUtteranceMeaning(CONCEPT* node, MEANING_PAIR* out, CONCEPT* speaker, CONCEPT* listener,
                                   CONCEPT** linkOut)
{
    if (!out)
        return nullptr;
    *out = {SharedEndEntry(), nullptr};
    MEMORY* memory = MemoryOf(node);
    if (!memory)
        return out;
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    CONCEPT* sentence = memory->GetAccessConcept(AX_sentence);
    CONCEPT* utterance = memory->GetAccessConcept(AX_sayAction);
    if (!mean || !sentence || !utterance)
        return out;
    // Without a given listener, the say action's own sub-element 2 takes the place in the pattern.
    if (!listener)
        listener = CONCEPT::GetSubElement(utterance, 2, 0);
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    const RELATION_DATA_t meaningPattern(sentence, mean, node, nullptr, 1.0f, 0);
    const uint32_t flags = 0x1C0u | (it.walkMask == 0 ? 0x1u : 0x0u);
    // Each turn takes the next sentence that means the node and asks whether the speaker said it
    // to the listener. The shared iterator carries the place from turn to turn, so every continue
    // moves on to another candidate.
    for (;;) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::SearchRelations(node, &found, &meaningPattern, &it, flags);
        if (!found.entry->relation)
            return out;
        const RELATION_DATA_t* view = it.GetCurrentView();
        CONCEPT* said = view ? CONCEPT::Cast(view->S) : nullptr;
        if (!said || !speaker)
            continue;
        // The sentence stands at the link end of the utterance, and the search starts from it
        // rather than from the speaker.
        const RELATION_DATA_t utterancePattern(speaker, utterance, listener, said, 1.0f, 0);
        CONCEPT::SEARCH_RESULT spoken;
        CONCEPT::SearchRelations(said, &spoken, &utterancePattern, nullptr, 0);
        if (!spoken.entry->relation)
            continue;
        // Written only on a match: a caller that reads it must set it beforehand or check the pair
        // first.
        if (linkOut)
            *linkOut = CONCEPT::Cast(spoken.entry->relation->data.L);
        *out = {spoken.entry, said};
        return out;
    }
}

RELATION* CreateWordForTarget(CONCEPT* node, const char* text)
{
    MEMORY* memory = MemoryOf(node);
    CONCEPT* wordClass = memory ? memory->GetAccessConcept(AX_word) : nullptr;
    if (!wordClass)
        return nullptr;
    CONCEPT* word = memory->CreateConcept(wordClass, nullptr, 0x200, 1.0f);
    if (!word)
        return nullptr;
    // The word means the node's sub-element 2, not the node itself. The result is not checked, so
    // the word goes on to get its text even when no meaning was added.
    AddMeaning(word, CONCEPT::GetSubElement(node, 2, 0), 0);
    CONCEPT* value = CONCEPT::SetTextValue(word, text, 0, nullptr);
    // The answer is the follower relation from the text value to the word, not the meaning
    // relation. When it is null, the word made above still exists.
    return value ? AddFollower(value, word, 1.0f, 0) : nullptr;
}

CONCEPT* FindWordByText(MEMORY* memory, const char* text)
{
    // The name is built in a 256-byte buffer: a longer text is refused
    // rather than cut, since a cut name would find another word.
    if (!memory || !text || std::strlen(text) > static_cast<size_t>(kWordTextMax))
        return nullptr;
    // The prefix and the NUL take 6 of the 256 bytes, so kWordTextMax may be at most 250.
    char name[256];
    std::snprintf(name, sizeof(name), "word:%s", text);
    // Only the CRC is handed over, so the match rests on the id of the whole name. The prefix must
    // stay the one GetWordFormConcept gives to new words, or they would not be found again.
    const uint32_t nameId = Crc32(name);
    return static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &nameId));
}
