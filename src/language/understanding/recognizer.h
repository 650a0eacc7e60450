// The recogniser (`TAL::RECOGNIZER`): the state of the recognition of one
// sentence (the words that remain, what the lexicon says of each, the last
// reading and the one being built), the candidate readings its models
// produce (`TAL::CANDIDATE`), the readings themselves (`TAL::READING`) and
// the step that reads one reading at the front of the remaining words.
//
// Index of this file:
// [SECTION] Word masks
// [SECTION] TAL::READING
// [SECTION] TAL::CANDIDATE
// [SECTION] TAL::RECOGNIZER
//
// Word positions are signed bytes: -1 none, -2 outside the sentence (taken
// from the previous reading), words from 0. The recogniser reads at most
// the first kWordsMax words of a sentence, so every position fits, and its
// word masks cover every one of them. It runs on the caller's thread under
// the memory lock; its arrays live on the thread's frame allocator.
#pragma once

#include "core/frame_array.h"
#include "language/understanding/element_analysis.h"
#include "language/understanding/recognition_context.h"
#include "language/understanding/word_sequence.h"
#include "memory/engine/structure/model_structure.h"

#include <cstdint>

struct MEMORY;

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Word masks
//-------------------------------------------------------------------------

constexpr int32_t kWordsMax = 127;
constexpr int32_t kOutside = -2;

// One bit per word position 0 to 127.
struct WORD_MASK {
    uint64_t bits[2] = {0, 0};

    void Set(int32_t i)
    {
        if (i >= 0 && i < 128)
            bits[i >> 6] |= uint64_t{1} << (i & 63);
    }
    bool Test(int32_t i) const { return i >= 0 && i < 128 && (bits[i >> 6] >> (i & 63)) & 1; }
    // A bit set among positions 0 to limit - 1.
    bool AnyBelow(int32_t limit) const;
    bool Any() const { return bits[0] || bits[1]; }
};

//-------------------------------------------------------------------------
// [SECTION] TAL::READING
//-------------------------------------------------------------------------

constexpr uint32_t kReadingChainedVerbs = 0x07; // number of chained verbs - 1
constexpr uint32_t kReadingEndedEarly = 0x08;   // ended before its last slot word
constexpr uint32_t kReadingQuestionLink = 0x10; // the link word is a question word
constexpr uint32_t kReadingAmbiguousLink = 0x20; // the link word has several meanings
constexpr uint32_t kReadingFuture = 0x40;        // the verb is in the future ("mangera", "va manger")

struct READING {
    MODEL* model = nullptr; // null: no reading
    const void* source = nullptr; // the structure, or the locutionary pattern that matched
    PATTERN pattern;
    float score = 0.0f;
    CONCEPT* linkingWord = nullptr;
    CONCEPT* group = nullptr;
    RELATION* createdRelation = nullptr;
    CONCEPT* linkWord = nullptr;
    uint32_t flags = 0;
    int32_t questionSlot = 0;
    // The word said as the subject and its flags, null and empty when no
    // word of the sentence said it: what a pronoun agrees with.
    CONCEPT* subjectWord = nullptr;
    WORD_FLAGS_t subjectFlags{};
    // Where it happens: the place of a complement ("dans la cuisine") and
    // the position its preposition means; null for none.
    CONCEPT* place = nullptr;
    CONCEPT* placeLink = nullptr;
    // Who owns each end said with a possessive article ("mon livre"); null
    // for none.
    CONCEPT* possessors[4] = {};
    // The members of a coordinated end each said with a possessive article
    // of its own ("mon fr\xE8re et ton fils"): member k is owned by
    // memberOwners[k]; the end itself then has no possessor.
    static constexpr int32_t kOwnedMembersMax = 8;
    CONCEPT* ownedMembers[kOwnedMembersMax] = {};
    CONCEPT* memberOwners[kOwnedMembersMax] = {};
    int32_t ownedMemberCount = 0;
    // Who owns the place ("chez son fr\xE8re"); null for none.
    CONCEPT* placeOwner = nullptr;
    // The further members of an end joined by ni ("ni pain ni viande"),
    // each denied by a relation of its own, and the slot each stands in.
    static constexpr int32_t kDeniedMembersMax = 4;
    CONCEPT* deniedMembers[kDeniedMembersMax] = {};
    int8_t deniedSlots[kDeniedMembersMax] = {};
    int32_t deniedMemberCount = 0;
    // What "pourquoi" asks: a placeholder of the goal the relation is
    // asked for, <goal, resultAction, relation>; null for none.
    CONCEPT* askedGoal = nullptr;
    // What "combien de" asks: the end whose number is asked and the
    // placeholder of that number, <end, attributeAction, number>; or the
    // end en takes up and the number said after its verb ("en mange
    // trois"); null for none.
    CONCEPT* countedEnd = nullptr;
    CONCEPT* askedCount = nullptr;

    // All zero but the pattern's truth 1.0.
    void Clear() { *this = READING{}; }
};

// A word-group element of a sentence.
bool IsGroupWord(CONCEPT* word, CONCEPT* wordGroup);
// The determiner that opens the group, past the preposition of a
// complement ("dans quelle ville"); null when none.
const ASSOCIATION* OpeningDeterminer(CONCEPT* group);

struct READING_TABLE {
    static constexpr int32_t kReadingsMax = 6;
    int32_t count = 0;
    READING readings[kReadingsMax];

    void Clear();
};

//-------------------------------------------------------------------------
// [SECTION] TAL::CANDIDATE
//-------------------------------------------------------------------------

struct RECOGNIZER;

constexpr uint32_t kCandidateSwapped = 0x02;       // subject and target swapped (passive)
constexpr uint32_t kCandidateFollowTest = 0x04;    // no defaults (a follow test)
constexpr uint32_t kCandidateObjectPronoun = 0x08; // an object pronoun before the link word
constexpr uint32_t kCandidateNotOffered = 0x10;    // a question's order on a sentence that asks nothing

struct CANDIDATE {
    RECOGNIZER* recognizer = nullptr;
    MEMORY* memory = nullptr;
    MODEL* model = nullptr; // null: no candidate
    const void* source = nullptr;
    const ORDER_RECORD* order = nullptr;
    PATTERN pattern;
    int8_t lastWord = -1;
    int8_t currentWord = -1;
    int8_t firstWord = -1;
    int8_t linkWord = -1;
    int8_t clauseStart = -1;
    int8_t meaningCursor = -1;
    int8_t wordCursor = -1;
    int8_t clauseLimit = -1;
    // Where a clause joined after this one with its own subject and verb
    // opens (its conjunction, or its first word after a comma): no end of
    // this clause stands there or after. -1 for none.
    int8_t joinedClause = -1;
    int8_t slotWords[4] = {-1, -1, -1, -1};
    // The complement FindPlace took the place from ("chez son fr\xE8re"); -1 none.
    int8_t placeWord = -1;
    INTERFACEABLE* firstConcept = nullptr;
    RELATION* linkRelation = nullptr;
    uint32_t ownMeanings = 0;
    WORD_MASK usedWords;
    uint32_t flags = 0;
    float score = 0.0f;
    // The order of this try (the stored order, subject and target exchanged
    // for a passive verb).
    SLOT_ORDER_t slots;

    void Init(MODEL* candidateModel, RECOGNIZER* owner);
    int32_t Length() const;

    // Step helpers.
    void ToReading(READING* reading) const;
    int32_t CountChainedVerbs() const;
    bool DetectNegation();
    CONCEPT* FindTimeConcept();
    CONCEPT* FindLinkingWord() const;
    // Fills the empty fourth end with the one to whom the action goes: a
    // group "\xE0 ..." after the link word, in its clause, unused, meaning
    // neither a place, a time nor an action ("donne un livre \xE0 Marie").
    void FindIndirectObject();
    // The place of an unused complement of its clause whose preposition
    // means a position ("dans la cuisine", "\xE0 l'h\xF4pital"), its word
    // marked used; the position in *link. Null when there is none.
    CONCEPT* FindPlace(CONCEPT** link);
    int32_t LastAnchorWord() const;
};

//-------------------------------------------------------------------------
// [SECTION] TAL::RECOGNIZER
//-------------------------------------------------------------------------

struct RECOGNIZER {
    MEMORY* memory = nullptr;
    CONTEXT* context = nullptr;
    CONCEPT* speaker = nullptr;
    CONCEPT* listener = nullptr;
    READING previous;
    READING current;
    WORD_SEQUENCE words;
    int32_t phase = 0;
    int32_t relationMark = -1;
    CONCEPT* group = nullptr;
    FRAME_ARRAY<ELEMENT_INFO> elements;
    WORD_MASK questionWords;
    // The noun groups whose number is asked ("combien de pommes"): question
    // words whose meaning is the noun's, not a placeholder.
    WORD_MASK countAsked;
    // The memory's next concept identifier before the sentence was read:
    // the concepts its words made stand at or above it.
    int32_t conceptMark = 0;
    // The sentence is asked: it ends with a question mark or opens with
    // "est-ce que" (question_forms.h).
    bool asked = false;
    // The subject said before the verb and taken up by the pronoun after it
    // was read after the verb, behind the question word that opens the
    // sentence ("Quelle pomme Pierre mange-t-il ?"): that word is no subject.
    bool subjectMovedAfterVerb = false;
    // Where the relative clauses moved after the main clause start: no
    // clause of the main part reaches past it. -1 when none was moved.
    int32_t clauseBreak = -1;
    // The words the sentence wrote a comma after.
    WORD_MASK commaAfter;

    // Tokenises and analyses the sentence (at most kWordsMax words); the
    // context utterance's best meaning becomes the previous reading; clears
    // the memory's context.
    RECOGNIZER(CONCEPT* speakerConcept, CONCEPT* listenerConcept, const char* text, RELATION* contextUtterance,
               CONCEPT* groupConcept);
    // Clone: same memory, context, speaker, listener, words, elements and
    // group, both readings cleared (the previous one keeps the group).
    struct CLONE_TAG {};
    RECOGNIZER(const RECOGNIZER& other, CLONE_TAG);
    RECOGNIZER(const RECOGNIZER&) = delete;
    RECOGNIZER& operator=(const RECOGNIZER&) = delete;

    int32_t WordCount() const { return words.Count(); }
    // The first lexicon form of word i (a group's first member form).
    ASSOCIATION* FormOf(int32_t i) const;

    void TryAllModels(CANDIDATE* best);
    // One reading at the front of the remaining words; true when one was produced.
    bool Step();
    // Removes n words and their records from the front.
    void Consume(int32_t n);
    // The first verb form at or after word from, -1 for none (the words of a
    // negation mean actions but are no verb).
    int32_t NextVerb(int32_t from) const;
    // Word k is a conjugated verb (neither an infinitive nor a participle).
    bool IsConjugatedVerb(int32_t k) const;
    // Leaves out a statement's opening question word that opens a
    // subordinate clause set apart by a comma.
    void DropSubordinatingQuestionWord();

    // Microseconds at the start of the current step (the trace's counters).
    int64_t stepStart = 0;
};

} // namespace TAL
