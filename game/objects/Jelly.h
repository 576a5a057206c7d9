// The drifting jellies: they home on the player with a slow turn, faster while
// heading downward, are knocked along a shot, stop at walls and sink after
// bumping a ceiling, and burst into red splashes. The white jelly is stunned
// by a hit; the neon jelly never is.
#pragma once
#include "Homing.h"

namespace gc {

struct JellyKind {
    double ehp, money;
    double knockBack;      // speed along the shot's heading
    bool stuns;            // a hit stuns for five steps (alarm 1), holding the homing
    int32_t normalSprite;
    int32_t stunSprite;
};

inline void JellyCreate(CInstance* self, CInstance* other, const JellyKind& kind) {
    using namespace game;
    event_inherited_native(self, other);
    if (!kind.stuns) Set(self, var::bulletImmune, 0);
    Set(self, var::ehp, kind.ehp);
    Set(self, var::money, kind.money);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, 0.2);
    Set(self, var::maxsp, 0.2);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 1.5);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    if (kind.stuns) Set(self, var::playerDir, Direction(self));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    if (kind.stuns) Set(self, var::bulletThrough, 0);
    Set(self, var::hitStun, 0);
}

inline void JellyStep(CInstance* self, CInstance* other, const JellyKind& kind) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, kind.knockBack);
                BSet(self, builtin::image_index, 0);
                PlaySoundOL(self, R(sound::sfxJellyHit), 50, 0, 1, "enemymove");
                if (kind.stuns) {
                    Set(self, var::hitStun, 1);
                    SetAlarm(self, 1, 5);
                }
            }
            if (!T(self, var::hitStun)) {
                HomingStep(self, other, {0, false, true});
                // A bump from below a ceiling turns it to sink.
                if (Same(WallContact(self, other).y, -1)) SetDirection(self, 270);
                MoveBySpeed(self);
            }
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        Run(vnx_Script_scrSmokefx, self, other, {R(X(self)), R(Y(self)), R(1), R(0)});
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxJellyDeath), 50, 0, 1, "enemymove");
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? kind.stunSprite : kind.normalSprite);
}

inline void JellyDraw(CInstance* self, CInstance* other) {
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, game::func::draw_self);
}

}  // namespace gc
