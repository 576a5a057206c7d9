#include "Platform/CarvedNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

struct SNode {
    SNode* next;
    SNode* previous;
    void* instance;
};

// Nodes in use are never handed out twice, released ones come back (the last
// released first) before new ones are carved, and the keeping grows past its
// first size: a room that frees thousands of instances at once keeps them all.
TEST(CarvedNodes, ReleasedNodesComeBackBeforeFreshOnesAndNoneTwice) {
    // Never destroyed: carved nodes live as long as the program.
    static auto* nodes = new CCarvedNodes<SNode>;
    std::vector<SNode*> taken;
    for (int i = 0; i < 5000; ++i) {
        SNode* node = nodes->Take();
        ASSERT_NE(node, nullptr);
        node->next = node->previous = node;
        node->instance = &taken;
        taken.push_back(node);
    }
    std::set<SNode*> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());

    // Release every other node, then all the rest in reverse.
    std::vector<SNode*> released;
    for (size_t i = 0; i < taken.size(); i += 2) released.push_back(taken[i]);
    for (size_t i = taken.size() - 1; i < taken.size(); i -= 2) released.push_back(taken[i]);
    for (SNode* node : released) {
        nodes->Release(node);
        if (!VN_CARVED_NODES) continue;
        EXPECT_EQ(node->next, nullptr);
        EXPECT_EQ(node->previous, nullptr);
        EXPECT_EQ(node->instance, nullptr);
    }
    if (!VN_CARVED_NODES) return;  // sanitizer builds hand every node to the allocator

    for (size_t i = released.size(); i-- > 0;) EXPECT_EQ(nodes->Take(), released[i]) << "take " << released.size() - i;
    // With the kept nodes all back in use, a new node is a fresh one.
    SNode* fresh = nodes->Take();
    EXPECT_EQ(distinct.count(fresh), 0u);
}

}  // namespace
