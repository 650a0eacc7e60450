// Settings of the remote services: their addresses (and, for the services
// that need them, their keys) read from one relaxed-JSON file beside the
// program, "Res/Services.hjson". A fresh install has no such file, and then
// no service is used: nothing leaves the machine.
//
// The file is an object of texts, one per key; the keys are documented in
// README.md and read by the services' own code (the memory service's is
// "MemoryService"). A file that does not parse, or a key whose value is not a
// text, is logged and ignored. Values may be secrets: no log line ever holds
// one, only the file's path and the keys' names.
//
// Index of this file:
// [SECTION] Loading
// [SECTION] Look-ups
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Loading
//-------------------------------------------------------------------------

// The settings file's place beside the program.
constexpr const char* kServiceSettingsFile = "Res/Services.hjson";
// A few addresses and keys: a larger file is refused (logged) unread.
constexpr size_t kServiceSettingsMaxBytes = 1 << 20;

// What LoadServiceSettings found.
enum SERVICE_SETTINGS_RESULT : int32_t {
    SERVICE_SETTINGS_ABSENT = 0,  // no file: nothing set, nothing logged
    SERVICE_SETTINGS_READ = 1,    // the file's text keys are the settings
    SERVICE_SETTINGS_IGNORED = 2, // a file that cannot be read or parsed: logged, nothing set
};

// Replaces the process's service settings by those of the file at path (the
// program's "Res/Services.hjson" when null). Any thread; the settings are
// guarded.
SERVICE_SETTINGS_RESULT LoadServiceSettings(const char* path = nullptr);
// Forgets every setting (tests).
void ClearServiceSettings();

//-------------------------------------------------------------------------
// [SECTION] Look-ups
//-------------------------------------------------------------------------

// The text of key; "" when the file did not set it.
std::string GetServiceSetting(const char* key);

// A setting's name as a log line may hold it: bytes that are not printable
// ASCII (a line break, an escape sequence) and the quote and backslash are
// written as escapes ("\x1B", "\"", "\\"), so that a name cannot forge or
// hide a line.
std::string ShownSettingName(const char* name);

// The part of an address that may be shown: its scheme, host and port, with
// any user name, password, path or query left out (they may carry a key).
std::string ShownServiceAddress(const char* address);
