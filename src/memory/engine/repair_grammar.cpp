// Repair passes over the lexicon: FixGrammar's mask rules on associations,
// prefixes, roots and suffixes, and SuppressUnusedGrammarItems. What the
// lexicon alone knows (texts, endings, roots, analysis) comes through its
// hooks; a rule whose hook is missing is skipped.
//
// Index of this file:
// [SECTION] Mask rules
// [SECTION] FixGrammar
// [SECTION] SuppressUnusedGrammarItems
#include "memory/engine/repair_passes.h"
#include "memory/engine/repair_support.h"

#include "core/log.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"

#include <cstring>

namespace MemoryFix {

// One function-local instance is built on the first call, so a caller running during static
// initialisation still gets a constructed table. The reference is mutable: whoever installs hooks
// writes the same object the passes read.
MEMORY_FIX_LEXICON_HOOKS& GetMemoryFixLexiconHooks()
{
    static MEMORY_FIX_LEXICON_HOOKS hooks;
    return hooks;
}

//-------------------------------------------------------------------------
// [SECTION] Mask rules
//-------------------------------------------------------------------------

namespace {

// Low bits 11-14 and 28.
constexpr uint32_t kLowExtras = 0x00007800u | 0x10000000u;
// High bits 9, 10, 12, 14, 15, 16, 18, 19 and 22-31.
constexpr uint32_t kHighExtras = 0x000DD600u | 0xFFC00000u;
// High bits 5-8, dropped from a plain verb mask.
constexpr uint32_t kHighVerbExtras = 0x000001E0u;
// While this bit is set, a verb mask keeps its high bits 5-8 and an association without type bits
// is not analysed again.
constexpr uint32_t kHighNumber = 0x00200000u;
constexpr uint32_t kLowType = 0x7FFu;
// The high bit "bQtyMul": a multiplying quantity, only for words in "s" or "x".
constexpr uint32_t kHighQtyMul = 0x100u;
constexpr uint32_t kLowAgreement = 0x01000000u;
constexpr uint32_t kLowRootCheckBits = 0x0E000000u;

bool IsEmpty(const WORD_FLAGS_t& mask)
{
    return mask.low == 0 && mask.high == 0;
}

// A null target is ignored, so callers can pass a hook's result without checking it.
void OrInto(WORD_FLAGS_t* into, const WORD_FLAGS_t& mask)
{
    if (into) {
        into->low |= mask.low;
        into->high |= mask.high;
    }
}

// Null and empty text both give false; the length test also keeps text[n - 1] from reading before
// the string. Only lower-case letters match.
bool EndsInSOrX(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    return n > 0 && (text[n - 1] == 's' || text[n - 1] == 'x');
}

bool IsArticleException(uint32_t id)
{
    for (uint32_t exception : kArticleFlagExceptions)
        if (id == exception)
            return true;
    return false;
}

} // namespace

// Neither the type bits nor kHighNumber are among the extras, so the verb test sees them unchanged
// and a second run changes nothing. Example: low 0x7802 with high 0x3E0 becomes low 0x2, high 0;
// with low 0x7803 the type is not exactly verb, and high ends as 0x1E0.
void ClearGrammarExtras(WORD_FLAGS_t* mask)
{
    if (!mask)
        return;
    mask->low &= ~kLowExtras;
    mask->high &= ~kHighExtras;
    if ((mask->low & kLowType) == kWordVerb && !(mask->high & kHighNumber))
        mask->high &= ~kHighVerbExtras;
}

void ApplyEndingAgreement(WORD_FLAGS_t* mask, int32_t answer)
{
    // Without this return, an answer of 0 would reach both else branches and clear 0x2, 0x8 and
    // 0x1.
    if (!mask || (answer & 0x3) == 0)
        return;
    // Example: low 0x9 with answer 1 becomes 0x01000002. Answer 2 clears 0x2 but leaves an
    // agreement bit that was already there.
    if (answer & 0x1)
        mask->low |= kLowAgreement | 0x2u;
    else
        mask->low &= ~0x2u;
    if (answer & 0x2)
        mask->low |= 0x8u | 0x1u;
    else
        mask->low &= ~(0x8u | 0x1u);
}

//-------------------------------------------------------------------------
// [SECTION] FixGrammar
//-------------------------------------------------------------------------

namespace {

void RefreshAssociation(ASSOCIATION* a, const MEMORY_FIX_LEXICON_HOOKS& h)
{
    // A reference into the association: every rule below edits it in place, and hooks given the
    // association see the mask as changed so far.
    WORD_FLAGS_t& mask = a->Type;
    if (h.recomputeInfix)
        h.recomputeInfix(a);
    if (h.endingId && h.endingAgreement && h.endingId(a) == kAgreementEndingId)
        ApplyEndingAgreement(&mask, h.endingAgreement(a));
    // The analysis replaces the whole mask, so it runs only when no type is known. A non-zero
    // agreement answer has just set 0x2 or 0x9, which rules it out.
    if (!(mask.low & kLowType) && !(mask.high & kHighNumber) && h.analyseMask)
        mask = h.analyseMask(a);
    // The concept is handed the mask as it stands here, before the verb, root check and quantity
    // rules below.
    if (h.giveConceptMask)
        h.giveConceptMask(a, mask);
    WORD_FLAGS_t* ending = h.endingMask ? h.endingMask(a) : nullptr;
    if ((mask.low & kWordVerb) && ending && (ending->low & kLowAgreement) && h.hasDerivedEntries &&
        !h.hasDerivedEntries(a))
        mask.low |= kLowAgreement;
    if ((mask.low & kWordVerb) && !IsEmpty(h.categoryMask[0]) && !mask.Shares(h.categoryMask[0]))
        OrInto(&mask, h.categoryMask[0]);
    // The root check runs when none or two of the three bits are set: 0x0A000000 calls it,
    // 0x08000000 alone does not.
    if ((mask.low & kLowAgreement) && __builtin_popcount(mask.low & kLowRootCheckBits) % 2 == 0 && h.rootCheck)
        h.rootCheck(a, &mask);
    if (mask.high & kHighQtyMul) {
        // With the text unknown, the flag stays.
        const char* text = h.text ? h.text(a) : nullptr;
        if (text && !EndsInSOrX(text)) {
            LogPrintf(">>removed flag bQtyMul from %s\n", text);
            mask.high &= ~kHighQtyMul;
        }
    }
    // Done last, so the ending and root receive the finished mask. This only adds bits: one
    // removed above stays in them if they already held it. Only the root's share is normalised.
    OrInto(ending, mask);
    OrInto(h.rootMask ? h.rootMask(a) : nullptr, h.normalise ? h.normalise(mask) : mask);
}

void RepairRoot(INTERFACEABLE* root, const MEMORY_FIX_LEXICON_HOOKS& h)
{
    if (h.dropSelfReference)
        h.dropSelfReference(root);
    WORD_FLAGS_t* mask = h.snippetMask ? h.snippetMask(root) : nullptr;
    if (!mask)
        return;
    // Sharing just the agreement bit does not count as belonging to the category. Mask 0x01000002
    // against category 0x01000040 shares only 0x01000000, so the category is added, giving
    // 0x01000042.
    const WORD_FLAGS_t shared = mask->And(h.categoryMask[1]);
    const bool onlyAgreement = shared.low == kLowAgreement && shared.high == 0;
    if ((mask->low & kWordVerb) && !IsEmpty(h.categoryMask[1]) && (IsEmpty(shared) || onlyAgreement))
        OrInto(mask, h.categoryMask[1]);
    // Clearing comes after the category mask is added, so extras that it brings are removed too.
    ClearGrammarExtras(mask);
}

TYPE_TABLE* TableOf(MEMORY* memory, STATIC_TYPE type)
{
    return memory->GetTableFor(StaticType(type));
}

} // namespace

void FixGrammar(MEMORY* memory)
{
    FIX_SCOPE scope("-FixGrammar", false);
    if (!memory)
        return;
    // Associations are refreshed first because that step ORs their masks into their endings and
    // roots; cleaning roots earlier would let the extras back in. The associations' own extras are
    // cleared last, once they have been passed on.
    const MEMORY_FIX_LEXICON_HOOKS& h = GetMemoryFixLexiconHooks();
    // Mask rules create and destroy nothing: the tables are walked as they are.
    if (TYPE_TABLE* table = TableOf(memory, ST_ASSOCIATION))
        for (void* element : table->elements)
            RefreshAssociation(static_cast<ASSOCIATION*>(element), h);
    if (TYPE_TABLE* table = TableOf(memory, ST_WORD_PREFIX))
        for (void* element : table->elements)
            ClearGrammarExtras(h.snippetMask ? h.snippetMask(static_cast<INTERFACEABLE*>(element)) : nullptr);
    if (TYPE_TABLE* table = TableOf(memory, ST_WORD_ROOT))
        for (void* element : table->elements)
            RepairRoot(static_cast<INTERFACEABLE*>(element), h);
    if (TYPE_TABLE* table = TableOf(memory, ST_WORD_SUFFIX))
        for (void* element : table->elements)
            ClearGrammarExtras(h.snippetMask ? h.snippetMask(static_cast<INTERFACEABLE*>(element)) : nullptr);
    if (TYPE_TABLE* table = TableOf(memory, ST_ASSOCIATION))
        for (void* element : table->elements) {
            auto* a = static_cast<ASSOCIATION*>(element);
            ClearGrammarExtras(&a->Type);
            // The cast matches the unsigned exception list, where some ids exceed the signed
            // 32-bit range.
            if ((a->Type.low & 0x40) && IsArticleException(static_cast<uint32_t>(a->id)))
                a->Type.low &= ~0x10u;
        }
}

//-------------------------------------------------------------------------
// [SECTION] SuppressUnusedGrammarItems
//-------------------------------------------------------------------------

void SuppressUnusedGrammarItems(MEMORY* memory)
{
    FIX_SCOPE scope("-SuppressUnusedGrammarItems", false);
    if (!memory)
        return;
    // Roots are examined before associations, so a root that becomes unused only through a
    // deletion in the second loop stays until another run.
    const MEMORY_FIX_LEXICON_HOOKS& h = GetMemoryFixLexiconHooks();
    // From the last element down: a removal fills its slot with the last
    // element, which was already looked at.
    if (TYPE_TABLE* roots = TableOf(memory, ST_WORD_ROOT); roots && h.isUnusedRoot)
        for (int32_t i = roots->elements.count - 1; i >= 0; --i) {
            // The count is read again because it may have dropped by more than one. If deleting at
            // 4 leaves three elements, index 3 is skipped and the walk resumes at 2.
            if (i >= roots->elements.count)
                continue;
            auto* root = static_cast<INTERFACEABLE*>(roots->elements[i]);
            if (h.isUnusedRoot(root)) {
                vMEMORY::DeleteElement(memory, root, roots->type);
                ++scope.fixed;
            }
        }
    if (TYPE_TABLE* associations = TableOf(memory, ST_ASSOCIATION))
        for (int32_t i = associations->elements.count - 1; i >= 0; --i) {
            if (i >= associations->elements.count)
                continue;
            auto* association = static_cast<INTERFACEABLE*>(associations->elements[i]);
            // Here the missing concept alone decides; no hook is needed, so this loop runs even
            // when no lexicon hooks are installed.
            if (!AsConcept(association)) {
                vMEMORY::DeleteElement(memory, association, associations->type);
                ++scope.fixed;
            }
        }
}

} // namespace MemoryFix
