// MEMORY_INTERFACE: the memory's fixed table of 16 operations through which
// code that does not know the memory's classes (plug-ins, the viewer link,
// speech and dialog hooks) reads and changes it, with concepts passed as
// handles; and the table of dialog, language and concept-value services that
// some operations and MEMORY::Output hand their work to.
//
// Index of this file:
// [SECTION] Concept handles and callbacks
// [SECTION] The interface
// [SECTION] Services of the dialog side
//
// Every MEMORY implements the interface as its second base (memory.h), so
// the interface pointer of a memory is the memory itself seen through it.
#pragma once

#include <cstdint>

struct CONCEPT;
struct INTERFACEABLE;
struct JSON_NODE;
struct MEMORY;
struct RELATION;

//-------------------------------------------------------------------------
// [SECTION] Concept handles and callbacks
//-------------------------------------------------------------------------

// Kind 0: value is the address of a memory element (pointer-sized).
// Any other kind: value is a 32-bit name id, the CRC-32 of a concept's name.
struct CONCEPT_HANDLE_t {
    uintptr_t value;
    uint32_t kind;
};

// Called with each recognised or scripted utterance (the memory, the text).
using MEMORY_INPUT_CALLBACK = void (*)(MEMORY* memory, const char* text);
// Called with the concept a dialog step brings into focus.
using MEMORY_FOCUS_CALLBACK = void (*)(CONCEPT* node);

//-------------------------------------------------------------------------
// [SECTION] The interface
//-------------------------------------------------------------------------

// Operations in slot order. The ones marked "locked" take the memory lock
// themselves (re-entrantly); the others change memory members without it, so
// a caller on another thread than the lock holder must hold the lock itself.
struct MEMORY_INTERFACE {
    // 0, locked. Kind 0: the element the value points at; else the concept
    // of the concept table whose name id is the value, or null.
    virtual INTERFACEABLE* Resolve(const CONCEPT_HANDLE_t* handle) = 0;
    // 1, locked. Kind 1: MEMORY::FindConceptByNameId of the value (owner and
    // user ids included); any other kind: null.
    virtual CONCEPT* ResolveById(const CONCEPT_HANDLE_t* handle) = 0;
    // 2, locked. Destroys the element the handle resolves to; nothing when
    // it does not resolve.
    virtual void Delete(const CONCEPT_HANDLE_t* handle) = 0;
    // 3, locked. Names the concept (a clash of name ids gives it a suffix).
    // 1 when renamed, 0 when the handle names no concept.
    virtual int32_t SetName(const CONCEPT_HANDLE_t* handle, const char* name) = 0;
    // 4, locked. The relation S, L, T, P with the truth when S, L and T
    // resolve; P empty when its handle does not resolve.
    virtual void CreateRelation(const CONCEPT_HANDLE_t* s, const CONCEPT_HANDLE_t* l, const CONCEPT_HANDLE_t* t,
                                const CONCEPT_HANDLE_t* p, float truth) = 0;
    // 5, locked. A child concept (an instance when the flag is non-zero)
    // named "Simu:%s" with the parent's name; null when h does not resolve.
    virtual CONCEPT* CreateInstance(const CONCEPT_HANDLE_t* handle, int32_t instance) = 0;
    // 6, locked. The 3D position of the first concept relative to the second.
    virtual void SetPosition(const CONCEPT_HANDLE_t* handle, const CONCEPT_HANDLE_t* reference,
                             const float position[3]) = 0;
    // 7. Non-zero pauses the memory (running flag 0x008 cleared), zero runs it.
    virtual void SetPaused(int32_t paused) = 0;
    // 8, locked. A text value of the concept, grouped under "nominalGR".
    virtual void SetTextValue(const CONCEPT_HANDLE_t* handle, const char* text, uint32_t option) = 0;
    // 9, locked. MEMORY::InputText: 1 when something was registered.
    virtual int32_t InputText(const char* text) = 0;
    // 10. The text of the oldest output, removed from the output list; null
    // when the list is empty. The memory keeps the text until the next call.
    virtual const char* PopOutput() = 0;
    // 11. The concept of the memory's current user, or null.
    virtual CONCEPT* GetUserConcept() = 0;
    // 12. The memory behind the interface.
    virtual MEMORY* GetMemory() = 0;
    // 13 and 14. Install a callback; answer the one it replaces.
    virtual MEMORY_INPUT_CALLBACK ExchangeInputCallback(MEMORY_INPUT_CALLBACK callback) = 0;
    virtual MEMORY_FOCUS_CALLBACK ExchangeFocusCallback(MEMORY_FOCUS_CALLBACK callback) = 0;
    // 15. The memory-UI object of the plug-in "%sMemoryGUI" named by the prefix.
    virtual void* GetMemoryUiObject(const char* prefix) = 0;

protected:
    ~MEMORY_INTERFACE() = default;
};

// The memory's implementation of the operations; MEMORY derives from it.
struct MEMORY_PLUGIN_INTERFACE : MEMORY_INTERFACE {
    INTERFACEABLE* Resolve(const CONCEPT_HANDLE_t* handle) final;
    CONCEPT* ResolveById(const CONCEPT_HANDLE_t* handle) final;
    void Delete(const CONCEPT_HANDLE_t* handle) final;
    int32_t SetName(const CONCEPT_HANDLE_t* handle, const char* name) final;
    void CreateRelation(const CONCEPT_HANDLE_t* s, const CONCEPT_HANDLE_t* l, const CONCEPT_HANDLE_t* t,
                        const CONCEPT_HANDLE_t* p, float truth) final;
    CONCEPT* CreateInstance(const CONCEPT_HANDLE_t* handle, int32_t instance) final;
    void SetPosition(const CONCEPT_HANDLE_t* handle, const CONCEPT_HANDLE_t* reference,
                     const float position[3]) final;
    void SetPaused(int32_t paused) final;
    void SetTextValue(const CONCEPT_HANDLE_t* handle, const char* text, uint32_t option) final;
    int32_t InputText(const char* text) override;
    const char* PopOutput() final;
    CONCEPT* GetUserConcept() final;
    MEMORY* GetMemory() final;
    MEMORY_INPUT_CALLBACK ExchangeInputCallback(MEMORY_INPUT_CALLBACK callback) final;
    MEMORY_FOCUS_CALLBACK ExchangeFocusCallback(MEMORY_FOCUS_CALLBACK callback) final;
    void* GetMemoryUiObject(const char* prefix) final;

protected:
    ~MEMORY_PLUGIN_INTERFACE() = default;
};

//-------------------------------------------------------------------------
// [SECTION] Services of the dialog side
//-------------------------------------------------------------------------

// Filled by the dialog, language and concept-value code when the program
// starts. An empty entry falls back to the least form noted beside it.
struct MEMORY_DIALOG_SERVICES_t {
    // A typed or spoken sentence as a dialog event; non-zero when registered.
    // Empty: the sentence becomes an utterance relation from speaker to
    // listener (1 when one was made).
    int32_t (*registerDialogEvent)(MEMORY* memory, const char* text, CONCEPT* speaker, CONCEPT* listener) = nullptr;
    // A text in relation notation. Empty: MEMORY::CreateRelationFromText.
    int32_t (*registerRelationSentence)(MEMORY* memory, const char* text, CONCEPT* speaker,
                                        CONCEPT* listener) = nullptr;
    // The concept "S:'%s'" of a text. Empty: found or made by that name.
    CONCEPT* (*makeSentenceConcept)(MEMORY* memory, const char* text) = nullptr;
    // The utterance relation, chained after the latest one. Empty: the
    // relation <speaker, sentence, listener> with truth 1.0.
    RELATION* (*createUtteranceRelation)(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence) = nullptr;
    // Keeps the whole text said in an utterance relation. Empty: the text
    // lives only in the sentence concept's name.
    void (*setUtteranceText)(RELATION* utterance, const char* text) = nullptr;
    // Ties the speech act the recogniser made for an utterance relation to
    // it. Empty: <speech act, situationAction, utterance concept>.
    void (*attachUtteranceSituation)(RELATION* utterance, RELATION* speechAct) = nullptr;
    // Tells the memory's running dialog scenario that an event of the kind
    // happened for the relation: relation creation passes
    // kScenarioRelationEvent. Empty: nothing.
    void (*notifyScenarioEvent)(RELATION* relation, uint32_t kind) = nullptr;
    // CONCEPT::SetPosition3D. Empty: the position is not recorded.
    void (*setPosition3D)(CONCEPT* node, CONCEPT* reference, const float position[3]) = nullptr;
    // CONCEPT::SetTextValue with its group category. Empty: not recorded.
    void (*setTextValue)(CONCEPT* node, const char* text, CONCEPT* category, uint32_t option) = nullptr;
    // Reads a list of points of interest (JSON objects naming a kind, a name,
    // word groups and relations) into the memory. Empty: they are skipped.
    void (*readPointsOfInterest)(MEMORY* memory, const JSON_NODE* list) = nullptr;
};

// Event kinds of the dialog scenarios: CRC-32 of "relation" and of "actuator".
inline constexpr uint32_t kScenarioRelationEvent = 0x62894749u;
inline constexpr uint32_t kScenarioActuatorEvent = 0xEEB03ECEu;

// The process's table (one for all memories: its entries are code, not state).
MEMORY_DIALOG_SERVICES_t& GetMemoryDialogServices();

// The least forms used when the table is empty (Output and InputText).
CONCEPT* MakeLeastSentenceConcept(MEMORY* memory, const char* text);
RELATION* CreateLeastUtteranceRelation(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence);
int32_t RegisterLeastDialogEvent(MEMORY* memory, const char* text, CONCEPT* speaker, CONCEPT* listener);
// True when the text, after blanks and tabs, begins with '<'.
bool IsRelationNotation(const char* text);
