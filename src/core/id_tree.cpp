// ID_TREE and its node pool: the node array and its growth, insertion with
// bottom-up AA rebalancing, look-ups.
#include "core/id_tree.h"

#include "platform/large_block.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

//-------------------------------------------------------------------------
// ID_TREE_POOL
//-------------------------------------------------------------------------

ID_TREE_POOL::~ID_TREE_POOL()
{
    if (capacity > kHeapNodes)
        platform::FreeLargeBlock(nodes, static_cast<size_t>(capacity) * sizeof(ID_TREE_NODE));
    else
        std::free(nodes);
    nodes = nullptr;
    capacity = 0;
    free = 0;
    live = 0;
    nextSerial = 0;
}

ID_TREE_NODE* ID_TREE_POOL::NodeAt(int32_t serial) const
{
    if (static_cast<uint32_t>(serial) >= static_cast<uint32_t>(nextSerial))
        return nullptr;
    return nodes + serial;
}

void ID_TREE_POOL::Clear()
{
    for (uint32_t link = free; link;) {
        ID_TREE_NODE* node = Node(link);
        link = node->left;
        node->left = kClearedLink;
    }
    free = 0;
    live = 0;
    nextSerial = 0;
}

bool ID_TREE_POOL::Grow()
{
    if (capacity >= kMostNodes)
        return false;
    // A large block grows by eight at once: each move of its page tables
    // costs the system a flush on every processor the process runs on (an
    // eighth of a fresh base memory's start went to the doubling steps of
    // its tables' trees), and its room past the last node is never touched.
    // Where the system refuses that much, it grows by two.
    if (capacity >= kHeapNodes && capacity <= kMostNodes / kLargeGrowth && GrowTo(capacity * kLargeGrowth))
        return true;
    return GrowTo(capacity < 16 ? 16 : (capacity > kMostNodes / 2 ? kMostNodes : capacity * 2));
}

bool ID_TREE_POOL::GrowTo(int32_t wanted)
{
    const size_t oldBytes = static_cast<size_t>(capacity) * sizeof(ID_TREE_NODE);
    const size_t newBytes = static_cast<size_t>(wanted) * sizeof(ID_TREE_NODE);
    void* grown = nullptr;
    if (wanted <= kHeapNodes) {
        grown = std::realloc(nodes, newBytes);
    } else if (capacity > kHeapNodes) {
        grown = platform::GrowLargeBlock(nodes, oldBytes, newBytes, platform::LARGE_BLOCK_PAGES::kSmall);
    } else {
        // From the heap to a large block: the only copy past the heap's sizes.
        grown = platform::AllocLargeBlock(newBytes, platform::LARGE_BLOCK_PAGES::kSmall);
        if (grown) {
            if (nextSerial > 0)
                std::memcpy(grown, nodes, static_cast<size_t>(nextSerial) * sizeof(ID_TREE_NODE));
            std::free(nodes);
        }
    }
    if (!grown)
        return false;
    nodes = static_cast<ID_TREE_NODE*>(grown);
    capacity = wanted;
    return true;
}

//-------------------------------------------------------------------------
// ID_TREE
//-------------------------------------------------------------------------

ID_TREE_NODE* ID_TREE::AllocNode(int32_t* outSerial)
{
    if (pool.free) {
        ID_TREE_NODE* node = pool.Node(pool.free);
        pool.free = node->left;
        ++pool.live;
        if (outSerial)
            *outSerial = -1;
        return node;
    }
    if (pool.nextSerial == pool.capacity && !pool.Grow())
        return nullptr;
    ++pool.live;
    const int32_t serial = pool.nextSerial++;
    if (outSerial)
        *outSerial = serial;
    return pool.nodes + serial;
}

void ID_TREE::Clear()
{
    pool.Clear();
    root = 0;
    spineDepth = -1;
}

uint32_t ID_TREE::SkewSplit(uint32_t tLink)
{
    ID_TREE_NODE* t = pool.Node(tLink);
    const uint32_t lLink = t->left;
    if (lLink) {
        ID_TREE_NODE* l = pool.Node(lLink);
        if (l->level == t->level) {
            // Skew: rotate right, l on top.
            t->left = l->right;
            l->right = tLink;
            // Split at l: t is now l's right child; two right links of one
            // level in a row (l, t, t->right) rotate left again, t one level
            // up on top.
            if (t->right && pool.Node(t->right)->level == l->level) {
                l->right = t->left;
                t->left = lLink;
                ++t->level;
                return tLink;
            }
            return lLink;
        }
    }
    const uint32_t rLink = t->right;
    if (rLink) {
        ID_TREE_NODE* r = pool.Node(rLink);
        if (r->right && pool.Node(r->right)->level == t->level) {
            t->right = r->left;
            r->left = tLink;
            ++r->level;
            return rLink;
        }
    }
    return tLink;
}

ID_TREE_NODE* ID_TREE::Insert(uint32_t key, uintptr_t value)
{
    ++insertCount;
    if (runStart >= 0) {
        const bool runEmpty = runStart == pool.nextSerial;
        if ((runEmpty && !root) || key > highestKey)
            return NewLeaf(key, value, nullptr);
        CloseRun();
    }
    return Link(key, value, nullptr);
}

ID_TREE_NODE* ID_TREE::Link(uint32_t key, uintptr_t value, ID_TREE_NODE* taken)
{
    // A key above the spine's bottom, the highest linked key, goes right at
    // every node: the spine is its path.
    if (root) {
        if (spineDepth < 0 && key > highestKey)
            WalkSpine(0, root);
        if (spineDepth > 0 && key > pool.Node(spine[spineDepth - 1])->key)
            return LinkAtRight(key, value, taken);
    }
    // Any other key may rotate spine nodes on its way up.
    spineDepth = -1;

    // The path from the root down to the new node's parent, as links: taking
    // a node may move the array. It is walked before a node is taken so that
    // the impossible overflow of the stack would leave the pool untouched.
    // Beside it, what the rebalancing of a node's ancestors reads of it: its
    // level and its right child's level (a split above looks two right links
    // down).
    uint32_t path[kPathCapacity];
    int32_t levels[kPathCapacity];
    int32_t rightLevels[kPathCapacity];
    int depth = 0;
    bool goRight = false;
    for (uint32_t link = root; link;) {
        if (depth == kPathCapacity) {
            assert(!"ID_TREE path deeper than an AA tree of 2^31 nodes can be");
            return nullptr;
        }
        const ID_TREE_NODE* node = pool.Node(link);
        levels[depth] = node->level;
        rightLevels[depth] = node->right ? pool.Node(node->right)->level : 0;
        path[depth++] = link;
        goRight = node->key < key;
        link = goRight ? node->right : node->left;
    }

    ID_TREE_NODE* fresh = NewLeaf(key, value, taken);
    if (!fresh)
        return nullptr;
    const uint32_t freshLink = pool.LinkOf(fresh);
    if (depth == 0) {
        root = freshLink;
        return fresh;
    }
    if (goRight)
        pool.Node(path[depth - 1])->right = freshLink;
    else
        pool.Node(path[depth - 1])->left = freshLink;

    // Bottom-up: each node on the path is replaced in its parent by its
    // rebalanced subtree, then the root itself. A subtree whose top, level
    // and right child's level came out as they were before the insert
    // changes nothing above it: every step above would leave its node as it
    // is, so the walk ends there (sequential identifiers, the common case,
    // end within a few levels instead of climbing the whole path).
    for (int i = depth - 1; i >= 0; --i) {
        const uint32_t link = path[i];
        const uint32_t top = SkewSplit(link);
        if (i == 0) {
            root = top;
        } else {
            ID_TREE_NODE* parent = pool.Node(path[i - 1]);
            if (parent->right == link)
                parent->right = top;
            else
                parent->left = top;
        }
        const ID_TREE_NODE* node = pool.Node(link);
        if (top == link && node->level == levels[i] && (node->right ? pool.Node(node->right)->level : 0) == rightLevels[i])
            break;
    }
    return fresh;
}

ID_TREE_NODE* ID_TREE::NewLeaf(uint32_t key, uintptr_t value, ID_TREE_NODE* taken)
{
    ID_TREE_NODE* fresh = taken ? taken : AllocNode(nullptr);
    if (!fresh)
        return nullptr;
    fresh->value = value;
    fresh->key = key;
    if (key > highestKey)
        highestKey = key;
    fresh->level = 1;
    fresh->left = 0;
    fresh->right = 0;
    return fresh;
}

ID_TREE_NODE* ID_TREE::LinkAtRight(uint32_t key, uintptr_t value, ID_TREE_NODE* taken)
{
    const int depth = spineDepth;
    ID_TREE_NODE* fresh = NewLeaf(key, value, taken);
    if (!fresh)
        return nullptr;
    pool.Node(spine[depth - 1])->right = pool.LinkOf(fresh);

    // The rebalancing of Link, on the spine: each node is its parent's right
    // child, so a node's right child's level before the insert is the level
    // its child on the spine had (none below the bottom). A step changes
    // only its node and that node's children, never the level of the next
    // node up, which is read when its turn comes.
    int kept = -1; // the lowest spine node left as it was, with every node above it
    int32_t rightLevelBefore = 0;
    for (int i = depth - 1; i >= 0; --i) {
        const uint32_t link = spine[i];
        const int32_t levelBefore = pool.Node(link)->level;
        const uint32_t top = SkewSplit(link);
        if (i == 0)
            root = top;
        else
            pool.Node(spine[i - 1])->right = top;
        const ID_TREE_NODE* node = pool.Node(link);
        if (top == link && node->level == levelBefore &&
            (node->right ? pool.Node(node->right)->level : 0) == rightLevelBefore) {
            kept = i;
            break;
        }
        rightLevelBefore = levelBefore;
    }

    // Below the kept node the spine is walked again: a few nodes, all just
    // touched.
    WalkSpine(kept + 1, kept >= 0 ? pool.Node(spine[kept])->right : root);
    return fresh;
}

void ID_TREE::WalkSpine(int depth, uint32_t link)
{
    spineDepth = -1;
    for (; link; link = pool.Node(link)->right) {
        if (depth == kPathCapacity)
            return;
        spine[depth++] = link;
    }
    if (depth > 0)
        spineDepth = depth;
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
        spineDepth = -1;
        return;
    }
    // The run's keys are above every linked key: each goes below the spine.
    WalkSpine(0, root);
    for (int32_t serial = first; serial < last; ++serial) {
        ID_TREE_NODE* node = pool.NodeAt(serial);
        Link(node->key, node->value, node);
    }
}

uint32_t ID_TREE::BuildRun(int32_t first, int32_t last)
{
    const int32_t count = last - first;
    if (count <= 0)
        return 0;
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
    return pool.LinkOf(top);
}

ID_TREE_NODE* ID_TREE::FindInRun(uint32_t key) const
{
    int32_t low = runStart;
    int32_t high = pool.nextSerial - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        ID_TREE_NODE* node = pool.nodes + middle;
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
    // The array's base is read once: each step down is one load at the
    // link's offset from it.
    for (uint32_t link = root; link;) {
        ID_TREE_NODE* node = pool.Node(link);
        if (node->key == key)
            return node;
        link = node->key < key ? node->right : node->left;
    }
    return nullptr;
}

uintptr_t ID_TREE::FindValue(uint32_t key) const
{
    ID_TREE_NODE* node = Find(key);
    return node ? node->value : 0;
}
