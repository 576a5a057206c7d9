#include "Boss.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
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

double Global(int32_t slot) {
    SValue v;
    if (!Variable_GetOnInstance(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v)) return 0;
    return v.Kind() == VALUE_UNDEFINED ? 0 : v.ToReal();
}
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
double Own(CInstance* instance, int32_t slot) {
    SValue v;
    if (!Variable_GetOnInstance(instance, 100000 + slot, ARRAY_INDEX_NONE, &v)) return 0;
    return v.Kind() == VALUE_UNDEFINED ? 0 : v.ToReal();
}
void Builtin(const char* name, std::vector<SValue> arguments) {
    int index = -1;
    if (!Function_Find(name, &index) || index < 0) return;
    std::vector<SValue*> pointers;
    for (SValue& a : arguments) pointers.push_back(&a);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(arguments.size()), index, pointers.data());
}

template <typename Visit>
void ForEach(int32_t object, Visit&& visit) {
    for (CInstanceIterator it(object, nullptr, nullptr); CInstance* i = it.Current(); it.Next())
        if (i->IsActive()) visit(i);
}
CInstance* First(int32_t object) {
    CInstance* found = nullptr;
    ForEach(object, [&](CInstance* i) {
        if (!found) found = i;
    });
    return found;
}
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

constexpr int64_t kStretch = 45;  // frames of a searched stretch
constexpr int kWays = 10;         // ways tried per stretch
constexpr int kBacktrack = 2;     // stretches a kept one may still be backed out of

struct SBoss {
    int pipe = -1;  // to the copy waiting above, -1 when none
    bool stretching = false, forced = false;
    int way = 0;
    int64_t stretchStart = 0;
    double stretchHp = 0, stretchDone = 0;
    uint64_t random = 1;
    bool over = false;  // the fight is won: nothing more is searched
    int searches = 0;
    bool verbose = false;
    // Menus and the credits: a finger tapped for three frames, then a pause.
    int tapFinger = -1;
    int64_t tapUntil = 0, nextTap = 0;
    int64_t jumpPressedAt = -100;
    // The practice's account.
    int practice = 0;
    double hpAtStart = 0, hpAtWin = 0;
    int64_t fightFrom = -1, wonAt = -1;
    int64_t frame = 0;  // the last frame played
    bool straight = false;  // the short practice: the fight played without a search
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

uint32_t NextRandom() {
    s_boss.random = s_boss.random * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s_boss.random >> 33);
}

bool Send(char kind, double score, int depth = 1) { return Search_Send({s_boss.pipe, s_boss.forced}, kind, score, depth); }

// The damage the boss has taken over the whole fight.
double DamageDone(CInstance* boss) {
    if (!boss) return 1e6;
    return (Own(boss, var::spawnArea) - 1) * Own(boss, var::threshold) + Own(boss, var::ehpMax) - Own(boss, var::ehp);
}

bool Hurt() { return Global(var::playerHp) < s_boss.stretchHp || Global(var::death) != 0; }

void DumpScene(int64_t frame, const SPlayer& p, CInstance* boss);

// This process waits while a copy plays each way of the next stretch.
void Search(int64_t frame) {
    ++s_boss.searches;
    SSearchPlan plan;
    plan.ways = kWays;
    plan.backtrack = kBacktrack;
    plan.waitMs = 1800000;
    plan.stuck = [&](bool backingUp) {
        DumpScene(frame, ReadPlayer(), First(obj::FINALBOSS));
        if (backingUp) Log("frame %lld every way of the fight failed: backing up\n", static_cast<long long>(frame));
    };
    plan.play = [&](int way, bool) {
        s_boss.stretching = true;
        s_boss.way = way;
        s_boss.stretchStart = frame;
        s_boss.stretchHp = Global(var::playerHp);
        s_boss.stretchDone = DamageDone(First(obj::FINALBOSS));
        s_boss.random = uint64_t(frame) * 2654435761u + uint64_t(way) * 97 + 1;
    };
    Search_Stretch({s_boss.pipe, s_boss.forced}, plan);
}

// Judges this copy's stretch after its frame: a hurt player rejects it, a
// stretch played out is kept.
void JudgeStretch(int64_t frame) {
    if (!s_boss.stretching) return;
    const double done = DamageDone(First(obj::FINALBOSS)) - s_boss.stretchDone;
    const double lost = s_boss.stretchHp - Global(var::playerHp);
    if (!s_boss.forced && Hurt()) {
        Send('R', -1000 * (lost + (Global(var::death) != 0 ? 10 : 0)) + double(frame - s_boss.stretchStart) + done / 100);
        _exit(0);
    }
    if (frame - s_boss.stretchStart >= kStretch) {
        s_boss.stretching = false;
        Send('A', 0);
    }
}

// ---- the fight --------------------------------------------------------------------------------

// What hurts by touch near the player, swept along its speed over `ahead` frames.
std::vector<SBox> Harm(const SPlayer& p, CInstance* boss, double ahead, CInstance* prey = nullptr) {
    std::vector<SBox> out;
    for (int32_t object : {obj::subparentEnemy, obj::enmbul1, obj::bossLargeBullet, obj::bossTentacle, obj::spikeTrap,
                           obj::coralSpike, obj::objSpike_n, obj::enmBulRanged, obj::enemyBulletAni, obj::objDamageBox}) {
        ForEach(object, [&](CInstance* i) {
            if (i == boss || i == prey) return;
            SBox b = BoxOf(i);
            if (b.b < p.y - 240 || b.t > p.y + 240) return;
            const double vx = i->hspeed != 0 ? i->hspeed : Own(i, var::xsp);
            const double vy = i->vspeed != 0 ? i->vspeed : Own(i, var::ysp);
            b.l += std::min(0.0, vx * ahead), b.r += std::max(0.0, vx * ahead);
            b.t += std::min(0.0, vy * ahead), b.b += std::max(0.0, vy * ahead);
            out.push_back(b);
        });
    }
    return out;
}

// The boss's minions a fall onto from above stomps (and so recharges the gun).
bool Stompable(int32_t object) {
    return object == obj::neonBat || object == obj::neonJelly || object == obj::neonObake || object == obj::neonSquid;
}

// The ways of the fight: where across the shaft the player keeps over the
// boss's eye, how close it lets the boss come before it rises, how much charge
// it keeps for the way back to a floor, and how eagerly it dodges.
struct SWay {
    double offset, keep, reserve, dodge;
};
const SWay kWayTable[kWays] = {{0, 28, 2, 1},   {-8, 28, 2, 1},   {8, 28, 2, 1},   {0, 44, 3, 1},   {-12, 36, 1, 1.5},
                               {12, 36, 1, 1.5}, {0, 20, 0, 0.5}, {-4, 56, 3, 2}, {4, 56, 3, 2}, {0, 32, 2, 3}};

// The floors above the boss's top the player can stand on: their tops and spans.
std::vector<SBox> Floors(const SPlayer& p, double bossY) {
    std::vector<SBox> out;
    ForEach(obj::sParentSolid, [&](CInstance* i) {
        const SBox b = BoxOf(i);
        if (b.t > p.box.b - 4 && b.t < bossY - 6 && b.r > 160 && b.l < 320) out.push_back(b);
    });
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

void PlayFight(int64_t frame, const SPlayer& p, CInstance* boss, bool want[kBossFingers]) {
    const SWay& way = kWayTable[s_boss.way % kWays];
    const double charge = Global(var::stammo);
    const bool started = Global(var::fightStarted) != 0;
    const double state = boss ? Own(boss, var::state) : 1;
    const bool open = boss && state == 0 && Own(boss, var::bulletImmune) == 0 && Own(boss, var::opening) == 0;
    const double bossY = boss ? boss->y : p.y + 400;
    const double gap = bossY - p.box.b;  // the player's feet above the boss's top
    const double half = (p.box.r - p.box.l) / 2;
    const bool shooting = (!started || open) && charge > way.reserve;
    constexpr double kReach = 72;
    // Short of charge in the air: a stompable minion below gives it back.
    CInstance* prey = nullptr;
    if (!p.grounded && charge <= way.reserve + 1) {
        double nearest = 1e9;
        ForEach(obj::subparentEnemy, [&](CInstance* i) {
            if (i == boss || !Stompable(i->objectIndex)) return;
            const SBox b = BoxOf(i);
            const double dy = b.t - p.box.b, dxp = std::fabs((b.l + b.r) / 2 - p.x);
            if (dy > -2 && dy < 120 && dxp < 12 + dy * 0.4 && dy + dxp < nearest) nearest = dy + dxp, prey = i;
        });
    }
    const std::vector<SBox> harm = Harm(p, boss, 12, prey);  // the gun's reach below the feet, less a margin
    std::vector<SBox> solids, boxes;
    ForEach(obj::sParentSolid, [&](CInstance* i) {
        const SBox b = BoxOf(i);
        if (b.b > p.box.t - 16 && b.t < bossY + 16) (i->objectIndex == obj::objBox_n ? boxes : solids).push_back(b);
    });
    // The tentacle above presses the fight down the shaft.
    bool pressed = false;
    ForEach(obj::bossTentacle, [&](CInstance* i) { pressed = pressed || BoxOf(i).b > p.box.t - 40; });

    // Where to be across: over the eye while it is in reach and there are
    // shots to spend on it; else lower down, on a floor still above the boss
    // (through a box the gun breaks when no way down is open); else over the
    // nearest floor. Always away from what comes near.
    double aim = 240 + way.offset + (s_boss.way == 0 ? 0 : double(int(NextRandom() % 7) - 3));
    bool breaking = false;
    const bool descend = started && (pressed || (s_boss.way >= 5 && open && gap > kReach + 24));
    if (descend || (!p.grounded && !shooting)) {
        double bestLand = -1e9, bestBox = 1e9, boxX = -1;
        const double here = [&] {
            bool b = false;
            return LandAt(solids, boxes, p, p.x, &b);
        }();
        for (double x = 168 + half; x <= 312 - half; x += 2) {
            bool box = false;
            const double land = LandAt(solids, boxes, p, x, &box);
            if (land < bossY - 8 && land - std::fabs(x - p.x) * 0.5 > bestLand) bestLand = land - std::fabs(x - p.x) * 0.5, aim = x;
            if (box && std::fabs(x - p.x) < bestBox) bestBox = std::fabs(x - p.x), boxX = x;
        }
        if (descend && p.grounded && bestLand <= here + 4 && boxX >= 0) aim = boxX, breaking = true;
    }
    if (prey) aim = prey->x;
    double best = -1e18, bestX = p.x;
    for (double x = 168 + half; x <= 312 - half; x += 2) {
        double score = -std::fabs(x - aim) * 0.5 - std::fabs(x - p.x) * 0.2;
        for (const SBox& h : harm) {
            const bool across = h.l < x + half + 6 && h.r > x - half - 6;
            const bool near = h.b > p.box.t - 64 && h.t < p.box.b + 64;
            if (across && near) score -= 200 * way.dodge;
        }
        if (score > best) best = score, bestX = x;
    }
    const double dx = bestX - p.x;
    want[kBossLeft] = dx < -2;
    want[kBossRight] = dx > 2;

    bool boxBelow = false;
    LandAt(solids, boxes, p, p.x, &boxBelow);
    // A minion below in the gun's line is shot; one close beside is jumped over.
    bool preyBelow = false, close = false;
    ForEach(obj::subparentEnemy, [&](CInstance* i) {
        if (i == boss) return;
        const SBox b = BoxOf(i);
        const double bx = (b.l + b.r) / 2;
        if (std::fabs(bx - p.x) < 14 && b.t > p.box.b - 4 && b.t < p.box.b + 80) preyBelow = true;
        if (std::fabs(bx - p.x) < 40 && b.b > p.box.t - 40 && b.t < p.box.b + 24) close = true;
    });
    if (p.grounded) {
        // From a floor: up to fire when the boss is in reach and can be hurt
        // (or woken), to break the box underfoot, or when the boss comes too close.
        const bool inReach = gap < kReach + 16 && std::fabs(p.x - 240) < 20;
        const bool jump = gap < way.keep || (shooting && inReach) || (!started && std::fabs(p.x - 240) < 16) ||
                          (breaking && boxBelow && std::fabs(dx) <= 2) || (close && s_boss.way % 2 == 0);
        want[kBossJump] = jump && frame - s_boss.jumpPressedAt > 4;
        if (want[kBossJump]) s_boss.jumpPressedAt = frame;
        return;
    }
    // In the air: the button held fires; a fresh jump's button is let go once
    // first, which unlocks the gun.
    const bool target = std::fabs(p.x - 240) < 18 && gap < kReach + 30 && (!started || open);
    bool fire = charge > 0 && ((target && charge > way.reserve) || (gap < way.keep && p.ysp > 0) || (boxBelow && descend) || (preyBelow && !prey));
    if (frame - s_boss.jumpPressedAt < 3) fire = true;
    else if (frame - s_boss.jumpPressedAt < 5) fire = false;
    want[kBossJump] = fire;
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
        // far below: the shaft down to it is the level play's.
        const bool sinking = Own(boss, var::state) == 1 && boss->y - p.box.b > 120;
        engaged = Global(var::fightStarted) != 0 ? !sinking : boss->y - p.y < 300;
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
    if (frame % 60 == 0 && boss)
        Log("frame %lld boss y %d state %g ehp %g phase %g | player %.0f,%.0f hp %g charge %g\n", static_cast<long long>(frame),
            int(boss->y), Own(boss, var::state), Own(boss, var::ehp), Own(boss, var::spawnArea), p.x, p.y,
            Global(var::playerHp), Global(var::stammo));
    s_boss.frame = frame;
    JudgeStretch(frame);
    if (s_boss.practice && Global(var::death) != 0) {
        // A practice lost: nothing above waits for this line any more.
        Send('D', 0);
        Boss_Report();
        _exit(0);
    }
    if (fighting && search && !s_boss.straight && !s_boss.stretching && !s_boss.over) Search(frame);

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
    }
}

void Boss_StartPractice(int seed, int hp, int gun, bool shortFight) {
    s_boss.practice = seed;
    if (shortFight) SetGlobal(var::debugMode, 1);
    s_boss.straight = shortFight;
    SetGlobal(var::area, 5);
    SetGlobal(var::level, 1);
    SetGlobal(var::death, 0);
    SetGlobal(var::firstBoot, 2);
    if (hp > 0) {
        SetGlobal(var::playerHpMax, std::max(hp, 4));
        SetGlobal(var::playerHp, hp);
    }
    if (gun >= 0) SetGlobal(var::pGunType, gun);
    s_boss.hpAtStart = Global(var::playerHp);
    Builtin("random_set_seed", {SValue::Real(seed)});
    Builtin("room_goto", {SValue::Real(game::room::rmMain)});
}

void Boss_Report() {
    if (!s_boss.practice) return;
    CInstance* boss = First(obj::FINALBOSS);
    const bool won = s_boss.wonAt >= 0;
    const double done = won ? 1 : boss ? DamageDone(boss) / (4 * Own(boss, var::threshold)) : 0;
    printf("practice %d: %s with %g of %g hit points, %.0f%% of the boss's damage done, fight %lld frames, %d searches\n",
           s_boss.practice, won ? "won" : "lost", won ? s_boss.hpAtWin : Global(var::playerHp), s_boss.hpAtStart, 100 * done,
           static_cast<long long>((won ? s_boss.wonAt : s_boss.frame) - std::max<int64_t>(s_boss.fightFrom, 0)), s_boss.searches);
    fflush(stdout);
}
