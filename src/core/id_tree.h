// ID_TREE: the ordered map from a 32-bit key to a pointer-sized value, an AA
// tree whose nodes lie in one array and link to each other by 32-bit offsets.
//
// Index of this file:
// [SECTION] Nodes
// [SECTION] ID_TREE_POOL
// [SECTION] ID_TREE
//
// Keys are CRC-32 identifiers or addresses, compared unsigned. Nothing is ever
// removed alone: a tree only grows until its pool is cleared or destroyed.
// Every node has an allocation serial, its place in the array, which gives
// iteration in insertion order. A node's address holds until the next node is
// taken from the same tree (the array may then move); its serial holds until
// a clear. No lock: each tree is used under its owner's discipline.
#pragma once

#include <cstddef>
#include <cstdint>

//-------------------------------------------------------------------------
// [SECTION] Nodes
//-------------------------------------------------------------------------

// A link names a node of the same pool by the byte offset of its end in the
// pool's array, (serial + 1) * 24; 0 is none. A step down is then one load
// at the array's base plus the link, with nothing to compute between.
// Plain data on purpose: the array is raw storage, never constructed slot by
// slot. A free node links to the next through left.
struct ID_TREE_NODE {
    uint32_t left;  // keys not greater (a newer duplicate of this key goes here)
    uint32_t right; // greater keys
    uint32_t key;
    int32_t level; // AA level, 1 for a leaf
    // 64-bit: "a pointer or an integer", so the value is pointer-sized.
    uintptr_t value;
};
static_assert(sizeof(ID_TREE_NODE) == 24, "four 32-bit words and the value");

//-------------------------------------------------------------------------
// [SECTION] ID_TREE_POOL
//-------------------------------------------------------------------------

struct ID_TREE_POOL {
    // Up to this many nodes the array lives on the common heap; a larger one
    // is a large block of small pages, grown without copying, whose room past
    // the last node is never touched.
    static constexpr int32_t kHeapNodes = 2048;
    // A large block's growth factor (the heap's is two).
    static constexpr int32_t kLargeGrowth = 8;
    // Written over the link of every free node that a clear drops, so that a
    // stale link into the free list shows up in a debugger.
    static constexpr uint32_t kClearedLink = 0xDE1E7ED;
    // The most nodes a pool holds: every link fits in 32 bits.
    static constexpr int32_t kMostNodes = static_cast<int32_t>(UINT32_MAX / sizeof(ID_TREE_NODE) - 1);

    ID_TREE_NODE* nodes = nullptr; // serial s at nodes[s]
    int32_t capacity = 0;          // nodes the array has room for
    uint32_t free = 0;             // link of the first free node; nothing in the system adds to it
    int32_t live = 0;              // nodes handed out
    int32_t nextSerial = 0;        // nodes taken from the array so far

    ID_TREE_POOL() = default;
    ID_TREE_POOL(const ID_TREE_POOL&) = delete;
    ID_TREE_POOL& operator=(const ID_TREE_POOL&) = delete;
    // Frees the array.
    ~ID_TREE_POOL();

    // The node of that allocation serial; null for a serial never handed out.
    ID_TREE_NODE* NodeAt(int32_t serial) const;
    // The node a link names; the link must not be 0.
    ID_TREE_NODE* Node(uint32_t link) const
    {
        return reinterpret_cast<ID_TREE_NODE*>(reinterpret_cast<char*>(nodes) + (static_cast<size_t>(link) - sizeof(ID_TREE_NODE)));
    }
    // The link that names a node of this pool.
    uint32_t LinkOf(const ID_TREE_NODE* node) const
    {
        return static_cast<uint32_t>(reinterpret_cast<const char*>(node + 1) - reinterpret_cast<const char*>(nodes));
    }

    // Empties the pool for reuse and keeps the array: the next node gets
    // serial 0 again. The owner empties its root (ID_TREE::Clear does both).
    void Clear();

    // Room for at least one more node; false (nothing changed) when the
    // system refuses or the pool holds kMostNodes already.
    bool Grow();

private:
    // Room for wanted nodes (more than capacity); false, nothing changed,
    // when the system refuses.
    bool GrowTo(int32_t wanted);
};

//-------------------------------------------------------------------------
// [SECTION] ID_TREE
//-------------------------------------------------------------------------

struct ID_TREE {
    // Never reached: an AA tree of level L holds at least 2^L - 1 nodes and no
    // path is longer than 2L nodes; with fewer than 2^31 nodes (the links are
    // 32-bit byte offsets) a path has at most 62 nodes.
    static constexpr int kPathCapacity = 64;

    ID_TREE_POOL pool;
    uint32_t root = 0; // link of the top node, 0 when empty
    // No key above this was ever inserted (keys are never changed, and a
    // tree only grows): the look-up of a new identifier, which the indexes
    // ask for before every insert, ends without a walk.
    uint32_t highestKey = 0;
    // An open run (see OpenRun): the serial of its first node, -1 when none,
    // and the highest key of the nodes linked before it (-1: none).
    int32_t runStart = -1;
    int64_t runFloor = -1;
    // The right spine, root first: the path every key above the tree's
    // highest takes, which identifiers handed out in turn all do. Kept up
    // to date by those inserts, which then start at its bottom instead of
    // walking down from the root (a few nodes touched in place of the
    // whole height, most of them out of the caches in a large tree).
    // spineDepth -1: not known, found again at the next such insert.
    uint32_t spine[kPathCapacity];
    int32_t spineDepth = -1;
    // Inserts asked of the tree since it was made, never lowered (a clear
    // only takes keys away): a key found without a node stays without one
    // as long as this count holds, so a caller may keep such a miss.
    uint64_t insertCount = 0;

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
    // its serial, -1 for a node taken from the free list. Null when the pool
    // cannot grow.
    ID_TREE_NODE* AllocNode(int32_t* outSerial);

    // Empties the tree and keeps its pool's storage for reuse.
    void Clear();

    // The top node and a node's children, null when none: the in-order walk.
    ID_TREE_NODE* Root() const { return root ? pool.Node(root) : nullptr; }
    ID_TREE_NODE* Left(const ID_TREE_NODE* node) const { return node->left ? pool.Node(node->left) : nullptr; }
    ID_TREE_NODE* Right(const ID_TREE_NODE* node) const { return node->right ? pool.Node(node->right) : nullptr; }

    // One AA rebalancing step (skew, then split) on the subtree of link t;
    // returns the link of the subtree's new top.
    uint32_t SkewSplit(uint32_t t);

private:
    // Links a node with the key and value into the tree: taken, a node of
    // the pool not linked yet, else a new one.
    ID_TREE_NODE* Link(uint32_t key, uintptr_t value, ID_TREE_NODE* taken);
    // The new node of key, level 1 and no children: taken, or a fresh one.
    ID_TREE_NODE* NewLeaf(uint32_t key, uintptr_t value, ID_TREE_NODE* taken);
    // Link for a key above every linked key: the new node goes below the
    // spine's bottom; the spine follows the rebalancing.
    ID_TREE_NODE* LinkAtRight(uint32_t key, uintptr_t value, ID_TREE_NODE* taken);
    // Walks right links from link into the spine from depth on (0 and the
    // root: the whole spine); spineDepth stays -1 when nothing was walked or
    // the walk would overflow the path.
    void WalkSpine(int depth, uint32_t link);
    // The run's node with the key, or null (its keys rise with the serials).
    ID_TREE_NODE* FindInRun(uint32_t key) const;
    // Link of the balanced tree of the run's nodes of serials first..last-1.
    uint32_t BuildRun(int32_t first, int32_t last);
};
