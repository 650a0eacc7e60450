// The lexicon's displays in the description windows: see lexicon_displays.h.
//
// A piece's rename is committed when its edit box is switched off, through
// WORD_SNIPPET::Rename, which moves the piece in its length index and its
// table's key map: a look-up by the old text no longer finds it. A form's
// text edit re-keys the form (LEXICON::RekeyForm).
//
// Index of this file:
// [SECTION] Word pieces
// [SECTION] Word forms and word types
#include "language/understanding/lexicon_displays.h"

#include "core/crc32.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_editors.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/element_display.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <cstdio>
#include <cstring>

namespace {

// Colours (packed 0xAABBGGRR).
constexpr uint32_t kRefusalColour = 0xFF0000FFu;
// All four bytes are 0xAA, so the infix is drawn in a grey of 170 at an alpha of 170 out of 255,
// about two thirds opaque.
constexpr uint32_t kInfixColour = 0xAAAAAAAAu;

// Room for kTextMax characters and the closing zero. DrawSnippetEditor fills it when an edit box
// is switched on and reads it back when the box is switched off; between the two the piece keeps
// its own text.
char g_snippetBuffer[WORD_SNIPPET::kTextMax + 1];

// Red sits in the low byte and alpha in the high one: 0xFF0000FF becomes (1, 0, 0, 1), opaque red.
ImVec4 Colour(uint32_t packed)
{
    return ImGui::ColorConvertU32ToFloat4(packed);
}

// The panel context and the memory of an element shown by a viewer.
bool ShownIn(INTERFACEABLE* element, MEMORYGUI_CONTEXT** context, MEMORY** memory)
{
    *context = element ? GetMemoryGuiState(element) : nullptr;
    *memory = element ? INTERFACEABLE::GetMemory(element) : nullptr;
    // Both outputs are written on every path, null for a null element, so a caller needs to test
    // the result alone.
    return *context && *memory;
}

// A check box on a switch kept in a record; true when the user changed it.
bool SwitchBox(const char* id, bool* on, bool readOnly)
{
    if (readOnly)
        ImGui::BeginDisabled();
    // The box writes the new value through the pointer at once. Callers therefore pass a local
    // copy of the record's bit and store it back only when the answer is true.
    const bool changed = ImGui::Checkbox(id, on);
    if (readOnly)
        ImGui::EndDisabled();
    if (changed && !readOnly)
        WidgetChangedFlag = 1;
    return changed && !readOnly;
}

// Another piece of the piece's kind already has the text.
bool TextTakenByAnother(MEMORY* memory, const WORD_SNIPPET* piece, const char* text)
{
    // The look-up goes by the checksum of the text within one kind, so a prefix and a suffix may
    // share a text. A piece whose text is unchanged finds itself, which is not a conflict.
    const WORD_SNIPPET* holder = LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), piece->nKind);
    return holder && holder != piece;
}

void DrawAffixUses(MEMORYGUI_CONTEXT* context, MEMORY* memory, WORD_AFFIX* affix, bool readOnly)
{
    ImGui::TextUnformatted(affix->nKind == WORD_SNIPPET::kPrefix ? "Type : Prefix" : "Type : Suffix");
    // The scan below goes through the whole form table on each frame drawn, so it runs only while
    // the header is unfolded.
    if (ImGui::CollapsingHeader(UiText("Utilis\xE9 dans les mots :"))) {
        ImGui::Indent();
        if (TYPE_TABLE* forms = memory->GetTableFor(StaticType(ST_ASSOCIATION)))
            for (void* element : forms->elements) {
                ASSOCIATION* form = static_cast<ASSOCIATION*>(element);
                // Both pointers are compared, so one test serves prefixes and suffixes alike.
                if (form->pPrefix == affix || form->pSuffix == affix)
                    context->ConceptButton(form);
            }
        ImGui::Unindent();
    }
    // Leaves before the Indent below, which keeps Indent and Unindent paired.
    if (affix->aConcepts.count == 0) {
        ImGui::TextUnformatted(UiText("N'est associ\xE9 \xE0 aucun concept..."));
        return;
    }
    ImGui::TextUnformatted(UiText("Concepts associ\xE9s : "));
    ImGui::Indent();
    // The delete buttons show only while Ctrl is held, and not in a read-only memory.
    const bool deleting = ImGui::GetIO().KeyCtrl && !readOnly;
    // Walked from the end because a removal moves the last concept into the freed slot. With four
    // concepts, removing number 1 puts number 3 there, already drawn, and the walk goes on to 0:
    // no concept is skipped or drawn twice.
    for (int32_t i = affix->aConcepts.count - 1; i >= 0; --i) {
        if (deleting) {
            // Each button in a scope of its index: any number of concepts
            // gets distinct identifiers.
            ImGui::PushID(i);
            const bool pressed = ImGui::Button("X");
            ImGui::PopID();
            if (pressed) {
                affix->aConcepts.RemoveAtSwap(i);
                // Slot i now holds a concept already drawn, or lies past the end if it was the
                // last, so its button must not be drawn.
                continue;
            }
            ImGui::SameLine();
        }
        context->ConceptButton(affix->aConcepts[i]);
    }
    ImGui::Unindent();
}

void DrawRootUses(MEMORYGUI_CONTEXT* context, WORD_ROOT* root)
{
    ImGui::TextUnformatted("Type : Root");
    if (root->pParent) {
        ImGui::TextUnformatted("Origin : ");
        ImGui::SameLine();
        context->ConceptButton(root->pParent);
    }
    // The braces tie the else to this test and not to the header: the red text tells of a root
    // without forms, not of a folded header.
    if (root->aForms.count > 0) {
        if (ImGui::CollapsingHeader("Associations :"))
            for (ASSOCIATION* form : root->aForms)
                context->ConceptButton(form);
    } else {
        ImGui::TextColored(Colour(kRefusalColour), "Pas d'associations!");
    }
    if (root->aDerived.count > 0 && ImGui::CollapsingHeader("Declinations :"))
        for (WORD_ROOT* derived : root->aDerived)
            context->ConceptButton(derived);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Word pieces
//-------------------------------------------------------------------------

char* SnippetEditBuffer()
{
    return g_snippetBuffer;
}

// Answers 0 without drawing when the piece is null or has no viewer context or memory, otherwise
// 1. The switch is handled before the text is drawn, so a change of mode shows in the same frame.
int32_t DrawSnippetEditor(WORD_SNIPPET* piece)
{
    MEMORYGUI_CONTEXT* context = nullptr;
    MEMORY* memory = nullptr;
    if (!ShownIn(piece, &context, &memory))
        return 0;
    const bool readOnly = IsReadOnlyMemory(memory);
    ID_SCOPE scope(context, kSiteSnippet, ScopeKeyOf(piece));

    char id[48];
    // ImGui hides what follows "##" but counts it in the identifier, and the address tells pieces
    // apart.
    std::snprintf(id, sizeof id, "##EditOn%p", static_cast<void*>(piece));
    bool editing = piece->bEditing != 0;
    if (SwitchBox(id, &editing, readOnly)) {
        if (editing)
            std::snprintf(g_snippetBuffer, sizeof g_snippetBuffer, "%s", piece->szText);
        else
            WORD_SNIPPET::Rename(piece, g_snippetBuffer); // refused when the text is taken
        // Stored whether or not Rename took the text: after a refusal the box is off and the piece
        // shows the text it had.
        piece->bEditing = editing ? 1 : 0;
    }
    ImGui::SameLine();
    // The second test matters for a copied memory: a piece copied while being edited still shows
    // as plain text.
    if (piece->bEditing && !readOnly) {
        std::snprintf(id, sizeof id, "##EditName%p", static_cast<void*>(piece));
        InputTextAnsi(id, g_snippetBuffer, static_cast<int32_t>(sizeof g_snippetBuffer));
        // Checked on each frame while typing, as a warning only; the typing itself is not stopped.
        if (TextTakenByAnother(memory, piece, g_snippetBuffer)) {
            ImGui::SameLine();
            ImGui::TextColored(Colour(kRefusalColour), "%s", UiText("Ce snippet existe d\xE9j\xE0"));
        }
    } else {
        ImGui::Text("Snippet : %s", UiText(piece->szText));
    }

    // The kind is what makes these casts valid, so it is tested first. A piece of another kind
    // gets no list of uses, only its mask.
    if (piece->nKind == WORD_SNIPPET::kPrefix || piece->nKind == WORD_SNIPPET::kSuffix)
        DrawAffixUses(context, memory, static_cast<WORD_AFFIX*>(piece), readOnly);
    else if (piece->nKind == WORD_SNIPPET::kRoot)
        DrawRootUses(context, static_cast<WORD_ROOT*>(piece));

    // The editor takes a bool while the record keeps its own field, hence the copy out and back.
    bool unfolded = piece->nTypeEditor != 0;
    DrawWordTypeEditor(&piece->Type, &unfolded, memory, 0);
    piece->nTypeEditor = unfolded ? 1 : 0;
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Word forms and word types
//-------------------------------------------------------------------------

namespace {

// The form leaves its root's list for the new root's.
void MoveToRoot(ASSOCIATION* form, WORD_ROOT* root)
{
    // Reads the old root from the form, so it must run before form->pRoot is changed; the caller
    // sets that pointer afterwards. With a null new root the form ends up in no list.
    if (form->pRoot)
        form->pRoot->aForms.RemoveAtSwap(form->pRoot->aForms.IndexOf(form));
    if (root)
        *root->aForms.Push() = form;
}

// Draws for instance "re + lanc + er => " on one line. No SameLine follows the arrow: the caller
// adds it to put the text input there.
void DrawFormPieces(MEMORYGUI_CONTEXT* context, ASSOCIATION* form)
{
    if (form->pPrefix) {
        context->ConceptButton(form->pPrefix);
        ImGui::SameLine();
        ImGui::TextUnformatted(" + ");
        ImGui::SameLine();
    }
    if (form->pRoot) {
        context->ConceptButton(form->pRoot);
        ImGui::SameLine();
    }
    if (form->szInfix[0]) {
        ImGui::TextColored(Colour(kInfixColour), " + %s", UiText(form->szInfix));
        ImGui::SameLine();
    }
    if (form->pSuffix) {
        ImGui::TextUnformatted(" + ");
        ImGui::SameLine();
        context->ConceptButton(form->pSuffix);
        ImGui::SameLine();
    }
    ImGui::TextUnformatted("=> ");
}

void DrawFormList(MEMORYGUI_CONTEXT* context, const char* label, const DYN_ARRAY<ASSOCIATION*>& forms)
{
    // An array of ASSOCIATION pointers cannot be passed as one of base pointers, so each is
    // converted into a temporary that lives for this call.
    DYN_ARRAY<INTERFACEABLE*> elements;
    for (ASSOCIATION* form : forms)
        *elements.Push() = form;
    DrawConceptList(context, label, elements.begin(), elements.count);
}

// The edition popup drawn in the form's window on a copy of its pieces.
void DrawFormEdition(MEMORY* memory, ASSOCIATION* form)
{
    // The copy is made anew and written back on each frame, so a choice in the popup reaches the
    // form at once and not when the popup closes.
    WORD_ANALYSIS_t analysis;
    analysis.TakeForm(form);
    // When the edition ends, only the flag is cleared here; the values of this last frame are
    // still copied back below.
    const bool finished = DrawWordEditPopup(memory, &analysis, true) != 0;
    if (finished)
        form->uFlags &= ~ASSOCIATION::kEditContent;
    // Must come before form->pRoot is overwritten, since MoveToRoot takes the form out of the list
    // of the root it still points to.
    if (analysis.pRoot != form->pRoot)
        MoveToRoot(form, analysis.pRoot);
    form->pPrefix = analysis.pPrefix;
    form->pRoot = analysis.pRoot;
    form->pSuffix = analysis.pSuffix;
    form->Type = analysis.Type;
    std::memcpy(form->szInfix, analysis.szInfix, sizeof form->szInfix);
    // Bounded by the array, so an infix that fills it without a closing zero still gets a right
    // length.
    form->nInfixLen = static_cast<uint8_t>(strnlen(form->szInfix, sizeof form->szInfix));
}

} // namespace

int32_t DrawAssociations(ASSOCIATION* form)
{
    MEMORYGUI_CONTEXT* context = nullptr;
    MEMORY* memory = nullptr;
    if (!ShownIn(form, &context, &memory))
        return 0;
    const bool readOnly = IsReadOnlyMemory(memory);
    ID_SCOPE scope(context, kSiteWordForm, ScopeKeyOf(form));

    char id[64];
    ImGui::TextUnformatted("Association : ");
    ImGui::SameLine();
    // Built on the address of the flags, which keeps it apart from the text input's identifier
    // below.
    std::snprintf(id, sizeof id, "##%p%s", static_cast<void*>(&form->uFlags), "bEditContent");
    bool editing = (form->uFlags & ASSOCIATION::kEditContent) != 0;
    if (SwitchBox(id, &editing, readOnly)) {
        form->uFlags = editing ? (form->uFlags | ASSOCIATION::kEditContent)
                               : (form->uFlags & ~ASSOCIATION::kEditContent);
        // The popup's piece fields are filled from the form in its first frame.
        if (editing)
            OpenWordContextPopup(kWordPopupNone, nullptr);
    }
    ImGui::SameLine();
    DrawFormPieces(context, form);

    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    std::snprintf(id, sizeof id, "##sz%p", static_cast<void*>(form));
    // The input writes straight into szText, so the key no longer matches as soon as it reports a
    // change; the form is re-keyed before anything else uses it.
    if (InputTextAnsi(id, form->szText, static_cast<int32_t>(sizeof form->szText),
                      readOnly ? ImGuiInputTextFlags_ReadOnly : 0) &&
        !readOnly)
        LEXICON::RekeyForm(form);
    ImGui::SameLine();
    ImGui::Text("[norm=%s]", UiText(form->szKey));

    // Reads the flag after the switch box has updated it, so the edition appears in the frame the
    // box is switched on.
    if ((form->uFlags & ASSOCIATION::kEditContent) && !readOnly) {
        DrawFormEdition(memory, form);
        WORD_POPUP_STATE& popup = GetWordPopupState();
        if (popup.kind == kWordPopupNone)
            popup.opening = false;
    }

    ImGui::Indent();
    // uFlags also holds the edition switch, so the masks change this one bit and leave the others
    // alone.
    bool unfolded = (form->uFlags & ASSOCIATION::kTypeEditorOpen) != 0;
    DrawWordTypeEditor(&form->Type, &unfolded, memory, 0);
    form->uFlags = unfolded ? (form->uFlags | ASSOCIATION::kTypeEditorOpen)
                            : (form->uFlags & ~ASSOCIATION::kTypeEditorOpen);
    DrawFormList(context, "Declinations :", form->aTargets);
    DrawFormList(context, "Origins :", form->aSources);
    ImGui::Unindent();
    return 1;
}

int32_t DisplayWordType(WORD_TYPE* type)
{
    // The viewer context is only checked for presence; the mask editor itself works with the
    // memory.
    MEMORY* memory = type ? INTERFACEABLE::GetMemory(type) : nullptr;
    if (!memory || !GetMemoryGuiState(type))
        return 0;
    bool unfolded = type->nTypeEditor != 0;
    DrawWordTypeEditor(&type->Type, &unfolded, memory, 0);
    type->nTypeEditor = unfolded ? 1 : 0;
    return 1;
}
