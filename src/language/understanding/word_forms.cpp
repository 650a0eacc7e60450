// The lexicon's side of word forms (ASSOCIATION, memory/engine/word_meanings.h):
// the infinitive a verb form comes from, the forms similar to a form and
// their links, and what a form undoes of the lexicon when it is destroyed.
//
// Index of this file:
// [SECTION] Infinitives
// [SECTION] Similar forms
// [SECTION] Destruction
#include "language/understanding/word_forms.h"

#include "language/understanding/lexicon_dump.h"
#include "language/understanding/word_pieces.h"

//-------------------------------------------------------------------------
// [SECTION] Infinitives
//-------------------------------------------------------------------------

namespace {

// Verb sources form short chains; one that comes back on itself, or runs
// deeper than any real derivation, ends the search.
constexpr int32_t kSourceDepthMax = 32;

ASSOCIATION* FindInfinitiveFrom(ASSOCIATION* form, DYN_ARRAY<ASSOCIATION*>* visited, int32_t depth)
{
    if (form->Type.Shares(bInfinitive))
        return form;
    if (depth >= kSourceDepthMax)
        return nullptr;
    *visited->Push() = form;
    for (ASSOCIATION* source : form->aSources) {
        if (!source->Type.Shares(bVerb) || visited->IndexOf(source) >= 0)
            continue;
        if (ASSOCIATION* found = FindInfinitiveFrom(source, visited, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

ASSOCIATION* ASSOCIATION::FindInfinitive(ASSOCIATION* form)
{
    if (!form)
        return nullptr;
    DYN_ARRAY<ASSOCIATION*> visited;
    return FindInfinitiveFrom(form, &visited, 0);
}

//-------------------------------------------------------------------------
// [SECTION] Similar forms
//-------------------------------------------------------------------------

namespace {

bool IsBaseNumberAndGender(const WORD_FLAGS_t& mask)
{
    const bool pluralOnly = mask.Shares(bQtyMul) && !mask.Shares(bQtyOne);
    const bool feminineOnly = mask.Shares(bGenderF) && !mask.Shares(bGenderM);
    return !pluralOnly && !feminineOnly;
}

// One list of forms from the cursor on (offset: where the list starts in
// the cursor's count).
ASSOCIATION* NextSimilarIn(ASSOCIATION* model, const DYN_ARRAY<ASSOCIATION*>& forms, int32_t* cursor, int32_t offset,
                           int fallback, int mode)
{
    const WORD_FLAGS_t categories = model->Type.And(CATEGORY_MASK);
    const bool verbModel = model->Type.Shares(bVerb);
    ASSOCIATION* kept = nullptr;
    while (*cursor - offset >= 0 && *cursor - offset < forms.count) {
        ASSOCIATION* form = forms[*cursor - offset];
        *cursor += 1;
        if (!IsBaseNumberAndGender(form->Type))
            continue;
        const bool qualifies = mode != 0 || (form != model && form->Type.Shares(categories) &&
                                             (!verbModel || form->Type.Shares(bInfinitive)));
        if (!qualifies)
            continue;
        const bool verbSuffix = form->pSuffix && WORD_FLAGS_t::HasVerbGroup(form->pSuffix->Type);
        if (form->pPrefix == model->pPrefix && (form->pSuffix == model->pSuffix || verbSuffix))
            return form;
        if (fallback)
            kept = form;
    }
    return kept;
}

} // namespace

ASSOCIATION* ASSOCIATION::NextSimilar(ASSOCIATION* model, int32_t* cursor, int fallback, int mode)
{
    if (!model || !model->pRoot || !cursor)
        return nullptr;
    WORD_ROOT* root = model->pRoot;
    if (ASSOCIATION* found = NextSimilarIn(model, root->aForms, cursor, 0, fallback, mode))
        return found;
    if (root->pParent && root->pParent != root)
        return NextSimilarIn(model, root->pParent->aForms, cursor, root->aForms.count, fallback, mode);
    return nullptr;
}

void ASSOCIATION::LinkSimilar(ASSOCIATION* form)
{
    int32_t cursor = 0;
    while (ASSOCIATION* similar = NextSimilar(form, &cursor, 0, 0))
        Link(similar, form);
}

//-------------------------------------------------------------------------
// [SECTION] Destruction
//-------------------------------------------------------------------------

void LexiconFormDestroyed(ASSOCIATION* form, int tearingDown)
{
    LEXICON_LOAD::Forget(form);
    if (!tearingDown && form->pRoot)
        form->pRoot->aForms.RemoveAtSwap(form->pRoot->aForms.IndexOf(form));
}

void LexiconSetRootParent(WORD_ROOT* parent, WORD_ROOT* root)
{
    WORD_ROOT::SetParent(parent, root);
}
