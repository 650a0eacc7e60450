// Scope guards that put a saved value back when their scope ends (also when
// it is left by unwinding).
#pragma once

#include <cstdint>

// Saves a 32-bit variable when made and writes the saved value back when it ends.
class SCOPED_RESTORE {
public:
    explicit SCOPED_RESTORE(int32_t* variable) : address_(variable), saved_(*variable) {}
    ~SCOPED_RESTORE() { *address_ = saved_; }
    SCOPED_RESTORE(const SCOPED_RESTORE&) = delete;
    SCOPED_RESTORE& operator=(const SCOPED_RESTORE&) = delete;

private:
    int32_t* address_;
    int32_t saved_;
};

// The same for a 64-bit pair of 32-bit words: {two saved words, address}.
struct SAVED_PAIR {
    uint32_t saved[2];
    uint32_t* address; // the first of the two words

    explicit SAVED_PAIR(uint32_t* pair) : saved{pair[0], pair[1]}, address(pair) {}
    ~SAVED_PAIR();
    SAVED_PAIR(const SAVED_PAIR&) = delete;
    SAVED_PAIR& operator=(const SAVED_PAIR&) = delete;
};

// Writes the two saved words back (what SAVED_PAIR does when it ends).
inline void RestoreSavedPair(const SAVED_PAIR& pair)
{
    pair.address[0] = pair.saved[0];
    pair.address[1] = pair.saved[1];
}

inline SAVED_PAIR::~SAVED_PAIR()
{
    RestoreSavedPair(*this);
}
