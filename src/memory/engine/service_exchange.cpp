// Memory service exchange: settings, form bodies, the transport under the
// service lock, reply parsing, and the file operations of "batch_Update.php".
//
// Index of this file:
// [SECTION] Settings and codes
// [SECTION] Form bodies
// [SECTION] Transport and replies
// [SECTION] File operations
#include "memory/engine/service_exchange.h"

#include "core/ascii_case.h"
#include "core/crc32.h"
#include "core/data_file.h"
#include "core/http/http_request.h"
#include "core/json_reader.h"
#include "core/log.h"
#include "core/named_cs.h"
#include "core/service_settings.h"
#include "core/temp_file.h"
#include "memory/engine/dump_format.h"
#include "memory/model/memory.h"

#include <cinttypes>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

//-------------------------------------------------------------------------
// [SECTION] Settings and codes
//-------------------------------------------------------------------------

namespace {

constexpr int32_t kAddressCapacity = 201;
constexpr const char* kUpdateScript = "batch_Update.php?";

std::mutex g_settingsLock;
char g_serviceAddress[kAddressCapacity] = "";

const char* const kFileIdNames[SF_COUNT] = {"MemDump", "Notes", "MemUI", "CrashLog"};

} // namespace

int32_t SetMemoryServiceAddress(const char* address)
{
    if (!address)
        address = "";
    const size_t length = std::strlen(address);
    // The user key goes with every request: never over plain HTTP.
    if (length != 0 && (length >= kAddressCapacity || AsciiCompareNoCase(address, "https://", 8) != 0 || length == 8 ||
                        address[length - 1] == '/'))
        return 0;
    std::lock_guard<std::mutex> guard(g_settingsLock);
    std::memcpy(g_serviceAddress, address, length + 1);
    return 1;
}

const char* GetMemoryServiceAddress()
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_serviceAddress;
}

int32_t ApplyMemoryServiceSetting()
{
    const std::string address = GetServiceSetting(kMemoryServiceSetting);
    if (address.empty()) {
        SetMemoryServiceAddress("");
        return 0;
    }
    // A user name and password before the host would be sent as a host name.
    const bool withUser = std::string(address, 0, address.find_first_of("/?#", 8)).find('@') != std::string::npos;
    if (withUser || !SetMemoryServiceAddress(address.c_str())) {
        SetMemoryServiceAddress("");
        LogPrintf("Memory service: the address of \"%s\" is refused (an https:// address without a user, at most "
                  "200 bytes, not ending with '/'): no service is used\n",
                  kMemoryServiceSetting);
        return 0;
    }
    LogPrintf("Memory service: %s\n", ShownServiceAddress(address.c_str()).c_str());
    return 1;
}

const char* ServiceFileIdName(int32_t fileIndex)
{
    return fileIndex >= 0 && fileIndex < SF_COUNT ? kFileIdNames[fileIndex] : nullptr;
}

//-------------------------------------------------------------------------
// [SECTION] Form bodies
//-------------------------------------------------------------------------

namespace {

// "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
constexpr const char kDispositionHead[] = "\r\nContent-Disposition: form-data; name=\"";

void DrawBoundary(char* boundary)
{
    // The draw only makes a clash unlikely; FinishForm checks the data.
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::lock_guard<std::mutex> guard(lock);
    std::memcpy(boundary, "BrevantaForm", 12);
    for (int32_t i = 12; i < kFormBoundaryLength; ++i)
        boundary[i] = kDigits[generator() % 36];
    boundary[kFormBoundaryLength] = 0;
}

bool ContainsText(const uint8_t* data, int32_t length, const char* text, int32_t textLength)
{
    if (textLength <= 0 || length < textLength)
        return false;
    const uint8_t first = static_cast<uint8_t>(text[0]);
    for (const uint8_t* at = data; at <= data + (length - textLength);) {
        const void* found = std::memchr(at, first, static_cast<size_t>(data + (length - textLength) - at + 1));
        if (!found)
            return false;
        at = static_cast<const uint8_t*>(found);
        if (std::memcmp(at, text, static_cast<size_t>(textLength)) == 0)
            return true;
        ++at;
    }
    return false;
}

} // namespace

SERVICE_FORM::SERVICE_FORM()
{
    buffer->count = 0;
    DrawBoundary(boundary);
}

int32_t AppendBytes(SERVICE_FORM* form, const void* bytes, int32_t length)
{
    if (!form || form->failed || length < 0)
        return -1;
    REQUEST_BUFFER* buffer = form->buffer.Buffer();
    const int32_t at = buffer->count;
    if (length > INT32_MAX - 1 - at) {
        form->failed = 1;
        return -1;
    }
    buffer->EnsureCapacity(at + length + 1);
    if (!buffer->data || buffer->capacity < at + length + 1) {
        form->failed = 1;
        return -1;
    }
    if (bytes && length > 0)
        std::memcpy(buffer->data + at, bytes, static_cast<size_t>(length));
    buffer->count = at + length;
    buffer->data[buffer->count] = 0;
    return at;
}

int32_t AddFormPart(SERVICE_FORM* form, const char* name, const void* data, int32_t length)
{
    if (!form || form->failed || form->finished || !name || length < 0)
        return -1;
    const int32_t head = AppendBytes(form, "--", 2);
    AppendBytes(form, form->boundary, kFormBoundaryLength);
    AppendBytes(form, kDispositionHead, static_cast<int32_t>(sizeof kDispositionHead - 1));
    AppendBytes(form, name, static_cast<int32_t>(std::strlen(name)));
    AppendBytes(form, "\"\r\n\r\n", 5);
    const int32_t at = AppendBytes(form, data, length);
    AppendBytes(form, "\r\n", 2);
    if (form->failed)
        return -1;
    *form->parts.Push() = SERVICE_FORM::PART_SPAN{head, at, length};
    return at;
}

int32_t AddFormPartV(SERVICE_FORM* form, const char* name, const char* format, va_list args)
{
    if (!form || !format)
        return -1;
    char value[256];
    const int written = std::vsnprintf(value, sizeof value, format, args);
    // A cut value would be another value: the form is not sent.
    if (written < 0 || written >= static_cast<int>(sizeof value)) {
        form->failed = 1;
        return -1;
    }
    return AddFormPart(form, name, value, written);
}

int32_t AddFormPartF(SERVICE_FORM* form, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t at = AddFormPartV(form, name, format, args);
    va_end(args);
    return at;
}

int32_t AddFormFilePart(SERVICE_FORM* form, const char* name, std::FILE* file)
{
    if (!form || !file) {
        if (form)
            form->failed = 1;
        return -1;
    }
    const long position = std::ftell(file);
    const uint64_t size = GetFileSize64(file);
    if (position < 0 || static_cast<uint64_t>(position) > size || size - static_cast<uint64_t>(position) > INT32_MAX / 2) {
        form->failed = 1;
        return -1;
    }
    const int32_t length = static_cast<int32_t>(size - static_cast<uint64_t>(position));
    const int32_t at = AddFormPart(form, name, nullptr, length);
    if (at < 0)
        return -1;
    // A file that changed size or could not be read whole is not sent: the
    // service would keep a cut copy.
    uint8_t* into = form->buffer->data + at;
    const size_t got = length > 0 ? std::fread(into, 1, static_cast<size_t>(length), file) : 0;
    if (got != static_cast<size_t>(length) || std::ferror(file) || std::fgetc(file) != EOF) {
        form->failed = 1;
        return -1;
    }
    return at;
}

int32_t FinishForm(SERVICE_FORM* form)
{
    if (!form || form->failed)
        return 0;
    if (form->finished || form->parts.count == 0)
        return 1;
    REQUEST_BUFFER* buffer = form->buffer.Buffer();
    // A part that holds the boundary would end the part early at the
    // service: draw another one and write it over every part head.
    for (int32_t tries = 0;; ++tries) {
        bool clash = false;
        for (const SERVICE_FORM::PART_SPAN& part : form->parts)
            if (ContainsText(buffer->data + part.data, part.length, form->boundary, kFormBoundaryLength)) {
                clash = true;
                break;
            }
        if (!clash)
            break;
        if (tries == 16) {
            form->failed = 1;
            return 0;
        }
        DrawBoundary(form->boundary);
        for (const SERVICE_FORM::PART_SPAN& part : form->parts)
            std::memcpy(buffer->data + part.head + 2, form->boundary, kFormBoundaryLength);
    }
    AppendBytes(form, "--", 2);
    AppendBytes(form, form->boundary, kFormBoundaryLength);
    AppendBytes(form, "--\r\n", 4);
    if (form->failed)
        return 0;
    form->finished = 1;
    return 1;
}

void FormContentType(const SERVICE_FORM* form, char* output, int32_t size)
{
    if (!output || size <= 0)
        return;
    std::snprintf(output, static_cast<size_t>(size), "multipart/form-data;boundary=\"%s\"",
                  form ? form->boundary : "");
}

//-------------------------------------------------------------------------
// [SECTION] Transport and replies
//-------------------------------------------------------------------------

namespace {

// The process-wide request record and connection, used under the service
// lock by one request at a time; made on the first request, gone at exit.
struct SERVICE_CHANNEL {
    NAMED_CS lock{"UnnamedCS"};
    HTTP_REQUEST request;
    SSL_CONNECTION connection;
};

SERVICE_CHANNEL& GetServiceChannel()
{
    static SERVICE_CHANNEL channel;
    return channel;
}

} // namespace

int32_t ServiceRequest(const char* scriptPath, SERVICE_FORM* form, SERVICE_REPLY* reply)
{
    if (!reply)
        return 0;
    reply->storage.count = 0;
    reply->bytes = nullptr;
    reply->length = 0;
    reply->number = 0;
    if (!scriptPath)
        return 0;
    if (form && !FinishForm(form))
        return 0;
    char url[256];
    {
        std::lock_guard<std::mutex> guard(g_settingsLock);
        if (!g_serviceAddress[0])
            return 0;
        const int written = std::snprintf(url, sizeof url, "%s/%s", g_serviceAddress, scriptPath);
        if (written < 0 || written >= static_cast<int>(sizeof url))
            return 0;
    }
    const bool withBody = form && form->buffer->count > 0;
    char contentType[128];
    FormContentType(form, contentType, sizeof contentType);

    SERVICE_CHANNEL& channel = GetServiceChannel();
    int32_t status;
    {
        CS_GUARD guard(channel.lock);
        HTTP_REQUEST& request = channel.request;
        request.url = url;
        request.result = &reply->storage; // the reply is read into the caller's own buffer
        if (withBody) {
            request.method = HTTP_POST;
            request.body = form->buffer->data;
            request.bodyLength = form->buffer->count;
            request.contentType = contentType;
        } else {
            request.method = HTTP_GET;
            request.body = nullptr;
            request.bodyLength = 0;
            request.contentType = nullptr;
        }
        channel.connection.Close();
        status = request.Perform(&channel.connection);
        request.url = "";
        request.body = nullptr;
        request.bodyLength = 0;
        request.contentType = nullptr;
        request.result = &request.ownResult;
    }
    DYN_ARRAY<uint8_t>& storage = reply->storage;
    if (status != 200 || storage.count < 0 || storage.count == INT32_MAX) {
        storage.count = 0;
        return 0;
    }
    storage.EnsureCapacity(storage.count + 1);
    if (!storage.data || storage.capacity < storage.count + 1)
        return 0;
    storage.data[storage.count] = 0;
    reply->bytes = storage.data;
    reply->length = storage.count + 1;
    return 1;
}

namespace {

// Leading blanks, an optional sign, then digits; 0 without digits. Values
// past the 32-bit range stop at its bounds.
int32_t ParseReplyNumber(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

uint32_t ParseServiceReply(SERVICE_REPLY* reply)
{
    if (!reply || !reply->bytes || reply->length <= 0)
        return 0;
    char* text = reinterpret_cast<char*>(reply->bytes);
    // The head ends at the first zero byte: the payload may hold any byte.
    const int32_t textLength = static_cast<int32_t>(strnlen(text, static_cast<size_t>(reply->length)));
    if (textLength >= reply->length)
        return 0; // no zero byte: not a reply made by ServiceRequest
    uint32_t code = Crc32(text, textLength);
    if (char* slash = static_cast<char*>(std::memchr(text, '/', static_cast<size_t>(textLength)))) {
        *slash = 0;
        const int32_t word = static_cast<int32_t>(slash - text);
        code = Crc32(text, word);
        reply->bytes += word + 1;
        reply->length -= word + 1;
    }
    char* rest = reinterpret_cast<char*>(reply->bytes);
    const size_t restLength = strnlen(rest, static_cast<size_t>(reply->length));
    if (char* line = static_cast<char*>(std::memchr(rest, '\n', restLength))) {
        *line = 0;
        reply->number = ParseReplyNumber(rest);
        const int32_t used = static_cast<int32_t>(line - rest) + 1;
        reply->bytes += used;
        reply->length -= used;
    }
    return code;
}

//-------------------------------------------------------------------------
// [SECTION] File operations
//-------------------------------------------------------------------------

int32_t BuildUpdatePost(SERVICE_FORM* form, const CLIENT_IDENTITY_t& identity, int32_t dataSize, int32_t fileIndex)
{
    const char* fileId = ServiceFileIdName(fileIndex);
    if (!form || !fileId || dataSize < 0) {
        if (form)
            form->failed = 1;
        return 0;
    }
    AddFormPartF(form, "uid", "%" PRId64, static_cast<int64_t>(identity.userKey));
    AddFormPartF(form, "pid", "%d", static_cast<int>(identity.processId));
    AddFormPartF(form, "reason", "%s", "post");
    AddFormPartF(form, "fid", "%s", fileId);
    AddFormPartF(form, "size", "%d", static_cast<int>(dataSize));
    return form->failed ? 0 : 1;
}

void SendUpdateRequest(SERVICE_STATUS* status, SERVICE_FORM* form, const char* password)
{
    if (!status)
        return;
    *status = SERVICE_STATUS{};
    if (!form)
        return;
    if (password)
        AddFormPart(form, "pwd", password, static_cast<int32_t>(std::strlen(password)));
    SERVICE_REPLY reply;
    if (!ServiceRequest(kUpdateScript, form, &reply))
        return;
    status->wordCode = ParseServiceReply(&reply);
    status->number = reply.number;
}

void ServiceUploadBuffer(SERVICE_STATUS* status, const CLIENT_IDENTITY_t& identity, const void* data, int32_t length,
                         int32_t fileIndex, const char* password)
{
    if (!status)
        return;
    *status = SERVICE_STATUS{};
    if (length < 0 || (!data && length > 0))
        return;
    SERVICE_FORM form;
    if (!BuildUpdatePost(&form, identity, length, fileIndex))
        return;
    AddFormPart(&form, "c", data ? data : "", length);
    SendUpdateRequest(status, &form, password);
}

void ServiceUploadFile(SERVICE_STATUS* status, const CLIENT_IDENTITY_t& identity, const char* path, int32_t fileIndex,
                       const char* password)
{
    if (!status)
        return;
    *status = SERVICE_STATUS{};
    if (!ServiceFileIdName(fileIndex))
        return;
    *status = SERVICE_STATUS{kServiceFileUnreadable, 0};
    std::FILE* file = path ? OpenDataFile(path) : nullptr;
    if (!file)
        return;
    const uint64_t size = GetFileSize64(file);
    SERVICE_FORM form;
    const bool built = size <= INT32_MAX / 2 && BuildUpdatePost(&form, identity, static_cast<int32_t>(size), fileIndex) &&
                       AddFormFilePart(&form, "c", file) >= 0;
    std::fclose(file);
    // Nothing is sent for a file that could not be read whole.
    if (!built)
        return;
    SendUpdateRequest(status, &form, password);
}

int32_t ServiceGetFileVersion(int32_t fileIndex)
{
    const char* fileId = ServiceFileIdName(fileIndex);
    if (!fileId)
        return 0;
    SERVICE_FORM form;
    AddFormPartF(&form, "reason", "%s", "fver");
    AddFormPartF(&form, "fid", "%s", fileId);
    SERVICE_REPLY reply;
    if (!ServiceRequest(kUpdateScript, &form, &reply))
        return 0;
    return ParseServiceReply(&reply) == kServiceWordOk ? reply.number : 0;
}

namespace {

// True when the file parses as a dump or a notes file: a relaxed JSON object.
bool IsReadableDump(const char* path)
{
    JSON_DOC doc;
    doc.LoadAndParse(path, kDumpMaxFileBytes);
    return doc.result && (doc.root.flags & kJsonObject);
}

} // namespace

int32_t ServiceGetFile(int32_t fileIndex, const char* localPath)
{
    const char* fileId = ServiceFileIdName(fileIndex);
    if (!fileId || !localPath || !localPath[0])
        return 0;
    SERVICE_FORM form;
    AddFormPartF(&form, "reason", "%s", "get");
    AddFormPartF(&form, "fid", "%s", fileId);
    SERVICE_REPLY reply;
    if (!ServiceRequest(kUpdateScript, &form, &reply))
        return 0;
    if (ParseServiceReply(&reply) != kServiceWordOk || reply.length <= 1)
        return 0;
    const size_t payload = static_cast<size_t>(reply.length - 1); // without the appended zero byte
    // Written beside the local file, checked, then put in its place in one
    // step: the local file is always the old one or the whole new one.
    TEMP_FILE out;
    if (!out.Open(localPath, "wb"))
        return 0;
    bool keep = std::fwrite(reply.bytes, 1, payload, out.file) == payload && std::fflush(out.file) == 0;
    // The flushed file is read back by its name: a dump that does not parse
    // would be replaced by the base dump at the next load, and then saved
    // over the user's; a notes file that does not parse would be uploaded
    // again as everybody's notes.
    if (keep && (fileIndex == SF_MEM_DUMP || fileIndex == SF_NOTES))
        keep = IsReadableDump(out.tempName);
    if (!keep)
        out.finalName[0] = 0; // dropped: the temporary file is deleted
    if (!out.Commit() || !keep) {
        platform::RemoveFile(out.tempName);
        return 0;
    }
    return reply.number;
}

uint32_t FileCrc32(std::FILE* file)
{
    if (!file)
        return 0;
    const long position = std::ftell(file);
    if (position < 0)
        return 0;
    std::rewind(file);
    // Read in pieces: the program file checked for the permission request
    // may be large.
    uint32_t crc = 0;
    uint8_t piece[65536];
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof piece, file);
        if (got > 0)
            crc = Crc32(piece, static_cast<int32_t>(got), crc);
        if (got < sizeof piece)
            break;
    }
    std::clearerr(file);
    std::fseek(file, position, SEEK_SET);
    return crc;
}
