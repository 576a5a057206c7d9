// The layer built-ins. Every one works on the layer target room (the running
// room, or the stored definition of the room layer_set_target_room named),
// writes its default result first, then checks its argument count, then
// reports a missing layer or element on the debug console or not at all.
// A layer argument is a name when it is a string, else a layer id; an element
// argument is an element id, found through the room's one-entry cache.
#include "Function/Function_Layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Graphics/Graphics_View.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Lists.h"
#include "Variable/Variable_Targets.h"

namespace {

// ---- conventions ----------------------------------------------------------------------------

constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
// Flag bits of a tile data word, all above the 19 index bits of TILE_INDEX_MASK; the tile_set_*
// and tile_get_* built-ins set and test them one at a time.
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
// Cells one tilemap may hold (256 MiB of words); a larger request gets none.
constexpr int64_t TILEMAP_MAX_CELLS = int64_t(1) << 26;

// Accepts only the exact count; otherwise it shows the message through Code_Error_Show and the
// caller returns with the default result it has already written.
bool CountIs(int argc, int wanted, const char* message) {
    if (argc == wanted) return true;
    Code_Error_Show(message, false);
    return false;
}

// The text goes in as a %s argument, so a % inside a message is printed rather than read as a
// format.
void Note(const char* text) { g_pDebugConsole->Output("%s", text); }

// Looked up anew on each call, so a change of target room applies from the very next built-in;
// callers treat null as having no room.
CRoom* Target() { return CLayerManager::GetTargetRoom(); }

// A string is looked up by name, any other value by its integer id; with no room the lookup fails.
CLayer* LayerArg(CRoom* room, const SValue* args, int index) {
    if (!room) return nullptr;
    if (args[index].Kind() == VALUE_STRING) return CLayerManager::GetLayerFromName(room, KLGS(args, index));
    return CLayerManager::GetLayerFromID(room, KLGI32(args, index));
}

// Searches the whole room by element id; the null third argument means the caller does not ask for
// the element's layer.
SLayerElement* ElementArg(CRoom* room, const SValue* args, int index) {
    return room ? CLayerManager::GetElementFromID(room, KLGI32(args, index), nullptr) : nullptr;
}

// Null when the element is missing or of another kind, so the cast happens only on a match: a
// sprite's id given to a tile setter finds nothing, and the setter does nothing.
template <class E>
E* ElementOfKind(CRoom* room, const SValue* args, int index, int32_t kind) {
    SLayerElement* e = ElementArg(room, args, index);
    return e && e->kind == kind ? static_cast<E*>(e) : nullptr;
}

// Answers the element's separate data block rather than the element, because the background fields
// live there.
SLayerBackgroundData* BackgroundArg(const SValue* args, int index) {
    auto* b = ElementOfKind<SLayerBackgroundElement>(Target(), args, index, eLayerElement_Background);
    return b ? b->data : nullptr;
}
// These three resolve against the target room and differ only in the kind and the type.
SLayerSpriteElement* SpriteArg(const SValue* args, int index) {
    return ElementOfKind<SLayerSpriteElement>(Target(), args, index, eLayerElement_Sprite);
}
SLayerTileElement* TileArg(const SValue* args, int index) {
    return ElementOfKind<SLayerTileElement>(Target(), args, index, eLayerElement_Tile);
}
SLayerTilemapElement* TilemapArg(const SValue* args, int index) {
    return ElementOfKind<SLayerTilemapElement>(Target(), args, index, eLayerElement_Tilemap);
}

// The first element of the layer's list with that id, null when none.
SLayerElement* ElementOnLayer(const CLayer* layer, int32_t id) {
    // A null layer answers null; only this layer's list is searched, so an element with that id on
    // another layer is not found.
    for (SLayerElement* e = layer ? layer->m_elements.first : nullptr; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

// The first named element of the layer whose name matches, without case.
SLayerElement* ElementNamed(const CLayer* layer, const char* name) {
    // Elements without a name are skipped, and the comparison ignores case, so "Back" matches
    // "back".
    if (!layer || !name) return nullptr;
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next)
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    return nullptr;
}

// A new element on the layer with the next element id; set up at once only
// in the running room (a stored room's elements are set up when it is entered).
int32_t Attach(CRoom* room, CLayer* layer, SLayerElement* element) {
    // Answers the id AddElement gives back, which the create built-ins return.
    return CLayerManager::AddElement(room, layer, element, room == Room_Current);
}

// The array holds the values in vector order.
void MakeArray(SValue& result, const std::vector<double>& values) {
    Graphics_MakeRealArray(result, values.data(), int(values.size()));
}

// Negative ids are not looked up, and an instance flagged as deleted counts as missing.
CInstance* LiveInstance(int32_t id) {
    CInstance* i = id >= 0 ? Instance_IdMap.Find(id) : nullptr;
    return i && !(i->flags & INSTANCE_DELETED) ? i : nullptr;
}

// Null for every element that is not an instance element.
inline CInstance* ElementInstance(SLayerElement* e) {
    return e->kind == eLayerElement_Instance ? static_cast<SLayerInstanceElement*>(e)->instance : nullptr;
}

// All five parameters are named here, so routines that ignore argc or args cast them to void.
#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)

// ---- layers -----------------------------------------------------------------------------------

BUILTIN(layer_get_id) {
    // Looks the layer up by name only; a numeric argument is read through KLGS as well.
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_id() - wrong number of arguments")) return;
    if (CLayer* l = CLayerManager::GetLayerFromName(Target(), KLGS(args, 0))) result.SetReal(l->m_id);
}

BUILTIN(layer_get_id_at_depth) {
    const double none = -1;
    // Even a miss returns an array: the default is a one-element array holding -1.
    Graphics_MakeRealArray(result, &none, 1);
    if (!CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    CRoom* room = Target();
    if (!room) return;
    const int32_t depth = KLGI32(args, 0);
    std::vector<double> ids;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        if (!l->m_dynamic && l->m_depth == depth) ids.push_back(l->m_id);
    // The default array is replaced only when some layer matched.
    if (!ids.empty()) MakeArray(result, ids);
}

BUILTIN(layer_get_depth) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    if (CLayer* l = LayerArg(room, args, 0)) result.SetReal(l->m_depth);
    else Note("layer_get_depth() - layer not found in current room\n");
}

BUILTIN(layer_create) {
    result.SetReal(-1);
    // Only a missing depth is an error; the name is optional, and further arguments are ignored.
    if (argc < 1) {
        Code_Error_Show("layer_create() - must have at least 1 argument", false);
        return;
    }
    const int32_t depth = KLGI32(args, 0);
    const char* name = argc > 1 ? KLGS(args, 1) : nullptr;
    CRoom* room = Target();
    // A layer outside every room would be lost.
    CLayer* layer = room ? CLayerManager::AddLayer(room, depth, name) : nullptr;
    // A null room and a failed AddLayer give the same error.
    if (!layer) {
        Code_Error_Show("layer_create() - can't create layer", false);
        return;
    }
    // An unnamed layer gets "_layer_" followed by its id in hex, so id 26 becomes "_layer_1a";
    // seven characters, up to eight hex digits and the terminator fit the 16 bytes.
    if (!name) {
        char generated[16];
        snprintf(generated, sizeof generated, "%s_%x", "_layer", unsigned(layer->m_id));
        CLayerManager::SetLayerName(layer, generated);
    }
    result.SetReal(layer->m_id);
}

BUILTIN(layer_destroy) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_destroy() - layer not found in current room\n");
        return;
    }
    // A stored room's instance elements hold only ids, which may name live
    // instances of the running room: those elements go without destroying.
    if (room != Room_Current)
        while (SLayerElement* e = layer->m_elements.first) CLayerManager::RemoveElementFromLayer(room, layer, e, false);
    // The layer is removed by id; in the running room it reaches RemoveLayer with its elements
    // still in place.
    CLayerManager::RemoveLayer(room, layer->m_id);
}

BUILTIN(layer_destroy_instances) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // Destroy events may change the layer: take the ids first and find each
    // element again before it goes.
    const int32_t layerID = layer->m_id;
    // Only instance elements are collected; other elements stay on the layer.
    std::vector<int32_t> ids;
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next)
        if (e->kind == eLayerElement_Instance) ids.push_back(e->id);
    for (int32_t id : ids) {
        // The layer is looked up again on each pass, and the loop ends once it is gone.
        CLayer* now = CLayerManager::GetLayerFromID(room, layerID);
        if (!now) return;
        CLayer* on = nullptr;
        SLayerElement* e = CLayerManager::GetElementFromID(room, id, &on);
        // An element that has vanished or moved to another layer is passed over.
        if (!e || on != now) continue;
        // The instance is destroyed along with its element only in the running room, and only when
        // instanceID is not -14; otherwise just the element goes.
        const bool holdsInstance = room == Room_Current && static_cast<SLayerInstanceElement*>(e)->instanceID != -14;
        CLayerManager::RemoveElementFromLayer(room, now, e, holdsInstance);
    }
}

BUILTIN(layer_add_instance) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Code_Error_Show("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    // Argument 1 is the instance id.
    const int32_t id = KLGI32(args, 1);
    // A stored room keeps only ids: an element already holding this id is taken off its layer
    // first, so the id ends up on exactly one layer, and then a fresh instance element is
    // attached.
    if (room != Room_Current) {
        if (SLayerElement* e = room->m_instanceElementLookup.Find(id); e && e->layer)
            CLayerManager::RemoveInstanceIdFromLayer(room, e->layer, id);
        auto* element = static_cast<SLayerInstanceElement*>(CLayerManager::AllocElement(eLayerElement_Instance));
        element->instanceID = id;
        Attach(room, layer, element);
        return;
    }
    // In the running room the instance must exist and must not be flagged as deleted.
    CInstance* instance = LiveInstance(id);
    if (!instance) {
        Code_Error_Show("layer_add_instance() - could not find specified instance", false);
        return;
    }
    // An instance already on a layer leaves that layer first.
    if (instance->flags & INSTANCE_ON_LAYER) {
        CLayer* current = CLayerManager::GetLayerFromID(room, instance->layerId);
        // Taking the instance off the dynamic layer it alone holds would
        // remove the very layer it is to go on: it is already there.
        if (current == layer && layer->m_dynamic && layer->m_elements.count == 1) return;
        if (current) {
            CLayerManager::RemoveInstanceFromLayer(room, current, instance);
        } else {
            // When its layer id no longer resolves, only the instance's own record needs clearing.
            instance->flags &= ~INSTANCE_ON_LAYER;
            instance->layerId = -1;
        }
        // The removal may have taken an emptied dynamic layer: only a layer
        // still in the room receives the instance.
        if (CLayerManager::GetLayerFromID(room, layer->m_id) != layer) {
            // The instance then goes wherever AddInstance places it, and the call ends.
            CLayerManager::AddInstance(room, instance);
            return;
        }
    }
    // Reached for an instance on no layer, or for one just removed while the target layer still
    // exists.
    CLayerManager::AddInstanceToLayer(room, layer, instance);
}

// True for the object itself or any object that descends from it; an instance without an object
// record matches only its own index.
bool InstanceOfObject(const CInstance* instance, int32_t objectIndex) {
    if (instance->objectIndex == objectIndex) return true;
    return instance->pObject && instance->pObject->IsDescendantOf(objectIndex);
}

BUILTIN(layer_has_instance) {
    // A miss answers -1, not 0; only a match sets 1.
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t which = KLGI32(args, 1);
    // Values above 99999 are taken as instance ids, and smaller ones as object indices.
    if (which > 99999) {
        const CInstance* instance = LiveInstance(which);
        if (!instance) {
            Note("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // Checks the instance's own layer record rather than the layer's list.
        if ((instance->flags & INSTANCE_ON_LAYER) && instance->layerId == layer->m_id) result.SetReal(1);
        return;
    }
    // Any instance on this layer of the object, or of a descendant, gives 1.
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
        const CInstance* instance = ElementInstance(e);
        if (instance && InstanceOfObject(instance, which)) {
            result.SetReal(1);
            return;
        }
    }
}

BUILTIN(layer_set_visible) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    // Argument 1 is converted to a boolean.
    if (CLayer* l = LayerArg(room, args, 0)) l->m_visible = KLGB(args, 1);
    else Note("layer_set_visible() - could not find specified layer in current room\n");
}

BUILTIN(layer_get_visible) {
    // 0 is the answer for a wrong count, for no room and for a missing layer alike.
    result.SetReal(0);
    if (!CountIs(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    if (CLayer* l = LayerArg(room, args, 0)) result.SetReal(l->m_visible ? 1 : 0);
    else Note("layer_get_visible() - could not find specified layer in current room\n");
}

BUILTIN(layer_exists) {
    result.SetReal(0);
    if (!CountIs(argc, 1, "layer_exists() - wrong number of arguments")) return;
    // There is no console note: a missing layer simply answers 0.
    if (LayerArg(Target(), args, 0)) result.SetReal(1);
}

// The silent layer setters and getters: one float or int field each.
#define LAYER_SET(name, field, getter)                                          \
    BUILTIN(name) {                                                             \
        result.SetReal(-1);                                                     \
        if (!CountIs(argc, 2, #name "() - wrong number of arguments")) return; \
        if (CLayer* l = LayerArg(Target(), args, 0)) l->field = getter(args, 1); \
    }
// Unlike the element getters, the fallback is written before the count check, so a wrong count
// also answers it rather than -1.
#define LAYER_GET(name, field, fallback)                                        \
    BUILTIN(name) {                                                             \
        result.SetReal(fallback);                                               \
        if (!CountIs(argc, 1, #name "() - wrong number of arguments")) return; \
        if (CLayer* l = LayerArg(Target(), args, 0)) result.SetReal(l->field);  \
    }

// Offsets and speeds are floats with a fallback of 0, while the shader and script getters fall
// back to -1; scripts have no macro setter and go through SetLayerScript.
LAYER_SET(layer_x, m_xoffset, KLGF)
LAYER_SET(layer_y, m_yoffset, KLGF)
LAYER_GET(layer_get_x, m_xoffset, 0)
LAYER_GET(layer_get_y, m_yoffset, 0)
LAYER_SET(layer_hspeed, m_hspeed, KLGF)
LAYER_SET(layer_vspeed, m_vspeed, KLGF)
LAYER_GET(layer_get_hspeed, m_hspeed, 0)
LAYER_GET(layer_get_vspeed, m_vspeed, 0)
LAYER_SET(layer_shader, m_shader, KLGI32)
LAYER_GET(layer_get_script_begin, m_beginScript, -1)
LAYER_GET(layer_get_script_end, m_endScript, -1)
LAYER_GET(layer_get_shader, m_shader, -1)

void SetLayerScript(SValue& result, int argc, SValue* args, const char* message, bool begin) {
    // Shared by layer_script_begin and layer_script_end; the result stays -1 in every case.
    result.SetReal(-1);
    if (!CountIs(argc, 2, message)) return;
    CLayer* l = LayerArg(Target(), args, 0);
    if (!l) return;
    const int32_t script = KLGI32(args, 1);
    (begin ? l->m_beginScript : l->m_endScript) = script;
    // Any script other than -1 makes sure the layer script instance exists, so setting -1 clears a
    // script without creating that instance.
    if (script != -1) CLayerManager::EnsureScriptInstance();
}
BUILTIN(layer_script_begin) {
    SetLayerScript(result, argc, args, "layer_script_begin() - wrong number of arguments", true);
}
BUILTIN(layer_script_end) {
    SetLayerScript(result, argc, args, "layer_script_end() - wrong number of arguments", false);
}

BUILTIN(layer_set_target_room) {
    (void)result;
    // Without an argument the target is left unchanged and no error is shown; the value holds
    // until it is reset or set again.
    if (argc >= 1) g_LayerTargetRoom = KLGI32(args, 0);
}
BUILTIN(layer_get_target_room) {
    (void)argc;
    (void)args;
    // Answers the stored target, which is -1 after a reset.
    result.SetReal(g_LayerTargetRoom);
}
BUILTIN(layer_reset_target_room) {
    (void)result;
    (void)argc;
    (void)args;
    g_LayerTargetRoom = -1;
}

BUILTIN(layer_get_all) {
    (void)args;
    result.SetReal(-1);
    // Any argument at all is an error here.
    if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    std::vector<double> ids;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        if (!l->m_dynamic) ids.push_back(l->m_id);
    MakeArray(result, ids);
}

BUILTIN(layer_get_all_elements) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<double> ids;
    // Ids of every element kind, instances included, in list order.
    ids.reserve(size_t(layer->m_elements.count));
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) ids.push_back(e->id);
    MakeArray(result, ids);
}

BUILTIN(layer_get_name) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    CRoom* room = Target();
    if (!room) return;
    // A layer without a name answers the empty string.
    if (CLayer* l = LayerArg(room, args, 0)) result.SetString(l->m_pName ? l->m_pName : "");
    else Note("layer_get_name() - can't find specified layer\n");
}

BUILTIN(layer_depth) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = KLGI32(args, 1);
    // The same depth leaves everything untouched.
    if (depth == layer->m_depth) return;
    // Each instance on the layer then takes the new depth as a float, and AddOnce keeps any
    // instance from being queued twice.
    CLayerManager::SetLayerDepth(room, layer, depth, false);
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
        CInstance* instance = ElementInstance(e);
        if (!instance) continue;
        instance->depth = float(depth);
        Run_DepthChangedList.AddOnce(instance);
    }
}

BUILTIN(layer_get_element_layer) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = Target();
    if (!room) {
        Note("layer_get_element_layer() - room is invalid\n");
        return;
    }
    // Looked up across the whole room; the answer is the id of whichever layer holds the element.
    SLayerElement* e = ElementArg(room, args, 0);
    if (!e) Note("layer_get_element_layer() - can't find specified element\n");
    else if (!e->layer) Note("layer_get_element_layer() - element is not on a valid layer\n");
    else result.SetReal(e->layer->m_id);
}

BUILTIN(layer_get_element_type) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = Target();
    if (!room) {
        Note("layer_get_element_type() - room is invalid\n");
        return;
    }
    // The kind number is returned as it is.
    if (SLayerElement* e = ElementArg(room, args, 0)) result.SetReal(e->kind);
    else Note("layer_get_element_type() - can't find specified element\n");
}

BUILTIN(layer_element_move) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Target();
    if (!room) {
        Note("layer_element_move() - room is invalid\n");
        return;
    }
    SLayerElement* e = ElementArg(room, args, 0);
    if (!e) {
        Note("layer_element_move() - can't find specified element\n");
        return;
    }
    // The target layer is found by id only, so a layer name finds nothing here.
    CLayer* layer = CLayerManager::GetLayerFromID(room, KLGI32(args, 1));
    if (!layer) {
        Note("layer_element_move() - can't find target layer\n");
        return;
    }
    CLayerManager::MoveElementToLayer(room, e, layer);
}

BUILTIN(layer_force_draw_depth) {
    (void)result;
    if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    g_LayerForceDrawDepth = KLGB(args, 0);
    const float depth = float(KLGI32(args, 1));
    // Clamped to -16000..16000, so 20000 is stored as 16000; the enable flag is stored whatever
    // the depth.
    g_LayerForcedDepth = depth < -16000.0f ? -16000.0f : (depth > 16000.0f ? 16000.0f : depth);
}
BUILTIN(layer_is_draw_depth_forced) {
    (void)argc;
    (void)args;
    result.SetReal(g_LayerForceDrawDepth ? 1 : 0);
}
BUILTIN(layer_get_forced_depth) {
    (void)argc;
    (void)args;
    result.SetReal(g_LayerForcedDepth);
}

// Deactivated instances' elements sit at the end of a layer's list: activation
// walks back from the end to the first active instance, deactivation forward
// from the start to the first deactivated one.
BUILTIN(instance_activate_layer) {
    // Always answers 0, even when the layer is found.
    result.SetReal(0);
    if (!CountIs(argc, 1, "instance_activate_layer() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(Target(), args, 0);
    if (!layer) return;
    for (SLayerElement* e = layer->m_elements.last; e; e = e->previous) {
        CInstance* instance = ElementInstance(e);
        // Elements that are not instances are skipped without ending the walk.
        if (!instance) continue;
        if (!(instance->flags & INSTANCE_DEACTIVATED)) break;
        instance->SetDeactivated(false);
        // Each changed instance is also queued on Run_PendingActivations.
        Run_PendingActivations.Add(instance);
    }
}

BUILTIN(instance_deactivate_layer) {
    result.SetReal(0);
    if (!CountIs(argc, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(Target(), args, 0);
    if (!layer) return;
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
        CInstance* instance = ElementInstance(e);
        if (!instance) continue;
        if (instance->flags & INSTANCE_DEACTIVATED) break;
        instance->SetDeactivated(true);
        Run_PendingActivations.Add(instance);
    }
}

// ---- background and sprite elements -----------------------------------------------------------

// The element named like its layer, when that first such element is of the kind.
void IdOfElementNamed(SValue& result, const CLayer* layer, const char* name, int32_t kind) {
    // Only the first element with a matching name counts: if it is of another kind, no later match
    // is looked for.
    const SLayerElement* e = ElementNamed(layer, name);
    if (e && e->kind == kind) result.SetReal(e->id);
}

BUILTIN(layer_background_get_id) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_background_get_id() - wrong number of arguments")) return;
    const CLayer* layer = LayerArg(Target(), args, 0);
    // The background sought is the one named after the layer itself.
    if (layer) IdOfElementNamed(result, layer, layer->m_pName, eLayerElement_Background);
}

BUILTIN(layer_sprite_get_id) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_sprite_get_id() - wrong number of arguments")) return;
    const CLayer* layer = LayerArg(Target(), args, 0);
    // Here the element name comes from argument 1.
    if (layer) IdOfElementNamed(result, layer, KLGS(args, 1), eLayerElement_Sprite);
}

// 1 when the layer's first element with the id is of the kind.
void ElementExists(SValue& result, int argc, SValue* args, const char* message, int32_t kind) {
    result.SetReal(0);
    if (!CountIs(argc, 2, message)) return;
    // Only the given layer is searched; a missing layer or id answers 0.
    const SLayerElement* e = ElementOnLayer(LayerArg(Target(), args, 0), KLGI32(args, 1));
    if (e && e->kind == kind) result.SetReal(1);
}
BUILTIN(layer_background_exists) {
    ElementExists(result, argc, args, "layer_background_exists() - wrong number of arguments", eLayerElement_Background);
}
BUILTIN(layer_sprite_exists) {
    ElementExists(result, argc, args, "layer_sprite_exists() - wrong number of arguments", eLayerElement_Sprite);
}

BUILTIN(layer_background_create) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_background_create() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // Allocated as a background element; its data block is a separate allocation reached through
    // the element.
    auto* e = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(eLayerElement_Background));
    // The data is set in full on the next line, from fixed defaults and argument 1.
    e->data = static_cast<SLayerBackgroundData*>(VN_Alloc(sizeof(SLayerBackgroundData)));
    *e->data = SLayerBackgroundData{true, false, KLGI32(args, 1), false, false, 1.0f, 1.0f, false, -1, 1.0f, 0.0f, 1.0f, 0};
    result.SetReal(Attach(room, layer, e));
}

BUILTIN(layer_sprite_create) {
    result.SetReal(-1);
    if (!CountIs(argc, 4, "layer_sprite_create() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Position and sprite come from arguments 1 to 3; the other fields keep what AllocElement gave
    // them.
    auto* e = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
    e->x = KLGF(args, 1);
    e->y = KLGF(args, 2);
    e->spriteIndex = KLGI32(args, 3);
    result.SetReal(Attach(room, layer, e));
}

// Removes the element, whatever its kind; an instance element's instance
// stays alive, and a dynamic layer emptied by the removal goes.
void DestroyElement(SValue& result, int argc, SValue* args, const char* message) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, message)) return;
    // Kind is not checked, so the four destroy names are interchangeable and a tile id given to
    // layer_sprite_destroy removes the tile; nothing here reports a missing id.
    if (CRoom* room = Target()) CLayerManager::RemoveElement(room, KLGI32(args, 0), true, false);
}
BUILTIN(layer_background_destroy) {
    DestroyElement(result, argc, args, "layer_background_destroy() - wrong number of arguments");
}
BUILTIN(layer_sprite_destroy) {
    DestroyElement(result, argc, args, "layer_sprite_destroy() - wrong number of arguments");
}
BUILTIN(layer_tilemap_destroy) {
    DestroyElement(result, argc, args, "layer_tilemap_destroy() - wrong number of arguments");
}
BUILTIN(layer_tile_destroy) {
    DestroyElement(result, argc, args, "layer_tile_destroy() - wrong number of arguments");
}

// Function forms of the argument readers, so that the setter macros can call getter(args, index)
// with any of them.
inline bool BoolArg(const SValue* args, int index) { return KLGB(args, index); }
inline int32_t IntArg(const SValue* args, int index) { return KLGI32(args, index); }
inline float FloatArg(const SValue* args, int index) { return KLGF(args, index); }

// Element setters convert their value only when the element qualifies;
// getters answer the field, or their default for a missing element (-1 after
// a wrong argument count).
#define ELEMENT_SET(name, find, field, getter)                                  \
    BUILTIN(name) {                                                             \
        result.SetReal(-1);                                                     \
        if (!CountIs(argc, 2, #name "() - wrong number of arguments")) return; \
        if (auto* e = find(args, 0)) e->field = getter(args, 1);                \
    }
#define ELEMENT_GET(name, find, field, fallback, as)                            \
    BUILTIN(name) {                                                             \
        result.SetReal(-1);                                                     \
        if (!CountIs(argc, 1, #name "() - wrong number of arguments")) return; \
        result.SetReal(fallback);                                               \
        if (auto* e = find(args, 0)) result.SetReal(double(as(e->field)));      \
    }

// Converters used by ELEMENT_GET and TILE_GET: AsSigned reads a stored 0xFFFFFFFF blend as -1,
// while AsUnsigned reads the same word as 4294967295.
inline double AsIs(double v) { return v; }
inline double AsBool(bool v) { return v ? 1.0 : 0.0; }
inline double AsSigned(uint32_t v) { return double(int32_t(v)); }
inline double AsUnsigned(uint32_t v) { return double(v); }

// Written out by hand; it is also registered as layer_background_change.
BUILTIN(layer_background_sprite) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "layer_background_sprite() - wrong number of arguments")) return;
    if (SLayerBackgroundData* d = BackgroundArg(args, 0)) d->spriteIndex = KLGI32(args, 1);
}
// Every background setter and getter reaches the data block through BackgroundArg; the sprite ones
// below work on the element itself through SpriteArg. A missing element leaves the default in
// place.
ELEMENT_SET(layer_background_visible, BackgroundArg, visible, BoolArg)
ELEMENT_SET(layer_background_htiled, BackgroundArg, htiled, BoolArg)
ELEMENT_SET(layer_background_vtiled, BackgroundArg, vtiled, BoolArg)
ELEMENT_SET(layer_background_xscale, BackgroundArg, xscale, FloatArg)
ELEMENT_SET(layer_background_yscale, BackgroundArg, yscale, FloatArg)
ELEMENT_SET(layer_background_stretch, BackgroundArg, stretch, BoolArg)
ELEMENT_SET(layer_background_blend, BackgroundArg, blend, IntArg)
ELEMENT_SET(layer_background_alpha, BackgroundArg, alpha, FloatArg)
ELEMENT_SET(layer_background_index, BackgroundArg, imageIndex, FloatArg)
ELEMENT_SET(layer_background_speed, BackgroundArg, imageSpeed, FloatArg)
ELEMENT_GET(layer_background_get_visible, BackgroundArg, visible, 1, AsBool)
ELEMENT_GET(layer_background_get_sprite, BackgroundArg, spriteIndex, -1, AsIs)
ELEMENT_GET(layer_background_get_htiled, BackgroundArg, htiled, 0, AsBool)
ELEMENT_GET(layer_background_get_vtiled, BackgroundArg, vtiled, 0, AsBool)
ELEMENT_GET(layer_background_get_xscale, BackgroundArg, xscale, 1, AsIs)
ELEMENT_GET(layer_background_get_yscale, BackgroundArg, yscale, 1, AsIs)
ELEMENT_GET(layer_background_get_stretch, BackgroundArg, stretch, 0, AsBool)
ELEMENT_GET(layer_background_get_blend, BackgroundArg, blend, 0, AsSigned)
ELEMENT_GET(layer_background_get_alpha, BackgroundArg, alpha, 0, AsIs)
ELEMENT_GET(layer_background_get_index, BackgroundArg, imageIndex, -1, AsIs)
ELEMENT_GET(layer_background_get_speed, BackgroundArg, imageSpeed, 0, AsIs)

ELEMENT_SET(layer_sprite_change, SpriteArg, spriteIndex, IntArg)
ELEMENT_SET(layer_sprite_index, SpriteArg, imageIndex, FloatArg)
ELEMENT_SET(layer_sprite_speed, SpriteArg, imageSpeed, FloatArg)
ELEMENT_SET(layer_sprite_xscale, SpriteArg, xscale, FloatArg)
ELEMENT_SET(layer_sprite_yscale, SpriteArg, yscale, FloatArg)
ELEMENT_SET(layer_sprite_angle, SpriteArg, angle, FloatArg)
ELEMENT_SET(layer_sprite_blend, SpriteArg, blend, IntArg)
ELEMENT_SET(layer_sprite_alpha, SpriteArg, alpha, FloatArg)
ELEMENT_SET(layer_sprite_x, SpriteArg, x, FloatArg)
ELEMENT_SET(layer_sprite_y, SpriteArg, y, FloatArg)
ELEMENT_GET(layer_sprite_get_sprite, SpriteArg, spriteIndex, -1, AsIs)
ELEMENT_GET(layer_sprite_get_index, SpriteArg, imageIndex, -1, AsIs)
ELEMENT_GET(layer_sprite_get_speed, SpriteArg, imageSpeed, 0, AsIs)
ELEMENT_GET(layer_sprite_get_xscale, SpriteArg, xscale, 1, AsIs)
ELEMENT_GET(layer_sprite_get_yscale, SpriteArg, yscale, 1, AsIs)
ELEMENT_GET(layer_sprite_get_angle, SpriteArg, angle, 0, AsIs)
ELEMENT_GET(layer_sprite_get_blend, SpriteArg, blend, 0, AsUnsigned)
ELEMENT_GET(layer_sprite_get_alpha, SpriteArg, alpha, 0, AsIs)
ELEMENT_GET(layer_sprite_get_x, SpriteArg, x, 0, AsIs)
ELEMENT_GET(layer_sprite_get_y, SpriteArg, y, 0, AsIs)

// ---- tile elements --------------------------------------------------------------------------

BUILTIN(layer_tile_exists) {
    result.SetReal(0);
    // Takes one or two arguments, the only tile built-in that does.
    if (argc != 1 && argc != 2) {
        Code_Error_Show("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    CRoom* room = Target();
    if (!room) return;
    if (argc == 1) {
        // With one argument, any element with that id counts, whatever its kind.
        if (ElementArg(room, args, 0)) result.SetReal(1);
        return;
    }
    // With two, the id must be on that layer and must be a tile.
    const SLayerElement* e = ElementOnLayer(LayerArg(room, args, 0), KLGI32(args, 1));
    if (e && e->kind == eLayerElement_Tile) result.SetReal(1);
}

BUILTIN(layer_tile_create) {
    result.SetReal(-1);
    if (!CountIs(argc, 8, "layer_tile_create() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Seven fields come from arguments 1 to 7, and a new tile starts visible.
    auto* t = static_cast<SLayerTileElement*>(CLayerManager::AllocElement(eLayerElement_Tile));
    t->x = KLGF(args, 1);
    t->y = KLGF(args, 2);
    t->backgroundIndex = KLGI32(args, 3);
    t->sourceX = KLGI32(args, 4);
    t->sourceY = KLGI32(args, 5);
    t->width = KLGI32(args, 6);
    t->height = KLGI32(args, 7);
    t->visible = true;
    result.SetReal(Attach(room, layer, t));
}

// Tile blend is read unsigned.
inline uint32_t BlendArg(const SValue* args, int index) { return KLGU32(args, index); }
// Any nonzero value makes a tile visible, 0.25 included, whereas the tile-word setters need more
// than 0.5.
inline bool NonZeroArg(const SValue* args, int index) { return KLGF(args, index) != 0.0f; }

// Works as ELEMENT_SET does, but quotes the name in its count message.
#define TILE_SET(name, field, getter)                                                  \
    BUILTIN(name) {                                                                    \
        result.SetReal(-1);                                                            \
        if (!CountIs(argc, 2, "\"" #name "\"() - wrong number of arguments")) return; \
        if (SLayerTileElement* t = TileArg(args, 0)) t->field = getter(args, 1);       \
    }
// Unlike ELEMENT_GET, the fallback is written before the count check, so a wrong count answers the
// fallback rather than -1.
#define TILE_GET(name, field, fallback, as)                                            \
    BUILTIN(name) {                                                                    \
        result.SetReal(fallback);                                                      \
        if (!CountIs(argc, 1, "\"" #name "\"() - wrong number of arguments")) return; \
        if (SLayerTileElement* t = TileArg(args, 0)) result.SetReal(double(as(t->field))); \
    }

// layer_tile_change and layer_tile_get_sprite write and read the same field, backgroundIndex.
TILE_SET(layer_tile_change, backgroundIndex, IntArg)
TILE_SET(layer_tile_xscale, xscale, FloatArg)
TILE_SET(layer_tile_yscale, yscale, FloatArg)
TILE_SET(layer_tile_blend, blend, BlendArg)
TILE_SET(layer_tile_alpha, alpha, FloatArg)
TILE_SET(layer_tile_x, x, FloatArg)
TILE_SET(layer_tile_y, y, FloatArg)
TILE_SET(layer_tile_visible, visible, NonZeroArg)
TILE_GET(layer_tile_get_sprite, backgroundIndex, -1, AsIs)
TILE_GET(layer_tile_get_xscale, xscale, 1, AsIs)
TILE_GET(layer_tile_get_yscale, yscale, 1, AsIs)
TILE_GET(layer_tile_get_blend, blend, 0, AsUnsigned)
TILE_GET(layer_tile_get_alpha, alpha, 0, AsIs)
TILE_GET(layer_tile_get_x, x, 0, AsIs)
TILE_GET(layer_tile_get_y, y, 0, AsIs)
TILE_GET(layer_tile_get_visible, visible, 0, AsBool)

BUILTIN(layer_tile_region) {
    result.SetReal(-1);
    if (!CountIs(argc, 5, "layer_tile_region() - wrong number of arguments")) return;
    SLayerTileElement* t = TileArg(args, 0);
    if (!t) return;
    // All four region values are replaced together, and none is checked against the tileset.
    t->sourceX = KLGI32(args, 1);
    t->sourceY = KLGI32(args, 2);
    t->width = KLGI32(args, 3);
    t->height = KLGI32(args, 4);
}

BUILTIN(layer_tile_get_region) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_tile_get_region() - wrong number of arguments")) return;
    if (const SLayerTileElement* t = TileArg(args, 0)) {
        // Answers [sourceX, sourceY, width, height]; a missing tile answers the plain real -1, not
        // an array.
        const double region[4] = {double(t->sourceX), double(t->sourceY), double(t->width), double(t->height)};
        Graphics_MakeRealArray(result, region, 4);
    }
}

BUILTIN(layer_instance_get_instance) {
    // The default is TARGET_NOONE; a match answers the stored instance id, whether or not that
    // instance exists.
    result.SetReal(TARGET_NOONE);
    if (!CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    if (auto* e = ElementOfKind<SLayerInstanceElement>(Target(), args, 0, eLayerElement_Instance)) result.SetReal(e->instanceID);
}

// ---- tilemaps -------------------------------------------------------------------------------

// Cells read from the archive are shared with it: a write first gives the map
// storage of its own, so the archive image (and a restart) keeps the original.
uint32_t* WritableCells(SLayerTilemapElement* t) {
    // A map with null cells is returned as it is.
    if (t->cells && Archive_Contains(t->cells)) {
        // Four bytes per cell, so a 10 by 8 map copies 320 bytes; the archive's own cells are not
        // freed.
        const size_t bytes = sizeof(uint32_t) * size_t(t->width) * size_t(t->height);
        auto* own = static_cast<uint32_t*>(VN_Alloc(bytes));
        memcpy(own, t->cells, bytes);
        t->cells = own;
    }
    return t->cells;
}

// A map passes only when it has storage and both sizes are positive.
bool HasCells(const SLayerTilemapElement* t) { return t->cells && t->width > 0 && t->height > 0; }

// The tilemap of the first argument, with its console note when missing.
SLayerTilemapElement* TilemapOrNote(const SValue* args, const char* note) {
    // A null note suppresses the console line.
    SLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t && note) Note(note);
    return t;
}

// Both sides are compared as 64-bit signed values: with 48 tiles, index 47 fits and 48 does not.
bool IndexFits(const CBackground* tileset, uint32_t index) { return int64_t(index) < int64_t(tileset->m_tileCount); }

BUILTIN(layer_tilemap_get_id) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "layer_tilemap_get_id() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    const CLayer* layer = LayerArg(room, args, 0);
    // The tilemap sought is the one named after the layer.
    if (!layer) Note("layer_tilemap_get_id() - specified tilemap not found\n");
    else IdOfElementNamed(result, layer, layer->m_pName, eLayerElement_Tilemap);
}

BUILTIN(layer_tilemap_exists) {
    result.SetReal(0);
    if (!CountIs(argc, 2, "layer_tilemap_exists() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    const CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // Only this layer is searched, and the element must be a tilemap.
    const SLayerElement* e = ElementOnLayer(layer, KLGI32(args, 1));
    if (e && e->kind == eLayerElement_Tilemap) result.SetReal(1);
}

BUILTIN(layer_tilemap_create) {
    result.SetReal(-1);
    if (!CountIs(argc, 6, "layer_tilemap_create() - wrong number of arguments")) return;
    CRoom* room = Target();
    if (!room) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Note("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    auto* t = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
    t->x = KLGF(args, 1);
    t->y = KLGF(args, 2);
    // The tileset index is stored unchecked; the setters check against it later.
    t->tileset = KLGI32(args, 3);
    // A negative or oversized size makes a map of 0 by 0 cells.
    int32_t width = KLGI32(args, 4), height = KLGI32(args, 5);
    // The product is taken in 64 bits, so 100000 by 100000 gives 10^10 instead of wrapping, and
    // that is over the limit.
    int64_t cells = int64_t(width) * int64_t(height);
    if (width < 0 || height < 0 || cells > TILEMAP_MAX_CELLS) {
        width = height = 0;
        cells = 0;
    }
    t->width = width;
    t->height = height;
    // Cells start zeroed; a map 0 wide or 0 high gets no storage at all, which HasCells rejects
    // later.
    t->cells = width > 0 && height > 0 ? static_cast<uint32_t*>(VN_AllocClear(sizeof(uint32_t) * size_t(cells))) : nullptr;
    result.SetReal(Attach(room, layer, t));
}

// Position and size getters for tilemaps fall back to -1 rather than 0.
ELEMENT_SET(tilemap_tileset, TilemapArg, tileset, IntArg)
ELEMENT_SET(tilemap_x, TilemapArg, x, FloatArg)
ELEMENT_SET(tilemap_y, TilemapArg, y, FloatArg)
ELEMENT_GET(tilemap_get_tileset, TilemapArg, tileset, -1, AsIs)
ELEMENT_GET(tilemap_get_width, TilemapArg, width, -1, AsIs)
ELEMENT_GET(tilemap_get_height, TilemapArg, height, -1, AsIs)
ELEMENT_GET(tilemap_get_x, TilemapArg, x, -1, AsIs)
ELEMENT_GET(tilemap_get_y, TilemapArg, y, -1, AsIs)

void TileSize(SValue& result, int argc, SValue* args, const char* countMessage, const char* noTileset, bool width) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, countMessage)) return;
    const SLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) return;
    // Tile size belongs to the tileset, not the map; a missing tileset shows an error and keeps
    // -1.
    const CBackground* tileset = Background_Get(t->tileset);
    if (!tileset) Code_Error_Show(noTileset, false);
    else result.SetReal(width ? tileset->m_tileWidth : tileset->m_tileHeight);
}
BUILTIN(tilemap_get_tile_width) {
    TileSize(result, argc, args, "tilemap_get_tile_width() - wrong number of arguments",
             "tilemap_get_tile_width() - could not find tileset for this map", true);
}
BUILTIN(tilemap_get_tile_height) {
    TileSize(result, argc, args, "tilemap_get_tile_height() - wrong number of arguments",
             "tilemap_get_tile_height() - could not find tileset for this map", false);
}

BUILTIN(tilemap_set) {
    // Answers true only once a cell has been written.
    result.SetBool(false);
    if (!CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    SLayerTilemapElement* t = TilemapOrNote(args, "tilemap_set() - couldn't find specified tilemap\n");
    if (!t) return;
    if (!HasCells(t)) {
        Note("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // The word arrives as an int32 and is stored as the same 32 bits.
    const auto data = uint32_t(KLGI32(args, 1));
    const int32_t x = KLGI32(args, 2), y = KLGI32(args, 3);
    // A cell outside the map is ignored silently and answers false.
    if (x < 0 || x >= t->width || y < 0 || y >= t->height) return;
    // Without a tileset there is nothing to check against: the word is kept.
    const CBackground* tileset = Background_Get(t->tileset);
    // Only the index bits left after both masks are checked: with an all-ones global mask, a map
    // mask of 0xFF and an index of 300, the checked value is 44, while the whole unmasked word is
    // stored.
    if (tileset && !IndexFits(tileset, g_LayerTileMask & t->mask & data & TILE_INDEX_MASK)) {
        Note("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // Cells run row by row: in a 20-wide map, x 3 and y 2 is cell 43; the write goes through
    // WritableCells so that archive cells stay untouched.
    WritableCells(t)[x + int64_t(y) * t->width] = data;
    result.SetBool(true);
}

// The cell under a room position: false (outside, silently) or the cell,
// unclamped. Reports a map without cells and a missing tileset.
struct SCellAt {
    // The tilemap, its tileset, and the cell's column and row.
    SLayerTilemapElement* map;
    const CBackground* tileset;
    int32_t column, row;
};
// Shared by the four pixel built-ins; xIndex is where the x, y pair starts among the arguments.
bool CellAtPixel(const SValue* args, int xIndex, const char* name, bool clamp, SCellAt& at) {
    char text[160];
    snprintf(text, sizeof text, "%s() - couldn't find specified tilemap\n", name);
    SLayerTilemapElement* t = TilemapOrNote(args, text);
    // A map that is not on a layer counts as missing without a note, because the layer's offset is
    // needed below.
    if (!t || !t->layer) return false;
    if (!HasCells(t)) {
        snprintf(text, sizeof text, strcmp(name, "tilemap_set_at_pixel") == 0 ? "%s() - tilemap element corrupted\n"
                                                                                : "%s() - tilemap element corrupted",
                 name);
        Code_Error_Show(text, false);
        return false;
    }
    const CBackground* tileset = Background_Get(t->tileset);
    if (!tileset) {
        snprintf(text, sizeof text, strcmp(name, "tilemap_set_at_pixel") == 0 ? "%s() - could not find tileset for this map\n"
                                                                                : "%s() - could not find tileset for this map",
                 name);
        Code_Error_Show(text, false);
        return false;
    }
    const float x = KLGF(args, xIndex), y = KLGF(args, xIndex + 1);
    // Positions become relative to the map's origin shifted by its layer's offset.
    const float rx = x - t->x - t->layer->m_xoffset;
    const float ry = y - t->y - t->layer->m_yoffset;
    // The pixel extent of the map, multiplied in 64 bits before conversion: 20 tiles of 16 pixels
    // span 320.
    const auto spanX = float(int64_t(tileset->m_tileWidth) * t->width);
    const auto spanY = float(int64_t(tileset->m_tileHeight) * t->height);
    // Written so that a position that is not a number falls outside.
    if (!(rx >= 0.0f && rx < spanX && ry >= 0.0f && ry < spanY)) return false;
    // With tiles 16 wide, rx = 40 gives 2.5 and so column 2.
    int32_t column = int32_t(std::floor(rx * (1.0f / float(tileset->m_tileWidth))));
    int32_t row = int32_t(std::floor(ry * (1.0f / float(tileset->m_tileHeight))));
    // The position is already inside the span, so clamping matters only where rounding in the
    // reciprocal product carries a position just short of the edge up to width or height.
    if (clamp) {
        column = column < 0 ? 0 : (column >= t->width ? t->width - 1 : column);
        row = row < 0 ? 0 : (row >= t->height ? t->height - 1 : row);
    }
    at = SCellAt{t, tileset, column, row};
    return true;
}

BUILTIN(tilemap_set_at_pixel) {
    result.SetBool(false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel() - wrong number of arguments")) return;
    SCellAt at{};
    if (!CellAtPixel(args, 2, "tilemap_set_at_pixel", true, at)) return;
    // Argument 1 is the word and arguments 2 and 3 the position; unlike tilemap_set, a missing
    // tileset fails with an error instead of skipping the check.
    const auto data = uint32_t(KLGI32(args, 1));
    if (!IndexFits(at.tileset, g_LayerTileMask & at.map->mask & data & TILE_INDEX_MASK)) {
        Note("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    WritableCells(at.map)[at.column + int64_t(at.row) * at.map->width] = data;
    result.SetBool(true);
}

BUILTIN(tilemap_get_at_pixel) {
    result.SetReal(-1);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel() - wrong number of arguments")) return;
    SCellAt at{};
    // Answers the cell at the clamped position as an unsigned value.
    if (CellAtPixel(args, 1, "tilemap_get_at_pixel", true, at)) result.SetReal(at.map->cells[at.column + int64_t(at.row) * at.map->width]);
}

BUILTIN(tilemap_get_cell_x_at_pixel) {
    result.SetReal(-1);
    if (!CountIs(argc, 3, "tilemap_get_cell_x_at_pixel() - wrong number of arguments")) return;
    SCellAt at{};
    // Column and row are answered unclamped, as CellAtPixel computed them.
    if (CellAtPixel(args, 1, "tilemap_get_cell_x_at_pixel", false, at)) result.SetReal(at.column);
}

BUILTIN(tilemap_get_cell_y_at_pixel) {
    result.SetReal(-1);
    if (!CountIs(argc, 3, "tilemap_get_cell_y_at_pixel() - wrong number of arguments")) return;
    SCellAt at{};
    if (CellAtPixel(args, 1, "tilemap_get_cell_y_at_pixel", false, at)) result.SetReal(at.row);
}

BUILTIN(tilemap_get) {
    result.SetReal(-1);
    if (!CountIs(argc, 3, "tilemap_get() - wrong number of arguments")) return;
    const SLayerTilemapElement* t = TilemapOrNote(args, "tilemap_get() - couldn't find specified tilemap\n");
    if (!t) return;
    if (!HasCells(t)) {
        Code_Error_Show("tilemap_get() - tilemap element corrupted", false);
        return;
    }
    const int32_t x = KLGI32(args, 1), y = KLGI32(args, 2);
    // Out-of-range cells answer -1 silently, and no tileset is needed.
    if (x < 0 || x >= t->width || y < 0 || y >= t->height) return;
    // The word comes back unsigned: a cell with bit 31 set reads as 2^31 or more, while
    // tile_get_index and the tile-word setters answer signed values.
    result.SetReal(t->cells[x + int64_t(y) * t->width]);
}

// New storage of the new size holding the rectangle both sizes share.
void ResizeTilemap(SLayerTilemapElement* t, int32_t width, int32_t height) {
    // Sizes are compared before clamping, so asking for the current size does nothing.
    if (width == t->width && height == t->height) return;
    // Anything below 2, including 0 and negatives, becomes 1: tilemap_set_width(map, -5) gives
    // width 1.
    if (width < 2) width = 1;
    if (height < 2) height = 1;
    // An oversized request leaves the map as it was.
    if (int64_t(width) * height > TILEMAP_MAX_CELLS) return;
    auto* cells = static_cast<uint32_t*>(VN_AllocClear(sizeof(uint32_t) * size_t(width) * size_t(height)));
    if (t->cells) {
        // Only the overlap is copied: a 4 by 3 map made 2 by 5 keeps 2 cells from each of its 3
        // rows, and the 2 new rows stay zero.
        const int32_t rows = height < t->height ? height : t->height;
        const int32_t columns = width < t->width ? width : t->width;
        for (int32_t r = 0; r < rows; ++r)
            memcpy(cells + int64_t(r) * width, t->cells + int64_t(r) * t->width, sizeof(uint32_t) * size_t(columns > 0 ? columns : 0));
        // Archive-shared cells are left in place; only cells the map owned are freed.
        if (!Archive_Contains(t->cells)) VN_Free(t->cells);
    }
    t->cells = cells;
    t->width = width;
    t->height = height;
}
BUILTIN(tilemap_set_width) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "tilemap_set_width() - wrong number of arguments")) return;
    if (SLayerTilemapElement* t = TilemapArg(args, 0)) ResizeTilemap(t, KLGI32(args, 1), t->height);
}
BUILTIN(tilemap_set_height) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "tilemap_set_height() - wrong number of arguments")) return;
    if (SLayerTilemapElement* t = TilemapArg(args, 0)) ResizeTilemap(t, t->width, KLGI32(args, 1));
}

BUILTIN(tilemap_clear) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "tilemap_clear() - wrong number of arguments")) return;
    SLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) return;
    if (!HasCells(t)) {
        Code_Error_Show("tilemap_clear() - tilemap element corrupted", false);
        return;
    }
    // Every cell gets the same word, with no tileset check.
    const auto data = uint32_t(KLGI32(args, 1));
    uint32_t* cells = WritableCells(t);
    const int64_t count = int64_t(t->width) * t->height;
    for (int64_t i = 0; i < count; ++i) cells[i] = data;
}

BUILTIN(draw_tilemap) {
    result.SetReal(-1);
    if (!CountIs(argc, 3, "draw_tilemap() - wrong number of arguments")) return;
    const SLayerTilemapElement* t = TilemapOrNote(args, "draw_tilemap() - couldn't find specified tilemap\n");
    if (!t) return;
    if (!HasCells(t)) {
        Code_Error_Show("draw_tilemap() - tilemap element corrupted", false);
        return;
    }
    // Drawn at the given position only: a copy without a layer.
    SLayerTilemapElement placed = *t;
    // Without a layer the copy has no layer offset, so it lands exactly at the given x and y; its
    // cells pointer is shared with the original.
    placed.layer = nullptr;
    placed.x = KLGF(args, 1);
    placed.y = KLGF(args, 2);
    // Every cell: a view far wider than any tilemap drawn at a sane position.
    SCullRect everything;
    everything.left = everything.top = -(1 << 28);
    everything.right = everything.bottom = 1 << 28;
    // Null is passed as the second argument.
    Layer_DrawTilemap(everything, nullptr, &placed);
}

BUILTIN(draw_tile) {
    result.SetReal(-1);
    if (!CountIs(argc, 5, "draw_tile() - wrong number of arguments")) return;
    // Argument 0 is a tileset index, not a tilemap.
    const int32_t tilesetIndex = KLGI32(args, 0);
    const CBackground* tileset = Background_Get(tilesetIndex);
    if (!tileset) {
        Note("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const auto data = uint32_t(KLGI32(args, 1));
    // Only the index bits are checked; neither the global mask nor any map mask applies here.
    if (!IndexFits(tileset, data & TILE_INDEX_MASK)) {
        Note("draw_tile() - tile index outside tile set count\n");
        return;
    }
    // Drawn at the current GR_Depth, with argument 2 passed as an integer and arguments 3 and 4 as
    // the position.
    Tileset_DrawTile(tilesetIndex, data, KLGI32(args, 2), KLGF(args, 3), KLGF(args, 4), GR_Depth);
}

BUILTIN(tilemap_set_global_mask) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "tilemap_set_global_mask() - wrong number of arguments")) return;
    // Read unsigned so all 32 bits are kept; tilemap_set and tilemap_set_at_pixel apply it in
    // their index checks.
    g_LayerTileMask = KLGU32(args, 0);
}
BUILTIN(tilemap_get_global_mask) {
    (void)argc;
    (void)args;
    // Answered as an unsigned real.
    result.SetReal(g_LayerTileMask);
}
BUILTIN(tilemap_set_mask) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "tilemap_set_mask() - wrong number of arguments")) return;
    // The per-map mask, which the same two setters also apply in their index checks.
    if (SLayerTilemapElement* t = TilemapOrNote(args, "tilemap_set_mask() - couldn't find specified tilemap\n")) t->mask = KLGU32(args, 1);
}
BUILTIN(tilemap_get_mask) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "tilemap_get_mask() - wrong number of arguments")) return;
    if (const SLayerTilemapElement* t = TilemapOrNote(args, "tilemap_get_mask() - couldn't find specified tilemap\n")) result.SetReal(t->mask);
}
BUILTIN(tilemap_get_frame) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "tilemap_get_frame() - wrong number of arguments")) return;
    // The map's current animation frame, as stored in the element.
    if (const SLayerTilemapElement* t = TilemapOrNote(args, "tilemap_get_frame() - couldn't find specified tilemap\n"))
        result.SetReal(t->animationFrame);
}

// ---- tile data words ------------------------------------------------------------------------
// Words go in as int32 and come back as signed reals.

inline void SetWord(SValue& result, uint32_t word) { result.SetReal(double(int32_t(word))); }

// Shared by the three flag setters: a value above 0.5 sets the bit and anything else clears it, so
// 0.5 itself clears.
void SetTileBit(SValue& result, int argc, SValue* args, const char* message, uint32_t bit) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, message)) return;
    const auto data = uint32_t(KLGI32(args, 0));
    // Example: word 5 with flip on gives 5 | 0x20000000 = 536870917.
    SetWord(result, KLGF(args, 1) > 0.5f ? (data | bit) : (data & ~bit));
}
// whenClear inverts the test: tile_get_empty answers 1 when all index bits are zero, so a word
// with only the mirror bit set counts as empty.
void GetTileBit(SValue& result, int argc, SValue* args, const char* message, uint32_t bits, bool whenClear) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, message)) return;
    const bool set = (uint32_t(KLGI32(args, 0)) & bits) != 0;
    result.SetReal(set != whenClear ? 1 : 0);
}

BUILTIN(tile_set_empty) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "tile_set_empty() - wrong number of arguments")) return;
    // Clears the index bits and keeps every flag bit.
    SetWord(result, uint32_t(KLGI32(args, 0)) & ~TILE_INDEX_MASK);
}
BUILTIN(tile_set_index) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "tile_set_index() - wrong number of arguments")) return;
    // The index is not masked: a large one spills into the flag bits.
    SetWord(result, (uint32_t(KLGI32(args, 0)) & 0xFFF80000u) | uint32_t(KLGI32(args, 1)));
}
BUILTIN(tile_set_flip) {
    SetTileBit(result, argc, args, "tile_set_flip() - wrong number of arguments", TILE_FLIP);
}
BUILTIN(tile_set_mirror) {
    SetTileBit(result, argc, args, "tile_set_mirror() - wrong number of arguments", TILE_MIRROR);
}
BUILTIN(tile_set_rotate) {
    SetTileBit(result, argc, args, "tile_set_rotate() - wrong number of arguments", TILE_ROTATE);
}
BUILTIN(tile_get_empty) {
    GetTileBit(result, argc, args, "tilemap_tile_get_empty() - wrong number of arguments", TILE_INDEX_MASK, true);
}
BUILTIN(tile_get_index) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "tilemap_tile_get_index() - wrong number of arguments")) return;
    // Answers only the index bits, so the flags never affect it.
    SetWord(result, uint32_t(KLGI32(args, 0)) & TILE_INDEX_MASK);
}
BUILTIN(tile_get_flip) {
    GetTileBit(result, argc, args, "tilemap_tile_get_flip() - wrong number of arguments", TILE_FLIP, false);
}
BUILTIN(tile_get_mirror) {
    GetTileBit(result, argc, args, "tilemap_tile_get_mirror() - wrong number of arguments", TILE_MIRROR, false);
}
BUILTIN(tile_get_rotate) {
    GetTileBit(result, argc, args, "tilemap_tile_get_rotate() - wrong number of arguments", TILE_ROTATE, false);
}

// ---- tilesets are backgrounds -----------------------------------------------------------------
// The tileset_get_* names run the background built-ins of the same question.
// Those belong to other groups, so the routine is found by name when first
// called; until one is registered the call answers -1.
void ForwardToBackground(const char* name, BuiltinRoutine& cached, SValue& result, CInstance* self, CInstance* other, int argc,
                         SValue* args) {
    if (!cached) {
        int index = -1;
        const char* found = nullptr;
        int count = 0;
        // Only a built-in index below FUNCTION_SCRIPT_BASE is taken, so a script of the same name
        // is never called; a miss leaves cached null and is tried again on the next call.
        if (Function_Find(name, &index) && index >= 0 && index < FUNCTION_SCRIPT_BASE) Function_GetInfo(index, &found, &cached, &count);
    }
    // Once found, the routine receives the caller's self, other and arguments unchanged.
    if (cached) cached(result, self, other, argc, args);
    else result.SetReal(-1);
}
void F_tileset_get_texture(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    // Each forwarder keeps its own cache for the life of the program.
    static BuiltinRoutine routine = nullptr;
    ForwardToBackground("background_get_texture", routine, result, self, other, argc, args);
}
void F_tileset_get_uvs(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    static BuiltinRoutine routine = nullptr;
    ForwardToBackground("background_get_uvs", routine, result, self, other, argc, args);
}
void F_tileset_get_name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    static BuiltinRoutine routine = nullptr;
    ForwardToBackground("background_get_name", routine, result, self, other, argc, args);
}

}  // namespace

void Layer_RegisterFunctions() {
// REG turns the routine name into the registered name, so F_x is always registered as "x"; the
// counts are only what the registry receives, and each routine checks argc itself.
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(layer_get_id, 1);
    REG(layer_get_id_at_depth, 1);
    REG(layer_get_depth, 1);
    REG(layer_create, 2);
    REG(layer_destroy, 1);
    REG(layer_destroy_instances, 1);
    REG(layer_add_instance, 2);
    REG(layer_has_instance, 2);
    REG(layer_set_visible, 2);
    REG(layer_get_visible, 1);
    REG(layer_exists, 1);
    REG(layer_x, 2);
    REG(layer_y, 2);
    REG(layer_get_x, 1);
    REG(layer_get_y, 1);
    REG(layer_hspeed, 2);
    REG(layer_vspeed, 2);
    REG(layer_get_hspeed, 1);
    REG(layer_get_vspeed, 1);
    REG(layer_script_begin, 2);
    REG(layer_script_end, 2);
    REG(layer_shader, 2);
    REG(layer_get_script_begin, 1);
    REG(layer_get_script_end, 1);
    REG(layer_get_shader, 1);
    REG(layer_set_target_room, 1);
    REG(layer_get_target_room, 0);
    REG(layer_reset_target_room, 0);
    REG(layer_get_all, 0);
    REG(layer_get_all_elements, 1);
    REG(layer_get_name, 1);
    REG(layer_depth, 2);
    REG(layer_get_element_layer, 1);
    REG(layer_get_element_type, 1);
    REG(layer_element_move, 2);
    REG(layer_force_draw_depth, 2);
    REG(layer_is_draw_depth_forced, 0);
    REG(layer_get_forced_depth, 0);
    REG(instance_activate_layer, 1);
    REG(instance_deactivate_layer, 1);

    REG(layer_background_get_id, 1);
    REG(layer_background_exists, 2);
    REG(layer_background_create, 2);
    REG(layer_background_destroy, 1);
    REG(layer_background_visible, 2);
    REG(layer_background_sprite, 2);
    // A second name for layer_background_sprite's routine.
    Code_RegisterBuiltin("layer_background_change", F_layer_background_sprite, 2);
    REG(layer_background_htiled, 2);
    REG(layer_background_vtiled, 2);
    REG(layer_background_xscale, 2);
    REG(layer_background_yscale, 2);
    REG(layer_background_stretch, 2);
    REG(layer_background_blend, 2);
    REG(layer_background_alpha, 2);
    REG(layer_background_index, 2);
    REG(layer_background_speed, 2);
    REG(layer_background_get_visible, 1);
    REG(layer_background_get_sprite, 1);
    REG(layer_background_get_htiled, 1);
    REG(layer_background_get_vtiled, 1);
    REG(layer_background_get_xscale, 1);
    REG(layer_background_get_yscale, 1);
    REG(layer_background_get_stretch, 1);
    REG(layer_background_get_blend, 1);
    REG(layer_background_get_alpha, 1);
    REG(layer_background_get_index, 1);
    REG(layer_background_get_speed, 1);

    REG(layer_sprite_get_id, 2);
    REG(layer_sprite_exists, 2);
    REG(layer_sprite_create, 4);
    REG(layer_sprite_destroy, 1);
    REG(layer_sprite_change, 2);
    REG(layer_sprite_index, 2);
    REG(layer_sprite_speed, 2);
    REG(layer_sprite_xscale, 2);
    REG(layer_sprite_yscale, 2);
    REG(layer_sprite_angle, 2);
    REG(layer_sprite_blend, 2);
    REG(layer_sprite_alpha, 2);
    REG(layer_sprite_x, 2);
    REG(layer_sprite_y, 2);
    REG(layer_sprite_get_sprite, 1);
    REG(layer_sprite_get_index, 1);
    REG(layer_sprite_get_speed, 1);
    REG(layer_sprite_get_xscale, 1);
    REG(layer_sprite_get_yscale, 1);
    REG(layer_sprite_get_angle, 1);
    REG(layer_sprite_get_blend, 1);
    REG(layer_sprite_get_alpha, 1);
    REG(layer_sprite_get_x, 1);
    REG(layer_sprite_get_y, 1);

    REG(layer_tilemap_get_id, 1);
    REG(layer_tilemap_exists, 2);
    REG(layer_tilemap_create, 6);
    REG(layer_tilemap_destroy, 1);
    REG(tilemap_tileset, 2);
    REG(tilemap_x, 2);
    REG(tilemap_y, 2);
    REG(tilemap_set, 4);
    REG(tilemap_set_at_pixel, 4);
    REG(tilemap_get_tileset, 1);
    REG(tilemap_get_tile_width, 1);
    REG(tilemap_get_tile_height, 1);
    REG(tilemap_get_width, 1);
    REG(tilemap_get_height, 1);
    REG(tilemap_set_width, 2);
    REG(tilemap_set_height, 2);
    REG(tilemap_get_x, 1);
    REG(tilemap_get_y, 1);
    REG(tilemap_get, 3);
    REG(tilemap_get_at_pixel, 3);
    REG(tilemap_get_cell_x_at_pixel, 3);
    REG(tilemap_get_cell_y_at_pixel, 3);
    REG(tilemap_clear, 2);
    REG(draw_tilemap, 3);
    REG(draw_tile, 5);
    REG(tilemap_set_global_mask, 1);
    REG(tilemap_get_global_mask, 0);
    REG(tilemap_set_mask, 2);
    REG(tilemap_get_mask, 1);
    REG(tilemap_get_frame, 1);
    REG(tile_set_empty, 1);
    REG(tile_set_index, 2);
    REG(tile_set_flip, 2);
    REG(tile_set_mirror, 2);
    REG(tile_set_rotate, 2);
    REG(tile_get_empty, 1);
    REG(tile_get_index, 1);
    REG(tile_get_flip, 1);
    REG(tile_get_mirror, 1);
    REG(tile_get_rotate, 1);
    REG(tileset_get_texture, 1);
    REG(tileset_get_uvs, 1);
    REG(tileset_get_name, 1);

    REG(layer_tile_exists, 2);
    REG(layer_tile_create, 8);
    REG(layer_tile_destroy, 1);
    REG(layer_tile_change, 2);
    REG(layer_tile_xscale, 2);
    REG(layer_tile_yscale, 2);
    REG(layer_tile_blend, 2);
    REG(layer_tile_alpha, 2);
    REG(layer_tile_x, 2);
    REG(layer_tile_y, 2);
    REG(layer_tile_region, 5);
    REG(layer_tile_visible, 2);
    REG(layer_tile_get_sprite, 1);
    REG(layer_tile_get_xscale, 1);
    REG(layer_tile_get_yscale, 1);
    REG(layer_tile_get_blend, 1);
    REG(layer_tile_get_alpha, 1);
    REG(layer_tile_get_x, 1);
    REG(layer_tile_get_y, 1);
    REG(layer_tile_get_region, 1);
    REG(layer_tile_get_visible, 1);
    REG(layer_instance_get_instance, 1);
#undef REG
}
