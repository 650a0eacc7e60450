// Tests of the memory API helpers added around the memory object: concept
// deletion, relation allocation, pass control of the searches, question
// placeholders ("WH$" tokens) and the bracket-stack entry's parse.
#include "memory/model/memory_api.h"

#include "graph_fixture.h"
#include "memory/model/core_types.h"
#include "memory/model/type_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int32_t RelationCount(MEMORY& memory)
{
    return memory.GetTableFor(StaticType(ST_RELATION))->elements.count;
}

//-------------------------------------------------------------------------
// DeleteConcept and AllocRelation
//-------------------------------------------------------------------------

TEST(MemoryDeleteConcept, TheConceptAndItsRelationsGo)
{
    struct {
        const char* name;
        bool asSubject; // a relation <doomed, likes, other>
        bool asTarget;  // a relation <other, likes, doomed>
    } cases[] = {
        {"alone", false, false},
        {"subject of a relation", true, false},
        {"target of a relation", false, true},
        {"both", true, true},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* likes = g.Make("likes", 0);
        CONCEPT* other = g.Make("other", 1);
        CONCEPT* doomed = g.Make("doomed", 1);
        RELATION* first = c.asSubject ? g.Raw(doomed, likes, other, 1.0f) : nullptr;
        RELATION* second = c.asTarget ? g.Raw(other, likes, doomed, 1.0f) : nullptr;
        const int32_t before = RelationCount(g.memory);
        g.memory.DeleteConcept(doomed);
        EXPECT_EQ(g.memory.FindConceptByName("doomed"), nullptr) << c.name;
        EXPECT_EQ(RelationCount(g.memory), before - (first ? 1 : 0) - (second ? 1 : 0)) << c.name;
        // The surviving ends keep no entry of the destroyed relations.
        EXPECT_EQ(other->RelationEndCount(), 0) << c.name;
        EXPECT_EQ(likes->RelationEndCount(), 0) << c.name;
        EXPECT_EQ(g.memory.FindConceptByName("other"), other) << c.name;
    }
    GRAPH g;
    g.memory.DeleteConcept(nullptr); // nothing to do, nothing to break
}

TEST(MemoryAllocRelation, HeldTimedAndRegisteredOnRequest)
{
    struct {
        int registered;
        bool hasId;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        GRAPH g;
        g.memory.SetTime(123456);
        RELATION* r = g.memory.AllocRelation(c.registered);
        ASSERT_NE(r, nullptr) << c.registered;
        EXPECT_TRUE(r->data.flags & kRelationHeld) << c.registered;
        EXPECT_EQ(r->creationTime, 123456) << c.registered;
        EXPECT_EQ(r->id != -1, c.hasId) << c.registered;
        if (c.hasId) {
            EXPECT_EQ(g.memory.GetTableFor(StaticType(ST_RELATION))->GetIdIndex()->Find(r->id, 0), r);
        }
        EXPECT_EQ(r->data.S, nullptr);
        g.memory.DeleteRelation(r);
    }
    // Two registered relations never share an id.
    GRAPH g;
    RELATION* a = g.memory.AllocRelation(1);
    RELATION* b = g.memory.AllocRelation(1);
    EXPECT_NE(a->id, b->id);
}

//-------------------------------------------------------------------------
// ContinueSearch
//-------------------------------------------------------------------------

int32_t g_hookCalls = 0;
int32_t g_hookLastWord = 0;
int32_t AgreeUpToThree(int32_t clusterWord, int32_t pass)
{
    ++g_hookCalls;
    g_hookLastWord = clusterWord;
    return pass < 3;
}
int32_t NeverAgree(int32_t, int32_t)
{
    ++g_hookCalls;
    return 0;
}

TEST(MemoryContinueSearch, PassesRun)
{
    struct {
        const char* name;
        int32_t (*hook)(int32_t, int32_t);
        int32_t noMore;
        int32_t passes;    // passes that run
        int32_t hookCalls; // times the hook is asked
    } cases[] = {
        {"no hook: one pass", nullptr, 0, 1, 0},
        {"a hook that agrees up to pass 3", AgreeUpToThree, 0, 3, 3},
        {"the no-more flag stops before the hook", AgreeUpToThree, 1, 1, 0},
        {"a hook that refuses", NeverAgree, 0, 1, 1},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* element = g.Make("searched", 0);
        g.memory.searchHook = c.hook;
        g_hookCalls = 0;
        int32_t counter = 0;
        int32_t passes = 0;
        while (g.memory.ContinueSearch(element, &counter, c.noMore) && passes < 10)
            ++passes;
        EXPECT_EQ(passes, c.passes) << c.name;
        EXPECT_EQ(counter, c.passes) << c.name << ": the counter counts the passes that ran";
        EXPECT_EQ(g_hookCalls, c.hookCalls) << c.name;
    }
    GRAPH g;
    EXPECT_EQ(g.memory.ContinueSearch(nullptr, nullptr, 0), 0) << "no counter: no pass";
}

//-------------------------------------------------------------------------
// Question placeholders and tokens
//-------------------------------------------------------------------------

struct VOCABULARY : GRAPH {
    CONCEPT* actor = Make("Actor", 0);
    CONCEPT* whWord = Make("whWord", 0);
    CONCEPT* person = Make("person", 0);
    CONCEPT* chat = Make("chat", 1);
    CONCEPT* mange = Make("mange", 0);
    CONCEPT* souris = Make("souris", 1);
};

TEST(MemoryResolveConceptName, WhTokensMakeQuestionPlaceholders)
{
    struct {
        const char* token;
        const char* name;     // of the concept made
        const char* parent;   // it is a kind of
        bool placeholder;     // a whWord with concept flag bit 0
    } cases[] = {
        {"WH$person", "WH:person", "person", true},
        {"xWH$person", "WH:person", "person", true},
        // An unknown kind: the token names a new instance under Actor.
        {"WH$nobody", "WH$nobody", "Actor", false},
        // Without "WH$" the '#' form applies.
        {"Bob#person", "Bob", "person", false},
    };
    for (const auto& c : cases) {
        VOCABULARY g;
        CONCEPT* made = g.memory.ResolveConceptName(c.token);
        ASSERT_NE(made, nullptr) << c.token;
        EXPECT_EQ(NameOrNone(made), c.name) << c.token;
        EXPECT_TRUE(CONCEPT::IsA(made, g.memory.FindConceptByName(c.parent))) << c.token;
        EXPECT_EQ(CONCEPT::IsA(made, g.whWord) != 0, c.placeholder) << c.token;
        EXPECT_EQ((made->conceptFlags & kConceptWhWord) != 0, c.placeholder) << c.token;
        EXPECT_EQ(INTERFACEABLE::GetInstanceLevel(made), 1) << c.token << ": an instance";
    }
    // Each "WH$" token is a new placeholder; the second one's name is made unique.
    VOCABULARY g;
    CONCEPT* first = g.memory.ResolveConceptName("WH$person");
    CONCEPT* second = g.memory.ResolveConceptName("WH$person");
    EXPECT_NE(first, second);
    EXPECT_EQ(g.memory.FindConceptByName("WH:person"), first) << "the second placeholder is told apart by a suffix";
    EXPECT_EQ(g.memory.FindConceptByName("person"), g.person) << "a placeholder takes nothing of its kind's name";
    EXPECT_EQ(CreateWhWordConcept(&g.memory, nullptr, 0x200), nullptr);
}

TEST(MemoryNumberConcept, FoundByNameOrByValue)
{
    struct {
        const char* name;
        float value;
        const char* expected; // name of the concept answered
        bool made;
    } cases[] = {
        {"by name", 12.0f, "figure:12", false},
        {"by value under another name", 2.0f, "two", false},
        {"new", 3.5f, "figure:3.5", true},
        {"negative", -4.0f, "figure:-4", true},
    };
    for (const auto& c : cases) {
        VOCABULARY g;
        CONCEPT* numberResult = g.Make("numberResult", 0);
        CONCEPT* twelve = g.Make("figure:12", 1);
        g.Parent(twelve, numberResult);
        CONCEPT* two = g.Make("two", 1);
        g.Parent(two, numberResult);
        INTERFACEABLE::Attach(two, g.memory.ConstructIFloat(2.0f), 1);
        const int32_t before = g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
        CONCEPT* found = g.memory.GetNumberConcept(c.value);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(NameOrNone(found), c.expected) << c.name;
        EXPECT_EQ(g.memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count, before + (c.made ? 1 : 0)) << c.name;
        EXPECT_TRUE(CONCEPT::IsA(found, numberResult)) << c.name;
        if (c.made) {
            ASSERT_NE(IFLOAT::GetInterface(found), nullptr) << c.name;
            EXPECT_EQ(IFLOAT::GetInterface(found)->value, c.value) << c.name;
            EXPECT_EQ(g.memory.GetNumberConcept(c.value), found) << c.name << ": made once";
        }
    }
}

TEST(MemoryCreateUnknownConcept, NamedAndUnknownToTheOwner)
{
    struct {
        const char* what;
        bool withParent;
        bool rootParent; // the parent carries concept flag 0x10000
        bool underParent;
    } cases[] = {
        {"no parent", false, false, false},
        {"a parent", true, false, true},
        {"a parent that is a root: no parent", true, true, false},
    };
    for (const auto& c : cases) {
        GRAPH g;
        CONCEPT* owner = g.Make("Owner", 0);
        g.Make("knowledgeAction", 0);
        INTERFACEABLE::Attach(owner, g.memory.ownerAccess, 1);
        CONCEPT* parent = g.Make("thing", 1, c.rootParent ? kConceptRoot : 0);
        CONCEPT* made = g.memory.CreateUnknownConcept("zorglub", c.withParent ? parent : nullptr);
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(NameOrNone(made), "zorglub") << c.what;
        // A root is every concept's ancestor for IsA: the record itself tells.
        bool parentRecord = false;
        for (COMPLETE_RELATION* entry : made->relationEnds)
            parentRecord = parentRecord || (entry && entry->relation && entry->relation->data.S == made &&
                                            entry->relation->data.T == parent);
        EXPECT_EQ(parentRecord, c.underParent) << c.what;
        EXPECT_NE(made->id, -1) << c.what << ": registered";
        ASSERT_NE(made->ownerKnowledge, nullptr) << c.what;
        EXPECT_EQ(made->ownerKnowledge->data.S, owner) << c.what;
        EXPECT_FLOAT_EQ(made->ownerKnowledge->data.fTruth, -1.0f) << c.what;
        EXPECT_EQ(CONCEPT::SetUnknownToOwner(made, 1), made->ownerKnowledge) << c.what << ": marked once";
    }
}

//-------------------------------------------------------------------------
// BRACKET_ENTRY::Parse
//-------------------------------------------------------------------------

TEST(BracketEntry, Parse)
{
    const std::string longComment(600, 'c');
    const std::string beyondText = std::string(2100, 'x') + "<chat, mange, souris>";
    const std::string inText = "<chat, mange, souris>" + std::string(2100, 'x');
    const std::string withLongComment = "<chat, mange, souris> |" + longComment;
    struct {
        const char* name;
        std::string text;
        int32_t parsed;
        const char* target; // name of T when parsed
        std::string comment;
        size_t textLength;
    } cases[] = {
        {"plain", "<chat, mange, souris>", 1, "souris", "", 21},
        {"comment", "<chat, mange, souris> | le chat", 1, "souris", " le chat", 31},
        {"comment to the end of the line", "<chat, mange, souris> |one\r\nnext | two", 1, "souris", "one", 38},
        {"a '|' on a later line is no comment", "<chat, mange, souris>\n| not", 1, "souris", "", 27},
        {"a '|' inside the pattern is no comment", "<chat, mange, souris|x>", 1, "souris|x", "", 23},
        {"comment cut to 511 characters", withLongComment, 1, "souris", std::string(511, 'c'), withLongComment.size()},
        {"text kept to 2047 characters", inText, 1, "souris", "", 2047},
        {"a pattern beyond 2047 characters is not read", beyondText, 0, nullptr, "", 0},
        {"no '<'", "chat mange souris", 0, nullptr, "", 0},
        {"two elements", "<chat, mange> | comment", 0, nullptr, "", 0},
    };
    for (const auto& c : cases) {
        VOCABULARY g;
        BRACKET_ENTRY entry;
        std::memset(&entry, 0x5A, sizeof entry); // whatever the stack held before
        entry.bracket = nullptr;
        EXPECT_EQ(entry.Parse(&g.memory, c.text.c_str()), c.parsed) << c.name;
        EXPECT_EQ(std::strlen(entry.text), c.textLength) << c.name;
        EXPECT_EQ(std::string(entry.comment), c.comment) << c.name;
        EXPECT_EQ(entry.queryFlag, 0) << c.name;
        EXPECT_EQ(entry.relation, nullptr) << c.name;
        if (c.parsed) {
            ASSERT_NE(entry.bracket, nullptr) << c.name;
            EXPECT_EQ(entry.bracket->GetConcept(0), g.chat) << c.name;
            EXPECT_EQ(NameOrNone(entry.bracket->GetConcept(2)), c.target) << c.name;
        } else {
            EXPECT_EQ(entry.bracket, nullptr) << c.name;
        }
        entry.Clear();
        EXPECT_EQ(entry.bracket, nullptr) << c.name;
    }
    // An entry parsed again gives its former pattern back (no leak) and
    // keeps nothing of the former text.
    VOCABULARY g;
    BRACKET_ENTRY entry{};
    ASSERT_EQ(entry.Parse(&g.memory, "<chat, mange, souris> | first"), 1);
    ASSERT_EQ(entry.Parse(&g.memory, "<souris, mange, chat>"), 1);
    EXPECT_EQ(entry.bracket->GetConcept(0), g.souris);
    EXPECT_STREQ(entry.comment, "");
    EXPECT_EQ(entry.Parse(&g.memory, nullptr), 0);
    EXPECT_EQ(entry.bracket, nullptr);
    EXPECT_STREQ(entry.text, "");
}

} // namespace
