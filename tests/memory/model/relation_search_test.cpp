// Tests of CONCEPT::FindRelation and CONCEPT::SearchRelations: slot and flag
// rules, resuming through the caller's iterator, inherited relations, the
// report of hits as deferred relation changes, time contexts and collect
// mode, the type constraint, and the queries built on the searches.
#include "graph_fixture.h"
#include "memory/model/core_types.h"
#include "memory/model/memory_services.h"
#include "memory/model/riter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Colour <- {black, brown}; Rex is a Dog; Rex is black, Dog is brown and eats Bone.
struct COLOURED : GRAPH {
    CONCEPT* colourClass = Make("Colour", 1);
    CONCEPT* black = Make("black", 2);
    CONCEPT* brown = Make("brown", 2);
    CONCEPT* bone = Make("Bone", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* colour = Make("colour", 0);
    CONCEPT* eats = Make("eats", 0);
    // A concept of this kind would match everything as a class, so a search for it is expected to
    // give nothing instead of every relation.
    CONCEPT* universal = Make("Anything", 0, kConceptUniversalParent);
    RELATION* blackIs = Parent(black, colourClass);
    RELATION* brownIs = Parent(brown, colourClass);
    // Rex's own relations are this one and his colour. Dog's colour and food reach him only
    // through it, and the order in which these are created is the order the tests expect.
    RELATION* rexIsDog = Parent(rex, dog);
    RELATION* rexColour = CONCEPT::CreateRelation(rex, colour, black, nullptr, 1.0f, 0);
    RELATION* dogColour = CONCEPT::CreateRelation(dog, colour, brown, nullptr, 1.0f, 0);
    RELATION* dogEats = CONCEPT::CreateRelation(dog, eats, bone, nullptr, 1.0f, 0);
};

// Runs one search again and again through a single iterator, each call going on after the last
// hit, and collects the elements answered in order.
std::vector<CONCEPT*> FindAll(CONCEPT* node, CONCEPT* cls, uint32_t flags)
{
    std::vector<CONCEPT*> found;
    RITER it(node, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    // The bound turns a search that fails to move on into a wrong result instead of an endless
    // loop.
    for (int guard = 0; guard < 100; ++guard) {
        CONCEPT::SEARCH_RESULT result;
        // The answer is an entry and an element. The entry is there even on a miss, and its null
        // relation ends the loop.
        CONCEPT::FindRelation(node, &result, cls, flags, &it);
        if (!result.entry->relation)
            break;
        found.push_back(result.element);
    }
    return found;
}

// The flags narrow which ends may answer and which relations are read. Searching Dog from Rex
// without flags gives four hits: Rex for his parent relation and his colour, then Dog for the two
// inherited ones, which are matched with Rex in Dog's place but answer with their own S.
TEST(RelationSearch, FindRelationFlags)
{
    COLOURED g;
    struct {
        CONCEPT* cls;
        uint32_t flags;
        std::vector<CONCEPT*> expected;
        const char* what;
    } cases[] = {
        {g.colourClass, 0, {g.black, g.brown}, "own first, then inherited; resumed by the iterator"},
        {g.colourClass, 0x2, {g.brown}, "0x2: the queued elements only"},
        {g.colourClass, 0x80, {}, "0x80: never the element at T"},
        {g.black, 0x8000, {g.black}, "0x8000: identity"},
        {g.colourClass, 0x8000, {}, "identity: a kind is not enough"},
        {g.colourClass, 0x8, {}, "0x8: Rex stands at S in all of them"},
        {g.universal, 0, {}, "a universal class finds nothing"},
        {g.dog, 0, {g.rex, g.rex, g.dog, g.dog}, "the view's S (Rex) matches; the answer is the own relation's S"},
        {g.dog, 0x20, {g.dog}, "0x20: never the element at S; T of Rex's parent relation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAll(g.rex, c.cls, c.flags), c.expected) << c.what;
    // From here the checks change the graph and build on each other; the flag set here stays on
    // for the rest of the test.
    g.dogColour->data.flags |= kRelationNoExpand;
    EXPECT_EQ(FindAll(g.rex, g.colourClass, 0), (std::vector<CONCEPT*>{g.black})) << "relation flag 0x20 is skipped";
    EXPECT_EQ(FindAll(g.rex, g.colourClass, 0x4), (std::vector<CONCEPT*>{g.black, g.brown})) << "unless 0x4";
    g.rexColour->data.SetTruth(-1.0f, 0);
    // Of the four hits for Dog found above, Rex's colour is now negative and drops out, which
    // leaves three. The 0x4 in the flags is needed to keep Dog's colour among them after the
    // change above.
    EXPECT_EQ(FindAll(g.rex, g.dog, 0x1004).size(), 3u) << "0x1000: Rex's slot counts only in positive relations";
}

// A verb made the link of many relations (a sentence each) and with one
// relation of its own: a search that asks only the link end passes over the
// relations made with the verb unless the verb itself is of the class asked;
// a search that asks other ends reads them.
TEST(RelationSearch, RelationsMadeWithTheStartAnswerOnlyAsTheyShould)
{
    GRAPH g;
    CONCEPT* speech = g.Make("speech", 1);
    CONCEPT* utter = g.Make("utter", 2);
    CONCEPT* person = g.Make("Person", 1);
    CONCEPT* result = g.Make("result", 1);
    CONCEPT* produces = g.Make("produces", 2);
    CONCEPT* word = g.Make("word", 3);
    // Makes produces a kind of result, so the verb's one relation of its own can answer a search
    // for result at its link end.
    g.Parent(produces, result);
    RELATION* own = CONCEPT::CreateRelation(utter, produces, word, nullptr, 1.0f, 0);
    ASSERT_NE(own, nullptr);
    // More than an index's threshold, so that the verb keeps its index of
    // the records it is not the link of.
    std::vector<CONCEPT*> speakers;
    // Kept a little above the threshold so that the index is in use; with fewer relations the test
    // would still pass but would not exercise it.
    for (int i = 0; i < kSubjectIndexThreshold + 8; ++i) {
        CONCEPT* speaker = g.Make(("speaker" + std::to_string(i)).c_str(), 3);
        g.Parent(speaker, person);
        // The verb is the link here and not S, so these records belong to the verb's list without
        // saying anything about the verb itself.
        g.Raw(speaker, utter, word);
        // Kept in the order created, because the search for persons is compared with this list
        // element by element.
        speakers.push_back(speaker);
    }
    // The flags shut out S (0x20) and T (0x80), as in the table of the test above, and leave the
    // link end. The only link that is a kind of result is produces, so one answer is right
    // although the verb has many more relations.
    const std::vector<CONCEPT*> linkOnly = FindAll(utter, result, 0x1A0);
    EXPECT_EQ(linkOnly, (std::vector<CONCEPT*>{produces})) << "the link end only: the verb is no result";
    // Now the verb itself is of a class that can be asked for. The relations passed over a moment
    // ago have to answer, one for each speaker, so the shortcut must depend on the class and not
    // on the verb alone.
    g.Parent(utter, speech);
    const std::vector<CONCEPT*> verbAnswers = FindAll(utter, speech, 0x1A0);
    EXPECT_EQ(verbAnswers, std::vector<CONCEPT*>(speakers.size(), utter))
        << "the link end only, the verb a speech: each relation made with it answers";
    // 0x40 in place of 0x20 opens S and closes the link end. The answers are the speakers, which a
    // search limited to the verb's own relations would miss.
    EXPECT_EQ(FindAll(utter, person, 0x1C0), speakers) << "the subject asked: the relations made with the verb";

    // Through one iterator, a link-only search, then one that asks the
    // subject: the second reads the records the first passed over.
    RITER it(utter, &RITER_FILTERS[2], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT first;
    // This search may pass over the speakers' records, and it stops at the verb's own relation,
    // which was created before them.
    CONCEPT::FindRelation(utter, &first, result, 0x1A0, &it);
    EXPECT_EQ(first.entry->relation, own);
    CONCEPT::SEARCH_RESULT second;
    // The same iterator with another question. A narrowed way of reading chosen for the first
    // search must not stick to the iterator, or the speakers would stay unseen.
    CONCEPT::FindRelation(utter, &second, person, 0x1C0, &it);
    EXPECT_EQ(second.element, speakers.front()) << "the next search through the iterator reads every record";
}

// The memory's search hook is asked after each pass that found nothing;
// flag 0x200 keeps a search to one pass. It is asked with the pass number.
TEST(RelationSearch, FurtherPassesAskTheSearchHook)
{
    // The hook below captures nothing, so it can reach only variables of static storage. Both are
    // set anew for each row.
    static std::vector<int32_t> asked;
    static int32_t accept;
    struct {
        uint32_t flags;
        // How often the hook says yes before it refuses; each yes buys one more pass.
        int32_t accepted;
        std::vector<int32_t> expectedAsks;
        const char* what;
    } cases[] = {
        {0, 0, {1}, "asked once after the first pass; refuses"},
        {0, 2, {1, 2, 3}, "two more passes, then refused"},
        {0x200, 2, {}, "0x200: one pass, never asked"},
    };
    for (const auto& c : cases) {
        COLOURED g;
        asked.clear();
        accept = c.accepted;
        g.memory.searchHook = [](int32_t, int32_t pass) -> int32_t {
            asked.push_back(pass);
            // Compares first and counts down after. Starting from 2, the passes 1 and 2 are
            // granted and pass 3 is refused, so the hook is asked three times. Starting from 0 it
            // refuses at once.
            return accept-- > 0 ? 1 : 0;
        };
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT result;
        // 0x80 rules out T, the only end where Bone stands, so every pass comes back empty and the
        // hook alone decides how many there are.
        CONCEPT::FindRelation(g.rex, &result, g.bone, c.flags | 0x80, &it);
        EXPECT_EQ(result.entry->relation, nullptr) << c.what << ": Bone stands at T only";
        EXPECT_EQ(asked, c.expectedAsks) << c.what;
        // A match ends the search before the hook is asked.
        asked.clear();
        // A new iterator, since the first has been run to its end. This class is found in the
        // first pass, so the hook must stay silent whatever number of passes it would grant.
        RITER again(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        CONCEPT::FindRelation(g.rex, &result, g.colourClass, c.flags, &again);
        EXPECT_EQ(result.element, g.black) << c.what;
        EXPECT_TRUE(asked.empty()) << c.what;
        g.memory.searchHook = nullptr;
    }
}

TEST(RelationSearch, HitsAreReportedAsDeferredChanges)
{
    COLOURED g;
    // Set before the searches, because the reports expected below are those of a memory in this
    // state.
    g.memory.internalFlags |= kMemoryReady;
    {
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        // Reporting has to be asked for on the iterator; the other searches in this file leave the
        // flag alone.
        it.flags |= kRiterReportHits;
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindRelation(g.rex, &result, g.bone, 0, &it);
        ASSERT_EQ(result.entry->relation, g.dogEats);
        // An ASSERT because the lines below read both places. Dog's relation was reached through
        // Rex's parent relation, so the hit comes first and the step that led to it second.
        ASSERT_EQ(g.memory.deferredChanges.count, 2) << "the hit and the record it was reached through";
        EXPECT_EQ(g.memory.deferredChanges[0].entry->relation, g.dogEats);
        EXPECT_EQ(g.memory.deferredChanges[1].entry->relation, g.rexIsDog);
        EXPECT_EQ(g.memory.deferredChanges[0].energy, 20);
    }
    // The end of the block destroys the iterator, and that applies the waiting changes. While it
    // lived they were only queued.
    EXPECT_EQ(g.memory.deferredChanges.count, 0) << "applied when the iterator ended";
    {
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        it.flags |= kRiterReportHits | kRiterFlushAtOnce;
        // A second iterator that stays alive during the search. Flushing at once may not wait for
        // it to end.
        RITER other(g.dog, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        CONCEPT::SEARCH_RESULT result;
        // Black is the T of Rex's own relation, so this hit needs no step through the parent.
        CONCEPT::FindRelation(g.rex, &result, g.black, 0x8000, &it);
        EXPECT_EQ(g.memory.deferredChanges.count, 0) << "flushed at once, whatever iterators live";
    }
}

// A pattern asks for all its ends together, where FindRelation asks for one element at some end.
// Classes in the pattern match their kinds: Colour at T takes both black and brown.
TEST(RelationSearch, SearchRelationsByPattern)
{
    COLOURED g;
    // Rex stands at S, yet Dog's colour is also found: an inherited relation is matched as if Rex
    // stood in Dog's place.
    RELATION_DATA_t colourOfRex(g.rex, g.colour, g.colourClass, nullptr, 1.0f, 0);
    RELATION_DATA_t dogEatsBone(g.dog, g.eats, g.bone, nullptr, 1.0f, 0);
    // Rex inherits a relation with eats and has others with a colour, but none with both. A match
    // may not be put together from different relations.
    RELATION_DATA_t rexEatsColour(g.rex, g.eats, g.colourClass, nullptr, 1.0f, 0);
    struct {
        const RELATION_DATA_t* pattern;
        uint32_t flags;
        std::vector<RELATION*> expected;
        const char* what;
    } cases[] = {
        {&colourOfRex, 0, {g.rexColour, g.dogColour}, "Rex at S: own, then inherited through the view"},
        {&colourOfRex, 0x2, {g.dogColour}, "0x2: the queued elements only"},
        {&dogEatsBone, 0, {g.dogEats}, "Rex not in the pattern: the whole view matched"},
        {&rexEatsColour, 0, {}, "no such relation"},
    };
    for (const auto& c : cases) {
        std::vector<RELATION*> found;
        RITER it(g.rex, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 10; ++guard) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::SearchRelations(g.rex, &result, c.pattern, &it, c.flags);
            if (!result.entry->relation)
                break;
            // On a hit the element is the concept of the relation's link, whichever end the
            // pattern was most specific about.
            EXPECT_EQ(result.element, CONCEPT::Cast(result.entry->relation->data.L)) << c.what;
            found.push_back(result.entry->relation);
        }
        EXPECT_EQ(found, c.expected) << c.what;
    }
    CONCEPT::SEARCH_RESULT result;
    // Without an iterator the search walks on its own. Dog eats Bone was found above through an
    // iterator that follows parents, so the miss here comes from the walk and not from the
    // pattern.
    CONCEPT::SearchRelations(g.rex, &result, &dogEatsBone, nullptr, 0x1);
    EXPECT_EQ(result.entry->relation, nullptr) << "a local plain walk sees Rex's own relations only";
    // The same kind of walk does find a relation that is Rex's own, and answers with that first
    // one.
    CONCEPT::SearchRelations(g.rex, &result, &colourOfRex, nullptr, 0x1);
    EXPECT_EQ(result.entry->relation, g.rexColour);
}


// The time attachment is an engine type: in these tests a float face stands
// for it, installed as the memory's time service for the test's length.
struct FLOAT_TIME_SERVICE {
    // The member initialiser runs before the constructor's body, so the old service is stored
    // before it is replaced. Two of these may be nested, provided the inner one ends first.
    bool (*saved)(INTERFACEABLE*, double*) = GetMemoryServices().timeValue;
    FLOAT_TIME_SERVICE()
    {
        // False means that the element has no time, and the value is then left untouched. A caller
        // may read it only after a true.
        GetMemoryServices().timeValue = [](INTERFACEABLE* element, double* value) {
            IFLOAT* face = IFLOAT::Cast(element);
            if (face)
                *value = face->value;
            return face != nullptr;
        };
    }
    // The service is shared by the whole program, so it has to be put back even when a test leaves
    // early.
    ~FLOAT_TIME_SERVICE() { GetMemoryServices().timeValue = saved; }
};

// Rex walked four times; each walk is an instance link (the walk relation's
// concept face) that may have a time position whose float face is its value.
struct WALKS : GRAPH {
    // Declared first, so the service is already in place when the concepts, the times and the
    // walks below are made, and stays until they have gone out of use.
    FLOAT_TIME_SERVICE timeService;
    // The tests never pass this link to the time queries, which have to find it in the memory by
    // themselves.
    CONCEPT* timePos = Make("timePosAction", 0);
    CONCEPT* walks = Make("walks", 1);
    CONCEPT* eats = Make("eats", 1);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* park = Make("park", 2);
    CONCEPT* now = Time("now", 10.0f);
    // The same value as now, held by another element. It tells apart the queries that compare the
    // element from those that compare the value.
    CONCEPT* alsoTen = Time("t10", 10.0f);
    CONCEPT* fourteen = Time("t14", 14.0f);
    // The four walks cover the cases of a time match: no time, the same value, the very same
    // element and a later value. The order of creation is the order a plain search returns them
    // in.
    RELATION* noTime = Walk("walk1", nullptr);
    RELATION* sameValue = Walk("walk2", alsoTen);
    RELATION* sameTime = Walk("walk3", now);
    RELATION* later = Walk("walk4", fourteen);
    // A relation of Rex with another link and no time, so searches for walks have something to
    // pass over.
    RELATION* meal = CONCEPT::CreateRelation(rex, eats, park, nullptr, 1.0f, 0);


    CONCEPT* Time(const char* name, float value)
    {
        CONCEPT* c = Make(name, 0);
        INTERFACEABLE::Attach(c, IFLOAT::Create(&memory, value), 0);
        return c;
    }

    // Builds the parts in order: the instance link under walks, its time if there is one, then the
    // relation that uses the link, and last the tie between the two that lets the relation's time
    // be found through the link.
    RELATION* Walk(const char* name, CONCEPT* time)
    {
        CONCEPT* link = Make(name, 2);
        Parent(link, walks);
        // A null time creates no time relation at all, which is what makes the first walk
        // timeless.
        if (time)
            CONCEPT::CreateRelation(link, timePos, time, nullptr, 1.0f, 0);
        RELATION* r = CONCEPT::CreateRelation(rex, link, park, nullptr, 1.0f, 0);
        INTERFACEABLE::Attach(r, link, 0);
        return r;
    }

    std::vector<RELATION*> Search(uint32_t flags, INTERFACEABLE* timeContext)
    {
        // The link asked for is the general walks, and each instance link matches as a kind of it.
        // T is left out, so the park plays no part.
        RELATION_DATA_t pattern(rex, walks, nullptr, nullptr, 1.0f, 0);
        std::vector<RELATION*> found;
        RITER it(rex, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 10; ++guard) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::SearchRelations(rex, &result, &pattern, &it, flags, timeContext);
            if (!result.entry->relation)
                break;
            found.push_back(result.entry->relation);
        }
        return found;
    }
};

// The score is 1 divided by the distance in time, held at 1 at most. 3 and 5 give 1/2, 3 and 7
// give 1/4, and 3 and 3.25 would give 4 but stay at 1. A time missing on one side gives 0.5, and
// on both sides 1.
TEST(RelationSearch, TimeMatch)
{
    // Needed before the first comparison, as the float faces count as times only while this
    // service is installed.
    FLOAT_TIME_SERVICE timeService;
    MEMORY memory;
    auto timeOf = [&](float v) {
        CONCEPT* c = CONCEPT::Create(&memory);
        INTERFACEABLE::Attach(c, IFLOAT::Create(&memory, v), 0);
        return c;
    };
    CONCEPT* three = timeOf(3.0f);
    CONCEPT* five = timeOf(5.0f);
    CONCEPT* quarter = timeOf(3.25f);
    CONCEPT* alsoThree = timeOf(3.0f);
    // An element without a value counts like no element at all, so paired with null it is a case
    // of both missing.
    CONCEPT* timeless = CONCEPT::Create(&memory);
    struct {
        INTERFACEABLE* a;
        INTERFACEABLE* b;
        float expected;
        const char* what;
    } cases[] = {
        {three, three, 1.0f, "the same element"},
        {nullptr, nullptr, 1.0f, "both missing"},
        {timeless, nullptr, 1.0f, "neither has a value"},
        {three, nullptr, 0.5f, "one missing"},
        {nullptr, five, 0.5f, "the other missing"},
        {three, five, 0.5f, "1 / 2"},
        {three, quarter, 1.0f, "a quarter unit away: no better than the same time"},
        {three, timeOf(7.0f), 0.25f, "1 / 4"},
        {three, alsoThree, 1.0f, "no difference"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TimeMatch(c.a, c.b), c.expected) << c.what;
}

TEST(RelationSearch, TimeContextsAndCollectMode)
{
    WALKS g;
    // The expected lists rest on these two answers. Should the tie between relation and link fail,
    // the test stops here instead of giving puzzling orders below.
    ASSERT_EQ(g.sameTime->GetTimeConcept(), g.now);
    ASSERT_EQ(g.noTime->GetTimeConcept(), nullptr);
    // Without collect mode the context filters by element, so the walk at the other 10 is dropped
    // despite its equal value. Collect mode drops nothing and orders by score: for now at 10 the
    // walks get 1, 1, 0.5 for no time and 1/4 for the 14.
    struct {
        uint32_t flags;
        INTERFACEABLE* timeContext;
        std::vector<RELATION*> expected;
        const char* what;
    } cases[] = {
        {0, nullptr, {g.noTime, g.sameValue, g.sameTime, g.later}, "no context: every walk, in order"},
        {0, g.now, {g.noTime, g.sameTime}, "a context: no time or that very time"},
        {0x10000, nullptr, {g.noTime, g.sameValue, g.sameTime, g.later}, "collect mode needs a context"},
        {0x10000, g.now, {g.sameValue, g.sameTime, g.noTime, g.later},
         "collect: 1.0, 1.0 (earlier first), 0.5, 0.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.Search(c.flags, c.timeContext), c.expected) << c.what;

    RELATION_DATA_t pattern(g.rex, g.walks, nullptr, nullptr, 1.0f, 0);
    CONCEPT::SEARCH_RESULT result;
    // 0x10001 joins collect mode with the walk that needs no iterator, so only the best answer
    // comes back. With the context at 14 that is the last walk, which scores 1 and which a plain
    // search would return last.
    CONCEPT::SearchRelations(g.rex, &result, &pattern, nullptr, 0x10001, g.fourteen);
    EXPECT_EQ(result.entry->relation, g.later) << "a local iterator answers the best";
    EXPECT_EQ(result.element, CONCEPT::Cast(g.later->data.L));
}

TEST(RelationSearch, CollectedResultsRestoreThePosition)
{
    WALKS g;
    RELATION_DATA_t pattern(g.rex, g.walks, nullptr, nullptr, 1.0f, 0);
    RITER it(g.rex, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    CONCEPT::SEARCH_RESULT result;
    // Collect mode has to read every walk before it can answer, so the iterator has run past the
    // best one by the time it is chosen.
    CONCEPT::SearchRelations(g.rex, &result, &pattern, &it, 0x10000, g.fourteen);
    ASSERT_EQ(result.entry->relation, g.later);
    // Taking a result moves the iterator back to where it was saved, so code that asks it for the
    // current entry or slot agrees with the result handed out.
    EXPECT_EQ(it.CurrentEntry(), result.entry);
    EXPECT_EQ(it.GetCurrentSlot(), 0);
    // Four walks were collected and one has been taken. The other three wait in the iterator for
    // the next calls.
    EXPECT_EQ(it.SavedResultCount(), 3);
}

TEST(RelationSearch, SavedResultsBestFirstEarlierAmongEquals)
{
    WALKS g;
    struct {
        // Rex has exactly five relations, the four walks and the meal, and the longest row uses
        // all of them. A longer one would save positions past the end of the walk.
        std::vector<float> scores;
        std::vector<int> expected; // the order of the records taken back
        const char* what;
    } cases[] = {
        {{0.5f, 1.0f, 0.25f, 1.0f, 0.5f}, {1, 3, 0, 4, 2}, "mixed"},
        {{1.0f, 1.0f, 1.0f}, {0, 1, 2}, "all equal: in the order found"},
        {{0.25f, 0.5f, 1.0f}, {2, 1, 0}, "rising"},
        {{}, {}, "none saved"},
    };
    for (const auto& c : cases) {
        RITER it(g.rex, &RITER_FILTERS[1], &RITER_FILTERS[1]);
        std::vector<COMPLETE_RELATION*> seen;
        for (float score : c.scores) {
            // The step comes before the save, because SaveResult stores the position the iterator
            // is at together with the score.
            seen.push_back(CONCEPT::NextRelation(g.rex, &it));
            it.SaveResult(score);
        }
        std::vector<int> order;
        // Each call moves the iterator to the best result left and takes it out, and answers false
        // when none is left. For 0.5, 1, 0.25, 1, 0.5 that gives the records 1 and 3, then 0 and
        // 4, then 2.
        while (it.TakeBestResult())
            for (size_t i = 0; i < seen.size(); ++i)
                if (seen[i] == it.CurrentEntry())
                    order.push_back(static_cast<int>(i));
        EXPECT_EQ(order, c.expected) << c.what;
        EXPECT_EQ(it.SavedResultCount(), 0) << c.what;
    }
}

TEST(RelationSearch, FindLatestRelationByLink)
{
    WALKS g;
    // No face: the time of its T counts.
    CONCEPT* field = g.Make("field", 2);
    CONCEPT::CreateRelation(field, g.timePos, g.now, nullptr, 1.0f, 0);
    // Made without an instance link, so it has no concept face to carry a time, and its T has to
    // supply one.
    RELATION* toField = g.Raw(g.rex, g.walks, field, 1.0f);
    // Element ids as the relation table gives them; the records do not come
    // in id order (sameValue has a higher id than sameTime, found after it).
    struct {
        RELATION* relation;
        int32_t id;
    } ids[] = {{g.noTime, 10}, {g.sameValue, 35}, {g.sameTime, 30}, {g.later, 40}, {toField, 50}, {g.meal, 5}};
    // The numbers are set by hand because the latest relation is the one with the highest id. They
    // run against the order of creation in places, so an answer by position would show.
    for (const auto& c : ids)
        c.relation->id = c.id;
    // Rex has no time yet, so all his relations with this link compete and 50 wins. The steps
    // below then change truths and times one after another, and each relies on the state the last
    // one left.
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.walks, 0)->relation, toField) << "no time: any";
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.eats, 0)->relation, g.meal);
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.park, 0)->relation, nullptr) << "park is no link here";
    toField->data.SetTruth(-1.0f, 0);
    // With the 50 ruled out by its truth, the next highest walk is the one with 40.
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.walks, 0)->relation, g.later) << "negative passed over";
    toField->data.SetTruth(1.0f, 0);
    // From here Rex has a time of his own, and only relations at that very element count.
    CONCEPT::CreateRelation(g.rex, g.timePos, g.now, nullptr, 1.0f, 0);
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.walks, 0)->relation, toField) << "Rex now: T's time";
    toField->data.SetTruth(-1.0f, 0);
    // The walks with 35 and 40 have higher ids but other time elements, so the 30 wins. Its time
    // is the same element as Rex's.
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.walks, 0)->relation, g.sameTime)
        << "the face's time; the same value at another time element is another time";
    EXPECT_EQ(CONCEPT::FindLatestRelationByLink(g.rex, g.eats, 0)->relation, nullptr) << "a meal without time";
}

TEST(RelationSearch, FindActionRelation)
{
    GRAPH g;
    CONCEPT* actor = g.Make("Actor", 1);
    CONCEPT* food = g.Make("Food", 1);
    CONCEPT* chef = g.Make("chef", 2);
    CONCEPT* bone = g.Make("bone", 2);
    CONCEPT* rex = g.Make("Rex", 3);
    CONCEPT* eats = g.Make("eats", 0);
    CONCEPT* sleeps = g.Make("sleeps", 0);
    g.Parent(chef, actor);
    g.Parent(bone, food);
    // Equal to the next relation and found before it, but left without the flag. An answer that
    // ignored the flag would return this one.
    g.Raw(rex, eats, chef, 1.0f);
    RELATION* actedByChef = g.Raw(rex, eats, chef, 1.0f);
    RELATION* actedOnBone = g.Raw(rex, eats, bone, 1.0f);
    // Both flagged relations have the same S and link, so only the role asked for can choose
    // between chef and bone.
    actedByChef->data.flags |= kRelationFlag80;
    actedOnBone->data.flags |= kRelationFlag80;
    // A null role stands for Actor, which chef is a kind of. The element answered on a hit is the
    // link that was asked for, and a miss leaves it null, including when no link is given.
    struct {
        CONCEPT* link;
        CONCEPT* role;
        RELATION* expected;
        const char* what;
    } cases[] = {
        {eats, nullptr, actedByChef, "default role Actor; the first match has no flag 0x80"},
        {eats, food, actedOnBone, "another role"},
        {sleeps, nullptr, nullptr, "no such link"},
        {nullptr, nullptr, nullptr, "no link"},
    };
    for (const auto& c : cases) {
        CONCEPT::SEARCH_RESULT result;
        CONCEPT::FindActionRelation(rex, &result, c.link, c.role);
        EXPECT_EQ(result.entry->relation, c.expected) << c.what;
        EXPECT_EQ(result.element, c.expected ? c.link : nullptr) << c.what;
    }
}

// likes is defined by <Animal, likes, Food>: whatever likes is an Animal. Rex
// is a Statue (of stone) and a Dog; each of them likes something.
struct LIKES : GRAPH {
    CONCEPT* stone = Make("Stone", 0);
    CONCEPT* statue = Make("Statue", 1);
    CONCEPT* animal = Make("Animal", 2);
    CONCEPT* dog = Make("Dog", 3);
    CONCEPT* rex = Make("Rex", 4);
    CONCEPT* food = Make("Food", 1);
    CONCEPT* bone = Make("Bone", 2);
    CONCEPT* likes = Make("likes", 0);
    // The control for likes: the same relations with a link that has no definition. Any difference
    // between the two searches comes from the constraint.
    CONCEPT* plainLikes = Make("plainLikes", 0);
    CONCEPT* defining = Make("defining", 0);
    RELATION* definition = CONCEPT::CreateRelation(animal, defining, food, nullptr, 1.0f, 0);
    RELATION* statueIsStone = Parent(statue, stone);
    RELATION* dogIsAnimal = Parent(dog, animal);
    // Statue is linked before Dog, so that branch is walked first and would put its relations at
    // the front if it were not abandoned.
    RELATION* rexIsStatue = Parent(rex, statue);
    RELATION* rexIsDog = Parent(rex, dog);
    // Placed on the branch that is no Animal, one step above Rex; the one for Stone further down
    // lies a step beyond that. Together they show whether a failed branch is left at once or still
    // climbed.
    RELATION* statueLikes = Raw(statue, likes, bone, 1.0f);
    RELATION* dogLikes = Raw(dog, likes, bone, 1.0f);
    RELATION* stoneLikes = Raw(stone, likes, bone, 1.0f);
    RELATION* statuePlain = Raw(statue, plainLikes, bone, 1.0f);
    RELATION* dogPlain = Raw(dog, plainLikes, bone, 1.0f);
    RELATION* stonePlain = Raw(stone, plainLikes, bone, 1.0f);

    // Ties the definition to likes, which gives the link its constraint. It also makes likes the
    // link of the definition itself, so the definition turns up among the relations found with
    // likes.
    LIKES() { INTERFACEABLE::Attach(definition, likes, 0); }

    std::vector<RELATION*> Search(CONCEPT* node, CONCEPT* link, float truth)
    {
        RELATION_DATA_t pattern(node, link, nullptr, nullptr, truth, 0);
        std::vector<RELATION*> found;
        RITER it(node, &RITER_FILTERS[2], &RITER_FILTERS[1]);
        for (int guard = 0; guard < 10; ++guard) {
            CONCEPT::SEARCH_RESULT result;
            CONCEPT::SearchRelations(node, &result, &pattern, &it, 0);
            if (!result.entry->relation)
                break;
            found.push_back(result.entry->relation);
        }
        return found;
    }
};

TEST(RelationSearch, TypeConstraintAbandonsBranches)
{
    LIKES g;
    // Both directions of the tie are checked first: the link leads to its definition, and the
    // definition has the link at L. The lists below depend on both.
    ASSERT_EQ(RELATION::Cast(g.likes), g.definition);
    ASSERT_EQ(g.definition->data.L, g.likes);
    // Rex passes as an Animal through Dog. Statue does not, so its relation is skipped and Stone
    // above it is never reached. In the control rows the order is by distance: both parents of
    // Rex, then Stone.
    struct {
        CONCEPT* node;
        CONCEPT* link;
        std::vector<RELATION*> expected;
        const char* what;
    } cases[] = {
        {g.rex, g.plainLikes, {g.statuePlain, g.dogPlain, g.stonePlain}, "no constraint: every branch"},
        {g.rex, g.likes, {g.dogLikes, g.definition}, "the Statue branch (and Stone above it) is no Animal"},
        {g.dog, g.likes, {g.dogLikes, g.definition}, "Dog and Animal pass"},
        {g.stone, g.likes, {}, "the start element fails: the whole walk is dropped"},
        {g.stone, g.plainLikes, {g.stonePlain}, "the same relation without constraint"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.Search(c.node, c.link, 1.0f), c.expected) << c.what;
}

TEST(RelationSearch, Queries)
{
    WALKS g;
    // Neither this link nor the next one is passed to the queries below, which have to find them
    // in the memory by themselves.
    CONCEPT* follow = g.Make("followAction", 0);
    CONCEPT* result = g.Make("resultAction", 0);
    CONCEPT* sit = g.Make("sit", 1);
    CONCEPT* treat = g.Make("treat", 1);
    CONCEPT* toy = g.Make("toy", 1);
    CONCEPT* ball = g.Make("ball", 2);
    g.Parent(ball, toy);
    // The earlier action stands at S and the one that follows at T. The query takes them the other
    // way round, the following one first.
    RELATION* sitFollowsWalk = CONCEPT::CreateRelation(g.walks, follow, sit, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(sit, result, treat, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(sit, result, ball, nullptr, 1.0f, 0);
    // Puts sit at T of a result relation as well, so a query that looked at the wrong end would
    // answer with park.
    CONCEPT::CreateRelation(g.park, result, sit, nullptr, 1.0f, 0);

    EXPECT_EQ(CONCEPT::FindFollowRelation(sit, g.walks, 0), sitFollowsWalk);
    EXPECT_EQ(CONCEPT::FindFollowRelation(g.walks, sit, 0), nullptr) << "the order counts";

    CONCEPT::SEARCH_RESULT found;
    struct {
        CONCEPT* cls;
        CONCEPT* expected;
        const char* what;
    } results[] = {
        {nullptr, treat, "the first result: the far end T"},
        {toy, ball, "a kind of toy: the first passed over"},
        {g.park, nullptr, "Sit at T is no result of Sit"},
    };
    for (const auto& c : results) {
        // The same result is used for every row, so a miss has to clear it: the last row would
        // otherwise still show the ball from the row before.
        CONCEPT::FindResult(sit, &found, c.cls);
        EXPECT_EQ(found.element, c.expected) << c.what;
    }

    EXPECT_EQ(CONCEPT::FindCategoryResult(sit), nullptr) << "no result of category 0x1000";
    ball->conceptFlags |= 0x1000;
    // Treat is the first result of sit but lacks the flag, so the query goes on to the next one
    // instead of giving up.
    EXPECT_EQ(CONCEPT::FindCategoryResult(sit), ball) << "treat passed over";
    EXPECT_EQ(CONCEPT::FindCategoryResult(g.park), nullptr) << "park's result: park at S, sit at T; sit lacks 0x1000";
    sit->conceptFlags |= 0x1000;
    EXPECT_EQ(CONCEPT::FindCategoryResult(g.park), sit) << "the far end T of park's result";

    // The link of the third walk is its concept face, and the time position hangs on that and not
    // on the relation.
    CONCEPT* walk3 = CONCEPT::Cast(g.sameTime->data.L);
    CONCEPT::GetTimePos(walk3, &found, nullptr);
    EXPECT_EQ(found.element, g.now);
    RITER plain(walk3, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    CONCEPT::GetTimePos(walk3, &found, &plain);
    // The caller's iterator uses the plain filters here, and the time is found as it is with none
    // given.
    EXPECT_EQ(found.element, g.now) << "through the caller's plain iterator";
    CONCEPT::GetTimePos(walk3, &found, &plain);
    // The iterator stands behind the hit of the last call, so going on finds nothing more. A
    // search that started afresh would return the same time again.
    EXPECT_EQ(found.entry->relation, nullptr) << "resumed: one time position only";
    CONCEPT::GetTimePos(g.rex, &found, nullptr);
    EXPECT_EQ(found.element, nullptr) << "Rex has no time";
}

} // namespace

namespace {

// Rex and Bob own the bone, the bone owns nothing but is at S of one relation,
// Alice likes it (a link that is no action).
TEST(RelationSearch, FindLinkingSubject)
{
    GRAPH g;
    CONCEPT* linkAction = g.Make("linkAction", 0, kConceptAction);
    CONCEPT* owns = g.Make("owns", 0, kConceptAction);
    CONCEPT* sells = g.Make("sells", 0, kConceptAction);
    CONCEPT* likes = g.Make("likes", 0);
    // The links all come under linkAction, and a query without a link accepts the actions among
    // them.
    g.Parent(owns, linkAction);
    g.Parent(sells, linkAction);
    g.Parent(likes, linkAction);
    // Parenting under an action makes an action: a link that is none is one
    // whose flag was taken away.
    likes->conceptFlags &= ~kConceptAction;
    CONCEPT* bone = g.Make("bone", 2);
    CONCEPT* rex = g.Make("Rex", 4);
    CONCEPT* bob = g.Make("Bob", 4);
    CONCEPT* alice = g.Make("Alice", 4);
    CONCEPT* ball = g.Make("ball", 2);
    // Bone stands at S here, as an owner, and this is its first relation. It must not be named as
    // its own subject.
    CONCEPT::CreateRelation(bone, owns, ball, nullptr, 1.0f, 0);
    // Created before the two owners, so if links that are no actions were accepted, Alice would be
    // answered first.
    CONCEPT::CreateRelation(alice, likes, bone, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(rex, owns, bone, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(bob, owns, bone, nullptr, 1.0f, 0);

    CONCEPT* firstSubject = CONCEPT::FindLinkingSubject(bone, nullptr, nullptr, 0);
    EXPECT_EQ(firstSubject, rex) << "the bone at S and a link that is no action are passed over; got "
                                 << (firstSubject ? INTERFACEABLE::GetName(firstSubject) : "none");
    // Kept across the calls below, so each one goes on behind the last subject; the null that ends
    // the list comes after both owners.
    RITER it(bone, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    std::vector<CONCEPT*> subjects;
    for (int guard = 0; guard < 10; ++guard) {
        CONCEPT* subject = CONCEPT::FindLinkingSubject(bone, owns, &it, 0);
        if (!subject)
            break;
        subjects.push_back(subject);
    }
    EXPECT_EQ(subjects, (std::vector<CONCEPT*>{rex, bob})) << "resumed by the caller's iterator";
    // Sells is an action like owns, so the miss is due to the link asked for and not to its kind.
    EXPECT_EQ(CONCEPT::FindLinkingSubject(bone, sells, nullptr, 0), nullptr) << "nobody sells the bone";
    // The relation that was passed over for the bone is the right one from the other end: asked
    // about the ball, its S is the answer.
    EXPECT_EQ(CONCEPT::FindLinkingSubject(ball, nullptr, nullptr, 0), bone);
    EXPECT_EQ(CONCEPT::FindLinkingSubject(nullptr, nullptr, nullptr, 0), nullptr);
}

} // namespace
