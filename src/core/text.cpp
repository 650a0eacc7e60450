// STRING: assignment, resizing, UTF-8 detection and formatting.
#include "core/text.h"

#include "core/format.h"
#include "core/text_encoding.h"

#include <cstdarg>
#include <cstring>
#include <utility>

namespace {

// Longest text a STRING holds: count (length + 1) must stay a signed 32-bit value.
constexpr int32_t kMaxLength = INT32_MAX - 1;

// The body of Format and AppendFormat: formats into a kFormatBufferSize
// buffer, then assigns the text to s or appends it.
void PutFormatted(STRING& s, bool append, const char* format, va_list args)
{
    char buffer[STRING::kFormatBufferSize];
    VsprintfTo(buffer, format, args);
    if (!append) {
        s.Assign(buffer, -1);
        return;
    }
    int32_t added = static_cast<int32_t>(std::strlen(buffer));
    if (added > kMaxLength - s.Length())
        added = kMaxLength - s.Length();

    ALLOC_ARRAY<char>& text = s.text;
    bool wasEmpty = text.count == 0;
    int32_t count = wasEmpty ? added + 1 : text.count + added;
    text.Reserve(count, false);
    char* at = text.Data() + (wasEmpty ? 0 : text.count - 1); // over the old NUL
    std::memcpy(at, buffer, static_cast<size_t>(added));
    at[added] = 0;
    text.count = count;
    text.bytes.size = count;
}

} // namespace

STRING::STRING(int32_t length)
{
    Resize(length);
}

STRING::STRING(STRING&& other) noexcept : text(std::move(other.text))
{
    // The moved-from STRING stays usable: empty, on its allocator.
    other.text.CreateOn(0, text.allocator);
}

STRING& STRING::operator=(STRING&& other) noexcept
{
    if (this == &other)
        return *this;
    text.FreeData();
    text.count = other.text.count;
    text.destroyed = 0;
    text.allocator = other.text.allocator;
    text.bytes = other.text.bytes;
    other.text.CreateOn(0, text.allocator);
    return *this;
}

void STRING::Assign(const char* source, int32_t n)
{
    if (!source) {
        text.count = 0;
        text.bytes.size = 0;
        if (text.bytes.data && text.bytes.capacity > 0)
            text.Data()[0] = 0;
        return;
    }
    size_t length = n < 0 ? std::strlen(source) : strnlen(source, static_cast<size_t>(n));
    if (length > static_cast<size_t>(kMaxLength))
        length = static_cast<size_t>(kMaxLength);
    if (n < 0 || n > kMaxLength)
        n = n < 0 ? static_cast<int32_t>(length) : kMaxLength;
    int32_t copied = static_cast<int32_t>(length);

    // A source inside this STRING's storage is moved to the front first and
    // kept as the content, so a reserve that moves the storage carries it.
    char* old = text.Data();
    uintptr_t at = reinterpret_cast<uintptr_t>(source);
    uintptr_t base = reinterpret_cast<uintptr_t>(old);
    bool inside = old && at >= base && at < base + static_cast<uintptr_t>(text.bytes.capacity);
    if (inside)
        std::memmove(old, source, static_cast<size_t>(copied));
    text.count = inside ? copied : 0;
    text.bytes.size = text.count;

    text.Reserve(n + 1, false);
    char* data = text.Data();
    if (!inside)
        std::memcpy(data, source, static_cast<size_t>(copied));
    std::memset(data + copied, 0, static_cast<size_t>(n + 1 - copied));
    text.count = n + 1;
    text.bytes.size = n + 1;
}

void STRING::Resize(int32_t n)
{
    if (n <= 0)
        return;
    if (n > kMaxLength)
        n = kMaxLength;
    int32_t old = Length();
    text.Reserve(n + 1, false);
    char* data = text.Data();
    // Bytes past the old text are cleared so the text never shows stale or
    // uninitialised storage.
    if (n > old)
        std::memset(data + old, 0, static_cast<size_t>(n - old));
    data[n] = 0;
    text.count = n + 1;
    text.bytes.size = n + 1;
}

void STRING::AssignDetect(const char* source)
{
    if (source && IsUtf8Text(source))
        AssignFromUtf8(source);
    else
        Assign(source, -1);
}

void STRING::AssignString(const STRING& other)
{
    AssignDetect(other.text.count > 0 ? other.text.Data() : nullptr);
}

void STRING::AssignMaybeUtf8(const char* source, bool isUtf8)
{
    if (isUtf8)
        AssignFromUtf8(source);
    else
        Assign(source, -1);
}

void STRING::AssignFromUtf8(const char* source)
{
    Assign(source ? Utf8ToAnsiScratch(source) : nullptr, -1);
}

void STRING::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PutFormatted(*this, false, format, args);
    va_end(args);
}

void STRING::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PutFormatted(*this, true, format, args);
    va_end(args);
}
