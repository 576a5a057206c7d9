// The instance record as the room code uses it. The record has no layer id or
// depth field yet: both are kept beside it here until it grows them.
#include "Room/Room_Instance.h"

#include <unordered_map>

namespace {
struct SRoomSide {
    int32_t layerID = -1;
    float depth = 0.0f;
};
std::unordered_map<const CInstance*, SRoomSide>& Side() {
    static auto* side = new std::unordered_map<const CInstance*, SRoomSide>();
    return *side;
}
}  // namespace

int32_t RoomInstance_LayerID(const CInstance* instance) {
    auto it = Side().find(instance);
    return it == Side().end() ? -1 : it->second.layerID;
}

bool RoomInstance_OnLayer(const CInstance* instance) { return (instance->flags & ROOM_INSTANCE_ON_LAYER) != 0; }

void RoomInstance_SetLayer(CInstance* instance, int32_t layerID) {
    Side()[instance].layerID = layerID;
    if (layerID == -1) instance->flags &= ~ROOM_INSTANCE_ON_LAYER;
    else instance->flags |= ROOM_INSTANCE_ON_LAYER;
}

float RoomInstance_Depth(const CInstance* instance) {
    auto it = Side().find(instance);
    return it == Side().end() ? 0.0f : it->second.depth;
}

void RoomInstance_SetDepth(CInstance* instance, float depth) { Side()[instance].depth = depth; }

CInstance* RoomInstance_Find(int32_t id) { return Instance_IdMap.Find(id); }

void RoomInstance_ForEach(void (*f)(CInstance* instance, void* context), void* context) {
    (void)f;
    (void)context;
}

void RoomInstance_CleanUp(CInstance* /*instance*/) {}

void RoomInstance_Free(CInstance* instance) {
    Instance_IdMap.Remove(instance->id);
    Side().erase(instance);
    delete instance;
}

void RoomInstance_Destroy(int32_t id) {
    if (CInstance* instance = Instance_IdMap.Find(id)) instance->flags |= INSTANCE_DELETED;
}
