// The R-tree of instance boxes and the index entries that keep it current.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CollisionSprites.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"

namespace {

using SNode = CCollisionTree::SNode;

// Every node but the root holds 2 ... 6 branches, levels fall by one towards
// the leaves, and each branch box covers its child. Answers the leaf entries.
int32_t CheckNode(const SNode* node, bool root) {
    if (!root) {
        EXPECT_GE(node->count, CCollisionTree::kMinFill);
    }
    EXPECT_LE(node->count, CCollisionTree::kMaxBranches);
    if (node->level == 0) return node->count;
    int32_t entries = 0;
    for (int i = 0; i < node->count; ++i) {
        const SNode* child = node->branches[i].child;
        EXPECT_EQ(child->level, node->level - 1);
        const STreeBox cover = CCollisionTree::Cover(child);
        const STreeBox& box = node->branches[i].box;
        EXPECT_TRUE(box.minX <= cover.minX && box.minY <= cover.minY && box.maxX >= cover.maxX && box.maxY >= cover.maxY);
        entries += CheckNode(child, false);
    }
    return entries;
}

int Collect(CInstance* instance, void* context) {
    static_cast<std::set<CInstance*>*>(context)->insert(instance);
    return 1;
}

class CollisionTreeTest : public testing::Test {
protected:
    void SetUp() override {
        g_UseCollisionTree = true;
        g_BoxRounding = true;
        CollisionTree_AllInstances = false;
    }
    CInstanceWorld world;
};

// Builds a tree of 600 random boxes, removes every other one, then checks 200 box searches against
// a plain loop over the surviving entries. Remove answers 0 when it took the entry out and 1 when
// it found nothing, which the checks below rely on.
TEST_F(CollisionTreeTest, SearchesMatchABruteForceScanThroughInsertsAndRemoves) {
    const int32_t object = world.AddObject("o");
    CCollisionTree tree;
    // A fixed seed keeps the boxes and queries the same on every run, so a failure repeats.
    std::mt19937 random(7);
    // Widths and heights run from 0 to 40, so points and zero-height or zero-width boxes also
    // occur.
    std::uniform_int_distribution<int> coordinate(0, 1000), size(0, 40);
    struct SEntry {
        CInstance* instance;
        STreeBox box;
    };
    std::vector<SEntry> entries;
    for (int i = 0; i < 600; ++i) {
        const int x = coordinate(random), y = coordinate(random);
        SEntry e{world.Loose(object), STreeBox{x, y, x + size(random), y + size(random)}};
        // A branch with no child, inserted at level 0, is an entry placed into a leaf.
        tree.Insert(CCollisionTree::SBranch{e.box, nullptr, e.instance}, 0);
        entries.push_back(e);
    }
    // With at most six branches a node, a tree of height 3 holds at most 6 * 6 * 6 = 216 entries,
    // so 600 entries need a height of at least 4.
    EXPECT_GE(tree.Height(), 4);
    EXPECT_EQ(CheckNode(tree.Root(), true), 600);
    // Remove every other entry, some under a box that no longer fits it.
    for (size_t i = 0; i < entries.size(); i += 2) {
        const STreeBox& b = entries[i].box;
        // Every fourth entry is removed under its own box. The others are removed under a box
        // moved 2000 to the right, past every entry (x never exceeds 1040), so that search finds
        // nothing and returns nonzero.
        const STreeBox steer = i % 4 == 0 ? b : STreeBox{b.minX + 2000, b.minY, b.maxX + 2000, b.maxY};
        if (tree.Remove(steer, entries[i].instance) != 0) {
            // The root's cover spans every entry, so removing under it reaches the entry wherever
            // it sits; it must succeed (0).
            EXPECT_EQ(tree.Remove(CCollisionTree::Cover(tree.Root()), entries[i].instance), 0);
        }
    }
    // Only the odd-indexed 300 entries remain, and the node rules must still hold after the
    // shrinking.
    EXPECT_EQ(CheckNode(tree.Root(), true), 300);
    EXPECT_EQ(tree.Remove(entries[0].box, entries[0].instance), 1) << "already gone";

    for (int q = 0; q < 200; ++q) {
        const int x = coordinate(random), y = coordinate(random);
        const STreeBox query{x, y, x + size(random) * 3, y + size(random) * 3};
        std::set<CInstance*> found, expected;
        int32_t count = 0;
        // Search adds each hit to count and hands each hit to Collect.
        tree.Search(tree.Root(), query, count, Collect, &found);
        // Only odd indices survived the removals above.
        for (size_t i = 1; i < entries.size(); i += 2) {
            const STreeBox& b = entries[i].box;
            // Closed intervals: boxes that only share an edge or a corner count as overlapping,
            // the same rule the tree applies.
            if (query.minX <= b.maxX && b.minX <= query.maxX && query.minY <= b.maxY && b.minY <= query.maxY) expected.insert(entries[i].instance);
        }
        EXPECT_EQ(found, expected);
        // Equal counts as well as equal sets show that no entry is reported twice.
        EXPECT_EQ(count, static_cast<int32_t>(expected.size()));
    }
    // Emptying the tree brings it back to one leaf.
    for (size_t i = 1; i < entries.size(); i += 2) EXPECT_EQ(tree.Remove(entries[i].box, entries[i].instance), 0);
    // Once the last entry leaves, the shrinking root collapses back to a single empty leaf, and
    // all other nodes are returned.
    EXPECT_EQ(tree.Root()->level, 0);
    EXPECT_EQ(tree.Root()->count, 0);
    EXPECT_EQ(tree.NodesInUse(), 1);
}

// Keeps hits in the order the search met them, unlike Collect's set, so two trees' traversal
// orders can be compared.
int Record(CInstance* instance, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
    return 1;
}

// Removing under the entry's own box descends only the branches holding it
// whole; the tree it leaves must be the one an overlap search leaves, since
// the queries answer their first hit in tree order.
TEST_F(CollisionTreeTest, ExactRemovalLeavesTheTreeAnOverlapRemovalLeaves) {
    const int32_t object = world.AddObject("o");
    CCollisionTree byOverlap, byBox;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(0, 400), size(0, 30);
    std::vector<std::pair<CInstance*, STreeBox>> entries;
    for (int i = 0; i < 500; ++i) {
        const int x = coordinate(random), y = coordinate(random);
        entries.push_back({world.Loose(object), STreeBox{x, y, x + size(random), y + size(random)}});
        byOverlap.Insert(CCollisionTree::SBranch{entries.back().second, nullptr, entries.back().first}, 0);
        byBox.Insert(CCollisionTree::SBranch{entries.back().second, nullptr, entries.back().first}, 0);
    }
    // A box far larger than any coordinate (0 to 430) lists every entry in the tree's own order.
    auto order = [](const CCollisionTree& tree) {
        std::vector<CInstance*> seen;
        int32_t count = 0;
        tree.Search(tree.Root(), STreeBox{-1000, -1000, 5000, 5000}, count, Record, &seen);
        return seen;
    };
    // Every third entry goes, a few under a box that is not the one entered
    // (the fallback searches everything), and half come back moved.
    for (size_t i = 0; i < entries.size(); i += 3) {
        STreeBox steer = entries[i].second;
        // For i a multiple of 15 the steering box is narrowed on the left, so it is no longer the
        // box the entry was given.
        if (i % 5 == 0) steer.minX += 7;
        if (byOverlap.Remove(steer, entries[i].first) != 0) {
            EXPECT_EQ(byOverlap.Remove(CCollisionTree::Cover(byOverlap.Root()), entries[i].first), 0);
        }
        // The third argument selects removal by the entry's own box. A failure is followed by the
        // same fallback as for the overlap tree.
        if (byBox.Remove(steer, entries[i].first, true) != 0) {
            EXPECT_EQ(byBox.Remove(CCollisionTree::Cover(byBox.Root()), entries[i].first), 0);
        }
        // Entries with i a multiple of 6 return, shifted by (3, 1) from the steering box, into
        // both trees.
        if (i % 2 == 0) {
            const STreeBox moved{steer.minX + 3, steer.minY + 1, steer.maxX + 3, steer.maxY + 1};
            entries[i].second = moved;
            byOverlap.Insert(CCollisionTree::SBranch{moved, nullptr, entries[i].first}, 0);
            byBox.Insert(CCollisionTree::SBranch{moved, nullptr, entries[i].first}, 0);
        }
        // Equal traversal orders after each step mean equal first hits for any query; ASSERT stops
        // at the first step that diverges.
        ASSERT_EQ(order(byOverlap), order(byBox)) << "after entry " << i;
    }
    EXPECT_EQ(CheckNode(byBox.Root(), true), CheckNode(byOverlap.Root(), true));
    EXPECT_EQ(byBox.NodesInUse(), byOverlap.NodesInUse());
    // No entry has a negative coordinate, so this box leads the exact search nowhere and the entry
    // is left in place, still removable by the cover below.
    EXPECT_EQ(byBox.Remove(STreeBox{-1, -1, -1, -1}, entries[0].first, true), 1) << "a box the entry does not have leads nowhere";
    EXPECT_EQ(byBox.Remove(CCollisionTree::Cover(byBox.Root()), entries[0].first), 0);
}

TEST_F(CollisionTreeTest, SeventhBranchSplitsTheRootAndTouchingMatches) {
    const int32_t object = world.AddObject("o");
    CCollisionTree tree;
    std::vector<CInstance*> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(world.Loose(object));
        // Insert answers true only when the root itself split; six entries still fit in one leaf.
        EXPECT_FALSE(tree.Insert(CCollisionTree::SBranch{STreeBox{i * 10, 0, i * 10 + 5, 5}, nullptr, items.back()}, 0));
    }
    EXPECT_EQ(tree.Height(), 1);
    items.push_back(world.Loose(object));
    // The seventh overflows the leaf, which splits into two leaves under a new root, raising the
    // height to 2.
    EXPECT_TRUE(tree.Insert(CCollisionTree::SBranch{STreeBox{60, 0, 65, 5}, nullptr, items.back()}, 0));
    EXPECT_EQ(tree.Height(), 2);
    EXPECT_EQ(CheckNode(tree.Root(), true), 7);

    int32_t count = 0;
    // The query touches the box at 10..15 only at its corner (15, 5) and the box at 20..25 only at
    // (20, 5), and both count.
    tree.Search(tree.Root(), STreeBox{15, 5, 20, 9}, count, nullptr, nullptr);
    EXPECT_EQ(count, 2) << "sharing an edge or a corner matches";
    // Stopping the search early.
    count = 0;
    // A callback answering 0 stops the walk. Search then answers 0, and count already includes the
    // hit that stopped it.
    EXPECT_EQ(tree.Search(tree.Root(), STreeBox{0, 0, 100, 100}, count, [](CInstance*, void*) { return 0; }, nullptr), 0);
    EXPECT_EQ(count, 1);
    // Segments: a horizontal one through y = 2 from x = 12 meets the boxes from 10 on.
    count = 0;
    // The boxes starting at x = 10, 20, 30, 40 and 50 are met: the box at 0..5 ends before x = 12,
    // and the count of 5 leaves the box at 60 beyond the segment's end.
    tree.SearchSegment(tree.Root(), CCollisionTree::SSegment{12, 2, 40, 0}, count, nullptr, nullptr);
    EXPECT_EQ(count, 5);
    count = 0;
    // y = 7 lies above every box, whose tops are at 5, so nothing is met.
    tree.SearchSegment(tree.Root(), CCollisionTree::SSegment{0, 7, 100, 0}, count, nullptr, nullptr);
    EXPECT_EQ(count, 0);
}

// Works on the global index reached through CollisionTree_Get, rather than on a tree of its own.
class CollisionIndex : public CollisionTreeTest {
protected:
    CCollisionSprites sprites;
    // An object with a collision event (with itself), so its instances are kept.
    int32_t Colliding() {
        const int32_t object = CollisionObject(kSprBox);
        Object_Get(object)->flags |= OBJECT_COLLISION_EVENT;
        return object;
    }
    // AddInstance is called on every placed instance, but it enters only eligible ones, as the
    // next test checks.
    CInstance* Place(int32_t object, float x, float y) {
        CInstance* i = world.Create(object, x, y);
        CollisionTree_AddInstance(i);
        return i;
    }
    // A zero-size box at a point counts every entry whose box contains that point, edges included.
    // The coordinates are truncated by the int32_t casts.
    static int32_t CountAt(float x, float y) {
        int32_t count = 0;
        CCollisionTree* tree = CollisionTree_Get();
        const STreeBox box{int32_t(x), int32_t(y), int32_t(x), int32_t(y)};
        tree->Search(tree->Root(), box, count, nullptr, nullptr);
        return count;
    }
};

TEST_F(CollisionIndex, EligibleInstancesFollowTheirBoxes) {
    const int32_t colliding = Colliding();
    const int32_t plain = CollisionObject(kSprBox);
    CInstance* a = Place(colliding, 100, 100);
    CInstance* quiet = Place(plain, 300, 300);
    EXPECT_TRUE(a->flags & INSTANCE_IN_TREE);
    EXPECT_FALSE(quiet->flags & INSTANCE_IN_TREE) << "neither colliding, queried nor solid";
    EXPECT_TRUE(CollisionTree_IsInEventList(a));

    // Moving an instance alone leaves its entry where it was.
    a->SetPosition(400, 100);
    EXPECT_EQ(CountAt(100, 100), 1) << "the entry moves only when the moved list is refreshed";
    // Refreshing re-enters each moved instance under its current box and clears its moved mark.
    CollisionTree_RefreshMoved();
    EXPECT_EQ(CountAt(100, 100), 0);
    EXPECT_EQ(CountAt(400, 100), 1);
    EXPECT_FALSE(CollisionTree_IsMoved(a));

    quiet->flags |= INSTANCE_SOLID;
    // Setting the flag directly changes nothing until the instance is marked moved; the refresh
    // then enters it because it is now solid.
    quiet->MarkMoved();
    CollisionTree_RefreshMoved();
    EXPECT_EQ(CountAt(300, 300), 1) << "solid instances are kept";

    // A box changed behind the index's back is still found and removed.
    a->bbox = SBoundingBox{0, 0, 1, 1};
    // The entry is still found and taken out although the instance's current box no longer matches
    // the one it was entered under.
    CollisionTree_RemoveInstance(a);
    EXPECT_EQ(CountAt(400, 100), 0);
    EXPECT_FALSE(a->flags & INSTANCE_IN_TREE);
}

TEST_F(CollisionIndex, AFlagCopiedOverTheEntryLeavesNothingBehindWhenFreed) {
    const int32_t colliding = Colliding();
    // Owned by the test (the world would free it again).
    CInstance* kept = new CInstance(100, 100, ++Instance_IdCounter, colliding, true);
    CollisionTree_AddInstance(kept);
    CInstance* source = world.Loose(CollisionObject(kSprBox));
    // Copying takes the source's whole flag word, in-tree bit (clear) included.
    kept->CopyFrom(source, false);
    EXPECT_FALSE(kept->flags & INSTANCE_IN_TREE);
    delete kept;
    EXPECT_EQ(CountAt(100, 100), 0) << "a freed instance must not stay in the tree";
    int32_t count = 0;
    // A search over a wide box shows that no entry is left anywhere, not only at the old spot.
    CollisionTree_Get()->Search(CollisionTree_Get()->Root(), STreeBox{-10000, -10000, 10000, 10000}, count, nullptr, nullptr);
    EXPECT_EQ(count, 0);
}

// Every instance the tree holds is linked to the leaf with its entry, and
// that leaf hangs from the root.
void ExpectLeafLinks(const std::vector<CInstance*>& live) {
    const SNode* root = CollisionTree_Get()->Root();
    for (CInstance* i : live) {
        ASSERT_TRUE(CollisionTree_Holds(i));
        const SNode* leaf = i->collisionTreeLeaf;
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(leaf->level, 0);
        bool found = false;
        // Scans the leaf's branches for the entry that holds this instance.
        for (int b = 0; b < leaf->count; ++b) found |= leaf->branches[b].instance == i;
        ASSERT_TRUE(found) << "instance " << i->id << " is not in its leaf";
        const SNode* top = leaf;
        // Climbs the parent links; each node must appear among its parent's branches, and the
        // climb must end at the current root, not at a node cut off from the tree.
        while (top->parent) {
            bool listed = false;
            for (int b = 0; b < top->parent->count; ++b) listed |= top->parent->branches[b].child == top;
            ASSERT_TRUE(listed) << "a node is not among its parent's branches";
            top = top->parent;
        }
        ASSERT_EQ(top, root);
    }
}

// Instances come, move (a little, or far) and are freed in a random order;
// after every change the index's tree must be the very tree that a tree
// given the same entries and removals by search holds (the queries answer
// their first hit in tree order), and every leaf link must be right.
TEST_F(CollisionIndex, LeafLinksFollowEntriesThroughMovesSplitsAndFrees) {
    const int32_t colliding = Colliding();
    // A standalone tree given the same inserts and exact-box removals. The global index must stay
    // equal to it node for node.
    CCollisionTree shadow;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> place(0.0f, 400.0f), nudge(-3.0f, 3.0f);
    std::vector<CInstance*> live;
    auto order = [](const CCollisionTree& tree) {
        std::vector<CInstance*> seen;
        int32_t count = 0;
        tree.Search(tree.Root(), STreeBox{-10000, -10000, 10000, 10000}, count, Record, &seen);
        return seen;
    };
    // Exact removal, with a fallback under the root's cover that must succeed whenever the exact
    // search misses.
    auto shadowRemove = [&](CInstance* i, const STreeBox& box) {
        if (shadow.Remove(box, i, true) != 0) {
            EXPECT_EQ(shadow.Remove(CCollisionTree::Cover(shadow.Root()), i), 0);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Half the changes add instances until there are 300, then one in ten.
        const int roll = int(random() % 10);
        // Codes: 0 adds, 1 frees, 2 jumps to a random place, 3 nudges by up to 3. With 300 or more
        // live instances, roll 0 adds, 5 frees, 7 and 9 jump (as do 1 and 3), and 2, 4, 6 and 8
        // nudge.
        const int what = roll < (live.size() < 300 ? 5 : 1) ? 0 : roll == 5 ? 1 : roll % 2 ? 2 : 3;
        // An empty list always adds, which also keeps the modulo by live.size() below away from
        // zero.
        if (what == 0 || live.empty()) {
            // Owned by the test, freed by it below.
            CInstance* i = new CInstance(place(random), place(random), ++Instance_IdCounter, colliding, true);
            CollisionTree_AddInstance(i);
            // The shadow receives the box in the form CollisionTree_Normalise gives it, the same
            // form the index is checked against.
            shadow.Insert(CCollisionTree::SBranch{CollisionTree_Normalise(i->bbox), nullptr, i}, 0);
            live.push_back(i);
        } else if (what == 1) {
            const size_t at = random() % live.size();
            CInstance* i = live[at];
            // The box is read before the instance is freed, since the shadow removal below needs
            // it afterwards.
            const STreeBox box = CollisionTree_Normalise(i->bbox);
            // Freeing the instance takes it out of the index; the shadow then follows with the
            // same removal.
            delete i;
            live.erase(live.begin() + std::ptrdiff_t(at));
            shadowRemove(i, box);
        } else {
            CInstance* i = live[random() % live.size()];
            const STreeBox from = CollisionTree_Normalise(i->bbox);
            if (what == 2) i->SetPosition(place(random), place(random));
            else i->SetPosition(i->x + nudge(random), i->y + nudge(random));
            CollisionTree_RefreshMoved();
            const STreeBox to = CollisionTree_Normalise(i->bbox);
            // The shadow changes only when the normalised box changed. A nudge that keeps the same
            // box must therefore leave the index's tree unchanged too.
            if (!(from.minX == to.minX && from.minY == to.minY && from.maxX == to.maxX && from.maxY == to.maxY)) {
                shadowRemove(i, from);
                shadow.Insert(CCollisionTree::SBranch{to, nullptr, i}, 0);
            }
        }
        // Same traversal order and the same node count after every step.
        ASSERT_EQ(order(*CollisionTree_Get()), order(shadow)) << "after step " << step;
        ASSERT_EQ(CollisionTree_Get()->NodesInUse(), shadow.NodesInUse()) << "after step " << step;
        ExpectLeafLinks(live);
        // An ASSERT inside the helper returns only from the helper, so the loop checks for a fatal
        // failure itself and stops.
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(CollisionTree_Get()->Height(), 4);
    EXPECT_EQ(CheckNode(CollisionTree_Get()->Root(), true), int32_t(live.size()));
    // Freeing the remaining instances must empty the index's root.
    for (CInstance* i : live) delete i;
    EXPECT_EQ(CollisionTree_Get()->Root()->count, 0);
}

// The two trees alike node for node: levels, counts, boxes, children and
// entries in the same places; each branch box is its child's exact cover.
void ExpectSameNodes(const SNode* a, const SNode* b, int32_t& seen) {
    ASSERT_EQ(a->level, b->level);
    ASSERT_EQ(a->count, b->count);
    for (int i = 0; i < a->count; ++i) {
        const STreeBox &boxA = a->branches[i].box, &boxB = b->branches[i].box;
        ASSERT_TRUE(boxA.minX == boxB.minX && boxA.minY == boxB.minY && boxA.maxX == boxB.maxX && boxA.maxY == boxB.maxY)
            << "branch " << i << " at level " << a->level;
        if (a->level == 0) {
            ASSERT_EQ(a->branches[i].instance, b->branches[i].instance);
            ++seen;
            continue;
        }
        // Stricter than CheckNode: a branch box must equal its child's cover exactly, not merely
        // contain it.
        const STreeBox cover = CCollisionTree::Cover(a->branches[i].child);
        ASSERT_TRUE(cover.minX == boxA.minX && cover.minY == boxA.minY && cover.maxX == boxA.maxX && cover.maxY == boxA.maxY)
            << "a branch box wider than its child at level " << a->level;
        ExpectSameNodes(a->branches[i].child, b->branches[i].child, seen);
        // Stops the recursion at the first fatal difference, so one mismatch does not flood the
        // output.
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Removal from the entry's leaf stops climbing where a cover stays as it was;
// the tree must be the one a searching removal leaves, box for box. Entries
// pile up at a few spots (equal boxes, as instances made at one place) and
// move by a pixel or far, so covers both keep and change.
TEST_F(CollisionTreeTest, RemovalFromALeafLeavesTheTreeTheSearchingRemovalLeaves) {
    const int32_t object = world.AddObject("o");
    // Only the tree built with true is used through the instances' leaf links here; the other
    // removes by search.
    CCollisionTree linked(true), searched;
    std::mt19937 random(31);
    std::vector<std::pair<CInstance*, STreeBox>> live;
    // Twelve spots on a 4 by 3 grid, 40 apart; boxes are 8 to 10 wide and 8 high, so many of them
    // are equal.
    auto spot = [&random]() {
        const int32_t x = int32_t(random() % 4) * 40, y = int32_t(random() % 3) * 40;
        const int32_t grow = int32_t(random() % 3);
        return STreeBox{x, y, x + 8 + grow, y + 8};
    };
    for (int step = 0; step < 2500; ++step) {
        const uint32_t roll = random() % 10;
        // Always inserts until 40 entries live, then on 3 rolls in 10.
        if (live.size() < 40 || roll < 3) {
            const STreeBox box = spot();
            live.push_back({world.Loose(object), box});
            linked.Insert(CCollisionTree::SBranch{box, nullptr, live.back().first}, 0);
            searched.Insert(CCollisionTree::SBranch{box, nullptr, live.back().first}, 0);
        } else {
            const size_t at = random() % live.size();
            // References into the live entry, so a move below updates its stored box in place.
            auto& [instance, box] = live[at];
            // RemoveFromLeaf answers 0 when the leaf held the instance and it was taken out.
            ASSERT_EQ(linked.RemoveFromLeaf(instance->collisionTreeLeaf, instance), 0) << "step " << step;
            ASSERT_EQ(searched.Remove(box, instance, true), 0) << "step " << step;
            // Rolls 3 to 5 free the entry; 6 and 7 move it one pixel right; 8 and 9 move it to a
            // fresh spot.
            if (roll < 6) {
                live.erase(live.begin() + std::ptrdiff_t(at));
            } else {
                // Moved: by a pixel, or to another spot.
                box = roll < 8 ? STreeBox{box.minX + 1, box.minY, box.maxX + 1, box.maxY} : spot();
                linked.Insert(CCollisionTree::SBranch{box, nullptr, instance}, 0);
                searched.Insert(CCollisionTree::SBranch{box, nullptr, instance}, 0);
            }
        }
        int32_t seen = 0;
        ExpectSameNodes(linked.Root(), searched.Root(), seen);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after step " << step;
            return;
        }
        // The node walk counts leaf entries, which must equal the live list.
        ASSERT_EQ(seen, int32_t(live.size()));
        ASSERT_EQ(linked.NodesInUse(), searched.NodesInUse());
    }
    EXPECT_GE(linked.Height(), 3);
}

// A link into a node that is no leaf of the tree, or a leaf without the
// instance, removes nothing.
TEST_F(CollisionTreeTest, RemovalFromALeafRefusesANodeThatDoesNotHoldTheEntry) {
    const int32_t object = world.AddObject("o");
    CCollisionTree tree(true), other(true);
    std::vector<CInstance*> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(world.Loose(object));
        tree.Insert(CCollisionTree::SBranch{STreeBox{i * 10, 0, i * 10 + 5, 5}, nullptr, items.back()}, 0);
    }
    CInstance* stranger = world.Loose(object);
    other.Insert(CCollisionTree::SBranch{STreeBox{0, 0, 5, 5}, nullptr, stranger}, 0);
    // The stranger's link points into the other tree, so this tree must refuse it.
    EXPECT_EQ(tree.RemoveFromLeaf(stranger->collisionTreeLeaf, stranger), 1) << "a leaf of another tree";
    // A real leaf of this tree, but one that does not hold the stranger.
    EXPECT_EQ(tree.RemoveFromLeaf(items[3]->collisionTreeLeaf, stranger), 1) << "a leaf without the instance";
    // Forty entries need more than one level, so the root is not a leaf.
    EXPECT_EQ(tree.RemoveFromLeaf(tree.Root(), items[3]), 1) << "no leaf";
    EXPECT_EQ(tree.RemoveFromLeaf(nullptr, items[3]), 1);
    EXPECT_EQ(CheckNode(tree.Root(), true), 40);
    EXPECT_EQ(tree.RemoveFromLeaf(items[3]->collisionTreeLeaf, items[3]), 0);
    EXPECT_EQ(CheckNode(tree.Root(), true), 39);
    // The removal above took the entry out, so a search under the whole cover finds nothing and
    // answers 1.
    EXPECT_EQ(tree.Remove(CCollisionTree::Cover(tree.Root()), items[3]), 1) << "already gone";
}

// The insert written plainly from its rule: recursive, one branch and one
// sum at a time, nodes from a pool that reuses the last node returned. The
// tree under test must build the very same tree from the same steps.
class CPlainTree {
public:
    struct SBranch {
        STreeBox box;
        // -1 in entries at level 0, as the test inserts them.
        int32_t child;  // node index, internal nodes
        CInstance* instance;
    };
    struct SNode {
        int32_t level = 0;
        std::vector<SBranch> branches;
    };

    // The tree starts as one empty leaf, node 0.
    CPlainTree() { m_root = NewNode(0); }
    int32_t Root() const { return m_root; }
    const SNode& Node(int32_t n) const { return m_nodes[size_t(n)]; }
    // Nodes ever allocated minus those waiting in the free pool.
    int32_t NodesInUse() const { return int32_t(m_nodes.size() - m_free.size()); }

    // When the root splits, a new root one level higher takes the old root and its new sibling,
    // each under its exact cover.
    void Insert(const SBranch& branch, int32_t level) {
        int32_t split = -1;
        if (!InsertRec(m_root, branch, level, &split)) return;
        const int32_t root = NewNode(Node(m_root).level + 1);
        m_nodes[size_t(root)].branches = {SBranch{Cover(m_root), m_root, nullptr}, SBranch{Cover(split), split, nullptr}};
        m_root = root;
    }

    // Into every branch overlapping the box; the entry is found by its
    // instance alone. False when it is not there.
    bool Remove(const STreeBox& box, const CInstance* instance) {
        // Nodes are pushed as the recursion unwinds, deepest first, so taking from the back
        // reinserts the orphan nearest the root first.
        std::vector<int32_t> detached;
        if (!RemoveRec(m_root, box, instance, detached)) return false;
        while (!detached.empty()) {
            const int32_t n = detached.back();
            detached.pop_back();
            // Each branch goes back in at the level of the node that held it, so subtrees keep
            // their height.
            for (const SBranch& b : Node(n).branches) Insert(b, Node(n).level);
            // The orphan joins the pool only after its branches are back in, so splits during the
            // reinsertion cannot be handed this node.
            m_nodes[size_t(n)].branches.clear();
            m_free.push_back(n);
        }
        // An internal root left with one branch gives way to its child, and the old root returns
        // to the pool.
        if (Node(m_root).branches.size() == 1 && Node(m_root).level >= 1) {
            const int32_t old = m_root;
            m_root = Node(old).branches[0].child;
            m_nodes[size_t(old)].branches.clear();
            m_free.push_back(old);
        }
        return true;
    }

    // Reads branches[0], so the node must hold at least one branch.
    STreeBox Cover(int32_t n) const {
        const std::vector<SBranch>& branches = Node(n).branches;
        STreeBox c = branches[0].box;
        for (const SBranch& b : branches) c = Union(c, b.box);
        return c;
    }

private:
    // Points and flat boxes have zero area.
    static float Area(const STreeBox& b) { return float(b.maxX - b.minX) * float(b.maxY - b.minY); }
    static STreeBox Union(const STreeBox& a, const STreeBox& b) {
        return STreeBox{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
    }

    // The pool is last in, first out: the most recently returned node is the next one handed out.
    int32_t NewNode(int32_t level) {
        int32_t n;
        if (!m_free.empty()) {
            n = m_free.back();
            m_free.pop_back();
        } else {
            n = int32_t(m_nodes.size());
            m_nodes.emplace_back();
        }
        m_nodes[size_t(n)] = SNode{level, {}};
        return n;
    }

    // Answers true when node n split, with the new sibling's index written to *split.
    bool InsertRec(int32_t n, const SBranch& branch, int32_t level, int32_t* split) {
        if (Node(n).level > level) {
            // Least growth, then least area, then the first.
            size_t chosen = 0;
            float bestGrowth = 0, bestArea = 0;
            for (size_t i = 0; i < Node(n).branches.size(); ++i) {
                const STreeBox& b = Node(n).branches[i].box;
                const float area = Area(b), growth = Area(Union(b, branch.box)) - area;
                if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                    chosen = i;
                    bestGrowth = growth;
                    bestArea = area;
                }
            }
            const int32_t child = Node(n).branches[chosen].child;
            int32_t below = -1;
            // Without a split below, the chosen box only widens by the new box's union, which is
            // enough since nothing left that child.
            if (!InsertRec(child, branch, level, &below)) {
                STreeBox& box = m_nodes[size_t(n)].branches[chosen].box;
                box = Union(box, branch.box);
                return false;
            }
            // After a split below, the chosen child has lost branches, so its box is recomputed
            // exactly before the sibling is added here, which may split this node in turn.
            m_nodes[size_t(n)].branches[chosen].box = Cover(child);
            return AddBranch(n, SBranch{Cover(below), below, nullptr}, split);
        }
        if (Node(n).level == level) return AddBranch(n, branch, split);
        // A node below the target level takes nothing.
        return false;
    }

    bool AddBranch(int32_t n, const SBranch& branch, int32_t* split) {
        if (Node(n).branches.size() < size_t(CCollisionTree::kMaxBranches)) {
            m_nodes[size_t(n)].branches.push_back(branch);
            return false;
        }
        // Quadratic split: the pair wasting most seeds the groups, then the
        // branch with the strongest preference goes first, until one group
        // holds all but the minimum.
        std::vector<SBranch> all = Node(n).branches;
        all.push_back(branch);
        // With 7 branches and a minimum fill of 2, most is 5, so neither group can exceed 5 and
        // each keeps at least 2.
        const int total = int(all.size()), most = total - CCollisionTree::kMinFill;
        STreeBox cover = all[0].box;
        for (const SBranch& b : all) cover = Union(cover, b.box);
        int seedA = 0, seedB = 1;
        // A pair's waste is at least minus the smaller pair area, never below minus the cover's
        // area, so the first pair always beats this start. The strict comparison keeps the first
        // pair among equals.
        float worst = -1.0f - Area(cover);
        for (int i = 0; i < total - 1; ++i)
            for (int j = i + 1; j < total; ++j) {
                const float waste = Area(Union(all[size_t(i)].box, all[size_t(j)].box)) - Area(all[size_t(i)].box) - Area(all[size_t(j)].box);
                if (waste > worst) {
                    worst = waste;
                    seedA = i;
                    seedB = j;
                }
            }
        std::vector<int> group(size_t(total), -1);
        STreeBox groupBox[2] = {all[size_t(seedA)].box, all[size_t(seedB)].box};
        int groupCount[2] = {1, 1};
        group[size_t(seedA)] = 0;
        group[size_t(seedB)] = 1;
        int assigned = 2;
        auto assign = [&](int i, int g) {
            group[size_t(i)] = g;
            ++groupCount[g];
            ++assigned;
            groupBox[g] = Union(groupBox[g], all[size_t(i)].box);
        };
        // Stops when every branch is placed or one group has reached the most it may hold.
        while (assigned < total && groupCount[0] < most && groupCount[1] < most) {
            int best = -1, bestGroup = 0;
            float bestDiff = 0;
            for (int i = 0; i < total; ++i) {
                if (group[size_t(i)] >= 0) continue;
                const STreeBox& b = all[size_t(i)].box;
                const float g0 = Area(Union(groupBox[0], b)) - Area(groupBox[0]);
                const float g1 = Area(Union(groupBox[1], b)) - Area(groupBox[1]);
                // A positive d means group 1 would grow more, so group 0 is preferred; d of 0 also
                // goes to group 0.
                const float d = g1 - g0;
                const int preferred = d >= 0 ? 0 : 1;
                const float diff = d >= 0 ? d : -d;
                // The largest preference goes first. A tie goes to the candidate whose preferred
                // group is smaller, and otherwise the earliest branch wins.
                if (best < 0 || diff > bestDiff || (diff == bestDiff && groupCount[preferred] < groupCount[bestGroup])) {
                    best = i;
                    bestDiff = diff;
                    bestGroup = preferred;
                }
            }
            assign(best, bestGroup);
        }
        for (int i = 0; i < total; ++i)
            if (group[size_t(i)] < 0) assign(i, groupCount[0] >= most ? 1 : 0);
        const int32_t other = NewNode(Node(n).level);
        m_nodes[size_t(n)].branches.clear();
        // Node n keeps group 0 and the new sibling takes group 1, each in the order of all: the
        // old branches, then the new one.
        for (int i = 0; i < total; ++i) m_nodes[size_t(group[size_t(i)] == 0 ? n : other)].branches.push_back(all[size_t(i)]);
        *split = other;
        return true;
    }

    // Answers true when the entry was found and removed below node n; underfull children are
    // appended to detached.
    bool RemoveRec(int32_t n, const STreeBox& box, const CInstance* instance, std::vector<int32_t>& detached) {
        std::vector<SBranch>& branches = m_nodes[size_t(n)].branches;
        if (Node(n).level == 0) {
            for (SBranch& b : branches)
                if (b.instance == instance) {
                    // The last branch fills the hole, which changes the leaf's order; the tree
                    // under test must reorder the same way.
                    b = branches.back();
                    branches.pop_back();
                    return true;
                }
            return false;
        }
        for (size_t i = 0; i < branches.size(); ++i) {
            const STreeBox& b = branches[i].box;
            if (!(box.minX <= b.maxX && b.minX <= box.maxX && box.minY <= b.maxY && b.minY <= box.maxY)) continue;
            const int32_t child = branches[i].child;
            if (!RemoveRec(child, box, instance, detached)) continue;
            // A child still at the minimum fill or above keeps its branch, tightened to its exact
            // cover; otherwise the branch is dropped and the child queued for reinsertion.
            if (Node(child).branches.size() >= size_t(CCollisionTree::kMinFill)) {
                branches[i].box = Cover(child);
            } else {
                branches[i] = branches.back();
                branches.pop_back();
                detached.push_back(child);
            }
            // Stops at the first child that held the entry.
            return true;
        }
        return false;
    }

    std::vector<SNode> m_nodes;
    std::vector<int32_t> m_free;
    int32_t m_root;
};

// Node for node against the plain tree: levels, counts, boxes, instances and
// children alike, every node where the plain pool's node of that place has
// always been (the same node taken, kept, returned and taken again), and
// every child and entry told of the node that holds it. Answers the first
// difference, or nothing; plain comparisons, as it runs after every step.
struct SPlainMatch {
    // Each plain node index is tied to the tree node first seen in its place, and plainOf ties it
    // back, so the match must be one to one and hold across every step of a run.
    std::vector<const SNode*> nodeOf;  // by plain node
    std::unordered_map<const SNode*, int32_t> plainOf;

    // Answers an empty string when the subtrees match. entries counts the leaf entries passed.
    std::string Differs(const CPlainTree& plain, int32_t n, const SNode* node, const SNode* parent, int32_t& entries) {
        const CPlainTree::SNode& p = plain.Node(n);
        auto at = [&]() { return " (plain node " + std::to_string(n) + ", level " + std::to_string(p.level) + ")"; };
        if (nodeOf.size() <= size_t(n)) nodeOf.resize(size_t(n) + 1, nullptr);
        if (!nodeOf[size_t(n)]) {
            // A node already tied to another plain index means the two trees reuse their nodes
            // differently.
            const auto known = plainOf.emplace(node, n).first;
            if (known->second != n) return "this node was plain node " + std::to_string(known->second) + at();
            nodeOf[size_t(n)] = node;
        }
        if (nodeOf[size_t(n)] != node) return "the plain node is another node here" + at();
        if (node->level != p.level) return "level " + std::to_string(node->level) + at();
        if (node->count != int32_t(p.branches.size())) return "count " + std::to_string(node->count) + at();
        // Each node's parent link must name the node it hangs from; the root's must be null.
        if (node->parent != parent) return "parent" + at();
        for (int i = 0; i < node->count; ++i) {
            const STreeBox &box = node->branches[i].box, &want = p.branches[size_t(i)].box;
            auto branch = [i]() { return "branch " + std::to_string(i); };
            if (box.minX != want.minX || box.minY != want.minY || box.maxX != want.maxX || box.maxY != want.maxY) return branch() + " box" + at();
            if (node->level == 0) {
                CInstance* instance = node->branches[i].instance;
                if (instance != p.branches[size_t(i)].instance) return branch() + " instance" + at();
                // Each entry's instance must link back to the leaf that holds it.
                if (instance->collisionTreeLeaf != node) return branch() + " leaf link" + at();
                ++entries;
                continue;
            }
            std::string below = Differs(plain, p.branches[size_t(i)].child, node->branches[i].child, node, entries);
            if (!below.empty()) return below;
        }
        return {};
    }
};

// Insert sequences of boxes at one spot, in clusters, anywhere (large,
// small, flat, huge and far out), with entries leaving now and then (from their
// leaf, or by a search under their box) and some coming back elsewhere.
TEST_F(CollisionTreeTest, InsertsBuildTheTreeThePlainRuleBuilds) {
    const int32_t object = world.AddObject("o");
    enum EBoxes { kOneSpot, kClusters, kAnywhere, kMixed };
    struct SCase {
        const char* name;
        EBoxes boxes;
        uint32_t removePercent;
        int32_t steps;
    };
    const SCase cases[] = {
        {"one spot", kOneSpot, 0, 1500},         {"one spot, removals", kOneSpot, 30, 2500},
        {"clusters", kClusters, 0, 1500},        {"clusters, removals", kClusters, 40, 3000},
        {"anywhere", kAnywhere, 0, 1500},        {"anywhere, removals", kAnywhere, 45, 3000},
        {"mixed, removals", kMixed, 35, 3000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own seed, derived from its step count and removal share.
        std::mt19937 random(uint32_t(c.steps) * 7u + c.removePercent);
        auto boxOf = [&random](EBoxes kind) {
            if (kind == kMixed) kind = EBoxes(random() % 3);
            switch (kind) {
                case kOneSpot:
                    return STreeBox{10, 20, 26, 36};
                case kClusters: {
                    const int32_t x = int32_t(random() % 5) * 300 - 400, y = int32_t(random() % 4) * 200;
                    const int32_t jx = int32_t(random() % 9), jy = int32_t(random() % 5);
                    return STreeBox{x + jx, y + jy, x + jx + 16 + int32_t(random() % 3), y + jy + 16};
                }
                default: {
                    const uint32_t roll = random() % 20;
                    const int32_t x = int32_t(random() % 4000) - 2000, y = int32_t(random() % 3000) - 1000;
                    if (roll == 0) return STreeBox{x, y, x, y};                           // a point
                    if (roll == 1) return STreeBox{x, y, x + int32_t(random() % 500), y};  // flat
                    if (roll == 2) return STreeBox{-1000000, -800000, 900000, 1200000};   // huge
                    // Even at the far edge, 1999 * 9000 + 30000000 stays well inside int32_t.
                    if (roll == 3) return STreeBox{x * 9000, y, x * 9000 + 30000000, y + 5};  // far out
                    return STreeBox{x, y, x + int32_t(random() % 120), y + int32_t(random() % 90)};
                }
            }
        };
        // Built with true, so entries can leave through their leaf links.
        CCollisionTree tree(true);
        CPlainTree plain;
        SPlainMatch match;
        std::vector<std::pair<CInstance*, STreeBox>> live;
        for (int32_t step = 0; step < c.steps; ++step) {
            const bool remove = !live.empty() && random() % 100 < c.removePercent;
            if (!remove) {
                live.push_back({world.Loose(object), boxOf(c.boxes)});
                tree.Insert(CCollisionTree::SBranch{live.back().second, nullptr, live.back().first}, 0);
                plain.Insert(CPlainTree::SBranch{live.back().second, -1, live.back().first}, 0);
            } else {
                const size_t at = random() % live.size();
                auto& [instance, box] = live[at];
                // Odd steps remove through the leaf link and even steps by search; either way the
                // tree must end up as the plain rule leaves it.
                if (step % 2) {
                    ASSERT_EQ(tree.RemoveFromLeaf(instance->collisionTreeLeaf, instance), 0) << "step " << step;
                } else {
                    ASSERT_EQ(tree.Remove(box, instance), 0) << "step " << step;
                }
                ASSERT_TRUE(plain.Remove(box, instance)) << "step " << step;
                // One removal in three comes back under a fresh box from the same kind.
                if (random() % 3 == 0) {
                    box = boxOf(c.boxes);
                    tree.Insert(CCollisionTree::SBranch{box, nullptr, instance}, 0);
                    plain.Insert(CPlainTree::SBranch{box, -1, instance}, 0);
                } else {
                    live.erase(live.begin() + std::ptrdiff_t(at));
                }
            }
            int32_t entries = 0;
            // The same match object is used over the whole run, so node identities are checked
            // from step to step, not only shapes.
            ASSERT_EQ(match.Differs(plain, plain.Root(), tree.Root(), nullptr, entries), "") << "after step " << step;
            ASSERT_EQ(entries, int32_t(live.size()));
            ASSERT_EQ(tree.NodesInUse(), plain.NodesInUse()) << "step " << step;
        }
        EXPECT_GE(tree.Height(), c.boxes == kOneSpot ? 6 : 4);
    }
}

TEST_F(CollisionIndex, RebuildEntersTheRoomsEligibleInstancesAndResetEmptiesTheLists) {
    const int32_t colliding = Colliding();
    const int32_t queried = CollisionObject(kSprBox);
    // The flag makes this object's instances eligible even though it has no collision event.
    Object_Get(queried)->flags |= OBJECT_IN_COLLISION_INDEX;
    std::vector<CInstance*> made;
    // Odd i uses the colliding object and even i the queried one, so there are ten instances of
    // each.
    for (int i = 0; i < 20; ++i) made.push_back(world.Create(i % 2 ? colliding : queried, float(i * 20), 0));
    // made[4] is a queried instance, so 19 should be entered.
    CInstanceWorld::Destroy(made[4]);
    CollisionTree_Rebuild(false);
    int32_t count = 0;
    // The box spans x from 0 to 380 along y = 0, covering all twenty placements.
    CollisionTree_Get()->Search(CollisionTree_Get()->Root(), STreeBox{-100, -100, 1000, 100}, count, nullptr, nullptr);
    EXPECT_EQ(count, 19) << "deleted instances stay out";
    EXPECT_TRUE(CollisionTree_IsInEventList(made[1]));

    // Rebuilding with true clears the query mark, so only the ten colliding instances are entered.
    CollisionTree_Rebuild(true);
    EXPECT_FALSE(Object_Get(queried)->flags & OBJECT_IN_COLLISION_INDEX);
    count = 0;
    CollisionTree_Get()->Search(CollisionTree_Get()->Root(), STreeBox{-100, -100, 1000, 100}, count, nullptr, nullptr);
    EXPECT_EQ(count, 10) << "without the query marks only the colliding object's instances";

    // Reset empties the moved list and the event list, and leaves the root with no entries.
    CollisionTree_Reset();
    EXPECT_EQ(CollisionTree_FirstMoved(), nullptr);
    EXPECT_FALSE(CollisionTree_IsInEventList(made[1]));
    EXPECT_EQ(CollisionTree_Get()->Root()->count, 0);
}

}  // namespace
