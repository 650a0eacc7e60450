// Tests of the test of a slot's default as an ancestor of Action, which a
// strict slot search asks: its answer is what a search of <Action,
// inheriteAction, default> from Action finds, for every default a reading
// meets (the roles of every action) and for Action's ancestors, in a memory
// as loaded, after sentences were understood in it, after each kind of
// change to Action's parents, and from several threads at once.
#include "language/understanding/slot_words.h"
#include "language/understanding/understanding.h"

#include "memory/engine/structure/accessors.h"
#include "memory/model/concept.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "recognition_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The plain computation: the search from Action.
bool AncestorBySearch(MEMORY* memory, CONCEPT* fallback)
{
    RELATION_PAIR pair;
    return SearchRelationPattern(memory->GetAccessConcept(AX_Action), &pair,
                                 memory->GetAccessConcept(AX_inheriteAction), fallback, nullptr, nullptr, 0)
               ->entry->relation != nullptr;
}

// The defaults a reading meets (the subject, target and fourth roles of
// every action class), Action, and every fifth other concept of the memory
// (the search from Action walks every action: asking of every concept
// would take seconds).
std::vector<CONCEPT*> Defaults(MEMORY* memory)
{
    std::vector<CONCEPT*> found = {memory->GetAccessConcept(AX_Action)};
    int32_t other = 0;
    for (void* element : memory->GetTableFor(StaticType(ST_CONCEPT))->elements) {
        CONCEPT* node = static_cast<CONCEPT*>(element);
        if (!node || IsDestroyedElement(node))
            continue;
        if ((node->conceptFlags & kConceptAction) && !IsInstanceConcept(node)) {
            for (int32_t slot : {0, 2, 3})
                if (CONCEPT* role = CONCEPT::GetSubElement(node, slot, 0))
                    found.push_back(role);
        } else if (other++ % 5 == 0) {
            found.push_back(node);
        }
    }
    return found;
}

std::string NameOf(CONCEPT* node)
{
    const char* name = INTERFACEABLE::GetName(node);
    return name ? name : "?";
}

// Each default asked both ways.
void ExpectSameAnswers(MEMORY* memory, const std::vector<CONCEPT*>& defaults, const char* when)
{
    for (CONCEPT* fallback : defaults)
        EXPECT_EQ(TAL::DefaultIsActionAncestor(memory, fallback), AncestorBySearch(memory, fallback))
            << NameOf(fallback) << ", " << when;
}

void Understand(RECOGNITION_MEMORY& m, const char* text)
{
    CONCEPT* sentence = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_sentence), nullptr, 0x200, 1.0f);
    RELATION* utterance =
        CONCEPT::CreateRelation(m.speaker, GetUtteranceRelationType(m.memory), m.listener, sentence, 1.0f, 0);
    TAL::Understand(text, utterance, nullptr, sentence);
}

} // namespace

TEST(DefaultActionAncestor, AnswersAsTheSearchFromAction)
{
    FRESH_RECOGNITION_MEMORY m("DefaultActionAncestor");
    MEMORY_LOCK lock(m.memory);
    const std::vector<CONCEPT*> defaults = Defaults(m.memory);
    ASSERT_GT(defaults.size(), 1000u);
    ExpectSameAnswers(m.memory, defaults, "as loaded");

    // Understood sentences make action instances and their relations.
    for (const char* text : {"Pierre mange une pomme.", "Marie dort.", "Les enfants jouent dans le jardin.",
                             "Paul va \xE0 la gare.", "Pierre aime lire.", "Marie ne dort jamais."})
        Understand(m, text);
    ExpectSameAnswers(m.memory, defaults, "after sentences");

    // Each kind of change to Action's parents: a new parent that is a kind
    // of a role, its truth turned negative and back, the relation kept from
    // the walks, a parent's own new parent, the relation deleted.
    CONCEPT* action = m.memory->GetAccessConcept(AX_Action);
    CONCEPT* inherit = m.memory->GetAccessConcept(AX_inheriteAction);
    CONCEPT* role = m.memory->FindConceptByName("eatTarget");
    ASSERT_NE(role, nullptr);
    CONCEPT* kind = m.memory->CreateConcept(role, "roleKindForAction", 0, 1.0f);
    CONCEPT* above = m.memory->CreateConcept(m.memory->FindConceptByName("sleepActor"), "aboveRoleKind", 0, 1.0f);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(above, nullptr);
    const std::vector<CONCEPT*> changed = {role, kind, above, m.memory->FindConceptByName("sleepActor"), action};
    EXPECT_FALSE(AncestorBySearch(m.memory, role)) << "a role is no ancestor of Action before the change";
    RELATION* parent = CONCEPT::CreateRelation(action, inherit, kind, nullptr, 1.0f, 0);
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(AncestorBySearch(m.memory, role)) << "Action is now a kind of the role";
    ExpectSameAnswers(m.memory, changed, "a new parent");
    parent->data.SetTruth(-1.0f, 0);
    ExpectSameAnswers(m.memory, changed, "its truth negative");
    parent->data.SetTruth(1.0f, 0);
    ExpectSameAnswers(m.memory, changed, "its truth positive again");
    RELATION* grand = CONCEPT::CreateRelation(kind, inherit, above, nullptr, 1.0f, 0);
    ASSERT_NE(grand, nullptr);
    ExpectSameAnswers(m.memory, changed, "the parent's own new parent");
    parent->data.flags |= kRelationNoExpand;
    ExpectSameAnswers(m.memory, changed, "the parent relation kept from the walks");
    parent->data.flags &= ~kRelationNoExpand;
    m.memory->DeleteRelation(parent);
    ExpectSameAnswers(m.memory, changed, "the parent relation deleted");
    ExpectSameAnswers(m.memory, defaults, "after the changes");
}

// Threads ask in turns under the memory's lock while one of them turns a
// parent relation of Action on and off: each answer is the search's at
// that moment, whatever the thread asked before.
TEST(DefaultActionAncestor, AnswersAsTheSearchFromEveryThread)
{
    FRESH_RECOGNITION_MEMORY m("DefaultActionAncestorThreads");
    std::vector<CONCEPT*> asked;
    RELATION* parent = nullptr;
    {
        MEMORY_LOCK lock(m.memory);
        CONCEPT* role = m.memory->FindConceptByName("eatTarget");
        ASSERT_NE(role, nullptr);
        CONCEPT* kind = m.memory->CreateConcept(role, "roleKindForThreads", 0, 1.0f);
        ASSERT_NE(kind, nullptr);
        parent = CONCEPT::CreateRelation(m.memory->GetAccessConcept(AX_Action),
                                         m.memory->GetAccessConcept(AX_inheriteAction), kind, nullptr, 1.0f, 0);
        ASSERT_NE(parent, nullptr);
        asked = {role, kind, m.memory->FindConceptByName("sleepActor"), m.memory->GetAccessConcept(AX_Action)};
    }
    auto ask = [&](int32_t thread) {
        for (int32_t round = 0; round < 20; ++round) {
            MEMORY_LOCK lock(m.memory);
            if (thread == 0)
                parent->data.SetTruth(round % 2 ? 1.0f : -1.0f, 0);
            for (CONCEPT* fallback : asked)
                EXPECT_EQ(TAL::DefaultIsActionAncestor(m.memory, fallback), AncestorBySearch(m.memory, fallback))
                    << NameOf(fallback) << ", thread " << thread << ", round " << round;
        }
    };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back(ask, t);
    for (std::thread& t : threads)
        t.join();
}
