// The final boss: a creature as wide as the shaft at the bottom of the final
// area. Its top opens and closes; only open can it be hurt. Hits push it down,
// a run of hits makes it close and fire back, and every `threshold` of damage
// it sinks down the rebuilt shaft and comes back; the fourth time it dies and
// the run ends with the ending. Contact with the rim, the dome or the body
// throws the player up.
#include <algorithm>

#include "Homing.h"
#include "../scripts/ViewRect.h"
#include "../scripts/WithEach.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);
GAME_SCRIPT(scrFjump);
GAME_SCRIPT(scrSShake);
GAME_SCRIPT(emitSmoke);
GAME_SCRIPT(momentDelay);
GAME_SCRIPT(scrBossPat2);
GAME_SCRIPT(scrBossPat3);
GAME_SCRIPT(scrBossPat4);
GAME_SCRIPT(scrBossPat5);
GAME_SCRIPT(comboDone);
GAME_SCRIPT(scrPugReset);
GAME_SCRIPT(scrRecharge);
GAME_SCRIPT(steamAchGet);
GAME_SCRIPT(steamConvertTimeSubmit);
GAME_SCRIPT(saveStats);

namespace {

// The values kept in var::state. Sinking covers both the drop down the shaft and the hold before
// reopening. Closed is the shut top between a strike back or timed close and the next opening by
// alarm 4, or by alarm 2, which opens from any state.
enum State { kOpen = 0, kSinking = 1, kClosed = 2 };

double StateOf(CInstance* self) { return V(self, var::state); }
bool InState(CInstance* self, State s) { return Same(StateOf(self), s); }

void Shake(CInstance* self, CInstance* other, double amount, double duration) {
    Run(vnx_Script_scrSShake, self, other, {R(amount), R(duration)});
}
// Every one-shot boss sound goes through the "boss" group at the given priority. The rumble loop
// in Sinking calls PlaySoundOL directly with other arguments.
void BossSound(CInstance* self, int32_t sound, double priority) { PlaySoundOL(self, R(sound), priority, 0, 1, "boss"); }

// The camera the boss holds back until the music starts; null when the room
// has none, and then its writes are skipped.
CInstance* Camera(CInstance* self) { return Inst(*I(self, var::myCam)); }
// The tentacle exists only after alarm 10 has made it, and DeathBegins destroys it, so every
// caller tests the result for null.
CInstance* Tentacle(CInstance* self) { return Inst(*I(self, var::myTentacle)); }

// All count explosions are created at the same point.
void Explosions(CInstance* self, double x, double y, int count) {
    for (int k = 0; k < count; ++k) Create(self, x, y, object::bulletExplosion1);
}

// The fx of every burst: smoke, a red splash and a flash ball.
void BurstFx(CInstance* self, CInstance* other) {
    // The position is read once so the smoke and the flash share it; the splash starts from xx and
    // yy instead.
    const double x = X(self), y = Y(self);
    Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(1), R(0)});
    const double speed = RandomRange(self, 0.2, 0.3);
    const double direction = Random(self, 359);
    const double life = RandomRange(self, 1, 2);
    Run(vnx_Script_emitMovingFx, self, other,
        {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(speed), R(direction), R(life)});
    Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
}

// Every level builder runs the chunk script as itself.
template <typename Script>
void InEveryBuilder(CInstance* self, CInstance* other, Script script) {
    // WithEach gives each builder as self to the lambda; the pattern scripts take no arguments.
    WithEach(self, other, object::objBuilder, [&](CInstance* b, CInstance* o) { Run(script, b, o); });
}

// ---- the Step's pieces ----

void PlayerContact(CInstance* self, CInstance* other) {
    // When open, the top is a rectangle 160 wide and 32 tall starting at y. When closed or
    // sinking, it is a circle of radius 48 centred 48 below y.
    const double x = X(self), y = Y(self);
    SValue met;
    if (InState(self, kOpen))
        met = Call(self, other, func::collision_rectangle, {R(x - 80), R(y), R(x + 80), R(y + 32), R(object::objPlayer_n), R(0), R(0)});
    else
        met = Call(self, other, func::collision_circle, {R(x), R(y + 48), R(48), R(object::objPlayer_n), R(1), R(0)});
    // Nothing happens unless a player touches that shape.
    if (!Inst(met)) return;
    // A dead boss still throws the player up but no longer hurts.
    if (T(self, var::alive)) HurtPlayer(self, other);
    Run(vnx_Script_scrFjump, self, other, {R(0), R(5)});
    // Touching the open mouth pushes the boss down at speed 2, unless the global death flag is up.
    if (InState(self, kOpen) && !GT(var::death)) Set(self, var::movesp, 2);
}

// Runs once the damage gathered while open reaches ouchAmt. Subtracting instead of zeroing keeps
// the surplus: 200 plus a 30 hit is 230, which leaves 10 toward the next strike back. Alarm 4, 75
// steps later, reopens and fires.
void StrikeBack(CInstance* self, CInstance* other) {
    Set(self, var::movesp, 3.5);
    Set(self, var::accumDamage, V(self, var::accumDamage) - V(self, var::ouchAmt));
    Shake(self, other, 4, 45);
    Set(self, var::state, kClosed);
    BossSound(self, sound::sfxBossCloseRetreat, 50);
    for (int k = 0; k < 4; ++k) {
        const double direction = 90 + RandomRange(self, -45, 45);
        const double speed = RandomRange(self, 2, 5);
        Run(vnx_Script_emitSmoke, self, other, {R(X(self)), R(Y(self)), R(direction), R(speed)});
    }
    // Restarts the closing animation that ClosedSprites plays and stops past frame 1.
    BSet(self, builtin::image_index, 0);
    SetAlarm(self, 4, 75);
}

// Handles at most one pending hit per step, clearing hit and hitDmg so a hit is never counted
// twice. While bulletImmune is set, a pending hit is left untouched and is only counted once
// immunity ends.
void DamageIntake(CInstance* self, CInstance* other) {
    if (!T(self, var::hit) || T(self, var::bulletImmune)) return;
    Set(self, var::hit, 0);
    Set(self, var::accumDamage, V(self, var::accumDamage) + V(self, var::hitDmg));
    Set(self, var::hitDmg, 0);
    if (InState(self, kOpen)) {
        // Positive movesp moves the boss down, so a hit pushes it down at least at 1.25.
        if (Less(V(self, var::movesp), 1.25)) Set(self, var::movesp, 1.25);
        // powan lowers the eye in Draw. Each hit adds 8 up to 28, so four quick hits max it out.
        Set(self, var::powan, std::min(V(self, var::powan) + 8, 28.0));
        if (AtLeast(V(self, var::accumDamage), V(self, var::ouchAmt))) StrikeBack(self, other);
    }
    BossSound(self, sound::sfxBossHit, 50);
    // Tested again because StrikeBack may have just closed the top. The hit that triggers a strike
    // back gets no stun flash, and alarm 0 clears any other stun 3 steps later.
    if (InState(self, kOpen)) {
        Set(self, var::hitStun, 1);
        SetAlarm(self, 0, 3);
    }
}

// Sinks once ehp has fallen threshold below ehpMax: with 250000 and 880, at an ehp of 249120 or
// less. ehp is refilled at the end, so each phase costs the same damage.
void PhaseTest(CInstance* self) {
    if (Greater(V(self, var::ehp), V(self, var::ehpMax) - V(self, var::threshold))) return;
    Set(self, var::state, kSinking);
    Set(self, var::spawnArea, V(self, var::spawnArea) + 1);
    BossSound(self, sound::sfxBossDescentClose, 50);
    // spawnArea becomes 2, 3 and 4 on the three sinks that return. It reaches 5 on the fourth
    // sink, which marks the boss dead.
    if (AtLeast(V(self, var::spawnArea), 5)) Set(self, var::alive, 0);
    Set(self, var::movesp, 3.5);
    Set(self, var::stopped, 0);
    // Alarm 2 reopens after 960 steps, alarm 5 builds the next arena after 300, and alarm 3 at 720
    // makes the sink ease to a stop.
    SetAlarm(self, 2, 960);
    SetAlarm(self, 5, 300);
    Set(self, var::slowDown, 0);
    SetAlarm(self, 3, 720);
    Set(self, var::ehp, V(self, var::ehpMax));
}

// A push-down dies away and the boss settles into rising at -maxsp.
void Settle(CInstance* self) {
    // The two brakes can both apply in one step. Above 1 the push loses dcclamt, and while above
    // -maxsp it loses a further 0.05, so 2 with dcclamt 0.01 becomes 1.94. Negative movesp lifts
    // the boss, so it ends up rising at just past -maxsp.
    double movesp = V(self, var::movesp);
    if (Greater(movesp, 1)) movesp -= V(self, var::dcclamt);
    if (Greater(movesp, -V(self, var::maxsp))) movesp -= 0.05;
    Set(self, var::movesp, movesp);
}

void Sinking(CInstance* self, CInstance* other) {
    Set(self, var::stateBackSprite, sprite::sprBossTopClosed);
    Set(self, var::stateFrontSprite, sprite::sprBossTopClosed);
    Shake(self, other, 2, 2);
    // The sinking shake is exactly this one, also over a stronger running shake.
    if (CInstance* cam = Inst(Call(self, other, func::instance_find, {R(object::camMain), R(0)})))
        *I(cam, var::camShakeAmt) = *I(self, var::shakeAmt);
    // A bossDead of 1 hides the eye in Draw for the whole sink.
    GSet(var::bossDead, 1);
    // Alarm 2 stops the loop and writes -1 back, so a fresh loop can start on the next sink.
    if (!T(self, var::myRumble) && T(self, var::alive))
        *I(self, var::myRumble) = PlaySoundOL(self, R(sound::sfxBossRumbleLoop), 80, 1, 1, "boss");
    Set(self, var::bulletImmune, 1);
    // The push left from fighting first runs out through Settle. The first step that finds movesp
    // negative sets stopped, which takes effect one step later. From then on the boss accelerates
    // downward by 0.0125 a step toward 2.6, or toward 0 once alarm 3 sets slowDown.
    if (!T(self, var::stopped)) {
        if (Less(V(self, var::movesp), 0)) Set(self, var::stopped, 1);
        Settle(self);
    } else {
        const double maxsp = T(self, var::slowDown) ? 0 : 2.6;
        Set(self, var::maxsp, maxsp);
        double movesp = V(self, var::movesp);
        // Above the target speed the boss only loses dcclamt a step, so the brake after slowDown
        // is gentle.
        if (Greater(movesp, maxsp)) movesp -= V(self, var::dcclamt);
        if (Less(movesp, maxsp)) movesp += 0.0125;
        Set(self, var::movesp, movesp);
    }
}

// In the last 45 steps before alarm 4 reopens, the shine speeds up as the alarm runs down:
// image_speed is 0.06 at 44 left and 0.49 at 1. Otherwise the closing animation holds once past
// frame 1.
void ClosedSprites(CInstance* self) {
    const double a4 = Alarm(self, 4);
    Set(self, var::stateBackSprite, sprite::sprBossTopClosed);
    if (Greater(a4, 0) && Less(a4, 45)) {
        Set(self, var::stateFrontSprite, sprite::sprBossTopClosedShine);
        BSet(self, builtin::image_speed, 0.5 - a4 / 100);
    } else {
        Set(self, var::stateFrontSprite, sprite::sprBossTopCloseAni);
        if (Greater(B(self, builtin::image_index), 1)) BSet(self, builtin::image_speed, 0);
    }
}

// Used in the open and closed states. The open sprites are set first, and ClosedSprites replaces
// them when closed.
void Fighting(CInstance* self) {
    const bool opening = T(self, var::opening);
    if (T(self, var::alive)) GSet(var::bossDead, 0);
    Set(self, var::stateBackSprite, sprite::sprBossTopOpenBack);
    Set(self, var::stateFrontSprite, sprite::sprBossTopOpenFront);
    Set(self, var::bulletImmune, InState(self, kOpen) ? 0 : 1);
    // PhaseTest may switch to kSinking here. The rest of this step still runs as fighting, and
    // Sinking takes over on the next step.
    PhaseTest(self);
    // During the opening, the wake-up push fades by 2.5% a step instead of settling.
    if (opening) Set(self, var::movesp, V(self, var::movesp) * 0.975);
    else Settle(self);
    if (InState(self, kClosed)) ClosedSprites(self);
    // This maxsp is used by the next step's Settle: a rise at 0.2 while fighting, and none while
    // opening.
    Set(self, var::maxsp, opening ? 0 : 0.2);
}

// Position is kept in xx and yy, with xx pinned to the middle of the room on every step. During
// the opening the boss cannot move up and shots are ignored.
void Integrate(CInstance* self) {
    double ysp = V(self, var::movesp);
    if (T(self, var::opening)) {
        if (Less(ysp, 0)) ysp = 0;
        Set(self, var::bulletImmune, 1);
    }
    Set(self, var::ysp, ysp);
    Set(self, var::xx, B(self, builtin::room_width) / 2);
    Set(self, var::yy, V(self, var::yy) + ysp);
}

// The first step of the death: the builders lay only empty shaft, the
// tentacle is blown up and the defeat sequence starts.
void DeathBegins(CInstance* self, CInstance* other) {
    // Setting 0 both keeps Dying from calling this again, since Dying tests for -1, and starts
    // alarm 11's burst count 30 steps later.
    Set(self, var::endExplosion, 0);
    SetAlarm(self, 11, 30);
    InEveryBuilder(self, other, vnx_Script_scrBossPat5);
    if (CInstance* t = Tentacle(self)) {
        Set(t, var::active, 0);
        Explosions(t, X(t), Y(t), 5);
        Destroy(t);
    }
    BossSound(self, sound::sfxBossDeathGrowl, 90);
}

void Dying(CInstance* self, CInstance* other) {
    GSet(var::bossDead, 2);
    Set(self, var::frontSprite, sprite::sprBossDeath);
    Set(self, var::backSprite, sprite::sprBossDeath);
    if (IsPlaying(self, *G(var::bgm))) Call(self, other, func::audio_stop_sound, {*G(var::bgm)});
    if (Same(V(self, var::endExplosion), -1)) DeathBegins(self, other);
}

void FightStep(CInstance* self, CInstance* other) {
    // ply is the player's y. A player below y+48 is inside the body column, so they are hurt if
    // the boss is alive and thrown up with the smaller jump.
    if (Greater(GV(var::ply), Y(self) + 48)) {
        if (T(self, var::alive)) HurtPlayer(self, other);
        Run(vnx_Script_scrFjump, self, other, {R(0), R(3)});
    }
    RestoreImageSpeed(self);
    if (T(self, var::active)) {
        DamageIntake(self, other);
        if (InState(self, kSinking)) Sinking(self, other);
        else Fighting(self);
        Integrate(self);
    } else {
        Run(vnx_Script_alarmStop, self, other, {R(10)});
    }
    RoundPosition(self);
    // A stunned boss shows the hit sprite on both layers; otherwise it shows the state sprites
    // chosen above.
    if (T(self, var::hitStun)) {
        Set(self, var::backSprite, sprite::sprBossOpenHit);
        Set(self, var::frontSprite, sprite::sprBossOpenHit);
    } else {
        *I(self, var::backSprite) = *I(self, var::stateBackSprite);
        *I(self, var::frontSprite) = *I(self, var::stateFrontSprite);
    }
    if (!Greater(V(self, var::ehp), 0)) Set(self, var::alive, 0);
    // Dying repeats on every step while the boss is dead, keeping bossDead at 2 and the music
    // stopped.
    if (!T(self, var::alive)) Dying(self, other);
}

// The first hit wakes the boss at no cost and schedules the opening.
void StartFight(CInstance* self, CInstance* other) {
    // The full refill and the cleared damage mean the waking hit costs nothing.
    GSet(var::fightStarted, 1);
    Set(self, var::opening, 1);
    Set(self, var::movesp, 0.8);
    Set(self, var::hit, 0);
    Set(self, var::hitStun, 0);
    Set(self, var::ehp, V(self, var::ehpMax));
    Set(self, var::accumDamage, 0);
    Shake(self, other, 2, 20);
    BossSound(self, sound::sfxBossFirstHit, 50);
    // Timeline from the waking hit: growl at 240 (alarm 9), opening at 456 (alarm 2), tentacle at
    // 516 (alarm 10), music at 636 (alarm 8), minions at 696 (alarm 1), and the timed closing and
    // teeth at 756 (alarms 6 and 7).
    SetAlarm(self, 9, 240);
    SetAlarm(self, 2, 456);
    SetAlarm(self, 10, 456 + 60);
    SetAlarm(self, 1, 456 + 240);
    SetAlarm(self, 8, 456 + 180);
    SetAlarm(self, 6, 456 + 300);
    SetAlarm(self, 7, 456 + 300);
}

// ---- the minions ----

struct Minion {
    // The object created and the sound played when it appears.
    int32_t object, sound;
};
constexpr Minion kBat{object::neonBat, sound::sfxBossSpawnBat};
constexpr Minion kJelly{object::neonJelly, sound::sfxBossSpawnJelly};
constexpr Minion kRedBall{object::neonRedBall, sound::sfxBossSpawnRedEye};
constexpr Minion kGhost{object::neonObake, sound::sfxBossSpawnGhost};
constexpr Minion kGasChaser{object::neonGasChaser, sound::sfxBossSpawnDarksoul};
constexpr Minion kSwimmer{object::neonMohawk, sound::sfxBossSpawnTadpole};
constexpr Minion kSquid{object::neonSquid, sound::sfxBossSpawnSquid};
constexpr Minion kGasA{object::gasAscendFast, sound::sfxBossSpawnGasA};
constexpr Minion kGasD{object::gasStraightBounce, sound::sfxBossSpawnGasD};

// One candidate of the phase, each equally likely; none outside phases 1 to 4.
const Minion* PickMinion(CInstance* self) {
    // spawnArea doubles as the phase number and is 1 before the first sink.
    const double area = V(self, var::spawnArea);
    const Minion* table[3];
    int n = 0;
    if (Same(area, 1)) table[0] = &kBat, table[1] = &kJelly, table[2] = &kRedBall, n = 3;
    else if (Same(area, 2)) table[0] = &kGhost, table[1] = &kGasChaser, n = 2;
    else if (Same(area, 3)) table[0] = &kSwimmer, table[1] = &kSquid, n = 2;
    else if (Same(area, 4)) table[0] = &kGasA, table[1] = &kGasD, table[2] = &kGasA, n = 3;
    if (n == 0) return nullptr;
    const double k = n == 3 ? Choose(self, {R(0), R(1), R(2)}) : Choose(self, {R(0), R(1)});
    // The clamp keeps a Choose result inside the filled slots.
    return table[std::clamp(int(k), 0, n - 1)];
}

// Four columns at x 192, 208, 272 and 288.
double ColumnPick(CInstance* self) { return 160 + 16 * Choose(self, {R(2), R(3), R(7), R(8)}); }

void SpawnMinion(CInstance* self, CInstance* other, const Minion& m) {
    const double y = Y(self);
    // The first try is one of those columns, from 16 above to 8 below the boss.
    double gx = ColumnPick(self), gy = y + IRandomRange(self, -16, 8);
    int wl = 0;
    // While the spot's 10-pixel circle touches a wall, it retries anywhere in the columns from 176
    // to 304.
    while (Inst(Call(self, other, func::collision_circle, {R(gx), R(gy), R(10), R(object::parentWall), R(0), R(0)}))) {
        gx = 160 + 16 * IRandomRange(self, 1, 9);
        gy = y + IRandomRange(self, -16, 8);
        if (++wl > 32) break;
    }
    Set(self, var::randxGrid, gx);
    Set(self, var::randyGrid, gy);
    Set(self, var::wl, wl);
    // Nothing spawns if the final spot still meets a wall or if 32 or more retries were used.
    if (Meets(self, gx, gy, object::parentWall) || wl >= 32) return;
    const SValue minion = Create(self, gx, gy, m.object);
    // A minion gone in its own Create takes these writes as dropped.
    SetOn(minion, var::money, R(40));
    // Each minion carries 40 money and has 10 health.
    SetOn(minion, var::ehp, R(10));
    Run(vnx_Script_emitSmoke, self, other, {R(gx), R(gy), R(0), R(4)});
    Run(vnx_Script_emitSmoke, self, other, {R(gx), R(gy), R(180), R(4)});
    Run(vnx_Script_emitMovingFx, self, other, {R(gx), R(gy), R(sprite::sprSuperFlash), R(0.7), R(90), R(0)});
    Run(vnx_Script_emitMovingFx, self, other, {R(gx), R(gy), R(sprite::sprSuperFlashRed), R(0.7), R(0), R(0)});
    Set(self, var::spawnSound, m.sound);
    BossSound(self, m.sound, 70);
}

}  // namespace

void vnx_Object_FINALBOSS_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Create_0");
    event_inherited_native(self, other);
    // -1 in myRumble means no rumble loop is playing.
    Set(self, var::myRumble, -1);
    *I(self, var::myCam) = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    // A roomEnd 48 above the boss holds the camera back until alarm 8 sets it to -1.
    if (CInstance* cam = Camera(self)) Set(cam, var::roomEnd, Y(self) - 48);
    Set(self, var::growlShake, 1);
    Set(self, var::bossShotCount, 0);
    // bossShotMax is the number of extra volleys after the first in each attack: one on hard mode,
    // none otherwise.
    Set(self, var::bossShotMax, GT(var::hardMode) ? 1 : 0);
    // eyex starts at the boss's x and eases toward the player in Draw.
    Set(self, var::eyex, X(self));
    GSet(var::fightStarted, 0);
    Set(self, var::opening, 0);
    Set(self, var::slowDown, 0);
    Set(self, var::stateBackSprite, sprite::sprBossTopClosed);
    Set(self, var::stateFrontSprite, sprite::sprBossTopClosed);
    Set(self, var::backSprite, sprite::sprBossTopClosed);
    Set(self, var::frontSprite, sprite::sprBossTopClosed);
    Set(self, var::powan, 0);
    Set(self, var::shotCount, 0);
    // Only the drop below ehpMax matters, since each sink refills ehp. The fight takes four phases
    // of threshold damage, not the full 250000.
    Set(self, var::ehpMax, 250000);
    Set(self, var::ehp, 250000);
    Set(self, var::endExplosion, -1);
    Set(self, var::ouchAmt, 220);
    // threshold is four strike backs' worth, so each phase brings about four counterattacks.
    Set(self, var::threshold, 220 * 4);
    // The boss starts closed and idle; in Step, the first hit wakes it.
    Set(self, var::state, kClosed);
    Set(self, var::spawnArea, 1);
    if (GT(var::debugMode)) {
        // In debug mode every 20 damage triggers both a strike back and a sink.
        Set(self, var::ouchAmt, 20);
        Set(self, var::threshold, 20);
    }
    Set(self, var::accumDamage, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.3);
    Set(self, var::maxsp, 0.3);
    Set(self, var::dcclamt, 0.01);
    Set(self, var::money, 4);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.25);
    BSet(self, builtin::image_speed, 0.25);
}

void vnx_Object_FINALBOSS_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Step_0");
    // In water the music plays at 0.7, applied to bgm at the end of this step.
    Set(self, var::bgmGain, GT(var::gInWater) ? 0.7 : 1);
    PlayerContact(self, other);
    // Before the fight starts, a hit only wakes the boss.
    if (GT(var::fightStarted)) FightStep(self, other);
    else if (T(self, var::hit)) StartFight(self, other);
    // An opening of 2 is the growl stage set by alarm 9. Alarm 2 raises growlShake to 5 and alarm
    // 8 zeroes it, which ends the shaking.
    if (Same(V(self, var::opening), 2) && T(self, var::growlShake)) Shake(self, other, V(self, var::growlShake), 2);
    // The gain is eased over 100 ms on every step, so changes in water follow smoothly.
    if (IsPlaying(self, *G(var::bgm))) Call(self, other, func::audio_sound_gain, {*G(var::bgm), *I(self, var::bgmGain), R(100)});
}

// Never culled, never wrapped.
void vnx_Object_FINALBOSS_Step_2(CInstance*, CInstance*) { Trace trace("vnx_Object_FINALBOSS_Step_2"); }

// A time field leaves the boss whole; the player's contact is the Step's.
void vnx_Object_FINALBOSS_Collision_d3d1b763_835d_cd20_473d_ab952b932074(CInstance*, CInstance*) {
    Trace trace(__func__);
}
void vnx_Object_FINALBOSS_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_FINALBOSS_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_0");
    // Ends the hit flash that DamageIntake started 3 steps earlier.
    Set(self, var::hitStun, 0);
}

// Minion waves: four a run, one minion each while the room is not crowded.
void vnx_Object_FINALBOSS_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_1");
    // The death flag ends the chain without re-arming.
    if (GT(var::death)) return;
    // Only runs made while open count toward the four. Runs made while closed or sinking do
    // nothing but still re-arm in 10.
    if (InState(self, kOpen)) {
        const Minion* m = PickMinion(self);
        if (m) Set(self, var::spawnEnemy, m->object);
        // A minion is made only while at most 5 enemies exist; spawnEnemy records the pick even
        // when none is made.
        if (m && !Greater(Real(Call(self, other, func::instance_number, {R(object::subparentEnemy)})), 5))
            SpawnMinion(self, other, *m);
        Set(self, var::shotCount, V(self, var::shotCount) + 1);
    }
    // After the fourth counted run the chain stops until alarm 2 or alarm 4 re-arms it with 30.
    if (Less(V(self, var::shotCount), 4)) SetAlarm(self, 1, 10);
    else Set(self, var::shotCount, 0);
}

// The reopening after the opening's sink and after each sinking phase.
void vnx_Object_FINALBOSS_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_2");
    const SValue rumble = *I(self, var::myRumble);
    if (IsPlaying(self, rumble)) {
        Call(self, other, func::audio_stop_sound, {rumble});
        Set(self, var::myRumble, -1);
    }
    Set(self, var::state, kOpen);
    BossSound(self, sound::sfxBossOpen, 50);
    Shake(self, other, 6, 15);
    // A new wave starts only if none is pending.
    if (!Greater(Alarm(self, 1), 0)) SetAlarm(self, 1, 30);
    if (T(self, var::opening)) {
        // During the opening this also begins the strong growl shake and lifts the boss 16 pixels.
        Set(self, var::growlShake, 5);
        Set(self, var::yy, V(self, var::yy) - 16);
    }
}

void vnx_Object_FINALBOSS_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_3");
    // Makes Sinking aim for speed 0 instead of 2.6, 240 steps before alarm 2 reopens.
    Set(self, var::slowDown, 1);
}

// Open and fire three large bullets at the player, once back in view.
void vnx_Object_FINALBOSS_Alarm_4(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_4");
    // While the boss is lower than 16 below the view's bottom edge, this retries every 10 steps.
    if (!Less(Y(self), ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + 16)) {
        SetAlarm(self, 4, 10);
        return;
    }
    // A sink that started in the meantime cancels the volley.
    if (!InState(self, kClosed)) return;
    Set(self, var::state, kOpen);
    BossSound(self, sound::sfxBossOpenBullet, 80);
    Run(vnx_Script_momentDelay, self, other);
    Shake(self, other, 16, 8);
    const double aim = Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)}));
    // The aim at the player gets ±5 degrees of spread, and the three bullets go at it, 30 degrees
    // left of it and 30 right of it.
    const double angle = aim + RandomRange(self, -5, 5);
    Set(self, var::bulAngle, angle);
    for (double offset : {0.0, 30.0, -30.0}) {
        const SValue bullet = Create(self, X(self), Y(self), object::bossLargeBullet);
        SetOn(bullet, var::ebSpeed, R(1.5));
        SetOn(bullet, var::ebDir, R(angle + offset));
        *I(self, var::myBul) = bullet;
    }
    // On hard mode the first volley sets alarm 6 to 20, which makes a quick close, and then alarm
    // 4 fires the second. After the last volley the boss waits 360 to 600 steps and starts a
    // minion wave in 30.
    if (Less(V(self, var::bossShotCount), V(self, var::bossShotMax))) {
        SetAlarm(self, 6, 20);
        Set(self, var::bossShotCount, V(self, var::bossShotCount) + 1);
    } else {
        SetAlarm(self, 6, IRandomRange(self, 6, 10) * 60);
        SetAlarm(self, 1, 30);
        Set(self, var::bossShotCount, 0);
    }
    // Resetting shotCount lets the next wave run its full four spawns.
    Set(self, var::shotCount, 0);
}

// The arena of the next phase: its chunks, the tentacle's reach and the water.
void vnx_Object_FINALBOSS_Alarm_5(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_5");
    // PhaseTest has already raised spawnArea. Values 2 to 4 are the three returns; at 5 the boss
    // is dead and nothing is rebuilt.
    const double area = V(self, var::spawnArea);
    double reach;
    if (Same(area, 2)) {
        InEveryBuilder(self, other, vnx_Script_scrBossPat2);
        reach = 256;
    } else if (Same(area, 3)) {
        InEveryBuilder(self, other, vnx_Script_scrBossPat3);
        reach = 272;
    } else if (Same(area, 4)) {
        InEveryBuilder(self, other, vnx_Script_scrBossPat4);
        reach = 240;
    } else {
        return;
    }
    if (CInstance* t = Tentacle(self)) Set(t, var::bodyDistance, reach);
    // The first builder's y gives the height of the water line.
    CInstance* builder = Inst(Call(self, other, func::instance_find, {R(object::objBuilder), R(0)}));
    if (!builder) return;
    // Phase 3 floods the shaft and keeps the line. Phase 4, if the player is in water, adds a
    // bottom line and removes the saved one.
    if (Same(area, 3)) {
        *I(self, var::myWaterLine) = Create(self, X(self), Y(builder), object::WaterLine);
    } else if (Same(area, 4) && GT(var::gInWater)) {
        Create(self, X(self), Y(builder), object::WaterLineBottom);
        if (CInstance* line = Inst(*I(self, var::myWaterLine))) Destroy(line);
    }
}

// The timed closing; re-arms itself in every state.
void vnx_Object_FINALBOSS_Alarm_6(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_6");
    if (InState(self, kOpen)) {
        // A nonzero bossShotCount means a hard-mode second volley is due. The boss closes with a
        // lighter push of 1.5 and fires again 20 steps later; otherwise the push is 2.5 and it
        // reopens to fire in 90.
        const bool quick = !Same(V(self, var::bossShotCount), 0);
        if (quick) SetAlarm(self, 4, 20);
        Set(self, var::movesp, quick ? 1.5 : 2.5);
        Shake(self, other, 4, 10);
        BossSound(self, sound::sfxBossClose, 80);
        Set(self, var::state, kClosed);
        BSet(self, builtin::image_index, 0);
        if (!quick) SetAlarm(self, 4, 90);
    }
    // Re-arms for 240 to 480 steps whether or not it closed.
    SetAlarm(self, 6, IRandomRange(self, 4, 8) * 60);
}

// A tooth dropped from the tentacle's height in one of the four columns.
void vnx_Object_FINALBOSS_Alarm_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_7");
    // The death flag ends the chain of teeth.
    if (GT(var::death)) return;
    CInstance* tentacle = Tentacle(self);
    if (InState(self, kOpen) && tentacle) {
        // The tooth starts in a ColumnPick column at the tentacle's height and falls straight down
        // at 0.8.
        const double gx = ColumnPick(self), gy = Y(tentacle);
        Set(self, var::randxGrid, gx);
        Set(self, var::randyGrid, gy);
        Set(self, var::bulAngle, 270);
        const SValue tooth = Create(self, gx, gy, object::enmbul1);
        *I(self, var::myBul) = tooth;
        SetOn(tooth, var::ebSpeed, R(0.8));
        SetOn(tooth, var::ebDir, R(270));
        // The sprite settings apply only if the tooth still exists after its Create.
        if (CInstance* t = Inst(tooth)) {
            BSet(t, builtin::sprite_index, sprite::sprBossTooth);
            Set(t, var::imageAngled, 1);
        }
        BossSound(self, sound::sfxBossTentacleSpike, 50);
        // A flash at the top of the view marks the column.
        Run(vnx_Script_emitMovingFx, self, other,
            {R(gx), R(ViewGet(self, other, kViewY)), R(sprite::sprSuperFlashRed), R(0.7), R(90), R(0)});
    }
    // A tooth every 90 steps on hard mode, and every 150 otherwise.
    SetAlarm(self, 7, GT(var::hardMode) ? 90 : 150);
}

// The boss music; the camera may follow the player down again.
void vnx_Object_FINALBOSS_Alarm_8(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_8");
    // The gain is reset to 1 just before play, because Step keeps adjusting it.
    Call(self, other, func::audio_stop_all);
    Call(self, other, func::audio_sound_gain, {*G(var::bgm), R(1), R(0)});
    PlaySoundOL(self, *G(var::bgm), 100, 1, 1, "music");
    Set(self, var::growlShake, 0);
    if (CInstance* cam = Camera(self)) Set(cam, var::roomEnd, -1);
}

// The opening's stages: awake and growling, then open for good.
void vnx_Object_FINALBOSS_Alarm_9(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_9");
    // The first firing starts the growl and re-arms 30 steps after the music: 240 steps after
    // waking, alarm 8 has 396 steps left, so this fires again at 666. The second firing ends the
    // opening, pushes the boss down at 3 and drops any hit taken during the opening.
    if (Same(V(self, var::opening), 1)) {
        BossSound(self, sound::sfxBossAwake, 80);
        Set(self, var::opening, 2);
        SetAlarm(self, 9, Alarm(self, 8) + 30);
    } else {
        Set(self, var::opening, 0);
        Set(self, var::movesp, 3);
        Set(self, var::hit, 0);
        Set(self, var::hitStun, 0);
    }
}

void vnx_Object_FINALBOSS_Alarm_10(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_10");
    // The tentacle sits at a fixed x of 480, 176 above the boss, and body links it back to the
    // boss.
    const SValue tentacle = Create(self, 480, Y(self) - 176, object::bossTentacle);
    *I(self, var::myTentacle) = tentacle;
    SetOn(tentacle, var::body, BuiltinGet(self, builtin::id));
}

// The defeat: ten bursts, the finale that closes the run, the removal. One
// branch a run, chosen by the count at entry.
void vnx_Object_FINALBOSS_Alarm_11(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Alarm_11");
    const double count = V(self, var::endExplosion);
    const double x = X(self), y = Y(self);
    // Counts 0 to 9 each fire one double burst and raise the count.
    if (Less(count, 10)) {
        const double now = count + 1;
        Set(self, var::endExplosion, now);
        Explosions(self, x, y, 5);
        Explosions(self, x, y + 64, 5);
        BurstFx(self, other);
        SetAlarm(self, 11, Choose(self, {R(5), R(10), R(20), R(30)}));
        // The random delay is overridden near the end: reaching 9 waits 50 steps, and reaching 10
        // flashes, plays the death explosion and goes on in 5.
        if (AtLeast(now, 9)) SetAlarm(self, 11, 50);
        if (AtLeast(now, 10)) {
            Create(self, x, y, object::boxFlash);
            BossSound(self, sound::sfxBossDeathExplosion, 100);
            SetAlarm(self, 11, 5);
        }
    } else if (Same(count, 10)) {
        Explosions(self, x, y, 10);
        Explosions(self, x, y + 64, 10);
        BurstFx(self, other);
        // Player effects apply only while the global death flag is down.
        if (!GT(var::death)) {
            WithEach(self, other, object::objControlerN, [](CInstance* c, CInstance*) { SetAlarm(c, 5, 600); });
            GSet(var::noShot, 1);
            WithEach(self, other, object::objPlayer_n, [](CInstance* p, CInstance* o) {
                Run(vnx_Script_comboDone, p, o);
                GSet(var::spinJumping, 0);
                Set(p, var::airborneShot, 0);
            });
        }
        Run(vnx_Script_scrPugReset, self, other);
        GSet(var::noShot, 1);
        Run(vnx_Script_scrRecharge, self, other);
        // With 11, the next firing 40 steps later removes the boss.
        Set(self, var::endExplosion, 11);
        SetAlarm(self, 11, 40);
        if (GT(var::isPC)) {
            // PC only; hard mode submits a different achievement.
            Run(vnx_Script_steamAchGet, self, other, {R(GT(var::hardMode) ? 21 : 11)});
            Run(vnx_Script_steamConvertTimeSubmit, self, other);
        }
        Run(vnx_Script_saveStats, self, other);
    } else if (Same(count, 11)) {
        Destroy(self);
    }
}

void vnx_Object_FINALBOSS_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_FINALBOSS_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    // The back and front layers share one frame.
    const SValue frame = BuiltinGet(self, builtin::image_index);
    const double x = X(self), y = Y(self);
    Call(self, other, func::draw_sprite, {*I(self, var::backSprite), frame, R(x), R(y)});
    const double half = B(self, builtin::room_width) / 2;
    // The eye's target is a tenth of the player's offset from the room's middle: in a 640-wide
    // room, a player at 420 gives 330. eyex then closes a fifteenth of the gap each frame.
    const double starex = half + (GV(var::plx) - half) / 10;
    Set(self, var::starex, starex);
    Set(self, var::eyex, V(self, var::eyex) + (starex - V(self, var::eyex)) / 15);
    // The eye is hidden when the top is closed and whenever bossDead is nonzero, that is during a
    // sink and at death.
    if (!InState(self, kClosed) && !GT(var::bossDead))
        Call(self, other, func::draw_sprite, {R(sprite::sprBossEye), R(0), *I(self, var::eyex), R(y + V(self, var::powan))});
    double powan = V(self, var::powan);
    if (!Same(powan, 0)) {
        // powan decays by a thirtieth per drawn frame and snaps to 0 below 0.2, so 28 becomes
        // about 27.07.
        powan -= powan / 30;
        if (Less(std::fabs(powan), 0.2)) powan = 0;
        Set(self, var::powan, powan);
    }
    Call(self, other, func::draw_sprite, {*I(self, var::frontSprite), frame, R(x), R(y)});
    Set(self, var::i, 0);
    // Sixteen body segments 48 apart, from y+96 down to y+816. Their frame is hitStun, so a hit
    // shows frame 1.
    for (int k = 0; k < 16; ++k) {
        Call(self, other, func::draw_sprite, {R(sprite::sprBossBody), *I(self, var::hitStun), R(x), R(y + 96 + 48 * k)});
        Set(self, var::i, k + 1);
    }
}
