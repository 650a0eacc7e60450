// A small hand-built concept graph for the relation engine tests: a memory
// with its inheritance link, registered concepts with chosen levels and
// flags, and helpers that count what the tests look at.
#pragma once

#include "memory/model/concept.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/memory.h"
#include "memory/model/riter.h"
#include "memory/model/static_types.h"

#include <string>
#include <vector>

struct GRAPH {
    MEMORY memory;
    CONCEPT* inherit;

    GRAPH()
    {
        // Found by the memory's "inheriteAction" handle through its name.
        inherit = Make("inheriteAction", 0, kConceptInheritanceLink);
    }

    // A registered concept (an identifier in the concept table), so that the
    // memo and the queueing treat it as a memory element.
    CONCEPT* Make(const char* name, uint16_t level, uint32_t flags = 0)
    {
        CONCEPT* c = CONCEPT::Create(&memory);
        c->SetName("%s", name);
        memory.GetTableFor(StaticType(ST_CONCEPT))->GetIdIndex()->Insert(c, &c->id, -1);
        c->level = level;
        c->conceptFlags |= flags;
        all.push_back(c);
        return c;
    }

    RELATION* Parent(CONCEPT* child, CONCEPT* parent, float truth = 1.0f)
    {
        return CONCEPT::AddParent(child, parent, truth, 0);
    }

    // A relation made without any of the creation checks (data as a loaded
    // file may hold it), with the relation flags it is made with.
    RELATION* Raw(CONCEPT* s, INTERFACEABLE* l, CONCEPT* t, float truth = 1.0f, uint32_t flags = 0)
    {
        RELATION_DATA_t record(s, l, t, nullptr, truth, flags);
        return memory.NewRelation(record, 0x80);
    }

    // The inheritance relations from child to parent recorded at the child.
    int32_t CountParentRelations(CONCEPT* child, CONCEPT* parent)
    {
        int32_t n = 0;
        for (COMPLETE_RELATION* e : child->relationEnds)
            if (e && e->relation && e->EndIndex() == 0 && e->relation->data.IsInheritance(child, parent))
                ++n;
        return n;
    }

    // The six scratch words of every relation end of the graph's concepts.
    std::vector<std::vector<uint32_t>> EntryScratch() const
    {
        std::vector<std::vector<uint32_t>> words;
        for (CONCEPT* c : all)
            for (COMPLETE_RELATION* e : c->relationEnds)
                if (e) {
                    const uint32_t* w = ENTRY_SCRATCH::Find(e);
                    words.push_back(w ? std::vector<uint32_t>(w, w + 6) : std::vector<uint32_t>(6, 0u));
                }
        return words;
    }

    std::vector<std::vector<uint32_t>> VisitMarks() const
    {
        std::vector<std::vector<uint32_t>> marks;
        for (CONCEPT* c : all)
            marks.push_back({c->visitMark[0], c->visitMark[1], c->visitMark[2], c->walkScratch[0], c->walkScratch[1]});
        return marks;
    }

    std::vector<CONCEPT*> all;
};

// The relations an iterator returns from where it stands to the end of its
// walk, up to a bound that a walk that never ends would reach.
inline std::vector<RELATION*> WalkAll(RITER& it, int32_t limit = 1000)
{
    std::vector<RELATION*> seen;
    for (int32_t i = 0; i < limit; ++i) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(it.start, &it);
        if (!entry->relation)
            break;
        seen.push_back(entry->relation);
    }
    return seen;
}

// An element's name, "(null)" for no element.
inline std::string NameOf(INTERFACEABLE* element)
{
    return element ? INTERFACEABLE::GetName(element) : "(null)";
}

// An element's name, "(none)" for no element or no name.
inline std::string NameOrNone(void* element)
{
    const char* name = element ? INTERFACEABLE::GetName(static_cast<INTERFACEABLE*>(element)) : nullptr;
    return name ? name : "(none)";
}

// The answer of a walk that starts afresh: the shortcut test, then the walk
// up the plain parent relations (the strength test keeps nothing).
inline int32_t FreshIsA(CONCEPT* child, CONCEPT* parent)
{
    const IS_A_SHORTCUT shortcut = IsAShortcut(child, parent);
    if (shortcut != IS_A_OPEN)
        return shortcut == IS_A_YES ? 1 : 0;
    CONCEPT::IS_A_STRENGTH strength{};
    return CONCEPT::IsAWithStrength(child, &strength, parent)->strength != 0.0f ? 1 : 0;
}

// Asks every pair twice (the second answer may come from what the first
// kept) and compares with fresh walks; the failures, named.
inline std::vector<std::string> StaleAnswers(const std::vector<CONCEPT*>& concepts)
{
    std::vector<std::string> stale;
    for (CONCEPT* child : concepts)
        for (CONCEPT* parent : concepts)
            for (int pass = 0; pass < 2; ++pass)
                if (CONCEPT::IsA(child, parent) != FreshIsA(child, parent))
                    stale.push_back(NameOf(child) + " is-a " + NameOf(parent) + (pass ? " (asked again)" : ""));
    return stale;
}
