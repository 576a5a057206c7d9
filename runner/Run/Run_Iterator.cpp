// The instance iterator over a target value.
#include "Run/Run_Iterator.h"

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"

namespace {

// True when the instance sits in the object's family list: its listed object
// is the object or one of its descendants.
bool InFamilyList(const CInstance* instance, const CObject* object) {
    int32_t steps = Object_Count() + 1;
    for (const CObject* o = instance->pListedObject; o && steps-- > 0; o = o->pParent)
        if (o == object) return true;
    return false;
}

bool InFirst(const SInstanceArray& list, int32_t count, const CInstance* instance) {
    for (int32_t k = 0; k < count && k < list.count; ++k)
        if (list.items[k] == instance) return true;
    return false;
}

}  // namespace

CInstanceIterator::CInstanceIterator(int32_t target, CInstance* self, CInstance* other) : m_target(target) {
    if (target == TARGET_ALL) {
        m_state = STATE_ALL;
        m_allCursor = Run_FirstActiveInstance();
    } else if (target == TARGET_OTHER || target == TARGET_SELF) {
        m_state = STATE_SINGLE;
        m_single = target == TARGET_OTHER ? other : self;
    } else if (target >= TARGET_FIRST_ID) {
        m_state = STATE_SINGLE;
        m_single = Instance_IdMap.Find(target);
    } else if (target >= 0) {
        m_targetObject = Object_Map.Find(target);
        if (m_targetObject) {
            m_familyCursor = m_targetObject->instances;
            m_state = m_familyCursor && m_familyCursor->instance ? STATE_FAMILY : STATE_OBJECT_CHANGES;
        }
    }
    // Any other negative target names no instance: the iteration stays empty.
}

CInstance* CInstanceIterator::Current() {
    for (;;) {
        switch (m_state) {
            case STATE_ALL: return m_allCursor;
            case STATE_SINGLE: return m_single;
            case STATE_FAMILY: return m_familyCursor->instance;
            case STATE_OBJECT_CHANGES:
            case STATE_ACTIVATIONS: {
                const SInstanceArray& list =
                    m_state == STATE_OBJECT_CHANGES ? Run_PendingObjectChanges : Run_PendingActivations;
                // An instance of a pending list is given once: not when the
                // family list gave it, when the object-change list gave it
                // (it also sits in the activation list), or when it stands
                // earlier in the same list.
                for (; m_listPosition < list.count; ++m_listPosition) {
                    CInstance* instance = list.items[m_listPosition];
                    if (!instance || instance->objectIndex != m_target) continue;
                    if (InFamilyList(instance, m_targetObject)) continue;
                    if (m_state == STATE_ACTIVATIONS &&
                        InFirst(Run_PendingObjectChanges, Run_PendingObjectChanges.count, instance))
                        continue;
                    if (InFirst(list, m_listPosition, instance)) continue;
                    return instance;
                }
                ++m_state;
                m_listPosition = 0;
                continue;
            }
            default: return nullptr;
        }
    }
}

void CInstanceIterator::Next() {
    switch (m_state) {
        case STATE_ALL:
            if (m_allCursor) m_allCursor = m_allCursor->pNext;
            break;
        case STATE_SINGLE: m_single = nullptr; break;
        case STATE_FAMILY:
            m_familyCursor = m_familyCursor->next;
            if (!m_familyCursor || !m_familyCursor->instance) {
                m_state = STATE_OBJECT_CHANGES;
                m_listPosition = 0;
            }
            break;
        case STATE_OBJECT_CHANGES:
        case STATE_ACTIVATIONS: {
            const SInstanceArray& list =
                m_state == STATE_OBJECT_CHANGES ? Run_PendingObjectChanges : Run_PendingActivations;
            if (m_listPosition < list.count) {
                ++m_listPosition;
            } else {
                ++m_state;
                m_listPosition = 0;
            }
            break;
        }
        default: break;
    }
}
