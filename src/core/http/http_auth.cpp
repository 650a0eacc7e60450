// HTTP authorization and proxies: encoders, authorization lines, OAuth 1.0
// signing, the CONNECT tunnel with its Basic challenge, the credential
// prompt and the proxy configuration file.
//
// Index of this file:
// [SECTION] Encoders
// [SECTION] Credential prompt and key
// [SECTION] Authorization lines
// [SECTION] OAuth 1.0
// [SECTION] Tunnel
// [SECTION] Proxy configuration file
#include "core/http/http_auth.h"

#include "core/http/http_request.h"
#include "core/json_reader.h"
#include "core/crc32.h"
#include "core/log.h"
#include "core/temp_file.h"
#include "platform/file_system.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

//-------------------------------------------------------------------------
// [SECTION] Encoders
//-------------------------------------------------------------------------

int32_t Base64Encode(const void* bytes, char* output, int32_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(static_cast<const char*>(bytes)));
    int32_t out = 0;
    for (int32_t i = 0; i < length; i += 3) {
        uint32_t group = static_cast<uint32_t>(in[i]) << 16;
        if (i + 1 < length)
            group |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (i + 2 < length)
            group |= in[i + 2];
        output[out++] = alphabet[(group >> 18) & 63];
        output[out++] = alphabet[(group >> 12) & 63];
        output[out++] = i + 1 < length ? alphabet[(group >> 6) & 63] : '=';
        output[out++] = i + 2 < length ? alphabet[group & 63] : '=';
    }
    output[out] = 0;
    return out;
}

int32_t Base64Decode(const char* text, uint8_t* output, int standardAlphabet, int32_t outputSize)
{
    auto value = [standardAlphabet](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == (standardAlphabet ? '+' : '-'))
            return 62;
        if (c == (standardAlphabet ? '/' : '_'))
            return 63;
        return -1;
    };
    int32_t out = 0;
    uint32_t bits = 0;
    int32_t held = 0;
    for (const char* p = text; *p; ++p) {
        int v = value(*p);
        if (v < 0)
            break;   // '=' or a character outside the alphabet ends the text
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            if (outputSize > 0 && out >= outputSize)
                break;
            output[out++] = static_cast<uint8_t>(bits >> held);
        }
    }
    if (outputSize == 0 || out < outputSize)
        output[out] = 0;
    return out;
}

int32_t PercentEncode(char* output, const char* text, int spaceAsPercent)
{
    static const char hex[] = "0123456789ABCDEF";
    int32_t out = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            output[out++] = static_cast<char>(c);
        } else if (c == ' ' && !spaceAsPercent) {
            output[out++] = '+';
        } else {
            output[out++] = '%';
            output[out++] = hex[c >> 4];
            output[out++] = hex[c & 15];
        }
    }
    output[out] = 0;
    return out;
}

//-------------------------------------------------------------------------
// [SECTION] Credential prompt and key
//-------------------------------------------------------------------------

namespace {

std::mutex g_promptLock;       // one prompt at a time
std::mutex g_promptSetLock;
HTTP_CREDENTIAL_PROMPT g_prompt = nullptr;

// The default seal of the proxy password: a constant of the program, which
// keeps the password out of plain sight and no more. A deployment that needs
// better sets its own key.
const uint8_t kDefaultCredentialKey[16] = {0x42, 0x72, 0x65, 0x76, 0x61, 0x6E, 0x74, 0x61,
                                           0x50, 0x72, 0x6F, 0x78, 0x79, 0x4B, 0x65, 0x79};
std::mutex g_keyLock;
uint8_t g_credentialKey[16] = {0x42, 0x72, 0x65, 0x76, 0x61, 0x6E, 0x74, 0x61,
                               0x50, 0x72, 0x6F, 0x78, 0x79, 0x4B, 0x65, 0x79};

// AES-128-CBC, zero vector, no padding of its own (the caller pads).
bool AesCbc(bool encrypt, const uint8_t* input, int32_t length, uint8_t* output)
{
    uint8_t key[16];
    {
        std::lock_guard<std::mutex> guard(g_keyLock);
        std::memcpy(key, g_credentialKey, sizeof(key));
    }
    const uint8_t vector[16] = {};
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    if (!cipher)
        return false;
    int produced = 0;
    int last = 0;
    bool ok = EVP_CipherInit_ex(cipher, EVP_aes_128_cbc(), nullptr, key, vector, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(cipher, 0) == 1 &&
              EVP_CipherUpdate(cipher, output, &produced, input, length) == 1 &&
              EVP_CipherFinal_ex(cipher, output + produced, &last) == 1;
    EVP_CIPHER_CTX_free(cipher);
    OPENSSL_cleanse(key, sizeof(key));
    return ok && produced + last == length;
}

} // namespace

void SetHttpCredentialPrompt(HTTP_CREDENTIAL_PROMPT prompt)
{
    std::lock_guard<std::mutex> guard(g_promptSetLock);
    g_prompt = prompt;
}

HTTP_CREDENTIAL_PROMPT GetHttpCredentialPrompt()
{
    std::lock_guard<std::mutex> guard(g_promptSetLock);
    return g_prompt;
}

void SetProxyCredentialKey(const uint8_t* key16)
{
    std::lock_guard<std::mutex> guard(g_keyLock);
    std::memcpy(g_credentialKey, key16 ? key16 : kDefaultCredentialKey, sizeof(g_credentialKey));
}

int32_t SealProxyCredentials(const char* login, const char* password, char* output, int32_t outputSize)
{
    uint8_t plain[416] = {};
    int written = std::snprintf(reinterpret_cast<char*>(plain), sizeof(plain), "%s:%s", login, password);
    if (written < 0 || written >= static_cast<int>(sizeof(plain)) - 16) {
        OPENSSL_cleanse(plain, sizeof(plain));
        return 0;
    }
    // Zero bytes pad the last block; they read back as the text's end.
    int32_t length = (written / 16 + 1) * 16;
    uint8_t sealed[sizeof(plain)];
    bool ok = AesCbc(true, plain, length, sealed);
    OPENSSL_cleanse(plain, sizeof(plain));
    if (!ok || outputSize < 4 * ((length + 2) / 3) + 1)
        return 0;
    return Base64Encode(sealed, output, length);
}

int32_t OpenProxyCredentials(const char* sealed, char* credentials, int32_t size)
{
    uint8_t bytes[400];
    int32_t length = Base64Decode(sealed, bytes, 1, sizeof(bytes));
    if (length <= 0 || length % 16 != 0 || length > size)
        return -1;
    uint8_t plain[400];
    if (!AesCbc(false, bytes, length, plain))
        return -1;
    int32_t textLength = static_cast<int32_t>(strnlen(reinterpret_cast<char*>(plain), static_cast<size_t>(length)));
    if (textLength >= size || !std::memchr(plain, ':', static_cast<size_t>(textLength))) {
        OPENSSL_cleanse(plain, sizeof(plain));
        return -1;
    }
    std::memcpy(credentials, plain, static_cast<size_t>(textLength));
    credentials[textLength] = 0;
    OPENSSL_cleanse(plain, sizeof(plain));
    return textLength;
}

//-------------------------------------------------------------------------
// [SECTION] Authorization lines
//-------------------------------------------------------------------------

namespace {

// "Basic <base64 of login:password>" text; the joined text is cut to 299 characters.
void BasicToken(const char* login, const char* password, char* output)
{
    char joined[300];
    // The joined text is cut to 299 characters, as the head's area allows.
    if (std::snprintf(joined, sizeof(joined), "%s:%s", login, password) < 0)
        joined[0] = 0;
    Base64Encode(joined, output, -1);
    OPENSSL_cleanse(joined, sizeof(joined));
}

} // namespace

int HTTP_REQUEST::AuthHeaders(char* output, int32_t size)
{
    output[0] = 0;
    char token[420];
    switch (authType) {
    case BASIC_AUTH:
        BasicToken(login, password, token);
        std::snprintf(output, static_cast<size_t>(size), "Authorization: Basic %s\r\n", token);
        break;
    case NTML_AUTH:
        std::snprintf(output, static_cast<size_t>(size), "Proxy-Authorization: NTLM %s\r\n", login);
        break;
    case BASIC_PROXY_AUTH:
        // Through a tunnel the CONNECT text carries it instead.
        if (proxyType != CONNECT_PROXY) {
            BasicToken(login, password, token);
            std::snprintf(output, static_cast<size_t>(size), "Proxy-Authorization: Basic %s\r\n", token);
        }
        break;
    case TOKEN_AUTH:
        if (authScheme)
            std::snprintf(output, static_cast<size_t>(size), "Authorization: %s %s\r\n", authScheme,
                          authToken ? authToken : "");
        else
            std::snprintf(output, static_cast<size_t>(size), "Authorization: Bearer %s\r\n", authToken ? authToken : "");
        break;
    case OAUTH_AUTH:
        return OAuthHeader(output, size);
    default:
        break;
    }
    OPENSSL_cleanse(token, sizeof(token));
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] OAuth 1.0
//-------------------------------------------------------------------------

namespace {

std::string Encoded(const char* text, int spaceAsPercent = 1)
{
    if (!text)
        text = "";
    std::string out(std::strlen(text) * 3 + 1, '\0');
    out.resize(static_cast<size_t>(PercentEncode(out.data(), text, spaceAsPercent)));
    return out;
}

} // namespace

int HTTP_REQUEST::OAuthHeader(char* output, int32_t size)
{
    output[0] = 0;
    if (oauthSignatureMethod != 0)
        return 0;
    std::string key = Encoded(oauthConsumerSecret) + "&" + Encoded(oauthTokenSecret);
    char timestamp[32];
    std::snprintf(timestamp, sizeof(timestamp), "%" PRId64, static_cast<int64_t>(std::time(nullptr)));
    // A nonce of its own for every request: two requests within one second
    // must not look like a replay of each other.
    uint8_t random[16];
    char nonce[40];
    if (RAND_bytes(random, sizeof(random)) != 1)
        return 0;
    for (int i = 0; i < 16; ++i)
        std::snprintf(nonce + 2 * i, 3, "%02x", random[i]);

    std::vector<std::string> params;
    auto add = [&params](const char* name, const char* value) {
        params.push_back(Encoded(name) + "=" + Encoded(value));
    };
    add("oauth_consumer_key", oauthConsumerKey);
    add("oauth_nonce", nonce);
    add("oauth_timestamp", timestamp);
    add("oauth_signature_method", "HMAC-SHA256");
    add("oauth_version", "1.0");
    for (const HTTP_PARAM& param : oauthParams)
        add(param.name, param.value);
    std::sort(params.begin(), params.end());

    std::string base = HttpMethodName(method);
    base += "&";
    base += Encoded(url);
    base += "&";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0)
            base += "%26";
        base += Encoded(params[i].c_str());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
              base.size(), digest, &digestLength))
        return 0;
    char signature[64];
    Base64Encode(digest, signature, static_cast<int32_t>(digestLength));
    int written = std::snprintf(output, static_cast<size_t>(size),
                                "Authorization: OAuth oauth_consumer_key=\"%s\",oauth_signature_method=\"%s\","
                                "oauth_timestamp=\"%s\",oauth_nonce=\"%s\",oauth_version=\"1.0\",oauth_signature=\"%s\"\r\n",
                                oauthConsumerKey ? oauthConsumerKey : "", "HMAC-SHA256", timestamp, nonce,
                                Encoded(signature).c_str());
    if (written < 0 || written >= size)
        return 0;
    if (oauthParams.count > 0) {
        oauthBody.count = 0;
        for (int32_t i = 0; i < oauthParams.count; ++i) {
            std::string pair = std::string(i > 0 ? "\r\n" : "") + oauthParams[i].name + "=" + oauthParams[i].value;
            oauthBody.EnsureCapacity(oauthBody.count + static_cast<int32_t>(pair.size()) + 1);
            std::memcpy(oauthBody.data + oauthBody.count, pair.data(), pair.size());
            oauthBody.count += static_cast<int32_t>(pair.size());
        }
        oauthBody.data[oauthBody.count] = 0;
        body = oauthBody.data;
        bodyLength = oauthBody.count;
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Tunnel
//-------------------------------------------------------------------------

namespace {

// Reads one reply head of at most 8,192 bytes into response; false when the
// proxy does not answer with a whole head.
bool ReadProxyReply(SSL_CONNECTION* connection, HTTP_RESPONSE* response, int32_t timeoutMs)
{
    char reply[8192];
    int32_t count = 0;
    for (;;) {
        if (count >= static_cast<int32_t>(sizeof(reply)))
            return false;
        int32_t got = connection->Receive(reply + count, static_cast<int32_t>(sizeof(reply)) - count, timeoutMs);
        if (got <= 0)
            return false;
        count += got;
        for (int32_t i = 0; i + 3 < count; ++i) {
            if (std::memcmp(reply + i, "\r\n\r\n", 4) == 0) {
                response->SetText(reply, i);
                return true;
            }
        }
    }
}

// Runs the registered prompt and, when it gave a login, forms credentials.
bool AskCredentials(HTTP_REQUEST* request)
{
    HTTP_CREDENTIAL_PROMPT prompt = GetHttpCredentialPrompt();
    if (!prompt)
        return false;
    int given;
    {
        std::lock_guard<std::mutex> guard(g_promptLock);
        given = prompt(request);
    }
    if (!given)
        return false;
    std::snprintf(request->credentials, sizeof(request->credentials), "%s:%s", request->login, request->password);
    return true;
}

} // namespace

int HTTP_REQUEST::OpenTunnel(SSL_CONNECTION* connection, int32_t* outcome)
{
    const char* cursor = url ? url : "";
    char host[256];
    int16_t targetPort = -1;
    int32_t targetTls = 0;
    if (SplitUrl(&cursor, host, sizeof(host), &targetPort, &targetTls) != 0) {
        *outcome = -1;
        return 0;
    }
    char token[600];
    char proxyLine[700] = "";
    if (authType == BASIC_PROXY_AUTH) {
        BasicToken(login, password, token);
        std::snprintf(proxyLine, sizeof(proxyLine), "Proxy-Authorization: Basic %s\r\n", token);
    }
    char text[1200];
    int32_t attempts = 0;
    for (;;) {
        int length = std::snprintf(text, sizeof(text), "CONNECT %s:%d HTTP/1.0\r\n%s\r\n", host,
                                   static_cast<int>(static_cast<uint16_t>(port)), proxyLine);
        bool answered = length > 0 && length < static_cast<int>(sizeof(text)) &&
                        connection->Send(text, length, 1) == length &&
                        ReadProxyReply(connection, &response, timeoutMs);
        OPENSSL_cleanse(text, sizeof(text));
        if (!answered) {
            connection->Close();
            OPENSSL_cleanse(proxyLine, sizeof(proxyLine));
            *outcome = -12;
            return 0;
        }
        int32_t status = response.status;
        if (status == 200)
            break;
        bool basic = status == 407 && response.proxyAuthenticate && strcasestr(response.proxyAuthenticate, "Basic");
        if (basic && attempts == 1) {
            // The second refusal: the credentials are dropped, the user is
            // asked once more for the request's next use, and this one ends.
            haveCredentials = 0;
            if (mayPrompt && AskCredentials(this))
                haveCredentials = 1;
        }
        if (!basic || attempts >= 1) {
            connection->Close();
            OPENSSL_cleanse(proxyLine, sizeof(proxyLine));
            *outcome = status;
            return 0;
        }
        if (!haveCredentials && !(mayPrompt && AskCredentials(this))) {
            // No credentials to offer: asking the proxy again cannot help.
            connection->Close();
            OPENSSL_cleanse(proxyLine, sizeof(proxyLine));
            *outcome = status;
            return 0;
        }
        haveCredentials = 1;
        Base64Encode(credentials, token, -1);
        std::snprintf(proxyLine, sizeof(proxyLine), "Proxy-Authorization: Basic %s\r\n", token);
        OPENSSL_cleanse(token, sizeof(token));
        ++attempts;
        // A fresh connection to the proxy for the next CONNECT; one that
        // cannot be made ends the request.
        connection->Close();
        if (connection->Connect(proxyAddress, proxyPort, 0) != SSL_CONNECTED) {
            OPENSSL_cleanse(proxyLine, sizeof(proxyLine));
            *outcome = 522;
            return 0;
        }
    }
    OPENSSL_cleanse(proxyLine, sizeof(proxyLine));
    // The target's own TLS runs inside the tunnel and verifies the target:
    // a request to an "https://" URL never travels readable by the proxy.
    if (targetTls) {
        if (connection->ssl) {
            LogPrintf("HTTPS: TLS inside a TLS proxy connection is not supported (%s)\n", host);
            connection->Close();
            *outcome = 522;
            return 0;
        }
        if (connection->StartTls(host) != SSL_CONNECTED) {
            *outcome = 522;
            return 0;
        }
    }
    return 1;
}

//-------------------------------------------------------------------------
// [SECTION] Proxy configuration file
//-------------------------------------------------------------------------

namespace {

const char* const kProxyConfigPath = "./ProxyConfig.hjson";
// The process-wide home of a loaded proxy address (proxyAddress points at it).
char g_proxyAddress[260];

// A bare value runs to the end of its line: the blanks the file pads it with
// are not part of it.
void CopyTrimmed(char* output, int32_t size, const char* text)
{
    int32_t length = static_cast<int32_t>(std::strlen(text));
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    if (length >= size)
        length = size - 1;
    std::memcpy(output, text, static_cast<size_t>(length));
    output[length] = 0;
}

const char* TextOf(const JSON_NODE* node)
{
    return node && (node->flags & kJsonText) ? node->value.text.chars : nullptr;
}

// The node's number (a text read as a number) when it lies in [low, high],
// cut toward zero; else 0.
int32_t SettingNumber(const JSON_NODE* node, int32_t low, int32_t high)
{
    const double value = JSON_NODE::GetNumber(node, true);
    return value >= low && value <= high ? static_cast<int32_t>(value) : 0;
}

} // namespace

int HTTP_REQUEST::SaveProxyConfig(const char* path)
{
    if (!path)
        path = kProxyConfigPath;
    char sealed[600] = "";
    if (password[0] && SealProxyCredentials(login, password, sealed, sizeof(sealed)) == 0)
        sealed[0] = 0;
    char text[2000];
    // The Password line holds an empty text: the password travels sealed in
    // the Credentials entry. An empty bare value would make the reader take
    // the next line as the value, so empty texts are written quoted.
    int length = std::snprintf(text, sizeof(text),
                               "{\r\n"
                               "\tAddress:\"%s\"\r\n"
                               "\tPort:%d\r\n"
                               "\tType:%d                  // Type : 0=NO_PROXY, 1=AUTO_PROXY, 2=CONNECT_PROXY\r\n"
                               "\tAuth:%d                  // Auth : 0=NO_AUTH, 1=BASIC_AUTH, 2= NTML_AUTH, 3= BASIC_PROXY_AUTH\r\n"
                               "\tLogin:%s                  \r\n"
                               "\tPassword:%s               \r\n"
                               "%s%s%s"
                               "}\r\n",
                               proxyAddress ? proxyAddress : "", proxyPort, proxyType, authType, login[0] ? login : "\"\"", "\"\"",
                               sealed[0] ? "\tCredentials:\"" : "", sealed, sealed[0] ? "\"\r\n" : "");
    if (length < 0 || length >= static_cast<int>(sizeof(text)))
        return 0;
    // Readable by its owner alone: it names the proxy login and holds the
    // sealed password. Replaced whole, as every save.
    TEMP_FILE file;
    file.ownerOnly = 1;
    if (!file.Open(path, "wb"))
        return 0;
    if (std::fwrite(text, 1, static_cast<size_t>(length), file.file) != static_cast<size_t>(length)) {
        file.finalName[0] = 0; // dropped: the file in place stays
        file.Commit();
        return 0;
    }
    return file.Commit();
}

int HTTP_REQUEST::LoadProxyConfig(const char* path)
{
    // A few lines of settings.
    constexpr size_t kProxyConfigMaxBytes = 64u << 10;
    JSON_DOC doc;
    doc.LoadAndParse(path ? path : kProxyConfigPath, kProxyConfigMaxBytes);
    if (!doc.result)
        return 0;
    const JSON_NODE* root = &doc.root;
    // A number of the file is checked before it is narrowed: a value out of
    // the field's range reads 0 (no port, no proxy, no authorization) rather
    // than an undefined conversion.
    if (const JSON_NODE* node = JSON_NODE::FindChild(root, Crc32("Port")))
        proxyPort = static_cast<int16_t>(static_cast<uint16_t>(SettingNumber(node, 0, 65535)));
    if (const JSON_NODE* node = JSON_NODE::FindChild(root, Crc32("Type")))
        proxyType = SettingNumber(node, INT32_MIN, INT32_MAX);
    if (const JSON_NODE* node = JSON_NODE::FindChild(root, Crc32("Auth")))
        authType = SettingNumber(node, INT32_MIN, INT32_MAX);
    if (const char* address = TextOf(JSON_NODE::FindChild(root, Crc32("Address")))) {
        CopyTrimmed(g_proxyAddress, sizeof(g_proxyAddress), address);
        proxyAddress = g_proxyAddress;
    }
    const char* loginText = TextOf(JSON_NODE::FindChild(root, Crc32("Login")));
    const char* passwordText = TextOf(JSON_NODE::FindChild(root, Crc32("Password")));
    if (loginText)
        CopyTrimmed(login, sizeof(login), loginText);
    if (passwordText)
        CopyTrimmed(password, sizeof(password), passwordText);
    if (loginText && passwordText && password[0]) {
        std::snprintf(credentials, sizeof(credentials), "%s:%s", login, password);
        haveCredentials = 1;
    }
    if (const char* sealed = TextOf(JSON_NODE::FindChild(root, Crc32("Credentials")))) {
        int32_t decoded = Base64Decode(sealed, storedCredentials, 1, sizeof(storedCredentials));
        (void)decoded;
        char opened[400];
        if (OpenProxyCredentials(sealed, opened, sizeof(opened)) > 0) {
            std::memcpy(credentials, opened, sizeof(credentials));
            haveCredentials = 1;
            // The password field serves the Basic lines of the head.
            const char* colon = std::strchr(opened, ':');
            std::snprintf(password, sizeof(password), "%s", colon + 1);
            OPENSSL_cleanse(opened, sizeof(opened));
        }
    }
    return 1;
}
