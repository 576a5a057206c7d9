/*
 * Ties each particle system to one element on a layer of the current room, doing every add, lookup
 * and removal through the layer manager. The system's elementID is the link, with -1 meaning
 * unplaced, and every move removes the old element before adding a new one. When a layer cannot be
 * used, placement falls back to the room's dynamic layer for the system's stored depth.
 * ParticleSystem_RoomEnd and ParticleSystem_RoomStart work as a pair: the end saves the names of
 * non-dynamic layers per slot, and the start re-places each surviving system by that name or by
 * depth, then drops the names.
 */
#include "Particle/Particle_Layer.h"

#include <cmath>
#include <string>
#include <vector>

#include "Particle/Particle_System.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

namespace {

// Layer names kept from a room's end to the next start, one per system slot
// (empty and unset: none).
std::vector<std::string> s_savedNames;
std::vector<bool> s_hasSavedName;

// Callers hand the element back with FreeElement when the room does not take it.
SLayerParticleElement* NewElement(int32_t ps) {
    auto* e = static_cast<SLayerParticleElement*>(CLayerManager::AllocElement(eLayerElement_ParticleSystem));
    e->systemID = ps;
    return e;
}

// Depths beyond the int range (and NaN) land on the nearest end, never on
// an undefined conversion.
int32_t DepthToInt(float depth) {
    // NaN is the only value unequal to itself, so NaN maps to 0.
    if (!(depth == depth)) return 0;
    if (depth >= 2147483520.0f) return INT32_MAX;
    if (depth <= -2147483648.0f) return INT32_MIN;
    return int32_t(depth);
}

// On the current room's dynamic layer for the depth (made when missing).
void PlaceAtDepth(SParticleSystem& s, int32_t ps, int32_t depth) {
    if (!Room_Current) return;
    SLayerElement* e = NewElement(ps);
    const int32_t id = CLayerManager::AddElementAtDepth(Room_Current, depth, e, true, true);
    // A negative id means the element was not added, so it goes back to the manager; the id is
    // stored either way.
    if (id < 0) CLayerManager::FreeElement(e);
    s.elementID = id;
}

}  // namespace

void ParticleLayer_RemoveElement(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    // The lookup uses the current room, so the element is only found while that room is still
    // current.
    if (s->elementID != -1 && Room_Current) CLayerManager::RemoveElement(Room_Current, s->elementID, true, false);
    s->elementID = -1;
}

bool ParticleLayer_PlaceNew(int32_t ps, int32_t layer, bool persistent) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return false;
    // With -1 the system goes to the dynamic layer for depth 0 and its stored depth is left as it
    // was.
    if (layer == -1) {
        PlaceAtDepth(*s, ps, 0);
    } else {
        CRoom* target = CLayerManager::GetTargetRoom();
        CLayer* l = target ? CLayerManager::GetLayerFromID(target, layer) : nullptr;
        if (!l) return false;
        // A layer of another room is not used directly: the element goes to depth 0 in the current
        // room, but the layer's depth is still recorded below, so later re-placement by depth uses
        // it.
        if (target != Room_Current) {
            PlaceAtDepth(*s, ps, 0);
        } else {
            SLayerElement* e = NewElement(ps);
            const int32_t id = CLayerManager::AddElement(Room_Current, l, e, true);
            if (id < 0) {
                CLayerManager::FreeElement(e);
                return false;
            }
            s->elementID = id;
        }
        s->depth = float(l->m_depth);
    }
    s->destroyAtRoomEnd = !persistent;
    return true;
}

int32_t ParticleSystem_GetLayer(int32_t ps) {
    const SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s || s->elementID == -1 || !Room_Current) return -1;
    CLayer* l = nullptr;
    if (!CLayerManager::GetElementFromID(Room_Current, s->elementID, &l) || !l) return -1;
    return l->m_id;
}

void ParticleSystem_SetLayer(int32_t ps, int32_t layer) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s || !Room_Current) return;
    // The old element goes first in every case; the fallback at the end then gives the system
    // exactly one new element.
    ParticleLayer_RemoveElement(ps);
    CRoom* target = CLayerManager::GetTargetRoom();
    CLayer* l = target ? CLayerManager::GetLayerFromID(target, layer) : nullptr;
    // Only a layer of the current room takes the element directly, and the system's depth then
    // follows that layer.
    if (l && target == Room_Current) {
        SLayerElement* e = NewElement(ps);
        const int32_t id = CLayerManager::AddElement(Room_Current, l, e, true);
        if (id >= 0) {
            s->elementID = id;
            s->depth = float(l->m_depth);
            return;
        }
        CLayerManager::FreeElement(e);
    }
    // Used for a missing layer, another target room or a refused add; for example, a stored depth
    // of 150.7 places it on the layer for depth 150.
    PlaceAtDepth(*s, ps, DepthToInt(s->depth));
}

void ParticleSystem_MoveToDepth(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s || !Room_Current) return;
    ParticleLayer_RemoveElement(ps);
    PlaceAtDepth(*s, ps, DepthToInt(s->depth));
}

void ParticleSystem_RoomEnd() {
    const int32_t slots = ParticleSystem_Slots();
    s_savedNames.assign(size_t(slots), std::string());
    s_hasSavedName.assign(size_t(slots), false);
    for (int32_t i = 0; i < slots; ++i) {
        SParticleSystem* s = ParticleSystem_Get(i);
        if (!s) continue;
        CLayer* l = nullptr;
        if (s->elementID != -1 && Room_Current) CLayerManager::GetElementFromID(Room_Current, s->elementID, &l);
        // The layer's name is copied before the element goes: removing the
        // last element of a dynamic layer may free the layer.
        if (l && !l->m_dynamic && l->m_pName) {
            s_savedNames[size_t(i)] = l->m_pName;
            s_hasSavedName[size_t(i)] = true;
        }
        ParticleLayer_RemoveElement(i);
        // Non-persistent systems are emptied and their slot freed, and the saved flag is reset so
        // RoomStart skips the slot.
        if (s->destroyAtRoomEnd) {
            ParticleSystem_Clear(i);
            ParticleSystem_Free(i);
            s_hasSavedName[size_t(i)] = false;
        }
    }
}

void ParticleSystem_RoomStart() {
    const int32_t slots = ParticleSystem_Slots();
    // Slots added after RoomEnd get empty, unset entries so the indexing below stays in range.
    if (s_savedNames.size() < size_t(slots)) {
        s_savedNames.resize(size_t(slots));
        s_hasSavedName.resize(size_t(slots), false);
    }
    for (int32_t i = 0; i < slots && Room_Current; ++i) {
        SParticleSystem* s = ParticleSystem_Get(i);
        // A system that already holds an element, such as one created in the new room, stays where
        // it is.
        if (!s || s->elementID != -1) continue;
        if (s_hasSavedName[size_t(i)]) {
            const char* name = s_savedNames[size_t(i)].c_str();
            CLayer* l = CLayerManager::GetLayerFromName(Room_Current, name);
            // A named layer missing from the new room is made at the system's depth with that
            // name.
            if (!l) l = CLayerManager::AddLayer(Room_Current, DepthToInt(s->depth), name);
            if (l) {
                SLayerElement* e = NewElement(i);
                const int32_t id = CLayerManager::AddElement(Room_Current, l, e, true);
                if (id >= 0) {
                    s->elementID = id;
                    continue;
                }
                CLayerManager::FreeElement(e);
            }
        }
        // Systems with no saved name, or whose named layer refused them, go to the dynamic layer
        // for their depth.
        PlaceAtDepth(*s, i, DepthToInt(s->depth));
    }
    ParticleLayer_FreeSavedNames();
}

void ParticleLayer_FreeSavedNames() {
    // Swapping with empty vectors releases their memory, which clear() would keep.
    std::vector<std::string>().swap(s_savedNames);
    std::vector<bool>().swap(s_hasSavedName);
}
