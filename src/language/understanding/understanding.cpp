// Understanding an utterance: the loop over the readings, the writing of
// one reading, the verb chain, and the recognition into a record list.
//
// Index of this file:
// [SECTION] Verb chains
// [SECTION] Applying a reading
// [SECTION] Understanding
#include "language/understanding/understanding.h"

#include "core/log.h"
#include "language/understanding/neither_nor.h"
#include "language/understanding/possessive_articles.h"
#include "language/understanding/sentence_models.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/pipeline.h"
#include "memory/model/relation_face.h"

#include <algorithm>

namespace TAL {

namespace {

// Turns the readings a RECOGNIZER steps through into relations of the memory, or into plain
// records. Understand hands each reading to ApplyReading, which creates its relation, ties it to
// time, place, chained verbs and a speech act, and writes the result back into the same reading.
// That reading then serves as the previous one, whose relation the next application may still
// change, so applying comes before copying and copying before clearing. RecognizeUnderstanding
// steps the same way but fills the caller's records instead of applying the readings.
MEMORY* MemoryOf(INTERFACEABLE* element)
{
    return element ? INTERFACEABLE::GetMemory(element) : nullptr;
}

// The concept that stands for the relation is made when there is none yet, so a call can write to
// the memory.
CONCEPT* FaceOf(RELATION* relation)
{
    return relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Verb chains
//-------------------------------------------------------------------------

namespace {

// One step of a chain: the link to search from next, and the concept of the relation made with it.
// The first pair is the caller's own link and instance.
struct CHAIN_PAIR {
    INTERFACEABLE* link;
    CONCEPT* instance;
};

// A relation <x's subject role, r, y> between two actions that chains x
// into d: the pair (found relation's link, concept of the new relation).
bool FindChainedRelation(INTERFACEABLE* x, RELATION* d, DYN_ARRAY<RELATION*>* visited, CHAIN_PAIR* out)
{
    CONCEPT* xc = CONCEPT::Cast(x);
    MEMORY* memory = MemoryOf(xc);
    CONCEPT* subjectRole = xc ? CONCEPT::GetSubElement(xc, 0, 0) : nullptr;
    CONCEPT* action = memory ? memory->GetAccessConcept(AX_Action) : nullptr;
    if (!subjectRole || !action || !d)
        return false;
    int32_t next = 0;
    while (COMPLETE_RELATION* entry = CONCEPT::NextSubjectEnd(subjectRole, &next)) {
        RELATION* found = entry->relation;
        // The visited list is shared by the whole chain, so a relation is taken up once at most;
        // this ends the caller's inner loop and keeps relations that lead back to each other from
        // chaining for ever.
        if (!found || (entry->slotWord & 2) || visited->IndexOf(found) >= 0)
            continue;
        const RELATION_DATA_t& data = found->data;
        if (!CONCEPT::ElementIsA(data.L, action) || !CONCEPT::ElementIsA(data.T, action))
            continue;
        RELATION* target = RELATION::GetInterface(data.T);
        // The found relation's target must itself stand for a relation: x has to be a kind of that
        // target, and x's subject role a kind of its subject.
        if (!CONCEPT::ElementIsA(xc, data.T) || !target || !CONCEPT::ElementIsA(subjectRole, target->data.S))
            continue;
        *visited->Push() = found;
        CONCEPT* r = CONCEPT::Cast(data.L);
        // Climbs from the found link to the first ancestor whose target role accepts x. The new
        // relation takes that ancestor as its link, while the pair handed back keeps the link
        // found.
        for (int32_t depth = 0; r && depth < 64; ++depth, r = CONCEPT::GetMainParent(r).parent) {
            CONCEPT* role = CONCEPT::GetSubElement(r, 2, 0);
            if (role && CONCEPT::IsA(xc, role))
                break;
        }
        if (!r)
            continue;
        CONCEPT* concept_d = FaceOf(d);
        // With d = <s, x, t> the relation made is <s, r, concept of d>. It takes d's truth, so it
        // must be created before d's truth is replaced below.
        RELATION* made = CONCEPT::CreateRelation(CONCEPT::Cast(d->data.S), r, concept_d, nullptr, d->data.fTruth, 16);
        if (!made)
            continue;
        // The truth said moves to the outer relation: with d at -1 and the found relation at 1,
        // the one made holds -1 and d is set to 1.
        d->data.SetTruthPropagated(found->data.fTruth);
        *out = {data.L, FaceOf(made)};
        return true;
    }
    return false;
}

} // namespace

// Follows the chain breadth first from the instance, each relation made becoming a new start. The
// result is the last one made whose link is a kind of something the link word means, or the given
// instance when none is.
CONCEPT* ExpandVerbChain(INTERFACEABLE* link, CONCEPT* instance, CONCEPT* sentence, CONCEPT* time, READING* reading)
{
    if (!(reading->flags & kReadingChainedVerbs) || !reading->linkWord)
        return instance;
    MEMORY* memory = MemoryOf(instance);
    // The meanings of all the words grouped under the link word are gathered into one element, so
    // a found link is compared with them in a single loop.
    ELEMENT_INFO gathered;
    DYN_ARRAY<CONCEPT*> members;
    GROUP_WALK_MARK visits;
    FlattenGroup(reading->linkWord, memory->GetAccessConcept(AX_sentenceElem), &members, &visits);
    for (CONCEPT* member : members)
        if (member)
            AnalyseElement(&gathered, member, WORD_FLAGS_t{});
    CONCEPT* result = instance;
    DYN_ARRAY<CHAIN_PAIR> work;
    DYN_ARRAY<RELATION*> visited;
    *work.Push() = {link, instance};
    // The list grows while it is walked, hence the index; at most 64 pairs are expanded.
    for (int32_t i = 0; i < work.count && i < 64; ++i) {
        // A copy, not a reference: the Push below may move the array's storage.
        CHAIN_PAIR pair = work[i];
        CHAIN_PAIR found{};
        while (FindChainedRelation(pair.link, CONCEPT::GetDefiningRelation(pair.instance), &visited, &found)) {
            AddMeaning(sentence, found.instance, 0);
            if (time)
                CONCEPT::AddTimePos(found.instance, time, 1.0f);
            for (int32_t m = 0; m < gathered.meaningCount; ++m)
                if (CONCEPT::ElementIsA(found.link, gathered.meanings[m]))
                    result = found.instance;
            *work.Push() = found;
        }
    }
    return result;
}

//-------------------------------------------------------------------------
// [SECTION] Applying a reading
//-------------------------------------------------------------------------

namespace {

// The utterance's own time comes first, the sentence's only when the utterance is absent or has
// none; null when neither is dated.
CONCEPT* UtteranceTime(RELATION* utterance, CONCEPT* sentence)
{
    CONCEPT::SEARCH_RESULT pair{};
    for (CONCEPT* node : {utterance ? FaceOf(utterance) : nullptr, sentence}) {
        if (node && CONCEPT::GetTimePos(node, &pair, nullptr) && pair.element)
            return CONCEPT::Cast(pair.element);
    }
    return nullptr;
}

// A link word that is a question word (<L0, whWord, question relation>):
// the question relation is asked again about the new relation's concept,
// at its question end, with the new relation's truth; the new relation
// takes the question's truth.
void AskThroughLink(INTERFACEABLE* l0, CONCEPT* instance, RELATION* h)
{
    CONCEPT* link = CONCEPT::Cast(l0);
    MEMORY* memory = MemoryOf(link);
    CONCEPT* whWord = memory ? memory->GetAccessConcept(AX_whWord) : nullptr;
    if (!link || !whWord || !instance)
        return;
    RELATION_PAIR pair;
    RELATION* d = SearchRelationPattern(link, &pair, whWord, nullptr, nullptr, nullptr, 0)->entry->relation;
    RELATION* question = d ? RELATION::GetInterface(d->data.T) : nullptr;
    if (!question)
        return;
    // The ends are changed on a copy, so the stored question keeps the end it asked about. Without
    // a flagged end the copy keeps its ends as they are.
    RELATION_DATA_t copy = question->data;
    const int32_t k = copy.FindFlaggedEnd();
    if (k >= 0)
        copy.SetEndNoLink(k, instance);
    // Read before h changes: with h at 1 and the question at 0, the copy takes 1 and h is then set
    // to 0.
    copy.fTruth = h->data.fTruth;
    copy.CreateRelation(static_cast<int32_t>(0xC0000000u), kTruthUnset);
    h->data.SetTruthPropagated(question->data.fTruth);
}

} // namespace

// Returns the link left in the reading's pattern: the new relation's concept once one is made, the
// link as read for a single-field answer. Null means no memory or no relation made, and then no
// meaning is added to the sentence.
INTERFACEABLE* ApplyReading(READING* r, CONCEPT* sentence, READING* previous, RELATION* utterance)
{
    INTERFACEABLE* l0 = r->pattern.relation.L;
    MEMORY* memory = MemoryOf(sentence);
    if (!memory)
        return nullptr;
    INTERFACEABLE* result = l0;
    // An answer of one field makes no clause of its own: it confirms the question asked before,
    // sets its truth to 1 and queues it for the post-creation loop. The question also becomes this
    // reading's created relation.
    if (r->model == SingleFieldAnswerModel()) {
        if (RELATION* question = previous->createdRelation) {
            question->data.SetTruthPropagated(1.0f);
            if (memory->postCreationLoop)
                memory->postCreationLoop->Enqueue(question, 0);
            r->createdRelation = question;
        }
    } else {
        const RELATION_DATA_t& ends = r->pattern.relation;
        CONCEPT* subject = CONCEPT::Cast(ends.S);
        // A verb in the future makes a relation of the future (relation flag
        // 0x20, from creation flag 0x40), which generation says in the future.
        RELATION* h = CONCEPT::CreateRelation(subject, ends.L, ends.T, ends.P, ends.fTruth,
                                              (r->flags & kReadingFuture) ? 0x40 : 0);
        if (!h)
            return nullptr;
        // A link that is already an instance stands for this relation; a class
        // link never joins it (the class would become this one relation).
        CONCEPT* link = CONCEPT::Cast(l0);
        if (link && !RELATION::GetInterface(link) && IsInstanceConcept(link))
            GetOrCreateRelationConcept(h, link);
        RELATION::ClassifyAgainstActions(h, 0);
        r->createdRelation = h;
        MakePossessions(memory, *r, h);
        MakeNeitherNorRelations(*r, h);
        CONCEPT* instance = GetOrCreateRelationConcept(h, nullptr);
        // The step before stopped at a verb and left the bare action at an end of its relation.
        // That end now receives the concept of the full clause: <a, l, action> becomes <a, l,
        // instance>. End 1 is the link and is passed over.
        if (r->linkWord && (previous->flags & kReadingEndedEarly) && previous->createdRelation) {
            RELATION* embedding = previous->createdRelation;
            for (int32_t i = 0; i < 4; ++i) {
                CONCEPT* end = i == 1 ? nullptr : CONCEPT::Cast(embedding->data.End(i));
                MEANING_PAIR pair;
                if (!end || !(end->conceptFlags & kConceptAction))
                    continue;
                // In a used memory the infinitive read by the step before can
                // be an instance of its action made for this sentence: the
                // link word means its class.
                CONCEPT* kind = CONCEPT::GetMainParent(end).parent;
                // An id above the sentence's marks a concept made after it; an older instance of
                // the same action belongs to something else and is left alone.
                const bool madeHere = IsInstanceConcept(end) && end->id > sentence->id;
                // True when the link word does not mean the end itself. Such an end is accepted
                // only through its class and is kept; one meant directly is deleted once replaced,
                // unless it stands for a relation.
                const bool byKind = !FindMeaning(&pair, r->linkWord, end)->entry->relation;
                if (byKind && !(madeHere && kind && FindMeaning(&pair, r->linkWord, kind)->entry->relation))
                    continue;
                // A refused replacement leaves the loop before the deletion, since the embedding
                // relation still holds that end.
                if (embedding->data.SetEnd(i, instance, 1) < 0)
                    break;
                // The instance stays: the sentence's record of the step
                // before still names it.
                if (!byKind && !RELATION::GetInterface(end))
                    memory->DeleteConcept(end);
            }
        }
        // From here the pattern names the relation made, which the caller and the next reading's
        // linking word rely on. The link as read survives in l0, which the verb chain and the
        // question link below still need.
        r->pattern.relation.L = instance;
        // A time said in the sentence wins over the time of the utterance.
        CONCEPT* time = r->pattern.complement ? r->pattern.complement : UtteranceTime(utterance, sentence);
        if (time && instance)
            CONCEPT::AddTimePos(instance, time, 1.0f);
        if (r->place && r->placeLink && instance)
            CONCEPT::CreateRelation(instance, r->placeLink, r->place, nullptr, 1.0f, 0);
        if (CONCEPT* result = r->askedGoal && instance ? memory->GetAccessConcept(AX_resultAction) : nullptr)
            CONCEPT::CreateRelation(r->askedGoal, result, instance, nullptr, 1.0f, 0);
        if (CONCEPT* attribute = r->countedEnd ? memory->GetAccessConcept(AX_attributeAction) : nullptr)
            CONCEPT::CreateRelation(r->countedEnd, attribute, r->askedCount, nullptr, 1.0f, 0);
        result = instance;
        // The result may become a chained relation's concept here, while the pattern's link stays
        // the instance.
        if (r->model && !r->model->HasLocutionary()) {
            result = ExpandVerbChain(l0, instance, sentence, time, r);
            if ((r->flags & kReadingQuestionLink) && !(ConceptFlagsOf(l0) & 1))
                AskThroughLink(l0, instance, h);
        }
        // The previous reading was applied already, so its link is its relation's concept: the two
        // clauses are joined as <previous, linking word, this one>.
        if (r->linkingWord && previous->pattern.relation.L && instance)
            CONCEPT::CreateRelation(CONCEPT::Cast(previous->pattern.relation.L), r->linkingWord, instance, nullptr,
                                    1.0f, 0);
    }
    CONCEPT* resultConcept = CONCEPT::Cast(result);
    if (resultConcept)
        AddMeaning(sentence, resultConcept, 0);
    // A model with locutionary patterns brings its own structure; otherwise the reading's source
    // is the structure. When it has no concept, the result itself serves as the act.
    const MODEL::STRUCTURE* structure = r->model && r->model->HasLocutionary()
                                            ? r->model->structure
                                            : static_cast<const MODEL::STRUCTURE*>(r->source);
    CONCEPT* act = StructureConcept(const_cast<MODEL::STRUCTURE*>(structure));
    if (!act)
        act = resultConcept;
    RELATION* speechAct = nullptr;
    // A result that is already a kind of the act is the speech act itself. Otherwise <speaker,
    // act, listener, result> is made, which takes an utterance to name the two.
    if (resultConcept && act && CONCEPT::IsA(resultConcept, act))
        speechAct = RELATION::GetInterface(resultConcept);
    else if (resultConcept && utterance)
        speechAct = CONCEPT::CreateRelation(CONCEPT::Cast(utterance->data.S), act, utterance->data.T, resultConcept,
                                            1.0f, 0);
    // The speech act is tied to the utterance it was made in (by the dialog
    // side when the program has one).
    CONCEPT* situation = memory->GetAccessConcept(AX_situationAction);
    if (speechAct && utterance) {
        if (auto attach = GetMemoryDialogServices().attachUtteranceSituation)
            attach(utterance, speechAct);
        else if (situation)
            CONCEPT::CreateRelation(FaceOf(speechAct), situation, utterance, nullptr, 1.0f, 0);
    }
    return r->pattern.relation.L;
}

//-------------------------------------------------------------------------
// [SECTION] Understanding
//-------------------------------------------------------------------------

CONCEPT* Understand(const char* text, RELATION* utterance, RELATION* previousUtterance, CONCEPT* sentence)
{
    // Speaker and listener come from the utterance's ends, so without one the sentence is given
    // back unread.
    if (!utterance)
        return sentence;
    CONCEPT* speaker = CONCEPT::Cast(utterance->data.S);
    CONCEPT* listener = CONCEPT::Cast(utterance->data.T);
    RECOGNIZER recognizer(speaker, listener, text, previousUtterance, sentence);
    while (recognizer.Step()) {
        INTERFACEABLE* c = ApplyReading(&recognizer.current, sentence, &recognizer.previous, utterance);
        // The relation enters the recogniser's context before the next Step.
        if (RELATION* defining = CONCEPT::GetDefiningRelation(CONCEPT::Cast(c))) {
            recognizer.context->AddRelation(defining->data, recognizer.relationMark);
            char line[512];
            LogPrintf("Compr\xE9hension : %s\n", defining->data.Print(line, sizeof line));
        }
        MODEL* model = recognizer.current.model;
        // Stays true for a model without locutionary patterns. When one of its patterns has no
        // link, the reading is not kept and the earlier one remains the previous.
        bool everyPatternLinked = true;
        for (const PATTERN& pattern : model->locutionary)
            everyPatternLinked = everyPatternLinked && pattern.relation.L;
        if (everyPatternLinked)
            recognizer.previous = recognizer.current;
        // Cleared only after the copy above; the group is set again for the next Step.
        recognizer.current.Clear();
        recognizer.current.group = sentence;
    }
    return sentence;
}

// Appends to the records the caller's list already holds: the count is not set back here.
void RecognizeUnderstanding(const char* text, CONCEPT* speaker, CONCEPT* listener, UNDERSTANDING* out)
{
    if (!out)
        return;
    RECOGNIZER recognizer(speaker, listener, text, nullptr, nullptr);
    int32_t previousRecord = -1;
    bool dropped = false;
    while (recognizer.Step()) {
        const READING& reading = recognizer.current;
        const RELATION_DATA_t& ends = reading.pattern.relation;
        // A joined clause needs two places, its own record and the link's. Both are checked
        // together, so with one place left the clause is dropped rather than kept without its
        // link.
        const int32_t needed = reading.linkingWord && previousRecord >= 0 ? 2 : 1;
        if (out->count + needed > UNDERSTANDING::kRecordsMax) {
            dropped = true;
            break;
        }
        const int32_t index = out->count++;
        out->records[index] = RELATION_DATA_t(ends.S, ends.L, ends.T, ends.P, ends.fTruth, 0);
        recognizer.context->AddRelation(out->records[index], recognizer.relationMark);
        if (needed == 2) {
            RELATION_DATA_t& link = out->records[out->count++];
            // The link's ends are addresses of records in this same list, not concepts: they hold
            // only while the list stays where it is, and a copy of it would still point into the
            // first.
            link = RELATION_DATA_t(reinterpret_cast<INTERFACEABLE*>(&out->records[previousRecord]), reading.linkingWord,
                                   reinterpret_cast<INTERFACEABLE*>(&out->records[index]), nullptr, 1.0f, 0);
        }
        // The clause's index, not the link's: three joined clauses starting from an empty list
        // take records 0, 1 and 3, with links at 2 (0 to 1) and 4 (1 to 3).
        previousRecord = index;
        recognizer.previous = recognizer.current;
    }
    if (dropped)
        LogPrintf("TAL: the understanding keeps %d records, the other readings are dropped\n",
                  UNDERSTANDING::kRecordsMax);
}

} // namespace TAL
