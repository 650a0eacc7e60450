// The learning demo's understanding step on the base memory: records built
// by clicking the entries (completed by the link's own relation, closed with
// " Done! ", nested in a later one), removed with their button, the 17th
// refused; what validation writes into the memory, as a table; STOP during
// the step, after which a new text is recognised afresh.
#include "demos/learning_demo.h"

#include "learning_demo_fixture.h"

#include "core/log.h"
#include "demos/learning_demo_state.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/understanding.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds relation records by clicking concept entries in the demo's understanding step, then
// checks the records, the entries and the relations they become in the memory. SetUp makes a small
// vocabulary of invented concepts that the helpers and most tests share. StartUnderstandingWith
// places the demo directly on the step with entries already chosen, while the last test passes
// through the earlier steps to let the recogniser run. Clicks change the records held in the
// learning state, and CommitLearningUnderstanding turns those records into relations and empties
// the state.
std::string g_understandingLog;

// The sink is a plain function that carries no object of its own, so the text goes to a global. It
// adds up over calls and must be cleared before a capture.
void KeepUnderstandingLog(const char* text)
{
    g_understandingLog += text;
}

class LearningUnderstandingTest : public LEARNING_DEMO_UI_TEST {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lock below needs its memory.
        LEARNING_DEMO_UI_TEST::SetUp();
        MEMORY_LOCK lock(memory.get());
        person = memory->CreateConcept(memory->GetAccessConcept(AX_person), "Zelpin", 0x200, 1.0f);
        things = memory->GetAccessConcept(AX_Target);
        // The order counts: food is made under things, and both must exist before they become the
        // targets of the two links.
        food = memory->CreateConcept(things, "zelFruit", 0, 1.0f);
        // Two links of three ends: each is the face of its defining relation.
        eat = MakeLinkOfThreeEnds("zelEat", food);
        know = MakeLinkOfThreeEnds("zelKnow", things);
    }
    // Makes a link, then a relation that has this link between a person and the target, and
    // finally gives the link to that relation as its concept. It takes no lock itself: SetUp and
    // the validation test already hold one when they call it.
    CONCEPT* MakeLinkOfThreeEnds(const char* name, CONCEPT* target)
    {
        CONCEPT* link = memory->CreateConcept(things, name, 0, 1.0f);
        RELATION* defining =
            CONCEPT::CreateRelation(memory->GetAccessConcept(AX_person), link, target, nullptr, 1.0f, 0);
        GetOrCreateRelationConcept(defining, link);
        return link;
    }
    // The demo on its understanding step, the recogniser already run, with
    // one chosen meaning entry per concept given.
    void StartUnderstandingWith(const std::vector<CONCEPT*>& meanings)
    {
        MEMORY_LOCK lock(memory.get());
        LEARNING_DEMO_STATE* state = GetLearningDemoState(memory.get());
        CONCEPT* wordKind = memory->GetAccessConcept(AX_word);
        for (CONCEPT* meaning : meanings) {
            // Each meaning gets a new word without a name, as an entry holds the relation between
            // a word and its meaning rather than the concept itself.
            CONCEPT* word = memory->CreateConcept(wordKind, nullptr, 0, 1.0f);
            // The -1 marks an entry that stands for a meaning and not for a record. Entries keep
            // the order of the list given, so entry j is the j-th concept passed.
            state->entries.push_back(LEARNING_ENTRY{AddMeaning(word, meaning, 0), -1});
        }
        // Tells the step that the recogniser has already run, so it keeps the entries placed here.
        state->needsUnderstanding = false;
        state->running = 1;
        state->cursor = state->text;
        state->step = kLearningUnderstand;
    }
    // Clicks entry j (on the line of "Concepts :").
    bool ClickEntry(int32_t j)
    {
        const LEARNING_ENTRY entry = Learning().entries[static_cast<size_t>(j)];
        char label[160];
        // The label must equal the panel's own, since the widget's ID is computed from it. An
        // entry for a record shows the name of its link and the record's address, which tells
        // apart two records with the same link; an entry for a meaning shows the name of the
        // concept meant.
        if (entry.record >= 0)
            std::snprintf(label, sizeof label, "%s(%p)",
                          UiText(INTERFACEABLE::GetName(Learning().understanding.records[entry.record].L)),
                          static_cast<void*>(&Learning().understanding.records[entry.record]));
        else
            std::snprintf(label, sizeof label, "%s", UiText(INTERFACEABLE::GetName(entry.meaning->data.T)));
        return ClickPanelWidget(IndexedWidgetId(j, label), ImRect(0.0f, 0.0f, 740.0f, 60.0f), LearningBody(),
                                12.0f, 8.0f);
    }
    // Clicks a button of record i's line in the list.
    bool ClickRecordButton(int32_t i, const char* label)
    {
        return ClickPanelWidget(IndexedWidgetId(i, label), ImRect(0.0f, 30.0f, 700.0f, 300.0f), LearningBody(),
                                12.0f, 8.0f);
    }
    bool ClickValidation()
    {
        const ImGuiID id = ImGui::FindWindowByName(kWindowName)->GetID(" OK ");
        return ClickPanelWidget(id, ImRect(150.0f, 30.0f, 340.0f, 400.0f), LearningBody(), 12.0f, 8.0f);
    }
    // The relation <s, l, ...> among s's relations, or null.
    static RELATION* MadeRelation(CONCEPT* s, INTERFACEABLE* l)
    {
        // The list can also hold relations in which s is another end, so S is compared too. Empty
        // places are passed over and the first match is returned, which is why a caller needs a
        // subject and link not used before.
        for (int32_t i = 0; i < s->relationEnds.count; ++i) {
            COMPLETE_RELATION* entry = s->relationEnds[i];
            // The relation's link is the link itself or the instance the
            // relation was given of it.
            if (entry && entry->relation && entry->relation->data.S == s && entry->relation->data.L &&
                CONCEPT::ElementIsA(entry->relation->data.L, l))
                return entry->relation;
        }
        return nullptr;
    }
    // A nested record is held as an end by its address, cast to the element type. The result is
    // meant for comparing addresses: a record is not an element and must not be read as one.
    INTERFACEABLE* RecordEnd(int32_t k) { return reinterpret_cast<INTERFACEABLE*>(&Learning().understanding.records[k]); }

    // The concepts are made in the memory by SetUp; the fixture only keeps pointers to them and
    // does not free them.
    CONCEPT* person = nullptr;
    CONCEPT* things = nullptr;
    CONCEPT* food = nullptr;
    CONCEPT* eat = nullptr;
    CONCEPT* know = nullptr;
};

TEST_F(LearningUnderstandingTest, ThreeClicksCompleteARecordWhoseEntryIsNestedInTheNextOne)
{
    // The link must be the concept of a relation, as that relation is what tells the demo how many
    // ends complete a record.
    ASSERT_NE(RELATION::GetInterface(eat), nullptr);
    StartUnderstandingWith({person, eat, food, know});
    LockedPanelFrame(LearningBody());
    EXPECT_NE(logged.find("Concepts :"), std::string::npos) << logged;
    // The order of the clicks fills the record: subject, link, target.
    for (int32_t j : {0, 1, 2})
        ASSERT_TRUE(ClickEntry(j)) << j << ": " << logged;
    LEARNING_DEMO_STATE& state = Learning();
    ASSERT_EQ(state.understanding.count, 1);
    EXPECT_EQ(state.understanding.records[0].S, person);
    EXPECT_EQ(state.understanding.records[0].L, eat);
    EXPECT_EQ(state.understanding.records[0].T, food);
    EXPECT_EQ(state.building, -1) << "the link's relation has three ends: the record is complete";
    // The four meanings keep their places and the finished record is added behind them, at index
    // 4.
    ASSERT_EQ(state.entries.size(), 5u);
    EXPECT_EQ(state.entries[4].record, 0);
    // One bit per clicked entry: 1 + 2 + 4 = 7 for entries 0, 1 and 2.
    EXPECT_EQ(state.chosenEntries, 0x7u);
    LockedPanelFrame(LearningBody());
    char shown[64];
    std::snprintf(shown, sizeof shown, "zelEat(%p)", static_cast<void*>(RecordEnd(0)));
    EXPECT_NE(logged.find(shown), std::string::npos) << logged;
    // person, know, the record: the record is nested in the second one.
    for (int32_t j : {0, 3, 4})
        ASSERT_TRUE(ClickEntry(j)) << j;
    ASSERT_EQ(state.understanding.count, 2);
    EXPECT_EQ(state.understanding.records[1].L, know);
    // Clicking entry 4 puts the address of record 0 in the target, not a copy of its contents.
    EXPECT_EQ(state.understanding.records[1].T, RecordEnd(0));
    EXPECT_EQ(state.entries.size(), 6u);
}

TEST_F(LearningUnderstandingTest, DoneClosesARecordOfTwoEndsAndRemovingKeepsOneEntryPerRecord)
{
    StartUnderstandingWith({person, eat, food});
    LockedPanelFrame(LearningBody());
    ASSERT_TRUE(ClickEntry(0));
    ASSERT_TRUE(ClickEntry(1));
    LEARNING_DEMO_STATE& state = Learning();
    // Here building holds the index of the open record, 0. The link's relation has three ends, so
    // two clicks are not enough to close it.
    ASSERT_EQ(state.building, 0) << "two ends: still being built";
    ASSERT_TRUE(ClickRecordButton(0, " Done! ")) << logged;
    EXPECT_EQ(state.building, -1);
    ASSERT_EQ(state.entries.size(), 4u);
    EXPECT_EQ(state.entries[3].record, 0);
    // Two more records: <person, eat, food> twice.
    for (int32_t j : {0, 1, 2, 0, 1, 2})
        ASSERT_TRUE(ClickEntry(j)) << j;
    ASSERT_EQ(state.understanding.count, 3);
    ASSERT_EQ(state.entries.size(), 6u);
    // ImGui shows only what comes before "##" but includes the rest in the ID, so the 1 here
    // belongs to the button of record 1.
    ASSERT_TRUE(ClickRecordButton(1, " X ##1")) << logged;
    ASSERT_EQ(state.understanding.count, 2);
    // Entries of meanings have record -1 and are left out. With record 1 gone, the last record
    // moves from index 2 to 1, so its entry must be renumbered as well: 0, 1 and not 0, 2.
    std::vector<int32_t> shown;
    for (const LEARNING_ENTRY& entry : state.entries)
        if (entry.record >= 0)
            shown.push_back(entry.record);
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1})) << "one entry per remaining record";
    EXPECT_EQ(state.understanding.records[1].T, food);
}

TEST_F(LearningUnderstandingTest, AClickThatWouldOpenASeventeenthRecordDoesNothing)
{
    StartUnderstandingWith({person, eat, food});
    {
        LEARNING_DEMO_STATE& state = Learning();
        // The records are written straight into the state until it is full, with no entries for
        // them. None is being built, so the next click would have to open a new one.
        for (int32_t k = 0; k < TAL::UNDERSTANDING::kRecordsMax; ++k)
            state.understanding.records[k] = RELATION_DATA_t(person, eat, food, nullptr, 1.0f, 0);
        state.understanding.count = TAL::UNDERSTANDING::kRecordsMax;
    }
    LockedPanelFrame(LearningBody());
    g_understandingLog.clear();
    // The sink is in place for this click only and is taken away before the first assertion, which
    // would otherwise leave the test with the sink still set.
    SetLogSink(KeepUnderstandingLog);
    const bool clicked = ClickEntry(0);
    SetLogSink(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(Learning().understanding.count, TAL::UNDERSTANDING::kRecordsMax);
    EXPECT_EQ(Learning().building, -1);
    EXPECT_NE(g_understandingLog.find("no room for a relation record beyond 16"), std::string::npos)
        << g_understandingLog;
}

TEST_F(LearningUnderstandingTest, ValidationWritesTheRecordsOfTwoEndsOrMore)
{
    enum END_KIND { NONE, PERSON, EAT, KNOW, FOOD, RECORD0, RECORD1 };
    struct CASE {
        const char* name;
        std::vector<std::vector<END_KIND>> records;
        bool withSentence;
        // Per record: made or not, and the record whose concept is its target (-1 none).
        std::vector<bool> made;
        std::vector<int32_t> targetOf;
    };
    // A record needs two ends to be made, and a nested one must come before the record that uses
    // it. In "nested earlier", record 1 takes the concept of relation 0 as its target. In "nested
    // later", record 0 points to record 1, which is not yet made at that moment, so record 0 is
    // dropped while record 1 is still made.
    const CASE cases[] = {
        {"three ends, sentence", {{PERSON, EAT, FOOD}}, true, {true}, {-1}},
        {"three ends, no sentence", {{PERSON, EAT, FOOD}}, false, {true}, {-1}},
        {"two ends: a target is made", {{PERSON, EAT}}, true, {true}, {-1}},
        {"one end: dropped", {{PERSON}}, true, {false}, {-1}},
        {"nested earlier", {{PERSON, EAT, FOOD}, {PERSON, KNOW, RECORD0}}, true, {true, true}, {-1, 0}},
        {"nested later: dropped", {{PERSON, KNOW, RECORD1}, {PERSON, EAT, FOOD}}, true, {false, true}, {-1, -1}},
    };
    for (const CASE& c : cases) {
        MEMORY_LOCK lock(memory.get());
        LEARNING_DEMO_STATE* state = GetLearningDemoState(memory.get());
        // Each case gets links of its own, so that what an earlier case
        // made is not found again.
        char eatName[32];
        char knowName[32];
        // The distance between c and the start of the table is the index of the case, 0 to 5,
        // which makes the names different.
        std::snprintf(eatName, sizeof eatName, "zelEatCase%d", static_cast<int>(&c - cases));
        std::snprintf(knowName, sizeof knowName, "zelKnowCase%d", static_cast<int>(&c - cases));
        // A subject of its own too.
        CONCEPT* person = memory->CreateConcept(memory->GetAccessConcept(AX_person), nullptr, 0x200, 1.0f);
        CONCEPT* caseEat = MakeLinkOfThreeEnds(eatName, food);
        CONCEPT* caseKnow = MakeLinkOfThreeEnds(knowName, things);
        // The local person hides the fixture's member of the same name, so PERSON is this case's
        // own subject, while FOOD is the concept shared by all cases.
        auto endOf = [&, person](END_KIND kind) -> INTERFACEABLE* {
            switch (kind) {
            case PERSON:
                return person;
            case EAT:
                return caseEat;
            case KNOW:
                return caseKnow;
            case FOOD:
                return food;
            case RECORD0:
                return reinterpret_cast<INTERFACEABLE*>(&state->understanding.records[0]);
            case RECORD1:
                return reinterpret_cast<INTERFACEABLE*>(&state->understanding.records[1]);
            default:
                return nullptr;
            }
        };
        TAL::UNDERSTANDING& understanding = state->understanding;
        understanding.count = static_cast<int32_t>(c.records.size());
        for (size_t k = 0; k < c.records.size(); ++k) {
            const auto& ends = c.records[k];
            // A nested record is no element: it is written into its end as
            // the demo does, not through the record's constructor (which
            // reads its ends as elements).
            auto elementEnd = [&](size_t e) {
                // Ends that the row does not give become null, as do nested records, whose
                // addresses are written in below.
                return e < ends.size() && ends[e] != RECORD0 && ends[e] != RECORD1 ? endOf(ends[e]) : nullptr;
            };
            understanding.records[k] = RELATION_DATA_t(elementEnd(0), elementEnd(1), elementEnd(2), nullptr, 1.0f, 0);
            INTERFACEABLE** slots[3] = {&understanding.records[k].S, &understanding.records[k].L,
                                        &understanding.records[k].T};
            // This comes after the constructor, which would overwrite the ends. Record 0 may point
            // to record 1 before that one is filled, since only its address is taken and the array
            // does not move.
            for (size_t e = 0; e < ends.size() && e < 3; ++e)
                if (ends[e] == RECORD0 || ends[e] == RECORD1)
                    *slots[e] = endOf(ends[e]);
        }
        CONCEPT* sentence =
            c.withSentence ? memory->CreateConcept(memory->GetAccessConcept(AX_sentence), nullptr, 0, 1.0f) : nullptr;
        // Null is a valid value here: the relations are then made without a sentence to mean them.
        state->sentenceConcept = sentence;
        // The links come from the table and not from the records, because the commit empties
        // those. A row with a single end has no link and gives NONE, which is not searched for.
        const std::vector<END_KIND> links = [&] {
            std::vector<END_KIND> found;
            for (const auto& ends : c.records)
                found.push_back(ends.size() > 1 ? ends[1] : NONE);
            return found;
        }();
        CommitLearningUnderstanding(memory.get(), state);
        std::vector<RELATION*> made;
        for (size_t k = 0; k < c.records.size(); ++k) {
            RELATION* relation = links[k] == NONE ? nullptr : MadeRelation(person, endOf(links[k]));
            made.push_back(relation);
            EXPECT_EQ(relation != nullptr, c.made[k]) << c.name << ", record " << k;
        }
        // A second loop, because a nested target is checked against another record's relation, so
        // all of them must have been looked up first.
        for (size_t k = 0; k < c.records.size(); ++k) {
            if (!made[k])
                continue;
            const RELATION_DATA_t& data = made[k]->data;
            if (c.targetOf[k] >= 0) {
                ASSERT_NE(made[static_cast<size_t>(c.targetOf[k])], nullptr) << c.name;
                // With a null second argument, the call gives the concept belonging to the
                // relation found, the same one that must stand in the outer relation.
                EXPECT_EQ(data.T, GetOrCreateRelationConcept(made[static_cast<size_t>(c.targetOf[k])], nullptr))
                    << c.name << ": the nested record's concept takes its place";
            } else if (c.records[k].size() == 2) {
                CONCEPT* target = CONCEPT::Cast(data.T);
                ASSERT_NE(target, nullptr) << c.name;
                // No target was given, so the commit makes one of the kind found at the link's
                // third end: food, in the row with two ends.
                CONCEPT* targetKind = CONCEPT::GetSubElement(CONCEPT::Cast(endOf(links[k])), 2, 0);
                ASSERT_NE(targetKind, nullptr) << c.name;
                EXPECT_TRUE(CONCEPT::IsA(target, targetKind)) << c.name;
            } else {
                EXPECT_EQ(data.T, food) << c.name;
            }
            // The link is read from the relation made, as this may be an instance and not the link
            // that the record named.
            EXPECT_NE(CONCEPT::Cast(data.L)->conceptFlags & kConceptAction, 0u) << c.name << ": the link acts";
        }
        if (sentence) {
            int32_t meanings = 0;
            MEANING_PAIR pair{};
            RITER iterator(sentence, &RITER_FILTERS[0], &RITER_FILTERS[1]);
            // The walk ends at the first pair without an entry or an element. The sentence is new
            // in each case, so the count holds this commit's meanings only.
            for (NextMeaning(sentence, &pair, &iterator); pair.entry && pair.element;
                 NextMeaning(sentence, &pair, &iterator))
                ++meanings;
            // Dropped records add no meaning: "nested earlier" expects 2, "nested later" 1, and a
            // single end 0.
            int32_t expected = 0;
            for (bool m : c.made)
                expected += m ? 1 : 0;
            EXPECT_EQ(meanings, expected) << c.name << ": the sentence means each relation made";
        }
        // The commit must leave the state ready for another sentence, and the next row of the
        // table relies on this too.
        EXPECT_EQ(understanding.count, 0) << c.name;
        EXPECT_TRUE(state->needsUnderstanding) << c.name;
        EXPECT_TRUE(state->entries.empty()) << c.name;
    }
}

TEST_F(LearningUnderstandingTest, AfterStopOnTheStepANewTextIsRecognisedAfresh)
{
    struct {
        const char* text;
    } runs[] = {{"Pierre mange une pomme."}, {"Le chat dort."}};
    for (const auto& run : runs) {
        LockedPanelFrame(LearningBody());
        std::snprintf(Learning().text, sizeof Learning().text, "%s", run.text);
        ASSERT_TRUE(ClickPanelWidget(ImGui::FindWindowByName(kWindowName)->GetID("Let's go!"),
                                     ImRect(0.0f, 0.0f, 200.0f, 120.0f), LearningBody(), 12.0f, 8.0f));
        // The loop stops as soon as the step is reached, at most 20 turns later. The step may not
        // have been drawn yet, so the frame after the check lets it run the recogniser.
        for (int frame = 0; frame < 20 && Learning().step != kLearningUnderstand; ++frame) {
            if (Learning().step == kLearningReadSentence)
                LockedPanelFrame(LearningBody());
            else
                ASSERT_TRUE(ClickPanelWidget(ImGui::FindWindowByName(kWindowName)->GetID(" OK "),
                                             ImRect(150.0f, 0.0f, 340.0f, 600.0f), LearningBody(), 12.0f, 8.0f));
        }
        ASSERT_EQ(Learning().step, kLearningUnderstand) << run.text;
        LockedPanelFrame(LearningBody());
        // What the recogniser gives for this sentence alone.
        TAL::UNDERSTANDING alone;
        {
            MEMORY_LOCK lock(memory.get());
            // The text is recognised a second time outside the demo, with the user as speaker and
            // the owner as listener. Each text is one sentence, so it can be passed whole, and the
            // result is what the demo should hold when nothing remains of an earlier run.
            CONCEPT* speaker = CONCEPT::Cast(memory->userAccess->Get());
            CONCEPT* listener = CONCEPT::Cast(memory->ownerAccess->Get());
            TAL::RecognizeUnderstanding(run.text, speaker, listener, &alone);
        }
        EXPECT_FALSE(Learning().needsUnderstanding) << run.text;
        EXPECT_EQ(Learning().understanding.count, alone.count) << run.text;
        // Each recognised record must have one entry. Records left from the first text would make
        // this number, or the record count above, too high in the second run.
        int32_t recordEntries = 0;
        for (const LEARNING_ENTRY& entry : Learning().entries)
            recordEntries += entry.record >= 0 ? 1 : 0;
        EXPECT_EQ(recordEntries, alone.count) << run.text;
        ClickLearningStop();
        EXPECT_EQ(Learning().running, 0) << run.text;
        EXPECT_EQ(Learning().understanding.count, 0) << run.text;
    }
}

} // namespace
