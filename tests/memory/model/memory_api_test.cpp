// Tests of the memory API helpers: block reason (first wins, 5-bit kind),
// the pattern text helpers, concepts by name and number, and the relation
// pattern parser.
#include "memory/model/memory_api.h"
#include "memory/model/static_types.h"

#include "graph_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MemoryBlockReason, FirstReasonWins)
{
    static const char kFirst[] = "le client est bloqu\xE9 par d\xE9""faut";
    static const char kSecond[] = "FillMemoryWithJunkData_Proc";
    struct {
        const char* name;
        int32_t firstKind;
        int32_t secondKind;
        int32_t expectedKind;
        const char* expectedReason;
    } cases[] = {
        {"two kind-2 reasons keep the first text", 2, 2, 2, kFirst},
        {"a set kind is never overwritten", 1, 2, 1, kFirst},
        {"kind 0 sets nothing: the next reason is taken", 0, 2, 2, kSecond},
        {"negative refusal code kept signed", -3, 2, -3, kFirst},
        {"kind cut to five bits", 0x22, 5, 2, kFirst},
    };
    for (const auto& c : cases) {
        MEMORY memory;
        memory.options = 0x1; // other option bits stay as they are
        memory.SetBlockReason(c.firstKind, kFirst);
        memory.SetBlockReason(c.secondKind, kSecond);
        EXPECT_EQ(memory.GetBlockKind(), c.expectedKind) << c.name;
        EXPECT_EQ(memory.blockReason, c.expectedReason) << c.name;
        EXPECT_EQ(memory.options & ~kMemoryBlockMask, 0x1u) << c.name;
    }
}

TEST(MemoryApiText, IsIntegerText)
{
    struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"12", true}, {"-7", true}, {"0", true}, {"-", false}, {"", false},
        {"1.5", false}, {"12a", false}, {" 1", false}, {"--1", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIntegerText(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(MemoryApiText, ParseFloatComma)
{
    struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0.5", 0.5}, {"0,5", 0.5}, {"-1,25x", -1.25}, {"abc", 0.0}, {"", 0.0}, {"5", 5.0}, {nullptr, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseFloatComma(c.text), c.expected) << (c.text ? c.text : "(null)");
}

} // namespace

namespace {

// A memory with the vocabulary the patterns use.
struct PATTERNS : GRAPH {
    CONCEPT* actor = Make("Actor", 0);
    CONCEPT* numberResult = Make("numberResult", 0);
    CONCEPT* chat = Make("chat", 1);
    CONCEPT* mange = Make("mange", 0);
    CONCEPT* souris = Make("souris", 1);
    CONCEPT* personne = Make("Personne", 1);
};

TEST(Bracket, PatternCases)
{
    struct {
        const char* text;
        bool parsed;
        const char* s; // names of S, L, T and P; "(none)" for an empty slot, "<>" for a nested one
        const char* l;
        const char* t;
        const char* p;
        float truth;
    } cases[] = {
        {"<chat, mange, souris>", true, "chat", "mange", "souris", "(none)", 1.0f},
        {"<chat, mange, souris, _x, 0.5>", true, "chat", "mange", "souris", "(none)", 0.5f},
        // "0,5": the comma makes a sixth element, 5; truths are kept within [-1, 1].
        {"<chat, mange, souris, _x, 0,5>", true, "chat", "mange", "souris", "(none)", 1.0f},
        {"<chat, mange, souris, _x, -3>", true, "chat", "mange", "souris", "(none)", -1.0f},
        {"<chat,\tmange,  souris, mange, 0.25>", true, "chat", "mange", "souris", "mange", 0.25f},
        {"said: <chat#the cat, mange, souris> | a comment", true, "chat", "mange", "souris", "(none)", 1.0f},
        {"<chat, mange, 12>", true, "chat", "mange", "figure:12", "(none)", 1.0f},
        {"<chat, mange, souris, __x>", true, "chat", "mange", "souris", "__x", 1.0f},
        {"<a, <b, c, d>, e>", true, "a", "<>", "e", "(none)", 1.0f},
        {"<chat, mange, souris, _x, 0.5, <b, c, d>>", true, "chat", "mange", "souris", "(none)", 0.5f},
        // Failures.
        {"<chat, mange>", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"<chat, mange, souris", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"no pattern here", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"<#NULL, mange, souris>", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"<_x, mange, souris>", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"<chat, mange, souris, _x, abc>", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"<chat, <b, c>, souris>", false, nullptr, nullptr, nullptr, nullptr, 0},
        {"", false, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // Patterns are records of the "BRACKET" pool: every case, parsed or
    // refused half-way, gives back all it took.
    auto liveBrackets = [] { return StaticType(ST_BRACKET)->GetPoolCounts().live; };
    for (const auto& c : cases) {
        PATTERNS g;
        const int32_t liveBefore = liveBrackets();
        BRACKET* b = ParseBracket(&g.memory, c.text);
        ASSERT_EQ(b != nullptr, c.parsed) << c.text;
        if (!b) {
            EXPECT_EQ(liveBrackets(), liveBefore) << c.text << ": a refused pattern keeps no record";
            continue;
        }
        EXPECT_GT(liveBrackets(), liveBefore) << c.text << ": taken from the pool";
        const char* expected[4] = {c.s, c.l, c.t, c.p};
        for (int32_t i = 0; i < 4; ++i) {
            if (std::strcmp(expected[i], "<>") == 0) {
                EXPECT_NE(b->GetNested(i), nullptr) << c.text << " slot " << i;
                EXPECT_EQ(b->nestedMask, 1u << i) << c.text << ": only the nested slot's bit";
            } else {
                EXPECT_EQ(NameOrNone(b->GetConcept(i)), expected[i]) << c.text << " slot " << i;
            }
        }
        EXPECT_FLOAT_EQ(b->truth, c.truth) << c.text;
        BRACKET::Free(b);
        EXPECT_EQ(liveBrackets(), liveBefore) << c.text << ": nested patterns given back too";
    }
}

TEST(Bracket, TokensFindOrMakeConcepts)
{
    PATTERNS g;
    BRACKET* b = ParseBracket(&g.memory, "<chat, mange, #Personne, chien>");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetConcept(0), g.chat) << "an existing name is found, not made";
    CONCEPT* instance = b->GetConcept(2);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, g.personne) << "#Personne makes a new instance";
    EXPECT_EQ(NameOrNone(instance).rfind("Personne", 0), 0u) << "bearing its parent's name";
    EXPECT_TRUE(CONCEPT::IsA(instance, g.personne));
    CONCEPT* chien = b->GetConcept(3);
    ASSERT_NE(chien, nullptr);
    EXPECT_TRUE(CONCEPT::IsA(chien, g.actor)) << "an unknown name becomes an instance under Actor";
    BRACKET::Free(b);

    // Number concepts are made once.
    CONCEPT* two = g.memory.GetNumberConcept(2.0f);
    EXPECT_EQ(g.memory.GetNumberConcept(2.0f), two);
    EXPECT_TRUE(CONCEPT::IsA(two, g.numberResult));
    ASSERT_NE(IFLOAT::GetInterface(two), nullptr);
    EXPECT_EQ(IFLOAT::GetInterface(two)->value, 2.0f);
    // A figure of that name that a memory holds without its value is the
    // number concept, and carries the value its name says.
    CONCEPT* twelve = g.memory.CreateConcept(g.numberResult, "figure:12", 0, 1.0f);
    ASSERT_EQ(IFLOAT::GetInterface(twelve), nullptr);
    EXPECT_EQ(g.memory.GetNumberConcept(12.0f), twelve);
    ASSERT_NE(IFLOAT::GetInterface(twelve), nullptr);
    EXPECT_EQ(IFLOAT::GetInterface(twelve)->value, 12.0f);

    // Nesting is bounded: a hostile text cannot exhaust the stack.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a, ";
    deep += "b, c";
    for (int i = 0; i < 40; ++i)
        deep += ", d>";
    EXPECT_EQ(ParseBracket(&g.memory, deep.c_str()), nullptr);
}

} // namespace

namespace {

TEST(MemoryConcepts, FindOrCreateConcept)
{
    struct {
        const char* name;
        const char* parentName;
        bool existing;   // the name is already a concept
        int32_t created; // expected created flag
        bool underParent;
    } cases[] = {
        {"chat", "Personne", true, 0, false},
        {"chien", "Personne", false, 1, true},
        {"chien", nullptr, false, 0, false},
        {"chien", "NoSuchParent", false, 1, false},
    };
    for (const auto& c : cases) {
        PATTERNS g;
        int32_t created = 0;
        CONCEPT* found = g.memory.FindOrCreateConcept(c.name, c.parentName, &created);
        ASSERT_NE(found, nullptr) << c.name << " / " << (c.parentName ? c.parentName : "(none)");
        EXPECT_EQ(created, c.created) << c.name;
        EXPECT_EQ(NameOrNone(found), c.name);
        EXPECT_EQ(found == g.chat, c.existing) << c.name;
        EXPECT_EQ(CONCEPT::IsA(found, g.personne) != 0, c.underParent) << c.name;
        EXPECT_EQ(g.memory.FindConceptByName(c.name), found) << c.name << ": found again by name";
    }
}

} // namespace
