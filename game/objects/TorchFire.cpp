// The flame of a torch: nine small particles that rise and flicker while the
// flame is in view. A shot, a blast or a landing puts it out: smoke, gems and
// a last, slower puff of its particles drawn as smoke.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrInView);

namespace {

// These are the six columns of a particle's row in fPart.
enum Column { kX = 0, kY = 1, kLife = 2, kXsp = 3, kYsp = 4, kRate = 5 };

// fPart is a flat table with a row stride of 32000: column c of particle n sits at n*32000+c. For
// example, particle 3's life is at 96002.
double Part(CInstance* self, double n, int column) { return Real(At(I(self, var::fPart), int32_t(n) * 32000 + column)); }
void SetPart(CInstance* self, double n, int column, double v) { SetAt(I(self, var::fPart), int32_t(n) * 32000 + column, R(v)); }

// A particle reborn at the flame, spread by s along the diagonal, with its
// own speed and life rate.
void Respawn(CInstance* self, double n, double spread, double rate1, double rate2) {
    // A reborn particle starts its life at 0 and runs until life reaches 8.
    SetPart(self, n, kLife, 0);
    Set(self, var::spRand, RandomRange(self, 0.2, 0.5));
    // The horizontal speed is spRand divided by 2.5 to 5 with a random sign. For example, spRand
    // 0.4 and divisor 4 give ±0.1.
    Set(self, var::spRandx, V(self, var::spRand) / RandomRange(self, 2.5, 5) * Real(Pick(self, {R(-1), R(1)})));
    // The rise is what remains of spRand, so 0.4−0.1 = 0.3, stored as −0.3 in kYsp. The sum of
    // |xsp| and |ysp| always equals spRand.
    Set(self, var::spRandy, V(self, var::spRand) - std::fabs(V(self, var::spRandx)));
    // One offset is used for both x and y, which places the particle along the diagonal through
    // the flame.
    Set(self, var::posRand, RandomRange(self, -spread, spread));
    SetPart(self, n, kX, XOf(self) + V(self, var::posRand));
    SetPart(self, n, kY, YOf(self) + V(self, var::posRand));
    SetPart(self, n, kXsp, V(self, var::spRandx));
    SetPart(self, n, kYsp, -V(self, var::spRandy));
    SetPart(self, n, kRate, RandomRange(self, rate1, rate2));
}

}  // namespace

void vnx_Object_TorchFire_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TorchFire_Create_0");
    event_inherited_native(self, other);
    // fPartAmt is the last index, not a count: the loops test !Greater, so they cover particles 0
    // to 8.
    Set(self, var::fPartAmt, 8);
    Set(self, var::objHp, 1);
    Set(self, var::active, 1);
    Set(self, var::stomped, 0);
    const double x = XOf(self), y = YOf(self);
    for (Set(self, var::i, 0); !Greater(V(self, var::i), V(self, var::fPartAmt)); Set(self, var::i, V(self, var::i) + 1)) {
        const double n = V(self, var::i);
        // Starting lives of n/2 (0, 0.5 … 4) stagger the particles so they do not all respawn in
        // the same step.
        const double row[6] = {x, y, n / 2, 0.3, -0.2, 0.2};
        for (int c = 0; c < 6; ++c) SetPart(self, n, c, row[c]);
    }
}

void vnx_Object_TorchFire_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TorchFire_Step_0");
    // While time does not flow, the particles and the put-out check are frozen.
    if (!TimeFlows(self, other)) return;
    const double last = V(self, var::fPartAmt);
    if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) {
        for (double n = 0; !Greater(n, last); n += 1) {
            // A particle with life of 8 or more is dead. It respawns only while the flame is
            // active, so after the put-out each particle dies and stays dead.
            if (Less(Part(self, n, kLife), 8)) {
                SetPart(self, n, kLife, Part(self, n, kLife) + Part(self, n, kRate));
                SetPart(self, n, kX, Part(self, n, kX) + Part(self, n, kXsp));
                SetPart(self, n, kY, Part(self, n, kY) + Part(self, n, kYsp));
            } else if (T(self, var::active)) {
                Respawn(self, n, 2, 0.2, 0.4);
            }
        }
    }
    Run(vnx_Script_scrOutofview, self, other);
    // This part runs once: it needs objHp at 0 or below and a flame that is still active, and it
    // clears active at once.
    if (Greater(V(self, var::objHp), 0) || !T(self, var::active)) return;
    const double x = XOf(self), y = YOf(self);
    PlaySound(self, sound::sfxTorchOut, 50, 0, 1);
    Set(self, var::active, 0);
    // Removing the mask stops any further shots or landings from reaching the flame.
    BSet(self, builtin::mask_index, sprite::noMask);
    level::MovingFx(self, x, y, sprite::sprSmoke, 0.5, level::Random(self, 20), 1);
    level::MovingFx(self, x, y, sprite::sprSmoke, 0.5, 180 - level::Random(self, 20), 1);
    Run(vnx_Script_scrCurrencySpawn, self, other, {R(2)});
    // Only a landing puts stomped at 1; then the flame's myGem has attracted set to 1.
    if (T(self, var::stomped)) SetOn(*I(self, var::myGem), var::attracted, R(1));
    // The last puff spreads wider (±4) and ages more slowly (0.15 to 0.3 per step), so it lasts
    // roughly 27 to 54 steps.
    for (double n = 0; !Greater(n, last); n += 1) Respawn(self, n, 4, 0.15, 0.3);
}

// The landing of a falling player puts it out.
void vnx_Object_TorchFire_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Only a falling player (ysp above 0) counts, and only while the flame is active.
    if (!T(self, var::active) || !other || !Greater(V(other, var::ysp), 0)) return;
    Set(self, var::objHp, 0);
    Set(self, var::stomped, 1);
    level::PropBounce(self, other);
    Run(vnx_Script_scrSShake, self, other, {R(2), R(4)});
    level::KneesBlast(self, other);
}

void vnx_Object_TorchFire_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TorchFire_Draw_0");
    Call(self, other, func::draw_set_colour, {R(255)});
    const double last = V(self, var::fPartAmt);
    const bool active = T(self, var::active);
    // Pass 0 draws red fire, or smoke once the flame is out. Pass 1 lays white fire on top, but
    // only while the flame is active.
    for (int pass = 0; pass < 2; ++pass)
        for (double n = 0; !Greater(n, last); n += 1) {
            Set(self, var::fpx, Round(Part(self, n, kX)));
            Set(self, var::fpy, Round(Part(self, n, kY)));
            Set(self, var::fpl, Part(self, n, kLife));
            // Dead particles are skipped. The life value then serves as the sprite frame, so each
            // particle animates through frames 0 to 7 as it ages.
            if (!Less(V(self, var::fpl), 8)) continue;
            int32_t look;
            if (pass == 0) look = active ? sprite::sprFxFireRed : sprite::sprFxSmallSmoke;
            else if (active) look = sprite::sprFxFireWhite;
            else continue;
            Call(self, other, func::draw_sprite, {R(look), *I(self, var::fpl), *I(self, var::fpx), *I(self, var::fpy)});
        }
}
