// INDEXED_MAP: an ID_TREE whose values are also kept in insertion order.
//
// The tree finds a value by its key; the array lists the values in the order
// they were inserted (the memory viewer's panels, a memory's members). Like
// the tree, it never checks for an existing key and never removes one.
#pragma once

#include "core/dyn_array.h"
#include "core/id_tree.h"

#include <cstdint>

struct INDEXED_MAP {
    // Declared in this order so that destruction frees the array, then the pool.
    ID_TREE tree;
    DYN_ARRAY<uintptr_t> values;

    // Adds value under key and at the end of the values. Callers that need
    // unique keys call Find first.
    ID_TREE_NODE* Insert(uint32_t key, uintptr_t value)
    {
        *values.Push() = value;
        return tree.Insert(key, value);
    }

    ID_TREE_NODE* Find(uint32_t key) const { return tree.Find(key); }
    uintptr_t FindValue(uint32_t key) const { return tree.FindValue(key); }
};
