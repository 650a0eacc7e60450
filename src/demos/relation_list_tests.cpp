// The four tests of the relation suite that do not compare a walk with
// expected relations: the elements of a group, the words that mean a concept,
// two relations of the base knowledge, and a concept without child.
//
// Index of this file:
// [SECTION] Base knowledge
// [SECTION] Element lists
#include "core/test_dump.h"
#include "demos/base_concepts.h"
#include "demos/relation_checker.h"
#include "demos/relation_suite.h"
#include "demos/scoped_concepts.h"
#include "demos/test_scoring.h"
#include "language/understanding/element_analysis.h"
#include "memory/engine/structure/accessors.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory/model/visit_list.h"

#include <string>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Base knowledge
//-------------------------------------------------------------------------

// 1 when the relation <s, l, t> (truth 1.0, no fourth end) is among s's.
int32_t RelationExists(CONCEPT* s, CONCEPT* l, CONCEPT* t)
{
    const RELATION_DATA_t pattern(s, l, t, nullptr, 1.0f, 0);
    // Zeroed first, so that a search which writes nothing reads as "no relation".
    CONCEPT::SEARCH_RESULT result{};
    CONCEPT::SearchRelations(s, &result, &pattern, nullptr, 0);
    return result.entry && result.entry->relation ? 1 : 0;
}

} // namespace

// Checks one relation that must be there and one that must not, each worth half the score. Both
// lookups depend on all six concepts; if one is absent the searches are skipped, the score stays 0
// and the record gains an "error" field naming what was not found.
float TestExistence(MEMORY* memory)
{
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    const char* const names[] = {"bakery", "geoPosInsideAction", "baker", "movePosBackAction", "word:tourner"};
    // Filled in the order of names, and the searches below use fixed positions: 0 is the bakery, 1
    // the position link, 2 the baker, 3 the backward move and 4 the word. Reordering names means
    // changing those indexes too.
    CONCEPT* found[5] = {};
    std::string missing;
    // Goes through all the names instead of stopping at the first failure, so the error text lists
    // every absent concept at once.
    for (int i = 0; i < 5; ++i)
        if (!(found[i] = BaseConcept(memory, names[i])))
            missing += missing.empty() ? names[i] : std::string(", ") + names[i];
    CONCEPT* mean = memory->GetAccessConcept(AX_meanAction);
    if (!mean)
        missing += missing.empty() ? "meanAction" : ", meanAction";

    int32_t foundExpected = 0;
    int32_t foundNotExpected = 0;
    float score = 0.0f;
    if (missing.empty()) {
        foundExpected = RelationExists(found[2], found[1], found[0]);
        // The word "tourner" must not mean the backward move.
        foundNotExpected = RelationExists(found[4], mean, found[3]);
        // Presence earns a point for the first relation and absence earns one for the second: 1
        // and 0 give (1 + 1) / 2 = 1.0, 1 and 1 give 0.5, 0 and 1 give 0.
        score = static_cast<float>(foundExpected + (1 - foundNotExpected)) / 2.0f;
    }

    JsonFileWriter* dump = OpenTestDump();
    JsonStreamWriter& w = dump->writer;
    BeginTestRecord(&w, "TestExistence");
    w.WriteInt("nExpected", 1);
    w.WriteString("Name", "TestExistence", kJsonQuoted);
    // This test has no list of expectations to mark, so the two masks are written as 0 to keep the
    // field names that TestExpectedRelations uses.
    w.WriteInt("iFound", 0);
    w.WriteInt("iPotFail", 0);
    w.WriteInt("nFoundExpected", foundExpected);
    w.WriteInt("nFoundNotExpected", foundNotExpected);
    w.WriteFloat("fRes", score);
    if (!missing.empty())
        w.WriteString("error", ("missing from the memory: " + missing).c_str(), kJsonQuoted);
    w.EndObject();
    ReleaseTestDump(dump);
    return score;
}

// Asks the child walk for its first result only, since a single child is enough to fail. The test
// writes no record of its own: its score reaches the dump only through the runner's sum, and an
// absent "truck" scores 0 just as a found child does.
float TestTruckHasNoChild(MEMORY* memory)
{
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    CONCEPT* truck = BaseConcept(memory, "truck");
    if (!truck)
        return 0.0f;
    RITER it(truck, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    RELATION_SLOT_CONCEPT child{};
    GetRelationSlotConcept(&child, CONCEPT::NextChild(truck, &it, 0), 0);
    return child.concept_ ? 0.0f : 1.0f;
}

//-------------------------------------------------------------------------
// [SECTION] Element lists
//-------------------------------------------------------------------------

namespace RELATIONS_V2_1 {

// Builds a group inside a group, A holding B and C, and C holding D and E, then collects what
// repeated NextGroupElement calls give from A. The nested group must appear itself as well as its
// elements.
float TestGetNextElement(MEMORY* memory)
{
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    float score = 0.0f;
    {
        // Declared after the guard, so the fixture concepts are gone before the guard compares the
        // tables.
        SCOPED_CONCEPTS c(memory);
        CONCEPT* A = c.Make("A");
        CONCEPT* B = c.Make("B");
        CONCEPT* C = c.Make("C");
        CONCEPT* D = c.Make("D");
        CONCEPT* E = c.Make("E");
        AddGroupElement(A, B, nullptr, nullptr, 0);
        AddGroupElement(A, C, nullptr, nullptr, 0);
        AddGroupElement(C, D, nullptr, nullptr, 0);
        AddGroupElement(C, E, nullptr, nullptr, 0);
        CONCEPT* actor = memory->GetAccessConcept(AX_Actor);
        // Filled by the walk below and released by hand with FreeData once the score has been
        // computed.
        ALLOC_ARRAY<void*> found;
        found.Reserve(0, false);
        {
            // The iterator has a block of its own because its visit marks stay on the relation
            // records until it ends; it must be finished before the fixture concepts are
            // destroyed.
            RITER it(A, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            RELATION_PAIR pair{};
            // The cap stops a walk that would never end. Such a walk would hand over up to 1000
            // elements, far more than the four expected, so it shows in the score instead of
            // hanging the suite.
            for (int guard = 0; guard < 1000; ++guard) {
                NextGroupElement(A, &pair, actor, &it, 1);
                if (!pair.element)
                    break;
                *found.Push() = pair.element;
            }
        }
        // The elements of the sub-group C count among A's.
        void* const expected[] = {B, C, D, E};
        score = ScoreExpectedFound(expected, 4, &found, "RELATIONS_V2_1::TestGetNextElement");
        found.FreeData();
    }
    return score;
}

namespace {

// The words that mean the concept, as the meaning walk gives them.
void CollectMeaningWords(CONCEPT* node, ALLOC_ARRAY<void*>* found)
{
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // The same result and iterator serve every call: the iterator keeps the position between
    // calls, and a null element signals the end.
    CONCEPT::SEARCH_RESULT result{};
    for (int guard = 0; guard < 1000; ++guard) {
        CONCEPT::FindMeaningRelation(node, &result, &it, nullptr, 1, 0);
        if (!result.element)
            break;
        *found->Push() = result.element;
    }
}

} // namespace

// Runs three checks on one fixture: C has the parents Parent1 and Parent2, which have the parents
// Parent10 and Parent20, and words are attached to the four ancestors but at first not to C. The
// checks depend on their order, because the second one adds a word that changes what a walk from C
// gives.
float TestGetNextWord(MEMORY* memory)
{
    static const char* const kName = "RELATIONS_V2_1::TestGetNextWord";
    MEMORY_MODIFICATOR_CHECKER checker(memory);
    float sum = 0.0f;
    {
        SCOPED_CONCEPTS c(memory);
        CONCEPT* C = c.Make("C");
        CONCEPT* Parent1 = c.Make("Parent1");
        CONCEPT* Parent2 = c.Make("Parent2");
        CONCEPT* Parent10 = c.Make("Parent10");
        CONCEPT* Parent20 = c.Make("Parent20");
        CONCEPT* Mot1 = c.Make("Mot1");
        CONCEPT* Mot2 = c.Make("Mot2");
        CONCEPT* Mot3 = c.Make("Mot3");
        CONCEPT* Mot4 = c.Make("Mot4");
        CONCEPT* Mot10 = c.Make("Mot10");
        CONCEPT* Mot20 = c.Make("Mot20");
        CONCEPT* word = memory->GetAccessConcept(AX_word);
        for (CONCEPT* w : {Mot1, Mot2, Mot3, Mot4, Mot10, Mot20})
            CONCEPT::AddParent(w, word, 1.0f);
        CONCEPT::AddParent(C, Parent1, 1.0f);
        CONCEPT::AddParent(C, Parent2, 1.0f);
        CONCEPT::AddParent(Parent1, Parent10, 1.0f);
        CONCEPT::AddParent(Parent2, Parent20, 1.0f);
        AddMeaning(Mot1, Parent1, 0);
        AddMeaning(Mot2, Parent2, 0);
        AddMeaning(Mot3, Parent1, 0);
        AddMeaning(Mot4, Parent2, 0);
        AddMeaning(Mot10, Parent10, 0);
        AddMeaning(Mot20, Parent20, 0);

        // The words of the nearest ancestors that have words, not the grandparents'.
        ALLOC_ARRAY<void*> found;
        found.Reserve(0, false);
        CollectMeaningWords(C, &found);
        // Mot10 and Mot20 sit two levels above C. If the walk went on past the direct parents they
        // would arrive as extra finds and lower this score.
        void* const nearest[] = {Mot1, Mot2, Mot3, Mot4};
        sum += ScoreExpectedFound(nearest, 4, &found, kName);
        found.FreeData();

        // A word of the concept itself hides its ancestors' words.
        CONCEPT* Mot0 = c.Make("Mot0");
        CONCEPT::AddParent(Mot0, word, 1.0f);
        // Must come after the first check: once C has a word of its own, the four words of its
        // parents are no longer expected from the walk.
        AddMeaning(Mot0, C, 0);
        // A fresh array, so that the four words of the first walk do not count as unexpected in
        // this one.
        ALLOC_ARRAY<void*> own;
        own.Reserve(0, false);
        CollectMeaningWords(C, &own);
        void* const ownWord[] = {Mot0};
        sum += ScoreExpectedFound(ownWord, 1, &own, kName);
        own.FreeData();

        // The analysis of the word Mot1 yields exactly its meaning.
        TAL::ELEMENT_INFO info;
        TAL::AnalyseElement(&info, Mot1, WORD_FLAGS_t{});
        void* const meaning[] = {Parent1};
        // The analysis returns a count and a plain array, not an ALLOC_ARRAY, hence the counted
        // variant. The cast reads the entries as untyped pointers, so the entries of info.meanings
        // have to be pointers themselves.
        sum += ScoreExpectedFoundCounted(meaning, 1, &info.meaningCount, reinterpret_cast<void**>(info.meanings), kName);
    }
    // The divisor is the number of checks added to sum; a new check needs a new divisor. Scores of
    // 1, 1 and 0.5 give about 0.83.
    return sum / 3.0f;
}

} // namespace RELATIONS_V2_1
