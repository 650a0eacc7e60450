// Formatted STRINGs: a heap STRING made from a printf-style format, and the
// assignment of such a text to a STRING member.
#pragma once

#include "core/text.h"

#include <cstdarg>

// STRING::CreateFormatted gives a heap STRING (no allocator) holding the
// formatted text, cut at STRING::kFormatBufferSize - 1 characters; a null
// format gives an empty STRING. This is its argument-list form.
STRING StringCreateFormattedV(const char* format, va_list args);

// member = STRING::CreateFormatted(format, ...).
void SetFormattedMember(STRING& member, const char* format, ...) __attribute__((format(printf, 2, 3)));
