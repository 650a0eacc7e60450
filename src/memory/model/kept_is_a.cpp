// Is-a answers kept across walks: a per-thread table of answers and a shared
// list of the concepts whose own parents changed.
#include "memory/model/kept_is_a.h"

#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory/model/subject_index.h"

#include <atomic>
#include <memory>

namespace {

// Answers kept before this generation are forgotten.
std::atomic<uint64_t> g_wholeGeneration{1};
// See LinkKindsSerial.
std::atomic<uint64_t> g_linkKindsSerial{1};
// See InheritanceLinksSerial; 0 is never taken (an index that kept nothing).
std::atomic<uint64_t> g_inheritanceLinksSerial{1};

// The concepts whose own parents changed, in a ring: a change takes the next
// serial, then writes at the serial's place one word, the serial with the
// changed concept's slot (ChangedSlot). A reader trusts a place only when it
// holds the serial it looks for: an older one is a change still being
// listed, read again on the next question; a newer one, a change written
// over before it was read, makes the reader ask every answer again.
constexpr uint64_t kChangedRing = 256;
constexpr uint32_t kSlotBits = 12;
constexpr uint32_t kChangedSlots = 1u << kSlotBits;
std::atomic<uint64_t> g_changedSerial{0};
std::atomic<uint64_t> g_changed[kChangedRing];

uint64_t ConceptKey(const CONCEPT* node)
{
    // The cell and the id name a concept across the reuse of its cell (a
    // concept that goes lists itself as changed on its way out); a key two
    // concepts share only makes an answer asked again.
    return (reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint32_t>(node->id);
}

struct KEPT_ANSWER {
    uint64_t child = 0;
    uint64_t parent = 0;
    uint64_t generation = 0; // 0: empty
    uint64_t era = 0;        // the thread's era when it was kept
    uint64_t serial = 0;     // the changes read when it was kept
    bool answer = false;
};

constexpr uint32_t kKeptAnswers = 1u << 15; // a power of two

// A thread's answers, and for each slot of child keys the serial of the last
// change read whose key falls there (keys that share a slot share it: an
// answer is asked again for nothing, never kept for a changed child).
struct THREAD_ANSWERS {
    std::unique_ptr<KEPT_ANSWER[]> answers = std::make_unique<KEPT_ANSWER[]>(kKeptAnswers);
    std::unique_ptr<uint64_t[]> changedAt = std::make_unique<uint64_t[]>(kChangedSlots);
    uint64_t read = 0; // every change up to this serial is read
    uint64_t era = 1;  // a change lost to the ring ends an era and its answers
};
// Made on the thread's first question: most threads never ask.
thread_local std::unique_ptr<THREAD_ANSWERS> t_answers;

uint32_t ChangedSlot(uint64_t child)
{
    return static_cast<uint32_t>((child ^ (child >> 31)) * 0xD6E8FEB86659FD93ull >> 52) & (kChangedSlots - 1);
}

// The thread's answers, with the changes listed since its last read read.
// A change is listed after it is made, by a thread that holds the lock of
// the changed concept's memory: a change still being listed belongs to a
// memory the reader is not asking about; it is read on a later question.
THREAD_ANSWERS& Answers()
{
    if (!t_answers)
        t_answers = std::make_unique<THREAD_ANSWERS>();
    THREAD_ANSWERS& t = *t_answers;
    const uint64_t now = g_changedSerial.load(std::memory_order_acquire);
    if (now == t.read)
        return t;
    bool lost = now - t.read > kChangedRing;
    uint64_t complete = now;
    for (uint64_t s = t.read + 1; s <= now && !lost; ++s) {
        const uint64_t word = g_changed[s % kChangedRing].load(std::memory_order_acquire);
        const uint64_t at = word >> kSlotBits;
        if (at == s) {
            uint64_t& changed = t.changedAt[word & (kChangedSlots - 1)];
            if (changed < s)
                changed = s;
        } else if (at > s) {
            lost = true;
        } else if (complete == now) {
            complete = s - 1;
        }
    }
    if (lost) {
        t.era += 1;
        complete = now;
    }
    t.read = complete;
    return t;
}

KEPT_ANSWER& Place(THREAD_ANSWERS& t, uint64_t child, uint64_t parent)
{
    uint64_t h = child * 0xFF51AFD7ED558CCDull ^ (parent + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    return t.answers[h & (kKeptAnswers - 1)];
}

// Whether an inheritance relation is recorded at the concept with the
// concept as its target (the concept has or may have a child).
bool MayHaveChildren(const CONCEPT* node)
{
    if (node->KnownChildless())
        return false;
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        const COMPLETE_RELATION* entry = node->relationEnds[i];
        if (entry && entry->EndIndex() == 2 && entry->IsInheritanceEnd())
            return true;
    }
    return false;
}

// Whether the concept, without children, is the link of a relation: a
// record of it at end index 1. Its index of its records holds every record
// but those (a concept without children has no child's parent relation).
bool LinksRelations(const CONCEPT* node)
{
    if (node->nonLinkEnds)
        return true;
    if (node->subjectIndexed && node->subjectEnds)
        return node->subjectEnds->count != node->RelationEndCount();
    const int32_t count = node->RelationEndCount();
    for (int32_t i = 0; i < count; ++i) {
        const COMPLETE_RELATION* entry = node->relationEnds[i];
        if (entry && entry->EndIndex() == 1)
            return true;
    }
    return false;
}

void NoteLinkKindsChanged()
{
    g_linkKindsSerial.fetch_add(1, std::memory_order_acq_rel);
}

// Whether the concept, without children, is a kind of a class may have
// changed: the records it links are asked again where they are kept by link
// kind, or every record kept so is, for a link of many relations.
void NoteLinkKindChanged(const CONCEPT* node)
{
    if (LinksRelations(node) && !CONCEPT::RecheckRecordsLinkedBy(node))
        NoteLinkKindsChanged();
}

constexpr int32_t kFewBelow = 64;

// The concept and the concepts below it, each once, into below (room for
// kFewBelow): those that reach it through inheritance records, of any truth.
// Their count, or -1 when there are more, or more records to read than as
// many concepts of 256 records hold.
int32_t ConceptsBelow(const CONCEPT* node, const CONCEPT** below)
{
    constexpr int32_t kFewRecords = kFewBelow * 256;
    int32_t count = 0;
    int32_t read = 0;
    below[count++] = node;
    for (int32_t at = 0; at < count; ++at) {
        const CONCEPT* x = below[at];
        // The speaker, below each group of persons that holds it, has a
        // record for every sentence of the dialog and no child.
        if (x->KnownChildless())
            continue;
        read += x->RelationEndCount();
        if (read > kFewRecords)
            return -1;
        for (int32_t i = 0; i < x->RelationEndCount(); ++i) {
            const COMPLETE_RELATION* entry = x->relationEnds[i];
            if (!entry || entry->EndIndex() != 2 || !entry->IsInheritanceEnd() || !entry->relation)
                continue;
            const CONCEPT* child = CONCEPT::Cast(entry->relation->data.S);
            bool seen = !child;
            for (int32_t k = 0; k < count && !seen; ++k)
                seen = below[k] == child;
            if (seen)
                continue;
            if (count == kFewBelow)
                return -1;
            below[count++] = child;
        }
    }
    return count;
}

// The same for the concept and every concept below it (a link is a kind of
// a class through its ancestors): the records their links keep are asked
// again, or every record kept so is, below a concept of many descendants or
// records.
void NoteLinkKindsChangedBelow(const CONCEPT* node)
{
    const CONCEPT* below[kFewBelow];
    const int32_t count = ConceptsBelow(node, below);
    if (count < 0) {
        NoteLinkKindsChanged();
        return;
    }
    for (int32_t at = 0; at < count; ++at)
        NoteLinkKindChanged(below[at]);
}

// Lists the concept among those whose answers are asked again.
void ListChanged(const CONCEPT* node)
{
    const uint64_t serial = g_changedSerial.fetch_add(1, std::memory_order_acq_rel) + 1;
    const uint64_t word = (serial << kSlotBits) | ChangedSlot(ConceptKey(node));
    std::atomic<uint64_t>& place = g_changed[serial % kChangedRing];
    // A change a whole turn ahead may have written its place first: its word
    // stays, and a reader of this one knows it lost it.
    uint64_t held = place.load(std::memory_order_relaxed);
    while ((held >> kSlotBits) < serial &&
           !place.compare_exchange_weak(held, word, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

// The kept answers forgotten; the kinds of links as well, or of the links
// below the concept when it is given.
void ForgetKeptAnswers(const CONCEPT* below)
{
    g_wholeGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (below)
        NoteLinkKindsChangedBelow(below);
    else
        NoteLinkKindsChanged();
}

} // namespace

int32_t KeptIsA(const CONCEPT* child, const CONCEPT* parent)
{
    if (!child || !parent || child->id == -1 || parent->id == -1)
        return -1;
    THREAD_ANSWERS& t = Answers();
    const uint64_t c = ConceptKey(child);
    const uint64_t p = ConceptKey(parent);
    const KEPT_ANSWER& kept = Place(t, c, p);
    if (kept.child != c || kept.parent != p || kept.generation != g_wholeGeneration.load(std::memory_order_acquire) ||
        kept.era != t.era || t.changedAt[ChangedSlot(c)] > kept.serial)
        return -1;
    return kept.answer ? 1 : 0;
}

void KeepIsA(const CONCEPT* child, const CONCEPT* parent, bool answer)
{
    if (!child || !parent || child->id == -1 || parent->id == -1)
        return;
    THREAD_ANSWERS& t = Answers();
    const uint64_t c = ConceptKey(child);
    const uint64_t p = ConceptKey(parent);
    Place(t, c, p) = {c, p, g_wholeGeneration.load(std::memory_order_acquire), t.era, t.read, answer};
}

bool IsPlainParentRelation(const RELATION* relation)
{
    if (!relation)
        return false;
    const RELATION_DATA_t& data = relation->data;
    return data.S && data.T && data.T != data.S && (ConceptFlagsOf(data.L) & kConceptInheritanceLink) &&
           data.fTruth > 0.0f && !(data.flags & kRelationNoExpand);
}

bool RecordOpensParent(CONCEPT* node, const RELATION* relation, int32_t slot)
{
    // Walks up read the subject's records only.
    if (slot != 0 || !node || !IsPlainParentRelation(relation))
        return false;
    // Only a second plain relation to the same parent leaves every walk as
    // it was. A parent reached already through others may still open a
    // path: the shortcut test answers yes for a universal parent or a root
    // without one, and a walk prunes what it tests on its way. A parent at
    // the concept's level or above raises the levels the walks prune by.
    CONCEPT* parent = CONCEPT::Cast(relation->data.T);
    if (!parent || parent->level >= node->level)
        return true;
    const auto sameParent = [&](const COMPLETE_RELATION* entry) {
        return entry->relation != relation && IsPlainParentEntry(node, entry) &&
               entry->relation->data.T == relation->data.T;
    };
    // A concept named in every sentence (the speaker, a group of persons)
    // holds a record for each beside its few parents: its index keeps them
    // by link, and only the groups of inheritance links are read.
    FRAME_ARRAY<COMPLETE_RELATION*> found = FRAME_ARRAY<COMPLETE_RELATION*>::CreateReserved(4);
    if (GatherIndexedInheritanceEnds(node, found, sameParent))
        return found.Count() == 0;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(node, &next))
        if (sameParent(entry))
            return false;
    return true;
}

void NoteParentsChanged(const CONCEPT* subject)
{
    if (!subject) {
        ForgetKeptAnswers(nullptr);
        return;
    }
    // Only the walks from the concept and from the concepts below it read
    // its parents (and prune by its level): the answers about those are
    // asked again. A group of persons said, with the speaker below it, gains
    // a parent with each sentence that names it.
    const CONCEPT* below[kFewBelow];
    int32_t count = 1;
    below[0] = subject;
    if (MayHaveChildren(subject))
        count = ConceptsBelow(subject, below);
    if (count < 0) {
        ForgetKeptAnswers(nullptr);
        return;
    }
    for (int32_t at = 0; at < count; ++at) {
        NoteLinkKindChanged(below[at]);
        ListChanged(below[at]);
    }
}

void NoteLevelChanged(const CONCEPT* node)
{
    NoteParentsChanged(node);
}

void NoteCategoriesChanged(const CONCEPT* node, uint32_t before)
{
    const uint32_t changed = (node->conceptFlags ^ before) & kConceptCategories;
    if (changed & kConceptInheritanceLink)
        ForgetKeptIsA();
    else if (changed && MayHaveChildren(node))
        ForgetKeptAnswers(node);
    else if ((node->conceptFlags ^ before) & (kConceptCategories | kConceptRoot | kConceptUniversalParent))
        NoteLinkKindsChangedBelow(node);
}

void ForgetKeptIsA()
{
    NoteInheritanceLinksChanged();
    ForgetKeptAnswers(nullptr);
}

uint64_t InheritanceLinksSerial()
{
    return g_inheritanceLinksSerial.load(std::memory_order_acquire);
}

void NoteInheritanceLinksChanged()
{
    g_inheritanceLinksSerial.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t LinkKindsSerial()
{
    return g_linkKindsSerial.load(std::memory_order_acquire);
}
