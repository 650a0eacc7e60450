// ID_TREE: the ordered map from a 32-bit key to a pointer-sized value, an AA
// tree whose nodes come from a pool of 1024-node blocks.
//
// Index of this file:
// [SECTION] Nodes
// [SECTION] ID_TREE_POOL
// [SECTION] ID_TREE
//
// Keys are CRC-32 identifiers or addresses, compared unsigned. Nothing is ever
// removed alone: a tree only grows until its pool is cleared or destroyed, and
// node addresses stay valid until then (blocks never move). Every node also
// has an allocation serial, which gives iteration in insertion order. No lock:
// each tree is used under its owner's discipline.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Nodes
//-------------------------------------------------------------------------

// Plain data on purpose: a block of 1024 nodes is raw storage, never
// constructed slot by slot. A free node links to the next through left.
struct ID_TREE_NODE {
    ID_TREE_NODE* left;  // keys not greater (a newer duplicate of this key goes here)
    ID_TREE_NODE* right; // greater keys
    int32_t level;       // AA level, 1 for a leaf
    uint32_t key;
    // 64-bit: "a pointer or an integer", so the value is pointer-sized.
    uintptr_t value;
};

//-------------------------------------------------------------------------
// [SECTION] ID_TREE_POOL
//-------------------------------------------------------------------------

struct ID_TREE_POOL {
    static constexpr int32_t kBlockNodes = 1024;
    // Written over the link of every free node that a clear drops, so that a
    // stale pointer into the free list shows up in a debugger.
    static constexpr uintptr_t kClearedLink = 0xDE1E7ED;

    // Each block is reserved exactly once to kBlockNodes nodes and never moves.
    DYN_ARRAY<DYN_ARRAY<ID_TREE_NODE>> blocks;
    ID_TREE_NODE* free = nullptr; // linked through left; nothing in the system adds to it
    int32_t live = 0;             // nodes handed out
    int32_t nextSerial = 0;       // serial s lives in block s / 1024 at index s % 1024

    ID_TREE_POOL() = default;
    ID_TREE_POOL(const ID_TREE_POOL&) = delete;
    ID_TREE_POOL& operator=(const ID_TREE_POOL&) = delete;
    // Frees every block, also those a clear emptied, and the blocks array.
    ~ID_TREE_POOL();

    // The node of that allocation serial; null for a serial never handed out.
    ID_TREE_NODE* NodeAt(int32_t serial) const;

    // Empties the pool for reuse and keeps every block's storage: the next
    // node gets serial 0 in the first block again. The owner nulls its root.
    void Clear();
};

//-------------------------------------------------------------------------
// [SECTION] ID_TREE
//-------------------------------------------------------------------------

struct ID_TREE {
    // Never reached: an AA tree of level L holds at least 2^L - 1 nodes and no
    // path is longer than 2L nodes; with at most 2^31 nodes (the serial is a
    // signed 32-bit count) a path has at most 62 nodes.
    static constexpr int kPathCapacity = 64;

    ID_TREE_POOL pool;
    ID_TREE_NODE* root = nullptr;
    // No key above this was ever inserted (keys are never changed, and a
    // tree only grows): the look-up of a new identifier, which the indexes
    // ask for before every insert, ends without a walk.
    uint32_t highestKey = 0;
    // An open run (see OpenRun): the serial of its first node, -1 when none,
    // and the highest key of the nodes linked before it (-1: none).
    int32_t runStart = -1;
    int64_t runFloor = -1;

    // Adds a node without looking for the key: a key inserted twice gives two
    // nodes, the newer one just before the older in key order. Callers that
    // need unique keys call Find first.
    ID_TREE_NODE* Insert(uint32_t key, uintptr_t value);

    // The first node with the key met on the path from the root, or null.
    ID_TREE_NODE* Find(uint32_t key) const;

    // Opens a run: while it is open, a key inserted above every key of the
    // tree only takes its node, and the nodes of the run are linked into the
    // tree at once when it closes (a tree filled in increasing key order, as
    // a loaded table's index is, then never rebalances node by node). Finds
    // and inserts answer as without a run; an insert of any other key closes
    // the run first. False (no run) when nodes may come from the free list,
    // whose serials would not follow the keys.
    bool OpenRun();
    // Links the nodes of the open run, if any: into an empty tree as one
    // balanced tree, else one by one.
    void CloseRun();

    // That node's value, or 0 when the key is absent.
    uintptr_t FindValue(uint32_t key) const;

    // A node from the pool, not initialised; *outSerial (when given) receives
    // its serial, -1 for a node taken from the free list.
    ID_TREE_NODE* AllocNode(int32_t* outSerial);

    // One AA rebalancing step (skew, then split) on the subtree t; returns
    // the subtree's new top.
    static ID_TREE_NODE* SkewSplit(ID_TREE_NODE* t);

private:
    // Links a node with the key and value into the tree: taken, a node of
    // the pool not linked yet, else a new one.
    ID_TREE_NODE* Link(uint32_t key, uintptr_t value, ID_TREE_NODE* taken);
    // The run's node with the key, or null (its keys rise with the serials).
    ID_TREE_NODE* FindInRun(uint32_t key) const;
    // The balanced tree of the run's nodes of serials first..last-1.
    ID_TREE_NODE* BuildRun(int32_t first, int32_t last);
};
