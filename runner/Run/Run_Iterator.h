// The instances a target value names, for the built-ins that take an instance
// target: -3 all, -2 other, -1 self, 0 ... 99999 an object with its
// descendants, 100000 and above an instance id. Any other value names nothing
// (noone, an object index without object).
//
//     for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) ...
//
// Flags are not looked at: an instance destroyed or deactivated earlier in the
// step is still returned until the lists are brought up to date, so callers
// test IsActive themselves. An object target also finds the instances changed
// to that object or activated during this step, which its instance lists do
// not hold yet.
#pragma once
#include <cstdint>

#include "Variable/Variable_Targets.h"

class CInstance;
class CObject;
struct SObjectInstanceNode;

constexpr int32_t TARGET_FIRST_ID = TARGET_FIRST_INSTANCE_ID;

class CInstanceIterator {
public:
    CInstanceIterator(int32_t target, CInstance* self, CInstance* other);

    // The current instance, null when the iteration is over.
    CInstance* Current();
    void Next();

private:
    enum : int32_t {
        STATE_ALL = -2,
        STATE_SINGLE = -1,
        STATE_FAMILY = 0,         // the object's family list
        STATE_OBJECT_CHANGES = 1, // instances changed to the object this step
        STATE_ACTIVATIONS = 2,    // instances activated this step
        STATE_DONE = 3,
    };

    SObjectInstanceNode* m_familyCursor = nullptr;
    CInstance* m_allCursor = nullptr;
    CObject* m_targetObject = nullptr;
    CInstance* m_single = nullptr;
    int32_t m_target;
    int32_t m_state = STATE_DONE;
    int32_t m_listPosition = 0;
};
