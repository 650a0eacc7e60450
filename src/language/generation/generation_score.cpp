// The score of a generated sentence against a reference (see generation_score.h).
#include "language/generation/generation_score.h"

#include "language/understanding/element_analysis.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/word_sequence.h"
#include "memory/model/concept.h"

namespace {

// Look-up flags of the tokenising: known words only, nothing created.
constexpr uint32_t kScoreLookUpFlags = 256;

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
    for (int32_t n = 0; n < wanted.meaningCount; ++n) {
        CONCEPT* meaning = wanted.meanings[n];
        for (int32_t k = 0; k < said.meaningCount; ++k)
            if (said.meanings[k] == meaning || CONCEPT::IsA(said.meanings[k], meaning))
                return 1.0f / static_cast<float>(n + 1);
    }
    return 0.0f;
}
