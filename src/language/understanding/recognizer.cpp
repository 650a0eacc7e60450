// The recogniser: its construction over a sentence, the candidate's
// helpers of a step (reading, chained verbs, negation, time, linking word,
// anchor word), the models' tries and the step itself.
//
// Index of this file:
// [SECTION] Records
// [SECTION] Construction
// [SECTION] Candidate helpers
// [SECTION] Step
#include "language/understanding/recognizer.h"

#include "language/understanding/being_at.h"
#include "language/understanding/belonging_to.h"
#include "language/understanding/reflexive_pronouns.h"
#include "core/crc32.h"
#include "core/log.h"
#include "language/understanding/belonging_to.h"
#include "language/understanding/best_reading.h"
#include "language/understanding/comparisons.h"
#include "language/understanding/governed_targets.h"
#include "language/understanding/model_matching.h"
#include "language/understanding/neither_nor.h"
#include "language/understanding/number_word_values.h"
#include "language/understanding/possessive_articles.h"
#include "language/understanding/addressed_names.h"
#include "language/understanding/question_forms.h"
#include "language/understanding/reading_slots.h"
#include "language/understanding/reflexive_pronouns.h"
#include "language/understanding/relative_clauses.h"
#include "language/understanding/restrictions.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/slot_words.h"
#include "language/understanding/taken_up_places.h"
#include "language/understanding/taken_up_subjects.h"
#include "language/understanding/there_is.h"
#include "language/understanding/tokenizer.h"
#include "language/understanding/verbal_groups.h"
#include "language/understanding/word_flags.h"
#include "language/understanding/word_groups.h"
#include "language/understanding/word_grouping.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/riter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TAL {

//-------------------------------------------------------------------------
// [SECTION] Records
//-------------------------------------------------------------------------

bool WORD_MASK::AnyBelow(int32_t limit) const
{
    if (limit <= 0)
        return false;
    if (limit >= 128)
        return Any();
    if (limit >= 64)
        return bits[0] || (bits[1] & ((uint64_t{1} << (limit - 64)) - 1));
    return (bits[0] & ((uint64_t{1} << limit) - 1)) != 0;
}

// A word group: a kind of wordGroup, or a verbal group of the word
// grouping (which sits under its own class).
bool IsGroupWord(CONCEPT* word, CONCEPT* wordGroup)
{
    if (!word)
        return false;
    if ((wordGroup && CONCEPT::IsA(word, wordGroup)) || CONCEPT::IsWordGroup(word))
        return true;
    MEMORY* memory = INTERFACEABLE::GetMemory(word);
    CONCEPT* verbal = memory ? memory->GetAccessConcept(AX_verbalGroupGR) : nullptr;
    return verbal && CONCEPT::IsA(word, verbal);
}

void READING_TABLE::Clear()
{
    for (READING& reading : readings)
        reading.Clear();
    count = 0;
}

void CANDIDATE::Init(MODEL* candidateModel, RECOGNIZER* owner)
{
    *this = CANDIDATE{};
    recognizer = owner;
    memory = owner ? owner->memory : nullptr;
    model = candidateModel;
}

int32_t CANDIDATE::Length() const
{
    return firstWord == kOutside ? lastWord + 2 : lastWord - firstWord + 1;
}

//-------------------------------------------------------------------------
// [SECTION] Construction
//-------------------------------------------------------------------------

// The determiner that opens the group, past the preposition of a
// complement ("dans quelle ville"); null when none.
const ASSOCIATION* OpeningDeterminer(CONCEPT* group)
{
    DYN_ARRAY<CONCEPT*> words;
    GROUP_WALK_MARK visits;
    FlattenGroup(group, nullptr, &words, &visits);
    for (CONCEPT* word : words) {
        const ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
        if (!form)
            continue;
        if (form->Type.Shares(bArticle))
            return form;
        if (!form->Type.Shares(bPrep))
            return nullptr;
    }
    return nullptr;
}

namespace {

// A noun group opened by a question determiner ("quel livre", "quelle
// voiture", "dans quelle ville") asks which one of its class: each thing it
// means becomes a question placeholder of that class, as "qui" and "que"
// mean one.
void AskThroughDeterminer(ELEMENT_INFO* element, CONCEPT* group, MEMORY* memory)
{
    if (!(element->flags & ELEM_QUESTION_WORD) || !element->firstMemberWord || !OpeningDeterminer(group))
        return;
    // A thing a word of the group means is the class asked; any other (the
    // instance the group was given) is asked by its class.
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(group, memory->GetAccessConcept(AX_sentenceElem), &members, &visits);
    if (members.count == 0 || (members.count == 1 && members[0] == group)) {
        members.count = 0;
        GROUP_WALK_MARK again;
        FlattenGroup(group, nullptr, &members, &again);
    }
    for (int32_t i = 0; i < element->meaningCount; ++i) {
        CONCEPT* meaning = element->meanings[i];
        if (!meaning || (meaning->conceptFlags & (kConceptWhWord | kConceptAction)))
            continue;
        bool worded = false;
        for (CONCEPT* member : members) {
            MEANING_PAIR pair;
            worded = worded || (member && FindMeaning(&pair, member, meaning)->entry->relation);
        }
        CONCEPT* cls = worded ? meaning : CONCEPT::GetMainParent(meaning).parent;
        if (CONCEPT* asked = cls ? CreateWhWordConcept(memory, cls, 0x200) : nullptr)
            element->meanings[i] = asked;
    }
}

// One of the word's meanings is a kind of the class.
bool MeansAKindOf(CONCEPT* word, CONCEPT* cls)
{
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    while (NextMeaning(word, &pair, &it)->entry->relation)
        if (CONCEPT* meaning = CONCEPT::Cast(pair.element); meaning && meaning != cls && CONCEPT::IsA(meaning, cls))
            return true;
    return false;
}

// "Combien de pommes", "combien d'enfants": the question word of a number
// before the noun group its "de" opens asks the number of that group. The
// question word is left out and the group marked in *asked, a question word
// itself. The number of groups marked.
int32_t AskNumberOfGroups(MEMORY* memory, WORD_SEQUENCE* words, WORD_MASK* asked)
{
    CONCEPT* number = memory->GetAccessConcept(AX_whNumber);
    int32_t marked = 0;
    for (int32_t i = 0; number && i + 1 < words->Count(); ++i) {
        CONCEPT* word = words->words[i];
        const ASSOCIATION* form = ASSOCIATION::GetInterface(word);
        if (!form || !form->Type.Shares(bAdverb) || !MeansAKindOf(word, number))
            continue;
        ELEMENT_INFO group;
        AnalyseElement(&group, words->words[i + 1], words->masks[i + 1]);
        const ASSOCIATION* opening = group.firstMemberWord ? ASSOCIATION::GetInterface(group.firstMemberWord) : nullptr;
        // A noun of several words the lexicon knows ("pommes de terre") is
        // grouped before its "de", which stands alone in front of it.
        const ASSOCIATION* alone = ASSOCIATION::GetInterface(words->words[i + 1]);
        const bool deAlone = alone && i + 2 < words->Count() &&
                             (std::strcmp(alone->szKey, "de") == 0 || std::strcmp(alone->szKey, "d") == 0);
        if (deAlone) {
            if (!words->masks[i + 2].Shares(bNoun))
                continue;
            words->Remove(i, 2);
            asked->Set(i);
            ++marked;
            continue;
        }
        if (!opening || !(group.flags & (ELEM_HAS_NOUN | ELEM_HAS_PREPOSITION)) ||
            !(std::strcmp(opening->szKey, "de") == 0 || std::strcmp(opening->szKey, "d") == 0))
            continue;
        words->Remove(i, 1);
        asked->Set(i);
        ++marked;
    }
    return marked;
}

// "Quelle pomme Pierre mange-t-il ?": a question on an end of the clause,
// opened by the group or pronoun that asks it, whose subject stands before
// the verb and is taken up by the pronoun after it, says what "Quelle pomme
// mange Pierre ?" says. The subject (with any pronoun of the verb after it)
// is read after the verb, where the question orders look for it. A
// question adverb that asks the goal or the way (pourquoi, comment) leaves
// the words as they are: it is asked about the clause, not one of its ends.
bool PutTakenUpSubjectAfterVerb(MEMORY* memory, WORD_SEQUENCE* words, const WORD_MASK& countAsked)
{
    if (words->Count() < 3)
        return false;
    ELEMENT_INFO asking;
    AnalyseElement(&asking, words->words[0], words->masks[0]);
    const ASSOCIATION* first =
        ASSOCIATION::GetInterface(asking.firstMemberWord ? asking.firstMemberWord : words->words[0]);
    // So does a question word after its preposition ("Avec qui", "\xC0 quelle
    // heure").
    const bool asksAnEnd =
        countAsked.Test(0) ||
        (first && (asking.flags & ELEM_QUESTION_WORD) &&
         (first->Type.Shares(bAdverb) ? !AsksGoalOrWay(memory, asking)
                                      : first->Type.Shares(bPronoun.Or(bPrep)) || OpeningDeterminer(words->words[0])));
    if (!asksAnEnd)
        return false;
    int32_t verb = 1;
    while (verb < words->Count() && !words->masks[verb].Shares(bVerb))
        ++verb;
    int32_t subjectEnd = verb;
    while (subjectEnd > 1) {
        // A group's form is its first word's: "le boulanger" is no pronoun.
        // The ne of a negation stays with the verb as its pronouns do
        // ("Quelle pomme Pierre ne mange-t-il pas ?").
        ELEMENT_INFO element;
        AnalyseElement(&element, words->words[subjectEnd - 1], words->masks[subjectEnd - 1]);
        const ASSOCIATION* before = ASSOCIATION::GetInterface(words->words[subjectEnd - 1]);
        const bool verbPronoun = before && !element.firstMemberWord && before->Type.Shares(bPronoun) &&
                                 before->Type.Shares(bPrevVerb);
        if (!verbPronoun && !(before && !element.firstMemberWord && IsNegationWord(memory, element)))
            break;
        --subjectEnd;
    }
    if (verb >= words->Count() || subjectEnd <= 1)
        return false;
    for (int32_t moved = 1; moved < subjectEnd; ++moved) {
        words->Insert(verb + 1, words->words[1], words->masks[1]);
        words->Remove(1, 1);
    }
    return true;
}

// "Pierre s'est arr\xEAt\xE9": in the compound past of a pronominal verb the
// auxiliary \xEAtre stands between se and the participle, so no known group
// "se arr\xEAter" was found. The verbal group right after se, conjugated
// with \xEAtre, means what se and its participle's verb mean together.
void ReadPronominalCompoundPast(RECOGNIZER* r, int32_t i)
{
    ELEMENT_INFO& element = r->elements[i];
    const ASSOCIATION* pronoun = i > 0 ? r->FormOf(i - 1) : nullptr;
    if (!(element.flags & ELEM_AUXILIARY_B) || !pronoun || !pronoun->Type.Shares(bPronomVerb) ||
        !pronoun->Type.Shares(bPrevVerb))
        return;
    CONCEPT* se = r->words.words[i - 1];
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(r->words.words[i], nullptr, &members, &visits);
    for (int32_t m = 1; m < members.count; ++m) {
        const ASSOCIATION* form = members[m] ? ASSOCIATION::GetInterface(members[m]) : nullptr;
        if (!form || !form->Type.Shares(bVerb))
            continue;
        CONCEPT* meaning = PronominalVerbAction(se, members[m]);
        if (!meaning)
            continue;
        element.meanings[0] = meaning;
        element.meaningCount = 1;
        element.flags |= ELEM_PRONOMINAL;
        return;
    }
}

} // namespace

RECOGNIZER::RECOGNIZER(CONCEPT* speakerConcept, CONCEPT* listenerConcept, const char* text,
                       RELATION* contextUtterance, CONCEPT* groupConcept)
    : memory(speakerConcept ? INTERFACEABLE::GetMemory(speakerConcept) : nullptr),
      speaker(speakerConcept),
      listener(listenerConcept),
      group(groupConcept)
{
    if (!memory)
        return;
    context = GetContext(memory);
    conceptMark = NextConceptId(speaker);
    if (text) {
        const QUESTION_FORM form = ReadQuestionForm(text);
        asked = form.asked;
        // Each word is analysed once, the one spoken to found among the
        // analysed words: it is no word of the order's relation.
        FRAME_ARRAY<WORD_ANALYSIS_t> analysed;
        WORD_LIST* list = ThreadWordList();
        NormaliseAndSplit(form.words.c_str(), list);
        AnalyseWordList(memory, list, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm);
        // The words a comma follows, for the lists the grouping joins; and
        // their forms, for the clauses a comma ends: a conjugated verb
        // stands in the sentence by its infinitive's form, whose text is
        // none the sentence wrote.
        std::vector<std::string> beforeCommas;
        std::vector<const ASSOCIATION*> formsBeforeCommas;
        const char* typed = form.words.c_str();
        for (const char* comma = std::strchr(typed, ','); comma; comma = std::strchr(comma + 1, ',')) {
            const int32_t n = TypedWordsBefore(typed, static_cast<size_t>(comma - typed));
            if (n > 0 && n <= list->words.count)
                beforeCommas.push_back(list->words[n - 1]);
            if (n > 0 && n <= analysed.Count())
                formsBeforeCommas.insert(formsBeforeCommas.end(), {analysed[n - 1].pForm, analysed[n - 1].pVerbForm});
        }
        std::vector<std::string> commasKept = beforeCommas;
        if (!asked) {
            const ADDRESSED_NAME addressed = FindAddressedName(memory, form.words.c_str(), analysed);
            if (addressed.count > 0)
                analysed.array.RemoveOrdered(addressed.first, addressed.count);
            ReadOrderedReflexivePronounAsSe(memory, &analysed, WORD_ANALYSIS_t::kNoConjugatedForm);
        }
        DropComparison(&analysed);
        {
            WORDS_BEFORE_COMMAS commas(std::move(beforeCommas));
            ReadWordsBesideTheirNeighbours(memory, &analysed, &words, WORD_ANALYSIS_t::kNoConjugatedForm);
        }
        DropRestriction(&words);
        AskNumberOfGroups(memory, &words, &countAsked);
        subjectMovedAfterVerb = (form.subjectTakenUp || form.askedAfterQuestionWord || form.subjectBeforeVerb) &&
                                PutTakenUpSubjectAfterVerb(memory, &words, countAsked);
        int32_t mainEnd = 0;
        if (MoveRelativeClauses(&words, &mainEnd) > 0)
            clauseBreak = mainEnd;
        // A comma ends a clause only after its verb and before another
        // subject and its own conjugated verb: other words (a list of
        // subjects, a time set apart) are not looked at, a group's last word
        // being costly to find.
        int32_t from = 0;
        while (!commasKept.empty() && from < words.Count() && !IsConjugatedVerb(from))
            ++from;
        int32_t lastVerb = words.Count() - 1;
        while (lastVerb > from && !IsConjugatedVerb(lastVerb))
            --lastVerb;
        if (from < words.Count()) {
            WORDS_BEFORE_COMMAS commas(std::move(commasKept));
            for (int32_t i = from; i + 2 <= lastVerb && i < 128; ++i) {
                if (IsConjugatedVerb(i + 1))
                    continue;
                const ASSOCIATION* last = LastWordForm(words.words[i]);
                if (last && (WrittenBeforeComma(last->szText) ||
                             std::find(formsBeforeCommas.begin(), formsBeforeCommas.end(), last) !=
                                 formsBeforeCommas.end()))
                    commaAfter.Set(i);
            }
        }
    }
    if (words.Count() > kWordsMax) {
        LogPrintf("TAL: sentence cut to its first %d words\n", kWordsMax);
        words.Remove(kWordsMax, words.Count() - kWordsMax);
    }
    if (contextUtterance) {
        CONCEPT* sentence = CONCEPT::Cast(contextUtterance->data.P);
        CONCEPT* meaning = sentence ? GetBestMeaning(sentence) : nullptr;
        if (RELATION* relation = RELATION::GetInterface(meaning)) {
            previous.createdRelation = relation;
            previous.pattern.relation = relation->data;
            previous.group = sentence;
        }
    }
    context->Clear();
    current.group = group;
    LogPrintf("Processing sentence = %s\n", text ? text : "");
    relationMark = RelationMark(memory);
    for (int32_t i = 0; i < words.Count(); ++i) {
        ELEMENT_INFO* element = elements.Push();
        *element = ELEMENT_INFO{};
        AnalyseElement(element, words.words[i], words.masks[i]);
        AskThroughDeterminer(element, words.words[i], memory);
        ReadPronominalCompoundPast(this, i);
        if (countAsked.Test(i))
            element->flags |= ELEM_QUESTION_WORD;
        if (element->flags & ELEM_QUESTION_WORD)
            questionWords.Set(i);
    }
    DropSubordinatingQuestionWord();
}

// A statement that opens with a question word that is also a conjunction,
// whose clause ends at a comma before a clause of its own subject and
// conjugated verb ("Quand Marie arrive, Pierre part"), asks nothing: the
// word opens a subordinate clause. Both clauses are read; the word, which
// ties their times and which no relation can hold, is left out.
void RECOGNIZER::DropSubordinatingQuestionWord()
{
    const ASSOCIATION* opener = FormOf(0);
    if (asked || !questionWords.Test(0) || !opener || !opener->Type.Shares(bConjunction))
        return;
    int32_t firstVerb = 1;
    while (firstVerb < WordCount() && !IsConjugatedVerb(firstVerb))
        ++firstVerb;
    for (int32_t c = firstVerb; c + 1 < WordCount(); ++c) {
        if (!commaAfter.Test(c))
            continue;
        const int32_t mainVerb = NextVerb(c + 1);
        if (mainVerb > c + 1 && IsConjugatedVerb(mainVerb))
            Consume(1);
        return;
    }
}

int32_t RECOGNIZER::NextVerb(int32_t from) const
{
    for (int32_t k = from < 0 ? 0 : from; k < WordCount(); ++k) {
        if (!(const_cast<RECOGNIZER*>(this)->elements[k].flags & ELEM_ALL_ACTIONS))
            continue;
        const ASSOCIATION* verb = FormOf(k);
        if (!verb || verb->Type.Shares(bVerb))
            return k;
    }
    return -1;
}

bool RECOGNIZER::IsConjugatedVerb(int32_t k) const
{
    constexpr WORD_FLAGS_t kFinite = TENSE_MASK.Without(bInfinitive.Or(bPastPart).Or(bPresentPart));
    return k >= 0 && k < WordCount() && const_cast<RECOGNIZER*>(this)->words.masks[k].Shares(kFinite);
}

RECOGNIZER::RECOGNIZER(const RECOGNIZER& other, CLONE_TAG)
    : memory(other.memory),
      context(other.context),
      speaker(other.speaker),
      listener(other.listener),
      group(other.group),
      questionWords(other.questionWords),
      countAsked(other.countAsked),
      conceptMark(other.conceptMark),
      asked(other.asked),
      subjectMovedAfterVerb(other.subjectMovedAfterVerb),
      clauseBreak(other.clauseBreak),
      commaAfter(other.commaAfter)
{
    previous.group = group;
    relationMark = RelationMark(memory);
    for (int32_t i = 0; i < other.words.Count(); ++i)
        words.Push(const_cast<RECOGNIZER&>(other).words.words[i], const_cast<RECOGNIZER&>(other).words.masks[i]);
    for (int32_t i = 0; i < other.words.Count(); ++i)
        *elements.Push() = const_cast<RECOGNIZER&>(other).elements[i];
}

ASSOCIATION* RECOGNIZER::FormOf(int32_t i) const
{
    if (i < 0 || i >= WordCount())
        return nullptr;
    const ELEMENT_INFO& element = const_cast<RECOGNIZER*>(this)->elements[i];
    CONCEPT* word = element.firstMemberWord ? element.firstMemberWord : const_cast<RECOGNIZER*>(this)->words.words[i];
    return ASSOCIATION::GetInterface(word);
}

void RECOGNIZER::Consume(int32_t n)
{
    if (n <= 0)
        return;
    n = std::min(n, WordCount());
    if (clauseBreak >= 0)
        clauseBreak = clauseBreak > n ? clauseBreak - n : -1;
    words.Remove(0, n);
    elements.array.RemoveOrdered(0, n);
    // The question-word bits follow their words.
    for (WORD_MASK* mask : {&questionWords, &countAsked, &commaAfter}) {
        WORD_MASK shifted;
        for (int32_t i = n; i < 128; ++i)
            if (mask->Test(i))
                shifted.Set(i - n);
        *mask = shifted;
    }
}

//-------------------------------------------------------------------------
// [SECTION] Candidate helpers
//-------------------------------------------------------------------------

void CANDIDATE::ToReading(READING* reading) const
{
    reading->model = model;
    reading->source = source;
    reading->pattern = pattern;
    reading->score = score;
    reading->flags = (reading->flags & ~(kReadingChainedVerbs | kReadingQuestionLink)) |
                     (static_cast<uint32_t>(CountChainedVerbs()) & kReadingChainedVerbs);
    if (linkWord >= 0 && (recognizer->elements[linkWord].flags & ELEM_QUESTION_WORD))
        reading->flags |= kReadingQuestionLink;
    reading->linkWord = linkWord >= 0 ? recognizer->words.words[linkWord] : nullptr;
}

int32_t CANDIDATE::CountChainedVerbs() const
{
    if ((flags & kCandidateSwapped) || linkWord < 0)
        return 0;
    CONCEPT* word = recognizer->words.words[linkWord];
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    if (!IsGroupWord(word, wordGroup))
        return 0;
    CONCEPT* wordRole = CONCEPT::GetSubElement(memory->GetAccessConcept(AX_meanAction), 0, 0);
    int32_t count = 0;
    RELATION_PAIR pair;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    while (NextGroupElement(word, &pair, wordRole, &it, 0)->element) {
        CONCEPT* element = CONCEPT::Cast(pair.element);
        ASSOCIATION* form = ASSOCIATION::GetInterface(element);
        if ((form && form->Type.Shares(bVerb)) || IsGroupWord(element, wordGroup))
            ++count;
    }
    return count >= 2 ? count - 1 : 0;
}

namespace {

bool GroupMeans(CONCEPT* group, CONCEPT* cls, MEMORY* memory)
{
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(group, memory->GetAccessConcept(AX_sentenceElem), &members, &visits);
    for (CONCEPT* member : members) {
        RITER it(member, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        MEANING_PAIR pair;
        while (member && NextMeaning(member, &pair, &it)->entry->relation)
            if (CONCEPT* meaning = CONCEPT::Cast(pair.element); meaning && CONCEPT::IsA(meaning, cls))
                return true;
    }
    return false;
}

// The concept is an end of the relation that defines its link: a role of
// an action (sellActor of <sellActor, sellAction, sellTarget>).
bool IsActionRole(CONCEPT* node)
{
    for (COMPLETE_RELATION* entry : node->relationEnds) {
        if (!entry)
            break;
        RELATION* relation = entry->relation;
        CONCEPT* link = relation ? CONCEPT::Cast(relation->data.L) : nullptr;
        if (link && entry->EndIndex() != 1 && RELATION::GetInterface(link) == relation)
            return true;
    }
    return false;
}

// The concept is a kind of the class through classes of its own, not
// only through the roles it filled: each end of a relation is made a kind
// of its action's role, so a shop that sold something is a kind of
// sellActor, and through it of person, for what it did, not for what it
// is. Only ancestors that are kinds of the class are walked.
bool IsAByOwnKind(CONCEPT* node, CONCEPT* cls)
{
    if (!node || !cls || !CONCEPT::IsA(node, cls))
        return false;
    if (node == cls)
        return true;
    // No real taxonomy holds this many kinds of the class above one
    // concept: a loaded graph that does is walked no further.
    constexpr size_t kWalkMax = 64;
    std::vector<CONCEPT*> walked{node};
    for (size_t k = 0; k < walked.size() && walked.size() < kWalkMax; ++k) {
        int32_t next = 0;
        for (CONCEPT* parent = CONCEPT::NextPlainParentConcept(walked[k], &next); parent;
             parent = CONCEPT::NextPlainParentConcept(walked[k], &next)) {
            if (parent == cls)
                return true;
            if (std::find(walked.begin(), walked.end(), parent) != walked.end() || !CONCEPT::IsA(parent, cls) ||
                IsActionRole(parent))
                continue;
            walked.push_back(parent);
        }
    }
    return false;
}

} // namespace

bool CANDIDATE::DetectNegation()
{
    CONCEPT* negative = memory->GetAccessConcept(AX_negativeAction);
    CONCEPT* wordGroup = memory->GetAccessConcept(AX_wordGroup);
    if (!negative)
        return false;
    CONCEPT* word = linkWord >= 0 ? recognizer->words.words[linkWord] : nullptr;
    const bool linkIsGroup = IsGroupWord(word, wordGroup);
    if (linkIsGroup && GroupMeans(word, negative, memory))
        return true;
    int32_t limit = lastWord;
    if (lastWord == linkWord && !linkIsGroup)
        limit = lastWord + 2;
    limit = std::min(limit, recognizer->WordCount());
    const int8_t savedCurrent = currentWord;
    const int8_t savedLink = linkWord;
    // The search is tied to no slot: its distance factor and question rules stay off.
    const ORDER_RECORD* savedOrder = order;
    order = nullptr;
    float score = 0.0f;
    CONCEPT* found = FindSlotWord(this, negative, -1, &score, limit, clauseStart < 0 ? 0 : clauseStart);
    order = savedOrder;
    linkWord = savedLink;
    const int32_t at = currentWord;
    currentWord = savedCurrent;
    if (!found)
        return false;
    if (firstWord == -1 || firstWord > at) {
        firstWord = static_cast<int8_t>(at);
        firstConcept = negative;
    }
    if (at > lastWord)
        lastWord = static_cast<int8_t>(at);
    return true;
}

CONCEPT* CANDIDATE::FindTimeConcept()
{
    CONCEPT* dayClass = memory->GetAccessConcept(AX_day);
    CONCEPT* timeClass = memory->GetAccessConcept(AX_time);
    const int8_t savedCurrent = currentWord;
    const ORDER_RECORD* savedOrder = order;
    order = nullptr;
    const int32_t from = clauseStart < 0 ? 0 : clauseStart;
    CONCEPT* day = dayClass ? FindSlotWord(this, dayClass, -1, nullptr, -1, from) : nullptr;
    CONCEPT* time = timeClass ? FindSlotWord(this, timeClass, -1, nullptr, -1, from) : nullptr;
    order = savedOrder;
    currentWord = savedCurrent;
    if (!time || time == day)
        return day;
    // "quand" asks the time: its placeholder is made with the reading's.
    if (time->conceptFlags & kConceptWhWord)
        return time;
    if (!day)
        day = memory->GetTodayConcept();
    if (!day)
        return time;
    RELATION_PAIR pair;
    CONCEPT* timePos = memory->GetAccessConcept(AX_timePosAction);
    const bool related = (timePos && SearchRelationPattern(time, &pair, timePos, day, nullptr, nullptr, 0)->entry->relation) ||
                         (timePos && SearchRelationPattern(day, &pair, timePos, time, nullptr, nullptr, 0)->entry->relation);
    if (related)
        return time;
    CONCEPT* moment = memory->CreateConcept(time, nullptr, 0x200, 1.0f);
    if (!moment)
        return time;
    CONCEPT::AddTimePos(moment, day, 1.0f);
    return moment;
}

void CANDIDATE::FindIndirectObject()
{
    if (!model || model->HasLocutionary() || linkWord < 0 || pattern.relation.P || !pattern.relation.L)
        return;
    CONCEPT* place = memory->FindConceptByName("Place");
    CONCEPT* person = memory->GetAccessConcept(AX_person);
    CONCEPT* day = memory->GetAccessConcept(AX_day);
    CONCEPT* time = memory->GetAccessConcept(AX_time);
    const int32_t limit = clauseLimit < 0 ? recognizer->WordCount() : clauseLimit;
    // The pronoun before the verb ("Pierre me donne un livre").
    if (const int32_t w = linkWord - 1; w >= 0 && !usedWords.Test(w) && recognizer->elements[w].meaningCount > 0 &&
                                        StressedPronounToWhom(this, w)) {
        pattern.SetSlot(3, recognizer->elements[w].meanings[0]);
        RecordSlot(this, 3, w, 0.0f);
        return;
    }
    // The one it goes to is said after the verb, or asked before it: a
    // question opens with the group it asks ("\xC0 qui parles-tu ?").
    const int32_t from = clauseStart < 0 ? 0 : clauseStart;
    for (int32_t w = from; w < limit; ++w) {
        if (w <= linkWord && (w == linkWord || !(recognizer->elements[w].flags & ELEM_QUESTION_WORD)))
            continue;
        const ELEMENT_INFO& element = recognizer->elements[w];
        const ASSOCIATION* form = recognizer->FormOf(w);
        if (w > linkWord && !usedWords.Test(w) && element.meaningCount > 0 && StressedPronounToWhom(this, w)) {
            pattern.SetSlot(3, element.meanings[0]);
            RecordSlot(this, 3, w, 0.0f);
            return;
        }
        if (usedWords.Test(w) || !(element.flags & ELEM_HAS_PREPOSITION) || !form)
            continue;
        const bool toWhom =
            std::strcmp(form->szKey, "a") == 0 || std::strcmp(form->szKey, "au") == 0 || std::strcmp(form->szKey, "aux") == 0;
        if (!toWhom)
            continue;
        for (int32_t i = 0; i < element.meaningCount; ++i) {
            CONCEPT* meaning = element.meanings[i];
            // A person the memory also holds as a place (Marie, the target
            // of "Pierre va chez Marie") is still one an action goes to; a
            // place that is a person only by a role it filled (a shop that
            // sells) stays a place.
            const bool placeOnly = place && CONCEPT::IsA(meaning, place) && !IsAByOwnKind(meaning, person);
            if ((meaning->conceptFlags & kConceptAction) || placeOnly ||
                (day && CONCEPT::IsA(meaning, day)) || (time && CONCEPT::IsA(meaning, time)))
                continue;
            // A verb that takes its target after "\xE0" ("touche au
            // g\xE2teau") has it there when no word before said it.
            const int32_t end = slotWords[2] < 0 && TakesTargetAfter(CONCEPT::Cast(pattern.relation.L), "a") ? 2 : 3;
            pattern.SetSlot(end, meaning);
            RecordSlot(this, end, w, 0.0f);
            return;
        }
    }
}

CONCEPT* CANDIDATE::FindPlace(CONCEPT** link)
{
    *link = nullptr;
    if (!model || model->HasLocutionary() || linkWord < 0)
        return nullptr;
    CONCEPT* position = memory->GetAccessConcept(AX_geoPosAction);
    // A position of another kind ("entre", "devant") says where too; the
    // memory holds it as its own link.
    CONCEPT* otherPosition = memory->GetAccessConcept(AX_positionAction);
    if (!position)
        return nullptr;
    const int32_t from = clauseStart < 0 ? 0 : clauseStart;
    const int32_t limit = clauseLimit < 0 ? recognizer->WordCount() : clauseLimit;
    for (int32_t w = from; w < limit; ++w) {
        const ELEMENT_INFO& element = recognizer->elements[w];
        if (usedWords.Test(w))
            continue;
        if (IsPlacePronoun(recognizer->FormOf(w))) {
            // y says where: the place the sentence before named.
            CONCEPT* taken = PlaceTakenUp(memory, recognizer->previous);
            if (!taken)
                continue;
            *link = position;
            RecordSlot(this, 4, w, 0.0f);
            return taken;
        }
        // "o\xF9" left to no end asks where the action happens.
        if (!element.firstMemberWord && (element.flags & ELEM_QUESTION_WORD)) {
            CONCEPT* place = memory->FindConceptByName("Place");
            for (int32_t i = 0; place && i < element.meaningCount; ++i) {
                CONCEPT* meaning = element.meanings[i];
                if (!meaning || !(meaning->conceptFlags & kConceptWhWord) || !CONCEPT::IsA(meaning, place))
                    continue;
                *link = position;
                RecordSlot(this, 4, w, 0.0f);
                return meaning;
            }
        }
        if (!element.firstMemberWord)
            continue;
        CONCEPT* preposition = nullptr;
        RITER it(element.firstMemberWord, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        MEANING_PAIR pair;
        while (!preposition && NextMeaning(element.firstMemberWord, &pair, &it)->entry->relation) {
            CONCEPT* meaning = CONCEPT::Cast(pair.element);
            if (meaning && (CONCEPT::IsA(meaning, position) || (otherPosition && CONCEPT::IsA(meaning, otherPosition))))
                preposition = meaning;
        }
        if (!preposition)
            continue;
        // "\xE0 midi" says when, not where: the step's time search takes it.
        CONCEPT* day = memory->GetAccessConcept(AX_day);
        CONCEPT* time = memory->GetAccessConcept(AX_time);
        for (int32_t i = 0; i < element.meaningCount; ++i) {
            CONCEPT* meaning = element.meanings[i];
            if ((meaning->conceptFlags & (kConceptAction | kConceptWhWord)) || (day && CONCEPT::IsA(meaning, day)) ||
                (time && CONCEPT::IsA(meaning, time)))
                continue;
            *link = preposition;
            RecordSlot(this, 4, w, 0.0f);
            placeWord = static_cast<int8_t>(w);
            return meaning;
        }
    }
    return nullptr;
}

CONCEPT* CANDIDATE::FindLinkingWord() const
{
    if (firstWord <= 0 || firstWord >= lastWord || usedWords.Test(0))
        return nullptr;
    CONCEPT* linkAction = memory->GetAccessConcept(AX_linkAction);
    CONCEPT* precond = memory->GetAccessConcept(AX_precondAction);
    const ELEMENT_INFO& first = recognizer->elements[0];
    for (int32_t i = 0; linkAction && i < first.meaningCount; ++i) {
        CONCEPT* meaning = first.meanings[i];
        if (CONCEPT::IsA(meaning, linkAction) && !(precond && CONCEPT::IsA(meaning, precond)))
            return meaning;
    }
    return nullptr;
}

int32_t CANDIDATE::LastAnchorWord() const
{
    struct SLOT_AT {
        int32_t position;
        int32_t slot;
    } slotsAt[4];
    for (int32_t i = 0; i < 4; ++i)
        slotsAt[i] = {slotWords[i], i};
    std::stable_sort(slotsAt, slotsAt + 4, [](const SLOT_AT& a, const SLOT_AT& b) { return a.position > b.position; });
    const RELATION_DATA_t& ends =
        model && model->HasLocutionary() ? static_cast<const PATTERN*>(source)->relation : pattern.relation;
    for (const SLOT_AT& at : slotsAt) {
        if (at.position == -1)
            return lastWord;
        if (at.position == linkWord)
            return at.position;
        INTERFACEABLE* end = ends.End(at.slot);
        if (!end || (ConceptFlagsOf(end) & kConceptAction))
            continue;
        return at.position;
    }
    return lastWord;
}

//-------------------------------------------------------------------------
// [SECTION] Step
//-------------------------------------------------------------------------

void RECOGNIZER::TryAllModels(CANDIDATE* best)
{
    TYPE_TABLE* table = memory->GetTableFor(g_TalModelType);
    for (int32_t i = 0; table && i < table->elements.count; ++i) {
        MODEL* model = static_cast<MODEL*>(table->elements[i]);
        CANDIDATE candidate;
        candidate.Init(model, this);
        if (MatchModel(&candidate, model))
            SelectBestCandidate(&candidate, best);
    }
}

namespace {

constexpr uint32_t kNewInstance = 0x200; // creation flag of an instance

// A question word's meaning read in a slot becomes a fresh placeholder
// under the meaning's main parent: answering it later strips the
// placeholder, never the vocabulary's own question concept.
void MakeQuestionPlaceholders(RECOGNIZER* r, READING* reading, uint32_t ownMeanings)
{
    for (int32_t slot : {0, 2, 3}) {
        CONCEPT* end = CONCEPT::Cast(reading->pattern.relation.End(slot));
        if (!end || !(end->conceptFlags & kConceptWhWord) || !((ownMeanings >> slot) & 1))
            continue;
        CONCEPT* parent = CONCEPT::GetMainParent(end).parent;
        if (CONCEPT* placeholder = CreateWhWordConcept(r->memory, parent ? parent : end, kNewInstance))
            reading->pattern.SetSlot(slot, placeholder);
    }
    if (reading->place && (reading->place->conceptFlags & kConceptWhWord)) {
        CONCEPT* parent = CONCEPT::GetMainParent(reading->place).parent;
        if (CONCEPT* placeholder = CreateWhWordConcept(r->memory, parent ? parent : reading->place, kNewInstance))
            reading->place = placeholder;
    }
    CONCEPT* time = reading->pattern.complement;
    if (time && (time->conceptFlags & kConceptWhWord)) {
        CONCEPT* parent = CONCEPT::GetMainParent(time).parent;
        if (CONCEPT* placeholder = CreateWhWordConcept(r->memory, parent ? parent : time, kNewInstance))
            reading->pattern.complement = placeholder;
    }
}

// The slots filled from a coordination of nouns ("le chat et le chien"): a
// group of the kind the coordinations are made of, whose meaning read there
// is no action.
uint32_t CoordinatedSlots(RECOGNIZER* r, const CANDIDATE& best)
{
    CONCEPT* coordinations = r->memory->GetAccessConcept(AX_verbalGroupGR);
    uint32_t kept = 0;
    for (int32_t slot : {0, 2, 3}) {
        const int32_t w = best.slotWords[slot];
        INTERFACEABLE* end = best.pattern.relation.End(slot);
        if (!coordinations || w < 0 || w >= r->WordCount() || !end || (ConceptFlagsOf(end) & kConceptAction))
            continue;
        if (CONCEPT::IsA(r->words.words[w], coordinations))
            kept |= 1u << slot;
    }
    return kept;
}

// A negative pronoun ("personne") stands for a new member of the class it
// means: the negated relation is about someone, not about every member of
// the class (a negated relation on the class would make each of them known
// not to do the action, and no later sentence could have one do it), nor
// about an earlier one. The slots it fills, which no earlier member may
// take.
uint32_t StandInForNegativePronouns(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    uint32_t kept = 0;
    for (int32_t slot : {0, 2, 3}) {
        const int32_t w = best.slotWords[slot];
        CONCEPT* cls = CONCEPT::Cast(reading->pattern.Slot(slot));
        if (w < 0 || w >= r->WordCount() || !cls || !r->words.masks[w].Shares(bNegativePronoun))
            continue;
        if (CONCEPT* someone = r->memory->CreateConcept(cls, nullptr, kNewInstance, 1.0f)) {
            reading->pattern.SetSlot(slot, someone);
            kept |= 1u << slot;
        }
    }
    return kept;
}

// A pronominal verb ("Pierre se lave"): the reflexive pronoun se, among the
// pronouns right before the verb, stands for the subject as the verb's
// object. The object is the subject when no other word gave it and the
// verb's object is no action (what "s'arr\xEAter" stops is the movement,
// said by nothing but the pronoun).
void GiveSubjectAsReflexiveObject(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    bool reflexive = false;
    for (int32_t w = best.linkWord - 1; w >= 0 && w >= best.clauseStart && !reflexive; --w) {
        const ASSOCIATION* form = r->FormOf(w);
        if (!form || !form->Type.Shares(bPronoun) || !form->Type.Shares(bPrevVerb))
            break;
        reflexive = form->Type.Shares(bPronomVerb);
        if (reflexive && best.slotWords[2] >= 0 && best.slotWords[2] != w)
            return;
    }
    INTERFACEABLE* subject = reading->pattern.Slot(0);
    INTERFACEABLE* object = reading->pattern.Slot(2);
    if (!reflexive || !subject || (object && (ConceptFlagsOf(object) & kConceptAction)))
        return;
    // When se and the verb mean the action together ("se lever"), se is
    // part of the verb, not its object: "Marie s'est lev\xE9e" as "Marie
    // se l\xE8ve", whose group holds se.
    if (best.linkWord >= 0 && (r->elements[best.linkWord].flags & ELEM_PRONOMINAL))
        return;
    reading->pattern.SetSlot(2, subject);
}

// The question adverb of the link word's clause that no end took and whose
// meaning is a kind of the question kind ("pourquoi": whGoal, "comment":
// whWay); null when none. It opens the question, or in a question closes
// it, as it is said aloud ("tu pars pourquoi ?"); after the verb of a
// statement it opens a clause left out ("je ne sais pas pourquoi").
CONCEPT* AskingAdverb(RECOGNIZER* r, const CANDIDATE& best, CONCEPT* kind)
{
    const int32_t limit = !r->asked ? best.linkWord : best.clauseLimit < 0 ? r->WordCount() : best.clauseLimit;
    for (int32_t w = best.clauseStart < 0 ? 0 : best.clauseStart; kind && w < limit; ++w) {
        const ELEMENT_INFO& element = r->elements[w];
        if (w == best.linkWord || best.usedWords.Test(w) || !(element.flags & ELEM_QUESTION_WORD))
            continue;
        for (int32_t i = 0; i < element.meaningCount; ++i)
            if (element.meanings[i] != kind && CONCEPT::IsA(element.meanings[i], kind))
                return element.meanings[i];
    }
    return nullptr;
}

// "Pourquoi ... ?" asks the goal of the relation: a new placeholder of the
// goal's class. "Comment ... ?" asks the way of the action: the link
// becomes a new placeholder under the action ("comment va-t-il" asks which
// way of going).
void AskGoalOrWay(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    if (CONCEPT* why = AskingAdverb(r, best, r->memory->GetAccessConcept(AX_whGoal))) {
        CONCEPT* goal = CONCEPT::GetMainParent(why).parent;
        reading->askedGoal = CreateWhWordConcept(r->memory, goal ? goal : why, kNewInstance);
    }
    CONCEPT* action = CONCEPT::Cast(reading->pattern.relation.L);
    if (action && (action->conceptFlags & kConceptAction) && !(action->conceptFlags & kConceptWhWord) &&
        AskingAdverb(r, best, r->memory->GetGrammarConcept(GX_whWay))) {
        if (CONCEPT* way = CreateWhWordConcept(r->memory, action, kNewInstance))
            reading->pattern.relation.L = way;
    }
}

// The gender the form says alone, empty when it says both or none.
WORD_FLAGS_t SingleGender(const ASSOCIATION* form)
{
    const WORD_FLAGS_t gender = bGenderM.Or(bGenderF);
    const WORD_FLAGS_t own = form ? form->Type.And(gender) : WORD_FLAGS_t{};
    return own.HasAll(gender) ? WORD_FLAGS_t{} : own;
}

// The flags a subject says its gender and number by: its number as its
// words say it; its gender as its first word says it alone (the article of
// "le gar\xE7on", a name). Its last word (the noun after "mon") is looked
// at only when a pronoun takes the subject up, a group's words being
// costly to walk.
WORD_FLAGS_t SubjectFlags(RECOGNIZER* r, int32_t w)
{
    const ASSOCIATION* first = r->FormOf(w);
    if (!first)
        return WORD_FLAGS_t{};
    return r->words.masks[w].And(bQtyOne.Or(bQtyMul)).Or(SingleGender(first));
}

// A third-person subject pronoun of a clause joined to the one before by a
// conjunction ("Paul boit du caf\xE9 mais il ne mange pas") takes up that
// clause's subject when it agrees with it in gender and number; without a
// word of that clause to agree with, it is read as before.
void TakeUpJoinedClauseSubject(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    const int32_t w = best.slotWords[0];
    const ASSOCIATION* pronoun = r->FormOf(w);
    INTERFACEABLE* antecedent = r->previous.pattern.relation.S;
    WORD_FLAGS_t said = r->previous.subjectFlags;
    if (!reading->linkingWord || !pronoun || !antecedent || !r->previous.createdRelation ||
        !pronoun->Type.Shares(bPronoun) || !pronoun->Type.Shares(bPers3.Or(bPers3P)) ||
        pronoun->Type.Shares(bPrevVerb))
        return;
    if (!said.Shares(bGenderM.Or(bGenderF)) && r->previous.subjectWord)
        said = said.Or(SingleGender(LastWordForm(r->previous.subjectWord)));
    // The number must be said alike, and the gender too; a plural subject
    // whose words say no gender ("les enfants") agrees with both.
    const WORD_FLAGS_t number = bQtyOne.Or(bQtyMul);
    const WORD_FLAGS_t gender = bGenderM.Or(bGenderF);
    const WORD_FLAGS_t ownNumber = pronoun->Type.And(number);
    if (ownNumber.IsEmpty() || !said.And(number).Without(ownNumber).IsEmpty() || !said.Shares(ownNumber))
        return;
    const bool genderSaid = said.Shares(gender);
    if (genderSaid ? !said.Shares(pronoun->Type.And(gender)) : !ownNumber.Shares(bQtyMul))
        return;
    reading->pattern.SetSlot(0, antecedent);
}

// "Combien de pommes ... ?" asks the number of the group's things: the end
// is some of them (a new one under a concept the sentence did not make),
// and its number a new placeholder under numberResult, <end,
// attributeAction, number> made with the reading.
void AskCountOfEnd(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    CONCEPT* number = r->memory->GetAccessConcept(AX_numberResult);
    for (int32_t slot : {0, 2, 3}) {
        const int32_t w = best.slotWords[slot];
        CONCEPT* end = CONCEPT::Cast(reading->pattern.Slot(slot));
        if (!number || w < 0 || !r->countAsked.Test(w) || !end || (end->conceptFlags & kConceptAction))
            continue;
        CONCEPT* some = end->id >= r->conceptMark ? end : r->memory->CreateConcept(end, nullptr, kNewInstance, 1.0f);
        CONCEPT* asked = some ? CreateWhWordConcept(r->memory, number, kNewInstance) : nullptr;
        if (!asked)
            continue;
        reading->pattern.SetSlot(slot, some);
        reading->countedEnd = some;
        reading->askedCount = asked;
        return;
    }
}

// The number the words from w on say, one after another and unused by the
// candidate ("vingt et un", which the grouping may have made one element);
// -1 when the first word is no number word.
double NumberSaidFrom(RECOGNIZER* r, const CANDIDATE& best, int32_t w)
{
    DYN_ARRAY<CONCEPT*> words;
    for (int32_t k = w; k < r->WordCount() && !best.usedWords.Test(k); ++k) {
        GROUP_WALK_MARK visits;
        FlattenGroup(r->words.words[k], nullptr, &words, &visits);
    }
    auto form = [&](int32_t k) { return k < words.count && words[k] ? ASSOCIATION::GetInterface(words[k]) : nullptr; };
    SAID_NUMBER said;
    for (int32_t k = 0; k < words.count; ++k) {
        if (k > 0) {
            const double unit = UnitJoinedByEt(form(k - 1), form(k), form(k + 1));
            if (unit >= 0.0) {
                said.Add(unit);
                ++k;
                continue;
            }
        }
        const double word = NumberWordValue(form(k));
        if (word < 0.0)
            break;
        said.Add(word);
    }
    return said.Value();
}

// "Paul en mange trois", "Tu en prends combien ?": the number said right
// after the verb whose object en takes up is the number of what en stands
// for. The end is some of it (a new one), its number that number's
// concept, or a new placeholder under numberResult when combien asks it:
// <end, attributeAction, number> made with the reading, as for "combien
// de".
void CountTakenUpEnd(RECOGNIZER* r, READING* reading, const CANDIDATE& best)
{
    CONCEPT* number = r->memory->GetAccessConcept(AX_numberResult);
    const int32_t pronoun = best.slotWords[2];
    const int32_t w = best.linkWord + 1;
    CONCEPT* end = CONCEPT::Cast(reading->pattern.Slot(2));
    if (reading->countedEnd || !number || pronoun < 0 || pronoun >= best.linkWord ||
        !IsThingPronoun(r->FormOf(pronoun)) || w >= r->WordCount() || best.usedWords.Test(w) || !end ||
        (end->conceptFlags & kConceptAction))
        return;
    const ELEMENT_INFO& element = r->elements[w];
    CONCEPT* count = nullptr;
    if (element.flags & ELEM_QUESTION_WORD) {
        for (int32_t i = 0; i < element.meaningCount && !count; ++i)
            if (CONCEPT::IsA(element.meanings[i], number))
                count = CreateWhWordConcept(r->memory, number, kNewInstance);
    } else if (const double said = NumberSaidFrom(r, best, w); said >= 0.0) {
        count = r->memory->GetNumberConcept(static_cast<float>(said));
    }
    CONCEPT* some = count ? r->memory->CreateConcept(end, nullptr, kNewInstance, 1.0f) : nullptr;
    if (!some)
        return;
    reading->pattern.SetSlot(2, some);
    reading->countedEnd = some;
    reading->askedCount = count;
}

// The adverb that closes a negation after its verb (ne ... pas).
bool ClosesNegation(CONCEPT* word)
{
    const ASSOCIATION* form = word ? ASSOCIATION::GetInterface(word) : nullptr;
    if (!form)
        return false;
    for (const char* key : {"pas", "plus", "jamais", "point"})
        if (std::strcmp(form->szKey, key) == 0)
            return true;
    return false;
}

// The first of subject, link, target, fourth end and complement that holds
// a question word; -1 none.
int32_t QuestionSlotOf(const READING& reading)
{
    for (int32_t slot = 0; slot < 5; ++slot)
        if (ConceptFlagsOf(reading.pattern.Slot(slot)) & kConceptWhWord)
            return slot;
    return -1;
}

} // namespace

bool RECOGNIZER::Step()
{
    if (!memory || WordCount() == 0)
        return false;
    const int64_t start = NowMicroseconds();
    STEP_TRACE* step = context->PushStep();
    step->start = start;
    for (int32_t i = 0; i < WordCount(); ++i) {
        *step->words.Push() = words.words[i];
        *step->masks.Push() = words.masks[i];
    }
    phase = 0;
    CANDIDATE best;
    best.Init(nullptr, this);
    TryAllModels(&best);
    best.FindIndirectObject();
    CONCEPT* placeLink = nullptr;
    CONCEPT* place = best.FindPlace(&placeLink);
    best.ToReading(&current);
    current.place = place;
    current.placeLink = placeLink;
    phase = 1;
    step = context->currentStep;
    step->modelsTime = NowMicroseconds() - start;
    int32_t consumed = 0;
    float tryScore = 0.0f;
    if (ReadThereIs(this, &current)) {
        consumed = WordCount();
        tryScore = 1.0f;
    } else if (current.model) {
        if (uint32_t* stamp = INTERFACEABLE::GetStampCounter(speaker))
            *stamp += 1;
        CONCEPT* utterance = GetUtteranceRelationType(memory);
        if (utterance) {
            CONCEPT::EnsureParent(speaker, CONCEPT::GetSubElement(utterance, 0, 0));
            CONCEPT::EnsureParent(listener, CONCEPT::GetSubElement(utterance, 2, 0));
        }
        current.pattern.complement = best.FindTimeConcept();
        current.linkingWord = best.FindLinkingWord();
        const bool negated = best.DetectNegation();
        if (negated)
            current.pattern.relation.fTruth *= -1.0f;
        if (best.linkWord >= 0 && words.masks[best.linkWord].Shares(bFutureInd))
            current.flags |= kReadingFuture;
        MakeQuestionPlaceholders(this, &current, best.ownMeanings);
        const uint32_t deniedOneByOne = SplitNeitherNor(this, best, &current);
        ResolveReadingSlots(&current, best.ownMeanings | deniedOneByOne,
                            (CoordinatedSlots(this, best) & ~deniedOneByOne) |
                                StandInForNegativePronouns(this, &current, best));
        NotePossessors(this, best, &current);
        ReadBeingAt(this, best, &current);
        ReadBelongingTo(this, best, &current);
        current.subjectFlags = SubjectFlags(this, best.slotWords[0]);
        current.subjectWord = best.slotWords[0] >= 0 ? words.words[best.slotWords[0]] : nullptr;
        TakeUpJoinedClauseSubject(this, &current, best);
        TakeUpPreviousSubject(this, &current, best);
        GiveSubjectAsReflexiveObject(this, &current, best);
        AskGoalOrWay(this, &current, best);
        AskCountOfEnd(this, &current, best);
        CountTakenUpEnd(this, &current, best);
        int32_t anchor = best.LastAnchorWord();
        // The second word of the negation the step read is its verb's, said
        // after it: "je ne veux pas le lire" reads on from "le lire", which
        // pas would otherwise turn into an order of its own.
        while (negated && anchor < best.lastWord && ClosesNegation(words.words[anchor + 1]))
            ++anchor;
        if (anchor != best.lastWord) {
            current.flags |= kReadingEndedEarly;
            best.lastWord = static_cast<int8_t>(anchor);
        }
        consumed = anchor + 1;
        const bool ambiguous = best.linkWord >= 0 && elements[best.linkWord].meaningCount > 1;
        current.flags = ambiguous ? (current.flags | kReadingAmbiguousLink) : (current.flags & ~kReadingAmbiguousLink);
        tryScore = best.score;
    } else {
        const int32_t slot = QuestionSlotOf(previous);
        previous.questionSlot = slot;
        CONCEPT* placeholder = slot >= 0 ? CONCEPT::Cast(previous.pattern.Slot(slot)) : nullptr;
        CONCEPT* expected = placeholder ? CONCEPT::GetMainParent(placeholder).parent : nullptr;
        if (expected && previous.createdRelation && slot < 4) {
            MODEL_TRACE* trace = context->PushModel(SingleFieldAnswerModel());
            MODEL::STRUCTURE* statement = FindStructureByNameId(memory, Crc32("informAction"));
            CANDIDATE answer;
            answer.Init(SingleFieldAnswerModel(), this);
            answer.source = statement;
            float score = 0.0f;
            CONCEPT* found = FindSlotWord(&answer, expected, -1, &score, -1, 0);
            if (trace) {
                TRY_TRACE* t = context->PushTry(trace);
                t->source = statement;
                t->failingConcept = found ? nullptr : expected;
                t->failingSlot = found ? -1 : slot;
                t->score = found ? 1.0f : 0.0f;
                if (found)
                    trace->bestTry = MakeTryId(trace->index, trace->tries.count - 1);
            }
            if (found) {
                RELATION* question = previous.createdRelation;
                question->data.SetEnd(slot, found, 1);
                if (CONCEPT* whWord = memory->GetAccessConcept(AX_whWord))
                    CONCEPT::RemoveParent(placeholder, whWord, nullptr);
                INTERFACEABLE::Attach(found, placeholder, 0);
                current.pattern.Clear();
                current.pattern.relation = question->data;
                current.model = SingleFieldAnswerModel();
                current.source = statement;
                current.score = 1.0f;
                current.flags &= ~kReadingAmbiguousLink;
                consumed = answer.currentWord + 1;
                tryScore = 1.0f;
                step->bestTry = trace ? trace->bestTry : kNoTry;
            }
        }
    }
    // The try that produced the reading.
    if (current.model) {
        for (MODEL_TRACE& trace : step->models) {
            if (trace.model != current.model)
                continue;
            for (TRY_TRACE& t : trace.tries) {
                const bool sameLink = !current.pattern.relation.L || current.model == SingleFieldAnswerModel() ||
                                      t.linkRelationConcept == current.pattern.relation.L;
                const bool sameOrder = current.model == SingleFieldAnswerModel() || t.order == best.order;
                if (t.source == current.source && sameOrder && sameLink && t.score == tryScore) {
                    step->chosenTry.Copy(t);
                    break;
                }
            }
        }
    }
    if (current.model && current.group) {
        CONCEPT* previousElement = nullptr;
        for (int32_t i = 0; i < std::min(consumed, WordCount()); ++i) {
            CONCEPT* word = words.words[i];
            AddGroupElement(current.group, word, nullptr, previousElement, 0);
            previousElement = word;
        }
    }
    step->restTime = NowMicroseconds() - start - step->modelsTime;
    if (current.model && consumed <= 0)
        consumed = 1;
    Consume(consumed);
    step->totalTime = NowMicroseconds() - start;
    return current.model != nullptr;
}

} // namespace TAL
