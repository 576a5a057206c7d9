// A wall-mounted laser: it fastens to a wall beside it (the left one first),
// measures the gap to the next wall across (160 pixels at most, else it goes)
// and keeps a beam over it that hurts the player; it dies with its wall.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_laserEmitter_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_laserEmitter_Create_0");
    Set(self, var::allSet, 0);
    Set(self, var::latched, 0);
    BSet(self, builtin::image_speed, 0.5);
}

void vnx_Object_laserEmitter_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_laserEmitter_Step_0");
    const double x = XOf(self), y = YOf(self);
    if (!T(self, var::allSet)) {
        Set(self, var::allSet, 1);
        if (FoundId(PointHit(self, x - 16, y, object::parentWall))) Set(self, var::latched, 1);
        else if (FoundId(PointHit(self, x + 16, y, object::parentWall))) Set(self, var::latched, -1);
        else DestroySelf(self, other);
        Set(self, var::leng2wall, 0);
        const double side = V(self, var::latched);
        if (!Same(side, 0))
            while (!FoundId(LineHit(self, x, y, x + V(self, var::leng2wall), y, object::parentWall))) {
                Set(self, var::leng2wall, V(self, var::leng2wall) + 16 * side);
                if (Greater(std::fabs(V(self, var::leng2wall)), 160)) {
                    Set(self, var::allSet, 0);
                    DestroySelf(self, other);
                    break;
                }
            }
    }
    if (!T(self, var::allSet)) return;
    const double side = V(self, var::latched), from = x - 8 * side;
    if (FoundId(LineHit(self, from, y, from + V(self, var::leng2wall), y, object::objPlayer_n))) level::Hurt(self, other, 1, 3, 2);
    if (!FoundId(PointHit(self, x - 16 * side, y, object::parentWall))) DestroySelf(self, other);
}

// The beam only: the emitter itself is never drawn.
void vnx_Object_laserEmitter_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_laserEmitter_Draw_0");
    if (!T(self, var::allSet)) return;
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprLaserEmitterLaser), BuiltinGet(self, builtin::image_index), R(XOf(self) - 8 * V(self, var::latched)),
          R(YOf(self)), *I(self, var::leng2wall), R(1), R(0), R(16777215), R(1)});
}
