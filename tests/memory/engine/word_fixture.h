// A small lexical vocabulary on the structure graph: the meaning link with
// its definition <word, meanAction, Entity>, word groups and their grammar
// classes, sentences and the utterance link, and helpers that make word
// concepts with a lexical association.
//
//   word (Actor, Target)    <word, meanAction, Entity>
//   wordGroup (Collection)  +- nominalGR, verbalGroupGR
//   sentence                <Actor, sayAction, Actor, sentence>
#pragma once

#include "memory/engine/word_meanings.h"
#include "structure_fixture.h"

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
