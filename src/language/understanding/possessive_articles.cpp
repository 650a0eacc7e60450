// The possessor a possessive article names (see possessive_articles.h).
#include "language/understanding/possessive_articles.h"

#include "language/understanding/genitive_complements.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_pieces.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"

#include <cstring>

namespace TAL {

namespace {

constexpr WORD_FLAGS_t kSpeakerOwns = WordBit(41);
constexpr WORD_FLAGS_t kListenerOwns = WordBit(42);
constexpr WORD_FLAGS_t kSeveralOwn = WordBit(25);

enum class OWNER_PERSON { kSpeaker, kListener, kThird };

// Whose the article says: by its bits, else by the root its endings are
// written after (m-a, m-es, no-s: the speaker; t-a, t-es, vo-s: the
// listener), as the forms made on a root keep the root's text only.
OWNER_PERSON PersonOf(const ASSOCIATION* article)
{
    if (article->Type.Shares(kListenerOwns))
        return OWNER_PERSON::kListener;
    if (article->Type.Shares(kSpeakerOwns))
        return OWNER_PERSON::kSpeaker;
    const char* root = article->pRoot ? article->pRoot->szText : "";
    if (std::strcmp(root, "m") == 0 || std::strcmp(root, "no") == 0)
        return OWNER_PERSON::kSpeaker;
    if (std::strcmp(root, "t") == 0 || std::strcmp(root, "vo") == 0)
        return OWNER_PERSON::kListener;
    return OWNER_PERSON::kThird;
}

} // namespace

void NotePossessors(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    for (int32_t slot = 0; slot < 4; ++slot) {
        reading->possessors[slot] = nullptr;
        const int32_t w = best.slotWords[slot];
        if (slot != 1 && w >= 0 && w < r->WordCount())
            if (CONCEPT* owner = GenitiveOwner(r->words.words[w])) {
                reading->possessors[slot] = owner;
                continue;
            }
        const ASSOCIATION* article = slot == 1 ? nullptr : r->FormOf(w);
        if (!article || !article->Type.Shares(bPossessive))
            continue;
        CONCEPT* subject = CONCEPT::Cast(reading->pattern.relation.S);
        CONCEPT* owner = nullptr;
        const OWNER_PERSON person = PersonOf(article);
        if (person == OWNER_PERSON::kListener)
            owner = r->listener;
        else if (person == OWNER_PERSON::kSpeaker)
            owner = article->Type.Shares(kSeveralOwn) && slot != 0 ? subject : r->speaker;
        else if (slot != 0)
            owner = subject;
        reading->possessors[slot] = owner;
    }
}

void MakePossessions(MEMORY* memory, const READING& reading, RELATION* relation)
{
    CONCEPT* own = memory && relation ? memory->FindConceptByName("ownAction") : nullptr;
    if (!own)
        return;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CONCEPT* owner = reading.possessors[slot];
        CONCEPT* owned = CONCEPT::Cast(relation->data.End(slot));
        if (owner && owned && owner != owned && !(owned->conceptFlags & kConceptAction))
            CONCEPT::CreateRelation(owner, own, owned, nullptr, 1.0f, 0);
    }
}

} // namespace TAL
