// The learning demo on the base memory: the panel found by name, a text of
// two sentences taught through every step and the input emptied at the end,
// the sentences a text is cut into (terminators, no terminator, bits without
// words, the character and word limits), the grouping ticks under Alt, the
// meaning proposed first, and STOP.
#include "demos/learning_demo.h"

#include "learning_demo_fixture.h"

#include "core/exports.h"
#include "demos/demo_panels_state.h"
#include "demos/learning_demo_state.h"
#include "language/understanding/sentence_models.h"
#include "language/understanding/word_analysis.h"
#include "language/understanding/word_editors.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "shell/ui/gui_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the learning demo's panel through simulated frames and clicks, then checks both what the
// panel logs and the learning state kept in the memory. The tests and the panel's body work on the
// same state: Learning() gives a reference to it, so a test can fill the text or set a step and
// the next frame carries on from there. Some tests begin with "Let's go!" and pass the steps in
// order, others place the state directly on the step they need. Clicking by label needs a frame
// drawn first, because widget IDs are taken from the panel's window.
class LearningDemoTest : public LEARNING_DEMO_UI_TEST {
protected:
    ImGuiID LearningWidget(const char* label) const { return ImGui::FindWindowByName(kWindowName)->GetID(label); }
    // Clicks the button of the panel's window, searched in the area on a
    // grid finer than a button; false when it is not drawn there.
    bool ClickLearningButton(const char* label, ImRect area = ImRect(0.0f, 0.0f, 200.0f, 120.0f))
    {
        return ClickPanelWidget(LearningWidget(label), area, LearningBody(), 12.0f, 8.0f);
    }
    // Where a step's " OK " is: right of its question.
    static ImRect ValidationArea() { return ImRect(150.0f, 0.0f, 340.0f, 600.0f); }
    // The sentences the text is read into, as the body's steps 0 and 4 do.
    std::vector<std::string> SentencesOf(const char* text, std::vector<int32_t>* wordCounts = nullptr)
    {
        // Held for the whole reading: the state belongs to the memory and every call of
        // ReadNextSentence works on both.
        MEMORY_LOCK lock(memory.get());
        LEARNING_DEMO_STATE* state = GetLearningDemoState(memory.get());
        std::vector<std::string> sentences;
        const char* cursor = text;
        // The limit of 64 rounds keeps a reader that stops advancing from hanging the test; the
        // cursor check after the loop then fails instead.
        for (int guard = 0; guard < 64; ++guard) {
            if (ReadNextSentence(memory.get(), &cursor, state) == kLearningFinished)
                break;
            // The state has room for one sentence only, so it is copied out before the next
            // reading.
            sentences.push_back(state->sentence);
            if (wordCounts)
                wordCounts->push_back(static_cast<int32_t>(state->words.size()));
            // One character is passed over after a sentence, but not the ending null: a step
            // beyond it would continue reading outside the text.
            if (*cursor)
                ++cursor;
        }
        EXPECT_EQ(*cursor, 0) << "the text is read to its end: " << text;
        return sentences;
    }
    // The word concept of a written form of the lexicon.
    CONCEPT* WordConcept(const char* text)
    {
        MEMORY_LOCK lock(memory.get());
        WORD_ANALYSIS_t analysis;
        ASSOCIATION* form = WORD_ANALYSIS_t::Analyse(&analysis, memory.get(), text, 0);
        // Null when the analysis finds no form, so the caller must check the result before putting
        // it in a sequence.
        return form ? WORD_ANALYSIS_t::GetConcept(form, 0x80) : nullptr;
    }
    // The state on step 2 with the words given as its sequence.
    void StartGroupingWith(const std::vector<CONCEPT*>& words)
    {
        LEARNING_DEMO_STATE& state = Learning();
        for (CONCEPT* word : words) {
            // Words and masks are parallel lists: each word needs a mask at its own index, here an
            // empty one.
            state.sequenceWords.push_back(word);
            state.sequenceMasks.push_back(WORD_FLAGS_t{});
        }
        state.running = 1;
        state.step = kLearningGroupWords;
        // No sentence is read on this path, yet the run gets a cursor into the state's own buffer
        // rather than one left by an earlier run.
        state.cursor = state.text;
    }
    ImGuiID GroupTickId(int32_t i, CONCEPT* word)
    {
        // The ID depends on the index and on the concept's address, so it holds only while that
        // word is at that place. After a grouping, the word must be read again from the sequence.
        char label[48];
        std::snprintf(label, sizeof label, "###ToGroup%d%p", i, static_cast<void*>(word));
        return IndexedWidgetId(i, label);
    }
    // Check marks drawn in the panel's last frame (their vertices).
    size_t CheckMarkVertices() const { return VerticesOf(StyleColour(ImGuiCol_CheckMark)).size(); }
};

TEST_F(LearningDemoTest, ThePanelIsFoundByNameAndShowsItsInput)
{
    EXPECT_EQ(MODULE_RECORD::Own().Find<EXPORT_KIND::DEMO_PANEL>("GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo"),
              GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo);
    LockedPanelFrame(LearningBody());
    // The expected label goes through UiText so that its \xE0 byte (à in Latin-1) is compared in
    // the form that the panel shows.
    EXPECT_NE(logged.find(UiText("Texte \xE0 traiter : ")), std::string::npos) << logged;
    EXPECT_NE(logged.find("Let's go!"), std::string::npos) << logged;
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "GROW_YOUR_OWN_FAKE_CHILD_AT_HOME_Demo");
}

TEST_F(LearningDemoTest, TwoSentencesPassEveryStepTwiceAndTheInputEmptiesAtTheEnd)
{
    // This first frame creates the window in which the button's ID is looked up.
    LockedPanelFrame(LearningBody());
    std::snprintf(Learning().text, sizeof Learning().text, "%s", "Pierre mange une pomme. Le chat dort.");
    ASSERT_TRUE(ClickLearningButton("Let's go!"));
    ASSERT_EQ(Learning().running, 1);
    std::vector<int32_t> steps;
    std::vector<std::string> sentences;
    for (int frame = 0; frame < 40 && Learning().running; ++frame) {
        // Copied before the click or frame below, which may move the state to another step.
        const int32_t step = Learning().step;
        // Only changes are recorded, so a step that lasts several frames counts once.
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        if (step == kLearningReviewWords || step == kLearningGroupWords || step == kLearningUnderstand) {
            // The sentence is noted at its review, once per visit. A review that needed two clicks
            // on " OK " would add it twice and fail the size check below.
            if (step == kLearningReviewWords)
                sentences.push_back(Learning().sentence);
            ASSERT_TRUE(ClickLearningButton(" OK ", ValidationArea()))
                << "step " << step << ": " << logged;
        } else {
            LockedPanelFrame(LearningBody());
        }
    }
    // Each sentence gives 0 to 4, then a third reading at 0 finds nothing left and leads to 6.
    // Step 6 is recorded because the run is still on when the loop sees it; the frame after that
    // ends the run.
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 6};
    EXPECT_EQ(steps, expected);
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0], "Pierre mange une pomme.");
    EXPECT_EQ(sentences[1], "Le chat dort.");
    EXPECT_EQ(Learning().running, 0);
    EXPECT_EQ(Learning().text[0], 0);
    LockedPanelFrame(LearningBody());
    EXPECT_NE(logged.find("Let's go!"), std::string::npos) << logged;
}

TEST_F(LearningDemoTest, AnUnknownWordKeepsTheSentenceOnItsReviewWithoutValidation)
{
    // "cidre" is not in the base lexicon, nor any word of its family.
    std::snprintf(Learning().text, sizeof Learning().text, "%s", "Marie boit du cidre.");
    Learning().running = 1;
    Learning().cursor = Learning().text;
    Learning().step = kLearningReadSentence;
    // No click is made here: reading moves on by itself, but the review must still be the current
    // step after the four frames.
    for (int frame = 0; frame < 4; ++frame)
        LockedPanelFrame(LearningBody());
    EXPECT_EQ(Learning().step, kLearningReviewWords);
    EXPECT_NE(logged.find("(Je connais pas ce mot!)"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Valider la reconnaissance ?"), std::string::npos) << logged;
    EXPECT_NE(logged.find(UiText("\xE0 partir de \"")), std::string::npos) << "boit, from boire: " << logged;
}

TEST_F(LearningDemoTest, ATextIsReadSentenceBySentenceToItsEnd)
{
    struct {
        const char* text;
        std::vector<std::string> sentences;
    } cases[] = {
        {"Pierre mange une pomme. Marie boit du lait.", {"Pierre mange une pomme.", "Marie boit du lait."}},
        {"Pierre mange", {"Pierre mange"}},
        {"Qui mange? Pierre; Marie boit!", {"Qui mange?", "Pierre;", "Marie boit!"}},
        // A bit without words does not end the text.
        {"Oui ! ... Non.", {"Oui !", "Non."}},
        {"", {}},
        {"...", {}},
    };
    // SentencesOf also checks that the cursor reached the end, so a text giving no sentence, such
    // as "...", must still be read through.
    for (const auto& c : cases)
        EXPECT_EQ(SentencesOf(c.text), c.sentences) << c.text;
}

TEST_F(LearningDemoTest, ALongSentenceEndsAtTheLastBlankBeforeTheLimitAndTheRestFollows)
{
    // 23 words of 25 letters and "x.": 600 characters, 24 words.
    std::string longText;
    // Each round adds 26 characters, the blank included: 23 * 26 = 598, and "x." makes 600.
    for (int i = 0; i < 23; ++i)
        longText += "anticonstitutionnellement ";
    longText += "x.";
    ASSERT_EQ(longText.size(), 600u);
    // 40 short words: 30, then the 10 others.
    std::string manyWords;
    for (int i = 0; i < 40; ++i)
        manyWords += "pomme ";
    // The last blank becomes the full stop, so the text ends with a terminator and has 240
    // characters.
    manyWords.back() = '.';
    // In the long text, 19 words take 19 * 26 - 1 = 493 characters and a 20th would make 519, over
    // the limit of 511; 4 long words and "x." remain, which is 5. In the other, 30 words take only
    // 179 characters, so the word limit alone makes the cut.
    struct {
        const std::string& text;
        std::vector<int32_t> words;
    } cases[] = {
        {longText, {19, 5}},
        {manyWords, {30, 10}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> counts;
        const std::vector<std::string> sentences = SentencesOf(c.text.c_str(), &counts);
        EXPECT_EQ(counts, c.words) << c.text;
        // Each sentence is followed by one blank and the last blank is removed, so a word lost,
        // repeated or split at a cut makes the result differ from the text.
        std::string joined;
        for (const std::string& sentence : sentences) {
            EXPECT_LE(sentence.size(), 511u) << sentence;
            EXPECT_NE(sentence.back(), ' ') << "cut before its blank: " << sentence;
            joined += sentence + " ";
        }
        // Nothing lost: the sentences and the blanks passed over make the text.
        joined.pop_back();
        EXPECT_EQ(joined, c.text);
    }
}

TEST_F(LearningDemoTest, AltTicksARunThatReleasingAltGroupsAndASingleTickOnlyClears)
{
    const char* texts[] = {"Pierre", "mange", "une", "grosse", "pomme"};
    std::vector<CONCEPT*> words;
    for (const char* text : texts) {
        words.push_back(WordConcept(text));
        ASSERT_NE(words.back(), nullptr) << text;
    }
    StartGroupingWith(words);
    ImGuiIO& io = ImGui::GetIO();
    io.KeyAlt = true;
    LockedPanelFrame(LearningBody());
    const ImRect ticks(0.0f, 0.0f, 40.0f, 200.0f);
    ASSERT_TRUE(ClickPanelWidget(GroupTickId(1, words[1]), ticks, LearningBody()));
    // Bit i stands for word i: word 1 gives 0x2, and word 3 adds 0x8 to make 0xA. Word 2 has no
    // bit of its own, although it is shown ticked between the two.
    EXPECT_EQ(Learning().groupingMask, 0x2u);
    LockedPanelFrame(LearningBody());
    // The vertices of one mark serve as the unit, so the later check for three marks needs no
    // fixed number of vertices per mark.
    const size_t oneMark = CheckMarkVertices();
    ASSERT_GT(oneMark, 0u);
    ASSERT_TRUE(ClickPanelWidget(GroupTickId(3, words[3]), ticks, LearningBody()));
    EXPECT_EQ(Learning().groupingMask, 0xAu) << "words 1 and 3 ticked";
    LockedPanelFrame(LearningBody());
    EXPECT_EQ(CheckMarkVertices(), 3 * oneMark) << "word 2 shows ticked between them";
    // The grouping happens in the first frame drawn with Alt up: five words, of which 1 to 3
    // become one element, leave three.
    io.KeyAlt = false;
    LockedPanelFrame(LearningBody());
    LEARNING_DEMO_STATE& state = Learning();
    EXPECT_EQ(state.groupingMask, 0u);
    ASSERT_EQ(state.sequenceWords.size(), 3u) << "words 1 to 3 are one element";
    EXPECT_EQ(state.sequenceWords[0], words[0]);
    EXPECT_EQ(state.sequenceWords[2], words[4]);
    EXPECT_NE(state.sequenceWords[1], words[1]);
    {
        MEMORY_LOCK lock(memory.get());
        EXPECT_TRUE(CONCEPT::IsA(state.sequenceWords[1], memory->GetAccessConcept(AX_wordGroup)));
    }
    EXPECT_EQ(state.entries.size(), 3u);

    // One tick only: released, it just clears.
    io.KeyAlt = true;
    LockedPanelFrame(LearningBody());
    // The word is read from the sequence as it is now, since the tick's ID contains its address.
    // Bit 0 alone gives 0x1, a run of one word, which leaves the sequence at three.
    ASSERT_TRUE(ClickPanelWidget(GroupTickId(0, state.sequenceWords[0]), ticks, LearningBody()));
    EXPECT_EQ(state.groupingMask, 0x1u);
    io.KeyAlt = false;
    LockedPanelFrame(LearningBody());
    EXPECT_EQ(state.groupingMask, 0u);
    EXPECT_EQ(state.sequenceWords.size(), 3u);
}

TEST_F(LearningDemoTest, TheMeaningOfGreatestPositiveWeightIsProposedFirst)
{
    // Weights 0, 3, 1 propose index 1, and 2, 2, 5 propose index 2. When no weight is above zero,
    // the first meaning is proposed, as in the last two rows.
    struct {
        const char* word;
        std::vector<float> weights;
        int32_t proposed;
    } cases[] = {
        {"zorblatique", {0.0f, 3.0f, 1.0f}, 1},
        {"zorblatiquo", {2.0f, 2.0f, 5.0f}, 2},
        {"zorblatiqua", {-1.0f, -4.0f}, 0},
        {"zorblatiqui", {0.0f, 0.0f}, 0},
    };
    std::vector<CONCEPT*> words;
    {
        MEMORY_LOCK lock(memory.get());
        CONCEPT* wordKind = memory->GetAccessConcept(AX_word);
        for (const auto& c : cases) {
            CONCEPT* word = memory->CreateConcept(wordKind, c.word, 0, 1.0f);
            for (size_t k = 0; k < c.weights.size(); ++k) {
                char name[64];
                std::snprintf(name, sizeof name, "%s_sens%zu", c.word, k);
                RELATION* meaning = AddMeaning(word, memory->CreateConcept(memory->GetAccessConcept(AX_Actor), name, 0, 1.0f), 0);
                ASSERT_NE(meaning, nullptr);
                // AddWeight adds to the present weight, so the difference is passed: a meaning
                // that starts at 1 and must have 3 receives 2.
                INTERFACEABLE::AddWeight(meaning, c.weights[k] - INTERFACEABLE::GetWeight(meaning));
            }
            words.push_back(word);
        }
    }
    StartGroupingWith(words);
    LockedPanelFrame(LearningBody());
    // No word is grouped, so one index serves the words, the table, the choices and the entries.
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(Learning().meaningChoices[i], cases[i].proposed) << cases[i].word;
        ASSERT_NE(Learning().entries[i].meaning, nullptr) << cases[i].word;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%s_sens%d", cases[i].word, cases[i].proposed);
        EXPECT_STREQ(INTERFACEABLE::GetName(Learning().entries[i].meaning->data.T), expected);
    }
}

TEST_F(LearningDemoTest, StopEndsTheRunOnAnyStepAndShowsTheEmptyInput)
{
    for (int32_t step : {kLearningReviewWords, kLearningGroupWords, kLearningUnderstand}) {
        LockedPanelFrame(LearningBody());
        std::snprintf(Learning().text, sizeof Learning().text, "%s", "Pierre mange une pomme.");
        ASSERT_TRUE(ClickLearningButton("Let's go!"));
        // The reading step passes with a plain frame and the others with " OK ", until the wanted
        // step is current. The limit of 20 turns a run that is stuck into a failure of the check
        // below.
        for (int frame = 0; frame < 20 && Learning().step != step; ++frame) {
            if (Learning().step == kLearningReadSentence)
                LockedPanelFrame(LearningBody());
            else
                ASSERT_TRUE(ClickLearningButton(" OK ", ValidationArea())) << logged;
        }
        ASSERT_EQ(Learning().step, step);
        ClickLearningStop();
        // The three rounds share one memory, so anything that STOP left in the state would be
        // carried into the next round.
        LEARNING_DEMO_STATE& state = Learning();
        EXPECT_EQ(state.running, 0) << "step " << step;
        EXPECT_EQ(state.step, kLearningFinished);
        EXPECT_EQ(state.text[0], 0);
        EXPECT_TRUE(state.words.empty());
        EXPECT_TRUE(state.sequenceWords.empty());
        EXPECT_TRUE(state.entries.empty());
        EXPECT_EQ(state.understanding.count, 0);
        EXPECT_TRUE(state.needsUnderstanding);
        EXPECT_EQ(GetWordPopupState().kind, kWordPopupNone);
        LockedPanelFrame(LearningBody());
        EXPECT_NE(logged.find("Let's go!"), std::string::npos) << logged;
    }
}

TEST_F(LearningDemoTest, ACopiedMemoryIsRefused)
{
    // Only this bit is changed, and it is cleared straight after the frame, so that the checks and
    // the fixture's end see the memory as it was.
    memory->internalFlags |= kMemoryNoLock;
    LockedPanelFrame(LearningBody());
    memory->internalFlags &= ~kMemoryNoLock;
    EXPECT_NE(logged.find(UiText("M\xE9moire en lecture seule")), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Let's go!"), std::string::npos) << logged;
    // The refusal comes before the panel makes any state: the viewer's pointer is still null.
    EXPECT_EQ(viewer->demoPanels, nullptr);
}

} // namespace
