// With-statements of compiled code. The instances a target selects are
// snapshotted when the statement begins and visited last-collected first, with
// self set to each and other set to the instance that ran the statement:
//
//     SWithIterator with;
//     if (with.Begin(&self, &other, target) > 0) {
//         do { ...body... } while (with.Next(&self, &other));
//     }
//     with.End(&self, &other);
//
// The iterator must be declared after the self and other it is given: when an
// error unwinds through the body, its destructor puts them back.
#pragma once
#include <cstdint>

class CInstance;

struct SWithIterator {
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    // [null, i1, ..., i(n-1)] for n matches (in is visited first); null when a
    // single instance is visited.
    CInstance** list = nullptr;
    // Just after the next instance to visit.
    CInstance** cursor = nullptr;
    // Where self and other live while the statement runs; cleared by End.
    CInstance** pSelf = nullptr;
    CInstance** pOther = nullptr;

    SWithIterator() = default;
    SWithIterator(const SWithIterator&) = delete;
    SWithIterator& operator=(const SWithIterator&) = delete;
    ~SWithIterator();

    // The number of instances to visit (self is the first of them, other the
    // caller's self), 0 when none, -1 for noone, global and local. Self and
    // other are unchanged unless the result is positive.
    int Begin(CInstance** self, CInstance** other, int target);
    // Makes the next instance self; false when every instance has been visited.
    // Flags are not looked at: an instance destroyed during the loop is still
    // visited (its record lives until the end of the step phase).
    bool Next(CInstance** self, CInstance** /*other*/) {
        if (!list || cursor == list) return false;
        --cursor;
        if (!*cursor) return false;
        *self = *cursor;
        return true;
    }
    // Frees the snapshot and restores self and other.
    void End(CInstance** self, CInstance** other);
    // Snapshot of the instances of an object (its descendants included) and of
    // the pending lists; returns the count. Used by Begin.
    int CollectObject(CInstance** self, CInstance** other, int objectIndex);
};
