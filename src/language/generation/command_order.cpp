// The word order of an affirmative command: the object pronouns that the
// verb group writes before the verb follow it in the imperative, joined to
// it by hyphens ("Mange-la!", "Lis-le!"), the direct object first
// ("Donne-le-moi", before the verb "me le"), and me and te become moi and
// toi ("Donne-moi"). A negative command keeps them before ("Ne me le donne
// pas!").
//
// The pronouns are joined into the verb's word, so that the text keeps
// them together and neither elision nor contraction reaches into them.
#include "language/generation/generated_sentence.h"

#include "language/generation/generation_lookups.h"
#include "language/understanding/word_flags.h"

#include <cstring>

void GENERATED_SENTENCE::ArrangeCommand()
{
    if (!(uGenFlags & GF_COMMAND) || !pVerbGroup || !pRelation || pRelation->data.fTruth <= 0.0f)
        return;
    GENERATED_WORD_GROUP* g = pVerbGroup;
    int32_t verb = -1;
    for (int32_t i = 0; i < g->aWords.count && verb < 0; ++i)
        if (g->aWords[i] && FormHas(g->aWords[i]->pWordForm, bVerb) && !FormHas(g->aWords[i]->pWordForm, bPronoun))
            verb = i;
    if (verb <= 0)
        return;
    // The object pronouns right before the verb.
    int32_t first = verb;
    while (first > 0 && g->aWords[first - 1] && FormHas(g->aWords[first - 1]->pWordForm, bPronoun) &&
           FormHas(g->aWords[first - 1]->pWordForm, bPrevVerb))
        --first;
    if (first == verb)
        return;
    GENERATED_WORD* said = g->aWords[verb];
    char joined[GENERATED_WORD::kTextMax + 1];
    std::strncpy(joined, said->szText, sizeof joined - 1);
    joined[sizeof joined - 1] = '\0';
    // The direct object first, the others in their order.
    const auto direct = [](const GENERATED_WORD* w) { return (w->uWordFlags & kGeneratedWordDirectObject) != 0; };
    const int32_t pronouns = verb - first;
    int32_t joinedCount = 0;
    for (const bool directPass : {true, false})
        for (int32_t i = first; i < verb; ++i) {
            if (direct(g->aWords[i]) != directPass)
                continue;
            const char* text = g->aWords[i]->szText;
            // Stressed after the verb, unless en or y follows.
            const bool last = ++joinedCount == pronouns;
            if (last && std::strcmp(text, "me") == 0)
                text = "moi";
            else if (last && std::strcmp(text, "te") == 0)
                text = "toi";
            if (std::strlen(joined) + 1 + std::strlen(text) >= sizeof joined)
                return;
            std::strcat(joined, "-");
            std::strcat(joined, text);
        }
    std::memcpy(said->szText, joined, sizeof joined);
    // The pronouns leave the group: the verb's word holds them now.
    const int32_t removed = pronouns;
    for (int32_t i = first; i + removed < g->aWords.count; ++i)
        g->aWords[i] = g->aWords[i + removed];
    g->aWords.count -= removed;
}
