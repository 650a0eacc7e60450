/*
 * Recognises verbs of liking from one fixed list, either by comparing an infinitive exactly or by
 * testing whether one of an element's meanings is a kind of a listed verb's best meaning.
 */
#include "language/understanding/liking_verbs.h"

#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"

#include <cstring>

namespace TAL {

namespace {

// Some literals are split after \xE9 because the hex escape would take a following f or c as
// another digit.
constexpr const char* kLikingVerbs[] = {"aimer", "adorer", "pr\xE9" "f\xE9rer", "d\xE9tester", "appr\xE9" "cier", "ha\xEFr"};

} // namespace

bool IsLikingVerb(const char* infinitive)
{
    if (!infinitive)
        return false;
    for (const char* text : kLikingVerbs)
        if (std::strcmp(infinitive, text) == 0)
            return true;
    return false;
}

bool MeansLiking(MEMORY* memory, const ELEMENT_INFO& element)
{
    if (!memory || element.meaningCount == 0)
        return false;
    for (const char* text : kLikingVerbs) {
        CONCEPT* liked = GetBestMeaning(FindWordByText(memory, text));
        if (!liked)
            continue;
        for (int32_t i = 0; i < element.meaningCount; ++i)
            if (element.meanings[i] && CONCEPT::IsA(element.meanings[i], liked))
                return true;
    }
    return false;
}

} // namespace TAL
