// The fix-ups per type against a running target: a memory's handles, word
// forms and their pieces, actuators, relation graph records, the types under
// construction and the visit marks of relation ends, each copy holding
// copies (or nothing) where the target's object holds addresses.

#include "core/crc32.h"
#include "language/understanding/word_pieces.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "target_window_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class COPY_FIX_UPS_TEST : public TARGET_WINDOW_TEST {
protected:
    // The copy of the child's object reported under name, of the type.
    template <typename T>
    T* CopyOf(const char* name, STATIC_TYPE type)
    {
        WATCH_ROW row;
        window->ResolveWatchRow(&row, target.At(name));
        EXPECT_EQ(row.type, StaticType(type)) << name;
        return row.type == StaticType(type) ? static_cast<T*>(row.copy) : nullptr;
    }

    MEMORY* CopiedMemory()
    {
        void* copy = window->CopyAt(target.At("memory"));
        return window->TypeOfCopy(copy) == StaticType(ST_MEMORY) ? static_cast<MEMORY*>(copy) : nullptr;
    }
};

TEST_F(COPY_FIX_UPS_TEST, AMemorysHandlesAreCopiesThatKeepTheirElementAndCluster)
{
    MEMORY* memory = CopiedMemory();
    ASSERT_NE(memory, nullptr);
    for (int32_t i = 0; i < AX_COUNT; ++i) {
        ASSERT_NE(memory->accesses[i], nullptr) << kAccessNames[i];
        EXPECT_EQ(window->TypeOfCopy(memory->accesses[i]), StaticType(ST_ACCESS_STRUCT_t)) << kAccessNames[i];
        EXPECT_EQ(memory->accesses[i]->nameId, Crc32(kAccessNames[i])) << kAccessNames[i];
    }
    ACCESS_STRUCT_t* const singles[] = {memory->ownerAccess, memory->userAccess, memory->lockHolderAccess};
    for (ACCESS_STRUCT_t* single : singles)
        EXPECT_TRUE(!single || window->TypeOfCopy(single) == StaticType(ST_ACCESS_STRUCT_t));

    // The resolved one: its element is the copy of the concept of its name,
    // it stands once among that copy's cluster members, and Get keeps it.
    ACCESS_STRUCT_t* handle = memory->accesses[0];
    EXPECT_EQ(window->RemoteOfCopy(handle), target.At("handle"));
    ASSERT_NE(handle->element, nullptr);
    EXPECT_EQ(window->RemoteOfCopy(handle->element), target.At("named"));
    ASSERT_NE(handle->cluster, nullptr);
    EXPECT_EQ(handle->cluster, handle->element->cluster);
    int32_t seen = 0;
    for (INTERFACEABLE* member : handle->cluster->members)
        seen += member == handle;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(handle->Get(), handle->element);
    EXPECT_EQ(handle->GetType()->kind, StaticType(ST_ACCESS_STRUCT_t)->kind);
    // An unresolved one caches nothing of the target.
    EXPECT_EQ(memory->accesses[1]->element, nullptr);
}

TEST_F(COPY_FIX_UPS_TEST, AClusterOfOneMemberIsCopiedWithItsNameAndTheCopyOfThatMember)
{
    // The target's cluster holds its lone member in the member array's own
    // word and its name's address and length in the record: the copy holds
    // the member's copy and a name of its own, which it only borrows.
    for (const char* name : {"table", "chaise"}) {
        CONCEPT* copied = CopyOf<CONCEPT>(name, ST_CONCEPT);
        ASSERT_NE(copied, nullptr) << name;
        INTERFACEABLE::CLUSTER* cluster = copied->cluster;
        ASSERT_NE(cluster, nullptr) << name;
        EXPECT_STREQ(cluster->name.c_str(), name);
        EXPECT_EQ(cluster->name.Length(), static_cast<int32_t>(std::strlen(name))) << name;
        EXPECT_TRUE(cluster->name.IsBorrowed()) << name;
        ASSERT_EQ(cluster->members.count, 1) << name;
        EXPECT_EQ(cluster->members[0], copied) << name << ": the member is the concept's copy";
        EXPECT_EQ(INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_CONCEPT)), copied) << name;
    }
    // Renaming a copy takes a name of its own from this process's pool and
    // gives the borrowed bytes to no one (the sanitizer tree reports a free
    // of the copy allocator's bytes).
    INTERFACEABLE::CLUSTER* renamed = CopyOf<CONCEPT>("table", ST_CONCEPT)->cluster;
    const char* borrowed = renamed->name.c_str();
    renamed->SetNameText("a table renamed in the copy", 0);
    EXPECT_FALSE(renamed->name.IsBorrowed());
    EXPECT_NE(renamed->name.c_str(), borrowed);
    EXPECT_STREQ(renamed->name.c_str(), "a table renamed in the copy");
    EXPECT_STREQ(borrowed, "table") << "the copy allocator's bytes were reused";
    renamed->SetNameText("", 0);
}

TEST_F(COPY_FIX_UPS_TEST, AWordFormIsCopiedWithItsPiecesAndItsNeighbourForms)
{
    ASSOCIATION* form = CopyOf<ASSOCIATION>("form", ST_ASSOCIATION);
    ASSERT_NE(form, nullptr);
    struct {
        const char* name;
        INTERFACEABLE* piece;
        STATIC_TYPE type;
    } pieces[] = {{"prefix", form->pPrefix, ST_WORD_PREFIX},
                  {"root", form->pRoot, ST_WORD_ROOT},
                  {"suffix", form->pSuffix, ST_WORD_SUFFIX}};
    for (const auto& c : pieces) {
        ASSERT_NE(c.piece, nullptr) << c.name;
        EXPECT_EQ(window->RemoteOfCopy(c.piece), target.At(c.name)) << c.name;
        EXPECT_EQ(window->TypeOfCopy(c.piece), StaticType(c.type)) << c.name;
    }
    EXPECT_STREQ(form->pRoot->szText, "chant");
    // The concept among its sources is no form: it left the list.
    ASSERT_EQ(form->aSources.count, 1);
    ASSOCIATION* source = form->aSources[0];
    EXPECT_EQ(window->RemoteOfCopy(source), target.At("source"));
    ASSERT_EQ(source->aTargets.count, 1);
    EXPECT_EQ(source->aTargets[0], form);
    EXPECT_EQ(source->pRoot, form->pRoot);
    // The lists of the pieces are not followed: they are emptied.
    EXPECT_EQ(form->pPrefix->aConcepts.count, 0);
    EXPECT_EQ(form->pPrefix->aConcepts.data, nullptr);
    EXPECT_EQ(form->pRoot->aForms.data, nullptr);
    EXPECT_EQ(form->pRoot->pParent, nullptr);
}

TEST_F(COPY_FIX_UPS_TEST, AnActuatorKeepsItsNameButNoFunctionOfTheTarget)
{
    ACTUATOR* actuator = CopyOf<ACTUATOR>("actuator", ST_ACTUATOR);
    ASSERT_NE(actuator, nullptr);
    EXPECT_EQ(actuator->callback, nullptr);
    EXPECT_STREQ(actuator->name.c_str(), "DebuggerTargetAction");
}

TEST_F(COPY_FIX_UPS_TEST, GraphRecordsForgetTheGraphOfTheTargetsViewer)
{
    CONCEPT_GRAPH::C* node = CopyOf<CONCEPT_GRAPH::C>("graphNode", ST_CONCEPT_GRAPH_C);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->graph, nullptr);
    EXPECT_EQ(node->GetType(), StaticType(ST_CONCEPT_GRAPH_C));

    CONCEPT_GRAPH::ELEM* elem = CopyOf<CONCEPT_GRAPH::ELEM>("graphElem", ST_CONCEPT_GRAPH_ELEM);
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(elem->graph, nullptr);
    EXPECT_EQ(elem->GetType(), StaticType(ST_CONCEPT_GRAPH_ELEM));
    // Its embedded node is of this program's class and keeps nothing.
    EXPECT_EQ(elem->ownNode.graph, nullptr);
    EXPECT_EQ(elem->ownNode.GetType(), StaticType(ST_CONCEPT_GRAPH_C));
    EXPECT_EQ(elem->ownNode.owner, nullptr);
    EXPECT_EQ(elem->ownNode.cluster, nullptr);
}

TEST_F(COPY_FIX_UPS_TEST, TheTypesUnderConstructionAreLocalDescriptors)
{
    MEMORY* memory = CopiedMemory();
    ASSERT_NE(memory, nullptr);
    // The child's list holds a word that is no type, then CONCEPT.
    ASSERT_EQ(memory->constructionStack.count, 1);
    EXPECT_EQ(memory->constructionStack[0], StaticType(ST_CONCEPT));
}

TEST_F(COPY_FIX_UPS_TEST, RelationEndsKeepNoVisitMarkOfTheTargetsWalks)
{
    WATCH_ROW row;
    window->ResolveWatchRow(&row, target.At("table"));
    ASSERT_NE(row.copy, nullptr);
    int32_t ends = 0;
    window->copyOrigins.ForEach([&](uintptr_t copy, const MEMORY_WATCH_WINDOW::COPY_ORIGIN& origin) {
        if (origin.type != StaticType(ST_COMPLETE_RELATION))
            return;
        const COMPLETE_RELATION* end = reinterpret_cast<const COMPLETE_RELATION*>(copy);
        EXPECT_EQ(ENTRY_SCRATCH::Find(end), nullptr) << "end of 0x" << std::hex << origin.remote;
        ++ends;
    });
    EXPECT_GE(ends, 2);
}

TEST_F(COPY_FIX_UPS_TEST, RelationEndsOverrideListsNameTheCopiesOfTheTargetsEnds)
{
    WATCH_ROW row;
    window->ResolveWatchRow(&row, target.At("table"));
    ASSERT_NE(row.copy, nullptr);
    const COMPLETE_RELATION* subjectEnd = nullptr;
    const COMPLETE_RELATION* targetEnd = nullptr;
    window->copyOrigins.ForEach([&](uintptr_t copy, const MEMORY_WATCH_WINDOW::COPY_ORIGIN& origin) {
        if (origin.type != StaticType(ST_COMPLETE_RELATION))
            return;
        if (origin.remote == target.At("subjectEnd"))
            subjectEnd = reinterpret_cast<const COMPLETE_RELATION*>(copy);
        else if (origin.remote == target.At("targetEnd"))
            targetEnd = reinterpret_cast<const COMPLETE_RELATION*>(copy);
    });
    ASSERT_NE(subjectEnd, nullptr);
    ASSERT_NE(targetEnd, nullptr);
    // Both lists live in this process: each names the other end's copy.
    ASSERT_EQ(subjectEnd->Overrides().count, 1);
    EXPECT_EQ(subjectEnd->Overrides()[0], targetEnd);
    EXPECT_EQ(subjectEnd->OverriddenBy().count, 0);
    ASSERT_EQ(targetEnd->OverriddenBy().count, 1);
    EXPECT_EQ(targetEnd->OverriddenBy()[0], subjectEnd);
    EXPECT_EQ(targetEnd->Overrides().count, 0);
    EXPECT_EQ(window->RemoteOfCopy(subjectEnd->OverrideLists()), 0u) << "the lists' block is no copy of an element";
}

} // namespace
