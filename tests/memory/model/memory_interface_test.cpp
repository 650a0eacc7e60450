// The memory's plug-in interface, output list, bracket stack and deferred
// relation changes, driven as a plug-in would: through MEMORY_INTERFACE only
// wherever the interface reaches.
#include "core/crc32.h"
#include "core/exports.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_output.h"
#include "memory/model/riter.h"

#include "graph_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes a handle of kind 1 whose value is the checksum of the name, so it is tied to the text and
// not to an element. The same handle can be tried on another memory, and it stops resolving once
// the concept is renamed. The tests create no concept called "licorne", so its handle serves as
// the one that names nothing.
CONCEPT_HANDLE_t ByName(const char* name)
{
    return {Crc32(name, -1, 0), 1};
}

// Makes a handle of kind 0 whose value is the element's own address, so it is of use only while
// that element lives.
CONCEPT_HANDLE_t ByAddress(void* element)
{
    return {reinterpret_cast<uintptr_t>(element), 0};
}

// The relations that have node as their subject.
std::vector<RELATION*> SubjectRelations(CONCEPT* node)
{
    std::vector<RELATION*> found;
    // The array can hold empty slots, and it also holds relations in which the node is another
    // end. The null checks skip the first, and end index 0, the subject's, leaves out the second.
    for (COMPLETE_RELATION* e : node->relationEnds)
        if (e && e->relation && e->EndIndex() == 0)
            found.push_back(e->relation);
    return found;
}

// Each test gets a new fixture and so a new memory. g has to stay the first member: the concepts
// and api are initialised from it in the order of declaration. api is the same memory object seen
// through its interface, so a test can act through api and check the result in g.memory.
struct PLUGIN_FIXTURE : ::testing::Test {
    GRAPH g;
    CONCEPT* chat = g.Make("chat", 1);
    CONCEPT* mange = g.Make("mange", 1);
    CONCEPT* souris = g.Make("souris", 1);
    CONCEPT* lieu = g.Make("lieu", 1);
    MEMORY_INTERFACE* api = &g.memory;
};

TEST_F(PLUGIN_FIXTURE, ResolvesHandles)
{
    struct {
        const char* what;
        int op; // 0: Resolve, 1: ResolveById
        CONCEPT_HANDLE_t handle;
        // Null means that the handle must resolve to nothing. The two "mange" rows share one id
        // and differ in the kind alone: ResolveById finds the concept for kind 1 and gives null
        // for kind 2.
        INTERFACEABLE* expected;
    } cases[] = {
        {"address", 0, ByAddress(souris), souris},
        {"name id", 0, ByName("chat"), chat},
        {"unknown name id", 0, ByName("licorne"), nullptr},
        {"by id, kind 1", 1, ByName("mange"), mange},
        {"by id, kind 2", 1, {Crc32("mange", -1, 0), 2}, nullptr},
        {"by id, unknown", 1, ByName("licorne"), nullptr},
        // No user is bound in this memory: the user's fixed id names nothing.
        {"by id, user", 1, {0x4CA604A2u, 1}, nullptr},
    };
    for (const auto& c : cases) {
        INTERFACEABLE* got = c.op == 0 ? api->Resolve(&c.handle) : api->ResolveById(&c.handle);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A null handle is accepted by both calls and gives null, like a handle that names nothing.
    EXPECT_EQ(api->ResolveById(nullptr), nullptr);
    EXPECT_EQ(api->Resolve(nullptr), nullptr);
    EXPECT_EQ(api->GetMemory(), &g.memory);
    EXPECT_EQ(api->GetUserConcept(), nullptr);
}

// Subject, link and target are required: if one of them does not resolve, no relation is made. The
// fourth end is optional, and when it does not resolve the relation is still made with a null P.
TEST_F(PLUGIN_FIXTURE, CreatesRelationOnlyWhenSubjectLinkAndTargetResolve)
{
    // These handles hold name checksums and no addresses, so they can be built once here and
    // resolved in the fresh memory of each case.
    CONCEPT_HANDLE_t s = ByName("chat"), l = ByName("mange"), t = ByName("souris"), p = ByName("lieu");
    CONCEPT_HANDLE_t none = ByName("licorne");
    struct {
        const char* what;
        const CONCEPT_HANDLE_t *s, *l, *t, *p;
        bool created;
        // Used as a yes or no only: lieu belongs to the fixture's memory, while the relation is
        // made in the fresh one, so the check below compares P with lieu2 whenever this is not
        // null.
        INTERFACEABLE* expectedP;
    } cases[] = {
        {"all four resolve", &s, &l, &t, &p, true, lieu},
        {"unresolvable fourth end", &s, &l, &t, &none, true, nullptr},
        {"unresolvable target", &s, &l, &none, &p, false, nullptr},
        {"unresolvable link", &s, &none, &t, &p, false, nullptr},
        {"unresolvable subject", &none, &l, &t, &p, false, nullptr},
    };
    for (const auto& c : cases) {
        GRAPH fresh;
        // Each case on a memory of its own: the relations must not fold.
        CONCEPT* chat2 = fresh.Make("chat", 1);
        fresh.Make("mange", 1);
        fresh.Make("souris", 1);
        CONCEPT* lieu2 = fresh.Make("lieu", 1);
        MEMORY_INTERFACE* iface = &fresh.memory;
        iface->CreateRelation(c.s, c.l, c.t, c.p, 0.5f);
        // The subject's relations are counted even in the cases that must fail, so a relation made
        // with a missing link or target would show up here as a count of 1 instead of 0.
        std::vector<RELATION*> made = SubjectRelations(chat2);
        ASSERT_EQ(made.size(), c.created ? 1u : 0u) << c.what;
        if (c.created) {
            EXPECT_EQ(made[0]->data.P, c.expectedP ? static_cast<INTERFACEABLE*>(lieu2) : nullptr) << c.what;
            EXPECT_FLOAT_EQ(made[0]->data.fTruth, 0.5f) << c.what;
        }
    }
}

TEST_F(PLUGIN_FIXTURE, NamesDeletesAndInstantiates)
{
    CONCEPT_HANDLE_t h = ByName("chat");
    CONCEPT* first = api->CreateInstance(&h, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(first), "Simu:chat");
    // Same source concept, so the same wanted name. The check below compares the first ten
    // characters, "Simu:chat(", which includes the opening bracket of the suffix and leaves what
    // follows it open.
    CONCEPT* second = api->CreateInstance(&h, 0);
    ASSERT_NE(second, nullptr);
    // The name is taken: the second gets the clash suffix.
    EXPECT_EQ(std::strncmp(INTERFACEABLE::GetName(second), "Simu:chat(", 10), 0) << INTERFACEABLE::GetName(second);
    CONCEPT_HANDLE_t none = ByName("licorne");
    EXPECT_EQ(api->CreateInstance(&none, 1), nullptr);

    EXPECT_EQ(api->SetName(&none, "x"), 0) << "a handle that names nothing is not renamed";
    CONCEPT_HANDLE_t m = ByName("mange");
    // A rename changes what the concept is found by: the handle made from the new name now gives
    // the same concept, and the handle made from the old name gives null.
    EXPECT_EQ(api->SetName(&m, "devore"), 1);
    CONCEPT_HANDLE_t renamed = ByName("devore");
    EXPECT_EQ(api->Resolve(&renamed), mange);
    EXPECT_EQ(api->Resolve(&m), nullptr);

    CONCEPT_HANDLE_t s = ByName("souris");
    api->Delete(&none); // nothing happens
    // The result is checked through the handle, since the fixture's souris pointer must not be
    // relied on after the deletion.
    api->Delete(&s);
    EXPECT_EQ(api->Resolve(&s), nullptr);
}

TEST_F(PLUGIN_FIXTURE, PausesAndRuns)
{
    // Set by hand so that the pause has a flag to clear, whatever state a new memory starts in.
    g.memory.internalFlags |= kMemoryRunning;
    api->SetPaused(1);
    EXPECT_EQ(g.memory.internalFlags & kMemoryRunning, 0u);
    api->SetPaused(0);
    EXPECT_NE(g.memory.internalFlags & kMemoryRunning, 0u);
}

TEST_F(PLUGIN_FIXTURE, ReadsTheOutputListInOrderTwice)
{
    EXPECT_EQ(api->PopOutput(), nullptr);
    // The second round shows that the list can be filled again after it was read to its end, and
    // that nothing of the first round comes back.
    for (int round = 0; round < 2; ++round) {
        g.memory.Output("bonjour", nullptr);
        g.memory.Output("au revoir", nullptr);
        // Each text is compared before the next PopOutput, so the test does not depend on how long
        // a popped pointer stays valid.
        const char* first = api->PopOutput();
        ASSERT_NE(first, nullptr) << "round " << round;
        EXPECT_STREQ(first, "bonjour") << "round " << round;
        const char* second = api->PopOutput();
        ASSERT_NE(second, nullptr) << "round " << round;
        EXPECT_STREQ(second, "au revoir") << "round " << round;
        EXPECT_EQ(api->PopOutput(), nullptr) << "round " << round;
    }
}

struct UTTERANCE_CALL {
    CONCEPT* speaker;
    CONCEPT* listener;
    CONCEPT* sentence;
};
// The service is a plain function pointer and can carry no state, so the calls are noted in a
// global that the test clears before use.
std::vector<UTTERANCE_CALL> g_utterances;

// Stands in for the service that makes the utterance relation. It notes the request and returns
// null, so the test counts requests and no relation is made.
RELATION* NoteUtterance(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence)
{
    g_utterances.push_back({speaker, listener, sentence});
    return nullptr;
}

TEST_F(PLUGIN_FIXTURE, OutputMakesTheUtteranceOnlyWithoutARelation)
{
    CONCEPT* owner = g.Make("agent", 1);
    // Binds the agent as the memory's owner. It is the speaker expected in the noted calls below.
    INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1);
    // The services are shared beyond this fixture's memory, so they are copied here and put back
    // below. The loop uses EXPECT only, and the restore comes before the first ASSERT, so a failed
    // check cannot leave NoteUtterance installed for later tests.
    MEMORY_DIALOG_SERVICES_t saved = GetMemoryDialogServices();
    GetMemoryDialogServices().createUtteranceRelation = NoteUtterance;
    g_utterances.clear();
    RELATION* said = g.Parent(chat, mange);
    struct {
        const char* text;
        RELATION* relation;
        // A running total over the cases: the first text asks for one utterance, the second comes
        // with a relation and leaves the total at 1, and the third brings it to 2.
        size_t utterances; // utterance relations asked for so far
    } cases[] = {
        {"bonjour", nullptr, 1},
        {"je sais", said, 1},
        {"bonjour", nullptr, 2},
    };
    for (const auto& c : cases) {
        g.memory.Output(c.text, c.relation);
        EXPECT_EQ(g_utterances.size(), c.utterances) << c.text;
    }
    GetMemoryDialogServices() = saved;
    ASSERT_EQ(g_utterances.size(), 2u);
    EXPECT_EQ(g_utterances[0].speaker, owner) << "the agent speaks";
    EXPECT_EQ(g_utterances[0].listener, nullptr) << "no user is bound";
    ASSERT_NE(g_utterances[0].sentence, nullptr);
    EXPECT_STREQ(INTERFACEABLE::GetName(g_utterances[0].sentence), "S:'bonjour'");
    EXPECT_EQ(g_utterances[1].sentence, g_utterances[0].sentence) << "one concept per sentence";
    // Every utterance reaches the list, with or without its relation.
    for (const auto& c : cases) {
        const char* text = api->PopOutput();
        ASSERT_NE(text, nullptr) << c.text;
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(api->PopOutput(), nullptr);
}

int g_inputCalls = 0;
void InputA(MEMORY*, const char*) { ++g_inputCalls; }
void InputB(MEMORY*, const char*) { ++g_inputCalls; }
void FocusA(CONCEPT*) {}

TEST_F(PLUGIN_FIXTURE, ExchangesCallbacks)
{
    // The rows depend on their order: each expected previous callback is the one installed by the
    // row before. Installing null removes the callback, so the row after the removal gets null
    // back.
    struct {
        const char* what;
        MEMORY_INPUT_CALLBACK install;
        MEMORY_INPUT_CALLBACK expectedPrevious;
    } cases[] = {
        {"first install", InputA, nullptr},
        {"second install", InputB, InputA},
        {"removal", nullptr, InputB},
        {"again empty", InputA, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api->ExchangeInputCallback(c.install), c.expectedPrevious) << c.what;
    // The last row of the table left InputA in place.
    EXPECT_EQ(g.memory.io.inputCallback, InputA);
    EXPECT_EQ(g_inputCalls, 0) << "exchanging calls nothing";

    EXPECT_EQ(api->ExchangeFocusCallback(FocusA), nullptr);
    EXPECT_EQ(api->ExchangeFocusCallback(nullptr), FocusA);
}

TEST_F(PLUGIN_FIXTURE, InputTextRegistersOnlyRealText)
{
    // The rows share one memory, so brackets is the stack's depth so far. Text that starts with a
    // newline is refused even though it holds words, while a leading space and tab do not hinder a
    // pattern. The last row has an empty target: it returns 0 and leaves the depth at 1.
    struct {
        const char* text;
        int32_t expected;
        int32_t brackets;
    } cases[] = {
        {"", 0, 0},
        {"\nchat mange souris", 0, 0},
        {" \t<chat, mange, souris>", 1, 1},
        {"<chat, mange, >", 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(api->InputText(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(g.memory.io.BracketCount(), c.brackets) << '"' << c.text << '"';
    }
    EXPECT_EQ(api->InputText(nullptr), 0);
    // The entry on top is still that of the third row, since the incomplete pattern after it
    // pushed nothing.
    BRACKET_ENTRY* top = g.memory.GetTopBracket();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->relation, nullptr);
    EXPECT_EQ(top->relation->data.S, chat);
    EXPECT_EQ(top->relation->data.T, souris);
}

std::vector<std::string> g_events;
CONCEPT* g_eventListener = nullptr;

// Notes the text and the listener it is addressed to, and returns 1, the result the test expects
// from InputText for plain text.
int32_t NoteDialogEvent(MEMORY*, const char* text, CONCEPT*, CONCEPT* listener)
{
    g_events.push_back(text);
    g_eventListener = listener;
    return 1;
}

TEST_F(PLUGIN_FIXTURE, InputTextGoesToTheDialogAddressedToTheOwner)
{
    // The listener expected below: text that comes in is addressed to the memory's owner.
    CONCEPT* owner = g.Make("agent", 1);
    INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1);
    MEMORY_DIALOG_SERVICES_t saved = GetMemoryDialogServices();
    GetMemoryDialogServices().registerDialogEvent = NoteDialogEvent;
    g_events.clear();
    EXPECT_EQ(api->InputText("bonjour"), 1);
    EXPECT_EQ(api->InputText("\nbonjour"), 0);
    EXPECT_EQ(api->InputText("<chat, mange, souris>"), 1) << "relation notation is no dialog event";
    // Restored before the ASSERT further down, which would leave the test early on a failure.
    GetMemoryDialogServices() = saved;
    // Of the three inputs only the first got here: the second starts with a newline, and the third
    // was built as a relation pattern.
    EXPECT_EQ(g_events, std::vector<std::string>{"bonjour"});
    EXPECT_EQ(g_eventListener, owner);

    // The least form: a sentence concept and the relation <speaker, sentence, listener>.
    RELATION* r = CreateLeastUtteranceRelation(owner, chat, MakeLeastSentenceConcept(&g.memory, "salut"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.S, owner);
    EXPECT_STREQ(INTERFACEABLE::GetName(r->data.L), "S:'salut'");
    EXPECT_EQ(r->data.T, chat);
    // Without a listener the relation has no target, and null is returned instead of a partly
    // filled relation.
    EXPECT_EQ(CreateLeastUtteranceRelation(owner, nullptr, chat), nullptr);
}

// Only its address matters: it lets the test tell the program's own object from one that came from
// elsewhere.
int g_ownUiObject = 0;
void* GetMemoryUiObject() { return &g_ownUiObject; }
// The program's own memory-UI object, as the program registers it.
BREVANTA_EXPORT(GetMemoryUiObject, MEMORY_UI_OBJECT);

// Whatever the prefix, be it a path, an unknown name or null, the call must fall back on the
// object the program registers itself.
TEST_F(PLUGIN_FIXTURE, MemoryUiObjectNeverComesFromElsewhere)
{
    struct {
        const char* prefix;
    } cases[] = {
        {"../../tmp/x"}, // a path outside the program's folder is never loaded
        {"/tmp/x"},
        {"Absent"},      // no such plug-in beside the program
        {nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api->GetMemoryUiObject(c.prefix), &g_ownUiObject) << (c.prefix ? c.prefix : "(null)");
}

//-------------------------------------------------------------------------
// Bracket stack
//-------------------------------------------------------------------------

TEST_F(PLUGIN_FIXTURE, BuildsPatternsOnTheBracketStack)
{
    // The rows share one stack, so depth adds up. Failed patterns, among them one without its
    // closing bracket, leave it at 1. The nested pattern raises it from 1 to 2 and not to 3: the
    // inner relation is built but leaves no entry of its own.
    struct {
        const char* text;
        int32_t built;
        int32_t depth; // stack depth afterwards
    } cases[] = {
        {"<chat, mange, souris, lieu, 0.5>", 1, 1},
        {"<chat, mange, >", 0, 1},
        {"pas de motif", 0, 1},
        {"<chat, mange, souris | le chat mange", 0, 1},
        {"<chat, <souris, mange, lieu>, souris>", 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.memory.CreateRelationFromText(c.text), c.built) << c.text;
        EXPECT_EQ(g.memory.io.BracketCount(), c.depth) << c.text;
    }
    BRACKET_ENTRY* top = g.memory.GetTopBracket();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->relation, nullptr);
    // The nested pattern was built first and its concept is the link.
    CONCEPT* link = CONCEPT::Cast(top->relation->data.L);
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link, mange);
    // The inner relation is looked up from its subject, souris, with lieu as its target.
    // Inheritance relations are left out, as they are not what the pattern asked for. Exactly one
    // must be found, so the inner pattern was built once.
    int32_t nestedFound = 0;
    for (RELATION* r : SubjectRelations(souris))
        if (r->data.T == lieu && r->data.L != g.inherit) {
            ++nestedFound;
            // The nested relation's concept took the link slot; the outer
            // relation's own concept then replaced it, under it.
            CONCEPT* nestedConcept = CONCEPT::Cast(r->data.L);
            ASSERT_NE(nestedConcept, nullptr);
            EXPECT_NE(nestedConcept, mange);
            EXPECT_TRUE(CONCEPT::IsA(link, nestedConcept));
        }
    EXPECT_EQ(nestedFound, 1);
    EXPECT_NE(top->buildTime, 0);

    // Removes the nested pattern's entry. Below it lies the entry of the first row, with its
    // fourth end lieu and its truth of 0.5, which shows that the failed rows in between left it
    // alone.
    g.memory.PopBracket();
    top = g.memory.GetTopBracket();
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->relation->data.fTruth, 0.5f);
    EXPECT_EQ(top->relation->data.P, lieu);
    g.memory.PopBracket();
    EXPECT_EQ(g.memory.GetTopBracket(), nullptr);
    g.memory.PopBracket(); // an empty stack stays empty
    EXPECT_EQ(g.memory.io.BracketCount(), 0);
}

TEST_F(PLUGIN_FIXTURE, RebuildsAnEntryWhileTheStackGrows)
{
    // Three entries fill the stack's capacity: the fourth push moves the
    // storage that holds the entry being rebuilt.
    ASSERT_EQ(g.memory.CreateRelationFromText("<chat, mange, souris>"), 1);
    ASSERT_EQ(g.memory.CreateRelationFromText("<souris, mange, lieu>"), 1);
    ASSERT_EQ(g.memory.CreateRelationFromText("<lieu, mange, chat>"), 1);
    // The argument points into the stack's own storage, and the push that this call makes takes
    // the count from 3 to 4 and moves that storage. What the new entry needs has to come through
    // the move, which the text and the subject checked below confirm.
    ASSERT_EQ(g.memory.CreateRelationFromBracket(&(*g.memory.io.brackets)[0]), 1);
    ASSERT_EQ(g.memory.io.BracketCount(), 4);
    EXPECT_STREQ(g.memory.GetTopBracket()->text, "<chat, mange, souris>");
    EXPECT_EQ(g.memory.GetTopBracket()->relation->data.S, chat);
}

TEST_F(PLUGIN_FIXTURE, QueryEntryIsNotBuilt)
{
    ASSERT_EQ(g.memory.CreateRelationFromText("<chat, mange, souris>"), 1);
    BRACKET_ENTRY* top = g.memory.GetTopBracket();
    // The relation built a moment ago is cleared so that a new build would be visible, then the
    // entry is marked as a query. Build must return 0, leave the relation null and not pop the
    // entry.
    top->relation = nullptr;
    top->queryFlag = 1;
    EXPECT_EQ(BRACKET::Build(top, &g.memory), 0);
    EXPECT_EQ(top->relation, nullptr);
    EXPECT_EQ(g.memory.io.BracketCount(), 1) << "a query entry stays on the stack";
}

//-------------------------------------------------------------------------
// Deferred relation changes
//-------------------------------------------------------------------------

struct DEFERRED_FIXTURE : ::testing::Test {
    GRAPH g;
    CONCEPT* a = g.Make("a", 1);
    CONCEPT* b = g.Make("b", 1);
    CONCEPT* c = g.Make("c", 1);
    // Static because the callback is a plain function pointer without access to the fixture. It
    // holds the entries in the order in which their changes were applied.
    static std::vector<COMPLETE_RELATION*> applied;

    static void Note(COMPLETE_RELATION* entry, const RELATION_CHANGE_t*) { applied.push_back(entry); }

    // The list outlives each test, so it is emptied here before the callback can add to it.
    DEFERRED_FIXTURE()
    {
        applied.clear();
        g.memory.reactivationCallback = Note;
    }

    // One change per relation (at its subject's end entry), hook asked.
    void Queue(std::vector<RELATION*> relations)
    {
        // The 1 asks for the hook, without which an applied change would not appear in the list.
        // The 20 is the change's energy. Queueing in the order given lets the tests check the
        // order of application.
        for (RELATION* r : relations)
            g.memory.QueueRelationChange(RELATION_CHANGE_t(r->FindEndEntry(0), 1, 0, 20, -1, -1));
    }
};
std::vector<COMPLETE_RELATION*> DEFERRED_FIXTURE::applied;

// The inner blocks set the lifetimes the test is about. With two iterators, and then with one, an
// unforced flush returns 0 and the queue stays at 2. When outer goes out of scope the queue is
// applied without a further call, in the order of queueing.
TEST_F(DEFERRED_FIXTURE, FlushWaitsForTheLastIterator)
{
    RELATION* ab = g.Parent(a, b);
    RELATION* bc = g.Parent(b, c);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(bc, nullptr);
    {
        RITER outer(a, nullptr, nullptr);
        {
            RITER inner(b, nullptr, nullptr);
            Queue({ab, bc});
            // Start 0 and end -1 cover the whole queue, and the last 0 means not forced, so living
            // iterators hold the flush back.
            EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 0);
            EXPECT_EQ(g.memory.deferredChanges.count, 2);
            EXPECT_TRUE(applied.empty());
        }
        // One iterator still lives: nothing is applied yet.
        EXPECT_EQ(g.memory.deferredChanges.count, 2);
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 0);
    }
    EXPECT_EQ(g.memory.deferredChanges.count, 0) << "the last iterator to end applies the queue";
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], ab->FindEndEntry(0));
    EXPECT_EQ(applied[1], bc->FindEndEntry(0));
    EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 1) << "an empty queue flushes";
}

TEST_F(DEFERRED_FIXTURE, ForcedFlushOfARangeAppliesOnlyThatRange)
{
    RELATION* ab = g.Parent(a, b);
    RELATION* bc = g.Parent(b, c);
    RELATION* ac = g.Parent(a, c);
    RITER alive(a, nullptr, nullptr);
    Queue({ab, bc, ac});
    // The last argument forces the flush although an iterator lives. The end is exclusive: from 1
    // to 2 takes index 1 alone, the change of bc. The two others close the gap and keep their
    // order, ab at 0 and ac at 1.
    EXPECT_EQ(g.memory.FlushDeferredChanges(1, 2, 1), 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], bc->FindEndEntry(0));
    ASSERT_EQ(g.memory.deferredChanges.count, 2);
    EXPECT_EQ(g.memory.deferredChanges[0].entry, ab->FindEndEntry(0));
    EXPECT_EQ(g.memory.deferredChanges[1].entry, ac->FindEndEntry(0));
}

TEST_F(DEFERRED_FIXTURE, QueuesAreKeptPerMemory)
{
    // Declared before the iterator on it, so the iterator ends first, while its memory still
    // exists.
    GRAPH other;
    CONCEPT* x = other.Make("x", 1);
    CONCEPT* y = other.Make("y", 1);
    RELATION* xy = other.Parent(x, y);
    RELATION* ab = g.Parent(a, b);
    // An iterator of the other memory does not hold this memory's changes back.
    RITER foreign(x, nullptr, nullptr);
    Queue({ab});
    other.memory.QueueRelationChange(RELATION_CHANGE_t(xy->FindEndEntry(0), 1, 0, 20, -1, -1));
    EXPECT_EQ(g.memory.FlushDeferredChanges(0, -1, 0), 1);
    EXPECT_EQ(g.memory.deferredChanges.count, 0);
    // The same call that succeeded on the first memory returns 0 here, because the living iterator
    // belongs to this one, and its change stays queued.
    EXPECT_EQ(other.memory.FlushDeferredChanges(0, -1, 0), 0);
    EXPECT_EQ(other.memory.deferredChanges.count, 1);
}

struct HOOK_RECORD {
    std::vector<int32_t> beginWords;
    int32_t ends = 0;
    CONCEPT* watched = nullptr;
    // The concept's own end array, noted before the change. It is compared by address with the
    // array the hook finds.
    const END_RECORD_REF* original = nullptr;
    std::vector<COMPLETE_RELATION*> seen; // what the hook saw at the watched concept
    bool sawCopy = false;
};
HOOK_RECORD g_hooks;

void BeginHook(MEMORY*, int32_t word) { g_hooks.beginWords.push_back(word); }
void EndHook(MEMORY*) { ++g_hooks.ends; }
// Reads the concept as a real hook would. The entries are copied out because the array seen here
// is replaced by the concept's own once the hook has returned.
void ChangeHook(COMPLETE_RELATION*, const RELATION_CHANGE_t*)
{
    CONCEPT* node = g_hooks.watched;
    g_hooks.sawCopy = node->relationEnds.data != g_hooks.original;
    g_hooks.seen.assign(node->relationEnds.begin(), node->relationEnds.end());
}

TEST_F(DEFERRED_FIXTURE, HooksAroundAFlush)
{
    g_hooks = HOOK_RECORD();
    g.memory.io.changeBeginHook = BeginHook;
    g.memory.io.changeEndHook = EndHook;
    Queue({g.Parent(a, b), g.Parent(b, c)});
    // An end of -1 gives the hook the word 2. An explicit end gives it the state of the
    // kMemoryNoLock flag instead: 0 when clear, the flag's own value when set.
    struct {
        const char* what;
        int32_t end;
        uint32_t noLock;
        int32_t expectedWord;
    } cases[] = {
        {"whole queue", -1, 0, 2},
        {"explicit range", 1, 0, 0},
        {"explicit range without locking", 1, kMemoryNoLock, static_cast<int32_t>(kMemoryNoLock)},
    };
    for (const auto& c : cases) {
        g_hooks.beginWords.clear();
        // Clears the flag and sets it again only if the case asks for it, so no case inherits it
        // from the one before and the other flags stay as they were.
        g.memory.internalFlags = (g.memory.internalFlags & ~kMemoryNoLock) | c.noLock;
        CallChangeBeginHook(&g.memory, c.end);
        ASSERT_EQ(g_hooks.beginWords.size(), 1u) << c.what;
        EXPECT_EQ(g_hooks.beginWords[0], c.expectedWord) << c.what;
    }
    g.memory.internalFlags &= ~kMemoryNoLock;
    CallChangeEndHook(&g.memory);
    EXPECT_EQ(g_hooks.ends, 1);
    g.memory.io.changeBeginHook = nullptr;
    g.memory.io.changeEndHook = nullptr;
    CallChangeBeginHook(&g.memory, -1); // empty hooks are skipped
    CallChangeEndHook(&g.memory);
    EXPECT_EQ(g_hooks.ends, 1);
}

TEST_F(DEFERRED_FIXTURE, ChangeHookSeesACopyOfTheEndArray)
{
    RELATION* ab = g.Parent(a, b);
    g.Parent(a, c);
    g_hooks = HOOK_RECORD();
    g_hooks.watched = a;
    g_hooks.original = a->relationEnds.data;
    std::vector<COMPLETE_RELATION*> before(a->relationEnds.begin(), a->relationEnds.end());
    g.memory.reactivationCallback = ChangeHook;
    struct {
        const char* what;
        int32_t notify;
        bool called;
    } cases[] = {
        {"hook asked", 1, true},
        {"hook not asked", 0, false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that an empty list afterwards means the hook was not called.
        g_hooks.seen.clear();
        g_hooks.sawCopy = false;
        FinishRelationChange(&g.memory, RELATION_CHANGE_t(ab->FindEndEntry(0), c.notify, 0, 20, -1, -1));
        EXPECT_EQ(!g_hooks.seen.empty(), c.called) << c.what;
        if (c.called) {
            EXPECT_TRUE(g_hooks.sawCopy) << c.what;
            EXPECT_EQ(g_hooks.seen, before) << c.what;
        }
        // Holds in both cases: with the hook the array was swapped and put back, without it the
        // address must not change either.
        EXPECT_EQ(a->relationEnds.data, g_hooks.original) << c.what << ": the concept's own array is back";
        EXPECT_EQ(std::vector<COMPLETE_RELATION*>(a->relationEnds.begin(), a->relationEnds.end()), before) << c.what;
    }
    // A default change names no entry. The call has to get through it, and no result is checked.
    FinishRelationChange(&g.memory, RELATION_CHANGE_t());
}

// A flush that moves a relation: the hook sees the order before the move, the
// concept keeps the order after it, and the view's storage is kept from one
// change to the next (no allocation per change).
TEST_F(DEFERRED_FIXTURE, ChangeHookSeesTheOrderBeforeTheMove)
{
    CONCEPT* has = g.Make("has", 0);
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(CONCEPT::CreateRelation(a, has, g.Make(("T" + std::to_string(i)).c_str(), 1), nullptr, 1.0f, 0),
                  nullptr);
    g_hooks = HOOK_RECORD();
    g_hooks.watched = a;
    // Taken after the six relations are made, since adding ends may move the array.
    g_hooks.original = a->relationEnds.data;
    g.memory.reactivationCallback = ChangeHook;
    struct {
        const char* what;
        int32_t from;
        int32_t to;
    } cases[] = {
        {"the last relation moves to the front", 5, 0},
        {"the front relation stays", 0, 0},
    };
    // Null during the first case, which has nothing to compare with. From the second case on, the
    // view must still be at the address it had before.
    const END_RECORD_REF* keptView = nullptr;
    for (const auto& c : cases) {
        std::vector<COMPLETE_RELATION*> before(a->relationEnds.begin(), a->relationEnds.end());
        COMPLETE_RELATION* entry = a->relationEnds[c.from];
        // The moved relation holds half of the concept's power: energy 20 takes it to the front.
        a->relationalEnergy = entry->relation->fPower * 2.0f;
        // With no inheritance energy the concept's total is the relational energy alone, twice the
        // relation's power, and the relation's share is one half.
        a->inheritanceEnergy = 0.0f;
        // The expected order is worked out by hand. Moving from 5 to 0 turns 0 1 2 3 4 5 into 5 0
        // 1 2 3 4. In the second case the entry just moved is at the front already, and the order
        // stays the same.
        std::vector<COMPLETE_RELATION*> after = before;
        after.erase(after.begin() + c.from);
        after.insert(after.begin() + c.to, entry);
        g.memory.QueueRelationChange(RELATION_CHANGE_t(entry, 1, 0, 20, -1, -1));
        ASSERT_EQ(g.memory.FlushDeferredChanges(0, -1, 1), 1) << c.what;
        EXPECT_TRUE(g_hooks.sawCopy) << c.what;
        EXPECT_EQ(g_hooks.seen, before) << c.what << ": the hook sees the order before the change";
        EXPECT_EQ(a->relationEnds.data, g_hooks.original) << c.what;
        EXPECT_EQ(std::vector<COMPLETE_RELATION*>(a->relationEnds.begin(), a->relationEnds.end()), after) << c.what;
        // Each entry also knows its own place, so a move has to renumber the entries it shifted
        // and not just the one it moved.
        for (int32_t i = 0; i < a->RelationEndCount(); ++i)
            EXPECT_EQ(a->relationEnds[i]->Position(), i) << c.what << ": position of " << i;
        ASSERT_NE(g.memory.io.changeView.data, nullptr) << c.what;
        if (keptView) {
            EXPECT_EQ(g.memory.io.changeView.data, keptView) << c.what << ": the storage is kept";
        }
        keptView = g.memory.io.changeView.data;
    }
    g.memory.reactivationCallback = nullptr;
}

// A hook that links the watched concept anew: the new end stays with it.
CONCEPT* g_linkTarget = nullptr;
RELATION* g_linked = nullptr;
// Adds an end to the watched concept while the hook runs, when the concept shows a copy in place
// of its own array. That end has to be carried over when the own array comes back.
void LinkingHook(COMPLETE_RELATION*, const RELATION_CHANGE_t*)
{
    g_linked = CONCEPT::CreateRelation(g_hooks.watched, g_linkTarget, g_linkTarget, nullptr, 1.0f, 0);
}

TEST_F(DEFERRED_FIXTURE, EndsAddedByTheChangeHookAreKept)
{
    RELATION* ab = g.Parent(a, b);
    g_hooks = HOOK_RECORD();
    g_hooks.watched = a;
    g_linkTarget = c;
    g_linked = nullptr;
    g.memory.reactivationCallback = LinkingHook;
    FinishRelationChange(&g.memory, RELATION_CHANGE_t(ab->FindEndEntry(0), 1, 0, 20, -1, -1));
    // Removed as soon as the change is done, so that no later change in this memory makes a
    // further relation.
    g.memory.reactivationCallback = nullptr;
    ASSERT_NE(g_linked, nullptr);
    // The whole array is searched, since the test sets no rule for where the new end is placed.
    bool found = false;
    for (COMPLETE_RELATION* entry : a->relationEnds)
        found = found || (entry && entry->relation == g_linked);
    EXPECT_TRUE(found) << "the relation the hook made is one of the concept's ends";
}

} // namespace
