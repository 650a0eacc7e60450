// Tests of the hooks the program installs at start-up: the HTTP client's
// credential prompt is the credential window, and a table importer's report
// reaches the program's message box with its caption and text.
#include "program/program_hooks.h"

#include "core/http/http_auth.h"
#include "memory/engine/table_import.h"
#include "shell/ui/credential_window.h"
#include "shell/viewer/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_caption;
std::string g_text;
uint32_t g_timeout = 0;

TEST(ProgramHooks, PromptAndImportMessagesReachTheShell)
{
    const HTTP_CREDENTIAL_PROMPT savedPrompt = GetHttpCredentialPrompt();
    const TABLE_IMPORT_HOOKS savedHooks = GetTableImportHooks();
    InstallProgramHooks();
    EXPECT_EQ(GetHttpCredentialPrompt(), &CredentialWindowPrompt);
    ASSERT_NE(GetTableImportHooks().showMessage, nullptr);

    SetMessageBoxTestHook([](const MESSAGE_BOX_REQUEST& request) -> int32_t {
        g_caption = request.caption;
        g_text = request.text;
        g_timeout = request.timeoutMs;
        return 1;
    });
    GetTableImportHooks().showMessage(kParsingErrorCaption, "File : words.csv\n");
    SetMessageBoxTestHook(nullptr);
    EXPECT_EQ(g_caption, "Parsing Error");
    EXPECT_EQ(g_text, "File : words.csv\n");
    EXPECT_GT(g_timeout, 0u) << "an unanswered report closes in the end";

    SetHttpCredentialPrompt(savedPrompt);
    GetTableImportHooks() = savedHooks;
}

} // namespace
