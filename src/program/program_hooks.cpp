// The program's hooks into its libraries (see program_hooks.h).
#include "program/program_hooks.h"

#include "behaviour/behaviour_editor.h"
#include "core/file_trouble.h"
#include "behaviour/graph_editing.h"
#include "demos/demo_hooks.h"
#include "language/generation/persona_panel.h"
#include "language/understanding/lexicon_hooks.h"
#include "memory/engine/table_import.h"
#include "render/scene/scene_hooks.h"
#include "shell/ui/credential_window.h"
#include "shell/ui/toasts.h"
#include "shell/viewer/message_box.h"
#include "voting/workbench_concepts.h"

namespace {

// The importers' report waits for the user, but not for ever: a box left
// unanswered closes after ten minutes and the import has already ended.
constexpr uint32_t kImportMessageTimeoutMs = 10 * 60 * 1000;

void ShowImportMessage(const char* caption, const char* text)
{
    MessageBoxTimeout(nullptr, text, caption, MB_OK, kImportMessageTimeoutMs);
}

} // namespace

void InstallProgramHooks()
{
    InstallCredentialWindow();
    // A file found unreadable or damaged is shown, not only logged.
    SetFileNoticeSink([](const char* text) { PushToast(text, nullptr); });
    GetTableImportHooks().showMessage = ShowImportMessage;
    RequireWorkbenchConcepts();
    // The shader library and the scene renderer (every viewer's frame).
    InstallSceneHooks();
    InstallLexiconHooks();
    // Each memory viewer's persona.
    InstallPersonaHooks();
    // The memory viewer's test benches (the lapse test's data set).
    InstallDemoHooks();
    // Editing concept graphs: their toolbar and the body of "Graph options".
    InstallGraphEditingHooks();
    // The memory viewer's behaviour editor and its "NEW Behaviour".
    InstallBehaviourEditorHooks();
}
