// The motion the corpses share: gravity, the rebound off walls, the bounce,
// the landing and the closing of the gap to the floor, the least drift.
// The ordinary corpse moves its real-valued yy, the bursting one its y.
#pragma once
#include "../scripts/EnemyCode.h"

namespace gc {

// Walls, floors and drift of one step; y is the vertical position the tests
// start from. Answers whether the corpse landed this step.
inline bool CorpseCollide(CInstance* self, double y) {
    using namespace game;
    const double xx = V(self, var::xx);
    double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    bool landed = false;
    if (Meets(self, xx + xsp, y, object::sParentSolid)) xsp *= -0.2;
    if (Meets(self, xx, y + ysp, object::sParentSolid)) {
        if (!Greater(ysp, 0)) ysp = 0;
        if (T(self, var::bouncing) && Greater(ysp, 0.2)) {
            ysp *= -0.5;
            xsp *= 0.4;
            if (Greater(ysp, -0.5)) Set(self, var::bouncing, 0);
        }
        if (!T(self, var::bouncing) && Greater(ysp, 0)) {
            if (Meets(self, xx, y + 1, object::sParentSolid)) {
                ysp = 0;
                xsp *= 0.5;
                if (Less(std::fabs(xsp), 0.3)) xsp = 0;
                landed = true;
            } else {
                SValue* coldis = I(self, var::coldis);
                SValue* i = I(self, var::i);
                coldis->SetReal(0);
                for (i->SetReal(1); !Meets(self, xx, y + Real(*i), object::sParentSolid);) {
                    coldis->SetReal(Real(*coldis) + 1);
                    i->SetReal(Real(*i) + 1);
                    if (Greater(Real(*i), 16)) break;
                }
                ysp = Real(*coldis);
            }
        }
    }
    if (Less(std::fabs(xsp), 0.05)) xsp = 0.05 * Sign(xsp);
    Set(self, var::xsp, xsp);
    Set(self, var::ysp, ysp);
    return landed;
}

// Alarms 0 to 2 held while frozen.
inline void HoldAlarms(CInstance* self, int last) {
    SValue* i = I(self, game::var::i);
    for (int k = 0; k <= last; ++k) {
        i->SetReal(k);
        if (Greater(Alarm(self, k), 0)) SetAlarm(self, k, Alarm(self, k) + 1);
    }
    i->SetReal(last + 1);
}

// The blink: the phase turns each step while disappearing, else shows.
inline void CorpseBlink(CInstance* self, int32_t flag) {
    using namespace game;
    if (T(self, flag)) Set(self, var::dflash, -V(self, var::dflash));
    else Set(self, var::dflash, -1);
}

// Eating a corpse: the count of the heal, the sound, the blood on the player.
inline void EatCorpse(CInstance* self, bool onUiChannel) {
    using namespace game;
    GSet(var::bodiesEaten, GV(var::bodiesEaten) + 1);
    if (onUiChannel) PlaySoundOL(self, R(sound::sfxPlayerEat), 80, 0, 1, "UI");
    else PlaySound(self, sound::sfxPlayerEat, 80, 0, 1);
    for (int k = 0; k < 5; ++k) Create(self, GV(var::plx), GV(var::ply), object::fxBlood);
    Destroy(self);
}

}  // namespace gc
