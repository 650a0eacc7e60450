// Look-ups of sentence generation: the small questions the realisation
// steps ask the memory (whether a link is a kind of another given a truth,
// which word concept stands for a generated word, what a concept is meant
// by, which element heads a word group, whether a noun group's concept is
// identifiable for the listener) and the recording of a group's word order.
//
// Everything runs under the memory lock held by the caller and answers
// null or false when what it looks for is absent.
#pragma once

#include "language/generation/generated_sentence.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;

// The word form has one of the bits (false without a form).
bool FormHas(const ASSOCIATION* form, const WORD_FLAGS_t& bits);
// The concept is an action (false for null).
bool ConceptIsAction(const CONCEPT* node);
// A verb's form, no noun, meaning a concept that is no action: the
// infinitive "boulanger" means the baker beside the noun of the same text,
// which alone takes an article and a number. Such a form names the concept
// only when no other word does.
bool IsVerbFormOfThing(const ASSOCIATION* form, const CONCEPT* node);
// The preposition a time said as the verb's complement takes: "\xE0" before
// an hour, asked or named ("\xE0 midi", "\xE0 quelle heure"); null for any
// other time (a day is said bare).
ASSOCIATION* HourPreposition(MEMORY* memory, CONCEPT* time);
// The preposition of a person as the place of a motion or a position, where
// that person lives or works: "chez" ("Pierre va chez Marie", "Sophie dort
// chez son fr\xE8re"); null for any other place or link.
ASSOCIATION* PersonPlacePreposition(MEMORY* memory, CONCEPT* link, CONCEPT* place, float truth);
// The hour of the day an hour is counted ("\xE0 neuf heures": 9), which
// understanding keeps as the hour's time attachment (its own or one of the
// hours it was made of); -1 for a time that is no hour, an hour without one,
// and a count outside 0 to 24 (a moment, not a count).
int32_t HourCountOf(MEMORY* memory, CONCEPT* time);
// truth > 0: a is a kind of b; otherwise a is known not to be a kind of b.
bool IsAByTruth(CONCEPT* a, CONCEPT* b, float truth);
// Element order of a word group or grammar model: its first element (a
// member that follows no other member), and the member that follows the
// current one through the current one's own "followAction" relations (an
// inherited follower is passed over); null at the end.
CONCEPT* FirstElementInOrder(CONCEPT* group);
CONCEPT* NextElementInOrder(CONCEPT* current, CONCEPT* group);
// The words that mean the concept, in the order of its relation ends: the W
// of the next <W, meanAction, concept> from *at (start at 0); null at the end.
CONCEPT* NextWordMeaning(CONCEPT* node, int32_t* at);
// The class the concept was made under: the target of its first own
// inheritance relation, whatever its truth (the face of a negated relation
// is known not to be its link); null when it has none.
CONCEPT* GetOwnClass(CONCEPT* node);
// A word, a word class or a locution means the concept (the sentence
// concepts and word-group concepts of generated sentences, which mean what
// they say, do not count).
bool IsNamedByWords(CONCEPT* node);
// Both first and second are among the node's children, read by the walk of
// its children (bounded); the speaker-and-listener test asks it of a node
// that may have children.
bool ChildrenHoldBoth(CONCEPT* node, CONCEPT* first, CONCEPT* second);
// The concept asks something: a kind of whWord (whoQuestion...) or a
// question placeholder (concept flag 0x1, as understanding makes "WH:thing").
bool IsAskedConcept(CONCEPT* node);
// The number asked of a thing ("combien de pommes"): the question
// placeholder under numberResult of the thing's own <thing,
// attributeAction, placeholder>, as understanding makes it; null when its
// number is not asked. A walk of the thing's relations: a sentence asks it
// once (GENERATED_SENTENCE::CountedEnd).
CONCEPT* AskedCountOf(CONCEPT* node);
// The concept (as subject or link) has a "groupAction" relation whose
// target carries a lexicon word form.
bool HasWordMember(CONCEPT* node);
// Some <W, meanAction, concept> has a W that is a kind of "sentence" with a word member.
bool IsMeantBySentence(CONCEPT* node);
// Some <W, meanAction, concept> exists.
bool IsMeantByWord(CONCEPT* node);
// The first W of <W, meanAction, concept> that is a word group, or null.
CONCEPT* FindMeaningLocution(CONCEPT* node);
// The concept standing for the word: its form's concept; else the word
// concept of its text when the lexicon knows it; else, for a verb form,
// the concept of the first source form that has one. Null otherwise.
CONCEPT* GetWordConcept(MEMORY* memory, const GENERATED_WORD* word);
// The first element of the group G in element order whose form is a noun,
// else the first that is an adjective, else the last element; null for an
// empty group.
CONCEPT* FindGroupHeadElement(GENERATED_SENTENCE* sentence, CONCEPT* group);
// The word form of the first child of the concept whose mask has every bit
// of the mask, and its concept; null when none.
ASSOCIATION* FindChildWordForm(CONCEPT* node, WORD_FLAGS_t mask);
CONCEPT* FindChildWordConcept(CONCEPT* node, WORD_FLAGS_t mask);
// True when a link is missing; else when the concept has a relation of
// link a (as subject or link) whose link is a kind of "groupAction" and
// that link concept has a relation of link b whose link carries concept
// flag 0x400.
bool FollowBelongsToGroup(CONCEPT* node, CONCEPT* a, CONCEPT* b);
// The concept unless it is an instance leaf; for a leaf: itself when the
// word concept is given and linked to it by "meanAction", else its
// effective parent.
CONCEPT* GetLinkModel(CONCEPT* node, CONCEPT* word = nullptr);
// Adds to the target group the words that precede the element in the word
// group (followAction chain inside it), earliest first; not the element.
void AddPrecedingWords(CONCEPT* element, CONCEPT* word, CONCEPT* group, GENERATED_WORD_GROUP* target);

// The question word of a wh kind with one of the bits: a word that means
// the kind, else one that means a question placeholder of that kind (the
// question words mean whereQuestion, whenQuestion..., children of the
// kinds); null when none.
ASSOCIATION* QuestionWordForm(CONCEPT* kind, const WORD_FLAGS_t& bits);

// A noun of the feminine only: one of both genders (chat, ami) agrees in
// the masculine.
bool IsFeminine(const ASSOCIATION* noun);

// Appends the agreement endings to the word's text: "e" for a feminine
// (not after an "e"), then "s" for a plural (not after "s" or "x"); an
// adjective's text becomes its own form of the gender and number
// (adjective_forms.h).
void AppendAgreement(GENERATED_WORD* word, bool feminine, bool plural);

// From a concept that stands for a relation, the relation's target, and on
// while that target is itself an action: the chain ends at the node. False
// when the first concept stands for no relation.
bool IsActionChainTarget(CONCEPT* action, CONCEPT* node);

// The group's members: the targets of its own <group, groupAction, X>
// relations.
bool IsMemberOf(CONCEPT* element, CONCEPT* group);
// A kind of action that stands for its definition: a class whose relation
// has a class (the actor role) as subject. Said as the end of a verb, it is
// done by the sentence's subject ("je continue \xE0 conduire").
bool IsActionKindDefinition(CONCEPT* node);
// The concept is a kind of "day", "month" or "year".
bool IsDatePart(CONCEPT* node);
// The day a dated day is to the speaker: "today", "yesterday" or
// "tomorrow" by the memory's clock; null for any other day or concept.
CONCEPT* DayFromToday(CONCEPT* node);
// The group the element belongs to: the target answering <element,
// groupAction, ?> exactly; null when none.
CONCEPT* GetGroupOfElement(CONCEPT* element);
// The last element reached from the element along its <E, followAction, T>
// relations whose target T is a member of the group; the element itself
// when no step leads on. A chain that loops ends before its first repeat.
CONCEPT* FollowChainEnd(CONCEPT* group, CONCEPT* element);
// The role (GENERATED_ROLE) of a grammar-model concept: a kind of
// "subjectGR" 32, "verbalGroupGR" 64, "object1GR" 4, "object2GR" 2, else 0;
// the first kind that matches in that order wins.
uint32_t GetGrammarRole(CONCEPT* model);

// Also GENERATED_WORD_GROUP::RecordWordOrder, GENERATED_SENTENCE::WantsRelativeClause,
// GENERATED_SENTENCE::IsIdentifiable and GENERATED_SENTENCE::GetRoleGroup
// (declared with the records).

// Destroys the memory's block of grammar handles, in the reverse order of
// their construction, and frees it; the next grammar look-up builds it again.
void ReleaseGrammarAccesses(MEMORY* memory);
