// The sample word-association network and the random test network.
//
// A topic is a concept under the subject role of performAction; its word
// concept "mot:<word>" is a word meaning it (weight 7.0). Associations are
// performAction relations whose weight is their strength: topic to topic
// (T in the tables) and word concept to word concept (W). Texts are
// Windows-1252.
//
// Index of this file:
// [SECTION] Tables
// [SECTION] Topics and associations
// [SECTION] Random test network
#include "demos/word_network.h"

#include "core/random_range.h"
#include "memory/engine/repair_passes.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/relation_face.h"
#include "memory/model/riter.h"

#include <cstring>
#include <vector>

namespace {

//-------------------------------------------------------------------------
// [SECTION] Tables
//-------------------------------------------------------------------------

// The 21 topics whose word concepts make the list, then the 11 others.
const char* const kListedTopics[] = {
    "ville",    "public",    "loisir",   "formation",  "commerce", "enseignement", "banlieue",
    "travail",  "social",    "salaire",  "personnel",  "pauvret\xE9", "logement", "individu",
    "profession", "service", "bruit",    "fatigue",    "famille",  "industrie",    "foyer",
};
// "\xE9" and "cole" are separate literals because c is a hex digit and would otherwise be read as
// part of the escape.
const char* const kOtherTopics[] = {"citoyen", "maire",  "priv\xE9", "tennis",  ("\xE9" "cole"), "quartier",
                                    "immeuble", "m\xE9tier", "maison", "usine", "vente"};

// In both tables the strengths run from 1 to 4, and AddAssociation sets them as relation weights.
struct TARGET {
    const char* word;
    float strength;
};

// One row: the source, T (topics) or W (word concepts), and its targets.
struct ASSOCIATION_ROW {
    const char* from;
    // Associate tests only for 'T'; any other letter is handled as a word row.
    char kind;
    // Links go one way, from the source to each target, so the reverse needs its own row: among
    // the word rows "social" to "logement" is 4, but "logement" to "social" is 3.
    std::vector<TARGET> targets;
};

// Names listed topics only, so it can be applied before the other topics exist. The rows are built
// on the first call and live until the program ends, which keeps the returned reference valid.
const std::vector<ASSOCIATION_ROW>& FirstAssociations()
{
    static const std::vector<ASSOCIATION_ROW> rows = {
        {"ville", 'T', {{"public", 4}, {"commerce", 3}, {"enseignement", 1}, {"banlieue", 3}, {"travail", 3},
                        {"social", 1}, {"logement", 4}, {"service", 3}, {"bruit", 3}, {"fatigue", 1},
                        {"industrie", 4}, {"foyer", 3}}},
        {"ville", 'W', {{"public", 4}, {"banlieue", 4}, {"social", 1}, {"logement", 4}, {"bruit", 3}, {"foyer", 3}}},
        {"travail", 'T', {{"formation", 4}, {"commerce", 4}, {"enseignement", 4}, {"salaire", 4}, {"profession", 4},
                          {"fatigue", 3}, {"industrie", 3}}},
        {"travail", 'W', {{"public", 4}, {"formation", 4}, {"enseignement", 4}, {"salaire", 4}, {"profession", 4},
                          {"service", 2}, {"fatigue", 2}, {"industrie", 4}}},
        {"banlieue", 'T', {{"social", 4}, {"pauvret\xE9", 4}, {"logement", 3}, {"famille", 4}, {"foyer", 3}}},
        {"banlieue", 'W', {{"social", 3}, {"pauvret\xE9", 4}, {"logement", 4}, {"famille", 3}, {"foyer", 1}}},
        {"famille", 'T', {{"loisir", 1}, {"logement", 3}, {"foyer", 4}}},
        {"bruit", 'T', {{"logement", 2}, {"fatigue", 4}, {"industrie", 3}}},
        {"bruit", 'W', {{"fatigue", 4}}},
        {"logement", 'W', {{"social", 3}}},
        {"logement", 'T', {{"fatigue", 1}, {"foyer", 4}}},
        {"enseignement", 'T', {{"public", 3}, {"loisir", 2}, {"formation", 4}}},
        {"enseignement", 'W', {{"formation", 4}}},
        {"social", 'W', {{"logement", 4}, {"profession", 2}, {"service", 4}, {"foyer", 3}}},
        {"profession", 'T', {{"formation", 3}, {"salaire", 3}}},
        {"profession", 'W', {{"enseignement", 2}, {"salaire", 3}}},
        {"formation", 'T', {{"loisir", 1}, {"fatigue", 2}}},
        {"formation", 'W', {{"commerce", 3}}},
        {"fatigue", 'T', {{"industrie", 2}}},
        {"public", 'W', {{"enseignement", 2}, {"logement", 2}, {"service", 4}}},
        {"foyer", 'W', {{"famille", 4}}},
        {"salaire", 'T', {{"pauvret\xE9", 1}}},
        {"pauvret\xE9", 'T', {{"social", 2}}},
        {"personnel", 'T', {{"individu", 1}}},
    };
    return rows;
}

// Links the other topics to each other and to listed ones, as "maire" to "ville", so it needs both
// groups of topics in the network.
const std::vector<ASSOCIATION_ROW>& SecondAssociations()
{
    static const std::vector<ASSOCIATION_ROW> rows = {
        {"citoyen", 'W', {{"maire", 4}}},
        {"citoyen", 'T', {{"maire", 4}, {"individu", 1}}},
        {"maire", 'W', {{"ville", 4}}},
        {"maire", 'T', {{"ville", 4}}},
        {"priv\xE9", 'W', {{"famille", 1}, {"public", 4}}},
        {"priv\xE9", 'T', {{"famille", 1}, {"public", 4}}},
        {"tennis", 'W', {{"service", 2}}},
        {"tennis", 'T', {{"loisir", 2}}},
        {"\xE9" "cole", 'W', {{"ville", 3}, {"public", 2}, {"priv\xE9", 2}, {"formation", 4}, {"commerce", 2},
                              {"enseignement", 4}, {"travail", 4}}},
        {"\xE9" "cole", 'T', {{"public", 2}, {"priv\xE9", 2}, {"formation", 4}, {"enseignement", 4}, {"m\xE9tier", 2},
                              {"travail", 4}}},
        {"quartier", 'W', {{"banlieue", 3}, {"ville", 4}, {"maison", 4}, {"immeuble", 3}}},
        {"quartier", 'T', {{"ville", 4}, {"maison", 4}, {"immeuble", 2}}},
        {"immeuble", 'W', {{"maison", 3}, {"ville", 4}, {"banlieue", 1}, {"social", 1}, {"logement", 4}, {"bruit", 3}}},
        {"immeuble", 'T', {{"maison", 3}, {"ville", 4}, {"banlieue", 2}, {"logement", 4}}},
        {"m\xE9tier", 'W', {{"formation", 3}, {"profession", 4}, {"enseignement", 3}, {"salaire", 1}, {"travail", 4}}},
        {"m\xE9tier", 'T', {{"formation", 3}, {"profession", 4}, {"salaire", 2}, {"travail", 4}}},
        {"maison", 'W', {{"famille", 4}, {"foyer", 4}, {"logement", 4}, {"ville", 4}}},
        {"maison", 'T', {{"famille", 4}, {"foyer", 4}, {"logement", 4}, {"ville", 4}}},
        {"usine", 'W', {{"industrie", 4}, {"travail", 4}, {"fatigue", 4}, {"bruit", 4}}},
        {"usine", 'T', {{"industrie", 4}, {"travail", 2}, {"bruit", 3}}},
        {"vente", 'W', {{"commerce", 4}, {"travail", 1}, {"formation", 1}, {"service", 1}}},
        {"vente", 'T', {{"commerce", 4}, {"service", 1}}},
    };
    return rows;
}

// The topics made by this run, by their words.
struct NETWORK {
    // Parallel to pairs: the word at index i belongs to the pair at index i, so the two must grow
    // together. The texts are not copied and must outlive the network; here they are string
    // literals.
    std::vector<const char*> words;
    std::vector<TOPIC_PAIR> pairs;

    // Compares texts, not pointers, and returns the first match or null. The result points into
    // pairs, so a later push_back can invalidate it.
    const TOPIC_PAIR* Find(const char* word) const
    {
        for (size_t i = 0; i < words.size(); ++i)
            if (std::strcmp(words[i], word) == 0)
                return &pairs[i];
        return nullptr;
    }
    void Associate(const std::vector<ASSOCIATION_ROW>& rows) const
    {
        for (const ASSOCIATION_ROW& row : rows) {
            const TOPIC_PAIR* from = Find(row.from);
            for (const TARGET& target : row.targets) {
                const TOPIC_PAIR* to = Find(target.word);
                // A word without a topic in this network drops its link silently, so a misspelt
                // table entry shows up only as a missing association.
                if (!from || !to)
                    continue;
                // The row "ville", 'T' with "public", 4 links the two topics with weight 4; its
                // 'W' row links "mot:ville" to "mot:public" instead. A concept that could not be
                // created is null here, and AddAssociation then does nothing.
                if (row.kind == 'T')
                    AddAssociation(from->topic, to->topic, target.strength);
                else
                    AddAssociation(from->word, to->word, target.strength);
            }
        }
    }
};

} // namespace

//-------------------------------------------------------------------------
// [SECTION] Topics and associations
//-------------------------------------------------------------------------

TOPIC_PAIR AddTopic(MEMORY* memory, const char* word, ALLOC_ARRAY<CONCEPT*>* words)
{
    // Either half can come back null: both for a null argument, or just the one whose concept
    // could not be created.
    TOPIC_PAIR pair{nullptr, nullptr};
    if (!memory || !word)
        return pair;
    CONCEPT* subject = CONCEPT::GetSubElement(memory->GetAccessConcept(AX_performAction), 0, 0);
    pair.topic = memory->CreateConcept(subject, word, 0x200, 1.0f);
    // The prefix takes 4 of the 128 bytes and the terminator 1, so a word longer than 123 bytes is
    // cut, and two words alike up to there would get the same name.
    char name[128];
    std::snprintf(name, sizeof name, "mot:%s", word);
    pair.word = memory->CreateConcept(memory->GetAccessConcept(AX_word), name, 0x200, 1.0f);
    if (pair.topic && pair.word) {
        if (RELATION* meaning = CONCEPT::CreateRelation(pair.word, memory->GetAccessConcept(AX_meanAction), pair.topic,
                                                        nullptr, 1.0f, 0)) {
            // The same order as in AddAssociation: the concept first, then the weight, so that 7.0
            // is the value that stays.
            GetOrCreateRelationConcept(meaning, nullptr);
            INTERFACEABLE::SetWeight(meaning, 7.0f);
        }
    }
    // Only a word concept that exists is added, so the list gets no null entries but may be
    // shorter than the table.
    if (words && pair.word)
        *words->Push() = pair.word;
    return pair;
}

// The memory is taken from the source concept, so both ends must belong to the same one. Returns
// null when an end is missing or the relation can't be created.
RELATION* AddAssociation(CONCEPT* from, CONCEPT* to, float strength)
{
    MEMORY* memory = from ? INTERFACEABLE::GetMemory(from) : nullptr;
    if (!memory || !to)
        return nullptr;
    // The 1.0 given here is provisional; the strength replaces it below.
    RELATION* association =
        CONCEPT::CreateRelation(from, memory->GetAccessConcept(AX_performAction), to, nullptr, 1.0f, 0);
    if (association) {
        // The weight after the concept: joining the concept's cluster would
        // take its weight instead.
        GetOrCreateRelationConcept(association, nullptr);
        INTERFACEABLE::SetWeight(association, strength);
    }
    return association;
}

// Works in stages, since Associate can only link topics already in the network: listed topics,
// their links, the letter, the other topics, then the links that need both groups. The caller's
// words may be null; otherwise it receives the listed word concepts in table order.
CONCEPT* TestPlaceCategories(MEMORY* memory, ALLOC_ARRAY<CONCEPT*>* words)
{
    if (!memory)
        return nullptr;
    NETWORK network;
    for (const char* word : kListedTopics) {
        network.words.push_back(word);
        network.pairs.push_back(AddTopic(memory, word, words));
    }
    network.Associate(FirstAssociations());
    // A word concept without a topic. It enters neither the network nor the caller's list, so no
    // table row can reach it.
    CONCEPT* letterF = memory->CreateConcept(memory->GetAccessConcept(AX_word), "mot:lettreF", 0x200, 1.0f);
    // The four listed words that begin with f, each linked from its word concept to the letter
    // with strength 4.
    for (const char* word : {"fatigue", "famille", "foyer", "formation"})
        if (const TOPIC_PAIR* pair = network.Find(word); pair && letterF)
            AddAssociation(pair->word, letterF, 4.0f);
    for (const char* word : kOtherTopics) {
        network.words.push_back(word);
        // The null keeps these words out of the caller's list, while the network still gets them
        // for the second table.
        network.pairs.push_back(AddTopic(memory, word, nullptr));
    }
    network.Associate(SecondAssociations());
    return memory->CreateConcept(memory->GetAccessConcept(AX_Actor), "Liste de Mots A Retenir", 0x200, 1.0f);
}

//-------------------------------------------------------------------------
// [SECTION] Random test network
//-------------------------------------------------------------------------

namespace {

// A relation of the first node, seen by the default walk, holds the second.
bool HoldsRelationTo(CONCEPT* node, CONCEPT* other)
{
    RITER it(node, &RITER_FILTERS[0], &RITER_FILTERS[1]);
    // Starts zeroed, so its entry reads as null, meaning no relation, if the search leaves it
    // untouched.
    CONCEPT::SEARCH_RESULT found{};
    CONCEPT::FindRelation(node, &found, other, 1, &it);
    return found.entry && found.entry->relation;
}

} // namespace

// Grows a tree from root in passes, then links nodes of equal level that are not yet related. The
// size rises steeply with branching: 2 gives 2 passes and 7 nodes with root, 4 gives 3 passes (4,
// 2, 1) and 1 + 4 + 16 + 64 = 85 nodes, 10 gives 4 passes and 11111.
void BuildRandomTestNetwork(MEMORY* memory, CONCEPT* root, int32_t branching)
{
    if (!memory || !root || branching <= 0)
        return;
    // A fixed seed, so each run draws the same sequence; adding, removing or reordering a draw
    // changes the links chosen after it.
    uint32_t state = 24301;
    CONCEPT* performAction = memory->GetAccessConcept(AX_performAction);
    CONCEPT* a1 = memory->CreateConcept(performAction, "A1", 0x200, 1.0f);
    CONCEPT* a2 = memory->CreateConcept(performAction, "A2", 0x200, 1.0f);
    // The order matters: the tree draws from all three links, the later pairs from the first two
    // only. Both draws rely on RandomRange leaving out its upper end, as index 3 would lie past
    // the array.
    CONCEPT* const links[3] = {a1, a2, memory->GetAccessConcept(AX_inheriteAction)};
    CONCEPT* actor = memory->GetAccessConcept(AX_Actor);

    std::vector<CONCEPT*> nodes{root};
    // Index of the first node that has no children yet; the nodes from here on are the latest
    // generation.
    size_t firstNew = 0;
    // The expansion count only counts the passes (branching, halved until
    // 0); every new node gets branching children.
    for (int32_t passes = branching; passes != 0; passes /= 2) {
        // Fixed before the loop because the children are appended to the same vector; testing
        // against the growing size would expand them in this same pass and never end.
        const size_t end = nodes.size();
        for (size_t n = firstNew; n < end; ++n)
            for (int32_t c = 0; c < branching; ++c) {
                CONCEPT* child = memory->CreateConcept(actor, nullptr, 0x200, 1.0f);
                // A failed creation is skipped before the draw and the push, so nodes never holds
                // a null child that a later pass would use as a parent.
                if (!child)
                    continue;
                CONCEPT::CreateRelation(nodes[n], links[RandomRange(0, 3, state)], child, nullptr, 1.0f, 0x80);
                nodes.push_back(child);
            }
        // The children just added become the next pass's parents.
        firstNew = end;
    }

    // Collected first and linked afterwards, because a relation added during the scan could change
    // the levels and search results that later pairs are judged by.
    std::vector<std::pair<CONCEPT*, CONCEPT*>> pairs;
    // Starting j after i takes each pair once and never a node with itself. The work grows with
    // the square of the node count: 85 nodes make 3570 pairs, and each pair of equal level costs a
    // search.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j)
            if (nodes[i]->level == nodes[j]->level && !HoldsRelationTo(nodes[i], nodes[j]))
                pairs.emplace_back(nodes[i], nodes[j]);
    // Draws between A1 and A2 only, so these extra links never use inheriteAction.
    for (const auto& [first, second] : pairs)
        CONCEPT::CreateRelation(first, links[RandomRange(0, 2, state)], second, nullptr, 1.0f, 0x80);
    // Comes last so that it works on the tree and the extra links together. The early return above
    // skips it, since nothing has been added by then.
    MemoryFix::ReCalcPowers(memory);
}
