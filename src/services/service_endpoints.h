// Where the speech and translation clients send their requests, read from the
// service settings ("Res/Services.hjson", core/service_settings.h):
//
//   SttUrl        speech-to-text service, "https://host[:port][/folder]"; no default
//   SttKey        its API key; no default
//   TranslateUrl  translation service, "https://host[:port][/folder]"; no default
//   TranslateKey  its authentication key; no default
//   Timeout       seconds, as text: each wait of a request (default 5)
//
// A service is used only with an "https://" address and its key: a key goes
// nowhere else, and only over TLS with the peer's certificate verified.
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
    std::string url;       // without a trailing '/'; "" when the service is not used
    std::string key;       // "" when the service is not used
    int32_t timeoutMs = kDefaultServiceTimeoutMs;
    // Why the service is not used (null when it is), and the setting at fault.
    const char* fault = nullptr;
    const char* faultSetting = nullptr;
};

// The speech-to-text and translation endpoints as the settings stand now.
SERVICE_ENDPOINT SpeechEndpoint();
SERVICE_ENDPOINT TranslationEndpoint();

// "Timeout" in milliseconds: a number of seconds above 0 and at most 600,
// else the default (logged once).
int32_t ServiceTimeoutMs();

// The log line telling why the service (its name, such as "Translation") is
// not used, naming the setting at fault; "" when it is used.
std::string EndpointFaultLine(const char* service, const SERVICE_ENDPOINT& endpoint);

// Logs each service whose settings are refused: an
// address that is not "https://", or an address without its key, or a key
// without an address (a service left unset, with neither, is simply not
// used). Run at start, so that a wrong setting is told even when no request
// is ever made. The number of services refused.
int32_t LogRefusedServiceSettings();
