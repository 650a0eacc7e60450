// The other spellings of a word written with or without the ligatures of
// French: "c\x9Cur" and "coeur", "\x9C" "uf" and "oeuf", "ex \xE6quo" and
// "ex aequo". People type both, and a look-up that misses one spelling tries
// the others.
#pragma once

#include <cstdint>
#include <functional>

// At most this many places of a word are switched between their two
// spellings; a word with more keeps the rest as written.
constexpr int32_t kLigatureSpellingPlaces = 4;

// Calls visit with each spelling of text that differs from it only at the
// places of a small ligature (0x9C, 0xE6) or of the letters it stands for
// ("oe", "ae"), each such place written the other way, the spellings that
// switch fewer places first; stops at the first call that answers true.
// True when one did; false for a null text or one without such a place.
bool FindLigatureSpelling(const char* text, const std::function<bool(const char*)>& visit);
