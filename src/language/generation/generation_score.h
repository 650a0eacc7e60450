// The score of a generated sentence against a reference sentence: how early
// in the reference's meanings one of the generated sentence's meanings (or
// a kind of it) stands. The regression runs of the generator keep the best
// score over a test's references.
//
// Runs under the memory lock of the caller; the tokenising uses the calling
// thread's frame allocator.
#pragma once

struct MEMORY;

// Both texts tokenised and every element of each analysed into one record
// of meanings (the first 50 distinct ones, in order); n is the 1-based
// position of the first reference meaning that some generated meaning is
// or is a kind of: the score is 1 / n, 0 when none is.
float ScoreGeneratedSentence(MEMORY* memory, const char* generated, const char* reference);

// 1 when the generated sentence is the reference word for word, else 0: the
// regression runs' score. Blanks count as one, a blank before a final or
// inner mark (? ! : ;) and the case of the first letter do not count; any
// other difference of spelling, accent, elision or order does.
float ScoreWholeSentence(const char* generated, const char* reference);
