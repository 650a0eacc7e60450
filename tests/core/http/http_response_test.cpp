// Reply heads, number parsers and chunked bodies, read from memory.
#include "core/crc32.h"
#include "core/http/http_response.h"
#include "http_test_server.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using http_test::Gzip;

namespace {

// A peer whose bytes arrive in the given pieces, one piece (or less) per
// read; then a clean close, or the given error.
struct PIECE_STREAM : HTTP_STREAM {
    std::vector<std::string> pieces;
    size_t piece = 0;
    size_t offset = 0;
    // Handed back on each read after the pieces run out: 0 plays a clean close, a negative value a
    // failed read.
    int32_t endResult = 0;
    int32_t reads = 0;

    int32_t Receive(void* buffer, int32_t length, int32_t) override
    {
        ++reads;
        // A loop rather than a single step, because a piece may be empty. Without it an empty
        // piece would give a read of 0 bytes, which the reader would take for a close.
        while (piece < pieces.size() && offset == pieces[piece].size()) {
            ++piece;
            offset = 0;
        }
        // The position stays at the end, so a further read gets the same result again.
        if (piece == pieces.size())
            return endResult;
        // One read never joins two pieces, so a test decides exactly where the input is split. A
        // piece longer than the buffer is handed out over several reads, with offset keeping the
        // place.
        size_t n = pieces[piece].size() - offset;
        if (n > static_cast<size_t>(length))
            n = static_cast<size_t>(length);
        std::memcpy(buffer, pieces[piece].data() + offset, n);
        offset += n;
        return static_cast<int32_t>(n);
    }
    // Gives the bytes not yet handed out, which shows whether a decoder read past the end of its
    // body. The current piece counts from offset, later ones in full.
    std::string Rest() const
    {
        std::string rest;
        for (size_t i = piece; i < pieces.size(); ++i)
            rest += pieces[i].substr(i == piece ? offset : 0);
        return rest;
    }
};

// Goes by count, not by a terminator, so zero bytes inside a body are compared too.
std::string Text(const DYN_ARRAY<uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.count));
}

// Makes a null pointer comparable: a std::string must not be built from null, and a missing value
// has to stay different from an empty one.
std::string Str(const char* text)
{
    return text ? std::string(text) : std::string("(null)");
}

} // namespace

// Status is -1 when the line does not start with an HTTP version or has no number after it. The
// first line is still stored as entry 0 in those cases, under one fixed name whatever version was
// sent: "HTTP/2 204" and "ICY 200 OK" both get it.
TEST(HttpResponse, StatusLines)
{
    struct {
        const char* head;
        int32_t status;
    } cases[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.1 404 Not Found", 404},
        {"HTTP/1.0 503 Busy\r\nServer: x", 503},
        {"HTTP/2 204", 204},
        {"ICY 200 OK", -1},
        {"HTTP/1.1", -1},
        {"HTTP/1.1 abc", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        HTTP_RESPONSE response;
        response.SetText(c.head, static_cast<int32_t>(std::strlen(c.head)));
        EXPECT_EQ(response.status, c.status) << "head: " << c.head;
        // The empty head is left out here, since it has no first line to look up.
        if (c.head[0]) {
            EXPECT_EQ(response.entries[0].id, Crc32("HTTP:/1.1")) << c.head;
            EXPECT_STREQ(response.entries[0].name, "HTTP:/1.1") << c.head;
        }
    }
}

// Header names match in any case, but the values gzip, chunked, close and keep-alive only in lower
// case: "GZIP" leaves the flag at -1. When a header is repeated the last one wins, so lengths 5
// and 12 give 12.
TEST(HttpResponse, KnownHeadersAndFlags)
{
    struct {
        const char* head;
        int64_t contentLength;
        // These are not booleans. -1 means no recognised value was seen, while 0 in gzip or
        // chunked means it was found. For connectionMode, 0 is close and 1 is keep-alive. A plain
        // truth test would read them backwards.
        int32_t gzip, chunked, connectionMode;
        const char* contentType;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 12", 12, -1, -1, -1, nullptr},
        {"HTTP/1.1 200 OK\r\ncontent-length: 7\r\ncontent-type: text/plain", 7, -1, -1, -1, "text/plain"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked", -1, 0, 0, -1, nullptr},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nTransfer-Encoding: Chunked", -1, -1, -1, -1, nullptr},
        {"HTTP/1.1 200 OK\r\nConnection: close", -1, -1, -1, 0, nullptr},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive", -1, -1, -1, 1, nullptr},
        {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive", -1, -1, -1, -1, nullptr},
        // A value written right after the colon keeps its first character.
        {"HTTP/1.1 200 OK\r\nContent-Length:5\r\nContent-Encoding:gzip\r\nContent-Type:a/b", 5, 0, -1, -1, "a/b"},
        // Blanks around a value are not part of it.
        {"HTTP/1.1 200 OK\r\nContent-Encoding:   gzip  \r\nConnection:\tclose", -1, 0, -1, 0, nullptr},
        // Lines ended by a bare LF are still cut.
        {"HTTP/1.1 200 OK\nContent-Length: 3\nConnection: close", 3, -1, -1, 0, nullptr},
    };
    for (const auto& c : cases) {
        HTTP_RESPONSE response;
        response.SetText(c.head, static_cast<int32_t>(std::strlen(c.head)));
        EXPECT_EQ(response.status, 200) << c.head;
        EXPECT_EQ(response.contentLength, c.contentLength) << c.head;
        EXPECT_EQ(response.gzipEncoded, c.gzip) << c.head;
        EXPECT_EQ(response.chunked, c.chunked) << c.head;
        EXPECT_EQ(response.connectionMode, c.connectionMode) << c.head;
        // Both sides go through Str, so an expected nullptr matches only a content type that was
        // not set.
        EXPECT_EQ(Str(response.contentType), Str(c.contentType)) << c.head;
    }
}

// In the folded case each CR LF becomes two blanks and the next line keeps its own leading ones:
// "first", two blanks, two more, "second". The joined lines count as one, so lineCount is 2 with
// the status line.
TEST(HttpResponse, LinesFoldingAndEntries)
{
    struct {
        const char* head;
        // Includes the status line, so a head with two headers gives 3.
        int32_t lineCount;
        const char* name;    // of the last entry
        const char* value;   // of the last entry
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\nX-B: two words", 3, "X-B", "two words"},
        // A folded line continues the value before it.
        {"HTTP/1.1 200 OK\r\nX-A: first\r\n  second\r\n\tthird", 2, "X-A", "first    second  \tthird"},
        // A line without a colon is a name alone.
        {"HTTP/1.1 200 OK\r\nno colon here", 2, "no colon here", nullptr},
        // The blank line ends the head; what follows is not read.
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\n\r\nX-B: 2", 2, "X-A", "1"},
        {"HTTP/1.1 200 OK\r\nX-Empty:", 2, "X-Empty", ""},
    };
    for (const auto& c : cases) {
        HTTP_RESPONSE response;
        response.SetText(c.head, static_cast<int32_t>(std::strlen(c.head)));
        // Must stop the test on a mismatch, because the count is used as an index just below.
        ASSERT_EQ(response.lineCount, c.lineCount) << c.head;
        const HTTP_HEADER_ENTRY& last = response.entries[c.lineCount - 1];
        EXPECT_STREQ(last.name, c.name) << c.head;
        // Tells a line without a colon, whose value is null, from "X-Empty:", whose value is an
        // empty string.
        EXPECT_EQ(Str(last.value), Str(c.value)) << c.head;
        // Header ids are hashed without regard to case, unlike the id of the status line, which is
        // checked with the plain Crc32.
        EXPECT_EQ(last.id, Crc32NoCase(c.name)) << c.head;
    }
    HTTP_RESPONSE response;
    const char* head = "HTTP/1.1 200 OK\r\nETag: \"x\"\r\nx-custom: yes";
    response.SetText(head, static_cast<int32_t>(std::strlen(head)));
    // The quotes belong to the value and are kept.
    EXPECT_STREQ(response.etag, "\"x\"");
    EXPECT_STREQ(response.Find("X-Custom"), "yes");
    EXPECT_EQ(response.Find("Missing"), nullptr);
}

// The head has 601 lines: the status line, X-1 to X-599 and Content-Length. With the status line
// at index 0, header X-n sits at index n, so the last one kept is X-511. Lines beyond the limit
// are dropped without failing the parse, and they set no known field either.
TEST(HttpResponse, KeepsTheFirst512Lines)
{
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 1; i < 600; ++i)
        head += "X-" + std::to_string(i) + ": v\r\n";
    head += "Content-Length: 9";
    HTTP_RESPONSE response;
    response.SetText(head.data(), static_cast<int32_t>(head.size()));
    EXPECT_EQ(response.lineCount, 512);
    EXPECT_STREQ(response.entries[511].name, "X-511");
    EXPECT_EQ(response.contentLength, -1);   // beyond the 512th line
}

// The second reply has no headers, so a length, flag or pointer still set after it could only come
// from the first one.
TEST(HttpResponse, ReparseClearsTheLastReply)
{
    HTTP_RESPONSE response;
    const char* first = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Encoding: gzip";
    response.SetText(first, static_cast<int32_t>(std::strlen(first)));
    const char* second = "HTTP/1.1 500 Oops";
    response.SetText(second, static_cast<int32_t>(std::strlen(second)));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.contentLength, -1);
    EXPECT_EQ(response.gzipEncoded, -1);
    EXPECT_EQ(response.contentEncoding, nullptr);
    EXPECT_EQ(response.lineCount, 1);
}

// The whole text must be hex digits: a trailing blank, an extension or a sign gives -1, so a
// caller has to cut those off first. The largest size accepted is 7FFFFFFF; 80000000, one more, no
// longer fits a signed 32-bit value.
TEST(HttpNumbers, ParseHexSize)
{
    struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"0", 0}, {"5", 5}, {"1A", 26}, {"1a", 26}, {"ff", 255}, {"7FFFFFFF", 0x7FFFFFFF},
        {"80000000", -1}, {"123456789", -1}, {"", -1}, {"1g", -1}, {"1 ", -1}, {"5;ext", -1}, {"-1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexSize(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// More lenient than ParseHexSize: leading blanks and a sign are taken, and reading stops at the
// first character that is not a digit, so "12abc" gives 12. Too large a number is held at
// INT64_MAX instead of wrapping. Text without digits gives 0, which a caller can't tell from a
// real "0".
TEST(HttpNumbers, ParseInt64)
{
    struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"0", 0}, {"200000", 200000}, {"  42", 42}, {"+7", 7}, {"-12", -12}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"9223372036854775807", INT64_MAX}, {"99999999999999999999", INT64_MAX}, {"5000000000", 5000000000LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt64(c.text), c.expected) << "text: \"" << c.text << "\"";
}

namespace {

struct CHUNK_CASE {
    const char* name;
    std::vector<std::string> pieces;   // the first is what came with the head
    // The return value of ReadChunkedBody: 1 for a complete body, 0 for a failure of whatever
    // kind.
    int expected;
    // Compared only when expected is 1, as is rest.
    std::string body;
    std::string rest;                  // bytes the decoder must leave to the connection
};

} // namespace

TEST(HttpChunked, DecodesOrFails)
{
    // In the split size line, "1", "0\r" and "\n" join to the hex size 10, which is 16 bytes. The
    // line of 2,000 zeros and a 1 would have the harmless value 1, so it must fail by its length.
    // 100000000 is 2 to the power 32 and fails by its value.
    CHUNK_CASE cases[] = {
        {"five then last", {"5\r\nhello\r\n0\r\n\r\n"}, 1, "hello", ""},
        {"size 1A", {"1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"}, 1, "abcdefghijklmnopqrstuvwxyz", ""},
        {"all from the connection", {"", "3\r\nabc\r\n", "0\r\n\r\n"}, 1, "abc", ""},
        {"size line split over two reads", {"", "1", "0\r", "\nxxxxxxxxxxxxxxxx\r\n0\r\n\r\n"}, 1,
         "xxxxxxxxxxxxxxxx", ""},
        {"chunk split over reads", {"4\r\nab", "c", "d\r\n0\r\n\r\n"}, 1, "abcd", ""},
        {"extension is accepted", {"5;name=value\r\nhello\r\n3 ; x\r\nabc\r\n0;end\r\n\r\n"}, 1, "helloabc", ""},
        {"trailer is consumed", {"2\r\nhi\r\n0\r\nX-Sum: 1\r\n\r\n", "HTTP/1.1 200 OK"}, 1, "hi", "HTTP/1.1 200 OK"},
        {"nothing past the body is read", {"2\r\nhi\r\n", "0\r\n\r\nNEXT"}, 1, "hi", "NEXT"},
        {"bad size line", {"zz\r\nhello\r\n0\r\n\r\n"}, 0, "", ""},
        {"empty size line", {"\r\nhello\r\n"}, 0, "", ""},
        {"chunk cut short", {"8\r\nabc"}, 0, "", ""},
        {"missing CR LF after a chunk", {"3\r\nabcX\r\n0\r\n\r\n"}, 0, "", ""},
        {"closed before the last chunk", {"3\r\nabc\r\n"}, 0, "abc", ""},
        {"closed inside the trailer", {"3\r\nabc\r\n0\r\n"}, 0, "abc", ""},
        {"size line too long", {std::string(2000, '0') + "1\r\nx\r\n0\r\n\r\n"}, 0, "", ""},
        {"size beyond 32 bits", {"100000000\r\n"}, 0, "", ""},
    };
    for (CHUNK_CASE& c : cases) {
        PIECE_STREAM stream;
        // Each case needs at least one piece, even an empty one, because the first goes into
        // received and only the others come from the stream.
        stream.pieces.assign(c.pieces.begin() + 1, c.pieces.end());
        DYN_ARRAY<uint8_t> received;
        // The extra byte keeps the requested capacity above zero when the first piece is empty.
        received.EnsureCapacity(static_cast<int32_t>(c.pieces[0].size()) + 1);
        std::memcpy(received.data, c.pieces[0].data(), c.pieces[0].size());
        received.count = static_cast<int32_t>(c.pieces[0].size());
        DYN_ARRAY<uint8_t> result;
        EXPECT_EQ(ReadChunkedBody(&stream, 0, nullptr, &received, &result, 1000), c.expected) << c.name;
        if (c.expected == 1) {
            EXPECT_EQ(Text(result), c.body) << c.name;
            // The stream hands out as much as it is asked for, so "NEXT" is left only if the
            // decoder never asks for more than the body still needs. On a kept connection those
            // bytes would belong to the next reply.
            EXPECT_EQ(stream.Rest(), c.rest) << c.name;
        }
    }
}

// The chunk announces 5 bytes and only "hel" arrives before the stream ends with an error. Both
// kinds of error come out as the same 0.
TEST(HttpChunked, ReadErrorAndTimeOutFail)
{
    for (int32_t end : {-1, HTTP_RECEIVE_TIMEOUT}) {
        PIECE_STREAM stream;
        stream.pieces = {"5\r\nhel"};
        stream.endResult = end;
        DYN_ARRAY<uint8_t> received;
        DYN_ARRAY<uint8_t> result;
        EXPECT_EQ(ReadChunkedBody(&stream, 0, nullptr, &received, &result, 1000), 0) << "end " << end;
    }
}

// The chunk borders cut the gzip data at arbitrary places, so one inflater has to carry its state
// from chunk to chunk.
TEST(HttpChunked, GzipInThreeChunksInflatesLikeTheWholeBody)
{
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body += "line " + std::to_string(i) + " of the body\n";
    std::string packed = Gzip(body);
    // Rounded down, so a size that is not a multiple of 3 leaves a short fourth chunk: 100 bytes
    // would go out as 33, 33, 33 and 1.
    size_t third = packed.size() / 3;
    std::string chunked;
    for (size_t at = 0; at < packed.size(); at += third) {
        size_t n = std::min(third, packed.size() - at);
        char line[32];
        std::snprintf(line, sizeof(line), "%zX\r\n", n);
        chunked += line + packed.substr(at, n) + "\r\n";
    }
    chunked += "0\r\n\r\n";
    PIECE_STREAM stream;
    // The cut at byte 100 takes no account of the chunk borders, so the reads and the chunks do
    // not line up.
    stream.pieces = {chunked.substr(0, 100), chunked.substr(100)};
    z_stream inflater{};
    // 47 is 15 window bits plus 32, which tells zlib to detect a gzip or zlib header by itself.
    ASSERT_EQ(inflateInit2(&inflater, 47), Z_OK);
    DYN_ARRAY<uint8_t> received;
    DYN_ARRAY<uint8_t> result;
    ASSERT_EQ(ReadChunkedBody(&stream, 1, &inflater, &received, &result, 1000), 1);
    inflateEnd(&inflater);
    EXPECT_EQ(Text(result), body);

    // Bytes that are not gzip fail the body.
    PIECE_STREAM bad;
    bad.pieces = {"5\r\nhello\r\n0\r\n\r\n"};
    z_stream second{};
    ASSERT_EQ(inflateInit2(&second, 47), Z_OK);
    DYN_ARRAY<uint8_t> empty;
    DYN_ARRAY<uint8_t> out;
    // No inflateEnd follows, because the failed inflate has already ended this inflater.
    EXPECT_EQ(ReadChunkedBody(&bad, 1, &second, &empty, &out, 1000), 0);
}

// Progress is reported per step of at most 1,024 bytes of output, and with the size of that step
// rather than a running total. 10,000 bytes make nine steps of 1,024 and a last one of 784, hence
// 10 calls whose sizes add up to 10,000.
TEST(HttpInflate, ErrorsAndProgress)
{
    std::string packed = Gzip(std::string(10000, 'a'));
    z_stream inflater{};
    ASSERT_EQ(inflateInit2(&inflater, 47), Z_OK);
    DYN_ARRAY<uint8_t> result;
    int32_t calls = 0;
    int32_t total = 0;
    // The lambda captures nothing, so its counters have to reach it through the context pointer.
    struct COUNTS {
        int32_t* calls;
        int32_t* total;
    } counts{&calls, &total};
    auto progress = [](void* context, int32_t bytes) {
        COUNTS* c = static_cast<COUNTS*>(context);
        ++*c->calls;
        *c->total += bytes;
        EXPECT_LE(bytes, 1024);
    };
    EXPECT_EQ(HttpInflate(&inflater, reinterpret_cast<const uint8_t*>(packed.data()),
                          static_cast<int32_t>(packed.size()), &result, progress, &counts),
              0);
    inflateEnd(&inflater);
    EXPECT_EQ(result.count, 10000);
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(calls, 10);

    z_stream broken{};
    ASSERT_EQ(inflateInit2(&broken, 47), Z_OK);
    const uint8_t junk[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0xff};
    DYN_ARRAY<uint8_t> out;
    EXPECT_EQ(HttpInflate(&broken, junk, sizeof(junk), &out), -3);   // the inflater is ended by the call
}

// A peer that answers the same byte for ever, one byte per read, slowly
// enough (a sleep per read) that a deadline can pass while it sends.
struct TRICKLE_STREAM : HTTP_STREAM {
    // Equals the number of bytes sent as long as no read asks for zero bytes; the deadline test
    // relies on that.
    int32_t reads = 0;
    int32_t Receive(void* buffer, int32_t length, int32_t timeoutMs) override
    {
        ++reads;
        // A deadline that has passed must be noticed before the read, not handed down as a wait of
        // zero or less.
        EXPECT_GT(timeoutMs, 0) << "every wait is bounded";
        if (length <= 0)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        static_cast<uint8_t*>(buffer)[0] = 'x';
        return 1;
    }
};

// ReadChunkedBodyWithin has the opposite convention to ReadChunkedBody: 0 is success, and other
// values say what went wrong.
TEST(HttpChunked, BoundedBodies)
{
    // A size line announces 0x66666666 bytes, then the peer sends a few and
    // stops: nothing near the announced size is ever reserved.
    {
        PIECE_STREAM stream;
        stream.pieces = {"66666666\r\n", "abc"};
        DYN_ARRAY<uint8_t> received;
        DYN_ARRAY<uint8_t> result;
        // 0x66666666 fits in 31 bits, so the size itself is accepted and the failure comes from
        // the early close, reported as -10. The three bytes that did arrive stay in the result.
        EXPECT_EQ(ReadChunkedBodyWithin(&stream, 0, nullptr, &received, &result, 1000, HTTP_BODY_LIMITS{}), -10);
        EXPECT_EQ(Text(result), "abc");
        EXPECT_LT(received.capacity, 1 << 16);
        EXPECT_LT(result.capacity, 1 << 16);
    }
    // The input that once held the fuzzer for seconds.
    {
        PIECE_STREAM stream;
        stream.pieces = {"66666666666\n6\n"};
        DYN_ARRAY<uint8_t> received;
        DYN_ARRAY<uint8_t> result;
        EXPECT_EQ(ReadChunkedBody(&stream, 0, nullptr, &received, &result, 1000), 0);
        EXPECT_LT(result.capacity, 1 << 16);
    }
    // 4 MiB of zeros pack into a few kilobytes, so a bound on the bytes received would not notice
    // them. The bound has to count the inflated output.
    std::string bomb = Gzip(std::string(4 << 20, '\0'));
    char sizeLine[32];
    std::snprintf(sizeLine, sizeof sizeLine, "%zX\r\n", bomb.size());
    const std::string bombChunk = sizeLine + bomb + "\r\n0\r\n\r\n";
    struct {
        const char* name;
        std::string body;
        int gzip;
        // The bound is inclusive: "hello" passes with 5, while "abc" and "def" make 6 and fail.
        int64_t maxBytes;
        int32_t expected;
        // An upper limit, not an exact count, since a stopped body may keep part of what was
        // decoded.
        int32_t resultAtMost;
    } cases[] = {
        {"plain body within the bound", "5\r\nhello\r\n0\r\n\r\n", 0, 5, 0, 5},
        {"plain body one byte over", "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", 0, 5, HTTP_REPLY_TOO_LARGE, 5},
        {"gzip bomb stopped at the bound", bombChunk, 1, 64 << 10, HTTP_REPLY_TOO_LARGE, 64 << 10},
        {"gzip bomb within a larger bound", bombChunk, 1, 8 << 20, 0, 4 << 20},
    };
    for (const auto& c : cases) {
        PIECE_STREAM stream;
        stream.pieces = {c.body};
        z_stream inflater{};
        // Set up for the plain cases too, which never use it; that is why they must end it
        // themselves even when they fail.
        ASSERT_EQ(inflateInit2(&inflater, 47), Z_OK);
        DYN_ARRAY<uint8_t> received;
        DYN_ARRAY<uint8_t> result;
        HTTP_BODY_LIMITS limits;
        limits.maxBytes = c.maxBytes;
        const int32_t code = ReadChunkedBodyWithin(&stream, c.gzip, &inflater, &received, &result, 1000, limits);
        EXPECT_EQ(code, c.expected) << c.name;
        EXPECT_LE(result.count, c.resultAtMost) << c.name;
        // The inflater is ended by a failed inflate, else by its owner.
        if (!(c.gzip && code != 0))
            inflateEnd(&inflater);
    }
}

TEST(HttpChunked, DeadlineEndsATrickle)
{
    // A chunk of 0x100000 bytes sent one byte per read: without a deadline it
    // would take minutes; each read alone is quick, so only the deadline
    // ends it.
    TRICKLE_STREAM trickle;
    DYN_ARRAY<uint8_t> received;
    const char head[] = "100000\r\n";
    // sizeof counts the terminating zero, so there is one byte more room than the 8 that are
    // copied and counted below.
    received.EnsureCapacity(sizeof head);
    std::memcpy(received.data, head, sizeof head - 1);
    received.count = sizeof head - 1;
    DYN_ARRAY<uint8_t> result;
    HTTP_BODY_LIMITS limits;
    // A point in time on the HttpNowMs clock, not a duration. At 5 ms or more per read, about 40
    // bytes can arrive before it.
    limits.deadlineMs = HttpNowMs() + 200;
    // The 5,000 ms time-out of a single read is far longer than the deadline and never expires
    // here, so -11 can only come from the deadline.
    EXPECT_EQ(ReadChunkedBodyWithin(&trickle, 0, nullptr, &received, &result, 5000, limits), -11);
    EXPECT_LT(result.count, 0x100000);
    EXPECT_EQ(result.count, trickle.reads) << "every byte read before the deadline is kept";
}

// The wait is the smaller of the time-out and the time left, and -1 once the deadline has passed.
// A deadline of 0 means none, and the time-out then goes through unchanged, even when it is 0.
TEST(HttpBodyBounds, WaitsAndRoom)
{
    const int64_t now = HttpNowMs();
    struct {
        const char* name;
        int32_t timeoutMs;
        int64_t deadline;
        // A range, because the clock moves on between taking now and the call. The lowest wait
        // under a deadline is 1, as 0 would ask for the default time-out.
        int32_t least;
        int32_t most;
    } waits[] = {
        {"no deadline keeps the time-out", 700, 0, 700, 700},
        {"no deadline, default time-out", 0, 0, 0, 0},
        {"deadline far away", 700, now + 100000, 700, 700},
        {"deadline nearer than the time-out", 100000, now + 1000, 1, 1000},
        {"default time-out within a deadline", 0, now + 1000, 1, 1000},
        {"deadline passed", 700, now - 1, -1, -1},
    };
    for (const auto& w : waits) {
        const int32_t wait = HttpWaitWithin(w.timeoutMs, w.deadline);
        EXPECT_GE(wait, w.least) << w.name;
        EXPECT_LE(wait, w.most) << w.name;
    }

    // Growth by appends of 1,000 bytes: the buffer is moved a few times, not
    // once per append.
    DYN_ARRAY<uint8_t> buffer;
    int32_t moves = 0;
    for (int32_t i = 0; i < 10000; ++i) {
        const int32_t before = buffer.capacity;
        // The second argument is the total capacity wanted, not the increase: the bytes held,
        // 1,000 to append and one spare. It is 64 bits wide so that the sum can't overflow before
        // it is checked.
        ASSERT_TRUE(HttpMakeRoom(&buffer, static_cast<int64_t>(buffer.count) + 1001));
        moves += buffer.capacity != before;
        buffer.count += 1000;
    }
    // The loop appends 10,000,000 bytes. Doubling from 1,001 would take 15 moves, so 20 leaves
    // some slack, while growth by a fixed small step would go far past it.
    EXPECT_LE(moves, 20);
    EXPECT_GE(buffer.capacity, buffer.count + 1);
    // A request at the top of the 32-bit range is refused with false, so callers have to check the
    // result before writing.
    EXPECT_FALSE(HttpMakeRoom(&buffer, int64_t{INT32_MAX}));
}
