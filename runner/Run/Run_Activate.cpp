// Activation and deactivation: the snapshots, the region tests and the
// activation built-ins' bodies.
#include "Run/Run_Activate.h"

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Room.h"

namespace {

struct SSnapshot {
    SInstanceArray list;
    bool stale = true;
};
SSnapshot s_active, s_inactive;

// Set by each region built-in before it walks a snapshot.
struct SRegion {
    float left, top, right, bottom;
    bool inside;
    const SRefArray* keep;        // instance_deactivate_region_special's lists, null when absent
    const SRefArray* deactivate;
};
SRegion s_region{};

// Instances collected by instance_deactivate_object before they go to the
// pending list; kept between calls so a call allocates nothing once grown.
SInstanceArray s_collected;

bool Live(const CInstance* i) { return (i->flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED)) == 0; }
bool Dormant(const CInstance* i) { return (i->flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED)) == INSTANCE_DEACTIVATED; }

// The list is appended to before the flag changes: the iterator and the
// counting read the list while the flag tells them whether to count.
void Deactivate(CInstance* i) {
    Run_PendingActivations.Add(i);
    i->SetDeactivated(true);
}
void Activate(CInstance* i) {
    Run_PendingActivations.Add(i);
    i->SetDeactivated(false);
}

void AppendMatching(SSnapshot& snapshot, const SRoomInstanceList& list, bool dormant, ActivationVisitor visitor) {
    for (CInstance* i = list.first; i; i = i->pNext) {
        if (dormant ? !Dormant(i) : !Live(i)) continue;
        snapshot.list.Add(i);
        if (visitor) visitor(i);
    }
}

bool Overlaps(CInstance* i) {
    const SBoundingBox& box = i->GetBoundingBox();
    return s_region.right >= float(box.left) && s_region.left <= float(box.right) && s_region.top <= float(box.bottom) &&
           s_region.bottom >= float(box.top);
}

void SetRegion(float left, float top, float width, float height, bool inside) {
    s_region.left = left;
    s_region.top = top;
    s_region.right = left + width;
    s_region.bottom = top + height;
    s_region.inside = inside;
}

// After a region deactivation: self stays active when asked to.
void KeepSelf(CInstance* self, bool notMe) {
    if (self && notMe && Dormant(self)) Activate(self);
}

// An element matches an instance when it is its object index, its id, or an
// object its object descends from. Elements are compared by numeric value;
// anything that is not a number matches nothing.
bool ListMatches(const SRefArray* array, const CInstance* i) {
    if (!array || array->rowCount < 1) return false;
    const SArrayRow& row = array->rows[0];
    for (int32_t n = 0; n < row.length; ++n) {
        const SValue& v = row.items[n];
        const uint32_t kind = v.Kind();
        if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) continue;
        const double value = v.ToReal();
        if (value == double(i->objectIndex) || value == double(i->id)) return true;
        const double index = double(int32_t(value));
        if (index == value && Object_Exists(int32_t(value)) && i->pObject && i->pObject->IsDescendantOf(int32_t(value)))
            return true;
    }
    return false;
}

const SRefArray* ArrayOf(const SValue* value) {
    return value && value->Kind() == VALUE_ARRAY ? value->pArray : nullptr;
}

}  // namespace

void Activation_MarkStale() {
    s_active.stale = true;
    s_inactive.stale = true;
}

void Activation_Free() {
    s_active.list.Free();
    s_inactive.list.Free();
    s_collected.Free();
    Activation_MarkStale();
}

const SInstanceArray& Activation_GetActiveList(ActivationVisitor visitor) {
    if (!visitor && !s_active.stale) return s_active.list;
    s_active.list.Clear();
    s_active.stale = false;
    if (SRunRoom* room = Run_CurrentRoom) {
        AppendMatching(s_active, room->active, false, visitor);
        // Instances activated in this phase still stand in the deactivated list.
        if (Run_PendingActivations.count > 0) AppendMatching(s_active, room->deactivated, false, visitor);
    }
    return s_active.list;
}

const SInstanceArray& Activation_GetInactiveList(ActivationVisitor visitor) {
    if (!visitor && !s_inactive.stale) return s_inactive.list;
    s_inactive.list.Clear();
    s_inactive.stale = false;
    if (SRunRoom* room = Run_CurrentRoom) {
        // Instances deactivated in this phase still stand in the active list.
        if (Run_PendingActivations.count > 0) AppendMatching(s_inactive, room->active, true, visitor);
        AppendMatching(s_inactive, room->deactivated, true, visitor);
    }
    return s_inactive.list;
}

void Activation_RegionDeactivateTest(CInstance* instance) {
    if (!Live(instance)) return;
    if (Overlaps(instance) == s_region.inside) Deactivate(instance);
}

void Activation_RegionActivateTest(CInstance* instance) {
    if (!Dormant(instance)) return;
    bool meets;
    if (instance->HasSpriteOrMask()) {
        meets = Overlaps(instance);
    } else {
        meets = instance->x >= s_region.left && instance->x <= s_region.right && instance->y >= s_region.top &&
                instance->y <= s_region.bottom;
    }
    if (meets == s_region.inside) Activate(instance);
}

void Activation_RegionSpecialTest(CInstance* instance) {
    if (!Live(instance)) return;
    if (ListMatches(s_region.deactivate, instance)) {
        Deactivate(instance);
        return;
    }
    if (ListMatches(s_region.keep, instance)) return;
    Activation_RegionDeactivateTest(instance);
}

void Activation_DeactivateAll(CInstance* self, bool notMe) {
    const SInstanceArray& list = Activation_GetActiveList(nullptr);
    // Deactivating marks the snapshot stale but leaves its items in place.
    for (int32_t n = 0; n < list.count; ++n)
        if (Live(list.items[n])) Deactivate(list.items[n]);
    if (self && notMe && !self->IsDeleted()) Activate(self);
}

void Activation_DeactivateObject(CInstance* self, CInstance* other, int32_t target) {
    s_collected.Clear();
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
        if (!Live(i)) continue;
        i->SetDeactivated(true);
        s_collected.Add(i);
    }
    for (int32_t n = 0; n < s_collected.count; ++n) Run_PendingActivations.Add(s_collected.items[n]);
    s_collected.Clear();
}

void Activation_ActivateAll() {
    const SInstanceArray& list = Activation_GetInactiveList(nullptr);
    for (int32_t n = 0; n < list.count; ++n)
        if (Dormant(list.items[n])) Activate(list.items[n]);
}

void Activation_ActivateObject(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_ALL) {
        Activation_ActivateAll();
    } else if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* i = target == TARGET_SELF ? self : other;
        if (i && !i->IsDeleted()) Activate(i);
    } else if (target >= TARGET_FIRST_ID) {
        CInstance* i = Instance_IdMap.Find(target);
        if (i && Dormant(i)) Activate(i);
    } else if (target >= 0) {
        const SInstanceArray& list = Activation_GetInactiveList(nullptr);
        for (int32_t n = 0; n < list.count; ++n) {
            CInstance* i = list.items[n];
            if (!Dormant(i)) continue;
            if (i->objectIndex == target || (i->pObject && i->pObject->IsDescendantOf(target))) Activate(i);
        }
    }
}

void Activation_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside, bool notMe) {
    SetRegion(left, top, width, height, inside);
    Activation_GetActiveList(Activation_RegionDeactivateTest);
    KeepSelf(self, notMe);
}

void Activation_ActivateRegion(float left, float top, float width, float height, bool inside) {
    SetRegion(left, top, width, height, inside);
    Activation_GetInactiveList(Activation_RegionActivateTest);
}

void Activation_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height, bool inside,
                                        bool notMe, const SValue* keepList, const SValue* deactivateList) {
    // Holding a reference keeps the arrays alive however the walk goes.
    SValue keep, deactivate;
    if (ArrayOf(keepList)) keep = *keepList;
    if (ArrayOf(deactivateList)) deactivate = *deactivateList;
    SetRegion(left, top, width, height, inside);
    s_region.keep = ArrayOf(&keep);
    s_region.deactivate = ArrayOf(&deactivate);
    Activation_GetActiveList(Activation_RegionSpecialTest);
    s_region.keep = s_region.deactivate = nullptr;
    KeepSelf(self, notMe);
}
