// Generated sentence records: a generated sentence (its text, its
// participants, the relation it says and its generation flags), the word
// groups that each say one end of the relation, chained in sentence order,
// and the words of each group with their texts. Also the plural and
// feminine forms the sentence gives its words.
//
// Index of this file:
// [SECTION] Generated words
// [SECTION] Word groups
// [SECTION] Generated sentences
// [SECTION] Plural and feminine forms
// [SECTION] Word realisation
// [SECTION] Grammar forms and verb forms
// [SECTION] Noun groups and determiners
// [SECTION] Verb choice and conjugation
// [SECTION] Prepositions, complements and the nominal model
// [SECTION] Clause structure
// [SECTION] Text assembly
// [SECTION] Verb group, adverbs and gerunds
//
// Every record is entered in its memory's table of its type and stays
// there: the generator never frees words or groups, and a chain and a
// group's word array hold plain pointers. Chain invariant: a.pNext == b
// exactly when b.pPrev == a; the first group has no pPrev. Texts are
// Windows-1252: a word holds at most 47 characters, a sentence 511.
#pragma once

#include "core/dyn_array.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/interfaceable.h"

#include <cstdint>

struct CONCEPT;
struct MEMORY;
struct RELATION;
struct TYPE_DESC;
struct NEGATION_TABLE;
struct RITER;

//-------------------------------------------------------------------------
// [SECTION] Generated words
//-------------------------------------------------------------------------

// Word flag bits.
constexpr uint32_t kGeneratedWordDefinedArticle = 0x2;
// The pronoun that stands for the relation's target before the verb (le,
// la, les), with the gender and number of the noun it stands for: a past
// participle after avoir agrees with it.
constexpr uint32_t kGeneratedWordDirectObject = 0x4;
constexpr uint32_t kGeneratedWordFeminine = 0x8;
constexpr uint32_t kGeneratedWordPlural = 0x10;

// A plain pooled record (no virtual table).
struct GENERATED_WORD {
    static constexpr int32_t kTextMax = 47;
    // The word's slot in its memory's table (kept in the first word); -1 outside.
    int32_t iId = -1;
    ASSOCIATION* pWordForm = nullptr;
    char szText[kTextMax + 1] = {};
    // Where the word starts in its sentence's text, once written there.
    char* pszInText = nullptr;
    CONCEPT* pConcept = nullptr;
    uint32_t uWordFlags = 0;
    MEMORY* pOwner = nullptr;
    // The group of the sentence the word belongs to (-1 for none), read by
    // the agreement of adjectives.
    int32_t group = -1;

    GENERATED_WORD() = default;
    explicit GENERATED_WORD(vMEMORY* memory);
    GENERATED_WORD(const GENERATED_WORD&) = delete;
    GENERATED_WORD& operator=(const GENERATED_WORD&) = delete;

    // A new word in the memory's table; null when the pool has none.
    static GENERATED_WORD* Create(vMEMORY* memory);
    // Form, concept, text, text position and flags cleared.
    void Reset();
    // The text, cut to 47 characters.
    void SetText(const char* text);
    // Takes the other word's form, and its text when that is not empty.
    void CopyFrom(const GENERATED_WORD* other);
};

// The first word form of the concept (its own, else the one it is reached
// through) whose mask holds every bit of the wish; null when none.
ASSOCIATION* GetWordFormOfConcept(CONCEPT* node, WORD_FLAGS_t wish);

//-------------------------------------------------------------------------
// [SECTION] Word groups
//-------------------------------------------------------------------------

// Grammatical roles of a group (one bit each; 1 is no role).
enum GENERATED_ROLE : uint32_t {
    GR_UNDEFINED = 0,
    GR_INDIRECT_OBJECT = 2,
    GR_DIRECT_OBJECT = 4,
    GR_TIME = 8,
    GR_PLACE = 16,
    GR_SUBJECT = 32,
    GR_ACTION = 64,
    GR_LINKING = 128,
    GR_OTHER = 256,
    GR_ACTION_COMPLEMENT = 512,
    GR_NOUN_COMPLEMENT = 1024,
    GR_WAY = 2048,
    GR_COMPARISON = 4096,
    GR_AMBIGUOUS = 8192,
};
// The text the generation tests write for a role ("subject"...); null for
// a value that is no role.
const char* GeneratedRoleText(uint32_t role);

struct GENERATED_WORD_GROUP : INTERFACEABLE {
    DYN_ARRAY<GENERATED_WORD*> aWords;
    uint32_t uRole = GR_UNDEFINED;
    CONCEPT* pConcept = nullptr;
    int32_t bQuestioned = 0;
    GENERATED_WORD* pHeadWord = nullptr;
    GENERATED_WORD_GROUP* pNext = nullptr;
    GENERATED_WORD_GROUP* pPrev = nullptr;

    explicit GENERATED_WORD_GROUP(vMEMORY* memory);
    TYPE_DESC* GetType() const override;
    // The operation after the base's: nothing.
    virtual void Unused() {}

    static GENERATED_WORD_GROUP* Create(vMEMORY* memory);
    // The element when it is a group, else its cluster's group; null for null.
    static GENERATED_WORD_GROUP* GetInterface(INTERFACEABLE* element);

    // Words empty; role, concept, questioned mark and links cleared.
    void Reset();
    // A new word of the form (required) and concept, its text the form's.
    GENERATED_WORD* AddWord(ASSOCIATION* form, CONCEPT* meaningConcept);
    // A new word made the head; the concept becomes the group's. The text is
    // copied only when a form is given.
    GENERATED_WORD* AddHeadWord(ASSOCIATION* form, CONCEPT* meaningConcept);
    // The head word takes the form (and its text) when given, the concept
    // (its own and the group's) when given. A new head when there is none.
    GENERATED_WORD* ReplaceHeadWord(ASSOCIATION* form, CONCEPT* meaningConcept);
    // A word without form and with an empty text.
    GENERATED_WORD* AddEmptyWord();
    // A new word with the other's form, concept and text.
    GENERATED_WORD* AddWordCopy(const GENERATED_WORD* other);
    // Removes the word; the others keep their order. Nothing when absent.
    void RemoveWord(GENERATED_WORD* word);
    // Links this group between the two (either may be null).
    void LinkBetween(GENERATED_WORD_GROUP* previous, GENERATED_WORD_GROUP* next);
    // Before the group (between its pPrev and it); nothing for null.
    void InsertBefore(GENERATED_WORD_GROUP* group);
    // After the group (between it and its pNext); null for null, else this.
    GENERATED_WORD_GROUP* InsertAfter(GENERATED_WORD_GROUP* group);

    // The operations the generator does not call itself.
    GENERATED_WORD* AddHeadWordForm(ASSOCIATION* form);
    GENERATED_WORD* AddEmptyHeadWord();
    // Overwrites form, concept and text of the word at the index; null out of range.
    GENERATED_WORD* SetWordAt(int32_t index, ASSOCIATION* form, CONCEPT* meaningConcept, const char* text);
    // One text-only word per word of each group of the chain that starts at first.
    void AppendTextsOf(const GENERATED_WORD_GROUP* first);
    // The first group of the role from this one forwards, then backwards.
    GENERATED_WORD_GROUP* FindByRole(uint32_t role);
    // The other group's word pointers, role and concept.
    void CopyFrom(const GENERATED_WORD_GROUP* other);
    // Unlinks this group and puts it before the first group of its chain;
    // answers the former first group (null when this one was first).
    GENERATED_WORD_GROUP* MoveToFront();

    // Creates <c_i, followAction, c_(i-1)> for each word after the first (c
    // the word concepts); a pair with a missing concept is skipped
    // (generation_lookups.cpp).
    void RecordWordOrder();
};

//-------------------------------------------------------------------------
// [SECTION] Generated sentences
//-------------------------------------------------------------------------

// Generation flags (uGenFlags; the caller's flags are the low 32 bits).
enum GENERATION_FLAG : uint64_t {
    GF_QUESTION = 0x1,
    GF_PAST = 0x4,
    GF_COMMAND = 0x8,
    GF_RELATIVE_ON_SUBJECT = 0x10,
    GF_RELATIVE_ON_TARGET = 0x20,
    GF_SUB_CLAUSE = 0x40,
    GF_CLAUSE_END = 0x800,
    GF_REFLEXIVE = 0x1000,
    GF_PLURAL_LISTENER = 0x2000,
    GF_COMPLEMENTS = 0x4000,
    GF_DESCRIPTION = 0x8000,
    GF_FUTURE = 0x10000,
    GF_ATTRIBUTE_LINK = 0x20000,
    GF_SUBJECT_NOT_KIND_OF_TARGET = 0x40000,
    GF_LOCUTION = 0x80000,
    // Above the caller's bits: the link says its subject's state itself
    // (an adjective or a participle after \xEAtre), not its target.
    GF_STATE_OF_LINK = 0x100000000ull,
    // The attribute is a proper name: the link gives the subject its name,
    // said with the pronominal verb of naming ("je m'appelle Pierre"), not
    // with \xEAtre.
    GF_NAME_GIVEN = 0x200000000ull,
    // No one named does the action (its subject is the action's own actor
    // role): said in the passive, the target as the subject, \xEAtre and
    // the participle ("je suis lav\xE9").
    GF_PASSIVE = 0x400000000ull,
};

// Word forms imposed on concepts: {count, concepts, word forms}.
struct WORD_CHOICES_t {
    int32_t count = 0;
    CONCEPT** concepts = nullptr;
    ASSOCIATION** forms = nullptr;
};

struct GENERATED_SENTENCE : INTERFACEABLE {
    static constexpr int32_t kTextMax = 511;
    char szText[kTextMax + 1] = {};
    CONCEPT* pListener = nullptr;
    CONCEPT* pSpeaker = nullptr;
    CONCEPT* pSpeechAct = nullptr;
    CONCEPT* pUtterance = nullptr;
    RELATION* pRelation = nullptr;
    CONCEPT* pSentenceKind = nullptr;
    int32_t iChainPos = 0;
    DYN_ARRAY<RELATION*>* paRelationChain = nullptr;
    int32_t bTargetPlaced = 0;
    int32_t bFourthPlaced = 0;
    int32_t bAnswerMarker = 0;
    // Said as there being the relation's thing ("Il y a ...").
    int32_t bThereIs = 0;
    int32_t bSubjectIsParticipant = 0;
    uint32_t uCallerFlags = 0;
    WORD_FLAGS_t maskSubject;
    // Valid only while the generation that set it runs; null afterwards.
    NEGATION_TABLE* pNegationTable = nullptr;
    WORD_CHOICES_t* pWordChoices = nullptr;
    uint64_t uGenFlags = 0;
    GENERATED_WORD_GROUP* pFirstGroup = nullptr;
    GENERATED_WORD_GROUP* pSubjectGroup = nullptr;
    GENERATED_WORD_GROUP* pVerbGroup = nullptr;
    GENERATED_WORD_GROUP* pTargetGroup = nullptr;
    GENERATED_WORD_GROUP* pFourthGroup = nullptr;
    DYN_ARRAY<void*> aReserved[2];
    // The group whose adjectives agree with a noun, and the concept whose
    // noun form gives them its number and gender; -1 and null for none.
    int32_t agreementGroup = -1;
    CONCEPT* agreementConcept = nullptr;
    // The relation whose counted end was looked up, and that end (see
    // CountedEnd).
    mutable RELATION* pCountRelation = nullptr;
    mutable CONCEPT* pCountedEnd = nullptr;
    // The role markers found for this sentence's groups (RoleMarkerWordOf).
    struct ROLE_MARKERS {
        static constexpr int32_t kKept = 32;
        uint32_t generation = 0;
        RELATION* relation = nullptr;
        CONCEPT* verb = nullptr;
        bool nameGiven = false;
        int32_t count = 0;
        CONCEPT* words[kKept] = {};
        CONCEPT* links[kKept] = {};
        ASSOCIATION* found[kKept] = {};
        bool success[kKept] = {};
    } roleMarkers;

    GENERATED_SENTENCE() : INTERFACEABLE(nullptr) {}
    explicit GENERATED_SENTENCE(vMEMORY* memory);
    TYPE_DESC* GetType() const override;
    // The operation after the base's: nothing.
    virtual void Unused() {}

    static GENERATED_SENTENCE* Create(vMEMORY* memory);
    // The element when it is a sentence, else its cluster's sentence; null for null.
    static GENERATED_SENTENCE* GetInterface(INTERFACEABLE* element);

    // Clears the participants, speech act, text, groups, flags, markers,
    // mask, chain position, negation table, word choices and sentence kind;
    // pRelation, paRelationChain, pUtterance and uCallerFlags are kept.
    void Reset();
    // Stores them; the subject is a participant when it is the speaker or
    // the listener.
    void SetContext(CONCEPT* speaker, CONCEPT* listener, CONCEPT* speechAct, RELATION* relation);
    // Takes over a clause generated separately: text, first group, chain,
    // role groups, flags, markers and subject mask.
    void CopyStateFrom(const GENERATED_SENTENCE* other);
    // Copies the words of this sentence's groups (form, concept, text and
    // flags) into the target group, the situations of their concepts added
    // to this utterance, and records the target's word order
    // (stored_sentences.cpp).
    void CopyWordsInto(GENERATED_WORD_GROUP* target);

    // Look-ups (generation_lookups.cpp). A relative clause attaches to the
    // group: the subject group with flag 0x10, the target group with 0x20.
    bool WantsRelativeClause(const GENERATED_WORD_GROUP* group) const;
    // The definiteness test of a noun group for the element: a relative
    // clause attaches; the concept (or the form's concept) means the
    // element; or the element is the subject of a relation of its own that
    // is neither an inheritance, nor of a link of concept flag 0x1000, nor
    // the sentence's relation; or the dialog already knows the element.
    bool IsIdentifiable(CONCEPT* element, ASSOCIATION* form, GENERATED_WORD_GROUP* group, CONCEPT* meaningConcept);
    // The role groups: 2 target, 4 fourth, 32 subject, 64 verb; null otherwise.
    GENERATED_WORD_GROUP* GetRoleGroup(uint32_t role);

    // Discourse reference (discourse_reference.cpp). The previous utterance
    // is the dialog's last one, or the one before it when the last one is
    // this sentence's own. The relation it meant (the relation whose
    // concept, a kind of Action, its sentence means), or null.
    RELATION* GetPreviousUtteranceRelation();
    // The concept is an end of that relation, the end of the action chain
    // of one of its ends other than the link, or the target of a relation
    // <link, positionAction, concept> of its link other than this
    // sentence's relation.
    bool WasInPreviousRelation(CONCEPT* node);
    // The concept (not a question's placeholder) is that relation's target,
    // or the end of the action chain of its target.
    bool WasPreviousTarget(CONCEPT* node);
    // The previous utterance's sentence holds a partitive (du, de la, de
    // l', or the de of a negation): a word of it that is a countless
    // article (discourse_reference.cpp).
    bool PreviousSaidPartitive();
    // The dialog already knows the concept: a word group that means it
    // belongs to another utterance; or it stands in a relation whose link
    // (neither a meaning nor of concept flag 0x100) an earlier sentence
    // meant and whose target is a kind of it; or it is an end of a relation
    // of the sentence's chain other than the last one and the relation said.
    bool IsKnownConcept(CONCEPT* node);

    // Pronouns before the verb (pronouns.cpp). The reflexive or personal
    // pronoun (a child of the class, in child order, whose mask holds
    // bPrevVerb and the person asked) when the target is a participant or
    // the subject, the verb is pronominal (flag 0x1000) or the infinitive is
    // of the third person only: the person of the referent (the speaker
    // first, the listener second, plural with flag 0x2000, else third on
    // the subject side); nothing for the possession verb of a place. Then
    // the object pronouns of the target and the fourth end.
    void AddPreVerbPronouns(CONCEPT* pronouns, GENERATED_WORD_GROUP* verbGroup, CONCEPT* infinitive);
    // The pronoun that stands for end 2 or 3 of the relation when the
    // previous utterance spoke about it and the group's model has that
    // role: for a verb of position or motion the place pronoun (y, a
    // referring pronoun, not prepositional); else, for the previous
    // target, the defined article of its name (le, la, les), or en when no
    // word names it. A possessive form is never taken. Nothing for a
    // participant, without a previous utterance, or for a place or an
    // unnamed target of the speaker's kind.
    void AddObjectPronoun(GENERATED_WORD_GROUP* group, int32_t end);
    // The action is meant (<X, meaning link, action>, X neither a word nor
    // a locution) by a concept one of whose followAction steps leads to a
    // pronoun through a step link that the meaning link holds as a
    // situation (<meaning link, situationAction, step link>).
    bool IsPronounAction(CONCEPT* node);
    // The verb group's head word is a kind of "impersonal" (il faut); never
    // in a command.
    bool IsImpersonalVerb();

    //-------------------------------------------------------------------------
    // [SECTION] Plural and feminine forms
    //-------------------------------------------------------------------------

    // Adds to the word's text (the base form's text) the plural and
    // feminine marks of the requested mask: bit 36 plural, 33 singular, 38
    // feminine, 37 masculine. Nouns take "s", "x" or "aux" and "e"/"es"
    // when they have both genders, "euse(s)" for "eur"; adjectives and
    // participles agree ("e", "es", "s"); infinitives never change.
    static void InflectWord(GENERATED_SENTENCE* sentence, const ASSOCIATION* form, GENERATED_WORD* word, int32_t group,
                            WORD_FLAGS_t mask);
    // The plural takes "x" (bijou, cheveu; not pneu, bleu, \xE9meu).
    static bool PluralTakesX(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);
    // The text ends with "x", "s" or "z": the plural is the same word.
    static bool IsInvariablePlural(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);
    // The plural ends in "aux" (cheval, travail; not festival, carnaval).
    static bool PluralTakesAux(const GENERATED_SENTENCE* sentence, const ASSOCIATION* form);

    //-------------------------------------------------------------------------
    // [SECTION] Word realisation (word_realisation.cpp)
    //-------------------------------------------------------------------------

    // Appends to the group the words that say the concept: a word spoken
    // about (a word concept with a form of its own) in double quotes, third
    // person singular; else the locution that means the concept, element by
    // element (inflected in a plural group, invariable elements excepted);
    // else the caller's form, inflected by the mask. Nothing when no word,
    // no locution and no head word stand for the concept.
    static void RealiseWord(GENERATED_SENTENCE* sentence, ASSOCIATION* form, CONCEPT* meaningConcept,
                            GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask);
    // The first element of the locution, in element order, whose form is a
    // noun, an adverb or an adjective; null when none is.
    static CONCEPT* FindLocutionHeadWord(GENERATED_SENTENCE* sentence, CONCEPT* locution);
    // Writes the number the group's concept carries ("%g") and the unit of
    // the role it fills, plural above 1.
    static void RealiseNumber(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group);
    // Appends the unit locution of the role the group's concept fills in
    // the relation (default: the sentence's) through the link (default: the
    // verb group's concept); while plural, nouns take the plural until the
    // first preposition.
    static void AddCountedUnit(GENERATED_SENTENCE* sentence, GENERATED_WORD_GROUP* group, bool plural,
                               CONCEPT* link = nullptr, RELATION* relation = nullptr);
    // The index (0 S, 1 L, 2 T, 3 P) of the concept among the first n ends
    // of the relation, n the number of ends set; -1 when it is none of them.
    static int32_t GetEndIndex(GENERATED_SENTENCE* sentence, CONCEPT* node, RELATION* relation);
    // <group concept, groupAction, word concept> for the element (a word
    // form, or a concept), the word concept being the element's, else that
    // of its first linked form that has one; null when there is none.
    static RELATION* LinkWordToGroupConcept(GENERATED_SENTENCE* sentence, INTERFACEABLE* element,
                                            CONCEPT* groupConcept);

    //-------------------------------------------------------------------------
    // [SECTION] Grammar forms and verb forms (grammar_forms.cpp)
    //-------------------------------------------------------------------------

    // At least two of the concept's children are the speaker or the
    // listener ("we"): the first person plural.
    bool IsSpeakerAndListener(CONCEPT* node) const;
    // The first word form under the class, depth first in child order (a
    // child without form is searched before the next sibling), whose mask
    // has every bit of the mask (an empty mask: any form with a mask). With
    // an iterator on the class, a call goes on where the last one stopped.
    static ASSOCIATION* FindGrammarForm(CONCEPT* cls, WORD_FLAGS_t mask, RITER* iterator = nullptr);
    // The first child of "nominalGR" that has members and means nothing.
    CONCEPT* FindNominalModel() const;
    // The subject's person: first for the speaker, second for the listener,
    // first plural for speaker and listener together, else third; plural
    // unless the subject is an individual.
    WORD_FLAGS_t SubjectPerson() const;
    // Conjugates the verb that means the concept (or its verbal locution,
    // setting flag 0x80000) for the mask, the subject's person when the mask
    // has none, the past participle in the past, into the verb group.
    void AddConjugatedVerb(CONCEPT* verbConcept, WORD_FLAGS_t mask);
    // The auxiliary (avoir, or \xEAtre for motion, reflexive and pronominal
    // verbs and when the verb model asks it) in the mask's person, present
    // for a compound past, added to the verb group; null when the memory has
    // no auxiliary.
    GENERATED_WORD* AddAuxiliaryVerb(WORD_FLAGS_t mask, CONCEPT* wantedAuxiliary);
    // The word agrees with the subject in gender and number (no second "e",
    // no "s" after s or x).
    void AgreeWithSubject(GENERATED_WORD* word) const;
    // The past participle's agreement: with the subject, unless the verb
    // group writes the auxiliary avoir before it; then with the direct
    // object pronoun written before it ("Pierre l'a mang\xE9" "e"), or the
    // object asked by quel ("Quelle lettre as-tu \xE9crite ?"), else none
    // ("Marie a mang\xE9 une pomme").
    void AgreePastParticiple(GENERATED_WORD* word);
    // Writes the value the concept carries through a "valueAction" relation
    // as a word of the group; 1 when written, the flag set to 1 when the
    // value is above 1; else 0. A count of a noun (counted given) is written
    // in words agreeing with it ("vingt et une pommes") when it is whole and
    // not too large; a date's or a time's number, and any other, in digits
    // ("%.0f").
    static int32_t AddNumberWord(CONCEPT* node, GENERATED_WORD_GROUP* group, int32_t* plural = nullptr,
                                 ASSOCIATION* counted = nullptr);
    // The number concept the node's "valueAction" relation gives it (one
    // that carries its value), or null.
    static CONCEPT* CountOf(CONCEPT* node);

    //-------------------------------------------------------------------------
    // [SECTION] Noun groups and determiners (noun_groups.cpp)
    //-------------------------------------------------------------------------

    // Writes the determiner of the noun group that says the concept (none
    // for a proper name, a word spoken about, a number, an action or a word
    // that is no noun; a possessive in place of the article; the partitive
    // for a mass noun; quel or the question word for a questioned end) and
    // answers its agreement mask: bPers3 or bPers3P (a class is plural) and
    // the noun's gender, also stored in maskSubject for the subject group.
    // The flag is set when a question word stands for the noun. An empty
    // mask when no determiner of the kind fits.
    WORD_FLAGS_t RealiseNounGroup(CONCEPT* node, GENERATED_WORD_GROUP* group, int32_t* questionWord = nullptr);
    // The first child of the kind, in child order, that fits the noun: a
    // plural form when plural; else any singular form for a feminine noun,
    // a masculine singular one for a masculine noun, or a singular form
    // without gender. Null when none fits.
    static ASSOCIATION* ChooseDeterminerForm(GENERATED_SENTENCE* sentence, CONCEPT* kind, const ASSOCIATION* noun,
                                             int32_t plural);
    // The gender and number endings of the kind: la, les; une; cet, cette,
    // ces; quelle, quels, quelles (bounded by the word's text).
    static void ApplyDeterminerEnding(GENERATED_SENTENCE* sentence, const ASSOCIATION* noun, int32_t plural,
                                      CONCEPT* kind, GENERATED_WORD* word);
    // For a mass noun (a kind of countlessArticle): de, followed by the
    // defined article in a singular positive relation (de le pain, written
    // du pain), or des; added to the group in front of the noun. The mask
    // takes the number and gender.
    bool AddPartitiveArticle(CONCEPT* node, ASSOCIATION* noun, WORD_FLAGS_t* mask, int32_t plural,
                             GENERATED_WORD_GROUP* group);
    // The owner's relation (the owner as subject or link, not the sentence's
    // own) that holds the concept and whose link is meant by a kind of the
    // oldest child of auxilaryB (the possession locution of the verb to be).
    RELATION* FindPossession(CONCEPT* owner, CONCEPT* node);
    // The possessive of the speaker's, the listener's, the speaker's and
    // listener's or the relation's subject's thing (mon, ton, notre, son,
    // leur...), in the noun's gender and number; false when none owns it.
    bool AddPossessiveArticle(CONCEPT* node, ASSOCIATION* noun, GENERATED_WORD_GROUP* group, int32_t plural);
    // The ending after the possessive's root: several possessors take "s"
    // in the plural (nos, leurs); one takes "a" for a feminine (ma) or "es"
    // in the plural (mes).
    static void ApplyPossessiveEnding(GENERATED_SENTENCE* sentence, GENERATED_WORD* word, WORD_FLAGS_t mask);
    // The questioned group's determiner: quel with its endings, or the
    // question word of the question's kind (the flag set), "combien de" for
    // a number (plural).
    void AddQuestionDeterminer(CONCEPT* node, GENERATED_WORD_GROUP* group, ASSOCIATION* noun, int32_t* written,
                               int32_t* plural);
    // The asked target's group says the verb of a result or a time itself
    // (pourquoi, quand, quel jour): that verb's words go, unless the subject
    // is a said clause.
    void SilenceAskedTimeVerb(GENERATED_WORD_GROUP* group);
    // The kind of question the placeholder asks in the relation: whWay for
    // the link, whPlace, whTime, whGoal by the link and the end, else
    // whPerson, whObject or whNumber by what the placeholder fits; null.
    CONCEPT* GetWhKind(RELATION* relation, CONCEPT* placeholder);
    // A thing that is no place: what a motion moves or uses (the car one
    // drives), neither asked by o\xF9 nor taken up by y.
    static bool IsThingNoPlace(CONCEPT* node);
    // The question word (o\xF9, quand) of a clause about the relation asked as
    // an indirect question: an asked place or time among its ends or those
    // of the relation its target stands for; null otherwise. The kind asked
    // is returned through asked.
    ASSOCIATION* IndirectQuestionWord(RELATION* said, CONCEPT** asked);
    // The preposition the verb governs before an infinitive ("arr\xEAter de",
    // "apprendre \xE0"), null for a verb that takes it bare.
    ASSOCIATION* GovernedPreposition(CONCEPT* verb);
    // The placeholder is a kind of the wh kind, or shares a direct parent
    // with it other than whWord.
    bool FitsWhKind(CONCEPT* kind, CONCEPT* placeholder);

    //-------------------------------------------------------------------------
    // [SECTION] Verb choice and conjugation (verb_choice.cpp)
    //-------------------------------------------------------------------------

    // The word concept of the infinitive that means the concept (default:
    // the verb group's), over its meaning words from *resume on (start at
    // 0): the first infinitive child of a word class, the infinitive of a
    // verbal locution (stored in *locution; a locution that starts a clause
    // only when it is an action exactly when the relation's target is one),
    // or a verb whose infinitive means the concept; for a name given
    // (GF_NAME_GIVEN) only a pronominal locution. Null when none.
    CONCEPT* FindVerb(CONCEPT** locution, WORD_FLAGS_t mask, CONCEPT* node = nullptr, int32_t* resume = nullptr);
    // The form's concept when the form is an infinitive of the mask's
    // persons, else the concept of its first source form that is; null
    // for a form that is no verb.
    CONCEPT* FindInfinitiveForm(ASSOCIATION* form, CONCEPT* wordConcept, WORD_FLAGS_t mask);
    // The first infinitive of the locution in element order (inner word
    // groups searched in place).
    CONCEPT* FindLocutionInfinitive(CONCEPT* locution, WORD_FLAGS_t mask);
    // The form's infinitive means the link (default: the verb group's concept).
    bool InfinitiveMeansLink(ASSOCIATION* form, WORD_FLAGS_t mask, CONCEPT* link = nullptr);
    // Appends the infinitive conjugated for the mask (the past participle in
    // the past, agreeing with the subject), in the subject's person when the
    // mask has none. An attribute group's concept becomes its result.
    void ConjugateMainVerb(CONCEPT* infinitive, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask);

    //-------------------------------------------------------------------------
    // [SECTION] Prepositions, complements and the nominal model (prepositions.cpp)
    //-------------------------------------------------------------------------

    // Appends the preposition that introduces the group's end of the
    // relation: the marker word of the end's role in the link's model (a
    // verb marker only for an action, a restricted marker only for what it
    // accepts), followed to the preposition the link allows. Nothing for
    // the link itself or a concept that is no end.
    void AddRoleMarker(GENERATED_WORD_GROUP* group, RELATION* relation);
    // Follows the marker's steps (<marker, followAction, Y> that the link
    // allows through a relation of flag 0x400) to the word to write; true
    // with the form when found. The first-pass flag is cleared once a
    // verb's own step has been met.
    bool FindRoleMarkerWord(CONCEPT* marker, CONCEPT* link, ASSOCIATION** found, int32_t* firstPass);
    // FindRoleMarkerWord from a first pass, its answer kept for the
    // sentence while the memory's relations, the relation said, its verb
    // and its flags stay as they were.
    bool RoleMarkerWordOf(CONCEPT* marker, CONCEPT* link, ASSOCIATION** found);
    // The marker accepts the concept: it means no concept other than the
    // role and words, or the concept is a kind of one of them.
    bool RoleAcceptsConcept(CONCEPT* marker, CONCEPT* node, CONCEPT* role);
    // The first preposition that means the link and whose constraints (if
    // any) accept the target; null when none.
    ASSOCIATION* ChoosePreposition(CONCEPT* link, CONCEPT* target);
    // Writes the relation's target as a complement introduced by the link's
    // preposition, into the group or a new group after it; with its own
    // strongest qualifier.
    void RealiseComplement(RELATION* relation, GENERATED_WORD_GROUP* group, bool useGroup, int32_t* adjectivePosition);
    // Appends the qualifier of greatest power (above 0) of the concept: the
    // agreeing adjective of an attribute (flag 0x1000), or a complement in a
    // new group (not with the adjective position flag set). None for a
    // concept a word of its own names.
    void AddStrongestQualifier(GENERATED_WORD_GROUP* group, CONCEPT* node, int32_t* adjectivePosition, WORD_FLAGS_t* mask);
    // The adjective agrees with the mask (no second "e", no "s" after s or x).
    void ApplyAdjectiveAgreement(GENERATED_WORD* word, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask);
    // An adjective of the link's result is ordered before (flag set: after)
    // something its subject holds.
    bool HasOrderedAdjective(CONCEPT* link, int32_t* adjectivePosition);
    // A new group for the concept with its word-group concept under
    // nominalGR, whose meaning relation (bit 4 set when the flag is 0) is a
    // situation of the utterance; the relation joins the chain.
    GENERATED_WORD_GROUP* CreateConceptGroup(RELATION* relation, CONCEPT* node, int32_t flag);
    // The word-group meanings of the concept become situations of the
    // utterance (once each).
    void AddMeaningSituations(CONCEPT* node);
    // Writes the group in the order of the nominal model: its role marker
    // (unless asked or refused by its word), determiner, noun, strongest
    // adjective; the agreement mask takes the noun group's.
    void RealiseNominalModel(GENERATED_WORD_GROUP* group, WORD_FLAGS_t* mask);

    //-------------------------------------------------------------------------
    // [SECTION] Clause structure (clause_structure.cpp)
    //-------------------------------------------------------------------------

    // uGenFlags and uCallerFlags from the caller's flags, the relation and
    // the speech act: 0x8000 adds 0x4000; an attribute link sets bit 17
    // (and 18 when the subject is no kind of the target) and drops the
    // past; relation flag 0x20 sets bit 16; a relation of truth 0 or the
    // speech act askAction sets the question bit, commandToPerformAction
    // the command bit.
    void SetGenerationFlags(RELATION* relation, uint32_t callerFlags);
    // The chain is the caller's, else the entry's own; the relation joins it
    // when absent and becomes the sentence's.
    void JoinRelationChain(RELATION* relation, DYN_ARRAY<RELATION*>* callerChain, DYN_ARRAY<RELATION*>* ownChain);
    bool IsInRelationChain(RELATION* relation) const;
    // Links the word-group concepts of the relation's ends in the order of
    // the kind's model (situations of the utterance); 0 when a role, a group
    // concept or a fixed word's partner is missing.
    int32_t ApplySentenceModel(CONCEPT* kind, RELATION* relation, CONCEPT* utterance);
    // One group per element of the utterance's chain, in order, with its
    // role and head word; the role groups are set.
    void BuildGroupChain(CONCEPT* utterance);
    // The group of the element (after the previous group, else the first),
    // the role of the end it says (subject, target, fourth end by the
    // counter and the questioned end; the link the verb); outside the
    // chain when it says no end.
    void CreateRoleGroup(CONCEPT* element, int32_t* counter, GENERATED_WORD_GROUP* previous);
    // The group's concept (when given) and head word: a word's own form,
    // the verb of the relation's link, or the first word or locution word
    // that means the concept.
    void SetGroupHeadWord(GENERATED_WORD_GROUP* group, CONCEPT* node);
    // The end of the relation a model role stands for: a questioned target
    // takes the Actor's place, a question with a participant subject puts
    // the verb first; -1 for no role.
    int32_t GetEndIndexOfRole(CONCEPT* role, RELATION* relation, bool hasQuestionWord, int32_t questionedEnd);
    // The word-group concept of the end in this utterance (mode 0: one not
    // yet followed by another; -1: the first); null when none.
    CONCEPT* FindGroupConcept(CONCEPT* end, CONCEPT* utterance, int32_t index, int32_t mode);
    // The kind's first model element (the one that follows no other).
    CONCEPT* FindModelStart(CONCEPT* kind);
    // The next model relation <X, L, element> (X follows the element) of
    // the kind, from *at (start at 0); null at the end.
    RELATION* NextModelLink(CONCEPT* element, CONCEPT* kind, int32_t* at);
    // The index among the relation's ends (default: the sentence's) of what
    // is at the place: an end the place is a geoPosAction end of (directly
    // or through a relation of the place), else the place's own index.
    int32_t FindPlaceEndIndex(CONCEPT* place, RELATION* relation = nullptr);
    // The concept when a word concept means it, else its place owner.
    CONCEPT* FindNameableConcept(CONCEPT* node);
    // The last thing (no action) placed at the place by another relation
    // than the sentence's; the place itself when none.
    CONCEPT* FindPlaceOwner(CONCEPT* place);
    // The concept when a word form means it, else the worded subject of an
    // action placed there; the concept itself when none.
    CONCEPT* FindWordedConcept(CONCEPT* node);

    //-------------------------------------------------------------------------
    // [SECTION] Clause parts (clause_parts.cpp)
    //-------------------------------------------------------------------------

    // The role groups' fillers, called in this order with one agreement mask
    // that runs from the subject through the verb to the target. Each does
    // nothing for a missing group, a group without head word or a head word
    // without form. The subject: no words in a command (the person of the
    // one commanded goes into the mask); a subject pronoun for a
    // participant, a known concept or an impersonal verb; an action said as
    // a demonstrative or its own clause; else the noun group.
    void RealiseSubjectGroup(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group);
    // The verb group written anew in the verb's tense and mood.
    void RealiseVerbGroupWords(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group);
    // The target: nothing once placed as a pronoun; empty when its only
    // forms are no verb, noun or adjective; the indirect pronoun of a
    // command whose verb takes one; an action said as a demonstrative or its
    // own clause; a time expression, a number or the noun group.
    void RealiseTargetGroup(WORD_FLAGS_t* mask, GENERATED_WORD_GROUP* group);
    // The fourth end: nothing once placed; an action said as a demonstrative
    // or its own clause; the noun group unless it is a participant.
    void RealiseFourthGroup(GENERATED_WORD_GROUP* group);
    // The subject pronoun of the concept into the group (its head word),
    // its person in *person and in maskSubject.
    void RealiseSubjectPronoun(WORD_FLAGS_t* person, CONCEPT* node, GENERATED_WORD_GROUP* group);
    // In a command, the mask becomes the person of the one commanded (first
    // plural for the speaker and the listener together, second for the
    // listener); unchanged otherwise.
    void GetCommandPerson(WORD_FLAGS_t* mask);
    // Adds the verb's tense and mood: future, the imperative of a command to
    // the listener (the present for a third party), past or present.
    void SetVerbTense(WORD_FLAGS_t* mask);
    // The concept's own relation starts with the ends of its defining
    // relation, position by position.
    bool IsPlainAction(CONCEPT* node);
    // A demonstrative subject is the referring one (cela) rather than the
    // pronoun one (\xE7a).
    bool UsesRefDemonstrative(CONCEPT* node);
    // The indirect pronoun of the concept's person into the group.
    void AddIndirectPronoun(GENERATED_WORD_GROUP* group, CONCEPT* node);

    //-------------------------------------------------------------------------
    // [SECTION] Sub-clauses, complements and stored sentences (clause_extensions.cpp)
    //-------------------------------------------------------------------------

    // The sub-clause of an end that is itself a relation, merged into the
    // end's group: the sentence that already says it, else one generated
    // (sharing the chain); null when the end is no relation or nothing
    // says it.
    GENERATED_SENTENCE* RealiseClauseEnd(INTERFACEABLE* end, GENERATED_WORD_GROUP* group, RELATION* relation = nullptr);
    // The merge: the asked group of a question first, the role marker of the
    // group ("que" for another subject), then the clause as an infinitive
    // (the same subject) or with its verb in the mood the role's words ask
    // (the subjunctive for another subject). A finite clause (after a
    // conjunction: "donc", "et") keeps its subject and verb.
    void EmbedClause(INTERFACEABLE* end, GENERATED_SENTENCE* clause, GENERATED_WORD_GROUP* group,
                     RELATION* clauseRelation, RELATION* relation, bool finite = false);
    // The clause's group holding the last question-word end of the relation
    // moves from the clause to the front of this sentence.
    void MoveWhGroupToFront(GENERATED_SENTENCE* clause, RELATION* relation);
    // Copies the clause's groups into the group: the verb conjugated in the
    // mood, the asked groups moved before it, the subject and verb of an
    // infinitive left out.
    void MergeClauseGroups(INTERFACEABLE* end, GENERATED_SENTENCE* clause, int32_t infinitive, int32_t sameSubject,
                           GENERATED_WORD_GROUP* group, WORD_FLAGS_t mood);
    // The words of the verb group before its verb, the pronouns of a
    // participant target, the infinitive of the end's link (and the rest of
    // its locution).
    void AddInfinitiveClause(GENERATED_WORD_GROUP* group, GENERATED_WORD_GROUP* verbGroup, INTERFACEABLE* end,
                             int32_t participantTarget);
    // ", qui" and the strongest other relation of the group's concept after
    // the subject (flag 0x10) or target (0x20) group, closed by a comma.
    void AddRelativeClause(GENERATED_WORD_GROUP* group);
    // The target introduced by each preposition that means the link, with
    // its number and its first word.
    void AddPrepositionalTarget(RELATION* relation, GENERATED_WORD_GROUP* group);
    // A group for the relation's target, a date, appended at the end of the
    // chain: the date and each part it reaches through "timePosAction" that
    // is a day, a month or a year, written in that order ("le 14 mai
    // 2026"); null without target.
    GENERATED_WORD_GROUP* AddDateGroup(RELATION* relation);
    // One part of a date: on the first part the word the date model puts
    // after its element, then the part's word (none for a year), then its
    // value ("valueAction") as a number.
    void AddDatePart(CONCEPT* part, GENERATED_WORD_GROUP* group, bool first);
    // A single group answering for the relation: the adverb that means its
    // link, or its subject with the link's complement; null in a
    // sub-clause, for a truth of -1, an attribute, an action end, or a
    // place that is not the speaker's or the listener's. The first group
    // with the flag, else appended.
    GENERATED_WORD_GROUP* BuildShortAnswer(RELATION* relation, int32_t firstGroup);
    // A new thing at a place, or there at all (<thing, a position, place>,
    // <thing, contextualExistenceAction>), is said as there being one: "Il y
    // a un chat dans le jardin.", "Il n'y a pas de pain.", "Y a-t-il ...?".
    // SaysThereIs tells the relation is one; BuildThereIs makes its one
    // group (the thing and the place), WriteThereIs writes "il y a" before
    // it once the text is finished.
    bool SaysThereIs(RELATION* relation);
    bool BuildThereIs(RELATION* relation);
    void WriteThereIs(RELATION* relation);
    // The concept is one the listener does not know yet: no participant, no
    // action, nothing asked, no name, nothing said or known of it but the
    // relation said.
    bool IsNewToListener(CONCEPT* thing);
    // The word that says the end of a negated relation by itself when the
    // end is someone new of its class, no word its own: the class's
    // negative pronoun ("Marie n'attend personne.", "Personne ne dort.");
    // null otherwise (negative_pronouns.cpp).
    ASSOCIATION* NegativePronounOf(CONCEPT* end);
    GENERATED_WORD_GROUP* AddSubjectAnswerGroup(RELATION* relation, int32_t firstGroup);
    GENERATED_WORD_GROUP* AddAdverbAnswerGroup(RELATION* relation, int32_t firstGroup);
    // The other relations of the verb's concept, in the order of its
    // relations, not yet in the chain: as subject a complement (a sub-clause
    // for an action target), as target a linking word or a subordinate clause.
    void AddVerbComplements(CONCEPT* utterance);
    // The word order of a question once its groups are filled: the subject
    // pronoun after the auxiliary of a compound tense ("As-tu mang\xE9"), and
    // "est-ce que" before a subject that is not inverted ("Est-ce que je
    // mange"), and the thing whose number is asked first ("Combien de
    // pommes Pierre mange-t-il"). Nothing for a statement or a command
    // (question_order.cpp).
    void ArrangeQuestion();
    // The subject pronoun's and est-ce que's places of ArrangeQuestion.
    void ArrangeQuestionSubject();
    // The verb group's verb is one of liking or disliking (aimer, pr\xE9f\xE9rer...),
    // whose object takes the defined article (noun_groups.cpp).
    bool IsVerbOfLiking();
    // The attribute concept is said by the word as an adjective.
    bool IsAdjectiveAttribute(CONCEPT* node, const ASSOCIATION* word);
    // The noun's word is a kind of countlessArticle (pain, eau).
    bool IsMassNoun(const ASSOCIATION* noun);
    // The object pronouns of an affirmative command follow its verb, joined
    // to it: "Mange-la!", "Donne-moi" (command_order.cpp).
    void ArrangeCommand();
    // The third person's subject pronoun (il, elle, ils, elles) after the
    // group's conjugated verb (question_order.cpp).
    void AddInvertedSubjectPronoun(GENERATED_WORD_GROUP* group, bool feminine, bool plural);
    // A question whose subject is the speaker alone, without question word
    // (a number asked of a thing aside: "Combien de pommes est-ce que je
    // mange").
    bool SpeakerAloneAsked() const;
    // One of pRelation's ends is a question placeholder (IsAskedConcept).
    bool HasAskedPlaceholderEnd() const;
    // One of pRelation's ends is a kind of whWord, or its counted end.
    bool HasWhEndConst() const;
    // The end of pRelation whose number a question asks (combien de:
    // AskedCountOf), looked up once per relation; null for none and
    // outside a question.
    CONCEPT* CountedEnd() const;
    // The end asks something: IsAskedConcept, or it is the counted end.
    bool IsAskedEnd(CONCEPT* node) const;
    // <V, L, T>, T no action: the link's preposition and T's noun group.
    void AddComplement(RELATION* relation);
    // <V, L, T>, T an action: the link word (or a comma) and T's clause,
    // infinitive for the same subject or a role that asks it.
    void AddActionComplement(RELATION* relation);
    // <S, L, V>: S said before gives the link's conjunction at the front;
    // else S's clause after the link's preposition or conjunction at the end.
    void AddIncomingComplement(RELATION* relation, CONCEPT* utterance);
    // An earlier utterance of the dialog meant the relation.
    bool WasSaidBefore(RELATION* relation);
    // The concept's own relations as subject, each by its link's locution
    // (its infinitive left out), then the result groups of their targets.
    void AddConceptRelations(RELATION* relation, CONCEPT* node, CONCEPT* utterance);
    // A noun group and the link's result word for each relation of the
    // concept whose link is not said as a complement or is a time.
    void AddLinkResultGroups(CONCEPT* node);

    //-------------------------------------------------------------------------
    // [SECTION] Text assembly (text_assembly.cpp)
    //-------------------------------------------------------------------------

    // Writes the words of the chain into szText ("%s " each), from the first
    // group while the groups are said in the utterance (their meaning is one
    // of its situations), each word recorded as a member of the sentence
    // concept (when given) with its place. A word that does not fit is left
    // out with what follows (one log line): the text ends at a whole word.
    void JoinWords(CONCEPT* utterance, CONCEPT* sentenceConcept);
    // The final punctuation ("?" for a question, "!" for a command, "." for
    // a statement) and the passes: elision, contraction, the subject pronoun
    // joined to the verb before it (Manges-tu, Mange-t-il), capitals of
    // proper names, the preposition a with its accent outside the verb group, and
    // the first letter's capital.
    void Finalise();
    // The elision of the word before the next: 1 for an apostrophe (le, la,
    // que, de, je, ne, me..., ce before est, si before il), -1 when ce
    // becomes cet (rewritten), 2 when an adjective takes its form before a
    // vowel (beau: bel; the word's text rewritten), 0 otherwise.
    static int32_t ApplyElision(GENERATED_SENTENCE* sentence, GENERATED_WORD* word, GENERATED_WORD* next);
    // de le, de les, de des, a le, a les written du, des, de, au, aux.
    void ApplyContractions(GENERATED_WORD* word, GENERATED_WORD* next, GENERATED_WORD_GROUP* group, int32_t index);
    // The chain's relation (or the given one) has truth 0 or a question
    // word end, or the speech act asks.
    bool IsQuestion(RELATION* relation);
    bool HasWhEnd(RELATION* relation);
    // Applies the elision decision of the group's word at the index to the text.
    void ApplyElisionAt(GENERATED_WORD_GROUP* group, GENERATED_WORD* next, int32_t index);
    // Moves the places of the next word (when in the group) and of every
    // later word by the amount.
    void ShiftWordPositions(GENERATED_WORD_GROUP* group, GENERATED_WORD* next, int32_t amount);
    // The word takes the lexicon's form of the text and its text; nothing
    // when the lexicon has none.
    void SetWordForm(GENERATED_WORD* word, const char* text);

    //-------------------------------------------------------------------------
    // [SECTION] Verb group, adverbs and gerunds (verb_group.cpp, adverbs.cpp)
    //-------------------------------------------------------------------------

    // Writes the verb group by the memory's verbalGroupGR model: its verb
    // element writes the verb (RealiseVerb), its adverb slot the adverbs
    // and gerunds (RealiseAdverbModel). The mask holds the tense asked.
    void RealiseVerbalGroup(GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask);
    // The verb by its model: composedVerb in the compound past,
    // simpleVerb otherwise; for an attributive link (flag 0x20000)
    // attributeForActionVerb when the target is an action, else
    // attributeVerb.
    void RealiseVerb(GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask);
    // The word that says the state the relation gives its subject when its
    // link is no verb: the past participle of the action whose target role
    // an inheritance puts the subject in ("ferm\xE9" of <pharmacie,
    // inheriteAction, closeTarget>), or the adjective that names a kind of
    // attribute link ("petit"); null otherwise. Said after \xEAtre and agreed
    // with the subject (flag GF_STATE_OF_LINK).
    ASSOCIATION* StateWordOfLink(RELATION* relation, CONCEPT** meaning);
    // The relation's subject is the actor role of its link's own definition
    // (<washActor, washAction, me>: someone unnamed washes me) and its
    // target another concept.
    bool HasUnnamedAgent(RELATION* relation);
    // The definition of the relation's action, whose ends are the defaults
    // of its slots; null when the link is no action.
    RELATION* LinkDefinition(RELATION* relation);
    // The subject is its slot's default and the target none or its own
    // slot's default: nothing the sentence names does or undergoes it.
    bool DoneByAndToNoOne(RELATION* relation);
    // The relation's target is its own slot's default: the sentence names
    // no object, and no word nor pronoun says one.
    bool DoneToNothingNamed(RELATION* relation);
    // The passive's clause: the subject group says the target, whose own
    // group stays empty (the target is placed).
    void TakeTargetAsSubject();
    // Writes the verb group by the verb model: the question adverb of a
    // questioned verb, the ne of a negative relation (truth below 0), then
    // the model's elements while each follows the last one written (the
    // pronouns before the verb, the auxiliary, the verb or participle, the
    // verb of an action element, the attribute), the second word of the
    // negation after the first Result element, the rest of a verbal
    // locution. False, with nothing written, when no verb means the
    // group's concept.
    bool RealiseVerbModel(CONCEPT* model, GENERATED_WORD_GROUP* group, WORD_FLAGS_t mask);
    // The candidate is the previous element, or its membership of the
    // model and its step from the previous element are tied by a relation
    // whose link has concept flag 0x400 (the step is the model's own).
    bool IsNextElement(CONCEPT* model, CONCEPT* candidate, CONCEPT* previous);
    // The verb is pronominal (flag 0x1000 set): the locution holds a
    // pronoun of a pronominal verb (se souvenir), the relation's subject is
    // its target outside the dialog's participants, or the infinitive's
    // form is pronominal.
    bool IsPronominal(CONCEPT* locution, CONCEPT* infinitive);
    // Appends the locution's words after the infinitive (prendre soin),
    // flag 0x80000 set.
    void AddLocutionTail(CONCEPT* infinitive, CONCEPT* locution, GENERATED_WORD_GROUP* group);
    // A verb's form means the concept.
    bool IsMeantByVerb(CONCEPT* node);
    // The adverb slot: its adverb elements write the verb's adverbs, its
    // gerund elements the gerund phrases, in the slot's element order.
    void RealiseAdverbModel(CONCEPT* slot, GENERATED_WORD_GROUP* group);
    // For each action parent of the verb (its effective parent aside), the
    // gerund model's words: its literal words, the parent's present
    // participle, the parent's own adverbs.
    void AddGerundGroup(CONCEPT* verb, CONCEPT* model, GENERATED_WORD_GROUP* group);
    // The adverb form of each action parent of the action (its effective
    // parent aside), in parent order, then the words of each adverb
    // locution that means it, into the verb group.
    void AddActionAdverbs(CONCEPT* action);
};

// The number form of the value, attached to the word concept's cluster when
// one is given; null when the lexicon cannot make it.
ASSOCIATION* CreateNumberWordForm(float value, CONCEPT* wordConcept);
