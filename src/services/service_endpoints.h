// Where the speech and translation clients send their requests, read from the
// service settings ("Res/Services.hjson", core/service_settings.h):
//
//   SttUrl        speech-to-text service, "https://host[:port][/folder]"; no default
//   SttKey        its API key; default: the program's own key
//   TranslateUrl  translation service, "https://host[:port][/folder]"; no default
//   TranslateKey  its authentication key; default: the program's own key
//   Timeout       seconds, as text: each wait of a request (default 5)
//
// Without an address a client sends nothing, so a fresh install talks to no
// one. Keys, and the translation addresses that carry one, never reach a log.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kSttUrlSetting = "SttUrl";
constexpr const char* kSttKeySetting = "SttKey";
constexpr const char* kTranslateUrlSetting = "TranslateUrl";
constexpr const char* kTranslateKeySetting = "TranslateKey";
constexpr const char* kServiceTimeoutSetting = "Timeout";

constexpr int32_t kDefaultServiceTimeoutMs = 5000;

struct SERVICE_ENDPOINT {
    std::string url;       // without a trailing '/'; "" when unset
    std::string key;       // the setting, else the default key
    int32_t timeoutMs = kDefaultServiceTimeoutMs;
};

// The speech-to-text and translation endpoints as the settings stand now.
SERVICE_ENDPOINT SpeechEndpoint();
SERVICE_ENDPOINT TranslationEndpoint();

// "Timeout" in milliseconds: a number of seconds above 0 and at most 600,
// else the default.
int32_t ServiceTimeoutMs();
