// The credential window through its test hook: the HTTP prompt it installs
// fills the request on OK, saves the proxy settings only when "Save" is
// checked, and gives nothing when the window is closed.
#include "core/http/http_auth.h"
#include "core/http/http_request.h"
#include "shell/ui/credential_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Drives the installed HTTP credential prompt with a scripted answer in place of a person at the
// window. Each table row is published through g_case, the prompt calls Answer, and Answer copies
// the row into the window's answer and returns the row's result. The test then compares the
// request's fields and the settings file on disk with that row. g_case must be set before the
// prompt runs, since Answer reads through it unchecked.
struct HOOK_CASE {
    const char* name;
    int32_t result;
    const char* login;
    const char* password;
    int32_t save;
};
const HOOK_CASE* g_case = nullptr;
int32_t g_asked = 0;

int32_t Answer(CREDENTIAL_ANSWER* answer)
{
    ++g_asked;
    std::snprintf(answer->login, sizeof(answer->login), "%s", g_case->login);
    std::snprintf(answer->password, sizeof(answer->password), "%s", g_case->password);
    answer->save = g_case->save;
    return g_case->result;
}

// Runs in a fresh folder: the prompt saves "./ProxyConfig.hjson".
struct CredentialWindowTest : ::testing::Test {
    char previous[PATH_MAX] = {};
    // mkdtemp replaces the six X's in place, so this must be a writable array; TearDown removes
    // the folder by the name left here.
    char folder[64] = "/tmp/brevanta_credentials_XXXXXX";
    void SetUp() override
    {
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_NE(mkdtemp(folder), nullptr);
        ASSERT_EQ(chdir(folder), 0);
        SetCredentialWindowTestHook(Answer);
        InstallCredentialWindow();
    }
    void TearDown() override
    {
        SetCredentialWindowTestHook(nullptr);
        SetHttpCredentialPrompt(nullptr);
        // Goes before the folder change because the name is relative, and before rmdir because
        // that removes only an empty folder.
        std::remove("ProxyConfig.hjson");
        ASSERT_EQ(chdir(previous), 0);
        rmdir(folder);
    }
};

} // namespace

TEST_F(CredentialWindowTest, PromptFillsTheRequestAndSavesWhenAsked)
{
    // The password literal is split after \xE9 because a hex escape takes every hex digit that
    // follows, and the c of "cret" is one.
    const HOOK_CASE cases[] = {
        {"OK with Save", 1, "alice", "se\xE9" "cret", 1},
        {"OK without Save", 1, "bob", "pw", 0},
        {"closed", 0, "ignored", "ignored", 1},
    };
    for (const HOOK_CASE& c : cases) {
        // The first row leaves a file behind, which would make the second row look saved.
        std::remove("ProxyConfig.hjson");
        g_case = &c;
        g_asked = 0;
        HTTP_REQUEST request;
        request.proxyAddress = "proxy.example";
        request.proxyPort = 3128;
        HTTP_CREDENTIAL_PROMPT prompt = GetHttpCredentialPrompt();
        ASSERT_EQ(prompt, &CredentialWindowPrompt) << c.name;
        EXPECT_EQ(prompt(&request), c.result) << c.name;
        EXPECT_EQ(g_asked, 1) << c.name;
        // In the closed row the hook still fills in "ignored" and sets save, so empty fields show
        // that result 0 discards the answer.
        EXPECT_STREQ(request.login, c.result ? c.login : "") << c.name;
        EXPECT_STREQ(request.password, c.result ? c.password : "") << c.name;
        std::ifstream file("ProxyConfig.hjson", std::ios::binary);
        bool saved = file.good();
        EXPECT_EQ(saved, c.result == 1 && c.save == 1) << c.name;
        if (saved) {
            std::stringstream text;
            text << file.rdbuf();
            EXPECT_NE(text.str().find("\tLogin:alice"), std::string::npos) << c.name;
            // The password is never written in clear.
            EXPECT_EQ(text.str().find("se\xE9" "cret"), std::string::npos) << c.name;
            // A second request reads the file back, showing that the stored password can be
            // recovered as login, colon, password.
            HTTP_REQUEST loaded;
            ASSERT_EQ(loaded.LoadProxyConfig(), 1) << c.name;
            EXPECT_STREQ(loaded.credentials, "alice:se\xE9" "cret") << c.name;
        }
    }
}
