// The generator's share of the memory viewer: the concept window shows a
// relation as the sentence the generator says for it, and reads back the
// text of a sentence concept. The viewer calls these under the memory lock.
#include "language/generation/generated_sentence.h"
#include "language/generation/sentence_entry.h"

#include "memory_ui/panel_hooks.h"

namespace {

void GenerateViewerSentence(CONCEPT* act, RELATION* relation, CONCEPT* speaker, CONCEPT* listener, uint32_t options)
{
    GenerateSentenceFromRel(act, relation, speaker, listener, nullptr, options, nullptr, nullptr);
}

const char* GeneratedSentenceText(INTERFACEABLE* element)
{
    GENERATED_SENTENCE* sentence = GENERATED_SENTENCE::GetInterface(element);
    return sentence ? sentence->szText : nullptr;
}

} // namespace

void InstallSentenceViewerHooks()
{
    MEMORY_UI_PANEL_HOOKS& hooks = MemoryUiPanelHooks();
    hooks.generateSentence = GenerateViewerSentence;
    hooks.generatedSentenceText = GeneratedSentenceText;
}

namespace {

struct SENTENCE_VIEWER_HOOKS_STARTER {
    SENTENCE_VIEWER_HOOKS_STARTER() { InstallSentenceViewerHooks(); }
};
SENTENCE_VIEWER_HOOKS_STARTER g_sentenceViewerHooksStarter;

} // namespace
