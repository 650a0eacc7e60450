// HTTP authorization and proxies: the text encoders (base64, percent
// encoding), the credential prompt that a CONNECT proxy's Basic challenge
// asks, and the key that seals the proxy password in the proxy
// configuration file.
//
// The authorization lines, the tunnel and the configuration file are methods
// of HTTP_REQUEST (core/http/http_request.h). The prompt is a callback so
// that the core runs without a user interface: the shell registers its
// credential window (shell/ui/credential_window.h); tests register their own.
//
// The proxy password is never written in clear: "./ProxyConfig.hjson" keeps
// the Password line empty and holds "Credentials", the base64 text of
// "login:password" sealed with AES-128-CBC under the credential key (a
// setting; its default is a constant of the program, so the seal only keeps
// the password out of plain sight). Passwords are never logged.
//
// Index of this file:
// [SECTION] Encoders
// [SECTION] Credential prompt
// [SECTION] Credential key
#pragma once

#include <cstdint>

struct HTTP_REQUEST;

//-------------------------------------------------------------------------
// [SECTION] Encoders
//-------------------------------------------------------------------------

// Standard base64 ('+', '/', '=' padding) of length bytes (-1: a NUL-terminated
// text) into output (room for 4 * ((length + 2) / 3) + 1); returns the output
// length; the output is NUL-terminated.
int32_t Base64Encode(const void* bytes, char* output, int32_t length);

// Decodes text (standard alphabet when standardAlphabet is set, else the
// URL-safe '-', '_'); stops at the end, at a '=' or at a character outside
// the alphabet. outputSize 0 means unbounded; otherwise no more than
// outputSize bytes are written. A NUL follows the output when there is room
// (always when outputSize is 0). Returns the decoded length.
int32_t Base64Decode(const char* text, uint8_t* output, int standardAlphabet, int32_t outputSize);

// Letters, digits and - _ . ~ as they are; a blank as '+' (spaceAsPercent 0)
// or "%20" (1); any other byte as '%' and two upper-case hex digits. output
// needs 3 * strlen(text) + 1 bytes; returns the output length.
int32_t PercentEncode(char* output, const char* text, int spaceAsPercent);

//-------------------------------------------------------------------------
// [SECTION] Credential prompt
//-------------------------------------------------------------------------

// Asks the user for the proxy's login and password: fills request->login and
// request->password (and may save the proxy settings with
// SaveProxyConfig) and returns 1, or returns 0 when the user gave none.
// Called on the requesting thread, one prompt at a time.
using HTTP_CREDENTIAL_PROMPT = int (*)(HTTP_REQUEST* request);

// Registers the prompt (null: none, and requests that may prompt go on
// without asking). Process-wide.
void SetHttpCredentialPrompt(HTTP_CREDENTIAL_PROMPT prompt);
HTTP_CREDENTIAL_PROMPT GetHttpCredentialPrompt();

//-------------------------------------------------------------------------
// [SECTION] Credential key
//-------------------------------------------------------------------------

// The 16-byte key that seals the password in the proxy configuration file;
// null restores the default.
void SetProxyCredentialKey(const uint8_t* key16);

// Seals "login:password" for the file: base64 of the AES-128-CBC text (zero
// vector, last block padded with zero bytes) into output; 0 when it does not fit.
int32_t SealProxyCredentials(const char* login, const char* password, char* output, int32_t outputSize);
// Opens a sealed text into credentials ("login:password", NUL-terminated);
// the length, or -1 when it cannot be opened.
int32_t OpenProxyCredentials(const char* sealed, char* credentials, int32_t size);
