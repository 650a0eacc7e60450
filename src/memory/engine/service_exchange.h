// Memory service exchange: the HTTPS transport that every exchange with the
// memory service goes through (`ServiceRequest`), the multipart form bodies,
// the parsing of the service's replies, and the file operations of the script
// "batch_Update.php": upload ("post"), version query ("fver") and download
// ("get") of the files the service keeps per user ("MemDump", "Notes",
// "MemUI", "CrashLog").
//
// Requests are serialised by one process-wide lock ("UnnamedCS") around one
// request record and one connection; each caller's reply is read into the
// caller's own SERVICE_REPLY, so a thread never reads another thread's reply.
//
// Form bodies carry a boundary that is checked not to occur in any part, and
// end with the closing boundary line. A download is written to a temporary
// file, checked, and only then renamed over the local file: a failed, short
// or (for the dump) unreadable download leaves the local file as it was.
//
// The service's address is a setting ("" until set: no request leaves the
// process); only "https://" addresses are taken, since the user key travels
// in every request.
//
// Index of this file:
// [SECTION] Settings and codes
// [SECTION] Form bodies
// [SECTION] Transport and replies
// [SECTION] File operations
#pragma once

#include "core/request_buffer_pool.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct CLIENT_IDENTITY_t;

//-------------------------------------------------------------------------
// [SECTION] Settings and codes
//-------------------------------------------------------------------------

// Sets the service's base address, the part of the URL before "/" and the
// script path: "https://host[:port][/folder]". "" or null: no service. 1
// when taken; 0 for an address that is not "https://", too long (over 200
// bytes) or ends with '/', which leaves the setting unchanged.
int32_t SetMemoryServiceAddress(const char* address);
// The current base address ("" when none).
const char* GetMemoryServiceAddress();
// Name of the memory service's address in the service settings
// (core/service_settings.h).
inline constexpr const char* kMemoryServiceSetting = "MemoryService";
// Takes the address of the service settings' "MemoryService" (none when the
// settings hold none). An address that is refused leaves no service and is
// logged without its text, which may hold a key; a taken one is logged with
// its scheme, host and port only. 1 when an address is in force.
int32_t ApplyMemoryServiceSetting();

// CRC-32 of the reply word "OK".
inline constexpr uint32_t kServiceWordOk = 0xD736D92D;
// Status word of an upload whose file cannot be opened or read.
inline constexpr uint32_t kServiceFileUnreadable = 0xEAE121A0;

// File ids of "batch_Update.php".
enum SERVICE_FILE_ID : int32_t {
    SF_MEM_DUMP = 0,
    SF_NOTES = 1,
    SF_MEM_UI = 2,
    SF_CRASH_LOG = 3,
    SF_COUNT
};
// The id's name ("MemDump", "Notes", "MemUI", "CrashLog"); null out of range.
const char* ServiceFileIdName(int32_t fileIndex);

//-------------------------------------------------------------------------
// [SECTION] Form bodies
//-------------------------------------------------------------------------

// Length of a form's boundary text.
inline constexpr int32_t kFormBoundaryLength = 40;

// A multipart form body under construction in a request buffer taken from
// the process-wide pool (given back when the form ends). The boundary is
// drawn at random; FinishForm changes it when it occurs in a part.
struct SERVICE_FORM {
    struct PART_SPAN {
        int32_t head;       // offset of the part's boundary line
        int32_t data;       // offset of the part's data
        int32_t length;     // the data's length
    };

    SCOPED_REQUEST_BUFFER buffer;
    char boundary[kFormBoundaryLength + 1];
    DYN_ARRAY<PART_SPAN> parts;
    int32_t failed = 0;   // a part could not be added whole: the form is not sent
    int32_t finished = 0; // the closing line is written

    // Takes a buffer from the pool and empties it.
    SERVICE_FORM();
    SERVICE_FORM(const SERVICE_FORM&) = delete;
    SERVICE_FORM& operator=(const SERVICE_FORM&) = delete;
};

// Appends length bytes (bytes null: reserved, left for the caller to fill)
// and keeps a zero byte after the new end. The count before the append (the
// offset of the bytes), or -1 when the buffer cannot grow (the form is then
// marked failed).
int32_t AppendBytes(SERVICE_FORM* form, const void* bytes, int32_t length);

// Appends one part: the boundary line, the Content-Disposition line with the
// name, an empty line, the data (null: reserved) and CR LF. The offset of the
// part's data, or -1 (form marked failed).
int32_t AddFormPart(SERVICE_FORM* form, const char* name, const void* data, int32_t length);
// A part whose data is formatted; a value longer than 255 characters is
// refused (-1, form marked failed) rather than cut.
int32_t AddFormPartF(SERVICE_FORM* form, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t AddFormPartV(SERVICE_FORM* form, const char* name, const char* format, va_list args);
// A part holding the rest of the open file, from its current position. A
// file that cannot be read whole gives -1 (form marked failed).
int32_t AddFormFilePart(SERVICE_FORM* form, const char* name, std::FILE* file);

// Writes the closing boundary line, first replacing the boundary (in every
// part head) while it occurs in a part's data. 1 when the body may be sent;
// 0 for a failed form. A form without parts has no body. Runs once.
int32_t FinishForm(SERVICE_FORM* form);

// "multipart/form-data;boundary=\"<boundary>\"" into output (size bytes).
void FormContentType(const SERVICE_FORM* form, char* output, int32_t size);

//-------------------------------------------------------------------------
// [SECTION] Transport and replies
//-------------------------------------------------------------------------

// A reply as the caller holds it: its own copy of the body followed by one
// zero byte. ServiceRequest fills bytes and length (which counts the zero
// byte); ParseServiceReply moves bytes past the reply's head, shortens the
// length and sets the number.
struct SERVICE_REPLY {
    DYN_ARRAY<uint8_t> storage;
    uint8_t* bytes = nullptr; // null when there is no reply
    int32_t length = 0;
    int32_t number = 0;
};

// An upload's outcome: the CRC-32 of the reply word (or a failure code) and
// the reply's number.
struct SERVICE_STATUS {
    uint32_t wordCode = 0;
    int32_t number = 0;
};

// One request to the service's address + "/" + scriptPath (which carries its
// query mark, as in "batch_Update.php?"). With a form that has a body: POST
// with the multipart content type; else GET without body or content type.
// Only HTTP status 200 yields a reply (*reply set, result 1); any other
// outcome, an unset address or a failed form gives {null, 0} and 0.
int32_t ServiceRequest(const char* scriptPath, SERVICE_FORM* form, SERVICE_REPLY* reply);

// Parses the reply's head "word/number\n" in place and returns the word's
// code: the CRC-32 of the word before the first '/', or of the whole text
// when there is none; the number (0 when no "\n" follows, or no digits).
uint32_t ParseServiceReply(SERVICE_REPLY* reply);

//-------------------------------------------------------------------------
// [SECTION] File operations
//-------------------------------------------------------------------------

// The common parts of an upload into form: "uid", "pid", "reason" = "post",
// "fid", "size". 1 when added.
int32_t BuildUpdatePost(SERVICE_FORM* form, const CLIENT_IDENTITY_t& identity, int32_t dataSize, int32_t fileIndex);

// Adds "pwd" when a password is given, sends the form to "batch_Update.php?"
// and sets *status from the reply ({0, 0} without one).
void SendUpdateRequest(SERVICE_STATUS* status, SERVICE_FORM* form, const char* password);

// Uploads length bytes as the file of that id.
void ServiceUploadBuffer(SERVICE_STATUS* status, const CLIENT_IDENTITY_t& identity, const void* data, int32_t length,
                         int32_t fileIndex, const char* password);

// Uploads the file at path; {kServiceFileUnreadable, 0} without any request
// when it cannot be opened or read whole.
void ServiceUploadFile(SERVICE_STATUS* status, const CLIENT_IDENTITY_t& identity, const char* path, int32_t fileIndex,
                       const char* password);

// The service's version number of the file; 0 when it gives none or fails.
int32_t ServiceGetFileVersion(int32_t fileIndex);

// Downloads the file into localPath: the reply's number, or 0 when nothing
// was downloaded (no reply, a word other than "OK", an empty payload, a file
// that cannot be written whole, or for "MemDump" and "Notes" a payload that
// does not parse as a JSON object); the local file is then left as it was.
int32_t ServiceGetFile(int32_t fileIndex, const char* localPath);

// The CRC-32 of the open file's whole content; the position is restored.
uint32_t FileCrc32(std::FILE* file);
