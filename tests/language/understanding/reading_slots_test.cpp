// Tests of the readings of a text (six kept, the empty text) and of the
// slot resolution: a pending cluster's instance wins over a more recent
// one, an action target gets a fresh instance, link slots, the link's own
// roles and question placeholders are never replaced.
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

// A slot's class is resolved among its own children: an instance of one of
// its subclasses, related after the class's own instance, is not read, and
// a class whose children are all classes stays (a class that heads the
// taxonomy, a verb's default target, would have every concept of the
// memory read below it and the last one related taken as the target).
TEST(ReadingSlots, SlotResolutionReadsTheClassChildrenOnly)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* dish = m.memory->CreateConcept(m.memory->FindConceptByName("food"), "testResolvedDish", 0, 1.0f);
    ASSERT_NE(dish, nullptr);
    CONCEPT* kind = m.memory->CreateConcept(dish, "testResolvedSoup", 0, 1.0f);
    ASSERT_NE(kind, nullptr);
    CONCEPT* own = m.memory->CreateConcept(dish, nullptr, 0x200, 1.0f);
    *INTERFACEABLE::GetStampCounter(dish) += 5;
    CONCEPT* below = m.memory->CreateConcept(kind, nullptr, 0x200, 1.0f);
    ASSERT_TRUE(own && below);
    INTERFACEABLE::SetInstanceLevel(own, 0, 1);
    INTERFACEABLE::SetInstanceLevel(below, 0, 1);
    *INTERFACEABLE::GetStampCounter(dish) += 5;
    CONCEPT::EnsureParent(below, kind);
    *INTERFACEABLE::GetStampCounter(dish) += 5;

    for (uint32_t bits : {0u, 0x4u}) {
        TAL::READING reading;
        reading.pattern.relation.T = dish;
        TAL::ResolveReadingSlots(&reading, bits);
        EXPECT_EQ(reading.pattern.relation.T, own) << "slot bits " << bits;
        reading.pattern.relation.T = kind;
        TAL::ResolveReadingSlots(&reading, bits);
        EXPECT_EQ(reading.pattern.relation.T, below) << "slot bits " << bits;
    }

    CONCEPT* meal = m.memory->CreateConcept(m.memory->FindConceptByName("food"), "testResolvedMeal", 0, 1.0f);
    CONCEPT* course = meal ? m.memory->CreateConcept(meal, "testResolvedCourse", 0, 1.0f) : nullptr;
    ASSERT_NE(course, nullptr);
    CONCEPT* served = m.memory->CreateConcept(course, nullptr, 0x200, 1.0f);
    ASSERT_NE(served, nullptr);
    INTERFACEABLE::SetInstanceLevel(served, 0, 1);
    *INTERFACEABLE::GetStampCounter(meal) += 5;
    CONCEPT::EnsureParent(served, course);
    *INTERFACEABLE::GetStampCounter(meal) += 5;
    for (uint32_t bits : {0u, 0x4u}) {
        TAL::READING reading;
        reading.pattern.relation.T = meal;
        TAL::ResolveReadingSlots(&reading, bits);
        EXPECT_EQ(reading.pattern.relation.T, meal) << "slot bits " << bits;
    }
}

// A slot that holds the link's own role (its default, named by no word:
// "Pierre conduit.") stays that role: the role of a narrower action below
// it (the demo world's car driving) is no thing the sentence named.
TEST(ReadingSlots, TheLinksOwnRolesStayTheirDefaults)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* drive = m.memory->FindConceptByName("driveVehicleAction");
    CONCEPT* carDrive = m.memory->FindConceptByName("cardriveAction");
    ASSERT_TRUE(drive && carDrive);
    for (int32_t slot : {0, 2}) {
        CONCEPT* role = CONCEPT::GetSubElement(drive, slot, 0);
        CONCEPT* narrower = CONCEPT::GetSubElement(carDrive, slot, 0);
        ASSERT_TRUE(role && narrower && CONCEPT::IsA(narrower, role)) << "slot " << slot << ": a role below the role";
        TAL::READING reading;
        reading.pattern.relation.L = drive;
        reading.pattern.SetSlot(slot, role);
        TAL::ResolveReadingSlots(&reading, 0);
        EXPECT_EQ(reading.pattern.Slot(slot), role) << "slot " << slot;
    }
}

// An action the link's default target ("Je dois.", no verb named yet) is a
// new action of that kind: the class itself at the end of every such
// relation would gather one more relation with each sentence.
TEST(ReadingSlots, AnActionDefaultTargetIsANewActionOfItsKind)
{
    RECOGNITION_MEMORY& m = RecognitionMemory();
    MEMORY_LOCK lock(m.memory);
    CONCEPT* must = m.memory->FindConceptByName("mustAction");
    ASSERT_NE(must, nullptr);
    CONCEPT* role = CONCEPT::GetSubElement(must, 2, 0);
    ASSERT_TRUE(role && (role->conceptFlags & kConceptAction)) << "the target of mustAction is an action";
    TAL::READING reading;
    reading.pattern.relation.L = must;
    reading.pattern.SetSlot(2, role);
    TAL::ResolveReadingSlots(&reading, 0);
    CONCEPT* target = CONCEPT::Cast(reading.pattern.Slot(2));
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, role);
    EXPECT_TRUE(CONCEPT::IsA(target, role));
    if (target != role)
        m.memory->DeleteConcept(target);
}

