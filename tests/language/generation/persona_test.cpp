// The persona's questions: when they are due, how the delay grows, which
// word or concept they ask about, and what a click on a question does.
#include "language/generation/persona.h"
#include "language/generation/persona_panel.h"

#include "dialog_fixture.h"

#include "core/crc32.h"
#include "language/generation/generated_sentence.h"
#include "language/generation/dialog_chain.h"
#include "language/understanding/word_concepts.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/panel_hooks.h"
#include "shell/ui/toasts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The random source the test steers: every draw answers personaDraw.
int personaDraw = 0;
int PersonaDraw()
{
    return personaDraw;
}

// Fixture for the persona's questions: each test gets a fresh memory whose clock it moves by hand,
// so due times and delays can be checked as exact numbers.
class PersonaTest : public ::testing::Test {
protected:
    DIALOG_MEMORY dialog{"Persona"};
    // Held from construction to the end of the test. Members are destroyed in reverse order, so
    // the lock is released before the dialog's memory goes; keep it declared after the dialog.
    MEMORY_LOCK lock{dialog.memory};

    void SetUp() override
    {
        // The toasts and personaDraw outlive a test, so both are reset here; a toast left by an
        // earlier test would upset the counts and GetToast(0).
        ClearToasts();
        personaDraw = 0;
        dialog.memory->SetTime(1000);
    }
    void TearDown() override
    {
        ClearToasts();
        // Takes back the 0 or 1 that some tests set, so that the choice does not reach the next
        // test.
        SetDevelopmentTreeOverride(-1);
    }

    // A persona whose pictures are loaded, drawing personaDraw. The base
    // dump's clash-suffixed names are renamed first, so that the concepts a
    // test makes are the only ones asked about.
    PEMROD* MakePersona()
    {
        // The caller owns the returned persona. Most tests wrap it in a unique_ptr; those that
        // check what happens after its end delete it by hand.
        auto* persona = new PEMROD(dialog.memory);
        persona->random = PersonaDraw;
        // The constructor has already drawn a delay from its own random source. Drawing again
        // after the source is replaced makes it known: with draw 0 at the time of the last answer
        // it is 10 s.
        persona->ScheduleNextQuestion();
        // Stands in for LoadImages, which needs a graphics device; while pictures are pending no
        // question is asked.
        persona->picturesPending = 0;
        // The search returns the first match, so each renaming uncovers the next one until none is
        // left. The new names hold no parenthesis and cannot match again; the bound ends the loop
        // should a renaming not take effect.
        for (int32_t n = 0; n < 10000; ++n) {
            CONCEPT* unnamed = persona->FindUnnamedConcept();
            if (!unnamed)
                break;
            INTERFACEABLE::SetName(unnamed, ("baseName" + std::to_string(n)).c_str());
        }
        return persona;
    }

    std::string LastToastText()
    {
        TOAST_t toast;
        if (!GetToast(ToastCount() - 1, &toast))
            return "";
        return toast.text;
    }
};

TEST_F(PersonaTest, StartsAtTheMemoryClockWithTheFirstDelayDrawn)
{
    // Built directly rather than by MakePersona, so the persona's own random source is in use and
    // the delay can only be checked as a range, 10 to 29 s.
    PEMROD persona(dialog.memory);
    EXPECT_EQ(persona.lastQuestionTime, 1000);
    EXPECT_EQ(persona.lastAnswerTime, 1000);
    EXPECT_EQ(persona.picturesPending, 1);
    EXPECT_EQ(persona.overlayIndex, 0);
    EXPECT_EQ(persona.visible, 0);
    EXPECT_EQ(persona.picture.texture, -1);
    EXPECT_GE(persona.questionDelay, 10);
    EXPECT_LE(persona.questionDelay, 29);
    EXPECT_EQ(persona.GetTypeId(), Crc32("PEMROD"));
    EXPECT_EQ(persona.GetType(), StaticType(ST_PEMROD));
}

// The delay is 10 s, plus the draw modulo 20, plus the seconds since the last answer. Draw 39 with
// an answer 100 s ago gives 10 + 19 + 100 = 129.
TEST_F(PersonaTest, DelayGrowsWithTheTimeSinceTheLastAnswer)
{
    struct {
        int draw;
        int32_t sinceAnswer;
        int32_t delay;
    } cases[] = {
        {0, 0, 10}, {19, 0, 29}, {20, 0, 10}, {0, 100, 110}, {19, 100, 129}, {39, 100, 129},
    };
    std::unique_ptr<PEMROD> persona(MakePersona());
    for (const auto& c : cases) {
        personaDraw = c.draw;
        persona->lastAnswerTime = 1000 - c.sinceAnswer;
        persona->ScheduleNextQuestion();
        EXPECT_EQ(persona->questionDelay, c.delay) << "draw " << c.draw << ", answered " << c.sinceAnswer << " s ago";
    }
}

TEST_F(PersonaTest, QuestionIsDueOnlyStrictlyAfterTheDelay)
{
    std::unique_ptr<PEMROD> persona(MakePersona());
    ASSERT_EQ(persona->questionDelay, 10);
    dialog.memory->SetTime(1010);
    persona->MaybeAskQuestion();
    EXPECT_EQ(persona->lastQuestionTime, 1000) << "at equality nothing is asked";
    dialog.memory->SetTime(1011);
    persona->MaybeAskQuestion();
    EXPECT_EQ(persona->lastQuestionTime, 1011);
    // Asking does not count as an answer: lastAnswerTime is still 1000, so at 1011 the new delay
    // is 10 + 0 + 11 = 21 s.
    EXPECT_EQ(persona->questionDelay, 10 + 11) << "the next delay counts the 11 s without an answer";
}

TEST_F(PersonaTest, NoQuestionWhilePicturesPendingOrMemoryBlocked)
{
    std::unique_ptr<PEMROD> persona(MakePersona());
    // 1000 s after the last question, far beyond the 10 s delay, so that nothing but the pending
    // pictures or the block can hold the question back.
    dialog.memory->SetTime(2000);
    persona->picturesPending = 1;
    persona->MaybeAskQuestion();
    EXPECT_EQ(persona->lastQuestionTime, 1000) << "pictures pending";
    persona->picturesPending = 0;
    dialog.memory->SetBlockReason(2, "RegisterSentence_INTERNAL");
    persona->MaybeAskQuestion();
    EXPECT_EQ(persona->lastQuestionTime, 1000) << "blocked memory";
    EXPECT_EQ(ToastCount(), 0);
}

// A question asked moves the memory's change serial (what it adds wakes the
// update passes); an update that asks nothing leaves it, so that an idle
// memory's passes may rest.
TEST_F(PersonaTest, UpdateAsksOnlyOnADevelopmentInstallation)
{
    // One persona goes through the rows in order. The question asked at 2000 draws a delay of 10 +
    // 1000 = 1010 s, as the last answer was at 1000, which is why the third row, one second later,
    // asks nothing.
    std::unique_ptr<PEMROD> persona(MakePersona());
    const struct {
        int developmentTree;
        int32_t time;
        int32_t asked; // lastQuestionTime after the update
        bool changed;
    } cases[] = {
        {0, 2000, 1000, false},
        {1, 2000, 2000, true},
        {1, 2001, 2000, false}, // the next question is not due yet
    };
    for (const auto& c : cases) {
        SetDevelopmentTreeOverride(c.developmentTree);
        dialog.memory->SetTime(c.time);
        // Read after the clock is set, so that the comparison covers the update alone.
        const uint64_t serial = dialog.memory->changeSerial.load();
        persona->Update();
        EXPECT_EQ(persona->lastQuestionTime, c.asked) << "tree " << c.developmentTree << " at " << c.time;
        EXPECT_EQ(dialog.memory->changeSerial.load() != serial, c.changed)
            << "tree " << c.developmentTree << " at " << c.time;
    }
}

TEST_F(PersonaTest, WordQuestionAsksFromTheDrawnFormOnWithoutWrapping)
{
    // A number's word form has no meaning; the last form without one is
    // where the search starts, and every form after it has one.
    CONCEPT* number = MakeWordConceptFromText(dialog.memory, "4217");
    ASSERT_NE(CreateNumberWordForm(4217.0f, number), nullptr);
    TYPE_TABLE* forms = dialog.memory->GetTableFor(StaticType(ST_ASSOCIATION));
    ASSERT_TRUE(forms && forms->elements.count > 0);
    int32_t lastIndex = -1;
    // Walks back from the end and stops at the first form whose first meaning entry has no
    // relation, which is how a form without a meaning shows.
    for (int32_t i = forms->elements.count - 1; i >= 0 && lastIndex < 0; --i) {
        CONCEPT* form = CONCEPT::Cast(static_cast<ASSOCIATION*>(forms->elements[i]));
        MEANING_PAIR pair;
        if (form && !NextMeaning(form, &pair, nullptr)->entry->relation)
            lastIndex = i;
    }
    ASSERT_GE(lastIndex, 0);
    auto* last = static_cast<ASSOCIATION*>(forms->elements[lastIndex]);
    CONCEPT* word = CONCEPT::Cast(last);

    std::unique_ptr<PEMROD> persona(MakePersona());
    // An arbitrary recognisable value, to show that the toast carries the persona's icon.
    persona->icon.texture = 7;
    // The draw picks the index where the search starts, so this form is the first one looked at.
    personaDraw = lastIndex;
    persona->AskWordMeaning();
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    EXPECT_EQ(std::string(toast.text), std::string("Ca veut dire quoi '") + last->szText + "' ?");
    EXPECT_EQ(toast.picture, 7);
    EXPECT_FLOAT_EQ(toast.remaining, 8.0f);
    // A word question has nothing to open on a click, unlike the question about a concept.
    EXPECT_EQ(toast.callback, nullptr);

    // Once it has a meaning, the search from it finds nothing: it does not
    // wrap round to the forms before.
    AddMeaning(word, dialog.Individual("sens"), 0);
    ClearToasts();
    persona->AskWordMeaning();
    EXPECT_EQ(ToastCount(), 0);
}

// A name matches when a closing parenthesis follows an opening one with at most seven characters
// between them: "(1234567)" is found, "(12345678)" is not, and "()" is. A missing or earlier
// closing parenthesis does not match.
TEST_F(PersonaTest, UnnamedConceptIsTheFirstWithAShortParenthesis)
{
    std::unique_ptr<PEMROD> persona(MakePersona());
    ASSERT_EQ(persona->FindUnnamedConcept(), nullptr);
    struct {
        const char* name;
        bool found;
    } cases[] = {
        {"zqa(1f)", true}, {"zqb(1234567)", true}, {"zqc(12345678)", false}, {"zqd()", true},
        {"zqe(1f", false}, {"zqf)1f(", false},     {"zqg", false},           {"zqh(b)c(1)", true},
    };
    int32_t renamed = 0;
    for (const auto& c : cases) {
        CONCEPT* node = dialog.Individual(c.name);
        ASSERT_EQ(std::string(INTERFACEABLE::GetName(node)), c.name);
        EXPECT_EQ(persona->FindUnnamedConcept(), c.found ? node : nullptr) << c.name;
        // The search returns the first match in the memory, so a row's concept must lose its name
        // before the next row is tried.
        INTERFACEABLE::SetName(node, ("zqPlain" + std::to_string(renamed++)).c_str());
    }
}

TEST_F(PersonaTest, ClickedConceptQuestionOpensItsWindowAndRestartsTheAnswerClock)
{
    auto* viewer = new MEMORYGUI(dialog.memory, nullptr);
    std::unique_ptr<PEMROD> persona(MakePersona());
    CONCEPT* node = dialog.Individual("chose(2a)");
    persona->AskWordForConcept();
    ASSERT_EQ(ToastCount(), 1);
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    // The literal is cut after \xE9 because the "c" that follows is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_STREQ(toast.text, "C'est quoi le mot pour d\xE9" "crire un chose(2a) ?");
    EXPECT_FLOAT_EQ(toast.remaining, 11.0f);
    ASSERT_NE(toast.callback, nullptr);

    dialog.memory->SetTime(1100);
    // Does what a click on the toast does, with the two arguments stored in it.
    toast.callback(toast.argument1, toast.argument2);
    EXPECT_EQ(persona->lastAnswerTime, 1100);
    EXPECT_NE(IM_DESC_WINDOW::GetInterface(node), nullptr);
    personaDraw = 0;
    // Drawn again at 1100, the time of the answer, the delay is 10 + 0 + 0; without the click it
    // would have been 10 + 100 = 110 s.
    persona->ScheduleNextQuestion();
    EXPECT_EQ(persona->questionDelay, 10) << "the answer shortens the next delay";

    // With its window open the concept is not asked about again.
    ClearToasts();
    persona->AskWordForConcept();
    EXPECT_EQ(ToastCount(), 0);
    delete viewer;
}

TEST_F(PersonaTest, QuestionToastOutlivingItsPersonaDoesNothing)
{
    auto* viewer = new MEMORYGUI(dialog.memory, nullptr);
    // A plain pointer, since the persona has to end in the middle of the test while the toast copy
    // lives on.
    PEMROD* persona = MakePersona();
    CONCEPT* node = dialog.Individual("truc(3b)");
    persona->AskWordForConcept();
    TOAST_t toast;
    ASSERT_TRUE(GetToast(0, &toast));
    // A stale serial or slot reaches nothing while the persona lives.
    toast.callback(toast.argument1, toast.argument2 + 1);
    toast.callback(-1, toast.argument2);
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr);
    delete persona;
    toast.callback(toast.argument1, toast.argument2); // must not reach the freed persona
    EXPECT_EQ(IM_DESC_WINDOW::GetInterface(node), nullptr);
    delete viewer;
}

TEST_F(PersonaTest, JoinsTheViewersRegistryAndRunsWithTheModules)
{
    auto* viewer = new MEMORYGUI(dialog.memory, nullptr);
    PEMROD* persona = MakePersona();
    EXPECT_EQ(vMEMORY::FindModule(dialog.memory, PEMROD::kTypeId), persona);
    // The update thread's run of the modules: a persona that asks nothing
    // leaves the memory's change serial as it was.
    SetDevelopmentTreeOverride(0);
    dialog.memory->SetTime(2000);
    const uint64_t serial = dialog.memory->changeSerial.load();
    CallModulesUpdate(dialog.memory->ownerRegistry, dialog.memory);
    EXPECT_EQ(dialog.memory->changeSerial.load(), serial);
    SetDevelopmentTreeOverride(1);
    // Same clock as the run before, so the development setting alone makes the difference.
    CallModulesUpdate(dialog.memory->ownerRegistry, dialog.memory);
    EXPECT_EQ(persona->lastQuestionTime, 2000);
    EXPECT_NE(dialog.memory->changeSerial.load(), serial);
    delete persona;
    // The persona's destructor takes it out of the registry, so a later run of the modules cannot
    // reach it.
    EXPECT_EQ(vMEMORY::FindModule(dialog.memory, PEMROD::kTypeId), nullptr);
    delete viewer;
}

TEST_F(PersonaTest, EachViewerMakesAndEndsItsPersona)
{
    // A copy, not a reference: the hooks are shared by the whole program, and the saved ones are
    // put back at the end so that viewers in other tests do not get personas.
    const MEMORY_UI_PANEL_HOOKS saved = MemoryUiPanelHooks();
    InstallPersonaHooks();
    auto* viewer = new MEMORYGUI(dialog.memory, nullptr);
    ASSERT_NE(viewer->persona, nullptr);
    EXPECT_EQ(viewer->persona->memory, dialog.memory);
    EXPECT_EQ(vMEMORY::FindModule(dialog.memory, PEMROD::kTypeId), viewer->persona);
    delete viewer;
    EXPECT_EQ(vMEMORY::FindModule(dialog.memory, PEMROD::kTypeId), nullptr);
    MemoryUiPanelHooks() = saved;
}

// The recogniser the submission tests steer: one reading per score.
std::vector<float> personaScores;
// Replaces whatever the table held, as a new recognition does. There is no bound check on the
// readings, so personaScores must stay within the table's size; the tests use two at most.
void PersonaReadings(TAL::SLOT_TABLE6* slots)
{
    slots->table.Clear();
    for (float score : personaScores) {
        TAL::READING& reading = slots->table.readings[slots->table.count++];
        reading.score = score;
    }
}

// A reading is doubtful below a score of 2.0. One is enough to refuse the text, as in {2.5, 1.5},
// while exactly 2.0 passes and no reading at all counts as no doubt.
TEST_F(PersonaTest, TextIsRegisteredOnlyWhenNoReadingIsDoubtful)
{
    struct {
        std::vector<float> scores;
        int32_t registered;
    } cases[] = {
        {{2.0f, 3.5f}, 1}, {{}, 1}, {{2.5f, 1.5f}, 0}, {{1.99f}, 0},
    };
    std::unique_ptr<PEMROD> persona(MakePersona());
    persona->recognize = PersonaReadings;
    for (const auto& c : cases) {
        personaScores = c.scores;
        CONCEPT* before = GetLastUtterance(dialog.memory);
        const std::string text = "le chat mange " + std::to_string(c.scores.size());
        EXPECT_EQ(persona->SubmitText(text.c_str(), dialog.user), c.registered) << text;
        // The panel takes the text in both outcomes; the readings are cleared after a registration
        // and kept after a refusal.
        EXPECT_STREQ(persona->panel.readings.text, text.c_str());
        CONCEPT* after = GetLastUtterance(dialog.memory);
        if (c.registered) {
            ASSERT_NE(after, before) << text;
            EXPECT_EQ(GetUtteranceSpeaker(after), dialog.user) << text;
            EXPECT_EQ(GetUtteranceListener(after), dialog.agent) << text;
            EXPECT_STREQ(GetUtteranceText(after), text.c_str());
            EXPECT_EQ(persona->panel.readings.table.count, 0) << text;
        } else {
            EXPECT_EQ(after, before) << text;
            EXPECT_EQ(persona->panel.readings.table.count, static_cast<int32_t>(c.scores.size())) << text;
        }
    }
    // Null text registers nothing and leaves the panel alone, so the single 1.99 reading of the
    // last row is still there. This check relies on a refused row coming last.
    EXPECT_EQ(persona->SubmitText(nullptr, dialog.user), 0);
    EXPECT_EQ(persona->panel.readings.table.count, 1) << "showing the readings keeps them";
}

TEST_F(PersonaTest, LongTextIsKeptTo255Characters)
{
    std::unique_ptr<PEMROD> persona(MakePersona());
    persona->recognize = PersonaReadings;
    // A doubtful score, so the long text is refused and stays out of the memory.
    personaScores = {1.0f};
    const std::string text(400, 'a');
    persona->SubmitText(text.c_str(), dialog.user);
    EXPECT_EQ(std::string(persona->panel.readings.text), text.substr(0, 255));
}

// The first interval is 5000 ms, counted from the first call at 10000. The eyes close once more
// than the interval has passed and open once more than 200 ms are added to it. Opening at 15201
// restarts the count and draws 3000 + 1234 = 4234 ms, so the next blink starts after 19435.
TEST_F(PersonaTest, BlinksFor200MsAfterEachInterval)
{
    std::unique_ptr<PEMROD> persona(MakePersona());
    personaDraw = 1234; // the next interval: 4234 ms
    struct {
        int64_t nowMs;
        int32_t overlay;
    } steps[] = {
        {10000, 0}, {15000, 0}, {15001, 1}, {15200, 1}, {15201, 0},
        {19435, 0}, {19436, 1}, {19635, 1}, {19636, 0},
    };
    for (const auto& step : steps) {
        persona->Blink(step.nowMs);
        EXPECT_EQ(persona->overlayIndex, step.overlay) << "at " << step.nowMs << " ms";
    }
    struct {
        int draw;
        int32_t interval;
    } draws[] = {{0, 3000}, {4999, 7999}, {5000, 3000}};
    // The interval is 3000 ms plus the draw modulo 5000, so it runs from 3000 to 7999 and a draw
    // of 5000 gives 3000 again.
    for (const auto& d : draws) {
        personaDraw = d.draw;
        persona->panel.blinkResetMs = 0;
        // With the count started at 0, this is the first millisecond past the 200 ms blink, so a
        // single call ends the blink and draws the next interval.
        persona->Blink(persona->panel.blinkIntervalMs + 201);
        EXPECT_EQ(persona->panel.blinkIntervalMs, d.interval) << "draw " << d.draw;
    }
}

} // namespace
