// Fixed-size list nodes that come and go with instances, kept for reuse.
#pragma once
#include <cstddef>

#include "Platform/MemoryManager.h"
#include "Platform/MemoryPages.h"

#if defined(__SANITIZE_ADDRESS__)
#define VN_CARVED_NODES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_CARVED_NODES 0
#endif
#endif
#ifndef VN_CARVED_NODES
#define VN_CARVED_NODES 1
#endif

// Fresh nodes are carved in order from page-backed slabs instead of one
// allocator call (and lock turn) each, and released ones wait in a stack of
// their own for the next taker. The stack is an array of pointers, not a list
// through the nodes: taking a node then reads nothing of it, where popping a
// list would wait on the released node's cold memory once per node, and an
// instance takes several nodes one after another. Carved nodes are never
// handed back: a room that freed many instances at once keeps them for the
// next one that fills up. For the main thread only. Sanitizer builds take and
// free every node through the allocator, so a read of a released node is still
// reported. A node has `next`, `previous` and `instance` pointers.
template <typename Node>
class CCarvedNodes {
public:
    Node* Take() {
        if (VN_CARVED_NODES) {
            if (m_keptCount > 0) return m_kept[--m_keptCount];
            if (m_left == 0) {
                if (void* slab = MemoryPages::AllocBacked(kSlabBytes)) {
                    m_carved = static_cast<Node*>(slab);
                    m_left = kSlabBytes / sizeof(Node);
                }
            }
            if (m_left > 0) {
                --m_left;
                return m_carved++;
            }
        }
        return static_cast<Node*>(VN_Alloc(sizeof(Node)));
    }

    void Release(Node* node) {
        if (VN_CARVED_NODES) {
            node->instance = nullptr;
            node->previous = nullptr;
            node->next = nullptr;
            // Without room to keep it (no memory left) the node is given up:
            // a carved node cannot go back to the allocator.
            if (m_keptCount < m_keptCapacity || GrowKept()) m_kept[m_keptCount++] = node;
            return;
        }
        VN_Free(node);
    }

private:
    // The stack lives as long as the program, like the slabs.
    bool GrowKept() {
        const size_t capacity = m_keptCapacity ? m_keptCapacity * 2 : 1024;
        auto** grown = static_cast<Node**>(VN_ReAlloc(m_kept, capacity * sizeof(Node*)));
        if (!grown) return false;
        m_kept = grown;
        m_keptCapacity = capacity;
        return true;
    }

    static constexpr size_t kSlabBytes = size_t(1) << 20;
    Node** m_kept = nullptr;
    size_t m_keptCount = 0;
    size_t m_keptCapacity = 0;
    Node* m_carved = nullptr;
    size_t m_left = 0;
};
