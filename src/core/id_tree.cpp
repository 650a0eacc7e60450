// ID_TREE and its node pool: allocation by serial, insertion with bottom-up
// AA rebalancing, look-ups.
#include "core/id_tree.h"

#include <cassert>

//-------------------------------------------------------------------------
// ID_TREE_POOL
//-------------------------------------------------------------------------

ID_TREE_POOL::~ID_TREE_POOL()
{
    // The blocks array destroys every slot up to its capacity, so blocks kept
    // past its count by a clear are freed too.
    blocks.Free();
    free = nullptr;
    live = 0;
    nextSerial = 0;
}

ID_TREE_NODE* ID_TREE_POOL::NodeAt(int32_t serial) const
{
    if (static_cast<uint32_t>(serial) >= static_cast<uint32_t>(nextSerial))
        return nullptr;
    uint32_t s = static_cast<uint32_t>(serial);
    return blocks.data[s / kBlockNodes].data + s % kBlockNodes;
}

void ID_TREE_POOL::Clear()
{
    for (ID_TREE_NODE* node = free; node;) {
        ID_TREE_NODE* next = node->left;
        node->left = reinterpret_cast<ID_TREE_NODE*>(kClearedLink);
        node = next;
    }
    free = nullptr;
    // Counts only: the storage stays, and the blocks array's next push hands
    // back the kept block with its 1024 nodes of room.
    for (int32_t i = 0; i < blocks.count; ++i)
        blocks.data[i].count = 0;
    blocks.count = 0;
    live = 0;
    nextSerial = 0;
}

//-------------------------------------------------------------------------
// ID_TREE
//-------------------------------------------------------------------------

ID_TREE_NODE* ID_TREE::AllocNode(int32_t* outSerial)
{
    ++pool.live;
    if (pool.free) {
        ID_TREE_NODE* node = pool.free;
        pool.free = node->left;
        if (outSerial)
            *outSerial = -1;
        return node;
    }
    int32_t b = pool.nextSerial / ID_TREE_POOL::kBlockNodes;
    if (b == pool.blocks.count) {
        DYN_ARRAY<ID_TREE_NODE>* block = pool.blocks.Push();
        if (block->capacity < ID_TREE_POOL::kBlockNodes)
            block->Reserve(ID_TREE_POOL::kBlockNodes);
    }
    ++pool.nextSerial;
    int32_t index = 0;
    // Never past the reserved 1024: a block is not reallocated, so nodes stay put.
    ID_TREE_NODE* node = pool.blocks.data[b].Push(&index);
    if (outSerial)
        *outSerial = b * ID_TREE_POOL::kBlockNodes + index;
    return node;
}

ID_TREE_NODE* ID_TREE::SkewSplit(ID_TREE_NODE* t)
{
    ID_TREE_NODE* l = t->left;
    if (l && l->level == t->level) {
        // Skew: rotate right, l on top.
        t->left = l->right;
        l->right = t;
        // Split at l: t is now l's right child; two right links of one level
        // in a row (l, t, t->right) rotate left again, t one level up on top.
        if (t->right && t->right->level == l->level) {
            l->right = t->left;
            t->left = l;
            ++t->level;
            return t;
        }
        return l;
    }
    ID_TREE_NODE* r = t->right;
    if (r && r->right && r->right->level == t->level) {
        t->right = r->left;
        r->left = t;
        ++r->level;
        return r;
    }
    return t;
}

ID_TREE_NODE* ID_TREE::Insert(uint32_t key, uintptr_t value)
{
    if (runStart >= 0) {
        const bool runEmpty = runStart == pool.nextSerial;
        if ((runEmpty && !root) || key > highestKey) {
            ID_TREE_NODE* fresh = AllocNode(nullptr);
            fresh->key = key;
            fresh->value = value;
            fresh->level = 1;
            fresh->left = nullptr;
            fresh->right = nullptr;
            if (key > highestKey)
                highestKey = key;
            return fresh;
        }
        CloseRun();
    }
    return Link(key, value, nullptr);
}

ID_TREE_NODE* ID_TREE::Link(uint32_t key, uintptr_t value, ID_TREE_NODE* taken)
{
    // The path from the root down to the new node's parent. It is walked
    // before a node is taken so that the impossible overflow of the stack
    // would leave the pool untouched.
    // Beside it, what the rebalancing of a node's ancestors reads of it: its
    // level and its right child's level (a split above looks two right links
    // down).
    ID_TREE_NODE* path[kPathCapacity];
    int32_t levels[kPathCapacity];
    int32_t rightLevels[kPathCapacity];
    int depth = 0;
    bool goRight = false;
    for (ID_TREE_NODE* node = root; node; node = goRight ? node->right : node->left) {
        if (depth == kPathCapacity) {
            assert(!"ID_TREE path deeper than an AA tree of 2^31 nodes can be");
            return nullptr;
        }
        levels[depth] = node->level;
        rightLevels[depth] = node->right ? node->right->level : 0;
        path[depth++] = node;
        goRight = node->key < key;
    }

    ID_TREE_NODE* fresh = taken ? taken : AllocNode(nullptr);
    fresh->value = value;
    fresh->key = key;
    if (key > highestKey)
        highestKey = key;
    fresh->level = 1;
    fresh->left = nullptr;
    fresh->right = nullptr;
    if (depth == 0) {
        root = fresh;
        return fresh;
    }
    if (goRight)
        path[depth - 1]->right = fresh;
    else
        path[depth - 1]->left = fresh;

    // Bottom-up: each node on the path is replaced in its parent by its
    // rebalanced subtree, then the root itself. A subtree whose top, level
    // and right child's level came out as they were before the insert
    // changes nothing above it: every step above would leave its node as it
    // is, so the walk ends there (sequential identifiers, the common case,
    // end within a few levels instead of climbing the whole path).
    for (int i = depth - 1; i >= 0; --i) {
        ID_TREE_NODE* node = path[i];
        ID_TREE_NODE* top = SkewSplit(node);
        if (i == 0)
            root = top;
        else if (path[i - 1]->right == node)
            path[i - 1]->right = top;
        else
            path[i - 1]->left = top;
        if (top == node && node->level == levels[i] && (node->right ? node->right->level : 0) == rightLevels[i])
            break;
    }
    return fresh;
}

bool ID_TREE::OpenRun()
{
    if (runStart >= 0)
        return true;
    if (pool.free)
        return false;
    runStart = pool.nextSerial;
    runFloor = root ? static_cast<int64_t>(highestKey) : -1;
    return true;
}

void ID_TREE::CloseRun()
{
    if (runStart < 0)
        return;
    const int32_t first = runStart;
    const int32_t last = pool.nextSerial;
    runStart = -1;
    runFloor = -1;
    if (!root) {
        root = BuildRun(first, last);
        return;
    }
    for (int32_t serial = first; serial < last; ++serial) {
        ID_TREE_NODE* node = pool.NodeAt(serial);
        Link(node->key, node->value, node);
    }
}

ID_TREE_NODE* ID_TREE::BuildRun(int32_t first, int32_t last)
{
    const int32_t count = last - first;
    if (count <= 0)
        return nullptr;
    // The middle node on top, the left part never larger than the right:
    // a subtree of n nodes has the level floor(log2(n + 1)), its left child
    // one less and its right child the same or one less, which keeps every
    // rule of an AA tree (a right child of the same level only when n + 1
    // is a power of two less one, whose own right child is one level down).
    const int32_t middle = first + (count - 1) / 2;
    ID_TREE_NODE* top = pool.NodeAt(middle);
    top->left = BuildRun(first, middle);
    top->right = BuildRun(middle + 1, last);
    int32_t level = 0;
    for (uint32_t n = static_cast<uint32_t>(count) + 1; n > 1; n >>= 1)
        ++level;
    top->level = level;
    return top;
}

ID_TREE_NODE* ID_TREE::FindInRun(uint32_t key) const
{
    int32_t low = runStart;
    int32_t high = pool.nextSerial - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        ID_TREE_NODE* node = pool.NodeAt(middle);
        if (node->key == key)
            return node;
        if (node->key < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

ID_TREE_NODE* ID_TREE::Find(uint32_t key) const
{
    if (key > highestKey)
        return nullptr;
    if (runStart >= 0 && static_cast<int64_t>(key) > runFloor)
        return FindInRun(key);
    ID_TREE_NODE* node = root;
    while (node) {
        if (node->key == key)
            return node;
        node = node->key < key ? node->right : node->left;
    }
    return nullptr;
}

uintptr_t ID_TREE::FindValue(uint32_t key) const
{
    ID_TREE_NODE* node = Find(key);
    return node ? node->value : 0;
}
