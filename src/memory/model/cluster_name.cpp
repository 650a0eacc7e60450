// CLUSTER_NAME: a name's text in the shared short-text pool (cluster_name.h).
#include "memory/model/cluster_name.h"

#include "core/short_text_pool.h"

#include <cstring>

void CLUSTER_NAME::Assign(const char* source, int32_t n)
{
    size_t length = 0;
    if (source) {
        // memchr looks at no more than n bytes, so source needs no NUL within them: "abc" gives 2
        // for n = 2, and 3 for n = 9.
        if (n < 0)
            length = std::strlen(source);
        else
            length = static_cast<size_t>(static_cast<const char*>(std::memchr(source, 0, static_cast<size_t>(n)))
                                             ? std::strlen(source)
                                             : static_cast<size_t>(n));
    }
    char* taken = length > 0 ? SHORT_TEXT_POOL::Shared().Take(length + 1) : nullptr;
    if (taken) {
        std::memcpy(taken, source, length);
        taken[length] = 0;
    }
    // After the copy: source may be the text given back here.
    Free();
    text = taken;
    // Zero exactly when text is null, the pairing Borrow and Free keep too.
    lengthBits = taken ? static_cast<uint32_t>(length) : 0;
}

void CLUSTER_NAME::Borrow(char* borrowed, int32_t length)
{
    Free();
    text = borrowed;
    // A length of 5 is stored as 0x80000005; zero or less stores 0, and the pointer is then
    // dropped.
    lengthBits = borrowed && length > 0 ? static_cast<uint32_t>(length) | kBorrowed : 0;
    if (!lengthBits)
        text = nullptr;
}

void CLUSTER_NAME::Free()
{
    // The size must match the length + 1 that Assign took.
    if (text && !IsBorrowed())
        SHORT_TEXT_POOL::Shared().Give(text, static_cast<size_t>(Length()) + 1);
    // Cleared so that a second Free, such as the destructor's, gives nothing back twice.
    text = nullptr;
    lengthBits = 0;
}
