// Tests of the readings of a text (six kept, the empty text) and of the
// slot resolution: a pending cluster's instance wins over a more recent
// one, an action target gets a fresh instance, link slots and question
// placeholders are never replaced.
#include "language/understanding/reading_slots.h"

#include "memory/model/concept.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ReadingSlots, ReadingsOfAText)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    static TAL::SLOT_TABLE6 slots;
    slots.memory = m.memory;
    std::string many;
    for (int i = 0; i < 8; ++i)
        many += "mange une pomme ";
    std::strncpy(slots.text, many.c_str(), sizeof slots.text - 1);
    TAL::RecognizeReadings(&slots);
    EXPECT_EQ(slots.table.count, TAL::READING_TABLE::kReadingsMax);
    EXPECT_EQ(TAL::GetContext(m.memory)->steps.count, 7) << "a seventh reading is computed, not kept";
    for (int32_t i = 0; i < slots.table.count; ++i)
        EXPECT_TRUE(CONCEPT::ElementIsA(slots.table.readings[i].pattern.relation.L,
                                        m.memory->FindConceptByName("eatAction")))
            << i;

    slots.text[0] = '\0';
    TAL::RecognizeReadings(&slots);
    EXPECT_EQ(slots.table.count, 0);
    EXPECT_EQ(slots.table.readings[0].model, nullptr) << "the readings in use were cleared";
    TAL::SLOT_TABLE6 noMemory;
    TAL::RecognizeReadings(&noMemory);
    EXPECT_EQ(noMemory.table.count, 0);
}

TEST(ReadingSlots, SlotResolution)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* fruit = m.memory->CreateConcept(m.memory->FindConceptByName("food"), "testResolvedFruit", 0, 1.0f);
    ASSERT_NE(fruit, nullptr);
    CONCEPT* older = m.memory->CreateConcept(fruit, nullptr, 0x200, 1.0f);
    *INTERFACEABLE::GetStampCounter(fruit) += 5;
    CONCEPT* newer = m.memory->CreateConcept(fruit, nullptr, 0x200, 1.0f);
    ASSERT_TRUE(older && newer && older->cluster && newer->cluster);
    // Concrete concepts: instance level 0, no child.
    INTERFACEABLE::SetInstanceLevel(older, 0, 1);
    INTERFACEABLE::SetInstanceLevel(newer, 0, 1);
    // The newer one is related last: its parent relation's stamp is refreshed.
    *INTERFACEABLE::GetStampCounter(fruit) += 5;
    CONCEPT::EnsureParent(newer, fruit);
    *INTERFACEABLE::GetStampCounter(fruit) += 5;

    TAL::READING reading;
    reading.pattern.relation.T = fruit;
    TAL::ResolveReadingSlots(&reading, 0);
    EXPECT_EQ(reading.pattern.relation.T, newer) << "the most recently related instance";

    INTERFACEABLE::CLUSTER::SetPending(older->cluster, 1);
    reading.pattern.relation.T = fruit;
    TAL::ResolveReadingSlots(&reading, 0);
    EXPECT_EQ(reading.pattern.relation.T, older) << "a pending cluster wins";
    INTERFACEABLE::CLUSTER::SetPending(older->cluster, 0);

    CONCEPT* eat = m.memory->FindConceptByName("eatAction");
    // A class with an instance: a bare class would be left as it is.
    m.memory->CreateConcept(eat, nullptr, 0x200, 1.0f);
    CONCEPT* who = m.memory->FindConceptByName("whoQuestion");
    reading.Clear();
    reading.pattern.relation.S = who;
    reading.pattern.relation.L = fruit;
    reading.pattern.relation.T = eat;
    TAL::ResolveReadingSlots(&reading, 0x7);
    EXPECT_EQ(reading.pattern.relation.S, who) << "a question placeholder stays";
    EXPECT_EQ(reading.pattern.relation.L, fruit) << "the link stays";
    CONCEPT* target = CONCEPT::Cast(reading.pattern.relation.T);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, eat);
    EXPECT_TRUE(CONCEPT::IsA(target, eat)) << "an action target gets a fresh instance";
    EXPECT_TRUE(IsInstanceConcept(target));
}
