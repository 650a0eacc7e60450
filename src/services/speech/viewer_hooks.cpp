// The speech services' panel in the memory window: the audio driver
// diagnosis window, drawn through the window's hook with the memory's
// recorder (the panel shows its message when the memory records nothing).
#include "memory/model/memory_speech.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "services/audio/diagnosis_window.h"

namespace {

void DrawAudioDiagnosis(MEMORYGUI* viewer, ImGuiContext* ui)
{
    MEMORY_SPEECH_t* speech = viewer ? GetMemorySpeech(viewer->memory, false) : nullptr;
    AUDIO::DrawDriverDiagnosisWindow(ui, speech ? speech->recorder : nullptr);
}

struct SPEECH_VIEWER_HOOKS_STARTER {
    SPEECH_VIEWER_HOOKS_STARTER() { MemoryUiPanelHooks().drawAudioDiagnosis = DrawAudioDiagnosis; }
};
SPEECH_VIEWER_HOOKS_STARTER g_speechViewerHooksStarter;

} // namespace
