// The model-matching panel (see match_model_panel.h).
//
// The sample, all of truth 1.0, instances made with the instance flag:
//   "Américain" (the model): eatAction "hamburger", voteAction "Karmol",
//       ownAction "monsterTruck";
//   "Vrai américain", child of the model: eats a hamburger, votes "Karmol",
//       owns a monster truck (the hamburger and the truck new unnamed
//       children, which take their parent's name);
//   "Faux Américain", child of the model: eats a croissant, votes
//       "Wexholm", owns a bike (again new unnamed children);
//   "Karmol" and "Wexholm", children of the model, with no relation.
// The three links and the four things are looked up by the CRC-32 of their
// names: a memory that lacks one gets a line naming it and no sample, and the
// next frame looks again.
#include "demos/match_model_panel.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <string>

namespace {

constexpr uint32_t kSampleInstanceFlag = 0x200;

// What the sample looks up, in this order.
enum SAMPLE_NAME { kEatSample, kVote, kOwn, kHamburger, kMonsterTruck, kCroissant, kBike, kSampleNameCount };
const char* const kSampleNames[kSampleNameCount] = {"eatAction", "voteAction",   "ownAction", "hamburger",
                                                    "monsterTruck", "croissant", "bike"};

// A new unnamed child of the class (it takes the class's name).
CONCEPT* NewThing(MEMORY* memory, CONCEPT* cls)
{
    return memory->CreateConcept(cls, nullptr, 0, 1.0f);
}

void Relate(CONCEPT* subject, CONCEPT* link, CONCEPT* target)
{
    CONCEPT::CreateRelation(subject, link, target, nullptr, 1.0f, 0);
}

// Builds the sample; false (nothing created, the missing name drawn) when a
// looked-up concept is not in the memory.
bool BuildMatchModelSample(MEMORY* memory, DEMO_PANELS_STATE* state)
{
    CONCEPT* found[kSampleNameCount] = {};
    for (int32_t i = 0; i < kSampleNameCount; ++i) {
        const uint32_t key = Crc32(kSampleNames[i]);
        found[i] = static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
        if (!found[i]) {
            ImGui::Text("Concept absent : %s", kSampleNames[i]);
            return false;
        }
    }
    CONCEPT* model = memory->CreateConcept(nullptr, "Am\xE9ricain", kSampleInstanceFlag, 1.0f);
    CONCEPT* trueCopy = memory->CreateConcept(model, "Vrai am\xE9ricain", kSampleInstanceFlag, 1.0f);
    CONCEPT* falseCopy = memory->CreateConcept(model, "Faux Am\xE9ricain", kSampleInstanceFlag, 1.0f);
    CONCEPT* karmol = memory->CreateConcept(model, "Karmol", kSampleInstanceFlag, 1.0f);
    CONCEPT* wexholm = memory->CreateConcept(model, "Wexholm", kSampleInstanceFlag, 1.0f);
    if (!model || !trueCopy || !falseCopy || !karmol || !wexholm) {
        ImGui::TextUnformatted(UiText("Concept absent : Am\xE9ricain"));
        return false;
    }
    Relate(model, found[kEatSample], found[kHamburger]);
    Relate(model, found[kVote], karmol);
    Relate(model, found[kOwn], found[kMonsterTruck]);
    Relate(trueCopy, found[kEatSample], NewThing(memory, found[kHamburger]));
    Relate(trueCopy, found[kVote], karmol);
    Relate(trueCopy, found[kOwn], NewThing(memory, found[kMonsterTruck]));
    Relate(falseCopy, found[kEatSample], NewThing(memory, found[kCroissant]));
    Relate(falseCopy, found[kVote], wexholm);
    Relate(falseCopy, found[kOwn], NewThing(memory, found[kBike]));
    state->model = model;
    state->trueCopy = trueCopy;
    state->falseCopy = falseCopy;
    return true;
}

} // namespace

void DrawMatchModelResult(CONCEPT* node, MEMORYGUI_CONTEXT* context, CONCEPT* model)
{
    if (!node || !context)
        return;
    // A name from the memory is text, never a format.
    const std::string title = std::string("\"") + UiText(INTERFACEABLE::GetName(node)) + "\" : ";
    ImGui::TextUnformatted(title.c_str());
    RITER it(node, &RITER_FILTERS[1], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(node, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(node, &it)) {
        const RELATION_DATA_t* record = &entry->relation->data;
        if (record->IsInheritance(nullptr, nullptr))
            continue;
        context->DrawRelationDetails(record, nullptr, entry, nullptr);
    }
    if (model)
        ImGui::Text("Match Model : %f", CONCEPT::RelationMatchScore(node, model));
    ImGui::Separator();
}

void DemoMatchModel(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "DemoMatchModel");
    if (DemoPanelStopped(frame))
        return;
    DEMO_PANELS_STATE* state = GetDemoPanelsState(frame.Viewer());
    if (!state)
        return;
    ImGui::Separator();
    if (!state->model && !BuildMatchModelSample(memory, state))
        return;
    DrawMatchModelResult(state->model, frame.Context(), nullptr);
    DrawMatchModelResult(state->trueCopy, frame.Context(), state->model);
    DrawMatchModelResult(state->falseCopy, frame.Context(), state->model);
    ImGui::Separator();
}

BREVANTA_EXPORT(DemoMatchModel, DEMO_PANEL);
