// The gas clouds' shared body and frame. A cloud has no body sprite of its
// own: it is a handful of puffs (discs) born at its centre that drift and
// shrink and are born again, drawn as outer rims under inner cores. Around the
// puffs every cloud runs the same step: the freeze of the time stop, its own
// hit reaction and motion, the rounding of the drawn position, and a death
// that pays out once and then lets the puffs fade before the instance goes.
// Each cloud gives its own numbers; the order of the steps is the same for all.
#pragma once
#include "../objects/Homing.h"
#include "../scripts/ViewRect.h"

GAME_SCRIPT(scrTypicalDamage);

namespace gc {

// fPart is a two-dimensional array: row * 32000 + column.
enum PuffColumn { kPuffX = 0, kPuffY = 1, kPuffAge = 2, kPuffDriftX = 3, kPuffDriftY = 4, kPuffGrowth = 5 };
constexpr int32_t kPuffRow = 32000;

inline double Puff(CInstance* self, int row, PuffColumn column) {
    return Real(At(I(self, game::var::fPart), row * kPuffRow + column));
}
inline void SetPuff(CInstance* self, int row, PuffColumn column, double value) {
    SetAt(I(self, game::var::fPart), row * kPuffRow + column, R(value));
}
// The highest puff row; a count far out of range is kept to what an array holds.
inline int LastPuff(CInstance* self) {
    const double n = V(self, game::var::fPartAmt);
    return n >= 0 && n < kPuffRow ? int(n) : -1;
}

// How a cloud's puffs are reborn: the start age, the spread range (negative
// for puffs that trail downward) and the growth range.
struct PuffRebirth {
    double startAge = 0;
    double spreadLo = 0.3, spreadHi = 0.6;
    bool spreadDown = false;  // spread = -random_range(lo, hi)
    double growLo = 0.3, growHi = 0.4;
};

// Creation: rSize, fPartAmt and active set, then every puff on the centre,
// staggered by age so the first generation does not vanish at once.
inline void PuffsCreate(CInstance* self, double rSize, double lastRow) {
    using namespace game;
    Set(self, var::rSize, rSize);
    Set(self, var::fPartAmt, lastRow);
    Set(self, var::active, 1);
    const double x = X(self), y = Y(self);
    for (int i = 0, last = LastPuff(self); i <= last; ++i) {
        SetPuff(self, i, kPuffX, x);
        SetPuff(self, i, kPuffY, y);
        SetPuff(self, i, kPuffAge, i / 2.0);
        SetPuff(self, i, kPuffDriftX, 0.3);
        SetPuff(self, i, kPuffDriftY, -0.2);
        SetPuff(self, i, kPuffGrowth, 0.2);
    }
}

// One step of the puffs: the live ones age and drift; a finished one is reborn
// at the drawn position while the cloud lives (five draws in a fixed order),
// else retired for good at rSize + 1.
inline void PuffsStep(CInstance* self, const PuffRebirth& rebirth) {
    using namespace game;
    const double rSize = V(self, var::rSize);
    for (int i = 0, last = LastPuff(self); i <= last; ++i) {
        const double age = Puff(self, i, kPuffAge);
        if (Less(age, rSize)) {
            SetPuff(self, i, kPuffAge, age + Puff(self, i, kPuffGrowth));
            SetPuff(self, i, kPuffX, Puff(self, i, kPuffX) + Puff(self, i, kPuffDriftX));
            SetPuff(self, i, kPuffY, Puff(self, i, kPuffY) + Puff(self, i, kPuffDriftY));
        } else if (T(self, var::active)) {
            SetPuff(self, i, kPuffAge, rebirth.startAge);
            double spread = RandomRange(self, rebirth.spreadLo, rebirth.spreadHi);
            if (rebirth.spreadDown) spread = -spread;
            Set(self, var::spRand, spread);
            const double divisor = RandomRange(self, 2, 5);
            const double sideways = spread / divisor * Choose(self, {R(-1), R(1)});
            Set(self, var::spRandx, sideways);
            Set(self, var::spRandy, spread - std::fabs(sideways));
            Set(self, var::posRand, RandomRange(self, -2, 2));
            SetPuff(self, i, kPuffX, X(self) + V(self, var::posRand));
            SetPuff(self, i, kPuffY, Y(self) + V(self, var::posRand));
            SetPuff(self, i, kPuffDriftX, sideways);
            SetPuff(self, i, kPuffDriftY, -V(self, var::spRandy));
            SetPuff(self, i, kPuffGrowth, RandomRange(self, rebirth.growLo, rebirth.growHi));
        } else {
            SetPuff(self, i, kPuffAge, rSize + 1);
        }
    }
}

// dest = 1 less one for every puff not yet retired: true once all are.
inline bool PuffsAllRetired(CInstance* self) {
    using namespace game;
    const double retired = V(self, var::rSize) + 1;
    double dest = 1;
    for (int i = 0, last = LastPuff(self); i <= last; ++i)
        if (!Same(Puff(self, i, kPuffAge), retired)) dest -= 1;
    Set(self, var::dest, dest);
    return Truth(R(dest));
}

inline void DrawColour(CInstance* self, CInstance* other, double colour) {
    Call(self, other, game::func::draw_set_colour, {R(colour)});
}
inline void DrawDisc(CInstance* self, CInstance* other, double x, double y, double radius) {
    Call(self, other, game::func::draw_circle, {R(x), R(y), R(radius), R(0)});
}

// One pass over the live puffs: the outer rims (divisor 1) or the inner cores.
inline void PuffsDrawPass(CInstance* self, CInstance* other, double colour, double divisor, double inset = 0) {
    using namespace game;
    const double rSize = V(self, var::rSize);
    for (int i = 0, last = LastPuff(self); i <= last; ++i) {
        Set(self, var::fpx, Round(Puff(self, i, kPuffX)));
        Set(self, var::fpy, Round(Puff(self, i, kPuffY)));
        const double age = Puff(self, i, kPuffAge);
        Set(self, var::fpl, age);
        if (Less(age, rSize)) {
            DrawColour(self, other, colour);
            DrawDisc(self, other, V(self, var::fpx), V(self, var::fpy), (rSize - age) / divisor - inset);
        }
    }
}

// The look of a cloud: its colours (already chosen into inColor and outColor)
// and where its centre discs, sprite and shade light come in the order.
struct GasLook {
    bool shadeFirst = false;   // drawShade before anything, in every state
    bool shadeFirstWhileAlive = false;
    bool centreDiscs = false;  // discs of rSize and rSize / 1.5 on the centre while it lives
    bool spriteBetween = false;  // the sprite between the rims and the cores (drills)
    bool spriteOnTop = false;    // the sprite over everything (the chasers' eyes)
    bool shadeWhileAlive = false;
    double innerDivisor = 1.5;
    double innerInset = 0;   // the cores this much smaller again (a rim of that width)
    bool shadeLast = false;  // drawShade after everything, in every state
};

inline void GasDraw(CInstance* self, CInstance* other, const GasLook& look) {
    using namespace game;
    if (look.shadeFirst || (look.shadeFirstWhileAlive && T(self, game::var::alive))) Run(vnx_Script_drawShade, self, other);
    const bool active = T(self, var::active);
    const double rSize = V(self, var::rSize);
    PuffsDrawPass(self, other, V(self, var::outColor), 1);
    if (active && look.centreDiscs) DrawDisc(self, other, X(self), Y(self), rSize);
    if (active && look.spriteBetween) Call(self, other, func::draw_self);
    PuffsDrawPass(self, other, V(self, var::inColor), look.innerDivisor, look.innerInset);
    if (active && look.centreDiscs) DrawDisc(self, other, X(self), Y(self), rSize / look.innerDivisor - look.innerInset);
    if (active && look.spriteOnTop) Call(self, other, func::draw_self);
    if (look.shadeWhileAlive && T(self, var::alive)) Run(vnx_Script_drawShade, self, other);
    if (look.shadeLast) Run(vnx_Script_drawShade, self, other);
}

// Colours of the frame: normal, and while hit-stunned.
inline void GasColours(CInstance* self, double in, double out, double stunIn, double stunOut) {
    using namespace game;
    const bool stunned = T(self, var::hitStun);
    Set(self, var::inColor, stunned ? stunIn : in);
    Set(self, var::outColor, stunned ? stunOut : out);
}

// The time-stop gate: frozen clouds stop their sprite; running ones take up
// their animation speed again. Answers whether time runs.
inline bool GasTimeRuns(CInstance* self) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        return false;
    }
    if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
    return true;
}

// The start of a hit reaction that every cloud shares; answers whether there was a hit.
inline bool GasTakeHit(CInstance* self) {
    using namespace game;
    if (!T(self, var::hit)) return false;
    Set(self, var::hit, 0);
    return true;
}
inline void GasStun(CInstance* self) {
    using namespace game;
    Set(self, var::hitStun, 1);
    SetAlarm(self, 1, 5);
}

// What a cloud's death adds to the shared sequence.
struct GasDeath {
    int32_t sound = -1;       // through soundPlayOL on "enemymove"
    bool plip = false;        // audio_play_sound(sndPlip, 0, 0) instead
    bool superFlash = false;  // a still flash where the cloud was
};

// The death part of the Step (runs also while time is stopped): no hit points
// left means dead; the first dead step pays out and empties the mask, and
// every dead step destroys the cloud once its puffs are all retired.
// Answers whether the cloud is dying.
inline bool GasDeathPart(CInstance* self, CInstance* other, const GasDeath& death) {
    using namespace game;
    if (!EnemyDiesNow(self)) return false;
    if (T(self, var::active)) {
        Set(self, var::active, 0);
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        if (death.plip) Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        else if (death.sound >= 0) PlaySoundOL(self, R(death.sound), 50, 0, 1, "enemymove");
        BSet(self, builtin::mask_index, sprite::noMask);
        if (death.superFlash)
            Run(vnx_Script_emitMovingFx, self, other, {R(X(self)), R(Y(self)), R(sprite::sprSuperFlash), R(0.7), R(0), R(0)});
    }
    if (PuffsAllRetired(self)) Destroy(self);
    return true;
}

// The start heights of the clouds that enter from beyond the view: `above`
// cells of 16 above its top edge, or `below` cells under its bottom edge.
inline double ViewTopLess(CInstance* self, CInstance* other, int cells) {
    return ViewGet(self, other, kViewY) - 16 * IRandomRange(self, 1, cells);
}
inline double ViewBottomPlus(CInstance* self, CInstance* other, int cells) {
    return ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + 16 * IRandomRange(self, 1, cells);
}
// One of the shaft's nine 16-pixel columns, 176 to 304.
inline double ShaftColumn(CInstance* self) { return 160 + 16 * IRandomRange(self, 1, 9); }

inline double InstanceCount(CInstance* self, int32_t object) {
    return Real(Call(self, self, game::func::instance_number, {R(object)}));
}

// The contact of the clouds: damage 1 with impacts 3 and 2, from any side.
inline void GasContact(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

}  // namespace gc
