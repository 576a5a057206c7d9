// The resource built-ins the game calls: object properties, a sprite's frame
// count and the lookup of any resource by its name.
#include "Function/Function_Resource.h"

#include <cstdint>

#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int, SValue* args)

BUILTIN(object_get_name) { result.SetString(Object_GetName(KLGI32(args, 0))); }

BUILTIN(object_get_mask) {
    const CObject* object = Object_Get(KLGI32(args, 0));
    result.SetReal(object ? object->maskIndex : -1);
}

// The archive keeps -100 for "no parent"; every negative index reads -1.
BUILTIN(object_get_parent) {
    const CObject* object = Object_Get(KLGI32(args, 0));
    result.SetReal(object && object->parentIndex >= 0 ? object->parentIndex : -1);
}

BUILTIN(sprite_get_number) {
    const CSprite* sprite = Sprite_Get(KLGI32(args, 0));
    result.SetReal(sprite ? sprite->m_numFrames : -1);
}

BUILTIN(asset_get_index) {
    Code_Constant_Resolve(KLGS(args, 0), &result);
}

}  // namespace

void InitResourceFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(sprite_get_number, 1);
    REG(object_get_name, 1);
    REG(object_get_mask, 1);
    REG(object_get_parent, 1);
    REG(asset_get_index, 1);
#undef REG
}
