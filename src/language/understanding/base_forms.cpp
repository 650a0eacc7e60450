// Base forms, infinitives and verb groups: the search of a form's base
// forms (its masculine singular, a verb's infinitive) among the forms of
// its root and of its root's origin, and their links; which kinds of
// meanings a form's word concept has, and which verb group an infinitive
// most likely has, for the memory's grammar repair.
//
// Index of this file:
// [SECTION] Base forms
// [SECTION] Meanings and verb groups
//
// The compatible-infinitive test of an analysis is in word_analysis.cpp.
#include "language/understanding/word_pieces.h"

#include "memory/model/riter.h"
#include "memory/model/concept.h"
#include "memory/model/element_memory.h"
#include "memory/model/static_types.h"

//-------------------------------------------------------------------------
// [SECTION] Base forms
//-------------------------------------------------------------------------

ASSOCIATION* ASSOCIATION::FindBaseFormIn(ASSOCIATION* form, const DYN_ARRAY<ASSOCIATION*>& forms, int32_t* cursor,
                                         int32_t offset, int fallback, int anyCategory)
{
    if (!form || !cursor)
        return nullptr;
    const WORD_FLAGS_t categories = form->Type.And(CATEGORY_MASK);
    // A feminine-only form is the base form of a word that has no masculine
    // (voiture of voitures), never of one that has (acteur, not actrice, is
    // the base of actrices).
    const auto feminineOnly = [](const ASSOCIATION* f) {
        return f->Type.Shares(bGenderF) && !f->Type.Shares(bGenderM);
    };
    bool masculine = false;
    for (const ASSOCIATION* f : forms)
        masculine = masculine || (f->Type.Shares(bGenderM) && f->Type.Shares(categories));
    ASSOCIATION* remembered = nullptr;
    while (*cursor - offset >= 0 && *cursor - offset < forms.count) {
        ASSOCIATION* g = forms[*cursor - offset];
        *cursor += 1;
        // A plural-only form is no base form, nor a feminine-only one
        // beside a masculine.
        if ((g->Type.Shares(bQtyMul) && !g->Type.Shares(bQtyOne)) ||
            (feminineOnly(g) && (masculine || !feminineOnly(form) || g->Type.Shares(bVerb))))
            continue;
        const bool qualifies = anyCategory || (g != form && g->Type.Shares(categories) &&
                                               (!form->Type.Shares(bVerb) || g->Type.Shares(bInfinitive)));
        if (!qualifies)
            continue;
        const bool verbSuffix = g->pSuffix && WORD_FLAGS_t::HasVerbGroup(g->pSuffix->Type);
        if (g->pPrefix == form->pPrefix && (g->pSuffix == form->pSuffix || verbSuffix))
            return g;
        if (fallback)
            remembered = g;
    }
    return remembered;
}

ASSOCIATION* ASSOCIATION::FindBaseForm(ASSOCIATION* form, int32_t* cursor, int fallback, int anyCategory)
{
    if (!form || !form->pRoot || !cursor)
        return nullptr;
    WORD_ROOT* root = form->pRoot;
    if (ASSOCIATION* found = FindBaseFormIn(form, root->aForms, cursor, 0, fallback, anyCategory))
        return found;
    if (root->pParent && root->pParent != root)
        return FindBaseFormIn(form, root->pParent->aForms, cursor, root->aForms.count, fallback, anyCategory);
    return nullptr;
}

void ASSOCIATION::LinkBaseForms(ASSOCIATION* form)
{
    int32_t cursor = 0;
    // Each answer moves the cursor on; the bound only guards damaged lists.
    const int32_t bound = form && form->pRoot ? form->pRoot->aForms.count +
                                                    (form->pRoot->pParent ? form->pRoot->pParent->aForms.count : 0) + 1
                                              : 0;
    for (int32_t turn = 0; turn < bound; ++turn) {
        ASSOCIATION* base = FindBaseForm(form, &cursor, 0, 0);
        if (!base)
            break;
        LinkForms(base, form);
    }
}

//-------------------------------------------------------------------------
// [SECTION] Meanings and verb groups
//-------------------------------------------------------------------------

int32_t ASSOCIATION::MeaningKinds(ASSOCIATION* form)
{
    CONCEPT* word = form ? CONCEPT::GetInterface(form) : nullptr;
    if (!word)
        return 0;
    int32_t kinds = 0;
    RITER iterator(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (kinds != 3 && NextMeaning(word, &pair, &iterator)->entry->relation)
        kinds |= pair.element && (pair.element->conceptFlags & kConceptAction) ? 1 : 2;
    return kinds;
}

void ASSOCIATION::GuessVerbGroup(ASSOCIATION* form)
{
    if (!form || !form->pRoot)
        return;
    for (WORD_ROOT* derived : form->pRoot->aDerived)
        if (derived->Type.Shares(bVerb)) {
            form->Type = form->Type.Or(bGroup3);
            return;
        }
    if (!form->pSuffix) {
        form->Type = form->Type.Or(bGroup3);
        return;
    }
    int32_t g1 = 0, g2 = 0, g3 = 0;
    MEMORY* memory = MemoryOf(form);
    TYPE_TABLE* forms = memory ? memory->GetTableFor(StaticType(ST_ASSOCIATION)) : nullptr;
    if (forms)
        for (void* element : forms->elements) {
            const auto* other = static_cast<const ASSOCIATION*>(element);
            if (!other->Type.Shares(bInfinitive) || other->pSuffix != form->pSuffix)
                continue;
            g1 += other->Type.Shares(bGroup1) ? 1 : 0;
            g2 += other->Type.Shares(bGroup2) ? 1 : 0;
            g3 += other->Type.Shares(bGroup3) ? 1 : 0;
        }
    // A tie goes to the lower group.
    if (g1 >= g2 && g1 >= g3)
        form->Type = form->Type.Or(bGroup1);
    else if (g2 >= g3)
        form->Type = form->Type.Or(bGroup2);
    else
        form->Type = form->Type.Or(bGroup3);
}
