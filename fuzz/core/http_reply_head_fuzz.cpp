// Reply-head parser under libFuzzer: any bytes parse without a read or write
// outside the head, and every field points into the head's own text.
#include "core/crc32.h"
#include "core/http/http_response.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    // Aborting makes libFuzzer keep the input as a crash, and unlike assert it still works when
    // NDEBUG is defined.
    if (!condition)
        std::abort();
}

bool Inside(const HTTP_RESPONSE& response, const char* p)
{
    // The range is half-open: a pointer equal to data + count is refused.
    return p >= response.text.data && p < response.text.data + response.text.count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap also keeps the narrowing of size to int32_t below lossless.
    if (size > 1 << 20)
        return 0;
    // One object serves every input, so SetText must leave no field of the previous reply behind.
    static HTTP_RESPONSE response;
    response.SetText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    Check(response.lineCount >= 0 && response.lineCount <= HTTP_RESPONSE::kMaxEntries);
    for (int32_t i = 0; i < response.lineCount; ++i) {
        const HTTP_HEADER_ENTRY& entry = response.entries[i];
        // Entry 0 is the status line: its id comes from a fixed text, not from its name, so the
        // header checks are skipped.
        if (i == 0) {
            Check(entry.id == Crc32("HTTP:/1.1") && entry.value == response.statusLine);
            Check(Inside(response, entry.value));
            continue;
        }
        Check(Inside(response, entry.name));
        Check(entry.id == Crc32NoCase(entry.name));
        // A name never holds a line end; a value never starts with a blank.
        Check(!std::strpbrk(entry.name, "\r\n"));
        // A header may have a null value.
        if (entry.value) {
            Check(Inside(response, entry.value));
            Check(*entry.value != ' ' && *entry.value != '\t');
            Check(!std::strpbrk(entry.value, "\r\n"));
        }
    }
    const char* known[] = {response.date, response.lastModified, response.etag, response.contentEncoding,
                           response.transferEncoding, response.acceptRanges, response.contentType,
                           response.contentLengthText, response.server, response.connection,
                           response.proxyAuthenticate};
    for (const char* value : known)
        Check(!value || Inside(response, value));
    // -1 means not set, and testing it first keeps strcmp from a null header. The check runs one
    // way: "GZIP" demands -1, while "gzip" with -1 passes.
    Check(response.gzipEncoded == -1 || std::strcmp(response.contentEncoding, "gzip") == 0);
    Check(response.chunked == -1 || std::strcmp(response.transferEncoding, "chunked") == 0);
    // Text with a length of -1 is accepted; a length without text is not.
    Check(response.contentLengthText || response.contentLength == -1);
    Check(response.statusLine || response.status == -1);
    return 0;
}
