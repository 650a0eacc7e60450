// Tests of the sentence models: the built-in structures with their orders,
// truths and speech acts, the built-in model, a second call adding a second
// set, the structure look-ups by truth and by name, the relation notation
// test, and the registration of the model and instance records.
#include "language/understanding/sentence_models.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory_interface.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "base_memory.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists the structures in table order, the order the tests index by. A null table gives an empty
// list. The pointers still belong to the memory, so a list must not be used after that memory is
// reset or destroyed.
std::vector<TAL::MODEL::STRUCTURE*> Structures(MEMORY* memory)
{
    std::vector<TAL::MODEL::STRUCTURE*> list;
    TYPE_TABLE* table = memory->GetTableFor(g_TalModelStructureType);
    for (int32_t i = 0; table && i < table->elements.count; ++i)
        list.push_back(static_cast<TAL::MODEL::STRUCTURE*>(table->elements[i]));
    return list;
}

std::vector<TAL::MODEL*> Models(MEMORY* memory)
{
    std::vector<TAL::MODEL*> list;
    TYPE_TABLE* table = memory->GetTableFor(g_TalModelType);
    for (int32_t i = 0; table && i < table->elements.count; ++i)
        list.push_back(static_cast<TAL::MODEL*>(table->elements[i]));
    return list;
}

// Flattens a structure's orders into one string, so that a single comparison covers their number,
// sequence and masks. Entries 1, 0, 2 with question mask 0 give "(102)0", and the next order
// follows with no separator. Entries are written without a delimiter too, so the text is
// unambiguous only while each is a single digit.
std::string Orders(const TAL::MODEL::STRUCTURE* structure)
{
    std::string text;
    for (const TAL::ORDER_RECORD& order : structure->orders) {
        text += "(";
        for (int32_t i = 0; i < order.order.Count(); ++i)
            text += std::to_string(TAL::OrderEntry(order.order, i));
        text += ")" + std::to_string(order.questionMask);
    }
    return text;
}

} // namespace

TEST(SentenceModels, RecordTypesAreRegistered)
{
    // Checked before the explicit registration below, so the types must already be registered when
    // the test starts.
    ASSERT_NE(g_TalModelType, nullptr);
    ASSERT_NE(g_TalInstanceType, nullptr);
    EXPECT_EQ(g_TalModelType->objectSize, static_cast<int32_t>(sizeof(TAL::MODEL)));
    EXPECT_EQ(g_TalInstanceType->objectSize, static_cast<int32_t>(sizeof(TAL::INSTANCE)));
    // Registering again must leave the global and the static type table agreeing on the same type.
    RegisterSentenceModelTypes();
    EXPECT_EQ(g_TalModelType, StaticType(ST_TAL_MODEL));
    TAL::MODEL* single = TAL::SingleFieldAnswerModel();
    // The same pointer twice: the model is one shared object, and it belongs to no memory.
    EXPECT_EQ(single, TAL::SingleFieldAnswerModel());
    EXPECT_STREQ(single->text.c_str(), "Single Field Answer");
    EXPECT_EQ(single->memory, nullptr);
}

TEST(SentenceModels, DefaultModelsOnTheBaseMemory)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    const std::vector<TAL::MODEL::STRUCTURE*> structures = Structures(m.memory);
    // An ASSERT, because the loop below indexes expected[] by the number of structures found: a
    // fourth one would read past its end.
    ASSERT_EQ(structures.size(), 3u);
    // Rows stand in table order. The imperative's order holds just 1 and 2, and its implicitSlot
    // is 0, the entry the other structures' orders do write.
    struct {
        const char* name;
        float truth;
        int32_t implicitSlot;
        const char* orders;
        const char* act;
    } expected[] = {
        {"Tournure Interrogative", 0.0f, -1, "(102)0(210)1(012)1", "askAction"},
        {"Tournure Declarative", 1.0f, -1, "(012)0", "informAction"},
        {"Tournure imperative", 1.0f, 0, "(12)0", "commandToPerformAction"},
    };
    for (size_t i = 0; i < structures.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(structures[i]->name, expected[i].name);
        EXPECT_EQ(structures[i]->truth, expected[i].truth);
        EXPECT_EQ(structures[i]->implicitSlot, expected[i].implicitSlot);
        EXPECT_EQ(Orders(structures[i]), expected[i].orders);
        // Checks the link both ways: the structure leads to its speech act's concept, and the CRC
        // of that act's name leads back to the structure. The look-up key is the act's name, not
        // the structure's own name field.
        EXPECT_EQ(TAL::StructureConcept(structures[i]), m.memory->FindConceptByName(expected[i].act));
        EXPECT_EQ(TAL::FindStructureByNameId(m.memory, Crc32(expected[i].act)), structures[i]);
    }
    const std::vector<TAL::MODEL*> models = Models(m.memory);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_STREQ(models[0]->text.c_str(), "Quelqu'un fait quelque chose");
    EXPECT_EQ(models[0]->illocutionary.relation.S, m.memory->GetAccessConcept(AX_Actor));
    EXPECT_EQ(models[0]->illocutionary.relation.L, m.memory->GetAccessConcept(AX_Action));
    EXPECT_EQ(models[0]->illocutionary.relation.T, m.memory->GetAccessConcept(AX_Target));
    EXPECT_FALSE(models[0]->HasLocutionary());
    EXPECT_EQ(models[0]->number, 0) << "its slot in the table";
    // An unknown name gives null, with no fallback to another structure.
    EXPECT_EQ(TAL::FindStructureByNameId(m.memory, Crc32("nothingLikeThis")), nullptr);
}

TEST(SentenceModels, StructureForTruth)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    // The table's truths are 0, 1 and 1. For 1 the declarative wins over the imperative, which
    // stands after it. 0.3 lies nearer to 0 than to 1 and still gives the declarative, so the
    // choice is not by smallest distance.
    struct {
        float truth;
        const char* expected;
    } cases[] = {
        {0.0f, "Tournure Interrogative"}, {1.0f, "Tournure Declarative"}, {0.3f, "Tournure Declarative"},
        // No structure is negative: the first of the table.
        {-1.0f, "Tournure Interrogative"},
    };
    for (const auto& c : cases) {
        TAL::MODEL::STRUCTURE* found = TAL::FindStructureForTruth(m.memory, c.truth);
        ASSERT_NE(found, nullptr) << c.truth;
        EXPECT_STREQ(found->name, c.expected) << c.truth;
    }
    // With no structures in the memory there is nothing to fall back on, and the look-up by truth
    // returns null.
    MEMORY empty;
    EXPECT_EQ(TAL::FindStructureByTruth(&empty, 1.0f), nullptr);
}

TEST(SentenceModels, ASecondCallAddsASecondSet)
{
    // A memory of its own, since the test adds sets and the exact counts expected of the
    // recognition memory would no longer hold there.
    MEMORY memory;
    TAL::CreateDefaultModels(&memory);
    EXPECT_EQ(Structures(&memory).size(), 3u);
    // Without the speech-act concepts the structures stay unattached.
    EXPECT_EQ(TAL::StructureConcept(Structures(&memory)[0]), nullptr);
    // CreateDefaultModels doesn't look for an existing set: 3 structures become 6 and 1 model
    // becomes 2. Callers that may run twice need EnsureDefaultModels.
    TAL::CreateDefaultModels(&memory);
    EXPECT_EQ(Structures(&memory).size(), 6u);
    EXPECT_EQ(Models(&memory).size(), 2u);
}

TEST(SentenceModels, RelationNotation)
{
    // Leading blanks and tabs are skipped, then the text must open with the bracket: a relation
    // after another word doesn't count. Empty, blank and null texts are all plain false.
    struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"<Pierre,eatAction,apple>", true}, {" \t <a,b,c>", true}, {"Pierre <a,b>", false},
        {"", false},  {"   ", false},       {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRelationNotation(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(SentenceModels, AResetMakesTheBuiltInModelsAgain)
{
    ASSERT_EQ(GetMemoryServices().createDefaultModels, &TAL::CreateDefaultModels) << "installed with the lexicon";
    // An empty memory: nothing to load.
    void (*saved)(MEMORY*) = GetMemoryServices().load;
    // The services outlive this test, so load is put back at the end. Until then the checks are
    // EXPECTs: a failing ASSERT would return at once and leave load null for the tests that
    // follow.
    GetMemoryServices().load = nullptr;
    {
        // The inner scope destroys this memory before load is restored.
        MEMORY memory;
        memory.Reset();
        EXPECT_EQ(Structures(&memory).size(), 3u);
        EXPECT_EQ(Models(&memory).size(), 1u);
        memory.Reset();
        EXPECT_EQ(Structures(&memory).size(), 3u) << "the reset cleared the former set first";
    }
    GetMemoryServices().load = saved;
}

TEST(SentenceModels, AMemoryStartedFromTheBaseDumpHasTheBuiltInModelsOnce)
{
    // Unlike the bare memories above, this one gets its models while it is started, with no call
    // to CreateDefaultModels here.
    std::unique_ptr<MEMORY> memory = MakeBaseMemory("StartedModels");
    MEMORY_LOCK lock(memory.get());
    // Made by the start itself: the tester, the demos and the dialog read
    // them without a listening loop.
    EXPECT_EQ(Structures(memory.get()).size(), 3u);
    EXPECT_EQ(Models(memory.get()).size(), 1u);
    ASSERT_NE(TAL::FindStructureByNameId(memory.get(), Crc32("informAction")), nullptr);
    // Asking for them again, as the listening loop does, adds nothing.
    TAL::EnsureDefaultModels(memory.get());
    EXPECT_EQ(Structures(memory.get()).size(), 3u);
    EXPECT_EQ(Models(memory.get()).size(), 1u);
    // This reset runs with the load service left in place, and the counts must still come back to
    // one set, not two.
    memory->Reset();
    EXPECT_EQ(Structures(memory.get()).size(), 3u) << "a reset starts them again, once";
    EXPECT_EQ(Models(memory.get()).size(), 1u);
}
