// The score of a generated sentence against a reference (see generation_score.h).
#include "language/generation/generation_score.h"

#include "language/understanding/element_analysis.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_sequence.h"
#include "memory/model/concept.h"

#include <string>

namespace {

// Look-up flags of the tokenising: known words only, nothing created.
constexpr uint32_t kScoreLookUpFlags = 256;

// Walks the words in text order, so the position of a meaning in the record follows where its word
// stands. Both texts go through here, which keeps their meanings comparable.
void AnalyseText(MEMORY* memory, const char* text, TAL::ELEMENT_INFO* info)
{
    TAL::WORD_SEQUENCE sequence;
    TAL::Tokenize(memory, text, &sequence, kScoreLookUpFlags);
    for (int32_t i = 0; i < sequence.Count(); ++i)
        TAL::AnalyseElement(info, sequence.words[i], {});
}

} // namespace

float ScoreGeneratedSentence(MEMORY* memory, const char* generated, const char* reference)
{
    if (!memory || !generated || !reference)
        return 0.0f;
    TAL::ELEMENT_INFO wanted;
    TAL::ELEMENT_INFO said;
    AnalyseText(memory, reference, &wanted);
    AnalyseText(memory, generated, &said);
    // Goes through the reference in order and returns at the first match, which is the highest
    // score possible since 1 / (n + 1) falls as n grows. With reference meanings A, B, C and a
    // generated text that matches only C, n is 2 and the score 1/3.
    for (int32_t n = 0; n < wanted.meaningCount; ++n) {
        CONCEPT* meaning = wanted.meanings[n];
        // The kinship counts one way: a generated meaning more specific than the reference's
        // matches, a more general one does not.
        for (int32_t k = 0; k < said.meaningCount; ++k)
            if (said.meanings[k] == meaning || CONCEPT::IsA(said.meanings[k], meaning))
                return 1.0f / static_cast<float>(n + 1);
    }
    return 0.0f;
}

namespace {

// The text with blanks collapsed, none at either end nor before ? ! : ;,
// and its first letter lowered (Windows-1252 letters A-Z only).
std::string NormalisedSentence(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        const bool blank = *c == ' ' || *c == '\t';
        if (blank) {
            // An empty result drops leading blanks; a tab is written as a space.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        // Runs are already collapsed, so one pop is enough: "Tu viens  ?" becomes "tu viens?".
        if ((*c == '?' || *c == '!' || *c == ':' || *c == ';') && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += *c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z')
        out[0] = static_cast<char>(out[0] - 'A' + 'a');
    return out;
}

} // namespace

float ScoreWholeSentence(const char* generated, const char* reference)
{
    // An empty generated sentence scores 0 even against an empty reference, which the comparison
    // below would call equal.
    if (!generated || !reference || !generated[0])
        return 0.0f;
    return NormalisedSentence(generated) == NormalisedSentence(reference) ? 1.0f : 0.0f;
}
