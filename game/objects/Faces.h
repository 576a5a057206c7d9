// The bouncing faces: fly in straight lines, bounce off walls, turn a little
// when they touch another enemy. The angry face drifts and shrugs off shots;
// the upshoot can be shot down, falls and bursts into a spore on landing;
// the lunger rests and lunges at where the player was.
#pragma once
#include "../scripts/ViewRect.h"
#include "Homing.h"

namespace gc {

enum class FaceKind { Angry, Upshoot, Lunger };

inline void FaceCreate(CInstance* self, FaceKind kind) {
    using namespace game;
    Set(self, var::bulletImmune, kind == FaceKind::Upshoot ? 0 : 1);
    Set(self, var::ehp, 30);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    if (kind == FaceKind::Lunger) {
        Set(self, var::lunge, -1);
        Set(self, var::lungeCycle, 60);
        SetAlarm(self, 0, 60);
    } else {
        // The red-splash emitter stays disarmed: an alarm set to 0 never runs.
        Set(self, var::emitTimer, 0);
        SetAlarm(self, 0, 0);
    }
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, kind == FaceKind::Lunger ? 2 : 0.75);
    SetDirection(self, 45);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

inline void FaceDeath(CInstance* self, CInstance* other, FaceKind kind) {
    using namespace game;
    Run(vnx_Script_scrEnemyDeath, self, other);
    RedDroplets(self, other);
    Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
    Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
    if (kind == FaceKind::Upshoot) Create(self, X(self), Y(self), object::Spore);
    Destroy(self);
}

inline void FaceStep(CInstance* self, CInstance* other, FaceKind kind) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::active)) {
            HitFlash(self, 1);
            if (kind != FaceKind::Lunger) {
                Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {*I(self, var::movesp), R(Direction(self))})));
                Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {*I(self, var::movesp), R(Direction(self))})));
            }
            MirrorOffWalls(self, WallContact(self, other));
            if (!Same(V(self, var::xsp), 0)) BSet(self, builtin::image_xscale, Sign(V(self, var::xsp)));
            if (kind == FaceKind::Angry || (kind == FaceKind::Lunger && T(self, var::lunge))) MoveBySpeed(self);
        } else if (kind == FaceKind::Upshoot) {
            // Shot down: it falls, glances off side walls, and bursts on a floor.
            Set(self, var::ysp, V(self, var::ysp) + GV(var::grav));
            Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
            if (!Same(V(self, var::xcollision), 0)) Set(self, var::xsp, V(self, var::xsp) * -0.3);
            const double ycollision = V(self, var::ycollision);
            if (Same(ycollision, -1)) Set(self, var::ysp, 0);
            else if (!Same(ycollision, 0)) Set(self, var::alive, 0);
        }
        if (kind != FaceKind::Upshoot) RoundPosition(self);
        else if (T(self, var::alive)) {
            MoveBySpeed(self);
            RoundPosition(self);
        }
    }
    if (!Greater(V(self, var::ehp), 0)) Set(self, kind == FaceKind::Upshoot ? var::active : var::alive, 0);
    if (!T(self, var::alive)) {
        FaceDeath(self, other, kind);
        return;
    }
    // The stun has no look of its own.
    BSet(self, builtin::sprite_index, sprite::sprBoringball);
}

// The emitter's alarm, were it armed: a red splash rising from the face.
inline void FaceEmit(CInstance* self, CInstance* other) {
    using namespace game;
    if (!GT(var::pTimeStop))
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(0.1), R(RandomRange(self, -20, 20) + 90), R(0.5)});
    SetAlarm(self, 0, V(self, var::emitTimer));
}

// The stomp-or-hurt contact; with no player there is nobody to stomp.
inline void FaceTouchesPlayer(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Truth(Call(self, other, func::instance_exists, {R(object::objPlayer_n)}))) return;
    Run(vnx_Script_typStompable, self, other);
}

// Its own End Step: the usual cull, and a closer one above the view.
inline void FaceEndStep(CInstance* self, CInstance* other) {
    using namespace game;
    Run(vnx_Script_scrOutofview, self, other);
    if (self->IsDeleted()) return;
    if (Less(Y(self), ViewGet(self, other, kViewY) - 124) && Same(B(self, builtin::room), room::rmMain)) Destroy(self);
}

}  // namespace gc
