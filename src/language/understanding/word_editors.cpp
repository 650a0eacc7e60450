// The lexicon's editors in the memory viewer (see word_editors.h).
//
// Index of this file:
// [SECTION] Word-type editor
// [SECTION] Piece fields and notes
// [SECTION] Word edition popup
// [SECTION] Meaning popup
// [SECTION] Host window
#include "language/understanding/word_editors.h"

#include "core/crc32.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ImGui packs colours as alpha, blue, green, red from the high byte down, so 0xff00ffff is opaque
// red plus green, which shows yellow, and 0xff0000ff is plain red.
constexpr ImU32 kNoteYellow = 0xff00ffffu;
constexpr ImU32 kRefusalRed = 0xff0000ffu;

// The editors disable their controls on this flag. A null memory counts as writable here, so
// callers that need a memory test for it themselves.
bool ReadOnly(const MEMORY* memory)
{
    return memory && (memory->internalFlags & kMemoryNoLock);
}

// Windows-1252 text shown in one colour.
void ColouredText(ImU32 colour, const char* ansi)
{
    // The push and the pop must stay paired, otherwise the colour would leak into whatever is
    // drawn next.
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(UiText(ansi));
    ImGui::PopStyleColor();
}

// "%s%s%s" into a piece buffer, cut to what it holds.
void Join(char* buffer, const char* a, const char* b, const char* c = "")
{
    // The text is built in a separate string first because the target may also be one of the
    // inputs, as in Join(s.root, s.prefix, s.root): "re" and "faire" give "refaire" in the root
    // buffer. At most 15 characters are kept, then the closing zero.
    const std::string joined = std::string(a) + b + c;
    const size_t length = std::min(joined.size(), size_t(WORD_POPUP_STATE::kPieceText - 1));
    std::memcpy(buffer, joined.data(), length);
    buffer[length] = 0;
}

// Finds a stored piece by the CRC of its text and by its kind. Empty text gives null without a
// search. Callers downcast the result, so the kind passed must match the type they cast to.
WORD_SNIPPET* FindPiece(MEMORY* memory, const char* text, int32_t kind)
{
    return text[0] ? LEXICON::FindSnippetByKey(memory, Crc32(text, -1, 0), kind) : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Word-type editor
//-------------------------------------------------------------------------

bool DrawWordTypeEditor(WORD_FLAGS_t* mask, bool* expanded, MEMORY* memory, uint32_t options)
{
    bool changed = false;
    if (!mask || !expanded)
        return false;
    const bool readOnly = ReadOnly(memory);
    char id[64];
    // The mask's address makes the ID, so editors of several masks can stand in one window without
    // sharing a check box.
    std::snprintf(id, sizeof id, "##bf%p", static_cast<void*>(mask));
    if (readOnly)
        ImGui::BeginDisabled();
    ImGui::Checkbox(id, expanded);
    ImGui::SameLine();
    ImGui::TextUnformatted("WordType :");
    // A read-only memory takes the folded branch even when *expanded is true, so its mask is
    // neither edited nor normalised.
    if (*expanded && !readOnly) {
        ImGui::Indent();
        for (const WORD_FLAG_LABEL& flag : kWordFlagLabels) {
            bool on = mask->Shares(WordBit(flag.bit));
            // ImGui derives the ID only from what follows "###", so the mask's address and the
            // label identify the box while the label alone is shown.
            std::snprintf(id, sizeof id, "%s###%p%s", flag.label, static_cast<void*>(mask), flag.label);
            // Checkbox has already flipped "on" when it returns true, so "on" is the state to
            // store.
            if (ImGui::Checkbox(id, &on)) {
                *mask = on ? mask->Or(WordBit(flag.bit)) : mask->Without(WordBit(flag.bit));
                changed = true;
            }
        }
        ImGui::Unindent();
        // This runs on each unfolded draw, not just after a click, and a change it makes does not
        // set the result.
        if (!(options & kWordTypeKeepUnnormalised))
            WORD_FLAGS_t::Normalise(mask);
    } else {
        ImGui::SameLine();
        // A mask with no category bit reads "No type..." even when other bits are set.
        if (mask->Shares(CATEGORY_MASK))
            ImGui::TextUnformatted(UiText(WORD_FLAGS_t::ToText(*mask, (options & kWordTypeCategoriesOnly) ? 1 : 0)));
        else
            ImGui::TextUnformatted(" No type...");
    }
    if (readOnly)
        ImGui::EndDisabled();
    return changed;
}

//-------------------------------------------------------------------------
// [SECTION] Piece fields and notes
//-------------------------------------------------------------------------

int32_t DrawPieceField(const WORD_SNIPPET* piece, char* buffer, const char* label, bool withDelete)
{
    // Delete is tested after the input, so it wins if both happen in one frame. The caller applies
    // the result; only the input itself writes to the buffer.
    int32_t result = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%16s : ", piece ? piece->szText : label);
    ImGui::TextUnformatted(UiText(text));
    ImGui::SameLine();
    char id[64];
    // The ID uses the label, not the shown text, which switches between the label and the piece's
    // text while the user types; the input would lose its focus if its ID changed.
    std::snprintf(id, sizeof id, "##%s", label);
    if (InputTextAnsi(id, buffer, WORD_POPUP_STATE::kPieceText))
        result = 2;
    if (withDelete) {
        ImGui::SameLine();
        std::snprintf(id, sizeof id, " X ##%s", label);
        if (ImGui::Button(id))
            result = 1;
    }
    return result;
}

namespace {

int32_t ValidatePieceText(MEMORY* memory, const char* text, const char* kindLabel, int32_t kind)
{
    // Nothing is created here: 1 only announces that the text is not empty and names no stored
    // piece of this kind.
    if (!memory || !text || !text[0] || FindPiece(memory, text, kind))
        return 0;
    char note[128];
    // The literal is split after \xE9 because a hex escape takes all the hex digits that follow,
    // and the "e" of "era" is one.
    std::snprintf(note, sizeof note, "Valider cr\xE9" "era %s \"%s\"", kindLabel, text);
    ColouredText(kNoteYellow, note);
    return 1;
}

} // namespace

int32_t ValidatePrefixText(MEMORY* memory, const char* text, const char* kindLabel)
{
    return ValidatePieceText(memory, text, kindLabel, WORD_SNIPPET::kPrefix);
}

int32_t ValidateRootText(MEMORY* memory, const char* text, const char* kindLabel)
{
    return ValidatePieceText(memory, text, kindLabel, WORD_SNIPPET::kRoot);
}

int32_t ValidateSuffixText(MEMORY* memory, const char* text, const char* kindLabel)
{
    return ValidatePieceText(memory, text, kindLabel, WORD_SNIPPET::kSuffix);
}

//-------------------------------------------------------------------------
// [SECTION] Word edition popup
//-------------------------------------------------------------------------

int32_t DrawWordEditPopup(MEMORY* memory, WORD_ANALYSIS_t* analysis, bool keepMask)
{
    if (!memory || !analysis)
        return 0;
    WORD_POPUP_STATE& s = GetWordPopupState();
    WORD_ANALYSIS_t& F = *analysis;
    char title[96];
    std::snprintf(title, sizeof title, "Edition du mot \"%s\"", F.szText);
    ImGui::TextUnformatted(UiText(title));
    // The buffers are filled only on the first frame of the popup; doing it on later frames would
    // overwrite what the user types.
    if (s.opening) {
        std::snprintf(s.prefix, sizeof s.prefix, "%s", F.pPrefix ? F.pPrefix->szText : "");
        std::snprintf(s.root, sizeof s.root, "%s", F.pRoot ? F.pRoot->szText : "");
        std::snprintf(s.suffix, sizeof s.suffix, "%s", F.pSuffix ? F.pSuffix->szText : "");
    }

    ImGui::PushItemWidth(100.0f);
    switch (DrawPieceField(F.pPrefix, s.prefix, "Prefix", true)) {
    case 1:
        F.pPrefix = nullptr;
        // The deleted prefix's letters move to the front of the root text, so the word keeps them.
        // F.pRoot still points to its former piece until " OK " looks the new text up.
        Join(s.root, s.prefix, s.root);
        s.prefix[0] = 0;
        break;
    case 2:
        // The pointer follows the text at each edit and is null while the text names no stored
        // prefix, which brings back the label and the yellow note.
        F.pPrefix = static_cast<WORD_PREFIX*>(FindPiece(memory, s.prefix, WORD_SNIPPET::kPrefix));
        break;
    default:
        break;
    }
    if (DrawPieceField(F.pRoot, s.root, "Root", false) == 2)
        F.pRoot = static_cast<WORD_ROOT*>(FindPiece(memory, s.root, WORD_SNIPPET::kRoot));
    switch (DrawPieceField(F.pSuffix, s.suffix, "Suffix", true)) {
    case 1:
        F.pSuffix = nullptr;
        Join(s.root, s.root, F.szInfix, s.suffix);
        s.suffix[0] = 0;
        break;
    case 2:
        F.pSuffix = static_cast<WORD_SUFFIX*>(FindPiece(memory, s.suffix, WORD_SNIPPET::kSuffix));
        break;
    default:
        break;
    }
    ImGui::PopItemWidth();

    // The notes are drawn before the button and their results are kept, so " OK " creates just the
    // pieces announced in the same frame.
    const bool newPrefix = ValidatePrefixText(memory, s.prefix, "le pr\xE9" "fix") != 0;
    const bool newRoot = ValidateRootText(memory, s.root, "la racine") != 0;
    const bool newSuffix = ValidateSuffixText(memory, s.suffix, "le suffix") != 0;

    const bool readOnly = ReadOnly(memory);
    if (readOnly)
        ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(" OK ");
    if (readOnly)
        ImGui::EndDisabled();
    if (!pressed || readOnly)
        return 0;
    // Closing resets only the kind, the target and the opening mark; the text buffers and the
    // analysis are still used below.
    OpenWordContextPopup(kWordPopupNone, nullptr);
    // The pieces the buffers name, made where the notes said so: the root
    // takes the suffix's mask (without its verb-group-suffix bit), or NOUN
    // alone; the suffix takes the root's.
    if (newPrefix)
        WORD_PREFIX::CreateNew(memory, s.prefix);
    // The root comes before the suffix because a new suffix needs the root's mask. When both are
    // new, F.pSuffix is null after the edit, so the root gets bNoun and the suffix then takes that
    // root's mask.
    if (newRoot)
        WORD_ROOT::CreateNew(memory, s.root, F.pSuffix ? F.pSuffix->Type.Without(kVerbGroupSuffixBit) : bNoun);
    // Pieces are looked up again from the buffers because the results of CreateNew are not kept,
    // and a delete may have changed the root text. An empty buffer gives null.
    F.pPrefix = static_cast<WORD_PREFIX*>(FindPiece(memory, s.prefix, WORD_SNIPPET::kPrefix));
    F.pRoot = static_cast<WORD_ROOT*>(FindPiece(memory, s.root, WORD_SNIPPET::kRoot));
    if (newSuffix)
        WORD_SUFFIX::CreateNew(memory, s.suffix, F.pRoot ? F.pRoot->Type : WORD_FLAGS_t{});
    F.pSuffix = static_cast<WORD_SUFFIX*>(FindPiece(memory, s.suffix, WORD_SNIPPET::kSuffix));
    // Without a root, the infix, mask and form stay as they were, yet the edition still counts as
    // validated.
    if (F.pRoot)
        LEXICON::ComputeInfix(F.szText, F.pPrefix, F.pRoot, F.pSuffix, F.szInfix,
                              static_cast<int32_t>(sizeof F.szInfix));
    if (!keepMask && F.pRoot) {
        // The mask is computed from the new pieces first; the former form is then dropped before
        // Complete runs.
        WORD_ANALYSIS_t::ComputeType(analysis, 0, {});
        const WORD_KEY key(F.szText);
        F.pForm = nullptr;
        WORD_ANALYSIS_t::Complete(analysis, &key, 0, 1);
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Meaning popup
//-------------------------------------------------------------------------

void DrawAddMeaningPopup(MEMORYGUI* viewer, CONCEPT* word)
{
    if (!viewer || !viewer->memory || !word)
        return;
    WORD_POPUP_STATE& s = GetWordPopupState();
    char title[160];
    std::snprintf(title, sizeof title, "Ajouter un sens \xE0 \"%s\"", INTERFACEABLE::GetName(word));
    ImGui::TextUnformatted(UiText(title));
    // The pick is kept in the state because later frames may return null while the user moves to
    // the button.
    if (CONCEPT* picked = ConceptSearchInput(&s.meaning, viewer))
        s.chosen = picked;
    // A choice the memory has deleted since, or that the text no longer
    // names, is refused.
    if (s.chosen && (!(s.chosen->flags & kElementMemoryOwned) ||
                     (s.chosen->cluster && s.chosen->cluster->nameId != Crc32(s.meaning.text, -1, 0)))) {
        // The choice stays set after a refusal. Changing one letter after a pick changes the CRC
        // and brings this message, until the text matches again or another concept is picked.
        ColouredText(kRefusalRed, "Ce nom est interdit car il correspond a un concept qui a \xE9t\xE9 supprim\xE9. "
                                  "(il faut relancer)");
        return;
    }
    if (!s.meaning.text[0])
        return;
    if (!ImGui::Button(UiText(s.chosen ? "Ajouter le sens" : "Cr\xE9" "er et ajouter le sens")))
        return;
    CONCEPT* meaning = s.chosen;
    // Without a pick a new concept is allocated; nothing here checks whether the typed name is
    // already in use.
    if (!meaning) {
        meaning = viewer->memory->AllocConcept(1);
        // The typed name goes in as an argument, so a % in it is not read as a format.
        if (meaning)
            meaning->SetName("%s", s.meaning.text);
    }
    if (meaning)
        AddMeaning(word, meaning, 0);
    // The fields are emptied here because opening a popup does not reset them. This happens even
    // when the allocation failed.
    s.chosen = nullptr;
    s.meaning.text[0] = 0;
    s.meaning.picked = nullptr;
    OpenWordContextPopup(kWordPopupNone, nullptr);
}

//-------------------------------------------------------------------------
// [SECTION] Host window
//-------------------------------------------------------------------------

WORD_POPUP_STATE& GetWordPopupState()
{
    // The state is created on the first call and outlives the frames, which is how typed text and
    // choices persist between draws.
    static WORD_POPUP_STATE state;
    return state;
}

// Also closes the popup, with kWordPopupNone. The target is untyped and not owned: it must be of
// the type that the kind stands for, and must stay alive while the popup is shown.
void OpenWordContextPopup(int32_t kind, void* target)
{
    WORD_POPUP_STATE& s = GetWordPopupState();
    s.kind = kind;
    s.target = target;
    s.opening = true;
}

void DrawWordContextMenu(MEMORYGUI* viewer)
{
    WORD_POPUP_STATE& s = GetWordPopupState();
    if (s.kind == kWordPopupNone || !viewer)
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The window sizes itself while drawn, so centring uses the size of the previous frame. On a
    // 1000 x 800 display the initial 50 x 50 gives (475, 375); once measured at 300 x 200, it
    // moves to (350, 300).
    ImGui::SetNextWindowPos(ImVec2((display.x - s.windowWidth) / 2.0f, (display.y - s.windowHeight) / 2.0f),
                            ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::Begin("Context menu", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_AlwaysAutoResize);
    // Focus is taken only on opening; taking it at each frame would keep pulling it away from
    // other windows.
    if (s.opening)
        ImGui::SetWindowFocus();
    if (s.kind == kWordPopupEdit)
        DrawWordEditPopup(viewer->memory, static_cast<WORD_ANALYSIS_t*>(s.target), false);
    else if (s.kind == kWordPopupMeaning)
        DrawAddMeaningPopup(viewer, static_cast<CONCEPT*>(s.target));
    // Cleared only after the popup is drawn, since the edition popup reads it to fill its buffers.
    s.opening = false;
    // The size must be read before End, while this window is still the current one.
    const ImVec2 size = ImGui::GetWindowSize();
    s.windowWidth = size.x;
    s.windowHeight = size.y;
    ImGui::End();
}
