// The speech services' share of the memory tools: the audio driver
// diagnosis window, drawn through the window's hook with the memory's
// recorder (the panel shows its message when the memory records nothing);
// the "Memory" menu's audio switches; the agent tool's listening loop.
#include "memory/model/memory_speech.h"
#include "memory_ui/main_tool_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "services/audio/diagnosis_window.h"
#include "services/speech/listening_loop.h"

namespace {

void DrawAudioDiagnosis(MEMORYGUI* viewer, ImGuiContext* ui)
{
    MEMORY_SPEECH_t* speech = viewer ? GetMemorySpeech(viewer->memory, false) : nullptr;
    AUDIO::DrawDriverDiagnosisWindow(ui, speech ? speech->recorder : nullptr);
}

// The switches of a memory that records, or why one that should does not;
// false for a memory that was not asked to record.
bool MemoryAudioSwitches(MEMORY* memory, MEMORY_AUDIO_SWITCHES* out)
{
    MEMORY_SPEECH_t* speech = memory ? GetMemorySpeech(memory, false) : nullptr;
    if (speech && speech->captureFailed.load(std::memory_order_acquire)) {
        out->unavailable = speech->captureFailure;
        return true;
    }
    if (!speech || !speech->recorder || !speech->recorderFlags)
        return false;
    out->recorderFlags = speech->recorderFlags;
    out->pushToTalkKey = speech->pushToTalkKey;
    out->speechToText = &speech->stt;
    return true;
}

void StartMemoryListening(MEMORY* memory)
{
    StartListeningLoop(memory);
}

struct SPEECH_VIEWER_HOOKS_STARTER {
    SPEECH_VIEWER_HOOKS_STARTER()
    {
        MemoryUiPanelHooks().drawAudioDiagnosis = DrawAudioDiagnosis;
        MainToolHooks().audioSwitches = MemoryAudioSwitches;
        MainToolHooks().startListeningLoop = StartMemoryListening;
    }
};
SPEECH_VIEWER_HOOKS_STARTER g_speechViewerHooksStarter;

} // namespace
