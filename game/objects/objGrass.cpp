// A tuft of grass that sways at its own speed and lies down for good once
// shot; about one tuft in ten is missing on each visit.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_objGrass_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objGrass_Create_0");
    // The shootable prop's start: one hit point, not hit.
    I(self, var::objHp)->SetReal(1);
    I(self, var::hit)->SetReal(0);
    I(self, var::hitEffect)->SetReal(0);
    BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE,
               Call(self, nullptr, func::choose,
                    {R(sprite::sprGrass), R(sprite::sprGrass2), R(sprite::sprGrass3), R(sprite::sprGrass4)}));
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, Call(self, nullptr, func::random_range, {R(0.15), R(0.25)}));
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, R(1));
    I(self, var::active)->SetReal(1);
    const double frames = Real(BuiltinGet(self, builtin::image_number));
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, Call(self, nullptr, func::irandom, {R(frames - 1)}));
    if (Real(Call(self, nullptr, func::random, {R(10)})) < 1) Call(self, self, func::instance_destroy);
}

void vnx_Object_objGrass_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objGrass_Step_0");
    if (Real(*I(self, var::active)) == 1 && !Greater(Real(*I(self, var::objHp)), 0)) {
        I(self, var::active)->SetReal(0);
        BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, R(sprite::sprGrassLay));
        BuiltinSet(self, builtin::mask_index, ARRAY_INDEX_NONE, R(sprite::noMask));
    }
}
