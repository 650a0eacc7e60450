// Word analysis and word forms (see word_analysis.h).
//
// Index of this file:
// [SECTION] Analysis
// [SECTION] Mask of an analysis
// [SECTION] Similar forms and compatible infinitives
// [SECTION] Finding and making forms
// [SECTION] Numbers and infixes
#include "language/understanding/word_analysis.h"

#include "language/understanding/conjugation.h"
#include "language/understanding/ending_tables.h"
#include "language/understanding/manner_adverbs.h"
#include "language/understanding/noun_readings.h"
#include "language/understanding/root_search.h"
#include "memory/model/element_memory.h"
#include "memory/model/static_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void CopyText(char* out, size_t size, const char* text)
{
    const size_t n = text ? strnlen(text, size - 1) : 0;
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Analysis
//-------------------------------------------------------------------------

void WORD_ANALYSIS_t::TakeForm(ASSOCIATION* form)
{
    pForm = form;
    if (!form)
        return;
    pPrefix = form->pPrefix;
    pRoot = form->pRoot;
    pSuffix = form->pSuffix;
    Type = form->Type;
    CopyText(szInfix, sizeof(szInfix), form->szInfix);
    CopyText(szText, sizeof(szText), form->szText);
}

ASSOCIATION* WORD_ANALYSIS_t::VerbFormOfSpelling(MEMORY* memory, const WORD_KEY* key, uint32_t flags,
                                                 WORD_FLAGS_t* mask)
{
    // The verbs that may write the text stand on a root the text begins
    // with, at most an ending's few letters shorter than it.
    const int32_t length = static_cast<int32_t>(std::strlen(key->szText));
    for (int32_t cut = length; cut >= 2 && cut >= length - 3; --cut) {
        char stem[WORD_KEY::kTextMax + 1];
        std::memcpy(stem, key->szText, static_cast<size_t>(cut));
        stem[cut] = 0;
        const WORD_KEY stemKey(stem);
        auto* root = static_cast<WORD_ROOT*>(LEXICON::FindSnippetByKey(memory, stemKey.uTextId, WORD_SNIPPET::kRoot));
        // A root no verb stands on has no verb form to offer.
        if (!root || !root->Type.Shares(bVerb))
            continue;
        for (ASSOCIATION* form : root->aForms)
            if (form && form->uTextId == key->uTextId && form->Type.Shares(bVerb) &&
                std::strcmp(form->szText, key->szText) == 0) {
                *mask = form->Type;
                return form;
            }
        for (int32_t i = 0; i < root->aForms.count; ++i) {
            ASSOCIATION* verb = root->aForms[i];
            // Only the infinitive conjugates: its mask holds no tense but
            // the infinitive, no participle and no person.
            const WORD_FLAGS_t conjugation = TENSE_MASK.Without(bInfinitive).Or(bPresentPart).Or(PERSONS);
            if (!verb || !verb->Type.Shares(bVerb) || verb->Type.Shares(conjugation))
                continue;
            const WORD_FLAGS_t written = LEXICON::VerbFormMask(verb, key->szText);
            if (written.IsEmpty())
                continue;
            // Only a verb that writes the very spelling: the mask found may
            // come from a near form.
            char text[ASSOCIATION::kTextMax + 1] = {};
            ASSOCIATION* reused = LEXICON::Conjugate(verb, written, text, sizeof text);
            if (std::strcmp(reused ? reused->szText : text, key->szText) != 0)
                continue;
            if (!(flags & kNoConjugatedForm)) {
                if (ASSOCIATION* made = LEXICON::Conjugate(verb, written);
                    made && made->uTextId == key->uTextId && made->Type.Shares(bVerb)) {
                    *mask = made->Type;
                    return made;
                }
            }
            // The verb stands for its form, which these flags may not make.
            *mask = written.Without(VERB_GROUPS).Or(verb->Type.And(VERB_GROUPS)).Or(bVerb);
            return verb;
        }
    }
    return nullptr;
}

ASSOCIATION* WORD_ANALYSIS_t::Analyse(WORD_ANALYSIS_t* analysis, MEMORY* memory, const char* text, uint32_t flags)
{
    if (!analysis || !memory || !text || !text[0])
        return nullptr;
    CopyText(analysis->szText, sizeof(analysis->szText), text);
    const WORD_KEY key(analysis->szText);
    // The index keys the CRC-32 of the text, which two words may share
    // (raciner, tranchefiler): a stored form of another text is not this word.
    // A base form made only for its forms is no reading of its own text.
    if (ASSOCIATION* stored = LEXICON::FindFormByText(memory, key.uTextId);
        stored && std::strcmp(stored->szText, key.szText) == 0 && !stored->Type.Shares(kNounTableBaseBit)) {
        analysis->TakeForm(stored);
        if (stored->Type.Shares(bVerb) && !stored->Type.Shares(bNoun.Or(bAdjective)) &&
            LEXICON::JoinStoredVerbForm(analysis, memory, &key, flags))
            return analysis->pForm;
        ASSOCIATION* form = Complete(analysis, &key, flags, 1);
        // Only a noun, an adjective or a preposition shares its spelling
        // with an everyday verb form; the function words are left their
        // one reading, and their analysis its speed.
        if (form && !form->Type.Shares(bVerb) && form->Type.Shares(bNoun.Or(bAdjective).Or(bPrep))) {
            analysis->pVerbForm = VerbFormOfSpelling(memory, &key, flags, &analysis->VerbType);
            // A verb form made for the spelling takes its key in the index;
            // the stored form stays the one the text finds.
            if (analysis->pVerbForm && LEXICON::FindFormByText(memory, key.uTextId) != stored)
                LEXICON::SetTableKey(memory->GetTableFor(StaticType(ST_ASSOCIATION)), key.uTextId, stored);
        }
        return form;
    }
    if (ASSOCIATION* number = LEXICON::FindKnownWord(memory, &key)) {
        analysis->TakeForm(number);
        return number;
    }
    if (ASSOCIATION* adverb = LEXICON::FindMannerAdverb(memory, &key)) {
        analysis->TakeForm(adverb);
        return adverb;
    }
    // A conjugated form or a cut of the word on a known root; else, when
    // the flags allow new pieces, a cut that makes its root.
    WORD_KEY searched = key;
    if (!LEXICON::RecognizeConjugated(analysis, memory, &searched, flags)) {
        if (flags & kNoOtherForm)
            return nullptr;
        DecomposeWord(analysis, memory, &key);
    }
    if (!analysis->pRoot)
        return nullptr;
    return Complete(analysis, &key, flags, 1);
}

ASSOCIATION* WORD_ANALYSIS_t::Complete(WORD_ANALYSIS_t* analysis, const WORD_KEY* key, uint32_t flags, int32_t link)
{
    if (!analysis || !key)
        return nullptr;
    WORD_ANALYSIS_t& a = *analysis;
    a.uFlags &= ~kFoundBySimilarity;
    if (!a.pForm)
        a.pForm = LEXICON::FindForm(a.pPrefix, a.pRoot, a.szInfix, a.pSuffix, a.Type);
    // A verb mask is an infinitive's only when it holds no other tense, no
    // participle and no person: a cut whose mask kept every bit of its root
    // ("prend" with the infinitive bit among the others) is a conjugated form.
    const WORD_FLAGS_t conjugation = TENSE_MASK.Without(bInfinitive).Or(bPresentPart).Or(PERSONS);
    const bool conjugated =
        a.Type.Shares(bVerb) && (!a.Type.Shares(bInfinitive) || a.Type.Shares(conjugation));
    const bool allowed = conjugated ? !(flags & kNoConjugatedForm) : !(flags & kNoOtherForm);
    if (allowed) {
        if ((!a.pForm || a.pForm->uTextId != key->uTextId) && a.pRoot) {
            const WORD_KEY own(a.szText);
            ASSOCIATION* found = a.pForm;
            if (ASSOCIATION* made = LEXICON::CreateForm(&own, a.pPrefix, a.pRoot, a.szInfix, a.pSuffix, a.Type, link)) {
                if (found && link == 1)
                    ASSOCIATION::Link(found, made);
                a.pForm = made;
            }
        }
    } else if (!a.pForm) {
        a.pForm = FindSimilarForm(analysis, 0);
        if (a.pForm)
            a.uFlags |= kFoundBySimilarity;
    } else if (conjugated && a.pForm->uTextId != key->uTextId && a.pForm->Type.Shares(bInfinitive)) {
        // The verb stands for its form, which these flags may not make.
        a.uFlags |= kFoundBySimilarity;
    }
    return a.pForm;
}

ASSOCIATION* LookupWordByName(WORD_ANALYSIS_t* analysis, uint32_t flags, int32_t link)
{
    if (!analysis)
        return nullptr;
    const WORD_KEY key(analysis->szText);
    return WORD_ANALYSIS_t::Complete(analysis, &key, flags, link);
}

//-------------------------------------------------------------------------
// [SECTION] Mask of an analysis
//-------------------------------------------------------------------------

WORD_FLAGS_t WORD_ANALYSIS_t::ComputeType(WORD_ANALYSIS_t* analysis, int32_t force, WORD_FLAGS_t proposed)
{
    if (!analysis)
        return {};
    WORD_ANALYSIS_t& a = *analysis;
    a.Type = {};
    const WORD_ROOT* root = a.pRoot;
    if (!root)
        return a.Type;
    const WORD_SUFFIX* suffix = a.pSuffix;
    WORD_FLAGS_t pieces = suffix ? root->Type.And(suffix->Type) : root->Type;
    if (pieces.IsEmpty() && suffix)
        pieces = suffix->Type;
    WORD_FLAGS_t classes = pieces.And(CATEGORY_MASK);
    // A plural or feminine mark set aside leaves only nominal classes.
    if (a.uFlags & (kPluralSetAside | kFeminineSetAside))
        classes = classes.And(CLASS_NOUN.Or(CLASS_ARTICLE));
    bool verbPath = force != 0;
    if (!verbPath) {
        const bool verbEnding = suffix || (a.szInfix[0] == 0 && StemEndsDOrT(root));
        verbPath = verbEnding && pieces.Shares(bVerb) && (classes == bVerb || HasCompatibleInfinitive(analysis, root));
    }
    if (verbPath) {
        // Without a proposed mask, the conjugation of the root's verbs that
        // gives the text supplies one.
        if (proposed.IsEmpty()) {
            WORD_FLAGS_t matched;
            if (LEXICON::MatchConjugation(a.pRoot, a.szText, suffix, &matched) != 0.0f)
                proposed = matched;
        }
        if (!proposed.IsEmpty()) {
            WORD_FLAGS_t type = proposed.Without(VERB_GROUPS).Or(root->Type.And(VERB_GROUPS));
            a.Type = type.Without(ROOT_VERB_FEATURES).Or(root->Type.And(ROOT_VERB_FEATURES));
        } else {
            a.Type = root->Type.And(ROOT_VERB_FEATURES);
            if (suffix)
                a.Type = a.Type.Or(suffix->Type.And(SUFFIX_VERB_FEATURES));
        }
    } else {
        const WORD_FLAGS_t cls = WORD_FLAGS_t::ClassOf(classes);
        a.Type = cls.IsEmpty() ? pieces : pieces.And(cls);
    }
    return a.Type;
}

//-------------------------------------------------------------------------
// [SECTION] Similar forms and compatible infinitives
//-------------------------------------------------------------------------

ASSOCIATION* WORD_ANALYSIS_t::FindSimilarForm(WORD_ANALYSIS_t* analysis, int32_t mode)
{
    if (!analysis || !analysis->pRoot)
        return nullptr;
    // A template that no table holds: the analysis' prefix, root and mask.
    ASSOCIATION model(nullptr);
    model.pPrefix = analysis->pPrefix;
    model.pRoot = analysis->pRoot;
    model.Type = analysis->Type;
    ASSOCIATION* kept = nullptr;
    int32_t cursor = 0;
    // Each answer moves the cursor on; the bound only guards damaged lists.
    const int32_t bound = 2 * (analysis->pRoot->aForms.count + 1) +
                          2 * (analysis->pRoot->pParent ? analysis->pRoot->pParent->aForms.count : 0);
    for (int32_t turn = 0; turn < bound; ++turn) {
        ASSOCIATION* form = ASSOCIATION::NextSimilar(&model, &cursor, 1, mode);
        if (!form)
            break;
        const bool samePrefix = form->pPrefix == analysis->pPrefix;
        if (!kept || samePrefix)
            kept = form;
        if (samePrefix)
            break;
    }
    model.pRoot = nullptr;
    return kept;
}

bool WORD_ANALYSIS_t::HasCompatibleInfinitive(const WORD_ANALYSIS_t* analysis, const WORD_ROOT* root)
{
    if (!analysis)
        return false;
    ROOT_CHAIN chain;
    for (const WORD_ROOT* r = root; r; r = r->pParent) {
        if (!chain.Enter(r))
            return false;
        const WORD_FLAGS_t groups = analysis->pSuffix ? analysis->pSuffix->Type.And(VERB_GROUPS) : r->Type.And(bGroup3);
        const ASSOCIATION* remembered = nullptr;
        for (const ASSOCIATION* q : r->aForms) {
            if (!q->Type.HasAll(bVerb.Or(bInfinitive)))
                continue;
            if (analysis->pPrefix && analysis->pPrefix == q->pPrefix)
                return true;
            if ((analysis->pPrefix != nullptr) == (q->pPrefix != nullptr))
                remembered = q;
            if (q->pSuffix == analysis->pSuffix)
                return true;
            if (q->pSuffix && q->Type.Shares(groups))
                return true;
        }
        if (remembered && remembered->pPrefix && analysis->pPrefix &&
            remembered->pPrefix->nLen >= analysis->pPrefix->nLen)
            return true;
    }
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Finding and making forms
//-------------------------------------------------------------------------

namespace LEXICON {

ASSOCIATION* FindFormByText(MEMORY* memory, uint32_t textId)
{
    return memory ? static_cast<ASSOCIATION*>(vMEMORY::FindByNameId(memory, StaticType(ST_ASSOCIATION), &textId))
                  : nullptr;
}

ASSOCIATION* FindForm(WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix, WORD_SUFFIX* suffix,
                      WORD_FLAGS_t requested)
{
    if (!root)
        return nullptr;
    const char* wantedInfix = infix ? infix : "";
    const WORD_FLAGS_t wish = requested.And(NOUN_ONLY.Or(GENDERS));
    ASSOCIATION* first = nullptr;
    ASSOCIATION* taken = nullptr;
    for (ASSOCIATION* form : root->aForms) {
        if (form->pPrefix != prefix || form->pSuffix != suffix ||
            std::strncmp(form->szInfix, wantedInfix, ASSOCIATION::kInfixMax) != 0)
            continue;
        if (wish.IsEmpty() ? !form->Type.IsEmpty() : form->Type.HasAll(wish)) {
            taken = form;
            break;
        }
        if (!first)
            first = form;
    }
    if (!taken)
        taken = first;
    if (taken)
        taken->Type = taken->Type.Or(requested.And(CATEGORY_MASK));
    return taken;
}

ASSOCIATION* CreateForm(const WORD_KEY* key, WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix,
                        WORD_SUFFIX* suffix, WORD_FLAGS_t mask, int32_t link, LEXICON_ENTRY entry)
{
    MEMORY* memory = root ? MemoryOf(root) : nullptr;
    if (!key || !memory)
        return nullptr;
    WORD_FLAGS_t type = mask;
    // Nominal words with a person take its number.
    if (type.Shares(bNoun.Or(bAdjective).Or(bArticle).Or(bPronoun))) {
        if (type.Shares(bPers1.Or(bPers2).Or(bPers3)))
            type = type.Or(bQtyOne);
        else if (type.Shares(bPers1P.Or(bPers2P).Or(bPers3P)))
            type = type.Or(bQtyMul);
    }
    if (!type.Shares(CATEGORY_MASK))
        type = type.Or(bNoun);
    ASSOCIATION* form = ASSOCIATION::Create(memory);
    if (!form)
        return nullptr;
    *root->aForms.Push() = form;
    form->pPrefix = prefix;
    form->pRoot = root;
    form->pSuffix = suffix;
    form->Type = type;
    form->uKeyId = key->uKeyId;
    form->uTextId = key->uTextId;
    form->nTextLen = static_cast<uint8_t>(key->nLength);
    CopyText(form->szInfix, sizeof(form->szInfix), infix);
    form->nInfixLen = static_cast<uint8_t>(std::strlen(form->szInfix));
    if (type.Shares(bArticle))
        *memory->articles.Push() = form;
    CopyText(form->szKey, sizeof(form->szKey), key->szKey);
    CopyText(form->szText, sizeof(form->szText), key->szText);
    // The ending (what follows prefix, root and infix) written with accents
    // or capitals.
    const size_t at = static_cast<size_t>((prefix ? prefix->nLen : 0) + root->nLen + form->nInfixLen);
    const size_t textLength = std::strlen(form->szText);
    const size_t keyLength = std::strlen(form->szKey);
    const char* textEnding = form->szText + (at < textLength ? at : textLength);
    const char* keyEnding = form->szKey + (at < keyLength ? at : keyLength);
    form->uFlags = std::strcmp(textEnding, keyEnding) != 0 ? ASSOCIATION::kAccentedEnding : 0;
    SetTableKey(memory->GetTableFor(StaticType(ST_ASSOCIATION)), form->uTextId, form);
    if (entry == LEXICON_NEW)
        NameLexiconCluster(form, form->szText);
    if (link == 1)
        ASSOCIATION::LinkSimilar(form);
    return form;
}

void RekeyForm(ASSOCIATION* form)
{
    MEMORY* memory = form ? INTERFACEABLE::GetMemory(form) : nullptr;
    if (!memory)
        return;
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_ASSOCIATION));
    ForgetTableKey(table, form->uTextId, form);
    const WORD_KEY key(form->szText);
    CopyText(form->szKey, sizeof(form->szKey), key.szKey);
    form->uKeyId = key.uKeyId;
    form->uTextId = key.uTextId;
    form->nTextLen = static_cast<uint8_t>(key.nLength);
    SetTableKey(table, form->uTextId, form);
}

ASSOCIATION* FindOrCreateForm(const WORD_KEY* key, WORD_PREFIX* prefix, WORD_ROOT* root, const char* infix,
                              WORD_SUFFIX* suffix, WORD_FLAGS_t mask, int32_t link)
{
    // Only a form of the key's own text is found again: another word may
    // share the pieces (the adjective "prenant" is the bare stem "pren" with
    // no suffix, as the conjugated "prend" is).
    if (root && key) {
        const char* wantedInfix = infix ? infix : "";
        for (ASSOCIATION* form : root->aForms) {
            if (form->pPrefix == prefix && form->pSuffix == suffix && form->uTextId == key->uTextId &&
                std::strncmp(form->szInfix, wantedInfix, ASSOCIATION::kInfixMax) == 0) {
                form->Type = form->Type.Or(mask.And(CATEGORY_MASK));
                return form;
            }
        }
    }
    return CreateForm(key, prefix, root, infix, suffix, mask, link);
}

//-------------------------------------------------------------------------
// [SECTION] Numbers and infixes
//-------------------------------------------------------------------------

ASSOCIATION* MakeNumberForm(MEMORY* memory, double value)
{
    if (!memory)
        return nullptr;
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    const WORD_KEY key(text);
    if (ASSOCIATION* known = FindFormByText(memory, key.uTextId); known && known->Type.Shares(bFigure))
        return known;
    auto* root = static_cast<WORD_ROOT*>(FindSnippetByKey(memory, key.uTextId, WORD_SNIPPET::kRoot));
    if (!root || !root->Type.Shares(kNumberRootBit))
        root = WORD_ROOT::CreateWithText(memory, text, kNumberRootBit);
    return CreateForm(&key, nullptr, root, "", nullptr, bArticle.Or(bFigure), 0);
}

ASSOCIATION* FindKnownWord(MEMORY* memory, const WORD_KEY* key)
{
    if (!memory || !key)
        return nullptr;
    for (const char* p = key->szText; *p; ++p)
        if (*p < '0' || *p > '9')
            return nullptr;
    if (ASSOCIATION* known = FindFormByText(memory, key->uTextId))
        return known;
    return MakeNumberForm(memory, std::strtod(key->szText, nullptr));
}

int32_t ExtractInfix(const char* word, const WORD_PREFIX* prefix, const WORD_ROOT* root, const WORD_SUFFIX* suffix,
                     char* out, int32_t outSize)
{
    if (out && outSize > 0)
        out[0] = 0;
    if (!word || !root || !out || outSize <= 0)
        return 0;
    char lowered[WORD_KEY::kTextMax + 1];
    CopyText(lowered, sizeof lowered, word);
    const int32_t length = static_cast<int32_t>(std::strlen(lowered));
    if ((prefix ? prefix->nLen : 0) + root->nLen + (suffix ? suffix->nLen : 0) == length)
        return 0;
    for (char* p = lowered; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    const char* found = std::strstr(lowered, root->szText);
    if (!found)
        return 0;
    const char* from = found + root->nLen;
    const char* to = lowered + length;
    if (suffix) {
        to = std::strstr(from, suffix->szText);
        if (!to)
            return 0;
    }
    int32_t count = static_cast<int32_t>(to - from);
    if (count > outSize - 1)
        count = outSize - 1;
    std::memcpy(out, from, static_cast<size_t>(count));
    out[count] = 0;
    return count;
}

} // namespace LEXICON
