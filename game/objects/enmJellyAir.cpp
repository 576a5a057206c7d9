// The air jelly: swims toward the player by turning a few degrees a step,
// faster heading down; stompable, it leaves the air bubble it carries.
#include "SlowSwimmer.h"

using namespace gc;
using namespace game;

namespace {

const SlowSwimmerKind kAirJelly{sprite::sprEnmWhiteJelly, sprite::sprEnmJellyHit, false, nullptr,
                                [](CInstance* self, CInstance*) { Create(self, X(self), Y(self), object::airBubbleS); }};

}  // namespace

void vnx_Object_enmJellyAir_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Create_0");
    SlowSwimmerCreate(self, other, 25);
}

void vnx_Object_enmJellyAir_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmJellyAir_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmJellyAir_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Step_0");
    SlowSwimmerStep(self, other, kAirJelly);
}

void vnx_Object_enmJellyAir_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy: straight away from the other enemy.
void vnx_Object_enmJellyAir_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushApart(self, other);
}

void vnx_Object_enmJellyAir_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

// The air bubble it carries hangs under its body.
void vnx_Object_enmJellyAir_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_sprite, {R(sprite::sprBubbleSmall), BuiltinGet(self, builtin::image_index), R(X(self)), R(Y(self) + 6)});
    Call(self, other, func::draw_self);
}
