// The learning demo's panel, its body and its first three steps: reading the
// next sentence, reviewing its words, grouping them and choosing their
// meanings (see learning_demo.h). The understanding step lives in
// learning_understanding.cpp.
//
// The state is the memory viewer's (LEARNING_DEMO_STATE, learning_demo_state.h).
// The lexicon's calls want their arrays on the thread's frame allocator: each
// call gets a frame array filled from the state's heap copy and copied back.
//
// Index of this file:
// [SECTION] State
// [SECTION] Reading a sentence
// [SECTION] Reviewing the words
// [SECTION] Grouping and meanings
// [SECTION] Body and panel
#include "demos/learning_demo.h"

#include "core/exports.h"
#include "core/frame_array.h"
#include "core/log.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "demos/learning_demo_state.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_editors.h"
#include "language/understanding/word_grouping.h"
#include "language/understanding/word_sequence.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <bit>
#include <cstdio>
#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------

LEARNING_DEMO_STATE::LEARNING_DEMO_STATE()
{
    for (int32_t& choice : meaningChoices)
        choice = -1;
}

LEARNING_DEMO_STATE* GetLearningDemoState(MEMORY* memory)
{
    DEMO_PANELS_STATE* panels = GetDemoPanelsState(memory ? FindMemoryGui(memory) : nullptr);
    return panels ? &panels->learning : nullptr;
}

namespace {

constexpr uint32_t kUnderstoodWordsColour = 0xFF4DE51Au;
constexpr uint32_t kUnknownWordColour = 0xFF0000FFu;
constexpr float kMeaningComboWidth = 150.0f;
constexpr float kStopButtonFromRight = 50.0f;
constexpr float kStopButtonY = 30.0f;

bool IsSentenceEnd(char c)
{
    return c == '.' || c == '!' || c == '?' || c == ';';
}

// The word popup is the process's one: a popup left on a word record of this
// state must not outlive the record.
void ClosePopupOnWords(LEARNING_DEMO_STATE* state)
{
    const WORD_POPUP_STATE& popup = GetWordPopupState();
    if (popup.kind == kWordPopupEdit && !state->words.empty() && popup.target >= state->words.data() &&
        popup.target < state->words.data() + state->words.size())
        OpenWordContextPopup(kWordPopupNone, nullptr);
}

// The state's word sequence as the lexicon's frame-allocated one, and back.
void FillSequence(const LEARNING_DEMO_STATE* state, TAL::WORD_SEQUENCE* sequence)
{
    for (size_t i = 0; i < state->sequenceWords.size(); ++i)
        sequence->Push(state->sequenceWords[i], state->sequenceMasks[i]);
}

void KeepSequence(LEARNING_DEMO_STATE* state, const TAL::WORD_SEQUENCE& sequence)
{
    state->sequenceWords.assign(sequence.words.begin(), sequence.words.end());
    state->sequenceMasks.assign(sequence.masks.begin(), sequence.masks.end());
}

void ClearSequence(LEARNING_DEMO_STATE* state)
{
    state->sequenceWords.clear();
    state->sequenceMasks.clear();
}

void ForgetChoices(LEARNING_DEMO_STATE* state, int32_t from)
{
    for (int32_t i = from < 0 ? 0 : from; i < LEARNING_DEMO_STATE::kWordsMax; ++i)
        state->meaningChoices[i] = -1;
}

//-------------------------------------------------------------------------
// [SECTION] Reading a sentence
//-------------------------------------------------------------------------

// The words of the state's sentence (TAL::SplitWords) into its word records.
void SplitSentence(MEMORY* memory, LEARNING_DEMO_STATE* state)
{
    FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
    TAL::SplitWords(memory, state->sentence, &analysed, 3);
    state->words.assign(analysed.begin(), analysed.end());
}

// The index of the last blank of the sentence's first length characters
// after its first one, or -1.
int32_t LastBlankBefore(const char* sentence, int32_t length)
{
    for (int32_t i = length - 1; i > 0; --i)
        if (sentence[i] == ' ')
            return i;
    return -1;
}

// The index of the blank that follows the sentence's n-th blank-separated
// stretch, or -1 when it has no more than n of them.
int32_t BlankAfterStretches(const char* sentence, int32_t n)
{
    int32_t stretches = 0;
    for (int32_t i = 0; sentence[i]; ++i)
        if (sentence[i] != ' ' && (i == 0 || sentence[i - 1] == ' ') && ++stretches > n)
            return i - 1;
    return -1;
}

// One sentence from *cursor: up to and including its terminator, or to the
// text's end, or to the last blank before the character or word limit (the
// cursor then stays on that blank, and the rest is the next sentence).
void ReadOneSentence(MEMORY* memory, const char** cursor, LEARNING_DEMO_STATE* state)
{
    const char* at = *cursor;
    int32_t length = 0;
    bool ended = false;
    while (at[length] && length < LEARNING_DEMO_STATE::kSentenceMax) {
        ended = IsSentenceEnd(at[length++]);
        if (ended)
            break;
    }
    if (!ended && at[length]) {
        const int32_t blank = LastBlankBefore(at, length);
        if (blank > 0)
            length = blank;
        LogPrintf("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo: sentence cut at %d characters\n", length);
    }
    std::memcpy(state->sentence, at, static_cast<size_t>(length));
    state->sentence[length] = 0;
    SplitSentence(memory, state);
    bool wordCut = false;
    // Too many words: each blank-separated stretch holds at least one word
    // (or none, for punctuation alone), so a cut after kWordsMax stretches is
    // the first try; then stretches go one by one.
    const int32_t stretchCut = static_cast<int32_t>(state->words.size()) > LEARNING_DEMO_STATE::kWordsMax
                                   ? BlankAfterStretches(state->sentence, LEARNING_DEMO_STATE::kWordsMax)
                                   : -1;
    if (stretchCut > 0) {
        wordCut = true;
        length = stretchCut;
        state->sentence[length] = 0;
        SplitSentence(memory, state);
    }
    while (static_cast<int32_t>(state->words.size()) > LEARNING_DEMO_STATE::kWordsMax) {
        wordCut = true;
        const int32_t blank = LastBlankBefore(state->sentence, length);
        if (blank <= 0) {
            // One stretch of more than kWordsMax words: the rest of it is dropped.
            state->words.resize(LEARNING_DEMO_STATE::kWordsMax);
            break;
        }
        length = blank;
        state->sentence[length] = 0;
        SplitSentence(memory, state);
    }
    if (wordCut)
        LogPrintf("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo: sentence cut at %d words\n",
                  static_cast<int32_t>(state->words.size()));
    *cursor = at + length;
}

} // namespace

int32_t ReadNextSentence(MEMORY* memory, const char** cursor, LEARNING_DEMO_STATE* state)
{
    ClosePopupOnWords(state);
    state->sentence[0] = 0;
    state->words.clear();
    if (!cursor || !*cursor)
        return kLearningFinished;
    // A piece of text without words ("!!" after "Oui !") is passed over, not
    // taken for the end of the text: what follows it is still read.
    while (**cursor) {
        ReadOneSentence(memory, cursor, state);
        if (!state->words.empty())
            return kLearningReviewWords;
        if (**cursor)
            ++*cursor;
    }
    return kLearningFinished;
}

//-------------------------------------------------------------------------
// [SECTION] Reviewing the words
//-------------------------------------------------------------------------

void DrawWordOrigin(MEMORYGUI_CONTEXT* context, const char* text, INTERFACEABLE* element)
{
    ImGui::SameLine();
    ImGui::Text("(%s \"", UiText(text));
    ImGui::SameLine(0.0f, 0.0f);
    if (context)
        context->ConceptButton(element);
    else
        ImGui::TextUnformatted(UiText(INTERFACEABLE::GetName(element)));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted("\")");
}

namespace {

// One record's line; true when the word is recognised (a known form or a
// word of the same family).
bool DrawUnderstoodWord(MEMORYGUI_CONTEXT* context, WORD_ANALYSIS_t* record)
{
    ImGui::Text("%25s : ", UiText(record->szText));
    if (record->pPrefix) {
        ImGui::SameLine();
        ImGui::Text("%s + ", UiText(record->pPrefix->szText));
    }
    if (record->pRoot) {
        ImGui::SameLine();
        ImGui::TextUnformatted(UiText(record->pRoot->szText));
    }
    if (record->pSuffix) {
        ImGui::SameLine();
        ImGui::Text("+ %s", UiText(record->pSuffix->szText));
    }
    char label[64];
    std::snprintf(label, sizeof label, "Edit##%s", UiText(record->szText));
    ImGui::SameLine();
    if (ImGui::Button(label))
        OpenWordContextPopup(kWordPopupEdit, record);
    bool recognised = record->pForm != nullptr;
    if (record->pForm && (record->uFlags & WORD_ANALYSIS_t::kFoundBySimilarity)) {
        DrawWordOrigin(context, "\xE0 partir de", record->pForm);
    } else if (!record->pForm) {
        if (ASSOCIATION* family = WORD_ANALYSIS_t::FindSimilarForm(record, 1)) {
            recognised = true;
            DrawWordOrigin(context, "de la m\xEAme famille que", family);
        }
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kUnknownWordColour), "(Je connais pas ce mot!)");
    }
    ImGui::SameLine();
    ImGui::Text("(%s)", UiText(WORD_FLAGS_t::ToText(record->Type, 0)));
    return recognised;
}

} // namespace

int32_t DrawUnderstoodWords(MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state)
{
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kUnderstoodWordsColour), "%s",
                       UiText("Vo\xE0 les mots mots que j'ai compris :"));
    bool allRecognised = true;
    for (size_t i = 0; i < state->words.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        allRecognised = DrawUnderstoodWord(context, &state->words[i]) && allRecognised;
        ImGui::PopID();
    }
    if (!allRecognised)
        return kLearningReviewWords;
    ImGui::TextUnformatted("Valider la reconnaissance ?");
    ImGui::SameLine();
    if (!ImGui::Button(" OK "))
        return kLearningReviewWords;
    ClearSequence(state);
    TAL::WORD_SEQUENCE sequence;
    for (WORD_ANALYSIS_t& record : state->words) {
        if (!record.pForm || (record.uFlags & WORD_ANALYSIS_t::kFoundBySimilarity))
            LookupWordByName(&record, 0, 1);
        // A word the look-up could not give a form has no concept to teach.
        CONCEPT* word = record.pForm ? WORD_ANALYSIS_t::GetConcept(record.pForm, 0x80) : nullptr;
        if (word)
            sequence.Push(word, record.Type);
    }
    TAL::FindWordGroups(&sequence, 1, 1);
    KeepSequence(state, sequence);
    return kLearningGroupWords;
}

//-------------------------------------------------------------------------
// [SECTION] Grouping and meanings
//-------------------------------------------------------------------------

bool GetMeaningLabel(void* meanings, int index, const char** text)
{
    const auto* list = static_cast<const std::vector<RELATION*>*>(meanings);
    if (index < 0 || static_cast<size_t>(index) >= list->size())
        return false;
    *text = UiText(INTERFACEABLE::GetName((*list)[static_cast<size_t>(index)]->data.T));
    return true;
}

namespace {

// The word's meaning relations <word, meanAction, meaning>.
void ListMeanings(CONCEPT* word, std::vector<RELATION*>* meanings)
{
    meanings->clear();
    RITER iterator(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair{};
    for (NextMeaning(word, &pair, &iterator); pair.entry && pair.element; NextMeaning(word, &pair, &iterator))
        if (pair.entry->relation)
            meanings->push_back(pair.entry->relation);
}

// The index of the meaning of greatest positive weight; 0 when none has one.
int32_t StrongestMeaning(const std::vector<RELATION*>& meanings)
{
    int32_t chosen = 0;
    float best = 0.0f;
    for (size_t k = 0; k < meanings.size(); ++k) {
        const float weight = INTERFACEABLE::GetWeight(meanings[k]);
        if (weight > best) {
            best = weight;
            chosen = static_cast<int32_t>(k);
        }
    }
    return chosen;
}

// One element's line; false when the word has no meaning yet.
bool DrawWordMeaning(MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state, int32_t i, bool alt, int32_t first,
                     int32_t last)
{
    CONCEPT* word = state->sequenceWords[static_cast<size_t>(i)];
    if (alt) {
        const uint32_t bit = 1u << i;
        bool ticked = (state->groupingMask & bit) != 0 || (first >= 0 && i > first && i < last);
        char label[48];
        std::snprintf(label, sizeof label, "###ToGroup%d%p", i, static_cast<void*>(word));
        if (ImGui::Checkbox(label, &ticked)) {
            if (ticked)
                state->groupingMask |= bit;
            else
                state->groupingMask &= ~bit;
        }
        ImGui::SameLine();
    }
    if (context)
        context->ConceptButton(word);
    else
        ImGui::TextUnformatted(UiText(INTERFACEABLE::GetName(word)));
    ImGui::SameLine();
    ImGui::TextUnformatted(" : ");
    std::vector<RELATION*> meanings;
    ListMeanings(word, &meanings);
    int32_t& choice = state->meaningChoices[i];
    if (choice == -1)
        choice = StrongestMeaning(meanings);
    const char key = static_cast<char>('0' + i);
    const char comboLabel[] = {'#', '#', key, 0};
    const char addLabel[] = {'A', 'j', 'o', 'u', 't', 'e', 'r', '#', '#', key, 0};
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kMeaningComboWidth);
    ImGui::Combo(comboLabel, &choice, GetMeaningLabel, &meanings, static_cast<int>(meanings.size()));
    ImGui::SameLine();
    if (ImGui::Button(addLabel))
        OpenWordContextPopup(kWordPopupMeaning, word);
    if (!meanings.empty() && choice >= 0 && static_cast<size_t>(choice) < meanings.size())
        state->entries[static_cast<size_t>(i)] = LEARNING_ENTRY{meanings[static_cast<size_t>(choice)], -1};
    return !meanings.empty();
}

// The ticked run grouped into one word-group element (a single tick only
// clears); the choices of the moved positions are made again.
void GroupTickedWords(MEMORY* memory, LEARNING_DEMO_STATE* state)
{
    const int32_t first = std::countr_zero(state->groupingMask);
    const int32_t last = 31 - std::countl_zero(state->groupingMask);
    if (std::popcount(state->groupingMask) > 1) {
        TAL::WORD_SEQUENCE sequence;
        FillSequence(state, &sequence);
        if (TAL::MakeGroupForRun(&sequence, last + 1, first, memory->GetAccessConcept(AX_wordGroup), nullptr, 1)) {
            KeepSequence(state, sequence);
            ForgetChoices(state, first);
        }
    }
    state->entries.assign(state->sequenceWords.size(), LEARNING_ENTRY{});
    state->groupingMask = 0;
}

} // namespace

int32_t DrawWordGrouping(MEMORY* memory, MEMORYGUI_CONTEXT* context, LEARNING_DEMO_STATE* state)
{
    const int32_t count = static_cast<int32_t>(state->sequenceWords.size());
    if (static_cast<int32_t>(state->entries.size()) != count) {
        state->entries.assign(static_cast<size_t>(count), LEARNING_ENTRY{});
        state->groupingMask = 0;
    }
    const int32_t first = state->groupingMask ? std::countr_zero(state->groupingMask) : -1;
    const int32_t last = state->groupingMask ? 31 - std::countl_zero(state->groupingMask) : -1;
    const bool alt = ImGui::GetIO().KeyAlt;
    bool blocked = false;
    for (int32_t i = 0; i < count && i < LEARNING_DEMO_STATE::kWordsMax; ++i) {
        ImGui::PushID(i);
        blocked = !DrawWordMeaning(context, state, i, alt, first, last) || blocked;
        ImGui::PopID();
    }
    if (!alt && state->groupingMask)
        GroupTickedWords(memory, state);
    if (blocked)
        return kLearningGroupWords;
    ImGui::Checkbox(UiText("Cr\xE9" "er la phrase"), &state->createSentence);
    ImGui::TextUnformatted("Valider la reconnaissance ?");
    ImGui::SameLine();
    if (!ImGui::Button(" OK "))
        return kLearningGroupWords;
    state->sentenceConcept = nullptr;
    if (state->createSentence) {
        CONCEPT* sentence = memory->CreateConcept(memory->GetAccessConcept(AX_sentence), nullptr, 0, 1.0f);
        state->sentenceConcept = sentence;
        CONCEPT* elementKind = memory->GetAccessConcept(AX_sentenceElem);
        for (CONCEPT* word : state->sequenceWords)
            if (sentence)
                AddGroupElement(sentence, word, elementKind, nullptr, 0);
    }
    ForgetChoices(state, 0);
    ClearSequence(state);
    for (const LEARNING_ENTRY& entry : state->entries)
        if (entry.meaning)
            INTERFACEABLE::AddWeight(entry.meaning->data.S, 1.0f);
    return kLearningUnderstand;
}

//-------------------------------------------------------------------------
// [SECTION] Body and panel
//-------------------------------------------------------------------------

namespace {

// STOP: the sentence's words, sequence, entries, choices and its
// understanding are dropped, so that the next text starts afresh.
void StopLearning(LEARNING_DEMO_STATE* state)
{
    OpenWordContextPopup(kWordPopupNone, nullptr);
    state->sentenceConcept = nullptr;
    state->words.clear();
    ClearSequence(state);
    state->entries.clear();
    state->groupingMask = 0;
    ForgetChoices(state, 0);
    ResetLearningUnderstanding(state);
}

} // namespace

int32_t GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo_INTERNAL(MEMORY* memory, const char** cursor, int32_t* step)
{
    DEMO_PANEL_FRAME frame(memory, nullptr);
    if (DemoPanelStopped(frame) || !cursor || !step)
        return 1;
    LEARNING_DEMO_STATE* state = GetLearningDemoState(memory);
    if (!state)
        return 1;
    MEMORYGUI_CONTEXT* context = frame.Context();
    ImGui::Text("Phrase : \"%s\"", UiText(state->sentence));
    switch (*step) {
    case kLearningReadSentence:
        *step = ReadNextSentence(memory, cursor, state);
        break;
    case kLearningReviewWords:
        *step = DrawUnderstoodWords(context, state);
        break;
    case kLearningGroupWords:
        *step = DrawWordGrouping(memory, context, state);
        break;
    case kLearningUnderstand:
        *step = DrawUnderstandingStep(memory, context, state);
        break;
    case kLearningNextSentence:
        // Over the blank that normally follows a sentence.
        if (*cursor && **cursor)
            ++*cursor;
        *step = kLearningReadSentence;
        break;
    case kLearningFinished:
        return 1;
    default:
        break;
    }
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - kStopButtonFromRight, kStopButtonY));
    if (ImGui::Button("STOP")) {
        StopLearning(state);
        *step = kLearningFinished;
        return 1;
    }
    return 0;
}

void GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo");
    if (DemoPanelStopped(frame))
        return;
    LEARNING_DEMO_STATE* state = GetLearningDemoState(memory);
    if (!state)
        return;
    if (!state->running) {
        ImGui::TextUnformatted(UiText("Texte \xE0 traiter : "));
        ImGui::SameLine();
        DemoTextInput("##input", state->text, sizeof state->text);
        if (ImGui::Button("Let's go!")) {
            state->running = 1;
            state->cursor = state->text;
            state->step = kLearningReadSentence;
        }
        return;
    }
    if (GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo_INTERNAL(memory, &state->cursor, &state->step) == 1) {
        state->running = 0;
        state->cursor = nullptr;
        std::memset(state->text, 0, sizeof state->text);
    }
}

BREVANTA_EXPORT(GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo, DEMO_PANEL);
