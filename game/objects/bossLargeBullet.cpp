// The final boss's large bullet: it moves, dies and hurts like the common
// enemy bullet, and draws itself as a red ball with a white core that sheds a
// trail of eleven shrinking circles drifting upward.
#include "EnemyBulletCode.h"

#include <cmath>

using namespace gc;
using namespace game;

namespace {

// Columns of a trail row: centre x and y, age, drift x and y, ageing per step.
enum { kPx, kPy, kAge, kDx, kDy, kAgeing, kColumns };

int32_t Cell(int row, int column) { return row * 32000 + column; }
double Part(CInstance* self, int row, int column) { return Real(At(I(self, var::fPart), Cell(row, column))); }
void SetPart(CInstance* self, int row, int column, double value) { SetAt(I(self, var::fPart), Cell(row, column), R(value)); }

int LastRow(CInstance* self) {
    const double last = V(self, var::fPartAmt);
    return std::isfinite(last) && last >= 0 && last < 1000 ? int(last) : -1;
}

// Ages, drifts and respawns the trail from the bullet's position before its move.
void UpdateTrail(CInstance* self) {
    const double rSize = V(self, var::rSize), x = XOf(self), y = YOf(self);
    for (int i = 0, last = LastRow(self); i <= last; ++i) {
        const double age = Part(self, i, kAge);
        if (Less(age, rSize)) {
            SetPart(self, i, kAge, age + Part(self, i, kAgeing));
            SetPart(self, i, kPx, Part(self, i, kPx) + Part(self, i, kDx));
            SetPart(self, i, kPy, Part(self, i, kPy) + Part(self, i, kDy));
        } else if (T(self, var::active)) {
            SetPart(self, i, kAge, 0);
            Set(self, var::spRand, 1);
            const double spRand = V(self, var::spRand);
            // The divisor is drawn before the side, as the expression reads.
            const double divisor = RandomRange(self, 3, 5);
            Set(self, var::spRandx, spRand / divisor * Real(Pick(self, {R(-1), R(1), R(0)})));
            Set(self, var::spRandy, spRand - std::fabs(V(self, var::spRandx)));
            Set(self, var::posRand, RandomRange(self, -2, 2));
            SetPart(self, i, kPx, x + V(self, var::posRand));
            SetPart(self, i, kPy, y + V(self, var::posRand));
            SetPart(self, i, kDx, V(self, var::spRandx));
            SetPart(self, i, kDy, -V(self, var::spRandy));
            SetPart(self, i, kAgeing, RandomRange(self, 0.5, 0.7));
        } else {
            SetPart(self, i, kAge, rSize + 1);
        }
    }
}

void Circle(CInstance* self, double x, double y, double radius) {
    Call(self, self, func::draw_circle, {R(x), R(y), R(radius), R(0)});
}

// One pass over the live rows in one colour, radii divided by the given factor.
void TrailPass(CInstance* self, int32_t colourSlot, double divisor) {
    const double rSize = V(self, var::rSize);
    for (int i = 0, last = LastRow(self); i <= last; ++i) {
        Set(self, var::fpx, Round(Part(self, i, kPx)));
        Set(self, var::fpy, Round(Part(self, i, kPy)));
        Set(self, var::fpl, Part(self, i, kAge));
        if (!Less(V(self, var::fpl), rSize)) continue;
        Call(self, self, func::draw_set_colour, {*I(self, colourSlot)});
        Circle(self, V(self, var::fpx), V(self, var::fpy), (rSize - V(self, var::fpl)) / divisor);
    }
    if (T(self, var::active)) Circle(self, XOf(self), YOf(self), rSize / divisor);
}

}  // namespace

void vnx_Object_bossLargeBullet_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bossLargeBullet_Create_0");
    EnemyBulletDefaults(self, 0.5, 0);
    Set(self, var::accl, 0.025);
    Set(self, var::maxsp, 2);
    Set(self, var::rSize, 10);
    Set(self, var::fPartAmt, 10);
    const double x = XOf(self), y = YOf(self);
    // Written from the last cell down so the table is sized once.
    for (int i = LastRow(self); i >= 0; --i) {
        const double row[kColumns] = {x, y, double(i), 1, -0.2, 0.7};
        for (int c = kColumns - 1; c >= 0; --c) SetPart(self, i, c, row[c]);
    }
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_bossLargeBullet_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bossLargeBullet_Step_0");
    EnemyBulletAim(self);
    if (!GT(var::pTimeStop)) {
        UpdateTrail(self);
        EnemyBulletVelocity(self);
        EnemyBulletMoveAndAccelerate(self);
    }
    PlaceAtSubPixel(self);
    if (!InView(self, other, -64, -160, 160)) DestroySelf(self, other);
    if (GT(var::bossDead)) DestroySelf(self, other);
}

void vnx_Object_bossLargeBullet_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    EnemyBulletOnPlayer(self, other);
}

// Every white circle over every red one; the draw colour is left white.
void vnx_Object_bossLargeBullet_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bossLargeBullet_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Set(self, var::inColor, 16777215);
    Set(self, var::outColor, 255);
    TrailPass(self, var::outColor, 1);
    TrailPass(self, var::inColor, 1.5);
}
