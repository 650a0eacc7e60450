// Numbers said in words as a user types them: the number one French number
// word says ("deux", "vingt", "cent"), and the number several of them say
// one after another ("vingt-deux" typed as "vingt deux", "quatre-vingt-dix",
// "vingt et un", "deux cents", "trois mille"). Texts are Windows-1252.
#pragma once

struct ASSOCIATION;

namespace TAL {

// The number the word says; -1 for a word that is no number word (or an
// article, as "un" before a noun).
double NumberWordValue(const ASSOCIATION* form);

// The unit that "et" joins to the ten said before it, inside one number:
// un or une after vingt up to soixante ("vingt et un", "quarante et une"),
// onze after soixante ("soixante et onze"); -1 when the three words are no
// such number (et then links what it links).
double UnitJoinedByEt(const ASSOCIATION* ten, const ASSOCIATION* et, const ASSOCIATION* unit);

// The words of one number, added in the order they are said: each adds to
// the number said so far, but cent and mille multiply what stands before
// them, and vingt after quatre makes four twenties.
struct SAID_NUMBER {
    double thousands = 0.0;
    double rest = 0.0;
    double lastWord = -1.0;
    bool said = false;

    void Add(double word);
    // The number said; -1 before any word.
    double Value() const { return said ? thousands + rest : -1.0; }
};

} // namespace TAL
