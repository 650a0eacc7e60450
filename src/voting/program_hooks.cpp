// The program's hooks into its libraries (see program_hooks.h).
#include "voting/program_hooks.h"

#include "memory/engine/memory_load_save.h"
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

// The concepts the workbench cannot run without: the relation kinds (every
// relation, the inheritance of each voter among them, is one of them), the
// roles (voters and options are actors) and "person" (the local user). A
// memory file without them would give an empty workbench.
void RequireWorkbenchConcepts()
{
    ACCESS_INDEX required[AX_COUNT];
    int32_t count = 0;
    for (int32_t group = 0; group < 2; ++group)
        for (int32_t i = 0; i < kAccessGroups[group].count; ++i)
            required[count++] = static_cast<ACCESS_INDEX>(kAccessGroups[group].first + i);
    required[count++] = AX_person;
    SetRequiredDumpConcepts(required, count);
}

} // namespace

void InstallProgramHooks()
{
    InstallCredentialWindow();
    GetTableImportHooks().showMessage = ShowImportMessage;
    RequireWorkbenchConcepts();
}
