// A tree of the surface: its second look one time in six.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_objTree_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTree_Create_0");
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE,
               Call(self, nullptr, func::choose, {R(0), R(0), R(0), R(0), R(0), R(1)}));
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
}
