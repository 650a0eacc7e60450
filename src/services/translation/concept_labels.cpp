// Translated concept labels: look-up, translation into the memory, drawing.
//
// Index of this file:
// [SECTION] Translator of the labels
// [SECTION] Labels
// [SECTION] Drawing
#include "services/translation/concept_labels.h"

#include "core/crc32.h"
#include "core/exe_path.h"
#include "core/service_settings.h"
#include "core/spin_lock.h"
#include "language/understanding/word_concepts.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory_ui/labelled_link.h"
#include "services/service_endpoints.h"
#include "services/translation/translator.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Translator of the labels
//-------------------------------------------------------------------------

namespace {

// Chooses the text a graph draws for a concept and keeps it in the graph's cache. GetConceptLabel
// answers from that cache or makes the label from the concept's own name, from a word the memory
// links to it, or through TranslateConceptWord, which also writes the new word into the memory;
// drawing a label can therefore change the memory. DrawTranslatedConceptLabel puts the text on
// screen and uses LabelBoxHit to test the mouse. Locks are taken in one order, the graph's spin
// lock first and the translator's mutex second.
constexpr const char* kTranslatorCacheFile = "Res/TranslatorCache.json";

// While null, the labels use the process's own translator.
std::atomic<TRANSLATOR*> g_testTranslator{nullptr};

// Each graph serialises its own labels; graphs of several viewer threads
// share the one translator, which has no lock of its own.
std::mutex& TranslatorLock()
{
    static std::mutex lock;
    return lock;
}

// A provisional label is asked again once the translator's pause is over.
bool TranslatorPaused()
{
    // The mutex is not recursive, so this must not be called with TranslatorLock already held. It
    // also waits while another graph's translation is running.
    std::lock_guard<std::mutex> guard(TranslatorLock());
    return HttpNowMs() < GetLabelTranslator()->quietUntilMs;
}

// Whether the translation service has an address in the settings.
bool TranslationServiceSet()
{
    return !GetServiceSetting(kTranslateUrlSetting).empty();
}

} // namespace

TRANSLATOR* GetLabelTranslator()
{
    // Tested first, so that with a test translator set the process's own one is not made here.
    if (TRANSLATOR* own = g_testTranslator.load())
        return own;
    static std::unique_ptr<TRANSLATOR> translator;
    static std::once_flag made;
    // Viewer threads may ask for their first label together; call_once lets one build the
    // translator while the others wait for it.
    std::call_once(made, [] {
        char path[kExeDirectoryCapacity + 64];
        MakeExePath(path, "%s", kTranslatorCacheFile);
        translator = std::make_unique<TRANSLATOR>(path);
    });
    return translator.get();
}

TRANSLATOR* SetLabelTranslator(TRANSLATOR* translator)
{
    // The swap does not wait for a translation in progress, so the previous translator must stay
    // alive until no label is using it.
    return g_testTranslator.exchange(translator);
}

//-------------------------------------------------------------------------
// [SECTION] Labels
//-------------------------------------------------------------------------

namespace {

// The language is part of the key, so a graph switched to another language and back finds its
// earlier labels again. shortForm goes in by value, not as a yes or no: 1 and 2 give different
// keys.
uint32_t LabelKey(const CONCEPT* node, int32_t language, int32_t shortForm)
{
    uint8_t bytes[12];
    const uint32_t words[3] = {static_cast<uint32_t>(node->id), static_cast<uint32_t>(language),
                               static_cast<uint32_t>(shortForm)};
    // Bytes are laid out lowest first whatever the machine's order: id 0x0102 begins 02 01 00 00.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    return Crc32(bytes, 12, 0);
}

// A word's display text: its lexicon entry's, else its name.
const char* WordText(INTERFACEABLE* word)
{
    if (ASSOCIATION* entry = ASSOCIATION::AsAssociation(word))
        return entry->szText;
    const char* name = INTERFACEABLE::GetName(word);
    return name ? name : "";
}

CONCEPT* LanguageConcept(MEMORY* memory, uint32_t nameId, const char* name)
{
    // Looked up by id first, and by name only when that misses. nameId and name must stand for the
    // same concept, or this look-up would keep missing.
    if (CONCEPT* found = memory->FindConceptByNameId(nameId))
        return found;
    return memory->FindOrCreateConcept(name, nullptr, nullptr);
}

// The word of the first meaning relation of element (with only words of cls
// when it is given), or null.
CONCEPT* FirstMeaningWord(INTERFACEABLE* element, CONCEPT* cls)
{
    // Starts zeroed, so a search that fills nothing in reads as no word.
    CONCEPT::SEARCH_RESULT found{};
    CONCEPT::FindMeaningRelation(element, &found, nullptr, cls, 1, cls ? 1 : 0);
    return found.entry && found.element ? found.element : nullptr;
}

void AssignShortOrPlainName(STRING* label, CONCEPT* node, int32_t language, int32_t shortForm)
{
    const char* name = INTERFACEABLE::GetName(node);
    if (!name)
        name = "";
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    // The short form is cut from the name in any language. In the long form only LABEL_NONE shows
    // the name; a French or English graph gets an empty label for a concept without a word.
    if (shortForm)
        label->Assign(name, ShortNameLength(name, length));
    else if (language == LABEL_NONE)
        label->Assign(name, length);
    else
        label->Assign("", 0);
}

} // namespace

int32_t ShortNameLength(const char* name, int32_t length)
{
    // "conversation" (12) gives 6, "conver". "meaning_word (abc)" has its '(' at index 13 and
    // gives 7, "meaning". "dog" gives -3, which is below 1, so the whole name is kept.
    int32_t n = length - 6;
    if (length > 0 && name[length - 1] == ')') {
        const char* open = static_cast<const char*>(std::memchr(name, '(', static_cast<size_t>(length)));
        // A closing parenthesis without an opening one: the whole name.
        n = open ? static_cast<int32_t>(open - name) - 6 : length;
    }
    return n < 1 ? length : n;
}

// The caller holds both the graph's lock and TranslatorLock. On null the label is untouched and
// nothing is taught to the memory.
const char* TranslateConceptWord(CONCEPT_LABELS* graph, TRANSLATOR* translator, MEMORY* memory, STRING* label,
                                 ASSOCIATION* entry, CONCEPT* language, int32_t labelLanguage, const char* source,
                                 const char* target, CONCEPT* word)
{
    (void)graph;
    (void)labelLanguage;
    const std::string text = entry ? entry->szText : WordText(word);
    // "word #2": the head "word" is translated, " #2" kept as it is.
    std::string head = text, tail;
    const size_t hash = text.find('#');
    if (hash != std::string::npos) {
        // In "word #2" the '#' is at index 5, so the cut at 4 leaves "word" and " #2". A text that
        // starts with '#' has an empty head, and the translator is not asked.
        const size_t cut = hash > 0 ? hash - 1 : 0;
        head = text.substr(0, cut);
        tail = text.substr(cut);
    }
    const char* translation = head.empty() ? "" : translator->Translate(head.c_str(), source, target);
    if (!translation)
        return nullptr;
    label->AssignDetect(translation);
    if (!tail.empty()) {
        // Joined in a string of its own, because the label supplies the first half of the text it
        // is about to be given.
        const std::string whole = std::string(label->c_str()) + tail;
        label->Assign(whole.c_str(), static_cast<int32_t>(whole.size()));
    }
    translator->SaveCache();

    // The label is Windows-1252 already: the word's name is made from it as it is.
    char name[256];
    // The buffer holds 255 characters, so after "word:" at most 250 of the label go into the name.
    std::snprintf(name, sizeof(name), "word:%s", label->c_str());
    CONCEPT* learnt = memory->FindConceptByName(name);
    if (!learnt && label->Length() > 0)
        learnt = FindWordConcept(memory, label->c_str(), WORDF_NO_MEANING, nullptr);
    // A spelling shared by both languages can lead back to the source word, which must not be made
    // to mean itself.
    if (learnt && learnt != word) {
        // Both relations are needed for the next look-up: the first lets FirstMeaningWord reach
        // the new word from the source word, the second lets it pass the language filter.
        CONCEPT::CreateRelation(learnt, memory->GetAccessConcept(AX_meanAction), word, nullptr, 1.0f, 0);
        CONCEPT::CreateRelation(learnt, memory->GetAccessConcept(AX_inheriteAction), language, nullptr, 1.0f, 0);
    }
    return label->c_str();
}

const char* GetTranslatedConceptText(CONCEPT_LABELS* graph, CONCEPT* concept_, int32_t shortForm)
{
    return GetConceptLabel(graph, concept_, shortForm, nullptr);
}

const char* GetConceptLabel(CONCEPT_LABELS* graph, CONCEPT* concept_, int32_t shortForm, int32_t* provisional)
{
    // Cleared before the early return, so the caller never reads a stale value.
    if (provisional)
        *provisional = 0;
    if (!graph || !concept_)
        return "";
    const int32_t language = graph->language;
    SPIN_GUARD guard(&graph->lock);
    // A miss inserts an empty slot. Entries are allocated separately, so texts already handed out
    // stay where they are as the map grows.
    std::unique_ptr<CONCEPT_LABELS::ENTRY>& slot = graph->cache[LabelKey(concept_, language, shortForm)];
    // A final label returns without touching the translator's mutex. A provisional one is made
    // again only when the pause is over and an address is set.
    if (slot && !(slot->provisional && !TranslatorPaused() && TranslationServiceSet())) {
        if (provisional)
            *provisional = slot->provisional;
        return slot->text.c_str();
    }
    if (!slot)
        slot = std::make_unique<CONCEPT_LABELS::ENTRY>();
    CONCEPT_LABELS::ENTRY& entry = *slot;
    // A remade entry starts as final; only a missing translation marks it provisional again.
    entry.provisional = 0;
    MEMORY* memory = vMEMORY::FindMemory(concept_->owner);
    const char* name = INTERFACEABLE::GetName(concept_);

    // Comes before the language test, so a word shows its full name in every language and in the
    // short form too.
    if (memory && CONCEPT::IsA(concept_, memory->GetAccessConcept(AX_word))) {
        entry.text.Assign(name ? name : "", -1);
        return entry.text.c_str();
    }
    if (memory && language != LABEL_NONE) {
        CONCEPT* french = LanguageConcept(memory, kFrenchWordNameId, "wordFR");
        CONCEPT* english = LanguageConcept(memory, kEnglishWordNameId, "wordEN");
        CONCEPT* wanted = language == LABEL_FRENCH ? french : english;
        if (CONCEPT* word = FirstMeaningWord(concept_, nullptr)) {
            if (CONCEPT::IsA(word, wanted)) {
                entry.text.Assign(WordText(word), -1);
                return entry.text.c_str();
            }
            // The translations taught earlier are found here: if "dog" was taught as meaning
            // "chien", an English graph gets "dog" from "chien" without a request.
            if (CONCEPT* same = FirstMeaningWord(word, wanted)) {
                entry.text.Assign(WordText(same), -1);
                return entry.text.c_str();
            }
            // The word is not of the wanted language, so it is taken to be of the other one.
            const char* source = wanted == english ? "FR" : "EN";
            const char* target = language == LABEL_FRENCH ? "FR" : "EN";
            const char* text = nullptr;
            // Without the service's address nothing is asked (a fresh install sends nothing).
            if (TranslationServiceSet()) {
                // Held until the cache is saved and the memory taught, as TranslateConceptWord
                // uses the translator throughout.
                std::lock_guard<std::mutex> translating(TranslatorLock());
                text = TranslateConceptWord(graph, GetLabelTranslator(), memory, &entry.text,
                                            ASSOCIATION::AsAssociation(word), wanted, language, source, target, word);
            }
            if (!text) {
                // No translation now: the source word, asked again after the pause.
                entry.text.Assign(WordText(word), -1);
                entry.provisional = 1;
                if (provisional)
                    *provisional = 1;
            }
            return entry.text.c_str();
        }
    }
    // Reached when the owner's memory is not found, when the graph shows plain names, or when no
    // word means the concept.
    AssignShortOrPlainName(&entry.text, concept_, language, shortForm);
    return entry.text.c_str();
}

//-------------------------------------------------------------------------
// [SECTION] Drawing
//-------------------------------------------------------------------------

bool LabelBoxHit(float px, float py, float x, float y, float halfWidth, float halfHeight, float angle)
{
    const ImVec2 centre(x, y);
    ImVec2 point(px, py);
    // The mouse is turned instead of the box, so plain distances decide. At angle 0, with half
    // sizes 40 and 10 about (100, 50), (130, 55) is a hit and (140, 55) is not, as 40 < 40 fails.
    ROTATION2D(&centre, angle).ApplyToPoint(&point);
    return std::fabs(point.x - x) < halfWidth && std::fabs(point.y - y) < halfHeight;
}

int32_t DrawTranslatedConceptLabel(CONCEPT_LABELS* graph, ImGuiContext* ui, INTERFACEABLE* element,
                                   uint32_t colour, int32_t shortForm, float x, float y, float halfWidth,
                                   float halfHeight, float angle, INTERFACEABLE** hovered)
{
    if (!ui)
        return 0;
    // In the long form only the alpha of colour counts: 0x80FF0000 is drawn as 0x801A1A1A.
    const uint32_t shown = shortForm ? colour : ((kDefaultLabelColour & 0x00FFFFFFu) | (colour & 0xFF000000u));
    ImGuiStyle& style = ui->Style;
    const ImVec4 saved = style.Colors[ImGuiCol_Text];
    style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(shown);
    // ImGui draws into its current context, which may not be ui; the caller's context and the text
    // colour are both put back afterwards.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ui);
    ImGui::TextUnformatted(GetTranslatedConceptText(graph, CONCEPT::Cast(element), shortForm));
    const ImVec2 mouse = ui->IO.MousePos;
    ImGui::SetCurrentContext(previous);
    style.Colors[ImGuiCol_Text] = saved;

    const int32_t over = LabelBoxHit(mouse.x, mouse.y, x, y, halfWidth, halfHeight, angle) ? 1 : 0;
    // Left alone on a miss, so one pointer can be passed along a row of labels and ends up with
    // the last one hit.
    if (over && hovered)
        *hovered = element;
    return over;
}
