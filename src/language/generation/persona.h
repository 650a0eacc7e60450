// The persona: the agent's face in the memory viewer, one module object per
// viewer, joined to the memory's module registry so that the memory update
// thread calls its update. On a development installation it asks the user,
// as toasts, what words mean and what to call the concepts that only have a
// clash-suffixed name.
//
// Times are the memory clock (seconds). A question is due when strictly
// more than the question delay has passed since the last one; the delay
// grows with the time since the user last answered.
//
// Index of this file:
// [SECTION] Record
// [SECTION] Questions
// [SECTION] Panel state
#pragma once

#include "language/generation/relation_forms.h"
#include "language/understanding/reading_slots.h"
#include "memory/model/interfaceable.h"

#include <cstdint>
#include <memory>

struct CONCEPT;
struct GX_DEVICE;
struct MEMORY;

//-------------------------------------------------------------------------
// [SECTION] Record
//-------------------------------------------------------------------------

// What the persona's window keeps between frames: each persona has its own,
// so that the viewers of two memories on two threads share nothing.
struct PERSONA_PANEL_STATE {
    static constexpr int32_t kInputSize = 1024;
    static constexpr int32_t kFirstBlinkMs = 5000;
    static constexpr int32_t kBlinkShownMs = 200; // the closed eyes stay this long after an interval

    char input[kInputSize] = {};
    int32_t mode = 0; // 0 expert (the start), 1 dialog
    int32_t demoRunning = 0;
    const char* demoText = nullptr;
    int32_t demoStep = 0;
    // The readings of the last submitted text, bound to the memory on the
    // first submission; kept while one of them is doubtful.
    TAL::SLOT_TABLE6 readings;
    int32_t readingsBound = 0;
    float modeButtonWidths[2] = {-1.0f, -1.0f}; // measured once
    // Blink clock (milliseconds of the monotonic clock); -1: not started.
    int64_t blinkResetMs = -1;
    int32_t blinkIntervalMs = kFirstBlinkMs;
};

// A picture of the persona: a texture name of the device (-1 none) and its size.
struct PERSONA_PICTURE {
    int32_t texture = -1;
    float width = 0.0f;
    float height = 0.0f;
};

struct PEMROD : vMEMORY {
    static constexpr uint32_t kTypeId = 0x2D49D210; // Crc32("PEMROD")
    static constexpr float kMessageTime = 8.0f;     // a persona's toast stays longer than a plain one
    static constexpr float kQuestionExtraTime = 3.0f;

    MEMORY* memory = nullptr;
    PERSONA_PICTURE picture;     // 77 x 100
    PERSONA_PICTURE icon;        // 64 x 64, shown in the persona's toasts
    PERSONA_PICTURE overlays[2]; // 32 x 39: eyes open, eyes closed (blinking)
    int32_t overlayIndex = 0;
    int32_t visible = 0;
    int32_t picturesPending = 1; // no question before the pictures are loaded
    int32_t lastQuestionTime = 0;
    int32_t questionDelay = 0;
    int32_t lastAnswerTime = 0;
    // The random source of the questions and the blink (rand; tests put their own).
    int (*random)() = nullptr;
    // The recogniser of the submitted texts (TAL::RecognizeReadings; tests
    // put their own).
    void (*recognize)(TAL::SLOT_TABLE6* slots) = nullptr;
    PERSONA_PANEL_STATE panel;
    // The expert mode's hand-writing forms.
    std::unique_ptr<RELATION_FORM_STATE> relationForm;
    std::unique_ptr<CONCEPT_FORM_STATE> conceptForm;

    // Builds the persona of the memory: both times at the memory clock, the
    // first delay drawn, and joins the memory's module registry when the
    // memory has one (its viewer made it).
    explicit PEMROD(MEMORY* memory);
    // The registry's temporary: builds nothing, joins no list.
    explicit PEMROD(vMEMORY::TEMPORARY_TAG tag);
    // Leaves the registry; toasts still on screen no longer reach it.
    ~PEMROD() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    TYPE_DESC* GetType() const override;
    // The module update of the memory update thread: the questions, on a
    // development installation only. A question asked notes its change of
    // the memory; an update that asks none changes nothing.
    void UpdateStep() override { Update(); }

    void Update();

    //-------------------------------------------------------------------------
    // [SECTION] Questions
    //-------------------------------------------------------------------------

    // Asks one question when the pictures are loaded, the memory is not
    // blocked and more than the question delay has passed.
    void MaybeAskQuestion();
    // Delay = rand() % 20 + 10 + the seconds since the last answer.
    void ScheduleNextQuestion();
    // The first word form from a random place on (no wrap-around) whose word
    // concept has no meaning: "Ca veut dire quoi '%s' ?".
    void AskWordMeaning();
    // The first concept with a clash-suffixed name and no description window
    // open: "C'est quoi le mot pour décrire un %s ?", clickable.
    void AskWordForConcept();
    // The first concept of the memory whose name holds "(" and a ")" 1 to 8
    // characters further on; null when none.
    CONCEPT* FindUnnamedConcept();
    // A toast of the persona (its icon, 8 s); the text cut to 511 characters.
    void ShowMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The user answers about c: the answer clock restarts and c's description
    // window opens.
    void OnQuestionToastClicked(CONCEPT* c);

    //-------------------------------------------------------------------------
    // [SECTION] Panel state
    //-------------------------------------------------------------------------

    // A reading below this score is doubtful: the text is not registered.
    static constexpr float kSureReadingScore = 2.0f;

    // Recognises the text without writing (at most 255 characters kept) and,
    // when no reading is doubtful (none at all included), registers it as
    // said by the user to the agent and forgets the readings. 1 when the
    // text was registered; 0 when a doubtful reading kept it back or the text
    // is null.
    int32_t SubmitText(const char* text, CONCEPT* user);
    // The overlay of the blink clock at nowMs: eyes closed for 200 ms after
    // each interval, then a new interval of 3 to 8 s. The clock starts at
    // the first call.
    void Blink(int64_t nowMs);

    // The memory clock, in seconds.
    int32_t Now() const;

    // Decodes the four pictures, compiled into the program, into textures of
    // the device (the current GL context), once: the first call clears
    // pictures pending, the next ones do nothing. A picture that cannot be
    // decoded keeps texture -1 and is not drawn.
    void LoadImages(GX_DEVICE* device);

    // The registered type, completed on first use.
    static TYPE_DESC* Register();
};
