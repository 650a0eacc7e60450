// HTTP replies: the parsed head of a reply (HTTP_RESPONSE), the decoder of
// chunked bodies, the gzip inflater the request engine shares with it, and
// the small number parsers they use.
//
// A reply is read in two steps: its head is cut into lines in place and the
// known headers are picked out by name identifier; the body is then read as
// the head says (Content-Length, chunked framing, or up to the peer's close).
//
// Index of this file:
// [SECTION] Byte streams
// [SECTION] Reply head
// [SECTION] Number parsers
// [SECTION] Bodies
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

typedef struct z_stream_s z_stream;

//-------------------------------------------------------------------------
// [SECTION] Byte streams
//-------------------------------------------------------------------------

// What the body readers need of a connection. Receive returns the bytes read
// (above 0), 0 when the peer closed cleanly (or length is 0), -1 on an error
// and -11 when timeoutMs passed without data.
struct HTTP_STREAM {
    virtual int32_t Receive(void* buffer, int32_t length, int32_t timeoutMs) = 0;

protected:
    ~HTTP_STREAM() = default;
};

// Result of a receive that timed out.
constexpr int32_t HTTP_RECEIVE_TIMEOUT = -11;

// Result of a reply whose body is larger than its bound (HTTP_BODY_LIMITS),
// counted after inflating.
constexpr int32_t HTTP_REPLY_TOO_LARGE = -13;

// Bounds of one reply body: the most bytes it may put into the result (after
// inflating: a small compressed body may stand for gigabytes), and the time
// of the steady clock (HttpNowMs) by which it must be read whole (0: none).
struct HTTP_BODY_LIMITS {
    int64_t maxBytes = INT32_MAX - 1;
    int64_t deadlineMs = 0;
};

// Milliseconds of the steady clock the deadlines count in.
int64_t HttpNowMs();

// The wait one receive may take: timeoutMs (0: the connection's default),
// cut to what is left before deadlineMs (0: no deadline). -1 when the
// deadline has passed.
int32_t HttpWaitWithin(int32_t timeoutMs, int64_t deadlineMs);

// Makes room for needed bytes in buffer. The capacity at least doubles at
// each growth, so that a body read piece by piece is copied a bounded number
// of times whatever its size. False when needed is beyond INT32_MAX - 1 or
// the heap has no room (the buffer is then unchanged).
bool HttpMakeRoom(DYN_ARRAY<uint8_t>* buffer, int64_t needed);

//-------------------------------------------------------------------------
// [SECTION] Reply head
//-------------------------------------------------------------------------

struct HTTP_HEADER_ENTRY {
    uint32_t id;         // Crc32NoCase of the name (Crc32 of "HTTP:/1.1" for the status line)
    const char* name;
    const char* value;   // null for a line without ':'
};

struct HTTP_RESPONSE {
    static constexpr int32_t kMaxEntries = 512;

    DYN_ARRAY<char> text;   // the head, NUL-terminated; cut into lines in place
    HTTP_HEADER_ENTRY entries[kMaxEntries];
    int32_t lineCount = 0;
    const char* statusLine = nullptr;
    const char* date = nullptr;
    const char* lastModified = nullptr;
    const char* etag = nullptr;
    const char* contentEncoding = nullptr;
    const char* transferEncoding = nullptr;
    const char* acceptRanges = nullptr;
    const char* contentType = nullptr;
    const char* contentLengthText = nullptr;
    const char* server = nullptr;
    const char* connection = nullptr;
    const char* proxyAuthenticate = nullptr;
    int64_t contentLength = -1;
    int32_t gzipEncoded = -1;      // 0 when Content-Encoding is exactly "gzip"
    int32_t chunked = -1;          // 0 when Transfer-Encoding is exactly "chunked"
    int32_t connectionMode = -1;   // 0 "close", 1 "keep-alive", -1 otherwise
    int32_t status = -1;

    // Replaces text with length bytes of head (no NUL needed) and parses it.
    void SetText(const char* head, int32_t length);

    // Fills every field from text. Lines end at CR LF (a lone CR or LF also
    // ends one); an empty line or the 512th entry ends the head. A line that
    // starts with a blank or a tab continues the previous one (folding).
    void ParseHeaders();

    // The value of the first header whose name matches (any case); null when absent.
    const char* Find(const char* name) const;
};

//-------------------------------------------------------------------------
// [SECTION] Number parsers
//-------------------------------------------------------------------------

// Hexadecimal digits (0-9, a-f, A-F) to the end of the text; -1 for any other
// character, an empty text or a value above INT32_MAX.
int32_t ParseHexSize(const char* text);

// Blanks, an optional sign, then decimal digits up to the first non-digit;
// no digits give 0; values beyond the 64-bit range saturate.
int64_t ParseInt64(const char* text);

//-------------------------------------------------------------------------
// [SECTION] Bodies
//-------------------------------------------------------------------------

// Progress call of the inflater: bytes appended by one 1,024-byte window.
using HTTP_INFLATE_PROGRESS = void (*)(void* context, int32_t bytes);

// Inflates length bytes into result in windows of 1,024 bytes. Returns 0 when
// the input was taken (or the stream ended), -3 on a data error or a
// dictionary request, -4 when the inflater ran out of memory,
// HTTP_REPLY_TOO_LARGE when result would pass maxBytes; the inflater is
// ended on an error.
int32_t HttpInflate(z_stream* inflater, const uint8_t* input, int32_t length, DYN_ARRAY<uint8_t>* result,
                    HTTP_INFLATE_PROGRESS progress = nullptr, void* context = nullptr,
                    int64_t maxBytes = INT32_MAX - 1);

// Longest chunk-size line (extensions included) and trailer taken from a peer.
constexpr int32_t HTTP_MAX_CHUNK_LINE = 1024;
constexpr int32_t HTTP_MAX_TRAILER = 8192;

// Decodes a chunked body into result, inflating each chunk when gzip is set.
// received holds the body bytes that came with the head; the rest is read
// from connection, never past the body's end (the trailer and its blank line
// are consumed). A chunk is taken as its bytes arrive: its size line reserves
// nothing. Returns 1 when the last chunk and the trailer were read, 0
// when the body failed: a bad size line, a chunk cut short, a missing CR LF
// after a chunk, a read error or time-out, or an inflate error.
int ReadChunkedBody(HTTP_STREAM* connection, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* received,
                    DYN_ARRAY<uint8_t>* result, int32_t timeoutMs);
// The same within limits; the result as the request gives it: 0 decoded,
// -10 a bad body or a peer that stopped, -11 a read timed out or the
// deadline passed, HTTP_REPLY_TOO_LARGE, or the inflater's -3 and -4.
int32_t ReadChunkedBodyWithin(HTTP_STREAM* connection, int gzip, z_stream* inflater, DYN_ARRAY<uint8_t>* received,
                              DYN_ARRAY<uint8_t>* result, int32_t timeoutMs, const HTTP_BODY_LIMITS& limits);
