// The inference demo panel (see inference_demo_panel.h).
//
// The scene, truth 1.0 unless said, "instance" = made with the instance flag:
//   the owner's class (its main parent) is made a kind of the subject of
//   breakfastAction, eatAction, cutAction and drinkAction;
//   persons under that class: "Lorvane" (instance), "Tobrel", "Tisek",
//   "dorvel", chained Lorvane > Tobrel > Tisek > dorvel by bigAction;
//   "une pomme" (apple), "du lait" (milk), "un p'tit dej" (breakfast's
//   target), "Content" (stateAction's target), places under geoPosAction's
//   target, times under the time concept, all instances;
//   Lorvane's actions, each relation's concept named: cuts the apple
//   "coupe", eats it "mange", chokes on it "s'étouffe" (performAction, truth
//   -1), is content "est", has breakfast "prend", drinks the milk "boit";
//   then where and when they happen and what follows from what.
// Every looked-up concept and role is checked before anything is made: a
// memory that lacks one gets a line naming it and no scene, and the next
// frame looks again.
#include "demos/inference_demo_panel.h"

#include "core/crc32.h"
#include "core/exports.h"
#include "demos/demo_panel_frame.h"
#include "demos/demo_panels_state.h"
#include "memory/engine/structure/accessors.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"
#include "memory_ui/memory_gui.h"
#include "memory_ui/relation_panels.h"
#include "shell/ui/gui_backend.h"

#include "imgui.h"

#include <string>

namespace {

constexpr uint32_t kInstanceFlag = 0x200;
constexpr uint32_t kInferenceTitleColour = 0xFFCCFF00u;
constexpr int32_t kSubjectRole = 0;
constexpr int32_t kTargetRole = 2;

// What the scene looks up by name, in this order.
enum SCENE_NAME {
    kApple, kBreakfast, kEat, kCut, kDrink, kMilk, kBig, kState, kPerform, kSceneNameCount
};
const char* const kSceneNames[kSceneNameCount] = {"apple",       "breakfastAction", "eatAction",
                                                  "cutAction",   "drinkAction",     "milk",
                                                  "bigAction",   "stateAction",     "performAction"};

struct SCENE_SOURCES {
    CONCEPT* named[kSceneNameCount] = {};
    CONCEPT* ownerClass = nullptr;
    CONCEPT* subjects[4] = {}; // of breakfastAction, eatAction, cutAction, drinkAction
    CONCEPT* breakfastTarget = nullptr;
    CONCEPT* stateTarget = nullptr;
    CONCEPT* placeClass = nullptr;
    CONCEPT* time = nullptr;
};

// Everything the scene needs; false, with the missing piece drawn, when the
// memory lacks one.
bool FindSceneSources(MEMORY* memory, SCENE_SOURCES* sources)
{
    for (int32_t i = 0; i < kSceneNameCount; ++i) {
        const uint32_t key = Crc32(kSceneNames[i]);
        sources->named[i] = static_cast<CONCEPT*>(vMEMORY::FindByNameId(memory, StaticType(ST_CONCEPT), &key));
        if (!sources->named[i]) {
            ImGui::Text("Concept absent : %s", kSceneNames[i]);
            return false;
        }
    }
    CONCEPT* owner = memory->GetOwnerConcept();
    sources->ownerClass = owner ? CONCEPT::GetMainParent(owner).parent : nullptr;
    if (!sources->ownerClass) {
        ImGui::TextUnformatted("Concept absent : MemoryOwnerAccess");
        return false;
    }
    const SCENE_NAME actions[4] = {kBreakfast, kEat, kCut, kDrink};
    for (int32_t i = 0; i < 4; ++i) {
        sources->subjects[i] = CONCEPT::GetSubElement(sources->named[actions[i]], kSubjectRole, 0);
        if (!sources->subjects[i]) {
            ImGui::Text("Concept absent : %s (sujet)", kSceneNames[actions[i]]);
            return false;
        }
    }
    struct {
        CONCEPT* action;
        CONCEPT** target;
        const char* name;
    } targets[] = {
        {sources->named[kBreakfast], &sources->breakfastTarget, "breakfastAction"},
        {sources->named[kState], &sources->stateTarget, "stateAction"},
        {memory->GetAccessConcept(AX_geoPosAction), &sources->placeClass, "geoPosAction"},
    };
    for (auto& t : targets) {
        *t.target = t.action ? CONCEPT::GetSubElement(t.action, kTargetRole, 0) : nullptr;
        if (!*t.target) {
            ImGui::Text("Concept absent : %s (cible)", t.name);
            return false;
        }
    }
    sources->time = memory->GetAccessConcept(AX_time);
    if (!sources->time) {
        ImGui::TextUnformatted("Concept absent : time");
        return false;
    }
    return true;
}

// The relation, its concept named; the concept (null when the relation was
// refused).
CONCEPT* NamedAction(CONCEPT* subject, CONCEPT* link, CONCEPT* target, float truth, const char* name)
{
    RELATION* relation = CONCEPT::CreateRelation(subject, link, target, nullptr, truth, 0);
    CONCEPT* face = relation ? GetOrCreateRelationConcept(relation, nullptr) : nullptr;
    if (face)
        INTERFACEABLE::SetName(face, name);
    return face;
}

bool BuildInferenceScene(MEMORY* memory, DEMO_PANELS_STATE* state)
{
    SCENE_SOURCES s;
    if (!FindSceneSources(memory, &s))
        return false;
    for (CONCEPT* subject : s.subjects)
        CONCEPT::AddParent(s.ownerClass, subject, 1.0f, 0);
    CONCEPT* lorvane = memory->CreateConcept(s.ownerClass, "Lorvane", kInstanceFlag, 1.0f);
    CONCEPT* tobrel = memory->CreateConcept(s.ownerClass, "Tobrel", 0, 1.0f);
    CONCEPT* tisek = memory->CreateConcept(s.ownerClass, "Tisek", 0, 1.0f);
    CONCEPT* dorvel = memory->CreateConcept(s.ownerClass, "dorvel", 0, 1.0f);
    CONCEPT::CreateRelation(lorvane, s.named[kBig], tobrel, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(tobrel, s.named[kBig], tisek, nullptr, 1.0f, 0);
    CONCEPT::CreateRelation(tisek, s.named[kBig], dorvel, nullptr, 1.0f, 0);
    CONCEPT* apple = memory->CreateConcept(s.named[kApple], "une pomme", kInstanceFlag, 1.0f);
    CONCEPT* milk = memory->CreateConcept(s.named[kMilk], "du lait", kInstanceFlag, 1.0f);
    CONCEPT* breakfast = memory->CreateConcept(s.breakfastTarget, "un p'tit dej", kInstanceFlag, 1.0f);

    CONCEPT* cuts = NamedAction(lorvane, s.named[kCut], apple, 1.0f, "coupe");
    CONCEPT* eats = NamedAction(lorvane, s.named[kEat], apple, 1.0f, "mange");
    CONCEPT* chokes = NamedAction(lorvane, s.named[kPerform], apple, -1.0f, "s'\xE9touffe");
    CONCEPT* content = memory->CreateConcept(s.stateTarget, "Content", kInstanceFlag, 1.0f);
    CONCEPT* is = NamedAction(lorvane, s.named[kState], content, 1.0f, "est");

    CONCEPT* kitchen = memory->CreateConcept(s.placeClass, "La Cuisine", kInstanceFlag, 1.0f);
    CONCEPT* house = memory->CreateConcept(s.placeClass, "La Maison", kInstanceFlag, 1.0f);
    CONCEPT* noon10 = memory->CreateConcept(s.time, "le midi du 10", kInstanceFlag, 1.0f);
    CONCEPT* day10 = memory->CreateConcept(s.time, "la journ\xE9" "e du 10", kInstanceFlag, 1.0f);
    CONCEPT* day9 = memory->CreateConcept(s.time, "la journ\xE9" "e du 9", kInstanceFlag, 1.0f);
    CONCEPT* morning9 = memory->CreateConcept(s.time, "le matin 9", kInstanceFlag, 1.0f);

    CONCEPT* takes = NamedAction(lorvane, s.named[kBreakfast], breakfast, 1.0f, "prend");
    CONCEPT* drinks = NamedAction(lorvane, s.named[kDrink], milk, 1.0f, "boit");
    if (!lorvane || !cuts || !eats || !chokes || !is || !takes || !drinks) {
        // The memory refused part of the scene: what was made stays, the
        // panel shows it from what it has.
        ImGui::TextUnformatted(UiText("Sc\xE8ne incompl\xE8te"));
    }
    if (eats && cuts)
        AddSituation(eats, cuts, 1.0f, 0);
    if (eats)
        CONCEPT::AddGeoPos(eats, kitchen, 1.0f, 0);
    CONCEPT::AddGeoPos(kitchen, house, 1.0f, 0);
    if (eats)
        CONCEPT::AddTimePos(eats, noon10, 1.0f, 0);
    CONCEPT::AddTimePos(noon10, day10, 1.0f, 0);
    AddFollower(day10, day9, 1.0f, 0);
    CONCEPT::AddTimePos(morning9, day9, 1.0f, 0);
    if (cuts && chokes)
        CONCEPT::AddResult(cuts, chokes, 1.0f);
    if (chokes && is)
        CONCEPT::AddResult(chokes, is, 1.0f);
    if (takes)
        CONCEPT::AddTimePos(takes, morning9, 1.0f, 0);
    if (takes && drinks)
        AddSituation(takes, drinks, 1.0f, 0);
    state->inferenceShown = cuts;
    state->inferenceInspected = lorvane;
    return cuts && lorvane;
}

} // namespace

void DrawNewInferenceSystemDemo(MEMORY* memory)
{
    DEMO_PANEL_FRAME frame(memory, "DrawNewInferenceSystemDemo");
    if (DemoPanelStopped(frame))
        return;
    DEMO_PANELS_STATE* state = GetDemoPanelsState(frame.Viewer());
    if (!state)
        return;
    if (!state->inferenceInspected && !BuildInferenceScene(memory, state))
        return;
    MEMORYGUI_CONTEXT* context = frame.Context();
    if (ImGui::Button("switch"))
        std::swap(state->inferenceShown, state->inferenceInspected);
    ImGui::SameLine();
    ImGui::TextUnformatted(" to ");
    ImGui::SameLine();
    context->ConceptButton(state->inferenceShown);
    ImGui::Separator();
    bool all = ShowAllInferences().load() != 0;
    if (ImGui::Checkbox(UiText("Montrer toutes les inf\xE9rences"), &all))
        ShowAllInferences().store(all ? 1 : 0);
    // A name from the memory is text, never a format.
    const std::string title =
        std::string("Inf\xE9rences \xE0 partir des relations de ") + INTERFACEABLE::GetName(state->inferenceInspected);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kInferenceTitleColour), "%s", UiText(title.c_str()));
    RITER it(state->inferenceInspected, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (COMPLETE_RELATION* entry = CONCEPT::NextRelation(state->inferenceInspected, &it); entry && entry->relation;
         entry = CONCEPT::NextRelation(state->inferenceInspected, &it))
        DrawInferenceExplanation(context, &it);
}

BREVANTA_EXPORT(DrawNewInferenceSystemDemo, DEMO_PANEL);
