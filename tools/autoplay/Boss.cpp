#include "Boss.h"
#include "GameState.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Graphics/GL_Calls.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Iterator.h"
#include "Search.h"
#include "Shell.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

namespace var = game::var;
namespace obj = game::object;

// ---- the game's state ----------------------------------------------------------------------

using GameState::Builtin;
using GameState::First;
using GameState::ForEach;
using GameState::GiveGun;
using GameState::Global;
using GameState::Own;
using GameState::SetGlobal;

bool InMain() {
    const char* name = Room_GetName(Room_CurrentIndex);
    return name && std::string(name) == "rmMain";
}

struct SBox {
    double l, t, r, b;
};
// The box as the game last computed it; one waiting to be recomputed is not
// computed here (that would tell the collision index early).
SBox BoxOf(CInstance* i) {
    if (!(i->flags & INSTANCE_BBOX_DIRTY))
        return {double(i->bbox.left), double(i->bbox.top), double(i->bbox.right) + 1, double(i->bbox.bottom) + 1};
    return {double(i->x) - 8, double(i->y) - 8, double(i->x) + 8, double(i->y) + 8};
}

struct SPlayer {
    CInstance* self = nullptr;
    double x = 0, y = 0, xsp = 0, ysp = 0;
    bool grounded = false;
    SBox box{};
};
SPlayer ReadPlayer() {
    SPlayer p;
    p.self = First(obj::objPlayer_n);
    if (!p.self) return p;
    p.x = Own(p.self, var::xx);
    p.y = Own(p.self, var::yy);
    p.xsp = Own(p.self, var::xsp);
    p.ysp = Own(p.self, var::ysp);
    p.grounded = Own(p.self, var::grounded) == 1;
    p.box = BoxOf(p.self);
    return p;
}

// ---- the search ------------------------------------------------------------------------------

// Each stretch of the fight is chosen by a look ahead: every way is played
// for the stretch and on past it, and the way that did the boss the most
// damage for the hit points it cost is played again and kept. Only damage
// keeps the fight open (the tentacle above closes in on a boss that rises
// unhurt), so a way that merely stays safe loses to one that hits.
constexpr int64_t kStretch = 30;  // frames of a kept stretch
// The search's breadth and depth (AUTOPLAY_BOSS_WAYS, _EXTRA and _AHEAD
// change them for a practice; AUTOPLAY_BOSS_CALM=0 searches calm stretches
// too, AUTOPLAY_BOSS_PARALLEL=N plays N ways on trial at once, and
// AUTOPLAY_BOSS_BACKTRACK and _FORCED_TRIES set how far and how often the
// search goes back).
int64_t s_ahead = 45;  // frames a way is played on past its stretch to judge it
int s_ways = 8;        // ways tried per stretch
int s_extraWays = 8;   // more ways drawn where all of them were hurt
// Where even those were all hurt, play goes back up to this many stretches
// less one to force another way there.
double s_rimRoom = 12;  // how far over the rim a way short of charge is scored down
int s_backtrack = 3;
int s_forcedTries = 2;  // ways forced in turn at a stretch gone back to

struct SBoss {
    int pipe = -1;  // to the copy waiting above, -1 when none
    bool stretching = false, forced = false;
    int way = 0;
    int64_t stretchStart = 0;
    double stretchHp = 0, stretchDone = 0, stretchPhase = 0, stretchGun = -1;
    bool over = false;  // the fight is won: nothing more is searched
    int searches = 0;
    bool verbose = false;
    // Menus and the credits: a finger tapped for three frames, then a pause.
    int tapFinger = -1;
    int64_t tapUntil = 0, nextTap = 0;
    int64_t jumpPressedAt = -100;
    int64_t jumpLetGoAt = -100;  // the frame the button of a jump was first let go
    double boxAim = -1;  // the x of a box being hopped onto
    double lastHp = 0;
    int64_t calmUntil = 0;  // a calm stretch played without a search ends
    int practiceGun = -1, practiceAmmo = 0;  // given to the practice's player once it stands
    // The practice's account.
    int practice = 0;
    double hpAtStart = 0, hpAtWin = 0;
    int64_t fightFrom = -1, wonAt = -1;
    int64_t frame = 0;  // the last frame played
    bool straight = false;  // the fight played without a search (an authoring aid)
    int parallel = 3;       // ways on trial played at once
    bool calm = true;       // calm stretches are played without a search
};
SBoss s_boss;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    if (!s_boss.verbose) return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

// Forced stretches may be backed out of (see Search), so no message from
// here ends the copy above early.
bool Send(char kind, double score, int depth = 1) {
    bool mayBackOut = false;
    return Search_Send({s_boss.pipe, mayBackOut}, kind, score, depth);
}

// The damage the boss has taken over the whole fight.
double DamageDone(CInstance* boss) {
    if (!boss) return 1e6;
    return (Own(boss, var::spawnArea) - 1) * Own(boss, var::threshold) + Own(boss, var::ehpMax) - Own(boss, var::ehp);
}

void DumpScene(int64_t frame, const SPlayer& p, CInstance* boss);

// This process waits while a copy plays each way of the next stretch.
void Search(int64_t frame) {
    ++s_boss.searches;
    Search_HoldStreams();
    SSearchPlan plan;
    plan.ways = s_ways;
    plan.backtrack = s_backtrack;
    plan.forcedBacktrack = true;
    plan.backBelow = -500;
    plan.forcedTries = s_forcedTries;
    plan.waitMs = 1800000;
    // The ways on trial answer once each: several are played at once.
    plan.parallel = s_boss.parallel;
    plan.trialWaitMs = 300000;
    // Where every way is hurt, more ways are drawn before the least bad is kept.
    plan.extraWays = s_extraWays;
    plan.extraBelow = -500;
    double best = -1e18;
    int bestWay = 0;
    plan.stuck = [&](bool) {
        if (best < -500) DumpScene(frame, ReadPlayer(), First(obj::FINALBOSS));
    };
    plan.judged = [&](int way, bool, double score) {
        if (score > best) best = score, bestWay = way;
    };
    plan.play = [&](int way, bool forced) {
        // A way on trial is only judged, never shown nor kept: it draws
        // nothing (the game's own drawing code still runs).
        if (!forced) GLC_SetMode(false, false);
        Search_LetStreamsGo();
        if (forced && frame % 300 < kStretch) Log("frame %lld way %d kept (%.0f)\n", static_cast<long long>(frame), bestWay, best);
        s_boss.stretching = true;
        s_boss.way = way;
        s_boss.stretchStart = frame;
        s_boss.stretchHp = Global(var::playerHp);
        s_boss.stretchGun = Global(var::pGunType);
        CInstance* boss = First(obj::FINALBOSS);
        s_boss.stretchDone = DamageDone(boss);
        s_boss.stretchPhase = boss ? Own(boss, var::spawnArea) : 5;
    };
    Search_Stretch({s_boss.pipe, s_boss.forced}, plan);
}

bool Stompable(int32_t object);
// Whether the player in the air still comes down on a floor above the boss's
// rim with the charge it has (defined with the fight's play below).
bool LandingLeft(const SPlayer& p, CInstance* boss);

// What a way came to: the boss's damage, less a heavy price for each hit
// point lost (the sooner, the dearer) and for being left where the next
// moment hurts: under the tentacle or on the boss's rim.
double Score(int64_t frame) {
    CInstance* boss = First(obj::FINALBOSS);
    const SPlayer p = ReadPlayer();
    const double lost = s_boss.stretchHp - Global(var::playerHp);
    const double left = double(kStretch + s_ahead - (frame - s_boss.stretchStart));
    double score = std::min(DamageDone(boss) - s_boss.stretchDone, 5000.0);
    if (Global(var::death) != 0) score -= 20000;
    if (lost > 0) score -= 1000 * lost + 10 * left;
    if (boss && Own(boss, var::spawnArea) > s_boss.stretchPhase) score += 1000;
    if (s_boss.stretchGun == 2 && Global(var::pGunType) != 2) score -= 1500;
    if (p.self && boss) {
        if (CInstance* tentacle = First(obj::bossTentacle)) {
            const double room = p.box.t - BoxOf(tentacle).b;
            if (room < 40) score -= (40 - room) * 4;
        }
        // Close over the rim short of charge, the fall onto it is near.
        const double gap = boss->y - p.box.b;
        const double rimRoom = p.grounded || Global(var::stammo) > 2 ? 12 : s_rimRoom;
        if (gap < rimRoom) score -= (rimRoom - gap) * 6;
        // The closed boss about to reopen fires a spread aimed at the player,
        // then calls up minions at its top: the farther above, the wider the
        // spread and the more time to step between its shots.
        if (Own(boss, var::state) == 2 && boss->GetAlarm(4) > 0 && boss->GetAlarm(4) < 120 && gap < 110) score -= (110 - gap) * 2;
        // In the air with no floor left in reach above the boss, for the charge
        // it has: the fall ends on its rim.
        if (!p.grounded && !LandingLeft(p, boss)) score -= 500;
        // A minion close by that would hurt at a touch.
        ForEach(obj::subparentEnemy, [&](CInstance* i) {
            if (i == boss || (Stompable(i->objectIndex) && i->y > p.y + 6)) return;
            const double d = std::hypot(i->x - p.x, i->y - p.y);
            if (d < 40) score -= (40 - d) * 5;
        });
    }
    return score;
}

// Judges this copy's stretch after its frame. A way on trial ends hurt, or
// once played on past its stretch, and reports its score; the chosen way
// played again is kept after its stretch.
void JudgeStretch(int64_t frame) {
    if (!s_boss.stretching) return;
    const int64_t played = frame - s_boss.stretchStart;
    if (s_boss.forced) {
        if (played >= kStretch) {
            s_boss.stretching = false;
            Send('A', 0);
        }
        return;
    }
    // A phase won is no end of a trial: the sinking boss is met by a fall after it.
    const bool hurt = Global(var::playerHp) < s_boss.stretchHp || Global(var::death) != 0;
    if (hurt || played >= kStretch + s_ahead) {
        Send('R', Score(frame));
        _exit(0);
    }
}

// ---- the fight --------------------------------------------------------------------------------

// The boss's minions a fall onto from above stomps (and so recharges the gun).
bool Stompable(int32_t object) {
    return object == obj::neonBat || object == obj::neonJelly || object == obj::neonObake || object == obj::neonSquid;
}

// What hurts by touch near the player, swept along its speed over `ahead` frames.
// A stompable minion below the player is no harm: touching it stomps it.
std::vector<SBox> Harm(const SPlayer& p, CInstance* boss, double ahead, CInstance* prey = nullptr) {
    std::vector<SBox> out;
    for (int32_t object : {obj::subparentEnemy, obj::enmbul1, obj::bossLargeBullet, obj::bossTentacle, obj::spikeTrap,
                           obj::coralSpike, obj::objSpike_n, obj::enmBulRanged, obj::enemyBulletAni, obj::objDamageBox}) {
        ForEach(object, [&](CInstance* i) {
            if (i == boss || i == prey) return;
            if (Stompable(i->objectIndex) && i->y > p.y + 6) return;
            SBox b = BoxOf(i);
            if (b.b < p.y - 240 || b.t > p.y + 240) return;
            const double vx = i->hspeed != 0 ? i->hspeed : Own(i, var::xsp);
            const double vy = i->vspeed != 0 ? i->vspeed : Own(i, var::ysp);
            b.l += std::min(0.0, vx * ahead), b.r += std::max(0.0, vx * ahead);
            b.t += std::min(0.0, vy * ahead), b.b += std::max(0.0, vy * ahead);
            out.push_back(b);
        });
    }
    // The laser is the gun to keep: a gun module touched would take it away.
    if (Global(var::pGunType) == 2)
        ForEach(obj::GunModule, [&](CInstance* i) { out.push_back(BoxOf(i)); });
    return out;
}

// The ways of the fight: where across the eye the player fires from, how
// high over the boss's top it likes to stand, how close it lets the boss come
// before it leaves a floor, how much charge it keeps for the way back to one,
// and how eagerly it dodges. Ways past the table draw their own each stretch.
struct SWay {
    double offset, perch, keep, reserve, dodge;
    double margin;  // how far over a perch aside the player turns back to it
    // A jump held to its top before the button is let go (which unlocks the
    // gun and would halve the rise): the most height to hover down from.
    bool fullJump;
    // Over the eye, a gun whose delay ends when the button is let go is
    // tapped: a shot every other frame, the charge spent sooner.
    bool rapid;
};
const SWay kWayTable[] = {{0, 44, 18, 1, 1, 10, true, true},     {-6, 40, 16, 0, 1, 4, false, false}, {6, 40, 16, 0, 1, 4, true, false},
                          {0, 56, 22, 2, 1.5, 16, false, true}, {0, 32, 14, 0, 0.7, 0, true, true},   {0, 88, 40, 3, 2, 20, false, false}};
constexpr int kTableWays = int(sizeof kWayTable / sizeof kWayTable[0]);

SWay WayOf(int way) {
    if (way < kTableWays) return kWayTable[way];
    // The drawn ways: fixed for a stretch (the search seeds the draw by the
    // stretch's frame and the way), so a way played again plays the same.
    uint64_t r = uint64_t(s_boss.stretchStart) * 2862933555777941757ull + uint64_t(way) * 3037000493ull + 7;
    auto draw = [&](double lo, double hi) {
        r = r * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * double(r >> 11) / double(1ull << 53);
    };
    SWay w{};
    w.offset = draw(-10, 10);
    w.perch = draw(24, way % 2 ? 100 : 64);
    w.keep = draw(12, 28);
    w.margin = draw(0, 20);
    w.reserve = std::floor(draw(0, 4));
    w.dodge = draw(0.5, 2);
    w.fullJump = draw(0, 1) < 0.5;
    w.rapid = draw(0, 1) < 0.5;
    return w;
}

constexpr double kShaftLeft = 168, kShaftRight = 312, kCentre = 240;
constexpr double kReach = 92;  // how far below the player's centre its shots still hurt
// The laser's beam reaches at once as far as the first thing in its way.
constexpr double kBeamReach = 180;
double Reach() { return Global(var::pBulSpeed) == 0 && Global(var::pBulPierce) != 0 ? kBeamReach : kReach; }

// A cell of the shaft the player can stand on: its top is clear of solids.
struct SPerch {
    double l, r, t;
    bool box;
};
std::vector<SPerch> Perches(const std::vector<SBox>& solids, const std::vector<SBox>& boxes) {
    std::vector<SPerch> out;
    auto clear = [&](const SBox& c) {
        for (const std::vector<SBox>* list : {&solids, &boxes})
            for (const SBox& o : *list)
                if (o.l < c.r - 1 && o.r > c.l + 1 && o.b > c.t - 14 && o.t < c.t - 0.5) return false;
        return true;
    };
    std::vector<SPerch> cells;
    for (const SBox& c : solids)
        if (c.r > kShaftLeft && c.l < kShaftRight && clear(c)) cells.push_back({c.l, c.r, c.t, false});
    for (const SBox& c : boxes)
        if (c.r > kShaftLeft && c.l < kShaftRight && clear(c)) cells.push_back({c.l, c.r, c.t, true});
    // Floors are laid in 16-pixel cells: side by side at one height they are
    // one floor the player walks along.
    std::sort(cells.begin(), cells.end(), [](const SPerch& a, const SPerch& b) { return a.t != b.t ? a.t < b.t : a.l < b.l; });
    for (const SPerch& c : cells) {
        if (!out.empty() && std::fabs(out.back().t - c.t) < 0.5 && c.l <= out.back().r + 0.5) {
            out.back().r = std::max(out.back().r, c.r);
            out.back().box = out.back().box || c.box;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Where the player's feet land falling straight down at x: the top of the
// first floor below them, and whether it is a box the gun breaks.
double LandAt(const std::vector<SBox>& solids, const std::vector<SBox>& boxes, const SPlayer& p, double x, bool* box) {
    const double half = (p.box.r - p.box.l) / 2;
    double land = 1e9;
    *box = false;
    for (const SBox& w : solids)
        if (w.l < x + half && w.r > x - half && w.t >= p.box.b - 2 && w.t < land) land = w.t;
    for (const SBox& w : boxes)
        if (w.l < x + half && w.r > x - half && w.t >= p.box.b - 2 && w.t <= land) land = w.t, *box = true;
    return land;
}

// The solids and boxes the fight's play looks at: between the tentacle (or a
// little above the player) and the boss's top.
void FightSolids(const SPlayer& p, double bossY, double tentacleB, std::vector<SBox>* solids, std::vector<SBox>* boxes) {
    ForEach(obj::sParentSolid, [&](CInstance* i) {
        const SBox b = BoxOf(i);
        if (b.b > std::max(tentacleB, p.box.t - 120) && b.t < bossY + 16) (i->objectIndex == obj::objBox_n ? boxes : solids)->push_back(b);
    });
}

double TentacleBottom() {
    double bottom = -1e9;
    ForEach(obj::bossTentacle, [&](CInstance* i) { bottom = std::max(bottom, BoxOf(i).b); });
    return bottom;
}

// Shots of hover the charge left holds (none under water, where the gun
// does not fire).
double ShotsLeft(double charge) {
    if (Global(var::gInWater) != 0) return 0;
    const double rate = std::max(1.0, Global(var::pBulConRate));
    return std::floor(charge / rate + 1e-6);
}

// Frames the player in the air takes to come down `drop` pixels (below its
// feet) from its vertical speed `ysp`, each of `shots` shots spread over the
// fall starting it anew from rest; -1 when it never gets there.
double FallFrames(double drop, double ysp, double shots) {
    const double grav = Global(var::gInWater) != 0 ? 0.2 / 1.4 : 0.2;
    const double fromRest = drop + ysp * ysp / (2 * grav);
    if (fromRest < 0 || (ysp >= 0 && drop < -1)) return -1;
    return std::sqrt(2 * std::max(fromRest, 0.0) * (shots + 1) / grav) - ysp / grav;
}

// Where the player in the air comes down safely: the nearest floor above the
// boss's rim (clear of the tentacle) that it reaches across in the time its
// fall with `shots` shots of hover gives it; x -1 when none is left.
constexpr double kRunSpeed = 2.2;  // a little under the player's top speed across
struct SLanding {
    double x = -1, t = 0;
};
SLanding SafeLanding(const SPlayer& p, const std::vector<SPerch>& perches, double bossY, double tentacleB, double shots) {
    SLanding best;
    double nearest = 1e9;
    const double half = (p.box.r - p.box.l) / 2;
    for (const SPerch& c : perches) {
        if (c.t - 16 - tentacleB < 8) continue;
        const double frames = FallFrames(c.t - p.box.b, p.ysp, shots);
        if (frames < 0) continue;
        // The boss rises meanwhile: the floor must still be clear of its rim.
        if (c.t > bossY - 6 - 0.2 * frames) continue;
        const double x = std::clamp(p.x, c.l - half + 2, c.r + half - 2);
        const double dx = std::fabs(x - p.x);
        if (dx > kRunSpeed * 0.9 * frames + 1) continue;
        if (dx < nearest) nearest = dx, best = {x, c.t};
    }
    return best;
}

bool LandingLeft(const SPlayer& p, CInstance* boss) {
    if (p.grounded || !boss) return true;
    const double tentacleB = TentacleBottom();
    std::vector<SBox> solids, boxes;
    FightSolids(p, boss->y, tentacleB, &solids, &boxes);
    return SafeLanding(p, Perches(solids, boxes), boss->y, tentacleB, ShotsLeft(Global(var::stammo))).x >= 0;
}

void PlayFight(int64_t frame, const SPlayer& p, CInstance* boss, bool want[kBossFingers]) {
    const SWay way = WayOf(s_boss.way);
    const double charge = Global(var::stammo);
    const bool started = Global(var::fightStarted) != 0;
    const double state = boss ? Own(boss, var::state) : 1;
    const bool opening = boss && Own(boss, var::opening) != 0;
    const bool open = boss && state == 0 && Own(boss, var::bulletImmune) == 0 && !opening;
    const double bossY = boss ? boss->y : p.y + 400;
    const double gap = bossY - p.box.b;  // the player's feet above the boss's top
    const double half = (p.box.r - p.box.l) / 2;
    const double tentacleB = TentacleBottom();

    // Short of charge in the air: a stompable minion below gives it back.
    CInstance* prey = nullptr;
    if (!p.grounded && charge <= way.reserve) {
        double nearest = 1e9;
        ForEach(obj::subparentEnemy, [&](CInstance* i) {
            if (i == boss || !Stompable(i->objectIndex)) return;
            const SBox b = BoxOf(i);
            const double dy = b.t - p.box.b, dxp = std::fabs((b.l + b.r) / 2 - p.x);
            if (dy > -2 && dy < 120 && dxp < 12 + dy * 0.5 && dy + dxp < nearest) nearest = dy + dxp, prey = i;
        });
    }
    const std::vector<SBox> harm = Harm(p, boss, 12, prey);
    std::vector<SBox> solids, boxes;
    FightSolids(p, bossY, tentacleB, &solids, &boxes);

    // The perch: a floor over the boss within reach of its eye, clear of the
    // tentacle, that the player gets to (falling to it, or a short hop up).
    const SPerch* perch = nullptr;
    double perchX = p.x, perchScore = -1e18;
    const std::vector<SPerch> perches = Perches(solids, boxes);
    // Nothing solid across the player's band between its x and x.
    auto clearTo = [&](double x) {
        const double l = std::min(x, p.x) - half + 1, r = std::max(x, p.x) + half - 1;
        for (const std::vector<SBox>* list : {&solids, &boxes})
            for (const SBox& o : *list)
                if (o.l < r && o.r > l && o.t < p.box.b - 1 && o.b > p.box.t + 1) return false;
        return true;
    };
    // A sinking boss stops and even rises a little before it sinks for good:
    // the player keeps well above it.
    const bool sinking = started && state == 1;
    const double keep = sinking ? 48 : way.keep;
    // A beam reaches the eye from higher up, away from the rim and the minions.
    const double perchLift = Reach() > kReach ? 48 : 0;
    for (const SPerch& c : perches) {
        const double over = bossY - c.t;
        if (started && over < keep + 8) continue;
        if (c.t - 16 - tentacleB < 8) continue;
        const double x = std::clamp(kCentre + way.offset, c.l - half + 2, c.r + half - 2);
        const double drop = c.t - p.box.b;
        const double dx = std::fabs(x - p.x);
        bool boxFirst = false;
        const bool falls = drop >= 1.5 && std::fabs(LandAt(solids, boxes, p, x, &boxFirst) - c.t) < 1;
        const bool standing = p.grounded && std::fabs(drop) < 1.5 && clearTo(x);
        const bool below = falls && (p.grounded ? clearTo(x) : dx <= 16 + drop * 0.6);
        const bool hop = p.grounded && drop < -1.5 && drop > -40 && dx < 56;
        if (!standing && !below && !hop) continue;
        // Over a sinking boss, the nearest floor to land on is the best.
        double score = sinking ? -std::max(drop, 0.0) - 0.5 * dx
                               : -std::fabs(over - way.perch - perchLift) - 0.6 * std::fabs(x - kCentre) - 0.2 * dx;
        if (c.box) score -= 6;
        if (score > perchScore) perchScore = score, perch = &c, perchX = x;
    }

    // Too high to reach the eye, with no perch below to fall to: down through
    // a box, the one underfoot or one beside hopped onto first.
    bool boxBelow = false;
    LandAt(solids, boxes, p, p.x, &boxBelow);
    boxBelow = boxBelow && [&] {
        for (const SBox& b : boxes)
            if (b.l < p.x + half && b.r > p.x - half && std::fabs(b.t - p.box.b) < 24) return true;
        return false;
    }();
    const double reach = Reach();
    const bool tooHigh = started && !opening && bossY - p.y > reach + 8 && (!perch || bossY - perch->t > reach);
    double boxX = -1;
    if (p.grounded && tooHigh && !boxBelow) {
        double nearest = 1e9;
        for (const SBox& b : boxes) {
            const double bx = (b.l + b.r) / 2;
            const bool step = b.t > p.box.b - 20 && b.t < p.box.b + 2;
            if (step && std::fabs(bx - p.x) < nearest) nearest = std::fabs(bx - p.x), boxX = bx;
        }
    }
    const bool inReach = gap > 4 && bossY - p.y < reach;
    // The gun fires straight down from the player's x: a wall or box between
    // the player and the eye takes the shots (thin floors let them through).
    std::vector<SBox> blockers;
    ForEach(obj::subparentSolidWall, [&](CInstance* i) {
        const SBox b = BoxOf(i);
        if (b.b > p.box.b - 2 && b.t < bossY + 4) blockers.push_back(b);
    });
    auto lineClear = [&](double x) {
        for (const SBox& b : blockers)
            if (b.l < x + 3 && b.r > x - 3 && b.b > p.box.b - 2 && b.t < bossY + 4) return false;
        return true;
    };
    // Where across the eye the shots go down clear: near the player, near the middle.
    double shootX = -1, shootScore = 1e18;
    for (double x = kCentre - 10; x <= kCentre + 10; x += 2) {
        const double score = std::fabs(x - p.x) + 0.5 * std::fabs(x - (kCentre + std::clamp(way.offset, -8.0, 8.0)));
        if (lineClear(x) && score < shootScore) shootScore = score, shootX = x;
    }
    const bool wantShots = (!started || open) && charge > way.reserve;
    // Across: over the eye while shots are wanted and the player is airborne;
    // else over the perch; a stompable minion below wins.
    double aim = perch ? perchX : kCentre + way.offset;
    // Back to a perch aside before sinking past it: out of charge, or low.
    const bool underfoot = perch && perch->l < p.x + half && perch->r > p.x - half;
    const bool mustReturn = perch && !p.grounded && !underfoot && perch->t > p.box.b &&
                            (charge <= way.reserve || p.box.b > perch->t - way.margin);
    if (!p.grounded && wantShots && (inReach || !perch) && !mustReturn) aim = shootX >= 0 ? shootX : kCentre + way.offset;
    // On a floor with the eye open and in reach of a hop: to the clear line first.
    const bool hopShot = p.grounded && open && charge > way.reserve && bossY - p.y - 10 < reach && shootX >= 0 && gap >= 4;
    if (hopShot) aim = shootX;
    if (prey) aim = prey->x;
    // A minion that cannot be stomped coming up from below is shot: the
    // player lines up over it (two shots of the weakest gun kill it).
    CInstance* quarry = nullptr;
    if (!prey && charge > 0 && s_boss.way % 3 != 2) {
        double nearest = 1e9;
        ForEach(obj::subparentEnemy, [&](CInstance* i) {
            if (i == boss || Stompable(i->objectIndex)) return;
            const double dy = i->y - p.y, dxq = std::fabs(i->x - p.x);
            if (dy > 10 && dy < 110 && dxq < 72 && dy + dxq < nearest) nearest = dy + dxq, quarry = i;
        });
    }
    if (quarry) aim = quarry->x;
    // A hop onto a box keeps its aim through the air.
    if (p.grounded) s_boss.boxAim = tooHigh && boxBelow ? p.x : boxX;
    if (s_boss.boxAim >= 0) aim = s_boss.boxAim;
    // The tentacle sinking onto a floor while the boss is far below: off the
    // floor's nearer edge, down toward the boss.
    if (p.grounded && started && p.box.t - tentacleB < 48 && gap > 80) {
        for (const SPerch& f : perches) {
            if (std::fabs(f.t - p.box.b) > 1.5 || f.l > p.x + half || f.r < p.x - half) continue;
            const double left = f.l - half - 2, right = f.r + half + 2;
            const bool leftOpen = left >= kShaftLeft + half, rightOpen = right <= kShaftRight - half;
            if (leftOpen && (!rightOpen || p.x - left < right - p.x)) aim = left;
            else if (rightOpen) aim = right;
            break;
        }
    }
    // In the air with no floor under it above the boss, and no shot to spare
    // beyond what the way to a floor it still reaches needs: across to that
    // floor, hovering only as the fall needs. With no floor in reach at all,
    // shots at the boss (which push it down) are all that is left.
    bool stranded = false, hoverNeeded = false;
    if (!p.grounded && started && !prey) {
        bool boxUnder = false;
        const bool floorUnder = LandAt(solids, boxes, p, p.x, &boxUnder) < bossY - 10;
        const double shots = ShotsLeft(charge);
        const double spare = shots - 1 - std::floor(way.reserve / std::max(1.0, Global(var::pBulConRate)));
        const SLanding landing = floorUnder ? SLanding{} : SafeLanding(p, perches, bossY, tentacleB, shots);
        if (landing.x >= 0 && (spare < 0 || SafeLanding(p, perches, bossY, tentacleB, spare).x < 0)) {
            aim = landing.x, stranded = true;
            // Falling straight on, the floor's height is passed before the
            // player is over it: a shot holds it up.
            const double frames = FallFrames(landing.t - p.box.b, p.ysp, 0);
            hoverNeeded = frames >= 0 && frames * kRunSpeed < std::fabs(landing.x - p.x);
        }
    }
    double best = -1e18, bestX = p.x;
    for (double x = kShaftLeft + half; x <= kShaftRight - half; x += 2) {
        double score = -std::fabs(x - aim) * 0.5 - std::fabs(x - p.x) * 0.2;
        for (const SBox& h : harm) {
            const bool across = h.l < x + half + 6 && h.r > x - half - 6;
            const bool near = h.b > p.box.t - 64 && h.t < p.box.b + 64;
            if (across && near) score -= 200 * way.dodge;
        }
        if (score > best) best = score, bestX = x;
    }
    const double dx = bestX - p.x;
    want[kBossLeft] = dx < -1.5;
    want[kBossRight] = dx > 1.5;

    // A minion close by is jumped away from; one below in the gun's line is shot.
    bool close = false, shootable = false;
    ForEach(obj::subparentEnemy, [&](CInstance* i) {
        if (i == boss || i == prey) return;
        const SBox b = BoxOf(i);
        const double bx = (b.l + b.r) / 2;
        if (std::fabs(bx - p.x) < 32 && b.b > p.box.t - 32 && b.t < p.box.b + 16) close = true;
        if (std::fabs(bx - p.x) < (b.r - b.l) / 2 + 3 && b.t > p.box.b - 6 && b.t < p.y + reach - 8) shootable = true;
    });
    if (p.grounded) {
        const bool onPerch = perch && std::fabs(perch->t - p.box.b) < 1.5;
        bool jump = false;
        if (!started) jump = std::fabs(p.x - kCentre) < 16;                        // the shot that wakes it
        else if (gap < keep && !opening && !sinking) jump = true;                 // the rim comes up
        else if (hopShot) jump = std::fabs(p.x - shootX) < 3;  // shots that reach, from the clear line
        else if (perch && !onPerch && perch->t < p.box.b - 1 && std::fabs(perchX - p.x) < 24) jump = true;
        else if (tooHigh && boxBelow) jump = true;                                // break the box underfoot
        else if (boxX >= 0 && std::fabs(boxX - p.x) < 16) jump = true;            // onto the box beside
        if (close && s_boss.way % 2 == 0) jump = true;
        if (quarry && std::fabs(quarry->x - p.x) < 6 && charge > 0) jump = true;  // up, then shots down at it
        want[kBossJump] = jump && frame - s_boss.jumpPressedAt > 4;
        if (want[kBossJump]) s_boss.jumpPressedAt = frame, s_boss.jumpLetGoAt = -100;
        return;
    }
    // In the air: the button held fires; a fresh jump's button is let go once
    // first, which unlocks the gun.
    const bool target = std::fabs(p.x - kCentre) < 11 && lineClear(p.x) && inReach && (!started || open) && !mustReturn;
    const bool falling = p.ysp > 0;
    bool fire = charge > 0 && ((target && charge > 0) || shootable || (gap < keep + 8 && falling) || (tooHigh && boxBelow) ||
                               (boxBelow && !perch && falling && !opening));
    if (prey && charge <= way.reserve) fire = false;
    // Stranded: the charge is for hovering across to the floor, as the fall
    // needs or when the rim is near.
    if (stranded) fire = charge > 0 && falling && (hoverNeeded || gap < keep + 8);
    // A closed boss takes nothing: no shots at it but to keep off its top.
    if (started && !open && !shootable && !(falling && gap < keep + 8) && !(tooHigh && boxBelow)) fire = false;
    // A gun that fires once a press (a negative rate of fire) is pressed again
    // and again: two frames down, two up.
    if (fire && Global(var::pBulRof) < 0 && (frame - s_boss.jumpPressedAt) % 4 >= 2) fire = false;
    if (fire && target && !stranded && way.rapid && falling && Global(var::pBulDelayKill) == 1 && Global(var::pBulRof) > 0 && frame % 2 == 1)
        fire = false;
    const int64_t sincePress = frame - s_boss.jumpPressedAt;
    if (s_boss.jumpLetGoAt < s_boss.jumpPressedAt && sincePress < 40) {
        // The fresh jump's button: held through the rise (a full jump) or
        // for its first frames only, then let go for two frames.
        const bool hold = sincePress < 3 || (way.fullJump && p.ysp < -0.6);
        if (!hold) s_boss.jumpLetGoAt = frame;
        fire = hold;
    } else if (frame - s_boss.jumpLetGoAt < 2) {
        fire = false;
    }
    want[kBossJump] = fire;
}

// Nothing near to dodge, and the player neither about to meet the boss nor
// out of charge in the air.
bool Calm(const SPlayer& p, CInstance* boss) {
    if (!p.self) return true;
    const std::vector<SBox> harm = Harm(p, boss, 20);
    for (const SBox& h : harm)
        if (h.l < p.box.r + 48 && h.r > p.box.l - 48 && h.t < p.box.b + 100 && h.b > p.box.t - 60) return false;
    if (boss && boss->y - p.box.b < 48) return false;
    // The boss about to reopen fires a spread at the player; a minion wave
    // comes up at its top.
    if (boss && Own(boss, var::state) == 2 && boss->GetAlarm(4) > 0 && boss->GetAlarm(4) < 60) return false;
    if (boss && Own(boss, var::state) == 0 && boss->GetAlarm(1) > 0 && boss->y - p.box.b < 120) return false;
    return p.grounded || Global(var::stammo) > 2;
}

// What the player faced where every way failed.
void DumpScene(int64_t frame, const SPlayer& p, CInstance* boss) {
    if (!s_boss.verbose) return;
    Log("stuck at frame %lld: player %.1f,%.1f speed %.2f,%.2f grounded %d charge %g hp %g; boss y %.0f state %g immune %g\n",
        static_cast<long long>(frame), p.x, p.y, p.xsp, p.ysp, int(p.grounded), Global(var::stammo), Global(var::playerHp),
        boss ? double(boss->y) : 0.0, boss ? Own(boss, var::state) : -1, boss ? Own(boss, var::bulletImmune) : -1);
    const std::string shot = "/tmp/boss-stuck-" + std::to_string(frame) + ".png";
    Shell_SaveFramePng(shot.c_str(), Shell_FrameState().backbufferWidth, Shell_FrameState().backbufferHeight);
    std::vector<SBox> walls;
    ForEach(obj::sParentSolid, [&](CInstance* i) {
        walls.push_back(BoxOf(i));
        const SBox b = BoxOf(i);
        if (std::fabs(b.t - p.y) < 48 && b.r > 160 && b.l < 320)
            Log("  solid %s %.0f %.0f %.0f %.0f\n", Object_GetName(i->objectIndex), b.l, b.t, b.r, b.b);
    });
    Log("  player box %.0f %.0f %.0f %.0f\n", p.box.l, p.box.t, p.box.r, p.box.b);
    const std::vector<SBox> harm = Harm(p, boss, 0);
    for (double y = p.y - 96; y < p.y + 160; y += 8) {
        std::string row;
        for (double x = 160; x < 320; x += 8) {
            auto in = [&](const SBox& b) { return b.l < x + 8 && b.r > x && b.t < y + 8 && b.b > y; };
            char c = '.';
            for (const SBox& w : walls)
                if (in(w)) c = '#';
            for (const SBox& h : harm)
                if (in(h)) c = 'X';
            if (boss && y + 8 > boss->y && y < boss->y + 32) c = c == '.' ? 'b' : c;
            if (in(p.box)) c = 'P';
            row += c;
        }
        Log("  |%s| %.0f\n", row.c_str(), y);
    }
}

// ---- the ending ----------------------------------------------------------------------------------

void Tap(int64_t frame, int finger) {
    if (frame < s_boss.nextTap) return;
    s_boss.tapFinger = finger;
    s_boss.tapUntil = frame + 3;
    s_boss.nextTap = frame + 12;
}
void HoldTaps(int64_t frame, bool want[kBossFingers]) {
    if (s_boss.tapFinger >= 0 && frame < s_boss.tapUntil) want[s_boss.tapFinger] = true;
}

// The cat lets itself be picked up from behind by a player facing its way.
void PickUpCat(CInstance* cat, const SPlayer& p, bool want[kBossFingers]) {
    const double xdir = Own(cat, var::xdir) < 0 ? -1 : 1;
    const double facing = cat->imageXScale < 0 ? -1 : 1;
    const double behind = xdir * (cat->x - p.x);
    if (behind >= 4 && behind < 40) {
        if (facing == xdir) want[xdir < 0 ? kBossLeft : kBossRight] = true;
    } else if (behind >= 40) {
        want[xdir < 0 ? kBossLeft : kBossRight] = true;
    } else {
        want[xdir < 0 ? kBossRight : kBossLeft] = true;
    }
}

// With the cat in arms the gun lifts the player out of the view: a jump,
// then the button pressed again and again.
void PlayEndingShots(int64_t frame, const SPlayer& p, bool want[kBossFingers]) {
    if (Global(var::ending) >= 2) return;  // the shots go on by themselves
    if (p.grounded) {
        if (frame - s_boss.jumpPressedAt > 6) {
            want[kBossJump] = true;
            s_boss.jumpPressedAt = frame;
        }
        return;
    }
    want[kBossJump] = (frame - s_boss.jumpPressedAt) % 4 < 2;
}

}  // namespace

bool Boss_Engaged(int64_t frame) {
    s_boss.frame = frame;
    if (s_boss.practice && InMain() && First(obj::objPlayer_n) && (s_boss.practiceGun >= 0 || s_boss.practiceAmmo > 0)) {
        if (s_boss.practiceGun >= 0) {
            GiveGun(First(obj::objPlayer_n), s_boss.practiceGun);
        }
        if (s_boss.practiceAmmo > 0) SetGlobal(var::ammo, s_boss.practiceAmmo);
        SetGlobal(var::stammo, Global(var::ammo));
        s_boss.practiceGun = -1, s_boss.practiceAmmo = 0;
    }
    if (s_boss.fightFrom < 0 && Global(var::fightStarted) != 0) s_boss.fightFrom = frame;
    if (!InMain()) return false;
    if (Global(var::ending) >= 1 || First(obj::Credit) || First(obj::Cat) || First(obj::EndMenu) || First(obj::endingFadeOut))
        return true;
    CInstance* boss = First(obj::FINALBOSS);
    const SPlayer p = ReadPlayer();
    bool engaged = false;
    if (Global(var::bossDead) == 2) {
        // Beaten: the fall to the ending is the level play's, straight.
        if (s_boss.wonAt < 0) {
            s_boss.over = true;
            s_boss.wonAt = s_boss.frame;
            s_boss.hpAtWin = Global(var::playerHp);
            Log("frame %lld the boss is beaten (hp %g)\n", static_cast<long long>(s_boss.frame), Global(var::playerHp));
        }
    } else if (boss && p.self) {
        // Before the fight, from close above; in it, but for a sinking boss
        // far below: the shaft down to it is the level play's (from close above, the
        // plan holds to floors while the boss slows to its stop).
        const bool sinking = Own(boss, var::state) == 1 && boss->y - p.box.b > 200;
        engaged = Global(var::fightStarted) != 0 ? !sinking : boss->y - p.y < 300;
    }
    if (!engaged && s_boss.stretching && !s_boss.forced) {
        // A way on trial that saw the boss sink away or die is over, and good.
        Send('R', Score(frame) + 500);
        _exit(0);
    }
    if (!engaged && s_boss.pipe >= 0) {
        // Play goes back to the level's search: this line is committed.
        Send('D', 0);
        if (s_boss.pipe >= 0) close(s_boss.pipe);
        s_boss.pipe = -1;
        s_boss.stretching = false;
    }
    return engaged;
}

void Boss_Frame(int64_t frame, bool want[kBossFingers], bool search, bool verbose) {
    s_boss.verbose = verbose;
    for (int f = 0; f < kBossFingers; ++f) want[f] = false;
    CInstance* boss = First(obj::FINALBOSS);
    const SPlayer p = ReadPlayer();
    const bool fighting = boss && Global(var::bossDead) != 2 && p.self && Global(var::death) == 0;
    if (s_boss.fightFrom < 0 && Global(var::fightStarted) != 0) s_boss.fightFrom = frame;
    if (Global(var::playerHp) < s_boss.lastHp && p.self && (!s_boss.stretching || s_boss.forced)) {
        // What hurt the player: whatever is near it.
        std::string near;
        for (CInstanceIterator it(-3, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
            if (!i->IsActive() || i == p.self) continue;
            const SBox b = BoxOf(i);
            if (b.l < p.box.r + 12 && b.r > p.box.l - 12 && b.t < p.box.b + 12 && b.b > p.box.t - 12)
                near += std::string(" ") + Object_GetName(i->objectIndex);
        }
        Log("frame %lld hurt at %.0f,%.0f (boss y %.0f):%s\n", static_cast<long long>(frame), p.x, p.y, boss ? double(boss->y) : 0.0,
            near.c_str());
    }
    s_boss.lastHp = Global(var::playerHp);
    if (frame % 15 == 0 && boss && (!s_boss.stretching || s_boss.forced)) {
        CInstance* tentacle = First(obj::bossTentacle);
        Log("frame %lld boss y %d state %g%s done %.0f | player %.0f,%.0f ysp %.1f%s hp %g charge %g | tentacle %.0f\n",
            static_cast<long long>(frame), int(boss->y), Own(boss, var::state),
            Own(boss, var::opening) != 0 ? " opening" : Own(boss, var::bulletImmune) != 0 ? " immune" : "",
            DamageDone(boss), p.x, p.y, p.ysp, p.grounded ? " ground" : "", Global(var::playerHp), Global(var::stammo),
            tentacle ? BoxOf(tentacle).b : 0.0);
        if (s_boss.verbose && frame % 300 == 0) {
            const std::string shot = "/tmp/boss-fight-" + std::to_string(frame) + ".png";
            Shell_SaveFramePng(shot.c_str(), Shell_FrameState().backbufferWidth, Shell_FrameState().backbufferHeight);
        }
    }
    s_boss.frame = frame;
    JudgeStretch(frame);
    if (s_boss.practice && Global(var::death) != 0) {
        // A practice lost: nothing above waits for this line any more.
        Send('D', 0);
        Boss_Report();
        _exit(0);
    }
    // The wake-up and the boss's opening are played straight: nothing there
    // is to be won or dodged.
    const bool scripted = !boss || Global(var::fightStarted) == 0 || Own(boss, var::opening) != 0;
    if (fighting && search && !scripted && !s_boss.straight && !s_boss.stretching && !s_boss.over && frame >= s_boss.calmUntil) {
        // A calm moment is played straight: the search is kept for the moments
        // that decide something (every copy draws each frame, and time is short).
        if (s_boss.calm && Calm(p, boss)) s_boss.calmUntil = frame + kStretch;
        else Search(frame);
    }

    if (CInstance* credits = First(obj::Credit)) {
        // The credits: skipped by nine presses of the jump button.
        if (Own(credits, var::skipInput) < 9) Tap(frame, kBossJump);
        HoldTaps(frame + 1, want);
    } else if (First(obj::EndMenu) || First(obj::endingFadeOut)) {
        // The ending panel: pressed on every so often until it lets go.
        if (frame % 30 == 0) Tap(frame, kBossJump);
        HoldTaps(frame + 1, want);
    } else if (!p.self || Global(var::noControl) != 0 || Global(var::death) != 0) {
        // Nothing to play.
    } else if (Global(var::ending) >= 1) {
        PlayEndingShots(frame, p, want);
    } else if (CInstance* cat = First(obj::Cat)) {
        if (p.grounded && std::fabs(cat->y - p.y) < 24) PickUpCat(cat, p, want);
    } else if (fighting) {
        PlayFight(frame, p, boss, want);
        if (getenv("AUTOPLAY_BOSS_TRACE") && (!s_boss.stretching || s_boss.forced))
            printf("t %lld boss %d st %g%s%s dmg %.0f mv %.2f | p %.1f,%.1f ysp %.2f%s ch %g hp %g gun %g | %d%d%d\n", static_cast<long long>(frame),
                   int(boss->y), Own(boss, var::state), Own(boss, var::opening) != 0 ? " opening" : "",
                   Own(boss, var::bulletImmune) != 0 ? " immune" : "", DamageDone(boss), Own(boss, var::movesp), p.x, p.y, p.ysp,
                   p.grounded ? " g" : "", Global(var::stammo), Global(var::playerHp), Global(var::pGunType), int(want[kBossLeft]), int(want[kBossRight]),
                   int(want[kBossJump]));
    }
}

void Boss_StartPractice(int seed, int hp, int gun, int ammo, bool shortFight) {
    s_boss.practice = seed;
    if (shortFight) SetGlobal(var::debugMode, 1);
    s_boss.straight = getenv("AUTOPLAY_BOSS_STRAIGHT") != nullptr;
    if (const char* parallel = getenv("AUTOPLAY_BOSS_PARALLEL")) s_boss.parallel = std::clamp(atoi(parallel), 1, 16);
    if (const char* calm = getenv("AUTOPLAY_BOSS_CALM")) s_boss.calm = atoi(calm) != 0;
    if (const char* room = getenv("AUTOPLAY_BOSS_RIM_ROOM")) s_rimRoom = std::clamp(atof(room), 0.0, 200.0);
    if (const char* back = getenv("AUTOPLAY_BOSS_BACKTRACK")) s_backtrack = std::clamp(atoi(back), 1, 16);
    if (const char* tries = getenv("AUTOPLAY_BOSS_FORCED_TRIES")) s_forcedTries = std::clamp(atoi(tries), 1, 16);
    if (const char* ways = getenv("AUTOPLAY_BOSS_WAYS")) s_ways = std::clamp(atoi(ways), 1, 64);
    if (const char* extra = getenv("AUTOPLAY_BOSS_EXTRA")) s_extraWays = std::clamp(atoi(extra), 0, 64);
    if (const char* ahead = getenv("AUTOPLAY_BOSS_AHEAD")) s_ahead = std::clamp(atoi(ahead), 0, 600);
    SetGlobal(var::area, 5);
    SetGlobal(var::level, 1);
    SetGlobal(var::death, 0);
    SetGlobal(var::firstBoot, 2);
    if (hp > 0) {
        SetGlobal(var::playerHpMax, std::max(hp, 4));
        SetGlobal(var::playerHp, hp);
    }
    // The gun and the charge are given once the player stands in the level
    // (the level's start sets its own).
    s_boss.practiceGun = gun;
    s_boss.practiceAmmo = ammo;
    s_boss.hpAtStart = Global(var::playerHp);
    Builtin("random_set_seed", {SValue::Real(seed)});
    Builtin("room_goto", {SValue::Real(game::room::rmMain)});
}

void Boss_Report() {
    if (!s_boss.practice) return;
    CInstance* boss = First(obj::FINALBOSS);
    const bool won = s_boss.wonAt >= 0;
    const double done = won ? 1 : boss ? DamageDone(boss) / (4 * Own(boss, var::threshold)) : 0;
    printf("practice %d (gun %g, charge %g): %s with %g of %g hit points, %.0f%% of the boss's damage done, fight %lld frames, "
           "%d searches\n",
           s_boss.practice, Global(var::pGunType), Global(var::ammo), won ? "won" : "lost",
           won ? s_boss.hpAtWin : Global(var::playerHp), s_boss.hpAtStart, 100 * done,
           static_cast<long long>((won ? s_boss.wonAt : s_boss.frame) - std::max<int64_t>(s_boss.fightFrom, 0)), s_boss.searches);
    fflush(stdout);
}
