// The object and room built-ins: they change the definitions, not the running
// instances; a changed room takes effect the next time it is entered.
#include <algorithm>

#include "Background/Background_Main.h"
#include "Code/Code_String.h"
#include "Function/Function_Resource_Shared.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_D3D.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_CollisionQuery.h"

// ---- object queries --------------------------------------------------------------------------

namespace {

// Looks up the object named by the first argument; every caller in this file treats a null result
// as a missing object and does nothing with it.
const CObject* ObjectArg(const SValue* args) { return Object_Get(KLGI32(args, 0)); }

// Gives 1 when the object exists and shares any bit with the given flag, else 0; a missing object
// reads 0, not the -1 the field getters below return.
void ObjectFlag(SValue& result, const SValue* args, uint32_t flag) {
    const CObject* o = ObjectArg(args);
    result.SetReal(o && (o->flags & flag) ? 1 : 0);
}

// Sets or clears one flag bit according to the second argument; a missing object is ignored
// without a report.
void SetObjectFlag(const SValue* args, uint32_t flag) {
    CObject* o = Object_Get(KLGI32(args, 0));
    if (!o) return;
    if (KLGB(args, 1)) o->flags |= flag;
    else o->flags &= ~flag;
    // Only switching collisions off calls Command_TreeMayMissInstances; switching them on, or
    // changing any other flag, does not.
    if (flag == OBJECT_COLLISIONS && !(o->flags & flag)) Command_TreeMayMissInstances();
}

}  // namespace

RES_BUILTIN(object_exists) { result.SetReal(Object_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(object_get_name) { result.SetString(Object_GetName(KLGI32(args, 0))); }
RES_BUILTIN(object_get_sprite) {
    const CObject* o = ObjectArg(args);
    // A missing object gives -1 here and in the mask and depth getters; a present object's stored
    // value is returned unchanged.
    result.SetReal(o ? o->spriteIndex : -1);
}
RES_BUILTIN(object_get_mask) {
    const CObject* o = ObjectArg(args);
    result.SetReal(o ? o->maskIndex : -1);
}
// The archive keeps -100 for "no parent"; every negative index reads -1.
RES_BUILTIN(object_get_parent) {
    const CObject* o = ObjectArg(args);
    result.SetReal(o && o->parentIndex >= 0 ? o->parentIndex : -1);
}
RES_BUILTIN(object_get_depth) {
    const CObject* o = ObjectArg(args);
    result.SetReal(o ? o->depth : -1);
}
RES_BUILTIN(object_get_solid) { ObjectFlag(result, args, OBJECT_SOLID); }
RES_BUILTIN(object_get_visible) { ObjectFlag(result, args, OBJECT_VISIBLE); }
RES_BUILTIN(object_get_persistent) { ObjectFlag(result, args, OBJECT_PERSISTENT); }
RES_BUILTIN(object_get_physics) {
    const CObject* o = ObjectArg(args);
    result.SetReal(o && o->usesPhysics ? 1 : 0);
}

// Answers 1 when the second argument appears in the first object's parent chain, starting from its
// parent, so an object is never its own ancestor. Example: with A's parent B and B's parent C,
// asking (A, C) checks B, moves to B, then finds C and answers 1.
RES_BUILTIN(object_is_ancestor) {
    result.SetReal(0);
    const int32_t ancestor = KLGI32(args, 1);
    const CObject* o = ObjectArg(args);
    // The parent relation has no cycles (object_set_parent refuses them); the
    // walk is still bounded by the object count.
    for (int32_t steps = Object_Count() + 1; o && steps > 0; --steps) {
        const int32_t parent = o->parentIndex;
        // The parent >= 0 test keeps a negative ancestor argument such as -1 from matching the
        // negative "no parent" value.
        if (parent == ancestor && parent >= 0) {
            result.SetReal(1);
            return;
        }
        // A negative parent ends the chain with the result left at 0; the loop also stops when
        // Object_Get returns null.
        if (parent < 0) return;
        o = Object_Get(parent);
    }
}

// ---- object changes --------------------------------------------------------------------------

RES_BUILTIN(object_set_sprite) {
    // The value is stored as given; only the object's presence is checked, here and in the mask
    // and depth setters.
    if (CObject* o = Object_Get(KLGI32(args, 0))) o->spriteIndex = KLGI32(args, 1);
}
RES_BUILTIN(object_set_mask) {
    if (CObject* o = Object_Get(KLGI32(args, 0))) o->maskIndex = KLGI32(args, 1);
}
RES_BUILTIN(object_set_depth) {
    if (CObject* o = Object_Get(KLGI32(args, 0))) o->depth = KLGI32(args, 1);
}
RES_BUILTIN(object_set_solid) { SetObjectFlag(args, OBJECT_SOLID); }
RES_BUILTIN(object_set_visible) { SetObjectFlag(args, OBJECT_VISIBLE); }
RES_BUILTIN(object_set_persistent) { SetObjectFlag(args, OBJECT_PERSISTENT); }
RES_BUILTIN(object_set_collisions) { SetObjectFlag(args, OBJECT_COLLISIONS); }

RES_BUILTIN(object_set_parent) {
    const int32_t index = KLGI32(args, 0), parent = KLGI32(args, 1);
    CObject* o = Object_Get(index);
    // Setting an object as its own parent is ignored silently, before any state is touched.
    if (index == parent || !o) return;
    Command_TreeMayMissInstances();
    // The inherited events are removed before any branch runs, so the MergeParentEvents call at
    // the end rebuilds them from whichever chain is in place afterwards.
    o->RemoveInheritedEvents();
    if (parent < 0) {
        // Both the index and the pointer go: a kept pointer would still merge
        // the old parent's events.
        o->parentIndex = -1;
        o->pParent = nullptr;
    } else if (CObject* p = Object_Get(parent); !p) {
        Resource_Report("Setting a non-existing parent.");
    } else if (p->IsDescendantOf(index)) {
        Resource_Report("Creating a cycle in the parent relation.");
    } else {
        o->parentIndex = parent;
        if (parent < 1000000) o->pParent = p;
        // The event lists are rebuilt only after a new parent has been stored.
        Object_BuildEventLists();
    }
    // In every case the events of the (new or unchanged) chain come back.
    o->MergeParentEvents();
}

RES_BUILTIN(object_add) { result.SetReal(Object_Add()); }

RES_BUILTIN(object_delete) {
    // Gives 1 after deleting and 0, with a report, when the object does not exist.
    const int32_t index = KLGI32(args, 0);
    if (!Object_Exists(index)) {
        Resource_Report("Trying to delete non-existing object.");
        result.SetReal(0);
        return;
    }
    Object_Delete(index);
    result.SetReal(1);
}

RES_BUILTIN(object_event_clear) {
    CObject* o = Object_Get(KLGI32(args, 0));
    if (!o) return;
    CEvent* e = o->FindEvent(KLGI32(args, 1), KLGI32(args, 2));
    // Only an event the object owns itself is cleared; an event it found through its parent chain,
    // whose owner is another index, is left alone.
    if (!e || e->owner != o->index) return;
    e->Clear();
    // The event lists are rebuilt after the clear so they stop including the cleared event.
    Object_BuildEventLists();
}

RES_BUILTIN(object_event_add) { Resource_Log("object_event_add :: deprecated function\n"); }

// ---- rooms -------------------------------------------------------------------------------------

namespace {

CRoom* RoomArg(const SValue* args) { return Room_Get(KLGI32(args, 0)); }

// The copy is made before the old text is freed, so a text that is the field's own value still
// copies intact; a null text is stored as an empty copy.
void ReplaceText(char*& field, const char* text) {
    char* copy = String_Dup(text ? text : "");
    VN_Free(field);
    field = copy;
}

// The view slot of a present room, null for a missing room or a view outside 0..7.
SRoomView* ViewArg(const SValue* args) {
    CRoom* r = RoomArg(args);
    const int32_t view = KLGI32(args, 1);
    if (!r || view < 0 || view >= ROOM_VIEW_COUNT) return nullptr;
    return r->m_pViews[view];
}

}  // namespace

RES_BUILTIN(room_exists) { result.SetReal(Room_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(room_get_name) { result.SetString(Room_GetName(KLGI32(args, 0))); }

RES_BUILTIN(room_set_width) {
    if (CRoom* r = RoomArg(args)) r->m_width = KLGI32(args, 1);
}
RES_BUILTIN(room_set_height) {
    if (CRoom* r = RoomArg(args)) r->m_height = KLGI32(args, 1);
}
RES_BUILTIN(room_set_caption) {
    if (CRoom* r = RoomArg(args)) ReplaceText(r->m_pCaption, KLGS(args, 1));
}
RES_BUILTIN(room_set_persistent) {
    if (CRoom* r = RoomArg(args)) r->persistent = KLGB(args, 1);
}
// Only the stored text changes: the creation code the room runs stays.
RES_BUILTIN(room_set_code) {
    if (CRoom* r = RoomArg(args)) ReplaceText(r->m_pCode, KLGS(args, 1));
}
RES_BUILTIN(room_set_background_color) {
    CRoom* r = RoomArg(args);
    if (!r) return;
    r->m_colour = KLGI32(args, 1);
    // The colour and whether it is shown are set together; a missing room changes neither.
    r->m_showColour = KLGB(args, 2);
}

RES_BUILTIN(room_set_background) {
    CRoom* r = RoomArg(args);
    const int32_t slot = KLGI32(args, 1);
    // The slot must lie in 0..ROOM_BACKGROUND_COUNT-1 and already hold a background; otherwise
    // nothing changes.
    if (!r || slot < 0 || slot >= ROOM_BACKGROUND_COUNT || !r->m_pBackgrounds[slot]) return;
    SRoomBackground& b = *r->m_pBackgrounds[slot];
    b.visible = KLGB(args, 2);
    b.foreground = KLGB(args, 3);
    b.index = KLGI32(args, 4);
    b.x = KLGF(args, 5);
    b.y = KLGF(args, 6);
    b.htiled = KLGB(args, 7);
    b.vtiled = KLGB(args, 8);
    b.hspeed = KLGF(args, 9);
    b.vspeed = KLGF(args, 10);
    b.alpha = KLGF(args, 11);
    // The arguments carry no scale, so both scales are always reset to 1.
    b.xscale = b.yscale = 1.0f;
}

RES_BUILTIN(room_set_view) {
    SRoomView* v = ViewArg(args);
    if (!v) return;
    // Arguments 0 and 1 choose the room and view; the fields follow from argument 2 through
    // argument 15.
    v->visible = KLGB(args, 2);
    v->xview = KLGF(args, 3);
    v->yview = KLGF(args, 4);
    v->wview = KLGF(args, 5);
    v->hview = KLGF(args, 6);
    v->xport = KLGI32(args, 7);
    v->yport = KLGI32(args, 8);
    v->wport = KLGI32(args, 9);
    v->hport = KLGI32(args, 10);
    v->hborder = KLGI32(args, 11);
    v->vborder = KLGI32(args, 12);
    v->hspeed = KLGI32(args, 13);
    v->vspeed = KLGI32(args, 14);
    v->followObject = KLGI32(args, 15);
}

RES_BUILTIN(room_set_viewport) {
    SRoomView* v = ViewArg(args);
    if (!v) return;
    v->visible = KLGB(args, 2);
    v->xport = KLGI32(args, 3);
    v->yport = KLGI32(args, 4);
    v->wport = KLGI32(args, 5);
    v->hport = KLGI32(args, 6);
}

RES_BUILTIN(room_get_viewport) {
    // The five values are the visible flag and the port's x, y, width and height; a missing room
    // or an out-of-range view gives all zeros.
    double values[5] = {0, 0, 0, 0, 0};
    if (const SRoomView* v = ViewArg(args)) {
        values[0] = v->visible ? 1 : 0;
        values[1] = v->xport;
        values[2] = v->yport;
        values[3] = v->wport;
        values[4] = v->hport;
    }
    Graphics_MakeRealArray(result, values, 5);
}

RES_BUILTIN(room_set_view_enabled) {
    if (CRoom* r = RoomArg(args)) r->m_enableViews = KLGB(args, 1);
}

RES_BUILTIN(room_get_camera) {
    const SRoomView* v = ViewArg(args);
    // A missing room or an out-of-range view gives -1.
    result.SetReal(v ? v->cameraID : -1);
}

RES_BUILTIN(room_set_camera) {
    if (SRoomView* v = ViewArg(args)) v->cameraID = KLGI32(args, 2);
}

RES_BUILTIN(room_add) { result.SetReal(Room_Add()); }

RES_BUILTIN(room_duplicate) {
    // A missing room gives -1; otherwise the new room's index is returned.
    const int32_t index = KLGI32(args, 0);
    if (!Room_Exists(index)) {
        result.SetReal(-1);
        return;
    }
    const int32_t copy = Room_Duplicate(index);
    // The copied views' cameras belong to the new room for good: they are not
    // the temporary clones a running copy destroys at its end.
    if (CRoom* r = Room_Get(copy))
        for (SRoomView* v : r->m_pViews)
            if (v && v->cameraID != -1)
                if (CCamera* c = g_CameraManager.GetCamera(v->cameraID)) c->m_clone = false;
    result.SetReal(copy);
}

RES_BUILTIN(room_assign) {
    // A false answer from Room_Assign is reported; nothing is returned.
    if (!Room_Assign(KLGI32(args, 0), KLGI32(args, 1))) Resource_Report("Error assigning a room.");
}

RES_BUILTIN(room_instance_add) {
    CRoom* r = RoomArg(args);
    // A missing room gives -1; otherwise the result of AddInstanceRecord is returned.
    result.SetReal(r ? r->AddInstanceRecord(KLGF(args, 1), KLGF(args, 2), KLGI32(args, 3)) : -1);
}

// The room's instance entries stay: clearing them is not supported.
RES_BUILTIN(room_instance_clear) {}

namespace {

// Argument 0 is the room, 1 the background, and 1 through 8 go to CRoom::AddTile. The background
// is checked first, so a missing background is reported even when the room is also missing, while
// a missing room alone gives -1 silently.
void AddTile(SValue& result, const SValue* args, float xscale, float yscale, uint32_t colour) {
    result.SetReal(-1);
    if (!Background_Exists(KLGI32(args, 1))) {
        Resource_Report("Background does not exist.");
        return;
    }
    CRoom* r = RoomArg(args);
    if (!r) return;
    result.SetReal(r->AddTile(KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGI32(args, 6),
                              KLGI32(args, 7), KLGI32(args, 8), xscale, yscale, colour));
}

}  // namespace

// The plain tile uses scale 1 and opaque white.
RES_BUILTIN(room_tile_add) { AddTile(result, args, 1.0f, 1.0f, 0xFFFFFFFFu); }

RES_BUILTIN(room_tile_add_ext) {
    // The alpha is clamped into 0..1 and becomes the top byte over white: 0.5 gives
    // uint32_t(127.5) = 127 = 0x7F, so the colour is 0x7FFFFFFF; 1.5 clamps to 1 and gives
    // 0xFFFFFFFF.
    const float alpha = std::clamp(KLGF(args, 11), 0.0f, 1.0f);
    AddTile(result, args, KLGF(args, 9), KLGF(args, 10), 0xFFFFFFu | uint32_t(alpha * 255.0f) << 24);
}

RES_BUILTIN(room_tile_clear) {
    if (CRoom* r = RoomArg(args)) r->ClearTileRecords();
}
