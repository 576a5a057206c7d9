// The red jelly: rises in pulses, zig-zagging between the shaft's sides; out
// of the top of the view it turns over and sinks for good. Stomping it still
// stings. The first one of a run may turn out to be the rare jellofish.
#include "WaterEnemy.h"

GAME_SCRIPT(outOfView);

using namespace gc;
using namespace game;

void vnx_Object_enmRedJelly_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedJelly_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 0);
    Set(self, var::normalSpr, sprite::sprRedJelly);
    Set(self, var::stunSpr, sprite::sprRedJellyHit);
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    Set(self, var::decclRate, RandomRange(self, 0.975, 0.99));
    Set(self, var::boost, 0);
    BSet(self, builtin::image_index, IRandom(self, B(self, builtin::image_number) - 1));
    Set(self, var::ehp, 25);
    Set(self, var::movesp, 0.7);
    Set(self, var::xsp, V(self, var::movesp) * Choose(self, {R(1), R(-1)}));
    Set(self, var::ysp, -V(self, var::movesp) * B(self, builtin::image_yscale));
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, RandomRange(self, 0.1, 0.2));
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    Run(vnx_Script_xscaleXsp, self, other);
    // Once a run, while the camera has kept to the shaft: the jellofish
    // takes this jelly's place.
    if (Same(GV(var::easter), 1)) {
        GSet(var::easter, 2);
        Create(self, X(self), Y(self), object::enmJellofish);
        Destroy(self);
    }
}

void vnx_Object_enmRedJelly_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmRedJelly_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmRedJelly_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedJelly_Step_0");
    if (!TimeStopFreeze(self, other)) {
        const double movesp = V(self, var::movesp);
        // The shaft's sides send it back and restart its cycle.
        if (Less(X(self), 160)) {
            Set(self, var::xsp, movesp);
            BSet(self, builtin::image_index, 0);
        } else if (Greater(X(self), 320)) {
            Set(self, var::xsp, -movesp);
            BSet(self, builtin::image_index, 0);
        }
        if (Same(B(self, builtin::image_yscale), 1) && Less(Y(self), ViewGet(self, other, kViewY) - 8)) {
            BSet(self, builtin::image_yscale, -1);
            Set(self, var::ysp, -movesp * B(self, builtin::image_yscale));
        }
        const double rate = V(self, var::decclRate);
        Set(self, var::xsp, V(self, var::xsp) * rate);
        Set(self, var::ysp, V(self, var::ysp) * rate);
        MoveBySpeed(self);
        RoundPosition(self);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            PlaySoundOL(self, R(sound::sfxRedJellyHit), 50, 0, 1, kWaterEnemy);
            Set(self, var::xsp, V(self, var::xsp) * rate);
            Set(self, var::ysp, V(self, var::ysp) * rate);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, 5);
        }
        // One pulse a cycle, on the first step of its last frame.
        const double frame = std::floor(B(self, builtin::image_index));
        if (Same(frame, 1)) {
            Set(self, var::boost, 0);
        } else if (Same(frame, 6) && !T(self, var::boost)) {
            Set(self, var::xsp, -movesp * Sign(V(self, var::xsp)));
            Set(self, var::ysp, -movesp * B(self, builtin::image_yscale));
            Run(vnx_Script_xscaleXsp, self, other);
            Set(self, var::boost, 1);
        }
    }
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(-1), sound::sfxRedJellyDeath, {}, kWaterEnemy);
}

void vnx_Object_enmRedJelly_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedJelly_Step_2");
    Run(vnx_Script_outOfView, self, other, {R(64), R(640)});
}

void vnx_Object_enmRedJelly_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    StompThenHarm(self, other);
}

void vnx_Object_enmRedJelly_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedJelly_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
