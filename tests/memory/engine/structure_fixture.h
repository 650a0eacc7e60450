// A small vocabulary for the group and accessor tests: the well-known links
// with their defining relations (the roles the follow query and the group
// walks check), role classes, words and groups.
//
//   Entity            <Entity, followAction, Entity>
//   +- Actor          <Collection, groupAction, Target>
//   +- Target         <Entity, situationAction, Action>
//   +- Collection     <Entity, geoPosAction, place>
//   +- Action (action bit) +- the links
//   word: Actor and Target; phrase: word and Collection (a group that is an element)
#pragma once

#include "../model/graph_fixture.h"
#include "memory/model/riter.h"

#include <string>
#include <vector>

struct STRUCTURE_GRAPH {
    GRAPH g;
    // The low element ids are the base vocabulary's, with built-in categories
    // (an inheritance-link bit on an id would make a link an inheritance):
    // this vocabulary takes ids above them.
    int32_t firstId = SkipBuiltInIds();
    CONCEPT* entity = g.Make("Entity", 0);
    CONCEPT* actor = g.Make("Actor", 1);
    CONCEPT* target = g.Make("Target", 1);
    CONCEPT* collection = g.Make("Collection", 1);
    CONCEPT* action = g.Make("Action", 1, kConceptAction);
    CONCEPT* place = g.Make("place", 1);
    CONCEPT* followAction = Link("followAction");
    CONCEPT* groupAction = Link("groupAction");
    CONCEPT* situationAction = Link("situationAction");
    CONCEPT* timePosAction = Link("timePosAction");
    CONCEPT* geoPosAction = Link("geoPosAction");
    CONCEPT* resultAction = Link("resultAction");
    CONCEPT* wantAction = Link("wantAction");
    CONCEPT* senseAction = Link("senseAction");
    CONCEPT* contextual = Link("contextualExistenceAction");
    CONCEPT* word = g.Make("word", 2);
    CONCEPT* phrase = g.Make("phrase", 3);

    STRUCTURE_GRAPH()
    {
        for (CONCEPT* role : {actor, target, collection, action, place})
            g.Parent(role, entity);
        g.Parent(word, actor);
        g.Parent(word, target);
        g.Parent(phrase, word);
        g.Parent(phrase, collection);
        Define(followAction, entity, entity);
        Define(groupAction, collection, target);
        Define(situationAction, entity, action);
        Define(geoPosAction, entity, place);
    }

    int32_t SkipBuiltInIds()
    {
        constexpr int32_t kAboveBuiltIns = 5000;
        ID_INDEX* index = g.memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        if (index->nextFree < kAboveBuiltIns)
            index->nextFree = kAboveBuiltIns;
        return index->nextFree;
    }

    CONCEPT* Link(const char* name)
    {
        CONCEPT* link = g.Make(name, 2);
        g.Parent(link, action);
        return link;
    }

    // The link's defining relation <s, link, t>, the link being its concept face.
    RELATION* Define(CONCEPT* link, CONCEPT* s, CONCEPT* t)
    {
        RELATION* definition = g.memory.NewRelation(RELATION_DATA_t(s, link, t, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(link, definition, 1);
        return definition;
    }

    // A new relation <s, l, t>, with NewRelation's creation flags.
    RELATION* Fact(CONCEPT* s, CONCEPT* l, CONCEPT* t, float truth = 1.0f, int32_t flags = 0)
    {
        return g.memory.NewRelation(RELATION_DATA_t(s, l, t, nullptr, truth, 0), flags);
    }

    // Element ids carry built-in categories: the helpers set the bits the test means.
    CONCEPT* Plain(const char* name, uint16_t level, CONCEPT* parent)
    {
        CONCEPT* c = g.Make(name, level);
        g.Parent(c, parent);
        c->conceptFlags &= ~kConceptCategories;
        return c;
    }

    CONCEPT* Word(const char* name) { return Plain(name, 4, word); }
    CONCEPT* Group(const char* name) { return Plain(name, 2, collection); }
    // A group that is itself an element of other groups.
    CONCEPT* Phrase(const char* name) { return Plain(name, 4, phrase); }

    CONCEPT* Act(const char* name)
    {
        CONCEPT* c = g.Make(name, 2);
        g.Parent(c, action);
        c->conceptFlags = (c->conceptFlags & ~kConceptCategories) | kConceptAction;
        return c;
    }

    static std::string Name(INTERFACEABLE* element)
    {
        const char* text = element ? INTERFACEABLE::GetName(element) : nullptr;
        return text ? text : "(null)";
    }

    // The relations held at the concept whose link is a kind of link (each once).
    static int32_t CountRelationsWith(CONCEPT* node, CONCEPT* link)
    {
        int32_t n = 0;
        for (COMPLETE_RELATION* e : node->relationEnds) {
            if (!e || !e->relation)
                continue;
            CONCEPT* l = CONCEPT::Cast(e->relation->data.L);
            if (l && CONCEPT::IsA(l, link))
                ++n;
        }
        return n;
    }
};

// An element's name, "(null)" for no element or no name: the short form the
// tables of cases use.
inline std::string N(INTERFACEABLE* element)
{
    return STRUCTURE_GRAPH::Name(element);
}

// The concepts of the memory's table.
inline int32_t ConceptCount(MEMORY& memory)
{
    return memory.GetTableFor(StaticType(ST_CONCEPT))->elements.count;
}
