// The program's hooks into its libraries (see program_hooks.h).
#include "voting/program_hooks.h"

#include "memory/engine/table_import.h"
#include "shell/ui/credential_window.h"
#include "shell/viewer/message_box.h"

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
    GetTableImportHooks().showMessage = ShowImportMessage;
}
