// ID_TREE, its node pool and INDEXED_MAP: AA balance and order, duplicate
// keys, serials as the array grows, clearing for reuse, and a random
// comparison with std::multimap.
#include "core/id_tree.h"
#include "core/indexed_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// In-order walk: the nodes in key order.
void Walk(const ID_TREE& tree, const ID_TREE_NODE* node, std::vector<const ID_TREE_NODE*>& out)
{
    if (!node)
        return;
    Walk(tree, tree.Left(node), out);
    out.push_back(node);
    Walk(tree, tree.Right(node), out);
}

std::vector<const ID_TREE_NODE*> InOrder(const ID_TREE& tree)
{
    std::vector<const ID_TREE_NODE*> nodes;
    Walk(tree, tree.Root(), nodes);
    return nodes;
}

// Longest root-to-leaf path, in nodes.
int Height(const ID_TREE& tree, const ID_TREE_NODE* node)
{
    if (!node)
        return 0;
    int l = Height(tree, tree.Left(node));
    int r = Height(tree, tree.Right(node));
    return 1 + (l > r ? l : r);
}

int Height(const ID_TREE& tree)
{
    return Height(tree, tree.Root());
}

// The AA rules below t; returns an empty text when they all hold.
std::string CheckAa(const ID_TREE& tree, const ID_TREE_NODE* t)
{
    if (!t)
        return "";
    const ID_TREE_NODE* l = tree.Left(t);
    const ID_TREE_NODE* r = tree.Right(t);
    const ID_TREE_NODE* rr = r ? tree.Right(r) : nullptr;
    std::string where = " at key " + std::to_string(t->key);
    if (!l && !r && t->level != 1)
        return "leaf level " + std::to_string(t->level) + where;
    if (l && l->level != t->level - 1)
        return "left child level" + where;
    if (r && r->level != t->level && r->level != t->level - 1)
        return "right child level" + where;
    if (rr && rr->level >= t->level)
        return "two horizontal links" + where;
    if (t->level > 1 && (!l || !r))
        return "inner node without two children" + where;
    std::string left = CheckAa(tree, l);
    return left.empty() ? CheckAa(tree, r) : left;
}

std::string CheckAa(const ID_TREE& tree)
{
    return CheckAa(tree, tree.Root());
}

std::vector<uint32_t> Keys(uint32_t first, uint32_t step, int n)
{
    std::vector<uint32_t> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(first + step * static_cast<uint32_t>(i));
    return keys;
}

TEST(IdTree, StaysBalancedAndOrdered)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
    } cases[] = {
        {"ascending 1..1000", Keys(1, 1, 1000)},
        {"descending 1000..1", Keys(1000, 0xFFFFFFFFu, 1000)},
        {"ascending across the sign bit", Keys(0x7FFFFE00u, 1, 1024)},
        {"mixed with keys above 0x80000000", {5, 0x80000001u, 0xFFFFFFFFu, 0, 0x7FFFFFFFu, 0x80000000u, 1, 0x90000000u}},
        {"single key", {42}},
    };
    for (const Case& c : cases) {
        ID_TREE tree;
        for (size_t i = 0; i < c.keys.size(); ++i)
            tree.Insert(c.keys[i], i + 100);
        size_t n = c.keys.size();
        EXPECT_LE(Height(tree), 2 * std::log2(static_cast<double>(n)) + 1) << c.name;
        EXPECT_EQ(CheckAa(tree), "") << c.name;
        std::vector<const ID_TREE_NODE*> nodes = InOrder(tree);
        ASSERT_EQ(nodes.size(), n) << c.name;
        for (size_t i = 1; i < n; ++i)
            EXPECT_LT(nodes[i - 1]->key, nodes[i]->key) << c.name << " at " << i;
        for (size_t i = 0; i < n; ++i) {
            const ID_TREE_NODE* node = tree.Find(c.keys[i]);
            ASSERT_NE(node, nullptr) << c.name << " key " << c.keys[i];
            EXPECT_EQ(node->key, c.keys[i]) << c.name;
            EXPECT_EQ(tree.FindValue(c.keys[i]), i + 100) << c.name << " key " << c.keys[i];
        }
        EXPECT_EQ(tree.pool.live, static_cast<int32_t>(n)) << c.name;
    }
}

// A run answers every find and insert as the tree without a run would, and
// leaves a tree that keeps the AA rules, whatever the order of the keys:
// inserts above every key only take their node, any other insert closes the
// run first. Compared with std::multimap, looked up while the run is open and
// after it closed.
TEST(IdTree, RunsAnswerAsPlainInserts)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> before; // linked before the run opens
        std::vector<uint32_t> during; // inserted while it is open
    } cases[] = {
        {"empty tree, ascending", {}, Keys(0, 1, 1000)},
        {"empty tree, ascending with gaps", {}, Keys(7, 3, 777)},
        {"empty tree, one key", {}, {0}},
        {"empty tree, 2^k - 2 keys", {}, Keys(1, 1, 254)},
        {"empty tree, 2^k - 1 keys", {}, Keys(1, 1, 255)},
        {"empty tree, 2^k keys", {}, Keys(1, 1, 256)},
        {"non-empty tree, keys above it", Keys(1, 2, 50), Keys(200, 1, 300)},
        {"a lower key closes the run", {}, {10, 11, 12, 5, 13, 14, 1}},
        {"a key met twice closes the run", {}, {10, 11, 12, 12, 13}},
        {"across the sign bit", {}, Keys(0x7FFFFF00u, 1, 512)},
    };
    for (const Case& c : cases) {
        ID_TREE tree;
        std::multimap<uint32_t, uintptr_t> expected;
        uintptr_t value = 1;
        for (uint32_t key : c.before) {
            tree.Insert(key, value);
            expected.emplace(key, value++);
        }
        ASSERT_TRUE(tree.OpenRun()) << c.name;
        for (uint32_t key : c.during) {
            ID_TREE_NODE* node = tree.Insert(key, value);
            ASSERT_NE(node, nullptr) << c.name;
            EXPECT_EQ(node->key, key) << c.name;
            expected.emplace(key, value++);
            // Found while the run is open, as every key inserted before it.
            for (const auto& [k, v] : expected) {
                if (expected.count(k) == 1) {
                    ASSERT_EQ(tree.FindValue(k), v) << c.name << " key " << k << " after inserting " << key;
                }
            }
            EXPECT_EQ(tree.Find(key + 1) != nullptr, expected.count(key + 1) > 0) << c.name << " key " << key + 1;
        }
        tree.CloseRun();
        EXPECT_EQ(tree.runStart, -1) << c.name;
        EXPECT_EQ(CheckAa(tree), "") << c.name;
        std::vector<const ID_TREE_NODE*> nodes = InOrder(tree);
        ASSERT_EQ(nodes.size(), expected.size()) << c.name;
        for (size_t i = 1; i < nodes.size(); ++i)
            EXPECT_LE(nodes[i - 1]->key, nodes[i]->key) << c.name << " at " << i;
        for (const auto& [k, v] : expected) {
            if (expected.count(k) == 1) {
                EXPECT_EQ(tree.FindValue(k), v) << c.name << " key " << k;
            }
        }
        // The serials still give the insertion order.
        for (int32_t s = 0; s < tree.pool.nextSerial; ++s)
            EXPECT_EQ(tree.pool.NodeAt(s)->value, static_cast<uintptr_t>(s + 1)) << c.name << " serial " << s;
        // A key inserted after the run closed is linked as ever.
        tree.Insert(0xFFFFFFF0u, 9);
        EXPECT_EQ(tree.FindValue(0xFFFFFFF0u), 9u) << c.name;
        EXPECT_EQ(CheckAa(tree), "") << c.name;
    }
}

// A run is refused while the pool's free list holds nodes: their serials
// would not follow the keys. Closing no run changes nothing.
TEST(IdTree, NoRunOverAFreeList)
{
    ID_TREE tree;
    tree.CloseRun();
    EXPECT_EQ(tree.Root(), nullptr);
    ID_TREE_NODE* spare = tree.AllocNode(nullptr);
    spare->left = 0;
    tree.pool.free = tree.pool.LinkOf(spare);
    tree.pool.live -= 1;
    EXPECT_FALSE(tree.OpenRun());
    EXPECT_EQ(tree.runStart, -1);
    tree.Insert(3, 30);
    EXPECT_EQ(tree.FindValue(3), 30u);
}

TEST(IdTree, UnsignedKeyOrder)
{
    ID_TREE tree;
    const uint32_t keys[] = {0x80000000u, 3, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000001u, 0};
    for (uint32_t key : keys)
        tree.Insert(key, key);
    std::vector<uint32_t> walked;
    for (const ID_TREE_NODE* node : InOrder(tree))
        walked.push_back(node->key);
    std::vector<uint32_t> expected = {0, 3, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
    EXPECT_EQ(walked, expected);
}

TEST(IdTree, AbsentKeysGiveNull)
{
    ID_TREE empty;
    EXPECT_EQ(empty.Find(0), nullptr);
    EXPECT_EQ(empty.FindValue(7), 0u);

    ID_TREE tree;
    for (uint32_t key = 10; key <= 100; key += 10)
        tree.Insert(key, key * 2);
    const uint32_t absent[] = {0, 5, 15, 95, 101, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t key : absent) {
        EXPECT_EQ(tree.Find(key), nullptr) << key;
        EXPECT_EQ(tree.FindValue(key), 0u) << key;
    }
}

// The insert count is what a kept miss relies on: every way a key can get a
// node moves it (plain inserts, a duplicate, a key held back in an open run),
// and a clear, which only takes keys away, never lowers it.
TEST(IdTree, EveryInsertMovesTheInsertCount)
{
    ID_TREE tree;
    EXPECT_EQ(tree.insertCount, 0u);
    struct {
        const char* name;
        uint32_t key;
        bool openRun; // opened before the insert
    } steps[] = {
        {"first key", 50, false},   {"a lower key", 10, false}, {"a duplicate", 50, false},
        {"in a run", 60, true},     {"in the run", 70, false},  {"closing the run", 5, false},
    };
    uint64_t expected = 0;
    for (const auto& step : steps) {
        if (step.openRun)
            ASSERT_TRUE(tree.OpenRun()) << step.name;
        const uint64_t before = tree.insertCount;
        ASSERT_NE(tree.Insert(step.key, 1), nullptr) << step.name;
        EXPECT_EQ(tree.insertCount, before + 1) << step.name;
        ++expected;
    }
    tree.Clear();
    EXPECT_EQ(tree.insertCount, expected) << "a clear keeps the count";
    tree.Insert(50, 2);
    EXPECT_EQ(tree.insertCount, expected + 1) << "and counts on after it";
}

// A key inserted several times gives one node per insertion; in key order the
// newer node comes just before the older one.
TEST(IdTree, DuplicateKeysNewerFirst)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> others; // inserted before the duplicates
        int copies;
    } cases[] = {
        {"alone", {}, 3},
        {"among smaller and greater keys", {1, 2, 3, 9, 10, 11, 12}, 4},
        {"in a large tree", Keys(0, 2, 300), 6},
    };
    const uint32_t dup = 7;
    for (const Case& c : cases) {
        ID_TREE tree;
        for (uint32_t key : c.others)
            tree.Insert(key, 0);
        std::vector<const ID_TREE_NODE*> made;
        for (int i = 0; i < c.copies; ++i)
            made.push_back(tree.Insert(dup, 1000 + i));
        EXPECT_EQ(CheckAa(tree), "") << c.name;
        std::vector<uintptr_t> seen;
        std::vector<const ID_TREE_NODE*> nodes = InOrder(tree);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(nodes[i - 1]->key, nodes[i]->key) << c.name;
            }
            if (nodes[i]->key == dup)
                seen.push_back(nodes[i]->value);
        }
        std::vector<uintptr_t> expected;
        for (int i = c.copies - 1; i >= 0; --i)
            expected.push_back(1000 + i);
        EXPECT_EQ(seen, expected) << c.name;
        const ID_TREE_NODE* found = tree.Find(dup);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->key, dup) << c.name;
    }
}

TEST(IdTree, RandomInsertsMatchMultimap)
{
    struct Case {
        const char* name;
        uint32_t seed;
        int inserts;
        uint32_t keyRange; // 0: the whole 32-bit range
    } cases[] = {
        {"many duplicates", 1, 3000, 200},
        {"full range", 2, 5000, 0},
        {"mostly unique", 3, 4000, 100000},
    };
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        ID_TREE tree;
        std::multimap<uint32_t, uintptr_t> reference;
        for (int i = 0; i < c.inserts; ++i) {
            uint32_t key = c.keyRange ? static_cast<uint32_t>(random() % c.keyRange) : static_cast<uint32_t>(random());
            tree.Insert(key, static_cast<uintptr_t>(i));
            reference.emplace(key, static_cast<uintptr_t>(i));
        }
        ASSERT_EQ(CheckAa(tree), "") << c.name;
        EXPECT_LE(Height(tree), 2 * std::log2(static_cast<double>(c.inserts)) + 1) << c.name;

        // The multimap keeps equal keys in insertion order; the tree walks them newest first.
        std::vector<std::pair<uint32_t, uintptr_t>> expected;
        for (auto it = reference.begin(); it != reference.end();) {
            auto range = reference.equal_range(it->first);
            std::vector<std::pair<uint32_t, uintptr_t>> same(range.first, range.second);
            expected.insert(expected.end(), same.rbegin(), same.rend());
            it = range.second;
        }
        std::vector<std::pair<uint32_t, uintptr_t>> walked;
        for (const ID_TREE_NODE* node : InOrder(tree))
            walked.emplace_back(node->key, node->value);
        EXPECT_EQ(walked, expected) << c.name;

        for (int i = 0; i < 500; ++i) {
            uint32_t key = c.keyRange ? static_cast<uint32_t>(random() % (c.keyRange + 50)) : static_cast<uint32_t>(random());
            auto range = reference.equal_range(key);
            const ID_TREE_NODE* node = tree.Find(key);
            if (range.first == range.second) {
                EXPECT_EQ(node, nullptr) << c.name << " key " << key;
                continue;
            }
            ASSERT_NE(node, nullptr) << c.name << " key " << key;
            bool known = false;
            for (auto it = range.first; it != range.second; ++it)
                known = known || it->second == node->value;
            EXPECT_TRUE(known) << c.name << " key " << key;
        }
    }
}

// The rebalancing step on hand-built shapes: {t, left, right, right's right}
// with their levels; null levels (0) mean no such node.
TEST(IdTree, SkewSplitShapes)
{
    struct Case {
        const char* name;
        int tLevel, leftLevel, rightLevel, rightRightLevel;
        char expectedTop;     // 't', 'l' or 'r'
        int expectedTopLevel; // after the step
    } cases[] = {
        {"nothing to do", 1, 0, 0, 0, 't', 1},
        {"lower left child stays", 2, 1, 1, 0, 't', 2},
        {"skew only", 1, 1, 0, 0, 'l', 1},
        {"skew then split", 1, 1, 1, 0, 't', 2},
        {"split only", 1, 0, 1, 1, 'r', 2},
        {"right chain of lower levels stays", 2, 1, 2, 1, 't', 2},
    };
    for (const Case& c : cases) {
        // Four nodes of one pool, linked by hand (no node is taken after).
        ID_TREE tree;
        ID_TREE_NODE* made[4];
        const uint32_t keys[4] = {20, 10, 30, 40};
        for (int i = 0; i < 4; ++i) {
            made[i] = tree.AllocNode(nullptr);
            *made[i] = ID_TREE_NODE{0, 0, keys[i], 0, 0};
        }
        ID_TREE_NODE& t = *made[0];
        ID_TREE_NODE& l = *made[1];
        ID_TREE_NODE& r = *made[2];
        ID_TREE_NODE& rr = *made[3];
        t.level = c.tLevel;
        if (c.leftLevel) {
            l.level = c.leftLevel;
            t.left = tree.pool.LinkOf(&l);
        }
        if (c.rightLevel) {
            r.level = c.rightLevel;
            t.right = tree.pool.LinkOf(&r);
        }
        if (c.rightRightLevel) {
            rr.level = c.rightRightLevel;
            r.right = tree.pool.LinkOf(&rr);
        }
        ID_TREE_NODE* top = tree.pool.Node(tree.SkewSplit(tree.pool.LinkOf(&t)));
        ID_TREE_NODE* expected = c.expectedTop == 't' ? &t : c.expectedTop == 'l' ? &l : &r;
        EXPECT_EQ(top, expected) << c.name;
        EXPECT_EQ(top->level, c.expectedTopLevel) << c.name;
        // The keys keep their order whatever the rotation.
        std::vector<const ID_TREE_NODE*> nodes;
        Walk(tree, top, nodes);
        for (size_t i = 1; i < nodes.size(); ++i)
            EXPECT_LT(nodes[i - 1]->key, nodes[i]->key) << c.name;
        size_t count = 1 + (c.leftLevel != 0) + (c.rightLevel != 0) + (c.rightRightLevel != 0);
        EXPECT_EQ(nodes.size(), count) << c.name;
    }
}

// The insert ends its rebalancing early, where nothing above can change: the
// tree must come out exactly as the full bottom-up rebalancing of every node
// on the path would leave it (duplicate keys are found by the shape).
TEST(IdTree, InsertLeavesTheShapeOfAFullRebalance)
{
    // Nodes of its own pool, linked and rebalanced up the whole path.
    struct REFERENCE {
        ID_TREE store;
        void Insert(uint32_t key)
        {
            std::vector<uint32_t> path;
            bool right = false;
            for (uint32_t link = store.root; link;) {
                const ID_TREE_NODE* node = store.pool.Node(link);
                path.push_back(link);
                right = node->key < key;
                link = right ? node->right : node->left;
            }
            ID_TREE_NODE* fresh = store.AllocNode(nullptr);
            *fresh = ID_TREE_NODE{0, 0, key, 1, 0};
            const uint32_t freshLink = store.pool.LinkOf(fresh);
            if (path.empty()) {
                store.root = freshLink;
                return;
            }
            ID_TREE_NODE* parent = store.pool.Node(path.back());
            (right ? parent->right : parent->left) = freshLink;
            for (size_t i = path.size() - 1; i >= 1; --i) {
                const uint32_t top = store.SkewSplit(path[i]);
                ID_TREE_NODE* above = store.pool.Node(path[i - 1]);
                (above->right == path[i] ? above->right : above->left) = top;
            }
            store.root = store.SkewSplit(store.root);
        }
    };
    // Same keys, same levels, same links.
    struct SAME {
        static bool Shape(const ID_TREE& ta, const ID_TREE_NODE* a, const ID_TREE& tb, const ID_TREE_NODE* b)
        {
            if (!a || !b)
                return !a && !b;
            return a->key == b->key && a->level == b->level && Shape(ta, ta.Left(a), tb, tb.Left(b)) &&
                   Shape(ta, ta.Right(a), tb, tb.Right(b));
        }
    };
    std::mt19937 random(7);
    struct {
        const char* name;
        std::vector<uint32_t> keys;
    } cases[] = {
        {"ascending", Keys(0, 1, 5000)},
        {"descending", Keys(5000, static_cast<uint32_t>(-1), 5000)},
        {"random with duplicates", {}},
        {"runs of equal keys", {}},
        // Rising keys go down the kept right spine; the others must leave
        // it found again wherever their rebalancing moved it.
        {"rising, a lower key now and then", {}},
        {"rising, the highest key again now and then", {}},
        {"rising in bursts between random keys", {}},
    };
    for (int i = 0; i < 5000; ++i) {
        cases[2].keys.push_back(random() % 2000);
        cases[3].keys.push_back(static_cast<uint32_t>(i / 7));
        cases[4].keys.push_back(i % 13 == 12 ? random() % (10 * static_cast<uint32_t>(i) + 1) : 10 * static_cast<uint32_t>(i));
        cases[5].keys.push_back(static_cast<uint32_t>(i % 5 == 4 ? i - 1 : i));
        cases[6].keys.push_back(i % 400 < 300 ? 100000 + static_cast<uint32_t>(i) : random() % 100000);
    }
    for (const auto& c : cases) {
        ID_TREE tree;
        REFERENCE reference;
        for (size_t k = 0; k < c.keys.size(); ++k) {
            tree.Insert(c.keys[k], k);
            reference.Insert(c.keys[k]);
            ASSERT_TRUE(SAME::Shape(tree, tree.Root(), reference.store, reference.store.Root())) << c.name << ", after " << k + 1 << " keys";
        }
    }

    // A run closed into a tree that holds keys, then inserts of every kind
    // after it, and the same after a clear.
    ID_TREE tree;
    for (int round = 0; round < 2; ++round) {
        REFERENCE reference;
        const char* name = round == 0 ? "run into a filled tree" : "run into a filled tree after a clear";
        const auto insertBoth = [&](uint32_t key) {
            tree.Insert(key, 1);
            reference.Insert(key);
        };
        for (int i = 0; i < 700; ++i)
            insertBoth(random() % 50000);
        ASSERT_TRUE(tree.OpenRun()) << name;
        for (uint32_t key = 60000; key < 61500; ++key)
            insertBoth(key);
        tree.CloseRun();
        ASSERT_TRUE(SAME::Shape(tree, tree.Root(), reference.store, reference.store.Root())) << name << ", closed";
        for (int i = 0; i < 2000; ++i) {
            insertBoth(i % 3 == 0 ? random() % 61500 : 61500 + static_cast<uint32_t>(i));
            ASSERT_TRUE(SAME::Shape(tree, tree.Root(), reference.store, reference.store.Root())) << name << ", after " << i + 1 << " more keys";
        }
        tree.Clear();
    }
}

// Serials index the array, from the heap's sizes to a large block and
// through its growth; a node's serial and content survive every move.
TEST(IdTreePool, SerialsFollowTheArrayThroughItsGrowth)
{
    // Past the first large block, so that the block grows too.
    const int32_t n = ID_TREE_POOL::kHeapNodes * ID_TREE_POOL::kLargeGrowth + 1;
    ID_TREE tree;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < n; ++i) {
        ID_TREE_NODE* made = tree.Insert(static_cast<uint32_t>(i) * 7919u, static_cast<uintptr_t>(i));
        ASSERT_EQ(made, tree.pool.NodeAt(i)) << "serial " << i;
        if (capacities.empty() || capacities.back() != tree.pool.capacity)
            capacities.push_back(tree.pool.capacity);
    }
    // Never node by node: doubled on the heap, a large block grown by
    // kLargeGrowth at once.
    ASSERT_GE(capacities.size(), 3u);
    for (size_t i = 1; i < capacities.size(); ++i) {
        const int32_t factor = capacities[i - 1] >= ID_TREE_POOL::kHeapNodes ? ID_TREE_POOL::kLargeGrowth : 2;
        EXPECT_EQ(capacities[i], factor * capacities[i - 1]) << "growth " << i;
    }
    EXPECT_GT(tree.pool.capacity, ID_TREE_POOL::kHeapNodes);
    EXPECT_EQ(tree.pool.live, n);
    EXPECT_EQ(tree.pool.nextSerial, n);
    EXPECT_EQ(CheckAa(tree), "");
    for (int32_t s = 0; s < n; ++s) {
        const ID_TREE_NODE* node = tree.pool.NodeAt(s);
        ASSERT_EQ(node, tree.pool.nodes + s) << "serial " << s;
        ASSERT_EQ(node->value, static_cast<uintptr_t>(s)) << "serial " << s;
        ASSERT_EQ(tree.Find(static_cast<uint32_t>(s) * 7919u), node) << "serial " << s;
    }

    struct Case {
        int32_t serial;
    } outside[] = {{n}, {n + 1}, {-1}, {INT32_MIN}};
    for (const Case& c : outside)
        EXPECT_EQ(tree.pool.NodeAt(c.serial), nullptr) << "serial " << c.serial;

    // The pool's own serials, as it hands them out.
    ID_TREE other;
    int32_t serial = -2;
    for (int32_t i = 0; i <= ID_TREE_POOL::kHeapNodes; ++i)
        ASSERT_NE(other.AllocNode(&serial), nullptr);
    EXPECT_EQ(serial, ID_TREE_POOL::kHeapNodes);
}

TEST(IdTreePool, ClearKeepsStorageForReuse)
{
    struct Case {
        const char* name;
        int32_t nodes;
    } cases[] = {
        {"on the heap", 1500},
        {"in a large block", 3 * ID_TREE_POOL::kHeapNodes},
    };
    for (const Case& c : cases) {
        ID_TREE tree;
        for (int32_t i = 0; i < c.nodes; ++i)
            tree.Insert(static_cast<uint32_t>(i), static_cast<uintptr_t>(i));
        const ID_TREE_NODE* storage = tree.pool.nodes;
        const int32_t capacity = tree.pool.capacity;

        tree.Clear();
        EXPECT_EQ(tree.Root(), nullptr) << c.name;
        EXPECT_EQ(tree.pool.live, 0) << c.name;
        EXPECT_EQ(tree.pool.nextSerial, 0) << c.name;
        EXPECT_EQ(tree.pool.capacity, capacity) << c.name;
        EXPECT_EQ(tree.pool.NodeAt(0), nullptr) << c.name;
        EXPECT_EQ(tree.Find(5), nullptr) << c.name;

        // Every node of the kept room comes without growing.
        int32_t serial = -2;
        EXPECT_EQ(tree.AllocNode(&serial), storage) << c.name;
        EXPECT_EQ(serial, 0) << c.name;
        for (int32_t i = 1; i < capacity; ++i)
            tree.AllocNode(&serial);
        EXPECT_EQ(serial, capacity - 1) << c.name;
        EXPECT_EQ(tree.pool.nodes, storage) << c.name;
        EXPECT_EQ(tree.pool.capacity, capacity) << c.name;

        // The tree works again from empty on the kept storage.
        tree.Clear();
        for (uint32_t i = 0; i < 100; ++i)
            tree.Insert(1000 - i, i);
        EXPECT_EQ(CheckAa(tree), "") << c.name;
        EXPECT_EQ(tree.FindValue(901), 99u) << c.name;
        EXPECT_EQ(tree.FindValue(1000), 0u) << c.name;
    }
}

// Nothing in the system frees a node alone, but the pool honours a free list:
// a node on it is handed out first (serial -1), and a clear marks its link.
TEST(IdTreePool, FreeListNodes)
{
    ID_TREE tree;
    tree.AllocNode(nullptr);
    tree.AllocNode(nullptr);
    tree.AllocNode(nullptr);
    ID_TREE_NODE* a = tree.pool.NodeAt(0);
    ID_TREE_NODE* b = tree.pool.NodeAt(1);
    ID_TREE_NODE* c = tree.pool.NodeAt(2);
    a->left = 0;
    b->left = tree.pool.LinkOf(a);
    tree.pool.free = tree.pool.LinkOf(b); // b, then a
    tree.pool.live -= 2;

    int32_t serial = 5;
    EXPECT_EQ(tree.AllocNode(&serial), b);
    EXPECT_EQ(serial, -1);
    EXPECT_EQ(tree.pool.free, tree.pool.LinkOf(a));
    EXPECT_EQ(tree.pool.live, 2);
    EXPECT_EQ(tree.pool.nextSerial, 3);

    c->left = tree.pool.LinkOf(a);
    tree.pool.free = tree.pool.LinkOf(c); // c, then a
    tree.pool.Clear();
    EXPECT_EQ(tree.pool.free, 0u);
    EXPECT_EQ(a->left, ID_TREE_POOL::kClearedLink);
    EXPECT_EQ(c->left, ID_TREE_POOL::kClearedLink);
    EXPECT_NE(b->left, ID_TREE_POOL::kClearedLink); // was handed out
}

// A pool that cannot grow hands out no node, and an insert then answers null
// and leaves the tree as it was.
TEST(IdTreePool, AFullPoolRefusesNodes)
{
    ID_TREE tree;
    tree.Insert(1, 10);
    ID_TREE_NODE* const storage = tree.pool.nodes;
    const int32_t capacity = tree.pool.capacity;
    // Stand-in counts for a pool of kMostNodes: no node past them is touched.
    tree.pool.capacity = ID_TREE_POOL::kMostNodes;
    tree.pool.nextSerial = ID_TREE_POOL::kMostNodes;
    int32_t serial = 7;
    EXPECT_EQ(tree.AllocNode(&serial), nullptr);
    EXPECT_EQ(serial, 7);
    EXPECT_EQ(tree.Insert(2, 20), nullptr);
    EXPECT_EQ(tree.pool.live, 1);
    EXPECT_EQ(tree.pool.nodes, storage);
    EXPECT_EQ(tree.FindValue(1), 10u);
    EXPECT_EQ(tree.Find(2), nullptr);
    tree.pool.capacity = capacity;
    tree.pool.nextSerial = 1;
}

// The destructor frees the array whichever storage it is in, also after a
// clear emptied it (the sanitiser build reports any block that stays).
TEST(IdTreePool, DestroysItsStorage)
{
    for (int32_t n : {10, 3000, 3 * ID_TREE_POOL::kHeapNodes}) {
        ID_TREE* tree = new ID_TREE;
        for (int32_t i = 0; i < n; ++i)
            tree->Insert(static_cast<uint32_t>(i), static_cast<uintptr_t>(i));
        tree->Clear();
        for (uint32_t i = 0; i < 10; ++i)
            tree->Insert(i, i);
        EXPECT_GE(tree->pool.capacity, n) << n;
        delete tree;
    }
}

TEST(IndexedMap, ValuesInInsertionOrder)
{
    struct Case {
        uint32_t key;
        uintptr_t value;
    } cases[] = {{50, 500}, {0xF0000000u, 1}, {3, 30}, {50, 501}, {7, 0}};
    INDEXED_MAP map;
    for (const Case& c : cases)
        map.Insert(c.key, c.value);
    ASSERT_EQ(map.values.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map.values[i], cases[i].value) << "position " << i;
    EXPECT_EQ(map.FindValue(3), 30u);
    EXPECT_EQ(map.FindValue(0xF0000000u), 1u);
    EXPECT_EQ(map.Find(4), nullptr);
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ(map.Find(7)->value, 0u);
    EXPECT_EQ(map.tree.pool.live, 5);
}

} // namespace
