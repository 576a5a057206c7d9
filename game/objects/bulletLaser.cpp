// The laser gun's beam: in one step a probe marches from the laser along its
// direction, 8 pixels at a time and finer near an obstacle, until it meets an
// enemy, a wall, a live shootable thing or the view's edge; the laser lays its
// trail along the beam, jumps to the tip and resolves what it meets there.
// A laser that survives (piercing, wave, or stopped at the edge) beams on from
// the tip in the next step.
#include "../scripts/WeaponCode.h"

#include <cmath>

using namespace gc;
using namespace game;

namespace {

double RectHit(CInstance* self, double x1, double y1, double x2, double y2, int32_t object) {
    return Real(Call(self, self, func::collision_rectangle, {R(x1), R(y1), R(x2), R(y2), R(object), R(0), R(0)}));
}
double PositionHit(CInstance* self, double x, double y, int32_t object) {
    return Real(Call(self, self, func::instance_position, {R(x), R(y), R(object)}));
}

// Halves a probe step; a non-zero component never drops below one pixel.
double Refined(double step) {
    const double half = step / 2;
    return Less(std::fabs(half), 1) ? Sign(half) : half;
}

// Whether the probe at (px, py) has met what ends the beam.
bool ProbeStops(CInstance* self, double px, double py) {
    if (Meets(self, px, py, object::subparentEnemy)) return true;
    if (T(self, var::bWave)) {
        // A wave beam crosses ordinary walls and stops at any shootable thing.
        return PointMeets(self, px, py, object::subparentShootableWall) || Meets(self, px, py, object::parentShootableThing);
    }
    if (PointMeets(self, px, py, object::subparentSolidWall)) return true;
    if (!Meets(self, px, py, object::parentShootableThing)) return false;
    CInstance* thing = InstanceOf(R(PlaceHit(self, px, py, object::parentShootableThing)));
    return thing && Greater(V(thing, var::objHp), 0);
}

}  // namespace

void vnx_Object_bulletLaser_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletLaser_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    BSet(self, builtin::x, Round(XOf(self)));
    BSet(self, builtin::y, Round(YOf(self)));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::hitWallFx, sprite::sprFlashBall);
    Set(self, var::trailRate, 0.25);
    Set(self, var::allSet, 0);
    Set(self, var::wallMet, 0);
}

void vnx_Object_bulletLaser_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletLaser_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        const double spread = V(self, var::bdirRand);
        Set(self, var::bDir, V(self, var::bDir) + RandomRange(self, -spread, spread));
        Set(self, var::allSet, 1);
    }
    double x = XOf(self), y = YOf(self);
    const double dir = V(self, var::bDir);
    double d2wx = 0, d2wy = 0;
    Set(self, var::addAmt, 8);
    double xadd = LengthX(self, 8, dir), yadd = LengthY(self, 8, dir);
    const double vy = ViewGet(self, other, kViewY), vh = ViewGet(self, other, kViewHeight);
    const double roomWidth = Real(BuiltinGet(self, builtin::room_width));
    // A finite beam reaches a view or room edge within this many passes (each
    // pass advances at least one pixel on its longer axis); the cap keeps a
    // direction that is not a number from marching for ever.
    const double passCap = std::fabs(vh) + std::fabs(roomWidth) + 2;
    for (double pass = 0; pass < passCap; ++pass) {
        const double nx = x + d2wx + xadd, ny = y + d2wy + yadd;
        if (FoundId(RectHit(self, x - 8, y, x + 8 + d2wx + xadd, y + d2wy + yadd, object::subparentEnemy)) ||
            FoundId(LineHit(self, x, y, nx, ny, object::subparentSolidWall)) ||
            FoundId(LineHit(self, x, y, nx, ny, object::parentShootableThing))) {
            xadd = Refined(xadd);
            yadd = Refined(yadd);
        }
        d2wx += xadd;
        d2wy += yadd;
        if (ProbeStops(self, x + d2wx, y + d2wy)) break;
        if (Greater(y + d2wy, vy + vh) || Less(y + d2wy, vy) || Less(x + d2wx, 0) || Greater(x + d2wx, roomWidth)) break;
    }
    // Only a direction that is not a number gets here without a tip: such a
    // beam has nowhere to go, so the laser ends instead of beaming every step.
    if (!std::isfinite(d2wx) || !std::isfinite(d2wy)) {
        DestroySelf(self, other);
        return;
    }
    Set(self, var::xadd, xadd);
    Set(self, var::yadd, yadd);
    Set(self, var::d2wx, d2wx);
    Set(self, var::d2wy, d2wy);

    double trailIndex = 4;
    const bool firstBeam = Same(V(self, var::wallMet), 0);
    if (firstBeam) trailIndex = Less(std::fabs(d2wy), 120) ? Round(std::fabs(d2wy) / 20) + 2 : 8;
    const double stepX = LengthX(self, 8, dir), stepY = LengthY(self, 8, dir);
    Set(self, var::trailxAdd, stepX);
    Set(self, var::trailyAdd, stepY);
    double trx = 0, trY = 0;
    const SValue sprite = BuiltinGet(self, builtin::sprite_index);
    const double rate = V(self, var::trailRate);
    // The trail goes as far as the beam: at least one piece, then every 8 pixels.
    for (double piece = 0; piece <= passCap + 1; ++piece) {
        SValue* myTrail = I(self, var::myTrail);
        *myTrail = Create(self, x + trx, y + trY, object::fxLaserTrail);
        if (CInstance* t = Inst(*myTrail)) {
            BuiltinSet(t, builtin::sprite_index, ARRAY_INDEX_NONE, sprite);
            BSet(t, builtin::image_index, trailIndex);
            BSet(t, builtin::image_angle, dir + 90);
        }
        if (firstBeam && Greater(trailIndex, 0)) trailIndex -= rate;
        trx += stepX;
        trY += stepY;
        if (Greater(std::fabs(trY), std::fabs(d2wy)) || Greater(std::fabs(trx), std::fabs(d2wx))) break;
    }
    Set(self, var::trailIndex, trailIndex);
    Set(self, var::trx, trx);
    Set(self, var::trailY, trY);
    Set(self, var::wallMet, 1);

    x += d2wx;
    y += d2wy;
    BSet(self, builtin::x, x);
    BSet(self, builtin::y, y);

    const double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    if (PointMeets(self, x, y, object::parentWall) && !FoundId(LineHit(self, x, y, x + xsp, y + ysp, object::subparentEnemy))) {
        Set(self, var::thatWall, PositionHit(self, x, y, object::parentWall));
        Set(self, var::whileStop, 0);
        for (;;) {
            if (FoundId(PointHit(self, x, y, object::parentWall))) break;
            y += ysp / 10;
            x += xsp / 10;
            BSet(self, builtin::y, y);
            BSet(self, builtin::x, x);
            Set(self, var::whileStop, V(self, var::whileStop) + 1);
            if (Greater(V(self, var::whileStop), 100)) break;
        }
        CInstance* wall = Inst(*I(self, var::thatWall));
        if (wall && Same(ParentOf(self, wall), object::subparentShootableWall)) {
            if (Greater(V(wall, var::wallHp), 0)) {
                Set(wall, var::wallHp, V(wall, var::wallHp) - V(self, var::bdmg));
                if (!T(self, var::bConsistent)) DestroySelf(self, other);
            }
        } else if (!T(self, var::bWave)) {
            SpawnEffect(self, x, y, *I(self, var::hitWallFx), 0.5, 0, -10000);
            Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(1), R(0)});
            PlaySound(self, sound::sndShotwall, 30, 0, 1);
            DestroySelf(self, other);
        }
        if (T(self, var::bExplode) && !T(self, var::bWave)) Create(self, x, y, object::bulletExplosion1);
        return;
    }
    if (Meets(self, x, y, object::parentShootableThing)) {
        Set(self, var::thatThing, PlaceHit(self, x, y, object::parentShootableThing));
        CInstance* thing = Inst(*I(self, var::thatThing));
        if (thing && Greater(V(thing, var::objHp), 0)) {
            Set(thing, var::objHp, V(thing, var::objHp) - V(self, var::bdmg));
            Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
            if (!T(self, var::bConsistent)) DestroySelf(self, other);
        }
    }
}

void vnx_Object_bulletLaser_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletLaser_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

// The laser's enemy hit: as a bullet's, but aimed straight down, with blood and
// a flash, and an enemy that survives the hit ends even a piercing beam.
void vnx_Object_bulletLaser_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other || T(other, var::bulletThrough)) return;
    const double x = XOf(self), y = YOf(self);
    if (T(other, var::bulletImmune)) {
        SpawnEffect(self, x, y, R(sprite::sprFxImmuneSpark), 0.3, 0, 10000);
        PlaySound(self, int32_t(Real(Pick(self, {R(sound::sfxBhitInvincible1), R(sound::sfxBhitInvincible2)}))), 50, 0, 1);
        Set(other, var::hit, 1);
        *I(other, var::hitDir) = *I(self, var::bDir);
        Set(other, var::hitAngle, 270);
        DestroySelf(self, other);
        return;
    }
    if (!Greater(V(other, var::ehp), 0)) return;
    Set(self, var::hitIgnore, 0);
    if (T(self, var::bConsistent)) Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (!T(self, var::bConsistent)) {
        if (T(self, var::bExplode)) Create(self, x, y, object::bulletExplosion1);
        DestroySelf(self, other);
    }
    if (!Same(V(self, var::hitIgnore), 0)) return;
    Set(other, var::hit, 1);
    *I(other, var::hitDir) = *I(self, var::bDir);
    Set(other, var::hitAngle, 270);
    Set(other, var::hitDmg, V(other, var::hitDmg) + V(self, var::bdmg));
    if (Greater(V(other, var::ehp), V(self, var::bdmg))) DestroySelf(self, other);
    Run(vnx_Script_scrBloodfx, self, other);
    Run(vnx_Script_scrDamageEnemy, self, other, {*I(self, var::bdmg)});
    Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(2)});
    PlaySound(self, sound::sndEnemyhurt, 50, 0, 1);
    Run(vnx_Script_scrBulletImpact, self, other);
    Create(self, x, y, object::fxHit);
}

void vnx_Object_bulletLaser_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletLaser_Draw_0");
    Call(self, other, func::draw_self);
}
