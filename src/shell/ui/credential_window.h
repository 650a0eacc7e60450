// The credential window "Login/Password": a small modal window in which the
// user gives the login and password that a proxy asks for, with a "Save"
// box that keeps the proxy settings. The HTTP client asks through its
// credential prompt (core/http/http_auth.h); InstallCredentialWindow makes
// this window that prompt, and the program's entry calls it at start-up.
//
// Tests never block on the window: a test hook answers in place of showing
// it, and a shown window ends by itself after its time-out.
#pragma once

#include <cstdint>

struct HTTP_REQUEST;

// What the window gives back.
struct CREDENTIAL_ANSWER {
    char login[200];      // Windows-1252
    char password[200];
    int32_t save;         // the "Save" box was checked
};

// How long the window waits for the user.
constexpr uint32_t CREDENTIAL_WINDOW_TIMEOUT_MS = 300000;

// Shows the window on a thread of its own ("Credential Window") and waits
// for it: 1 when OK was pressed (answer filled), 0 when the window was
// closed, timed out or could not be shown.
int32_t ShowCredentialWindow(CREDENTIAL_ANSWER* answer, uint32_t timeoutMs);

// A hook that answers in place of the window (its result is the window's).
// Null shows the window again. Process-wide.
using CREDENTIAL_WINDOW_TEST_HOOK = int32_t (*)(CREDENTIAL_ANSWER* answer);
void SetCredentialWindowTestHook(CREDENTIAL_WINDOW_TEST_HOOK hook);

// The HTTP credential prompt: shows the window; on OK copies the login and
// the password into the request and, when "Save" was checked, saves the
// proxy settings (HTTP_REQUEST::SaveProxyConfig). 1 on OK, else 0.
int CredentialWindowPrompt(HTTP_REQUEST* request);

// Registers CredentialWindowPrompt as the HTTP client's credential prompt.
void InstallCredentialWindow();
