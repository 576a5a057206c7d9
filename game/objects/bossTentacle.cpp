// The final boss's tentacle: sweeps in from the right through the shaft's
// walls, platforms and modules, lands against the left wall, drifts back to
// the middle and rides above the boss's body, sinking slowly. It hurts and
// throws down the player who touches it; it cannot be shot.
#include "Homing.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);
GAME_SCRIPT(scrFjump);
GAME_SCRIPT(scrSShake);
GAME_SCRIPT(emitSmoke);
GAME_SCRIPT(momentDelay);

void vnx_Object_bossTentacle_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bossTentacle_Create_0");
    PlaySoundOL(self, R(sound::sfxBossTentacleAppear), 80, 0, 1, "boss");
    Set(self, var::bodyDistance, 288);
    BSet(self, builtin::image_speed, 0.5);
    Set(self, var::xsp, -16);
    Set(self, var::entering, 1);
    Set(self, var::active, 1);
}

namespace {

void Debris(CInstance* self, double x, double y, int count) {
    for (int k = 0; k < count; ++k) Create(self, x, y, object::breakablesDebris);
}

// The sweep: debris at the right wall once past x 400, and the landing burst
// at the left wall.
void Sweep(CInstance* self, CInstance* other) {
    const double x = X(self), y = Y(self);
    if (!Greater(x, B(self, builtin::room_width) / 2 - 8)) {
        Set(self, var::entering, 2);
        Set(self, var::xsp, 0);
        Run(vnx_Script_scrSShake, self, other, {R(8), R(6)});
        for (int k = 0; k < 4; ++k) {
            const double direction = RandomRange(self, -90, 0);
            const double speed = RandomRange(self, 1, 5);
            Run(vnx_Script_emitSmoke, self, other, {R(160), R(y + 16), R(direction), R(speed)});
        }
        PlaySoundOL(self, R(sound::sfxBossTentacleBreakWall), 80, 0, 1, "boss");
        Run(vnx_Script_momentDelay, self, other);
        Debris(self, 176, y + 16, 5);
    }
    if (Less(x, 400)) {
        Debris(self, 304, y + 16, 2);
        Debris(self, 304, y + 8, 2);
    }
    BSet(self, builtin::x, X(self) + V(self, var::xsp));
}

void DriftBack(CInstance* self) {
    const double half = B(self, builtin::room_width) / 2;
    Set(self, var::xsp, V(self, var::xsp) + 0.0025);
    if (Greater(V(self, var::xsp), 0.5)) Set(self, var::xsp, 0.5);
    if (Greater(X(self), half)) {
        Set(self, var::xsp, 0);
        Set(self, var::entering, 0);
        BSet(self, builtin::x, half);
    }
    BSet(self, builtin::x, X(self) + V(self, var::xsp));
}

}  // namespace

void vnx_Object_bossTentacle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bossTentacle_Step_0");
    if (!T(self, var::active)) return;
    if (Meets(self, X(self), Y(self), object::objPlayer_n)) {
        Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(0), R(-2)});
        Run(vnx_Script_scrFjump, self, other, {R(0), R(-2)});
        With(self, other, object::objPlayer_n, [](CInstance* p) {
            Set(p, var::ysp, 3);
            Set(p, var::nonAuto, 1);
        });
    }
    // Only pulled down, never up; a body that is gone pulls nothing.
    if (CInstance* body = Inst(*I(self, var::body))) {
        const double line = Y(body) - V(self, var::bodyDistance), y = Y(self);
        if (Less(y, line)) BSet(self, builtin::y, y + (line - y) / 50);
    }
    const double entering = V(self, var::entering);
    if (Same(entering, 1)) Sweep(self, other);
    else if (Same(entering, 2)) DriftBack(self);
    if (Same(V(self, var::entering), 1) || GT(var::death)) return;
    CInstance* boss = Inst(Call(self, other, func::instance_find, {R(object::FINALBOSS), R(0)}));
    if (boss && T(boss, var::opening)) return;
    BSet(self, builtin::y, Y(self) + 0.25);
}

// Collision with GunModule.
void vnx_Object_bossTentacle_Collision_b31b1b31_e553_7efd_ec55_2f433b9b375b(CInstance*, CInstance* other) {
    Trace trace(__func__);
    if (other) Destroy(other);
}

// Collision with objThinPlatform.
void vnx_Object_bossTentacle_Collision_1abb249a_50fa_436c_a1c9_2e48a688ff01(CInstance*, CInstance* other) {
    Trace trace(__func__);
    if (other) Destroy(other);
}

// Collision with parentWall: the wall breaks, bar the builder's pillars; only
// a plain wall in view rings.
void vnx_Object_bossTentacle_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    CInstance* wall = other;
    const bool plainWall = Same(B(wall, builtin::object_index), object::objWall_n);
    if (plainWall && T(wall, var::isPillar)) return;
    Debris(wall, X(wall), Y(wall) - 16, 2);
    if (Truth(Run(vnx_Script_scrInView, wall, self, {R(0), R(0), R(0)}))) {
        Run(vnx_Script_scrSShake, wall, self, {R(4), R(3)});
        if (plainWall) {
            const double sound = Choose(wall, {R(sound::sfxBreakRock1), R(sound::sfxBreakRock2), R(sound::sfxBreakRock3), R(sound::sfxBreakRock4)});
            Set(wall, var::breakSound, sound);
            PlaySound(wall, int32_t(sound), 50, 0, 1);
        }
    }
    Destroy(wall);
}

void vnx_Object_bossTentacle_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bossTentacle_Draw_0");
    Call(self, other, func::draw_self);
}
