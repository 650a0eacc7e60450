// The name entries of the concepts a dump load read. The entries are made
// in the order of their keys rather than the concepts': a load of a large
// memory enters hundreds of thousands of names, whose keys are spread over
// the whole tree, and entered one by one each of them walks the tree from
// its root, a cache miss at every level. Sorted, the keys above every key of
// the tree come as one run that the tree takes at once.
#include "memory/engine/dump_concept_names.h"

#include "core/crc32.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/static_types.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An entry to make: its key, and the concept's place in the table with,
// in the lowest bit, whether it is the word's key (which only takes a key
// no entry holds) rather than the name (which takes it over). Compared by
// key, then in the order the entries would have been made one by one.
struct NAME_ENTRY {
    uint32_t key;
    uint32_t order; // place * 2 + word

    bool operator<(const NAME_ENTRY& other) const
    {
        return key != other.key ? key < other.key : order < other.order;
    }
};

} // namespace

void IndexLoadedConceptNames(MEMORY* memory, int32_t firstNew)
{
    TYPE_TABLE* table = memory ? memory->GetTableFor(StaticType(ST_CONCEPT)) : nullptr;
    if (!table || firstNew < 0 || firstNew >= table->elements.count)
        return;
    std::vector<NAME_ENTRY> entries;
    entries.reserve(static_cast<size_t>(table->elements.count - firstNew));
    for (int32_t k = firstNew; k < table->elements.count; ++k) {
        auto* node = static_cast<CONCEPT*>(table->elements[k]);
        INTERFACEABLE::CLUSTER* cluster = node->cluster;
        // A concept without a saved name has no entry: an entry under 0 would
        // answer for every unnamed look-up.
        if (!cluster || cluster->nameId == 0)
            continue;
        const uint32_t place = static_cast<uint32_t>(k);
        entries.push_back({cluster->nameId, place * 2});
        // A word concept shares its form's cluster, which bears the form's
        // text: it is found as "word:" + that text, as before it was saved.
        if (INTERFACEABLE::CLUSTER::FindMember(cluster, StaticType(ST_ASSOCIATION)) && cluster->name.c_str()) {
            char wordName[300];
            std::snprintf(wordName, sizeof wordName, "word:%s", cluster->name.c_str());
            entries.push_back({Crc32(wordName, -1, 0), place * 2 + 1});
        }
    }
    std::sort(entries.begin(), entries.end());
    ID_TREE& keys = table->keyMap;
    // The keys come in rising order: those above every key of the tree take
    // their nodes as one run (where the tree allows one).
    keys.OpenRun();
    for (size_t first = 0; first < entries.size();) {
        const uint32_t key = entries[first].key;
        size_t end = first;
        // What the key leads to once its entries are made in turn: the last
        // name's concept, else what the tree held, else the first word's.
        ID_TREE_NODE* held = keys.root ? keys.Find(key) : nullptr;
        const NAME_ENTRY* last = nullptr;
        const NAME_ENTRY* firstWord = nullptr;
        for (; end < entries.size() && entries[end].key == key; ++end) {
            if (!(entries[end].order & 1))
                last = &entries[end];
            else if (!firstWord)
                firstWord = &entries[end];
        }
        const NAME_ENTRY* taken = last ? last : (held ? nullptr : firstWord);
        if (taken) {
            const uintptr_t value = reinterpret_cast<uintptr_t>(table->elements[static_cast<int32_t>(taken->order / 2)]);
            if (held)
                held->value = value;
            else
                keys.Insert(key, value);
        }
        first = end;
    }
    keys.CloseRun();
}
