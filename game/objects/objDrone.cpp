// The drone companion: trails the player on a small ellipse 24 pixels above
// it and fires a bullet straight down four steps after the player fires, at
// most once per four steps. It leaves once the final boss is done.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawFx);

void vnx_Object_objDrone_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDrone_Create_0");
    BSet(self, builtin::image_speed, 0.5);
    Set(self, var::xdir, 0);
    Set(self, var::ydir, 0);
    Set(self, var::droneShooting, 0);
}

void vnx_Object_objDrone_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDrone_Step_0");
    Set(self, var::xdir, V(self, var::xdir) + 2);
    *I(self, var::xl) = Call(self, self, func::lengthdir_x, {R(24), *I(self, var::xdir)});
    Set(self, var::ydir, V(self, var::ydir) + 2);
    *I(self, var::yl) = Call(self, self, func::lengthdir_y, {R(8), *I(self, var::ydir)});
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    BSet(self, builtin::x, x + (GV(var::plx) - x + V(self, var::xl)) / 10);
    BSet(self, builtin::y, y + (GV(var::ply) - y + V(self, var::yl) - 24) / 10);
    if (GT(var::pFired) && !T(self, var::droneShooting)) {
        Set(self, var::droneShooting, 1);
        SetAlarm(self, 0, 4);
    }
    if (Same(GV(var::bossDead), 2)) Call(self, self, func::instance_destroy);
}

void vnx_Object_objDrone_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDrone_Alarm_0");
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    Run(vnx_Script_scrEffectSpawn, self, other, {R(x), R(y + 12), R(sprite::sprFxBoingball), R(0.5), R(270), R(-60000)});
    *I(self, var::myBullet) = Create(self, x, y + 8, object::bulletDrone);
    SetOn(*I(self, var::myBullet), var::bDir, R(270));
    PlaySound(self, sound::sfxDroneShoot, 60, 0, 1);
    Set(self, var::droneShooting, 0);
}

void vnx_Object_objDrone_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDrone_Draw_0");
    Run(vnx_Script_drawFx, self, other);
}
