// Behaviours and their graphs on a small action vocabulary: which actions
// get a BEHAVIOUR and which are listed, where the fixed layout puts the
// response, the triggers and the sub-actions, what a rebuild keeps, the
// lists filled in graph mode, and the layout file a behaviour's graph uses.
#include "../memory_ui/concept_graph_fixture.h"

#include "behaviour/behaviour_graph.h"
#include "behaviour/graph_layout_file.h"
#include "memory/model/element_create.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The expected places in the tests are fractions of this region or fixed distances. With 800 by
// 600, W/4 is 200 and H/4 is 150, and the expected graph extent is the region less 130 on either
// axis, so 670 by 470.
constexpr float kBgRegionW = 800.0f;
constexpr float kBgRegionH = 600.0f;

} // namespace

// The vocabulary: Entity above Action (the action bit) and the roles;
// followAction <Entity, followAction, Entity>, situationAction <Entity,
// situationAction, Action>, groupAction, word and sentence.
class BEHAVIOUR_GRAPH_TEST : public CONCEPT_GRAPH_TEST {
protected:
    // The order matters here: Plain skips the parent link when it gets a null parent, and Link and
    // Act use the action field as parent. So entity comes first, then action and collection, and
    // after them the links and roles that hang under them. The Define calls come last because they
    // need both the links and their ends.
    void SetUp() override
    {
        CONCEPT_GRAPH_TEST::SetUp();
        // Low element ids carry built-in categories: this vocabulary takes
        // ids above them.
        ID_INDEX* index = memory->GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        // The counter is raised but not lowered, so ids that the base fixture has already given
        // out are not handed out a second time.
        if (index->nextFree < 5000)
            index->nextFree = 5000;
        entity = Plain("Entity", 0, nullptr);
        action = Plain("Action", 1, entity);
        // The bit is set once Plain has returned, because Plain ends by clearing the
        // kConceptCategories bits. Link and Act keep the same order.
        action->conceptFlags |= kConceptAction;
        collection = Plain("Collection", 1, entity);
        followAction = Link("followAction");
        situationAction = Link("situationAction");
        groupAction = Link("groupAction");
        word = Plain("word", 2, entity);
        sentence = Plain("sentence", 2, collection);
        Define(followAction, entity, entity);
        Define(situationAction, entity, action);
        Define(groupAction, collection, entity);
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a string literal. A new folder per test keeps a layout saved by
        // one test from being applied in another.
        char pattern[] = "/tmp/brevanta_behaviours_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SetGraphsDataFolder((root + "/GraphsData").c_str());
    }
    void TearDown() override
    {
        SetGraphsDataFolder(nullptr);
        // With an error_code argument remove_all reports a failure instead of throwing, and the
        // code is not looked at: a folder that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        CONCEPT_GRAPH_TEST::TearDown();
    }

    // Makes a concept at the given level, hangs it under the parent if there is one, and then
    // clears the category bits. The clearing has to follow AddParent, so that category bits
    // present after that call do not stay on the concept; a caller that wants the action bit sets
    // it afterwards.
    CONCEPT* Plain(const char* name, uint16_t level, CONCEPT* parent)
    {
        CONCEPT* c = Concept(name, 0, level);
        if (parent)
            CONCEPT::AddParent(c, parent, 1.0f, 0);
        c->conceptFlags &= ~kConceptCategories;
        return c;
    }
    // Builds the same kind of concept as Act: level 2, under action, with the action bit. The
    // separate name marks the concepts that the tests use as the L of a relation.
    CONCEPT* Link(const char* name)
    {
        CONCEPT* link = Plain(name, 2, action);
        link->conceptFlags |= kConceptAction;
        return link;
    }
    CONCEPT* Act(const char* name)
    {
        CONCEPT* c = Plain(name, 2, action);
        c->conceptFlags |= kConceptAction;
        return c;
    }
    // The definition has the link as its own L and is then attached to that link, so the link
    // stands for the relation that defines it. Fact differs in passing 0 instead of 0x80 and in
    // attaching nothing.
    RELATION* Define(CONCEPT* link, CONCEPT* s, CONCEPT* t)
    {
        RELATION* definition = memory->NewRelation(RELATION_DATA_t(s, link, t, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(link, definition, 1);
        return definition;
    }
    RELATION* Fact(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr)
    {
        return memory->NewRelation(RELATION_DATA_t(s, l, t, p, 1.0f, 0), 0);
    }
    // An action concept that stands for the relation <s, l, t(, p)>.
    CONCEPT* Standing(const char* name, CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr)
    {
        CONCEPT* q = Act(name);
        RELATION* r = Fact(s, l, t, p);
        // Without a relation there is nothing to attach, and the caller gets a plain action that
        // stands for nothing. That shows up later, for example where a test requires a response.
        if (r)
            INTERFACEABLE::Attach(q, r, 1);
        return q;
    }

    int32_t BehaviourCount() const { return viewer->tables[MEMORYGUI::kTableBehaviour]->elements.count; }
    // The pointers are copied into a vector before the array is freed, so the result outlives the
    // array. The records themselves are not copied.
    std::vector<BEHAVIOUR*> Listed()
    {
        DYN_ARRAY<BEHAVIOUR*> list;
        RebuildBehaviourList(viewer, &list);
        std::vector<BEHAVIOUR*> out(list.begin(), list.end());
        list.Free();
        return out;
    }
    // Returns a copy of the position, so a place read before an update can still be compared after
    // the graph has moved the node.
    ImVec2 NodeOf(CONCEPT_GRAPH* graph, INTERFACEABLE* element)
    {
        return CONCEPT_GRAPH::GetConceptData(graph, element)->position;
    }
    // Slots 0 and 2 are the places of the relation's two ends and slot 1 is its link node. A
    // relation without an element in the graph gives (-9999, -9999), far from the places expected
    // here, so a missing element shows as a failed comparison rather than a null dereference.
    ImVec2 SlotOf(CONCEPT_GRAPH* graph, RELATION* relation, int32_t slot)
    {
        CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::FindElem(graph, relation);
        return element ? *CONCEPT_GRAPH::ELEM::GetEndPosition(element, slot) : ImVec2(-9999.0f, -9999.0f);
    }
    CONCEPT_GRAPH* Update(CONCEPT_GRAPH* graph, BEHAVIOUR* behaviour)
    {
        return BEHAVIOUR::UpdateGraph(viewer, graph, behaviour, kBgRegionW, kBgRegionH);
    }

    std::string root;
    CONCEPT* entity = nullptr;
    CONCEPT* action = nullptr;
    CONCEPT* collection = nullptr;
    CONCEPT* followAction = nullptr;
    CONCEPT* situationAction = nullptr;
    CONCEPT* groupAction = nullptr;
    CONCEPT* word = nullptr;
    CONCEPT* sentence = nullptr;
};

TEST_F(BEHAVIOUR_GRAPH_TEST, AnActionThatFollowsAnotherGetsOneBehaviour)
{
    CONCEPT* a = Act("answer");
    CONCEPT* b = Act("ask");
    CONCEPT* c = Act("greet");
    CONCEPT* thing = Plain("thing", 2, entity);
    RELATION* first = Fact(a, followAction, b);
    BEHAVIOUR* made = GetOrCreateBehaviourOf(viewer, first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(BEHAVIOUR::GetInterface(a), made);
    EXPECT_EQ(BEHAVIOUR::Cast(made), made);
    EXPECT_EQ(BehaviourConcept(made), a);
    EXPECT_EQ(GetOrCreateBehaviourOf(viewer, first), made) << "asked again";
    // The behaviour belongs to the subject of the follow relation and not to the relation: a
    // second follow relation of the same action has to give back the same record, and the count
    // stays at one.
    EXPECT_EQ(GetOrCreateBehaviourOf(viewer, Fact(a, followAction, c)), made) << "a second follow relation";
    EXPECT_EQ(BehaviourCount(), 1);

    // Each row breaks one of the three conditions and keeps the other two: the target is an
    // action, the subject is an action, the link is followAction. Since c is the subject in two
    // rows, it must still carry no behaviour after the loop.
    struct {
        const char* name;
        RELATION* relation;
    } none[] = {
        {"target no action", Fact(c, followAction, thing)},
        {"subject no action", Fact(thing, followAction, c)},
        {"link no follow", Fact(c, situationAction, b)},
    };
    for (const auto& k : none)
        EXPECT_EQ(GetOrCreateBehaviourOf(viewer, k.relation), nullptr) << k.name;
    EXPECT_EQ(BEHAVIOUR::GetInterface(c), nullptr);
    EXPECT_EQ(BehaviourCount(), 1);
    // A behaviour record is never written with its concept's cluster.
    EXPECT_EQ(made->IsWrittenWithCluster(), 0);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ASubActionOfAnotherBehaviourIsNotListed)
{
    CONCEPT* trigger = Act("hear");
    CONCEPT* outer = Act("welcome");
    CONCEPT* inner = Act("bow");
    CONCEPT* plainMacro = Act("ceremony");
    Fact(outer, followAction, trigger);
    Fact(inner, followAction, trigger);
    // Both outer and inner follow the trigger, so both qualify as behaviours. This relation alone
    // makes inner a sub-action of outer and takes it off the list.
    Fact(outer, situationAction, inner);
    // The test does not call GetOrCreateBehaviourOf, so the two behaviours counted below exist
    // without an explicit request for them.
    std::vector<BEHAVIOUR*> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(BehaviourConcept(listed[0]), outer);
    EXPECT_EQ(BehaviourCount(), 2) << "both are behaviours";

    // Under an action that carries no behaviour, the sub-action is listed.
    CONCEPT* lone = Act("nod");
    Fact(lone, followAction, trigger);
    // The ceremony action follows nothing and so has no behaviour. It neither hides lone nor
    // appears itself, which is why the list grows from one entry to two, with lone after outer.
    Fact(plainMacro, situationAction, lone);
    listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(BehaviourConcept(listed[1]), lone);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, TriggersAreStackedAroundTheMiddleOfTheirColumn)
{
    // Trigger i of n is expected at y = (i - n / 2) * 100, with the division in whole numbers. For
    // n = 4 that is (0 - 2) * 100 = -200 up to (3 - 2) * 100 = 100, so an even column reaches one
    // step further to the negative side and one trigger still sits at 0.
    struct {
        int32_t triggers;
        std::vector<float> ys;
    } cases[] = {
        {1, {0.0f}},
        {2, {-100.0f, 0.0f}},
        {3, {-100.0f, 0.0f, 100.0f}},
        {4, {-200.0f, -100.0f, 0.0f, 100.0f}},
    };
    for (const auto& k : cases) {
        char name[32];
        // The number of triggers is part of the names, here and for the cues, so the cases do not
        // share concepts and a trigger of one case cannot turn up in the next.
        std::snprintf(name, sizeof(name), "respond%d", k.triggers);
        CONCEPT* q = Act(name);
        std::vector<CONCEPT*> triggers;
        RELATION* first = nullptr;
        for (int32_t i = 0; i < k.triggers; ++i) {
            std::snprintf(name, sizeof(name), "cue%d_%d", k.triggers, i);
            triggers.push_back(Act(name));
            RELATION* follow = Fact(q, followAction, triggers.back());
            // Keeps the first follow relation, which is enough to get the behaviour; the update
            // has to find the other triggers through the action itself.
            first = first ? first : follow;
        }
        BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, first);
        ASSERT_NE(behaviour, nullptr) << k.triggers;
        CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
        ASSERT_EQ(behaviour->triggers.count, k.triggers) << k.triggers;
        for (int32_t i = 0; i < k.triggers; ++i) {
            EXPECT_EQ(behaviour->triggers[i], triggers[static_cast<size_t>(i)]) << k.triggers << " " << i;
            const ImVec2 p = NodeOf(graph, triggers[static_cast<size_t>(i)]);
            EXPECT_EQ(p.x, -kBgRegionW / 4) << k.triggers << " trigger " << i;
            EXPECT_EQ(p.y, k.ys[static_cast<size_t>(i)]) << k.triggers << " trigger " << i;
        }
        EXPECT_EQ(graph->flags & kGraphAutoLayout, 0u) << "no automatic layout";
    }
}

TEST_F(BEHAVIOUR_GRAPH_TEST, TriggersBeyondAColumnFillAnotherToTheLeft)
{
    CONCEPT* q = Act("crowd");
    std::vector<CONCEPT*> triggers;
    char name[32];
    RELATION* first = nullptr;
    for (int32_t i = 0; i < 24; ++i) {
        std::snprintf(name, sizeof(name), "voice%d", i);
        triggers.push_back(Act(name));
        RELATION* follow = Fact(q, followAction, triggers.back());
        first = first ? first : follow;
    }
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, first);
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    ASSERT_EQ(behaviour->triggers.count, 24);
    // A column takes 21 triggers: index 0 is at (0 - 10) * 100 = -1000 and index 20 at 1000. The
    // three that are left start a column at twice the distance, x = -400, and are centred as a
    // stack of their own, so index 21 is at -100 and index 23 at 100.
    struct {
        int32_t index;
        float x;
        float y;
    } cases[] = {
        {0, -200.0f, -1000.0f}, {20, -200.0f, 1000.0f}, {21, -400.0f, -100.0f}, {23, -400.0f, 100.0f},
    };
    for (const auto& k : cases) {
        const ImVec2 p = NodeOf(graph, triggers[static_cast<size_t>(k.index)]);
        EXPECT_EQ(p.x, k.x) << "trigger " << k.index;
        EXPECT_EQ(p.y, k.y) << "trigger " << k.index;
    }
}

TEST_F(BEHAVIOUR_GRAPH_TEST, TheResponseIsPlacedAndItsConceptResetAtEveryUpdate)
{
    CONCEPT* robot = Plain("robot", 3, entity);
    CONCEPT* hello = Plain("hello", 3, entity);
    CONCEPT* user = Plain("user", 3, entity);
    CONCEPT* say = Act("sayTo");
    CONCEPT* q = Standing("Greet", robot, say, user, hello);
    CONCEPT* cue = Act("arrive");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    RELATION* response = BehaviourResponse(behaviour);
    ASSERT_NE(response, nullptr);
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    const float a = kBgRegionW / 4;
    // The fourth end goes diagonally out from the behaviour concept: d = 600 * 0.25 / 1.41, about
    // 106.4, is added to both coordinates. So hello is expected near (306.4, 106.4), while subject
    // and target sit straight above and below q at y = -150 and 150.
    const float d = kBgRegionH * 0.25f / 1.41f;
    struct {
        INTERFACEABLE* node;
        float x;
        float y;
    } cases[] = {
        {robot, a, -kBgRegionH / 4}, {user, a, kBgRegionH / 4}, {hello, a + d, d}, {q, a, 0.0f},
    };
    for (const auto& k : cases) {
        const ImVec2 p = NodeOf(graph, k.node);
        EXPECT_FLOAT_EQ(p.x, k.x) << INTERFACEABLE::GetName(k.node);
        EXPECT_FLOAT_EQ(p.y, k.y) << INTERFACEABLE::GetName(k.node);
    }
    // The graph takes its name from the behaviour concept, and the same name is used for the
    // layout file that SavePositions writes further down.
    EXPECT_EQ(std::string(graph->name.c_str()), "Greet.BehaviourGraph");
    EXPECT_EQ(graph->extent.x, kBgRegionW - 130.0f);
    EXPECT_EQ(graph->extent.y, kBgRegionH - 130.0f);

    // Moved by hand: the behaviour concept goes back, the others stay.
    CONCEPT_GRAPH::GetConceptData(graph, q)->position = ImVec2(5.0f, 6.0f);
    // Both new coordinates are different from zero on purpose, since a coordinate of 0 counts as
    // not placed and would be filled in again.
    CONCEPT_GRAPH::GetConceptData(graph, robot)->position = ImVec2(7.0f, 8.0f);
    Update(graph, behaviour);
    EXPECT_EQ(NodeOf(graph, q).x, a);
    EXPECT_EQ(NodeOf(graph, q).y, 0.0f);
    EXPECT_EQ(NodeOf(graph, robot).x, 7.0f);
    EXPECT_EQ(NodeOf(graph, robot).y, 8.0f);

    // A saved layout is applied over the behaviour concept's place.
    CONCEPT_GRAPH::GetConceptData(graph, q)->position = ImVec2(-30.0f, 45.0f);
    ASSERT_EQ(CONCEPT_GRAPH::SavePositions(graph), 1);
    EXPECT_TRUE(std::filesystem::exists(root + "/GraphsData/Greet.BehaviourGraph"));
    // Three sources compete for the place of q: the fixed place (200, 0), the place it had before
    // the update and the saved file. The update before this one showed that the fixed place wins
    // over a moved node; this one shows that the file wins over the fixed place.
    Update(graph, behaviour);
    EXPECT_EQ(NodeOf(graph, q).x, -30.0f);
    EXPECT_EQ(NodeOf(graph, q).y, 45.0f);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ATriggerLinkNodeStepsDownOnceWhenPlaced)
{
    CONCEPT* robot = Plain("bot", 3, entity);
    CONCEPT* cue = Act("knock");
    CONCEPT* plainCue = Act("ring");
    // The response holds its trigger cue: the follow link's node steps down.
    CONCEPT* q = Standing("open", robot, Act("openDoor"), cue);
    // The follow relation to cue is made before the one to plainCue, so cue is the first of two
    // triggers with the column place y = -100, and plainCue gets y = 0. The expected link nodes
    // below depend on this order.
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    Fact(q, followAction, plainCue);
    CONCEPT_GRAPH* graph = Graph();
    Update(graph, behaviour);
    ASSERT_EQ(behaviour->triggers.count, 2);
    RELATION* crossed = nullptr;
    RELATION* plain = nullptr;
    for (CONCEPT_GRAPH::ELEM* element : graph->elems) {
        RELATION* r = RELATION::GetInterface(element);
        // Two elements match q and followAction, and the target tells them apart: the one that
        // leads to cue crosses the response, the other is the plain case to compare with.
        if (r && r->data.S == q && r->data.L == followAction)
            (r->data.T == cue ? crossed : plain) = r;
    }
    ASSERT_NE(crossed, nullptr);
    ASSERT_NE(plain, nullptr);
    // Between the trigger's place in the column, (-W/4, -100) for the first
    // of two, and the behaviour concept at (W/4, 0); the cue itself was
    // placed first as the response's target and stays there.
    const ImVec2 qNode = NodeOf(graph, q);
    // Read after a single update, as the reference for the repeated ones. The expected y is (-100
    // + 0) / 2 + 20 = -30.
    const ImVec2 first = SlotOf(graph, crossed, 1);
    // (Its x, 0 there, counts as unplaced: the follow relation is also a
    // link between shown ends, whose pass fills it in.)
    EXPECT_FLOAT_EQ(first.y, (-100.0f + qNode.y) / 2 + 20.0f);
    // The cue is at y = 150 as the response's target, although the link node above was worked out
    // from the column place at -100.
    EXPECT_FLOAT_EQ(NodeOf(graph, cue).y, kBgRegionH / 4);
    EXPECT_FLOAT_EQ(SlotOf(graph, plain, 1).x, (-kBgRegionW / 4 + qNode.x) / 2);
    EXPECT_FLOAT_EQ(SlotOf(graph, plain, 1).y, (0.0f + qNode.y) / 2);
    // If the step of 20 were added at each update, the node would be 200 lower after this loop.
    // Exact equality shows that the step belongs to the first placing.
    for (int32_t i = 0; i < 10; ++i)
        Update(graph, behaviour);
    EXPECT_EQ(SlotOf(graph, crossed, 1).x, first.x) << "still after ten updates";
    EXPECT_EQ(SlotOf(graph, crossed, 1).y, first.y) << "still after ten updates";
}

TEST_F(BEHAVIOUR_GRAPH_TEST, SubActionsGoOnAnArcWithTheirRelationsAndFollowLinks)
{
    CONCEPT* cook = Plain("cook", 3, entity);
    CONCEPT* veg = Plain("veg", 3, entity);
    CONCEPT* water = Plain("water", 3, entity);
    CONCEPT* q = Act("dine");
    CONCEPT* cue = Act("hunger");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    // The only trigger stands for <cook, doAction, prepare>: prepare, an
    // action with two sub-actions, is placed at (-W/4, 40).
    CONCEPT* prepare = Act("prepare");
    RELATION* e = Fact(cook, Act("doAction"), prepare);
    // The cue gets its relation after the behaviour was made but before the update, so the graph
    // has to read what a trigger stands for at update time.
    INTERFACEABLE::Attach(cue, e, 1);
    CONCEPT* chop = Standing("chop", cook, Act("cutAction"), veg);
    CONCEPT* boil = Standing("boil", cook, Act("heatAction"), water);
    RELATION* sub1 = Fact(prepare, situationAction, chop);
    RELATION* sub2 = Fact(prepare, situationAction, boil);
    RELATION* order = Fact(boil, followAction, chop);
    // Has to be set before the update, because shownLinks, which is checked at the end, is filled
    // in graph mode only.
    viewer->graphMode = 1;
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    ASSERT_NE(CONCEPT_GRAPH::FindElem(graph, sub1), nullptr);
    ASSERT_NE(CONCEPT_GRAPH::FindElem(graph, sub2), nullptr);
    ASSERT_NE(CONCEPT_GRAPH::FindElem(graph, order), nullptr);
    const ImVec2 centre = NodeOf(graph, prepare);
    EXPECT_EQ(centre.x, -kBgRegionW / 4);
    EXPECT_EQ(centre.y, 40.0f);
    const float pi = 3.14159265f;
    struct {
        CONCEPT* sub;
        RELATION* situation;
        CONCEPT* target;
    } cases[] = {{chop, sub1, veg}, {boil, sub2, water}};
    for (int32_t i = 0; i < 2; ++i) {
        // The arc of 135 degrees is divided by the number of sub-actions, so two of them are 67.5
        // degrees apart, starting at angle 0. Around the centre (-200, 40) with radius 250, chop
        // lands at (50, 40) and boil near (-104.3, 271.0). The last sub-action therefore stops one
        // step short of the full 135 degrees.
        const float angle = static_cast<float>(i) * (135.0f / 2.0f) * pi / 180.0f;
        const ImVec2 far(centre.x + 250.0f * std::cos(angle), centre.y + 250.0f * std::sin(angle));
        const ImVec2 p = NodeOf(graph, cases[i].sub);
        EXPECT_NEAR(p.x, far.x, 1e-3f) << i;
        EXPECT_NEAR(p.y, far.y, 1e-3f) << i;
        const ImVec2 link = SlotOf(graph, cases[i].situation, 1);
        EXPECT_NEAR(link.x, (centre.x + far.x) / 2, 1e-3f) << i;
        EXPECT_NEAR(link.y, (centre.y + far.y) / 2, 1e-3f) << i;
        // Each sub-action's relation spreads across its node.
        EXPECT_NEAR(NodeOf(graph, cases[i].target).x, p.x + 100.0f, 1e-3f) << i;
        EXPECT_NEAR(NodeOf(graph, cases[i].target).y, p.y, 1e-3f) << i;
    }
    // The follow link between the two sub-actions is shown and listed once.
    int32_t listed = 0;
    // Counts the entries instead of stopping at the first hit, so a link listed twice would fail
    // too.
    for (RELATION* link : behaviour->shownLinks)
        listed += link == order ? 1 : 0;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(behaviour->triggerRelations.count, 1);
    EXPECT_EQ(behaviour->triggerRelations[0], e);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ActionsThatContainEachOtherAreExpandedOnce)
{
    CONCEPT* q = Act("loop");
    CONCEPT* cue = Act("tick");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    CONCEPT* a = Act("stepA");
    CONCEPT* b = Act("stepB");
    INTERFACEABLE::Attach(cue, Fact(a, Act("doAction"), b), 1);
    // With the next relation this closes a cycle: stepA contains stepB and stepB contains stepA.
    // An expansion that did not remember which actions it had already opened would not come to an
    // end, so it is part of the test that Update returns at all.
    Fact(a, situationAction, b);
    Fact(b, situationAction, a);
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    EXPECT_NE(CONCEPT_GRAPH::FindElem(graph, RELATION::GetInterface(cue)), nullptr);
    EXPECT_EQ(behaviour->triggers.count, 1);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ListsBesideTheTriggersAreFilledInGraphModeOnly)
{
    CONCEPT* robot = Plain("droid", 3, entity);
    CONCEPT* user = Plain("human", 3, entity);
    CONCEPT* q = Standing("wave", robot, Act("waveAt"), user);
    CONCEPT* cue = Act("enter");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    // A relation between ends of two shown relations (the response's target
    // and the trigger) is a shown link.
    RELATION* knows = Fact(user, Plain("knows", 2, entity), cue);
    struct {
        int32_t graphMode;
        int32_t responses;
        bool knowsListed;
    } cases[] = {{0, 0, false}, {1, 1, true}};
    // Mode 0 runs first, before this test has updated the behaviour in graph mode, so the empty
    // lists there mean that they were not filled, not that they were cleared.
    for (const auto& k : cases) {
        viewer->graphMode = k.graphMode;
        CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
        EXPECT_EQ(behaviour->triggers.count, 1) << k.graphMode;
        EXPECT_EQ(behaviour->responses.count, k.responses) << k.graphMode;
        bool listed = false;
        for (RELATION* r : behaviour->shownLinks)
            listed = listed || r == knows;
        EXPECT_EQ(listed, k.knowsListed) << k.graphMode;
        EXPECT_NE(CONCEPT_GRAPH::FindElem(graph, knows), nullptr) << "shown either way, mode " << k.graphMode;
        // Its link node goes between its ends, not pushed.
        const ImVec2 s = NodeOf(graph, user);
        const ImVec2 t = NodeOf(graph, cue);
        // The user is the response's target at (200, 150) and the cue the single trigger at (-200,
        // 0), so the link node belongs at (0, 75).
        EXPECT_FLOAT_EQ(SlotOf(graph, knows, 1).x, (s.x + t.x) / 2) << k.graphMode;
        EXPECT_FLOAT_EQ(SlotOf(graph, knows, 1).y, (s.y + t.y) / 2) << k.graphMode;
    }
}

TEST_F(BEHAVIOUR_GRAPH_TEST, PlacingFillsOnlyZeroCoordinates)
{
    // The two coordinates are judged separately, and 0 is the mark for "not placed": (1, 0) with
    // (3, 4) keeps its x and takes the y, giving (1, 4). It follows that a node that really lies
    // on an axis is filled in again at the next placing.
    struct {
        ImVec2 start;
        ImVec2 p;
        ImVec2 expected;
    } cases[] = {
        {{0.0f, 0.0f}, {3.0f, 4.0f}, {3.0f, 4.0f}},
        {{1.0f, 0.0f}, {3.0f, 4.0f}, {1.0f, 4.0f}},
        {{0.0f, -2.0f}, {3.0f, 4.0f}, {3.0f, -2.0f}},
        {{5.0f, 6.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}},
    };
    for (const auto& k : cases) {
        ImVec2 position = k.start;
        PlaceIfUnset(&position, k.p);
        EXPECT_EQ(position.x, k.expected.x) << k.start.x << "," << k.start.y;
        EXPECT_EQ(position.y, k.expected.y) << k.start.x << "," << k.start.y;
    }
    PlaceIfUnset(nullptr, ImVec2(1.0f, 1.0f)); // nothing to place
}

TEST_F(BEHAVIOUR_GRAPH_TEST, LinkNodesArePushedAwayFromTheCentre)
{
    CONCEPT* s = Plain("left", 3, entity);
    CONCEPT* t = Plain("right", 3, entity);
    RELATION* r = Fact(s, Plain("near", 2, entity), t);
    CONCEPT_GRAPH* graph = Graph();
    CONCEPT_GRAPH::ELEM* element = CONCEPT_GRAPH::GetOrAddElem(graph, r, 0);
    *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 0) = ImVec2(100.0f, 100.0f);
    *CONCEPT_GRAPH::ELEM::GetEndPosition(element, 2) = ImVec2(100.0f, 350.0f);
    // The ends were set by hand and the pass holds nothing but the graph, so the result depends on
    // the two ends and the centre alone.
    BEHAVIOUR_GRAPH_PASS pass;
    pass.graph = graph;
    PlaceLinkNodes(&pass, ImVec2(0.0f, 0.0f), {r}, 1);
    // m = (100, 225), |ST| = 250: m + 0.2 m.
    EXPECT_FLOAT_EQ(SlotOf(graph, r, 1).x, 120.0f);
    EXPECT_FLOAT_EQ(SlotOf(graph, r, 1).y, 270.0f);
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ElementsOfRelationsThatLeftTheMemoryAreDropped)
{
    CONCEPT* q = Act("leave");
    CONCEPT* cue = Act("bell");
    CONCEPT* gone = Act("alarm");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    Fact(q, followAction, gone);
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    ASSERT_EQ(behaviour->triggers.count, 2);
    const int32_t before = graph->elems.count;
    // Only the concept is destroyed. The follow relation that had it as target has to leave the
    // memory with it, and the next update drops that relation's element, hence one element and one
    // trigger fewer.
    INTERFACEABLE::Destroy(gone);
    Update(graph, behaviour);
    EXPECT_EQ(behaviour->triggers.count, 1);
    EXPECT_EQ(graph->elems.count, before - 1);
    for (CONCEPT_GRAPH::ELEM* element : graph->elems)
        EXPECT_TRUE(CONCEPT_GRAPH::IsLiveRecord(graph, element));
}

TEST_F(BEHAVIOUR_GRAPH_TEST, ASentenceShowsItsWordsInOrderOnAnArc)
{
    CONCEPT* actorRole = Plain("Actor", 1, entity);
    CONCEPT* robot = Plain("speaker", 3, entity);
    CONCEPT* user = Plain("listener", 3, entity);
    CONCEPT* said = Plain("S:'bonjour mon ami'", 3, sentence);
    CONCEPT* q = Standing("Salute", robot, Act("sayTo"), user, said);
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, Act("meet")));
    std::vector<CONCEPT*> words;
    std::vector<RELATION*> memberships;
    std::vector<RELATION*> follows;
    for (const char* text : {"word:bonjour", "word:mon", "word:ami"}) {
        CONCEPT* w = Plain(text, 4, word);
        CONCEPT::AddParent(w, actorRole, 1.0f, 0);
        // Plain has already cleared these bits once, but the second AddParent comes after that, so
        // they are cleared again.
        w->conceptFlags &= ~kConceptCategories;
        memberships.push_back(Fact(said, groupAction, w));
        // Each word follows the one before it, and the first follows none: three words give two
        // relations, and follows[i] leads from words[i + 1] to words[i]. The new word is added to
        // the vector only afterwards, so that back() is still the previous one.
        if (!words.empty())
            follows.push_back(Fact(w, followAction, words.back()));
        words.push_back(w);
    }
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    const ImVec2 centre = NodeOf(graph, said);
    const float d = kBgRegionH * 0.25f / 1.41f;
    EXPECT_FLOAT_EQ(centre.x, kBgRegionW / 4 + d);
    EXPECT_FLOAT_EQ(centre.y, d);
    const float pi = 3.14159265f;
    for (size_t i = 0; i < words.size(); ++i) {
        ASSERT_NE(CONCEPT_GRAPH::FindElem(graph, memberships[i]), nullptr) << i;
        // Three words divide the 135 degrees into steps of 45, so they lie at 0, 45 and 90 degrees
        // around the sentence. The first is 250 to the right of it and the third 250 further along
        // y.
        const float angle = static_cast<float>(i) * (135.0f / 3.0f) * pi / 180.0f;
        const ImVec2 far(centre.x + 250.0f * std::cos(angle), centre.y + 250.0f * std::sin(angle));
        EXPECT_NEAR(NodeOf(graph, words[i]).x, far.x, 1e-3f) << i;
        EXPECT_NEAR(NodeOf(graph, words[i]).y, far.y, 1e-3f) << i;
    }
    // The follow links' nodes between their words, pushed out from the
    // sentence.
    for (size_t i = 0; i < follows.size(); ++i) {
        const ImVec2 s = NodeOf(graph, words[i + 1]);
        const ImVec2 t = NodeOf(graph, words[i]);
        const ImVec2 m((s.x + t.x) / 2, (s.y + t.y) / 2);
        // The same push as in the test of PlaceLinkNodes, with the sentence as centre.
        // Neighbouring words are about 191.3 apart, so the factor is roughly 0.153.
        const float k = 0.2f * std::sqrt((t.x - s.x) * (t.x - s.x) + (t.y - s.y) * (t.y - s.y)) / 250.0f;
        EXPECT_NEAR(SlotOf(graph, follows[i], 1).x, m.x + (m.x - centre.x) * k, 1e-3f) << i;
        EXPECT_NEAR(SlotOf(graph, follows[i], 1).y, m.y + (m.y - centre.y) * k, 1e-3f) << i;
    }
}

TEST_F(BEHAVIOUR_GRAPH_TEST, TheSelectedConceptIsSelectedAgainAfterARebuild)
{
    CONCEPT* q = Act("reply");
    CONCEPT* cue = Act("question");
    CONCEPT* other = Act("shout");
    BEHAVIOUR* behaviour = GetOrCreateBehaviourOf(viewer, Fact(q, followAction, cue));
    Fact(q, followAction, other);
    CONCEPT_GRAPH* graph = Update(Graph(), behaviour);
    CONCEPT_GRAPH::C* selected = CONCEPT_GRAPH::GetConceptData(graph, cue);
    // The pointer is compared with itself after the update, so the rebuild has to keep the
    // concept's record and not merely select a new one for the same concept.
    graph->selectedNode = selected;
    Update(graph, behaviour);
    EXPECT_EQ(graph->selectedNode, selected);
    // A selected concept that left the memory leaves nothing selected.
    graph->selectedNode = CONCEPT_GRAPH::GetConceptData(graph, other);
    // The selection points at the record of this concept when the concept goes. The update must
    // leave it null, since a kept pointer would refer to a concept that is no longer in the
    // memory.
    INTERFACEABLE::Destroy(other);
    Update(graph, behaviour);
    EXPECT_EQ(graph->selectedNode, nullptr);
}
