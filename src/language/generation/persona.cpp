// The persona's record and its questions (see persona.h).
//
// The toasts carry two 32-bit arguments to their click callback, too small
// for the persona and the concept: a question toast carries a slot of a small
// ring of {persona, concept} and the slot's serial, so a toast that outlived
// its persona, its concept or its slot does nothing when clicked.
//
// Index of this file:
// [SECTION] Question toasts
// [SECTION] Record
// [SECTION] Questions
// [SECTION] Panel state
#include "language/generation/persona.h"

#include "language/generation/sentence_registration.h"
#include "memory/engine/least_type.h"
#include "memory/engine/memory_load_save.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/concept.h"
#include "memory/model/element_create.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"
#include "memory_ui/desc_window.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/owner_registry_entry.h"
#include "shell/ui/toasts.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

//-------------------------------------------------------------------------
// [SECTION] Question toasts
//-------------------------------------------------------------------------

namespace {

// One asked question, as its toast will find it again on a click. Both pointers are borrowed; an
// emptied slot has serial 0 and null pointers, so the click handler turns it down.
struct QUESTION_SLOT {
    PEMROD* persona = nullptr;
    CONCEPT* asked = nullptr;
    int32_t serial = 0;
};

// More slots than toasts can be on screen at once: a question every 10 s at
// least, and a toast lives a few hundred draws.
constexpr int32_t kQuestionSlots = 64;

// The ring shared by the personas. The lock guards the slots as well as both counters: taking,
// forgetting and reading a slot go through it.
struct QUESTION_RING {
    std::mutex lock;
    QUESTION_SLOT slots[kQuestionSlots];
    int32_t next = 0;
    int32_t serial = 0;
};

// Built on the first call, which C++ makes once even when threads arrive together.
QUESTION_RING& Questions()
{
    static QUESTION_RING ring;
    return ring;
}

// Slot index and serial of a new question about c.
void TakeQuestionSlot(PEMROD* persona, CONCEPT* c, int32_t* index, int32_t* serial)
{
    QUESTION_RING& ring = Questions();
    std::lock_guard<std::mutex> guard(ring.lock);
    *index = ring.next;
    // After slot 63 comes slot 0, so the oldest question is overwritten. Its toast still carries
    // the former serial, which no longer matches the slot.
    ring.next = (ring.next + 1) % kQuestionSlots;
    // Serial 0 marks a free slot.
    ring.serial = ring.serial == INT32_MAX ? 1 : ring.serial + 1;
    ring.slots[*index] = {persona, c, ring.serial};
    *serial = ring.serial;
}

// Empties the slots of a persona about to go, so that a toast still on screen finds a null persona
// instead of a dangling pointer.
void ForgetQuestionsOf(PEMROD* persona)
{
    QUESTION_RING& ring = Questions();
    std::lock_guard<std::mutex> guard(ring.lock);
    for (QUESTION_SLOT& slot : ring.slots)
        if (slot.persona == persona)
            slot = {};
}

// Looks the pointer up in the memory's concept table without reading through it, so a concept that
// has since left the table can still be asked about. Without a memory or a table the answer is
// false.
bool IsConceptOf(MEMORY* memory, CONCEPT* c)
{
    TYPE_TABLE* concepts = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    return concepts && c && concepts->elements.IndexOf(c) >= 0;
}

// Click callback of a question toast: the two arguments are the slot index and serial given out by
// TakeQuestionSlot.
void QuestionToastClicked(int32_t index, int32_t serial)
{
    if (index < 0 || index >= kQuestionSlots)
        return;
    // The slot is copied and the lock released before the persona is called: std::mutex is not
    // recursive, and the call below may open a window.
    QUESTION_SLOT slot;
    {
        QUESTION_RING& ring = Questions();
        std::lock_guard<std::mutex> guard(ring.lock);
        slot = ring.slots[index];
    }
    // The serial is compared first, then the persona, whose memory is needed to look up the
    // concept.
    if (slot.serial != serial || !slot.persona || !IsConceptOf(slot.persona->memory, slot.asked))
        return;
    slot.persona->OnQuestionToastClicked(slot.asked);
}

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Record
//-------------------------------------------------------------------------

PEMROD::PEMROD(MEMORY* memoryObject)
    : memory(memoryObject), random(std::rand), recognize(TAL::RecognizeReadings),
      relationForm(new RELATION_FORM_STATE), conceptForm(new CONCEPT_FORM_STATE)
{
    Register();
    // Both times start at the memory clock, not the wall clock: the
    // questions compare them with the memory clock, which a memory may
    // offset.
    lastQuestionTime = Now();
    lastAnswerTime = lastQuestionTime;
    // Must follow the two times above: the delay adds the time since the last answer, here about
    // zero, so the first one is 10 to 29.
    ScheduleNextQuestion();
    EnterOwnerRegistry(this, kTypeId, memory ? memory->ownerRegistry : nullptr);
}

// Leaves out the type registration, the clock times and the owner registry entry that the other
// constructor sets up.
PEMROD::PEMROD(vMEMORY::TEMPORARY_TAG tag) : vMEMORY(tag) {}

PEMROD::~PEMROD()
{
    ForgetQuestionsOf(this);
    LeaveOwnerRegistry(this, kTypeId);
}

// Completes the type description on the first call; later calls return the same pointer.
TYPE_DESC* PEMROD::Register()
{
    static TYPE_DESC* desc = [] {
        TYPE_DESC* type = StaticType(ST_PEMROD);
        CompleteLeastType(type, static_cast<int32_t>(sizeof(PEMROD)), DeleteSingleton<PEMROD>,
                          ConstructTemporary<PEMROD>, nullptr);
        return type;
    }();
    return desc;
}

TYPE_DESC* PEMROD::GetType() const
{
    return Register();
}

int32_t PEMROD::Now() const
{
    return memory ? memory->GetMemoryTime() : 0;
}

void PEMROD::Update()
{
    if (IsDevelopmentTree())
        MaybeAskQuestion();
}

//-------------------------------------------------------------------------
// [SECTION] Questions
//-------------------------------------------------------------------------

void PEMROD::MaybeAskQuestion()
{
    if (picturesPending || !memory || memory->GetBlockKind() != 0)
        return;
    const int32_t now = Now();
    if (now - lastQuestionTime <= questionDelay)
        return;
    // Time and delay are renewed before a question is chosen, so a turn that finds nothing to ask
    // waits a full delay too.
    ScheduleNextQuestion();
    lastQuestionTime = now;
    // What a question adds to the memory is not noted where it is added.
    memory->NoteChange();
    if (random() % 2 == 0)
        AskWordMeaning();
    else
        AskWordForConcept();
}

void PEMROD::ScheduleNextQuestion()
{
    // The longer the questions go unanswered, the rarer they get: 100 after the last answer, the
    // next delay is 110 to 129.
    questionDelay = random() % 20 + 10 + (Now() - lastAnswerTime);
}

void PEMROD::AskWordMeaning()
{
    TYPE_TABLE* forms = memory ? memory->GetTableFor(StaticType(ST_ASSOCIATION)) : nullptr;
    const int32_t n = forms ? forms->elements.count : 0;
    if (n <= 0)
        return;
    // Starts at a random form and runs to the end of the table without wrapping round, so a turn
    // may ask nothing.
    for (int32_t i = random() % n; i < n; ++i) {
        auto* form = static_cast<ASSOCIATION*>(forms->elements[i]);
        CONCEPT* word = form ? CONCEPT::Cast(form) : nullptr;
        if (!word)
            continue;
        MEANING_PAIR pair;
        // A first meaning without a relation marks a word that has no meaning yet; words that have
        // one are passed over.
        if (NextMeaning(word, &pair, nullptr)->entry->relation)
            continue;
        ShowMessage("Ca veut dire quoi '%s' ?", form->szText);
        return;
    }
}

// Finds the first concept in table order whose name has a closing parenthesis at most 8 characters
// after its first opening one: "x (12)" counts, with a distance of 3, while "x (12345678)" does
// not, with 9.
CONCEPT* PEMROD::FindUnnamedConcept()
{
    TYPE_TABLE* concepts = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!concepts)
        return nullptr;
    for (int32_t i = 0; i < concepts->elements.count; ++i) {
        auto* c = static_cast<CONCEPT*>(concepts->elements[i]);
        const char* name = c ? INTERFACEABLE::GetName(c) : nullptr;
        const char* open = name ? std::strchr(name, '(') : nullptr;
        if (!open)
            continue;
        const char* close = std::strchr(open, ')');
        if (close && close - open >= 1 && close - open <= 8)
            return c;
    }
    return nullptr;
}

void PEMROD::AskWordForConcept()
{
    CONCEPT* c = FindUnnamedConcept();
    // A concept whose description window exists is not asked about.
    if (!c || IM_DESC_WINDOW::GetInterface(c))
        return;
    int32_t slot = 0;
    int32_t serial = 0;
    TakeQuestionSlot(this, c, &slot, &serial);
    char text[1024];
    // The literal is split because the "c" of "crire" is a hexadecimal digit and would be read as
    // part of the \xE9 escape.
    std::snprintf(text, sizeof text, "C'est quoi le mot pour d\xE9" "crire un %s ?", INTERFACEABLE::GetName(c));
    TOAST_OPTIONS options;
    options.time = kMessageTime + kQuestionExtraTime;
    options.picture = icon.texture;
    options.callback = QuestionToastClicked;
    options.argument1 = slot;
    options.argument2 = serial;
    PushToastWith(text, nullptr, options);
}

// Formats like printf, cutting the text at 1023 characters. The toast has no callback, so clicking
// it does not count as an answer.
void PEMROD::ShowMessage(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    TOAST_OPTIONS options;
    options.time = kMessageTime;
    options.picture = icon.texture;
    PushToastWith(text, nullptr, options);
}

void PEMROD::OnQuestionToastClicked(CONCEPT* c)
{
    // The click itself is the answer, whether or not a window opens. The delay already running is
    // kept; the next ScheduleNextQuestion sees the new time.
    lastAnswerTime = Now();
    MEMORY* owner = c ? INTERFACEABLE::GetMemory(c) : nullptr;
    if (auto* viewer = static_cast<MEMORYGUI*>(owner ? vMEMORY::FindMemoryGui(owner) : nullptr))
        viewer->OpenDescWindow(c, 0, -1.0f, -1.0f);
}

//-------------------------------------------------------------------------
// [SECTION] Panel state
//-------------------------------------------------------------------------

int32_t PEMROD::SubmitText(const char* text, CONCEPT* user)
{
    TAL::SLOT_TABLE6& readings = panel.readings;
    if (!panel.readingsBound) {
        readings.table.Clear();
        readings.text[0] = 0;
        readings.memory = memory;
        panel.readingsBound = 1;
    }
    if (!text || !memory)
        return 0;
    std::snprintf(readings.text, sizeof readings.text, "%s", text);
    readings.memory = memory;
    recognize(&readings);
    // One reading below the sure score is enough to stop: nothing is registered, and the readings
    // stay in the panel's table.
    for (int32_t i = 0; i < readings.table.count; ++i)
        if (readings.table.readings[i].score < kSureReadingScore)
            return 0;
    RegisterDialogEventTAL(text, user, memory->GetOwnerConcept());
    readings.table.Clear();
    return 1;
}

// A negative reset time means the cycle has not started. With an interval of 4000, overlay 1 comes
// on once 4001 ms have passed and stays until kBlinkShownMs more are exceeded; then overlay 0
// returns and a new interval of 3000 to 7999 ms is drawn.
void PEMROD::Blink(int64_t nowMs)
{
    if (panel.blinkResetMs < 0)
        panel.blinkResetMs = nowMs;
    const int64_t elapsed = nowMs - panel.blinkResetMs;
    // Tested first, since a time past the end of the blink also satisfies the test below.
    if (elapsed > panel.blinkIntervalMs + PERSONA_PANEL_STATE::kBlinkShownMs) {
        overlayIndex = 0;
        panel.blinkResetMs = nowMs;
        panel.blinkIntervalMs = random() % 5000 + 3000;
    } else if (elapsed > panel.blinkIntervalMs) {
        overlayIndex = 1;
    }
}
