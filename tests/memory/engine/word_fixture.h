// A small lexical vocabulary on the structure graph: the meaning link with
// its definition <word, meanAction, Entity>, word groups and their grammar
// classes, sentences and the utterance link, and helpers that make word
// concepts with a lexical association; the meaning walk beside the walks
// over whole arrays that it must agree with.
//
//   word (Actor, Target)    <word, meanAction, Entity>
//   wordGroup (Collection)  +- nominalGR, verbalGroupGR
//   sentence                <Actor, sayAction, Actor, sentence>
#pragma once

#include "memory/engine/word_meanings.h"
#include "memory/model/riter.h"
#include "structure_fixture.h"

#include <utility>
#include <vector>

struct WORD_GRAPH : STRUCTURE_GRAPH {
    CONCEPT* meanAction = Link("meanAction");
    CONCEPT* sayAction = Link("sayAction");
    CONCEPT* useAction = Link("useAction");
    CONCEPT* wordGroup = g.Make("wordGroup", 3);
    CONCEPT* nominalGR = g.Make("nominalGR", 4);
    CONCEPT* verbalGroupGR = g.Make("verbalGroupGR", 4);
    CONCEPT* sentence = g.Make("sentence", 2);

    WORD_GRAPH()
    {
        Define(meanAction, word, entity);
        g.Parent(wordGroup, collection);
        g.Parent(nominalGR, wordGroup);
        g.Parent(verbalGroupGR, wordGroup);
        g.Parent(sentence, entity);
        RELATION* said = g.memory.NewRelation(RELATION_DATA_t(actor, sayAction, actor, sentence, 1.0f, 0), 0x80);
        INTERFACEABLE::Attach(sayAction, said, 1);
        for (CONCEPT* c : {wordGroup, nominalGR, verbalGroupGR, sentence})
            c->conceptFlags &= ~kConceptCategories;
    }

    // A word concept with a lexical association of the mask (none for {0, 0}).
    CONCEPT* LexWord(const char* name, WORD_FLAGS_t mask)
    {
        CONCEPT* w = Word(name);
        if (mask.low || mask.high)
            INTERFACEABLE::Attach(w, ASSOCIATION::Create(&g.memory, mask), 0);
        return w;
    }

    CONCEPT* Meaning(const char* name, bool action = false)
    {
        return action ? Act(name) : Plain(name, 2, entity);
    }

    // The names of the word's meanings in walk order (at most 50).
    static std::vector<std::string> MeaningNames(CONCEPT* word)
    {
        std::vector<std::string> names;
        RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
        MEANING_PAIR pair;
        for (int guard = 0; guard < 50 && NextMeaning(word, &pair, &it)->entry->relation; ++guard)
            names.push_back(Name(pair.element));
        return names;
    }
};

using MEANING_LIST = std::vector<std::pair<COMPLETE_RELATION*, INTERFACEABLE*>>;

inline MEANING_LIST WalkedMeanings(CONCEPT* word)
{
    MEANING_LIST out;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    MEANING_PAIR pair;
    for (int guard = 0; guard < 1000 && NextMeaning(word, &pair, &it)->entry->relation; ++guard)
        out.push_back({pair.entry, pair.element});
    return out;
}

// The same search over every record of the word's ancestors: the relation
// search through an iterator that reads whole arrays, the inherited
// definition of meanAction left out.
inline MEANING_LIST FullWalkMeanings(CONCEPT* word, CONCEPT* mean)
{
    MEANING_LIST out;
    RELATION* definition = CONCEPT::GetDefiningRelation(mean);
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    for (int guard = 0; guard < 1000; ++guard) {
        CONCEPT::SEARCH_RESULT found;
        CONCEPT::FindRelation(word, &found, mean, 0x1B0, &it);
        if (!found.entry->relation)
            break;
        if (it.IsInherited() && found.entry->relation == definition)
            continue;
        const RELATION_DATA_t* view = it.GetCurrentView();
        out.push_back({found.entry, view ? view->T : nullptr});
    }
    return out;
}

// The records a meaning walk returns (narrowed to meanAction), with or
// without the subject-side reading: those the search takes (the start at
// end 0 or 1) in order, and how many records were returned in all.
struct WALK {
    std::vector<COMPLETE_RELATION*> taken;
    int32_t returned = 0;
};

inline WALK MeaningWalk(CONCEPT* word, CONCEPT* mean, bool subjectSide)
{
    WALK walk;
    RITER it(word, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    it.SetLinkFilter(mean, 255);
    if (subjectSide)
        it.flags |= kRiterSubjectSide;
    for (int guard = 0; guard < 1000000; ++guard) {
        COMPLETE_RELATION* entry = CONCEPT::NextRelation(word, &it);
        if (!entry->relation)
            break;
        walk.returned += 1;
        const int32_t slot = it.GetCurrentSlot();
        if (slot != 2 && slot != 3)
            walk.taken.push_back(entry);
    }
    return walk;
}
