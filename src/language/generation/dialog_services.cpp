// Hands the dialog side's operations to the memory at start-up: the memory's
// text input, output and relation creation reach them through its table of
// dialog services, since the object model knows nothing of this library.
#include "language/generation/dialog_chain.h"
#include "language/generation/dialog_scenario.h"
#include "language/generation/sentence_registration.h"
#include "memory/model/memory_interface.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"

namespace {

// The service table's signature carries a memory that goes unused here: only the text and the two
// concepts are passed on, and the outcome becomes 1 or 0.
int32_t RegisterDialogEventService(MEMORY*, const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    return RegisterDialogEventTAL(text, speaker, listener) ? 1 : 0;
}

int32_t RegisterRelationSentenceService(MEMORY*, const char* text, CONCEPT* speaker, CONCEPT* listener)
{
    return RegisterRelationSentence(text, speaker, listener) ? 1 : 0;
}

// Callers of the table handle relations, while CreateUtteranceRelation answers a concept, so the
// result is converted; no concept gives null.
RELATION* CreateUtteranceService(CONCEPT* speaker, CONCEPT* listener, CONCEPT* sentence)
{
    CONCEPT* utterance = CreateUtteranceRelation(speaker, listener, sentence);
    return utterance ? RELATION::GetInterface(utterance) : nullptr;
}

// A null utterance is still forwarded, as a null concept, unlike in AttachSituationService, which
// then does nothing.
void SetUtteranceTextService(RELATION* utterance, const char* text)
{
    SetUtteranceText(utterance ? GetOrCreateRelationConcept(utterance, nullptr) : nullptr, text);
}

void AttachSituationService(RELATION* utterance, RELATION* speechAct)
{
    if (utterance)
        AttachUtteranceSituation(GetOrCreateRelationConcept(utterance, nullptr), speechAct);
}

struct DIALOG_SERVICES_REGISTRAR {
    DIALOG_SERVICES_REGISTRAR()
    {
        // Must stay a reference: assignments to a copy would leave the memory's own table
        // unfilled.
        MEMORY_DIALOG_SERVICES_t& services = GetMemoryDialogServices();
        services.registerDialogEvent = RegisterDialogEventService;
        services.registerRelationSentence = RegisterRelationSentenceService;
        // Entries assigned without a wrapper already have the signature the table expects.
        services.makeSentenceConcept = MakeSentenceConcept;
        services.createUtteranceRelation = CreateUtteranceService;
        services.setUtteranceText = SetUtteranceTextService;
        services.attachUtteranceSituation = AttachSituationService;
        services.notifyScenarioEvent = NotifyScenarioEvent;
        services.readPointsOfInterest = DIALOG::LoadPOIs;
    }
};
// Constructing this object during static initialization does the registration. Nothing refers to
// it by name, so a linker taking this file from a static library may drop it unless something else
// pulls it in.
DIALOG_SERVICES_REGISTRAR g_dialogServicesRegistrar;

} // namespace
