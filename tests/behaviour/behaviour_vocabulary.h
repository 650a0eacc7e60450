// A small action vocabulary for the behaviour editor's tests: Entity above
// Action (the action bit), followAction <Entity, followAction, Entity> and
// situationAction <Entity, situationAction, Action>, with element ids above
// the built-in categories that low ids carry. And a layout folder of the
// test's own, so that graphs' layout files stay out of the program's.
#pragma once

#include "behaviour/graph_layout_file.h"

#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation.h"
#include "memory/model/static_types.h"
#include "memory/model/type_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct BEHAVIOUR_VOCABULARY {
    MEMORY* memory = nullptr;
    CONCEPT* entity = nullptr;
    CONCEPT* action = nullptr;
    CONCEPT* follow = nullptr;
    CONCEPT* situation = nullptr;

    explicit BEHAVIOUR_VOCABULARY(MEMORY* into) : memory(into)
    {
        ID_INDEX* index = memory->GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex();
        if (index->nextFree < 5000)
            index->nextFree = 5000;
        entity = Kind("Entity", nullptr);
        action = Kind("Action", entity);
        action->conceptFlags |= kConceptAction;
        follow = Act("followAction");
        situation = Act("situationAction");
        DefineLink(follow, entity, entity);
        DefineLink(situation, entity, action);
    }

    CONCEPT* Kind(const char* name, CONCEPT* parent)
    {
        CONCEPT* c = memory->CreateConcept(nullptr, name, 0, 1.0f);
        c->level = parent ? 2 : 0;
        if (parent)
            CONCEPT::AddParent(c, parent, 1.0f, 0);
        c->conceptFlags &= ~kConceptCategories;
        return c;
    }
    CONCEPT* Act(const char* name)
    {
        CONCEPT* c = Kind(name, action);
        c->conceptFlags |= kConceptAction;
        return c;
    }
    void DefineLink(CONCEPT* link, CONCEPT* s, CONCEPT* t)
    {
        RELATION* definition = memory->NewRelation(RELATION_DATA_t(s, link, t, nullptr, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(link, definition, 1);
    }
    RELATION* Fact(CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT* p = nullptr)
    {
        return memory->NewRelation(RELATION_DATA_t(s, l, t, p, 1.0f, 0), 0);
    }
    // A relation and the action concept that stands for it.
    RELATION* StandingRelation(const char* name, CONCEPT* s, CONCEPT* l, CONCEPT* t, CONCEPT** face = nullptr)
    {
        CONCEPT* q = Act(name);
        RELATION* r = Fact(s, l, t);
        INTERFACEABLE::Attach(q, r, 1);
        if (face)
            *face = q;
        return r;
    }
};

// "GraphsData" under a temporary folder while the object lives.
struct TEMP_GRAPHS_FOLDER {
    std::string root;

    TEMP_GRAPHS_FOLDER()
    {
        char pattern[] = "/tmp/brevanta_editor_XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SetGraphsDataFolder((root + "/GraphsData").c_str());
    }
    ~TEMP_GRAPHS_FOLDER()
    {
        SetGraphsDataFolder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TEMP_GRAPHS_FOLDER(const TEMP_GRAPHS_FOLDER&) = delete;
    TEMP_GRAPHS_FOLDER& operator=(const TEMP_GRAPHS_FOLDER&) = delete;
};
