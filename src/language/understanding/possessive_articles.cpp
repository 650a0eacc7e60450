// The possessor a possessive article names (see possessive_articles.h).
#include "language/understanding/possessive_articles.h"

#include "language/understanding/element_analysis.h"
#include "language/understanding/genitive_complements.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/structure/groups.h"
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

// The subject is the speaker or the listener, alone or among others (je,
// tu, nous, vous): son, sa, ses and leur then name a third the sentence
// does not ("Je lis son livre" is not my book).
bool SubjectSpeaksOrIsSpokenTo(RECOGNIZER* r, const CANDIDATE& best, CONCEPT* subject)
{
    if (subject && (subject == r->speaker || subject == r->listener))
        return true;
    const ASSOCIATION* form = r->FormOf(best.slotWords[0]);
    return form && form->Type.Shares(bPronoun) && form->Type.Shares(bPers1.Or(bPers2).Or(bPers1P).Or(bPers2P));
}

// Who owns what the article opens, said in the slot (see NotePossessors).
CONCEPT* OwnerOf(RECOGNIZER* r, const CANDIDATE& best, const ASSOCIATION* article, int32_t slot, CONCEPT* subject)
{
    const OWNER_PERSON person = PersonOf(article);
    if (person == OWNER_PERSON::kListener)
        return r->listener;
    if (person == OWNER_PERSON::kSpeaker)
        return article->Type.Shares(kSeveralOwn) && slot != 0 ? subject : r->speaker;
    return slot != 0 && !SubjectSpeaksOrIsSpokenTo(r, best, subject) ? subject : nullptr;
}

// The members of a coordination of noun groups said in the slot, each
// opened by a possessive article of its own or said with a genitive ("ma
// voiture et le v\xE9lo de Paul"), noted with their owners;
// false when the slot holds no coordination.
bool NoteMemberPossessors(RECOGNIZER* r, const CANDIDATE& best, int32_t slot, READING* reading)
{
    CONCEPT* coordinations = r->memory ? r->memory->GetAccessConcept(AX_verbalGroupGR) : nullptr;
    const int32_t w = best.slotWords[slot];
    CONCEPT* end = CONCEPT::Cast(reading->pattern.relation.End(slot));
    if (!coordinations || !end || !CONCEPT::IsA(r->words.words[w], coordinations))
        return false;
    DYN_ARRAY<CONCEPT*> members;
    FlattenGroup(r->words.words[w], nullptr, &members, nullptr);
    CONCEPT* subject = CONCEPT::Cast(reading->pattern.relation.S);
    for (CONCEPT* member : members) {
        ELEMENT_INFO element;
        AnalyseElement(&element, member, WORD_FLAGS_t{});
        const ASSOCIATION* article =
            element.firstMemberWord ? ASSOCIATION::GetInterface(element.firstMemberWord) : nullptr;
        CONCEPT* genitive = member ? GenitiveOwner(member) : nullptr;
        if ((!genitive && (!article || !article->Type.Shares(bPossessive))) || element.meaningCount == 0)
            continue;
        CONCEPT* owned = element.meanings[0];
        CONCEPT* owner = genitive ? genitive : OwnerOf(r, best, article, slot, subject);
        if (!owner || owned == end || !CONCEPT::IsA(owned, end) ||
            reading->ownedMemberCount >= READING::kOwnedMembersMax)
            continue;
        reading->ownedMembers[reading->ownedMemberCount] = owned;
        reading->memberOwners[reading->ownedMemberCount++] = owner;
    }
    return true;
}

} // namespace

void NotePossessors(RECOGNIZER* r, const CANDIDATE& best, READING* reading)
{
    reading->ownedMemberCount = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        reading->possessors[slot] = nullptr;
        const int32_t w = best.slotWords[slot];
        if (slot != 1 && w >= 0 && w < r->WordCount())
            if (CONCEPT* owner = GenitiveOwner(r->words.words[w])) {
                reading->possessors[slot] = owner;
                continue;
            }
        if (slot == 1 || w < 0 || w >= r->WordCount() || NoteMemberPossessors(r, best, slot, reading))
            continue;
        const ASSOCIATION* article = r->FormOf(w);
        if (!article || !article->Type.Shares(bPossessive))
            continue;
        reading->possessors[slot] = OwnerOf(r, best, article, slot, CONCEPT::Cast(reading->pattern.relation.S));
    }
    // The place said with a possessive ("chez son fr\xE8re", "dans ma
    // chambre") or a genitive is owned as an end would be.
    reading->placeOwner = nullptr;
    const int32_t w = best.placeWord;
    if (!reading->place || w < 0 || w >= r->WordCount())
        return;
    if ((reading->placeOwner = GenitiveOwner(r->words.words[w])))
        return;
    const ASSOCIATION* article = OpeningDeterminer(r->words.words[w]);
    if (article && article->Type.Shares(bPossessive))
        reading->placeOwner = OwnerOf(r, best, article, 2, CONCEPT::Cast(reading->pattern.relation.S));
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
    CONCEPT* place = reading.place;
    if (reading.placeOwner && place && reading.placeOwner != place && !(place->conceptFlags & kConceptAction))
        CONCEPT::CreateRelation(reading.placeOwner, own, place, nullptr, 1.0f, 0);
    for (int32_t k = 0; k < reading.ownedMemberCount; ++k)
        if (reading.memberOwners[k] != reading.ownedMembers[k])
            CONCEPT::CreateRelation(reading.memberOwners[k], own, reading.ownedMembers[k], nullptr, 1.0f, 0);
}

} // namespace TAL
