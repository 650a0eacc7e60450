// The lexicon's entries in the memory's hook tables (see lexicon_hooks.h).
//
// Index of this file:
// [SECTION] Repair passes
// [SECTION] Table importer
// [SECTION] Word look-ups
// [SECTION] Installation
#include "language/understanding/lexicon_hooks.h"

#include "language/understanding/ending_tables.h"
#include "language/understanding/lexicon_displays.h"
#include "language/understanding/lexicon_dump.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_concepts.h"
#include "language/understanding/word_editors.h"
#include "language/understanding/word_forms.h"
#include "language/understanding/word_groups.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/dump_format.h"
#include "memory/engine/repair_passes.h"
#include "memory/engine/table_import.h"
#include "memory/engine/word_for_concept.h"
#include "memory/model/concept.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"
#include "memory_ui/panel_hooks.h"

#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Repair passes
//-------------------------------------------------------------------------

namespace {

// Answers the text id of the suffix, or 0 when the form has none.
uint32_t EndingId(ASSOCIATION* form)
{
    return form->pSuffix ? form->pSuffix->uTextId : 0;
}

void RecomputeInfix(ASSOCIATION* form)
{
    // Without a root nothing marks where the infix lies, so the stored infix and its length stay
    // as they are.
    if (!form->pRoot)
        return;
    // ExtractInfix writes into the form's own szInfix, bounded by its size, and the returned
    // length is narrowed to a byte: text and length are renewed together.
    form->nInfixLen = static_cast<uint8_t>(LEXICON::ExtractInfix(form->szText, form->pPrefix, form->pRoot,
                                                                 form->pSuffix, form->szInfix,
                                                                 static_cast<int32_t>(sizeof(form->szInfix))));
}

// Works the mask out again from the form's pieces and returns it without storing it here. A form
// without a root has nothing to compute from and answers its present mask.
WORD_FLAGS_t AnalyseMask(ASSOCIATION* form)
{
    if (!form->pRoot)
        return form->Type;
    WORD_ANALYSIS_t analysis;
    analysis.TakeForm(form);
    return WORD_ANALYSIS_t::ComputeType(&analysis, 0, {});
}

// The mask is a copy, so whatever SyncWordTypeParents does through the pointer never reaches the
// form's own Type. A form that is no concept is passed over.
void GiveConceptMask(ASSOCIATION* form, WORD_FLAGS_t mask)
{
    if (CONCEPT* word = AsConcept(form))
        SyncWordTypeParents(word, &mask);
}

// The pointer leads into the suffix itself, not into a copy: a write through it changes the mask
// for every form that shares this suffix.
WORD_FLAGS_t* EndingMask(ASSOCIATION* form)
{
    return form->pSuffix ? &form->pSuffix->Type : nullptr;
}

// As with EndingMask, this is the root's own mask, shared by the forms made on it; null when the
// form has no root.
WORD_FLAGS_t* RootMask(ASSOCIATION* form)
{
    return form->pRoot ? &form->pRoot->Type : nullptr;
}

int32_t HasDerivedEntries(ASSOCIATION* form)
{
    return form->aTargets.count > 0 ? 1 : 0;
}

const char* FormText(ASSOCIATION* form)
{
    return form->szText;
}

// Normalise works in place, here on the by-value parameter, so the caller's mask is left
// untouched.
WORD_FLAGS_t Normalised(WORD_FLAGS_t mask)
{
    WORD_FLAGS_t::Normalise(&mask);
    return mask;
}

WORD_FLAGS_t* SnippetMask(INTERFACEABLE* element)
{
    WORD_SNIPPET* piece = WORD_SNIPPET::Cast(element);
    return piece ? &piece->Type : nullptr;
}

WORD_ROOT* AsRoot(INTERFACEABLE* element)
{
    // The type is compared before the static_cast, which would otherwise accept an element of
    // another kind; null passes through as null.
    return element && element->GetType() == StaticType(ST_WORD_ROOT) ? static_cast<WORD_ROOT*>(element) : nullptr;
}

// Undoes a root that is its own parent, which would keep a walk up the parents from ever ending.
// Answers 1 when it changed something, 0 otherwise.
int32_t DropSelfReference(INTERFACEABLE* element)
{
    WORD_ROOT* root = AsRoot(element);
    if (!root || root->pParent != root)
        return 0;
    // Both ends of the link go. Were the root left in its own derived list, IsUnusedRoot would
    // still count it as used.
    root->pParent = nullptr;
    root->aDerived.RemoveAtSwap(root->aDerived.IndexOf(root));
    return 1;
}

int32_t IsUnusedRoot(INTERFACEABLE* element)
{
    WORD_ROOT* root = AsRoot(element);
    // A parent alone keeps a root in use, even with no forms and nothing derived from it. A root
    // that names itself as parent therefore passes as used until DropSelfReference has run.
    return root && root->aForms.count == 0 && root->aDerived.count == 0 && !root->pParent ? 1 : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Table importer
//-------------------------------------------------------------------------

CONCEPT* FindFormConcept(MEMORY* memory, uint32_t textId, const char* text)
{
    (void)text;
    // The text id alone decides; the text is not compared.
    ASSOCIATION* form = LEXICON::FindFormByText(memory, textId);
    return form ? AsConcept(form) : nullptr;
}

uint64_t WordMask(CONCEPT* word)
{
    // A concept that is no word form answers 0, the same as a form with an empty mask.
    ASSOCIATION* form = ASSOCIATION::GetInterface(word);
    return form ? form->Type.Bits() : 0;
}

uint64_t NormalisedBits(uint64_t bits)
{
    // Plain 64-bit masks go through the same Normalised as the repair passes use, so both agree on
    // what a normal mask is.
    return Normalised(WORD_FLAGS_t::FromBits(bits)).Bits();
}

void SetWordMask(CONCEPT* word, uint64_t bits)
{
    // The bits are stored as given: a caller that wants a normal mask passes them through
    // NormalisedBits first. A concept without a form is ignored.
    if (ASSOCIATION* form = ASSOCIATION::GetInterface(word))
        form->Type = WORD_FLAGS_t::FromBits(bits);
}

void InitConjugationService(MEMORY* memory)
{
    LEXICON::InitConjugation(memory);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Installation
//-------------------------------------------------------------------------

//-------------------------------------------------------------------------
// [SECTION] Word look-ups
//-------------------------------------------------------------------------

namespace {

// The memory's look-ups answered by the lexicon.
CONCEPT* LookUpWordConcept(MEMORY* memory, const char* text, uint32_t flags)
{
    // The analysis lives for this call only; the caller receives the concept and none of the
    // pieces found on the way.
    WORD_ANALYSIS_t analysis;
    return FindWordConcept(memory, text, flags, &analysis);
}

int32_t TokenizeIntoWords(MEMORY* memory, const char* text, FRAME_ARRAY<CONCEPT*>* words, uint32_t flags)
{
    TAL::WORD_SEQUENCE sequence;
    TAL::Tokenize(memory, text, &sequence, flags);
    // Words are appended behind what the list already holds, so the returned number counts this
    // call's words, not the list's length.
    for (int32_t i = 0; i < sequence.Count(); ++i)
        *words->Push() = sequence.words[i];
    return sequence.Count();
}

CONCEPT* MakeGroupOfWords(CONCEPT* category, const FRAME_ARRAY<CONCEPT*>* words, CONCEPT* meaning)
{
    // Null entries are dropped and a null list counts as empty. The copy also gives the words the
    // contiguous storage that a WORD_RUN points to.
    std::vector<CONCEPT*> run;
    for (int32_t i = 0; words && i < words->Count(); ++i) {
        if ((*words)[i])
            run.push_back((*words)[i]);
    }
    TAL::WORD_RUN span;
    // The span borrows the vector's buffer, so it is filled only after the last push_back, which
    // could have moved that buffer.
    span.runLength = static_cast<int32_t>(run.size());
    span.words = run.data();
    return MakeWordGroupConcept(category, &span, meaning);
}

// The element menu's association of a concept with a suffix: listed once.
void AssociateWithSuffix(INTERFACEABLE* suffix, CONCEPT* node)
{
    auto* piece = static_cast<WORD_SUFFIX*>(GetFacet(suffix, StaticType(ST_WORD_SUFFIX)));
    // Without a suffix facet or a node the list stays as it is.
    if (piece && node && piece->aConcepts.IndexOf(node) < 0)
        *piece->aConcepts.Push() = node;
}

} // namespace

void InstallLexiconHooks()
{
    // The types come first because StaticType is asked for ST_ASSOCIATION below, and a null answer
    // there would leave the form reader uninstalled without a word.
    RegisterLexiconTypes();
    DUMP_LEXICON_HOOKS* dump = GetDumpLexiconHooks();
    dump->writeSnippet = [](INTERFACEABLE* element, std::FILE* file) {
        return WORD_SNIPPET::WriteDump(WORD_SNIPPET::Cast(element), file);
    };
    dump->parseSnippet = [](MEMORY* memory, const JSON_NODE* record) { WORD_SNIPPET::ParseDump(memory, record); };
    dump->resolve = LEXICON_LOAD::Resolve;
    dump->writeForm = LEXICON::WriteFormFields;
    // The reader of the forms hangs on their type description, not in the dump table, so
    // RemoveLexiconHooks has to clear it separately.
    if (TYPE_DESC* forms = StaticType(ST_ASSOCIATION))
        forms->dumpReadHook = LEXICON::ParseFormFields;

    WORD_FORM_HOOKS& form = GetWordFormHooks();
    form.setRootParent = LexiconSetRootParent;
    form.formDestroyed = LexiconFormDestroyed;

    MemoryFix::MEMORY_FIX_LEXICON_HOOKS& repair = MemoryFix::GetMemoryFixLexiconHooks();
    repair.endingId = EndingId;
    repair.recomputeInfix = RecomputeInfix;
    repair.analyseMask = AnalyseMask;
    repair.giveConceptMask = GiveConceptMask;
    repair.endingMask = EndingMask;
    repair.rootMask = RootMask;
    repair.hasDerivedEntries = HasDerivedEntries;
    repair.text = FormText;
    repair.normalise = Normalised;
    repair.snippetMask = SnippetMask;
    repair.dropSelfReference = DropSelfReference;
    repair.isUnusedRoot = IsUnusedRoot;

    TABLE_IMPORT_HOOKS& import = GetTableImportHooks();
    import.findAssociationConcept = FindFormConcept;
    import.getWordMask = WordMask;
    import.normaliseWordMask = NormalisedBits;
    import.setWordMask = SetWordMask;

    GetMemoryServices().initConjugation = InitConjugationService;
    GetMemoryServices().createDefaultModels = TAL::CreateDefaultModels;

    WORD_LOOKUP_HOOKS& lookUp = GetWordLookupHooks();
    lookUp.findWordConcept = LookUpWordConcept;
    lookUp.tokenize = TokenizeIntoWords;
    lookUp.makeWordGroup = MakeGroupOfWords;

    MEMORY_UI_PANEL_HOOKS& viewer = MemoryUiPanelHooks();
    // These three lambdas turn the viewer's generic element into the type that each display takes.
    viewer.drawSnippetEditor = [](INTERFACEABLE* piece) { DrawSnippetEditor(WORD_SNIPPET::Cast(piece)); };
    viewer.drawAssociations = [](INTERFACEABLE* form) { DrawAssociations(ASSOCIATION::GetInterface(form)); };
    viewer.displayWordType = [](INTERFACEABLE* type) { DisplayWordType(WORD_TYPE::GetInterface(type)); };
    viewer.drawWordContextMenu = DrawWordContextMenu;
    viewer.associateWithSuffix = AssociateWithSuffix;
}

// Mirrors InstallLexiconHooks entry by entry, but the types registered there are not unregistered
// here.
void RemoveLexiconHooks()
{
    *GetDumpLexiconHooks() = DUMP_LEXICON_HOOKS{};
    if (TYPE_DESC* forms = StaticType(ST_ASSOCIATION))
        forms->dumpReadHook = nullptr;
    GetWordFormHooks() = WORD_FORM_HOOKS{};
    MemoryFix::GetMemoryFixLexiconHooks() = MemoryFix::MEMORY_FIX_LEXICON_HOOKS{};
    // The importer, services and viewer tables are cleared field by field, unlike those reset
    // whole, so an entry added to one of them on installation needs its own line here.
    TABLE_IMPORT_HOOKS& import = GetTableImportHooks();
    import.findAssociationConcept = nullptr;
    import.getWordMask = nullptr;
    import.normaliseWordMask = nullptr;
    import.setWordMask = nullptr;
    GetMemoryServices().initConjugation = nullptr;
    GetMemoryServices().createDefaultModels = nullptr;
    GetWordLookupHooks() = WORD_LOOKUP_HOOKS{};
    MEMORY_UI_PANEL_HOOKS& viewer = MemoryUiPanelHooks();
    viewer.drawSnippetEditor = nullptr;
    viewer.drawAssociations = nullptr;
    viewer.displayWordType = nullptr;
    viewer.drawWordContextMenu = nullptr;
    viewer.associateWithSuffix = nullptr;
}
