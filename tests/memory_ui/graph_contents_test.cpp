// Memory graph contents: which relations of a concept are shown, network
// elements with their order, parallel counts and children, focus entries
// and the label cache.
#include "concept_graph_fixture.h"

using NETWORK_ELEM = CONCEPT_GRAPH::DEMO_DATA::NETWORK_ELEM;
using DEMO_DATA = CONCEPT_GRAPH::DEMO_DATA;

TEST_F(CONCEPT_GRAPH_TEST, ParallelRelationsAreCountedOnceAtCreation)
{
    CONCEPT* a = Concept("A");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("B");
    CONCEPT* other = Concept("C");
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    ASSERT_NE(graph, nullptr);
    struct CASE {
        const char* what;
        RELATION* relation;
        int32_t parallels;
        int32_t crossings;
    } cases[] = {
        {"first <A, likes, B>", Relation(a, likes, b), 0, 0},
        {"second <A, likes, B>: same indices", Relation(a, likes, b), 1, 0},
        {"<B, likes, A>: swapped, against both", Relation(b, likes, a), 2, 0},
        {"<A, likes, C>: one shared end only", Relation(a, likes, other), 0, 0},
        // <A, B, C, likes>: A and C at the same indices as in <A, likes, C>;
        // its link B and fourth end "likes" meet two ends of <B, likes, A>.
        {"<A, B, C, likes>", Relation(a, b, other, likes), 1, 1},
    };
    for (const CASE& c : cases) {
        ASSERT_NE(c.relation, nullptr) << c.what;
        NETWORK_ELEM* element = DEMO_DATA::GetOrAddNetworkElem(graph->contents, c.relation, a, nullptr);
        ASSERT_NE(element, nullptr) << c.what;
        EXPECT_EQ(element->parallels, c.parallels) << c.what;
        EXPECT_EQ(element->crossings, c.crossings) << c.what;
    }
    // Computed once: the first element keeps 0 after the others came.
    EXPECT_EQ(ElementOf(graph, cases[0].relation)->parallels, 0);
}

TEST_F(CONCEPT_GRAPH_TEST, LinkAndFourthEndSharedWithTwoEnds)
{
    CONCEPT* a = Concept("A");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("B");
    CONCEPT* d = Concept("D");
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    // <A, likes, B> then <D, A, likes, B>... the later relation's link (A)
    // and fourth end (B) meet the subject and target of the first: a crossing
    // for the later one when its own link and fourth end meet two ends.
    RELATION* first = Relation(a, likes, b);
    RELATION* later = Relation(d, a, likes, b);
    DEMO_DATA::GetOrAddNetworkElem(graph->contents, first, a, nullptr);
    NETWORK_ELEM* element = DEMO_DATA::GetOrAddNetworkElem(graph->contents, later, a, nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->crossings, 1);
    EXPECT_EQ(element->parallels, 0);
    // Seen from the other side: the first relation's ends meet the later
    // one's link and fourth end, a parallel.
    CONCEPT_GRAPH* other = ContentsGraph(kGraphMemory, a);
    DEMO_DATA::GetOrAddNetworkElem(other->contents, later, a, nullptr);
    NETWORK_ELEM* reversed = DEMO_DATA::GetOrAddNetworkElem(other->contents, first, a, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->parallels, 1);
    EXPECT_EQ(reversed->crossings, 0);
}

TEST_F(CONCEPT_GRAPH_TEST, ElementsTakeTheirOrderAndFocusFromTheirEntry)
{
    CONCEPT* a = Concept("A");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("B");
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    DEMO_DATA* contents = graph->contents;
    RELATION* first = Relation(a, likes, b);
    RELATION* second = Relation(b, likes, a);
    NETWORK_ELEM* e1 = DEMO_DATA::GetOrAddNetworkElem(contents, first, a, nullptr);
    NETWORK_ELEM* e2 = DEMO_DATA::GetOrAddNetworkElem(contents, second, a, nullptr);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e1->order, 1);
    EXPECT_EQ(e2->order, 2);
    EXPECT_EQ(e1->focusConcept, a);
    EXPECT_EQ(e1->focusPosition, &contents->focusEntries[0]->position);
    EXPECT_EQ(e1->contents, contents);
    EXPECT_EQ(e1->GetType(), graph->networkElemType);
    EXPECT_EQ(DEMO_DATA::GetOrAddNetworkElem(contents, first, a, nullptr), e1);
    EXPECT_EQ(contents->focusEntries[0]->counter, 2);
    // A concept without a focus entry makes no element.
    EXPECT_EQ(DEMO_DATA::GetOrAddNetworkElem(contents, Relation(b, likes, b), b, nullptr), nullptr);
    EXPECT_EQ(graph->elems.count, 2);
}

TEST_F(CONCEPT_GRAPH_TEST, ActionEndsGetChildElements)
{
    CONCEPT* cat = Concept("cat");
    CONCEPT* eats = Concept("eats");
    CONCEPT* fish = Concept("fish");
    CONCEPT* sees = Concept("sees");
    CONCEPT* dog = Concept("dog");
    RELATION* inner = Relation(cat, eats, fish);
    CONCEPT* action = GetOrCreateRelationConcept(inner, nullptr);
    ASSERT_NE(action, nullptr);
    action->conceptFlags |= kConceptAction;
    ASSERT_EQ(CONCEPT::GetActionRelation(action), inner);
    RELATION* outer = Relation(dog, sees, action);
    RELATION* asLink = Relation(dog, action, fish);
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, dog);

    NETWORK_ELEM* element = DEMO_DATA::GetOrAddNetworkElem(graph->contents, outer, dog, nullptr);
    ASSERT_NE(element, nullptr);
    NETWORK_ELEM* child = ElementOf(graph, inner);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(element->hasChildren, 1);
    EXPECT_EQ(element->children[2], child);
    EXPECT_EQ(element->children[0], nullptr);
    EXPECT_EQ(child->parent, element);
    EXPECT_EQ(child->hasChildren, 0);

    // A link end never gets a child, even when it stands for an action.
    NETWORK_ELEM* linked = DEMO_DATA::GetOrAddNetworkElem(graph->contents, asLink, dog, nullptr);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->hasChildren, 0);
    EXPECT_EQ(linked->children[1], nullptr);
    EXPECT_EQ(linked->linkIsRelation, 0);
    EXPECT_EQ(child->linkIsRelation, 1); // its link is its own concept
}

TEST_F(CONCEPT_GRAPH_TEST, ShownRelationsOfAConcept)
{
    CONCEPT* k = Concept("K");
    CONCEPT* likes = Concept("likes");
    CONCEPT* other = Concept("other");
    CONCEPT* isA = Concept("isA", kConceptInheritanceLink);
    struct CASE {
        const char* what;
        RELATION* relation;
        bool shown;
    } cases[] = {
        {"<K, likes, other>", Relation(k, likes, other), true},
        {"<other, likes, K>", Relation(other, likes, k), true},
        {"<other, K, likes>: the concept as link", Relation(other, k, likes), false},
        {"<other, isA, K>: inheritance towards it", Relation(other, isA, k), false},
        {"<K, isA, other>: inheritance from it", Relation(k, isA, other), true},
    };
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, k);
    DEMO_DATA::AddRelationsOf(graph->contents, k);
    for (const CASE& c : cases) {
        ASSERT_NE(c.relation, nullptr) << c.what;
        EXPECT_EQ(DEMO_DATA::IsShownRelationOf(c.relation, k), c.shown) << c.what;
        EXPECT_EQ(ElementOf(graph, c.relation) != nullptr, c.shown) << c.what;
    }
}

TEST_F(CONCEPT_GRAPH_TEST, ASecondFocusKeepsTheElementsMade)
{
    CONCEPT* a = Concept("A");
    CONCEPT* likes = Concept("likes");
    CONCEPT* b = Concept("B");
    CONCEPT* c = Concept("C");
    RELATION* ab = Relation(a, likes, b);
    RELATION* bc = Relation(b, likes, c);
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, a);
    DEMO_DATA* contents = graph->contents;
    DEMO_DATA::GatherNetworkElems(contents);
    NETWORK_ELEM* first = ElementOf(graph, ab);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ElementOf(graph, bc), nullptr);

    contents->defaultEntryPosition = ImVec2(300.0f, 0.0f);
    DEMO_DATA::FOCUS_ENTRY* entry = DEMO_DATA::AddFocus(contents, b);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(contents->focusEntries.count, 2);
    EXPECT_EQ(entry->position.x, 300.0f);
    EXPECT_EQ(contents->rebuildRequested, 1);
    EXPECT_EQ(DEMO_DATA::AddFocus(contents, b), entry);
    DEMO_DATA::GatherNetworkElems(contents);
    EXPECT_EQ(ElementOf(graph, ab), first);
    EXPECT_EQ(first->focusConcept, a);
    NETWORK_ELEM* second = ElementOf(graph, bc);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->focusConcept, b);
    EXPECT_EQ(second->order, 1);
    EXPECT_EQ(graph->elems.count, 2);
}

TEST_F(CONCEPT_GRAPH_TEST, LabelsComeFromTheCacheInEveryLanguage)
{
    CONCEPT* cat = Concept("chat");
    CONCEPT_GRAPH* graph = ContentsGraph(kGraphMemory, cat);
    DEMO_DATA* contents = graph->contents;
    for (int32_t language = 0; language < 3; ++language) {
        contents->language = language;
        EXPECT_EQ(DEMO_DATA::LabelText(contents, cat), "chat") << "language " << language;
    }
    EXPECT_EQ(contents->labelCache.size(), 3u);
    DEMO_DATA::ResetLabels(contents);
    EXPECT_EQ(contents->labelCache.size(), 0u);
    EXPECT_EQ(contents->cacheLock.load(), 0);
    EXPECT_EQ(DEMO_DATA::LabelText(contents, nullptr), "");
}
