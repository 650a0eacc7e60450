// The negation table (see negation_table.h).
//
// Index of this file:
// [SECTION] Related relations
// [SECTION] Checks
// [SECTION] Table
#include "language/generation/negation_table.h"

#include "language/generation/generation_lookups.h"
#include "language/generation/own_relations.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"

#include <optional>
#include <unordered_map>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Related relations
//-------------------------------------------------------------------------

bool IsInstanceLeaf(CONCEPT* node)
{
    return node && INTERFACEABLE::IsLevelZero(node) && !CONCEPT::HasChild(node);
}

// R's link, against which the links of the subject's relations are compared
// in one look-back. A subject's relations share few links, or have links of
// their own (one for each sentence said of it), and each comparison walks
// the graph: the answer for a link is kept for the rest of the look-back,
// which changes nothing in the memory.
class RELATED_LINKS {
public:
    explicit RELATED_LINKS(RELATION* r) : r_(r), a_(EndConcept(r, 1)) {}

    // Q, of link b, says the same kind of thing as R: two individual links
    // of one effective parent, or R's link a kind of Q's by R's truth (for
    // a false R: known not to be one, as a link made for a negated relation
    // is). An action class no instance was made of yet also stands at level
    // 0 without children: two such links of different parents are still
    // compared by kind, or a link made for R would never meet its own class.
    bool IsRelatedLink(CONCEPT* b)
    {
        if (!a_ || !b)
            return false;
        const auto [at, added] = known_.try_emplace(b, false);
        if (added)
            at->second = Compare(b);
        return at->second;
    }

private:
    bool Compare(CONCEPT* b)
    {
        // The parents first: they are found from the link's own relations,
        // where telling a leaf walks every relation the link is an end of.
        if (AParent() == CONCEPT::GetEffectiveParent(b) && ALeaf() && IsInstanceLeaf(b))
            return true;
        return IsAByTruth(a_, b, r_->data.fTruth);
    }

    CONCEPT* AParent()
    {
        if (!aParentKnown_) {
            aParent_ = CONCEPT::GetEffectiveParent(a_);
            aParentKnown_ = true;
        }
        return aParent_;
    }

    bool ALeaf()
    {
        if (aLeaf_ < 0)
            aLeaf_ = IsInstanceLeaf(a_) ? 1 : 0;
        return aLeaf_ != 0;
    }

    RELATION* r_;
    CONCEPT* a_;
    CONCEPT* aParent_ = nullptr;
    bool aParentKnown_ = false;
    int aLeaf_ = -1;
    std::unordered_map<CONCEPT*, bool> known_;
};

// Calls visit(Q) for each relation Q of R's subject (as subject or link)
// that holds a kind of R's target at its target or fourth end and is
// related to R, until visit answers true; answers whether one did.
template <typename VISIT>
bool AnyRelated(RELATION* r, VISIT visit)
{
    CONCEPT* subject = EndConcept(r, 0);
    CONCEPT* target = EndConcept(r, 2);
    if (!subject || !target)
        return false;
    RELATED_LINKS links(r);
    // The link first: it rules out most relations of a subject that a used
    // memory holds many of, and costs less than the kind test of their ends.
    const auto related = [&](CONCEPT* link) { return links.IsRelatedLink(link); };
    return FindOwnRelationThrough(subject, related, [&](RELATION* q, int32_t) {
               CONCEPT* t = EndConcept(q, 2);
               CONCEPT* p = EndConcept(q, 3);
               return (IsKindOf(t, target) || IsKindOf(p, target)) && visit(q);
           }) != nullptr;
}

// What the three checks ask of the related relations, read in one walk: the
// table asks them in turn of one relation, and a subject said in a long
// dialog has thousands of relations to look back through.
struct RELATED_TRUTHS {
    bool heldTrue = false;          // some related Q held true (above 0)
    bool otherExactlyTrue = false;  // some Q other than R held exactly true
    bool otherExactlyFalse = false; // some Q other than R held exactly false
};

RELATED_TRUTHS ReadRelatedTruths(RELATION* r)
{
    RELATED_TRUTHS truths;
    AnyRelated(r, [&](RELATION* q) {
        const float truth = q->data.fTruth;
        truths.heldTrue = truths.heldTrue || truth > 0.0f;
        if (q != r) {
            truths.otherExactlyTrue = truths.otherExactlyTrue || truth == 1.0f;
            truths.otherExactlyFalse = truths.otherExactlyFalse || truth == -1.0f;
        }
        // Held exactly true decides every check.
        return truths.otherExactlyTrue;
    });
    return truths;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Checks
//-------------------------------------------------------------------------

int32_t NegationCheckPlus(RELATION* relation)
{
    return AnyRelated(relation, [](RELATION* q) { return q->data.fTruth > 0.0f; }) ? 1 : 0;
}

int32_t NegationCheckJamais(RELATION* relation)
{
    bool neverTrue = true;
    bool knownFalse = false;
    AnyRelated(relation, [&](RELATION* q) {
        if (q == relation)
            return false;
        if (q->data.fTruth == 1.0f) {
            neverTrue = false;
            return true;
        }
        if (q->data.fTruth == -1.0f)
            knownFalse = true;
        return false;
    });
    return neverTrue && knownFalse ? 1 : 0;
}

int32_t NegationCheckPas(RELATION* relation)
{
    return NegationCheckPlus(relation) ? 0 : 1;
}

//-------------------------------------------------------------------------
// [SECTION] Table
//-------------------------------------------------------------------------

NEGATION_TABLE::NEGATION_TABLE(MEMORY* memory)
{
    checks.InitEmpty();
    words.InitEmpty();
    Fill(memory);
}

NEGATION_TABLE::~NEGATION_TABLE()
{
    checks.Free();
    words.Free();
}

void NEGATION_TABLE::Fill(MEMORY* memory)
{
    negationClass = memory ? memory->GetGrammarConcept(GX_negationAdverb) : nullptr;
    if (!negationClass)
        return;
    const auto pass = [this](bool last) {
        RITER children(negationClass, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        while (CONCEPT* child = CONCEPT::NextChildConcept(negationClass, &children)) {
            ASSOCIATION* form = ASSOCIATION::GetInterface(child);
            if (!form)
                continue;
            NEGATION_CHECK check = nullptr;
            if (last && form->uTextId == kNegationPasId)
                check = NegationCheckPas;
            else if (!last && form->uTextId == kNegationPlusId)
                check = NegationCheckPlus;
            else if (!last && form->uTextId == kNegationJamaisId)
                check = NegationCheckJamais;
            if (!check)
                continue;
            *checks.Push() = check;
            *words.Push() = child;
        }
    };
    pass(false);
    pass(true);
}

CONCEPT* NEGATION_TABLE::ChooseWord(RELATION* relation) const
{
    // The known checks answer from one look-back, as each would alone.
    std::optional<RELATED_TRUTHS> truths;
    const auto holds = [&](NEGATION_CHECK check) {
        if (check != NegationCheckPlus && check != NegationCheckJamais && check != NegationCheckPas)
            return check(relation) != 0;
        if (!truths)
            truths = ReadRelatedTruths(relation);
        if (check == NegationCheckPlus)
            return truths->heldTrue;
        if (check == NegationCheckJamais)
            return !truths->otherExactlyTrue && truths->otherExactlyFalse;
        return !truths->heldTrue;
    };
    for (int32_t i = 0; i < checks.count && i < words.count; ++i)
        if (holds(checks.data[i]))
            return words.data[i];
    return nullptr;
}
