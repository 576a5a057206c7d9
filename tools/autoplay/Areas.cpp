#include "Areas.h"
#include "GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Iterator.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

namespace var = game::var;
namespace obj = game::object;

using GameState::Builtin;
using GameState::First;
using GameState::GiveGun;
using GameState::Global;
using GameState::Own;
using GameState::SetGlobal;

struct SPractice {
    SAreasPractice plan;
    bool started = false;
    bool gunGiven = false;
    int64_t levelFrom = -1;  // the first frame the player stood in the level
    int64_t frame = 0;
    double lastHp = 0;
    double deepest = 0;
    std::string end;  // how the practice ended, empty while it goes on
    std::vector<std::string> hurts;
    // AUTOPLAY_AREAS_TRACE=A,B: the harm round the player printed each frame from A to B.
    int64_t traceFrom = -1, traceTo = -1;
};
SPractice s_practice;

// What touches or nearly touches the player: the names of the instances round it.
std::string Near(CInstance* player) {
    std::string near;
    const double l = player->bbox.left - 12, r = player->bbox.right + 12, t = player->bbox.top - 12, b = player->bbox.bottom + 12;
    for (CInstanceIterator it(-3, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || i == player || i->objectIndex < 0) continue;
        const double x = i->x, y = i->y;
        const bool inBox = !(i->flags & INSTANCE_BBOX_DIRTY) && i->bbox.left < r && i->bbox.right > l && i->bbox.top < b &&
                           i->bbox.bottom > t;
        if (!inBox && !(x > l - 8 && x < r + 8 && y > t - 8 && y < b + 8)) continue;
        const char* name = Object_GetName(i->objectIndex);
        // The player's own trail, shots and the level's walls say nothing.
        const std::string n = name ? name : "?";
        if (n.rfind("fx", 0) == 0 || n.rfind("bullet", 0) == 0 || n.rfind("objWall", 0) == 0 || n.rfind("airBubbleMicro", 0) == 0)
            continue;
        near += " " + n;
    }
    return near;
}

}  // namespace

void Areas_SetPractice(const SAreasPractice& practice) {
    s_practice.plan = practice;
    if (const char* trace = getenv("AUTOPLAY_AREAS_TRACE")) {
        long long from = -1, to = -1;
        if (sscanf(trace, "%lld,%lld", &from, &to) == 2) s_practice.traceFrom = from, s_practice.traceTo = to;
    }
}
bool Areas_Practising() { return s_practice.plan.area > 0; }

bool Areas_PracticeFrame(int64_t frame, const std::string& room, bool committed) {
    if (!Areas_Practising()) return false;
    s_practice.frame = frame;
    if (!s_practice.started) {
        if (room == "rmMenu" && frame >= 2) {
            const SAreasPractice& plan = s_practice.plan;
            SetGlobal(var::area, plan.area);
            SetGlobal(var::level, plan.level);
            SetGlobal(var::death, 0);
            SetGlobal(var::firstBoot, 2);
            if (plan.hp > 0) {
                SetGlobal(var::playerHpMax, std::max(plan.hp, 4));
                SetGlobal(var::playerHp, plan.hp);
            }
            Builtin("random_set_seed", {SValue::Real(plan.seed)});
            Builtin("room_goto", {SValue::Real(game::room::rmMain)});
            s_practice.started = true;
        }
        return true;
    }
    CInstance* player = First(obj::objPlayer_n);
    if (room == "rmMain" && player) {
        if (s_practice.levelFrom < 0) {
            s_practice.levelFrom = frame;
            s_practice.lastHp = Global(var::playerHp);
        }
        // The gun is given once the player stands: the level's start sets its own.
        if (!s_practice.gunGiven) {
            s_practice.gunGiven = true;
            if (s_practice.plan.gun >= 0) {
                GiveGun(player, s_practice.plan.gun);
                SetGlobal(var::stammo, Global(var::ammo));
            }
        }
        s_practice.deepest = std::max(s_practice.deepest, Own(player, var::yy));
        const double hp = Global(var::playerHp);
        if (committed && hp < s_practice.lastHp) {
            char line[512];
            snprintf(line, sizeof line, "frame %lld hurt at %.0f,%.0f (hp %g):%s", static_cast<long long>(frame), double(player->x),
                     double(player->y), hp, Near(player).c_str());
            s_practice.hurts.push_back(line);
        }
        s_practice.lastHp = hp;
        if (s_practice.traceFrom >= 0 && frame >= s_practice.traceFrom && frame <= s_practice.traceTo) {
            // A look at the harm round the player, frame by frame.
            printf("harm %lld: player %.1f,%.1f speed %.2f,%.2f box %d %d %d %d hp %g:", static_cast<long long>(frame),
                   Own(player, var::xx), Own(player, var::yy), Own(player, var::xsp), Own(player, var::ysp), player->bbox.left,
                   player->bbox.top, player->bbox.right, player->bbox.bottom, hp);
            for (CInstanceIterator it(obj::subparentEnemy, nullptr, nullptr); CInstance* i = it.Current(); it.Next())
                if (i->IsActive() && std::fabs(i->y - player->y) < 240)
                    printf(" %s %d,%d [%d %d %d %d]", Object_GetName(i->objectIndex), int(i->x), int(i->y), i->bbox.left,
                           i->bbox.top, i->bbox.right, i->bbox.bottom);
            printf("\n");
        }
    }
    if (!committed || !s_practice.end.empty()) return false;
    if (room == "rmResult") s_practice.end = "cleared";
    else if (Global(var::death) != 0) s_practice.end = "died";
    else if (s_practice.plan.area == 5 && player) {
        // The boss area's shaft ends where the boss plan takes over.
        CInstance* boss = First(obj::FINALBOSS);
        if (boss && boss->y - Own(player, var::yy) < 300) s_practice.end = "cleared (at the boss)";
    }
    return false;
}

bool Areas_PracticeOver() { return Areas_Practising() && !s_practice.end.empty(); }

void Areas_Report(const char* why) {
    if (!Areas_Practising()) return;
    const SAreasPractice& plan = s_practice.plan;
    const std::string end = !s_practice.end.empty() ? s_practice.end : why ? why : "stopped";
    printf("practice area %d level %d seed %d (hp %d gun %d): %s after %lld frames, deepest y %.0f, hp %g, %zu hurts\n",
           plan.area, plan.level, plan.seed, plan.hp, plan.gun, end.c_str(),
           static_cast<long long>(s_practice.frame - std::max<int64_t>(s_practice.levelFrom, 0)), s_practice.deepest,
           Global(var::playerHp), s_practice.hurts.size());
    for (const std::string& h : s_practice.hurts) printf("  %s\n", h.c_str());
    fflush(stdout);
}

// How far a drill's column counts as harm: below a sinking one (it keeps
// pace with a fall and goes on through every floor), above a rising one (at
// the least; a fall meets it sooner than its speed says).
constexpr double kSinkerColumn = 400;
constexpr double kRiserColumn = 120;

std::vector<SAreasBox> Areas_Hazards(double top, double bottom) {
    std::vector<SAreasBox> boxes;
    // An orbiting sphere. Below the player its whole orbit counts: a fall
    // meets it at a time the fall's pace leaves open, and the orbit always
    // leaves room beside it in the shaft. Beside or round the player (the
    // player's band already within the orbit's), its box carried along the
    // orbit over the frames the level play looks ahead (the level play's own
    // reading sweeps only along a speed).
    constexpr int kAhead = 12;
    CInstance* player = First(obj::objPlayer_n);
    const bool playerBox = player && !(player->flags & INSTANCE_BBOX_DIRTY);
    for (CInstanceIterator it(obj::gasSpin, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
        const double cx = Own(i, var::xxx), cy = Own(i, var::yyy), r = Own(i, var::circleSize);
        if (cy + r < top || cy - r > bottom) continue;
        // The box round the instance's position, carried to each place on the orbit.
        const double ol = i->bbox.left - i->x, orr = i->bbox.right + 1 - i->x, ot = i->bbox.top - i->y, ob = i->bbox.bottom + 1 - i->y;
        const SAreasBox orbit{cx - r + ol - 3, cy - r + ot - 3, cx + r + orr + 3, cy + r + ob + 3, true};
        if (playerBox && (player->bbox.right + 1 <= orbit.l || player->bbox.left >= orbit.r || player->bbox.bottom + 1 < orbit.t)) {
            boxes.push_back(orbit);
            continue;
        }
        const double angle = Own(i, var::circleMove), speed = Own(i, var::hitStun) != 0 ? 0 : Own(i, var::circleSpd);
        SAreasBox box{1e9, 1e9, -1e9, -1e9, true};
        for (int k = 0; k <= kAhead; ++k) {
            const double x = cx + std::sin(angle + k * speed) * r, y = cy + std::cos(angle + k * speed) * r;
            box.l = std::min(box.l, x + ol - 2), box.r = std::max(box.r, x + orr + 2);
            box.t = std::min(box.t, y + ot - 2), box.b = std::max(box.b, y + ob + 2);
        }
        boxes.push_back(box);
    }
    // The drills go straight through walls: a sinking one, faster the faster
    // the player falls, reaches whoever stops or slows in its column (a
    // landing, shots that lift the fall); a rising one meets a fall in its
    // column sooner than its speed says. The column ahead of each is harm.
    for (int32_t object : {obj::gasDescend, obj::gasAscendFast, obj::gasAscend}) {
        for (CInstanceIterator it(object, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
            if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
            const double t = i->bbox.top, b = i->bbox.bottom + 1;
            if (b < top - 200 || t > bottom + 200) continue;
            const bool sinks = object == obj::gasDescend;
            if (sinks) {
                // Its whole column below is where it goes: no landing there, and
                // no shot at it (shots only slow the fall it keeps pace with).
                boxes.push_back({double(i->bbox.left) - 4, t, double(i->bbox.right) + 5, b + kSinkerColumn, true});
                continue;
            }
            const double reach = std::max(kRiserColumn, std::fabs(Own(i, var::ysp)) * 30);
            boxes.push_back({double(i->bbox.left) - 4, t - reach, double(i->bbox.right) + 5, b, false});
        }
    }
    return boxes;
}

bool Areas_FixedHarmUnshot() { return Global(var::area) >= 4; }

double Areas_Escape(double left, double right) {
    if (Global(var::area) < 4) return -1;
    CInstance* player = First(obj::objPlayer_n);
    if (!player || (player->flags & INSTANCE_BBOX_DIRTY)) return -1;
    const double pl = player->bbox.left, pr = player->bbox.right + 1, pt = player->bbox.top, pb = player->bbox.bottom + 1;
    const double half = (pr - pl) / 2, px = (pl + pr) / 2;
    // A drill closing in along its column within these many pixels is fled.
    constexpr double kRiserReach = 220, kSinkerReach = 160, kMargin = 6;
    struct SColumn {
        double l, r;
        bool threat;  // closing in on the player
    };
    std::vector<SColumn> columns;
    for (int32_t object : {obj::gasDescend, obj::gasAscendFast, obj::gasAscend}) {
        for (CInstanceIterator it(object, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
            if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
            const double t = i->bbox.top, b = i->bbox.bottom + 1;
            const bool sinks = object == obj::gasDescend;
            // A riser below or beside, a sinker above or beside; a sinker
            // below is no threat but its column is no place to land.
            const bool threat = sinks ? b <= pb + 8 && pt - b < kSinkerReach : t >= pt - 8 && t - pb < kRiserReach;
            const bool below = sinks && t > pb - 8 && t - pb < 400;
            if (!threat && !below) continue;
            columns.push_back({double(i->bbox.left) - kMargin, double(i->bbox.right) + 1 + kMargin, threat});
        }
    }
    bool inThreat = false;
    for (const SColumn& c : columns)
        if (c.threat && c.l < pr && c.r > pl) inThreat = true;
    if (!inThreat) return -1;
    // The orbits near the player's height are no way out either.
    std::vector<SAreasBox> orbits;
    for (CInstanceIterator it(obj::gasSpin, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || Own(i, var::active) == 0) continue;
        const double cx = Own(i, var::xxx), cy = Own(i, var::yyy), r = Own(i, var::circleSize) + 10;
        if (cy + r > pt - 24 && cy - r < pb + 48) orbits.push_back({cx - r, cy - r, cx + r, cy + r, true});
    }
    auto clear = [&](double x) {
        for (const SColumn& c : columns)
            if (c.l < x + half && c.r > x - half) return false;
        for (const SAreasBox& o : orbits)
            if (o.l < x + half && o.r > x - half) return false;
        return true;
    };
    for (double d = 1; d < 160; d += 1) {
        for (const double x : {px - d, px + d})
            if (x >= left && x <= right && clear(x)) return x;
    }
    return -1;
}

bool Areas_JumpUnsafe() {
    if (Global(var::area) < 4) return false;
    CInstance* player = First(obj::objPlayer_n);
    if (!player || (player->flags & INSTANCE_BBOX_DIRTY)) return false;
    // The room a jump takes: a little wider than the player, up to its height.
    constexpr double kRise = 56, kSide = 6;
    constexpr int kAirborne = 40;
    const double l = player->bbox.left - kSide, r = player->bbox.right + 1 + kSide;
    const double t = player->bbox.top - kRise, b = player->bbox.bottom + 1;
    for (CInstanceIterator it(obj::gasSpin, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
        const double cx = Own(i, var::xxx), cy = Own(i, var::yyy), radius = Own(i, var::circleSize);
        const double ol = i->bbox.left - i->x, orr = i->bbox.right + 1 - i->x, ot = i->bbox.top - i->y, ob = i->bbox.bottom + 1 - i->y;
        const double angle = Own(i, var::circleMove), speed = Own(i, var::circleSpd);
        for (int k = 0; k <= kAirborne; ++k) {
            const double x = cx + std::sin(angle + k * speed) * radius, y = cy + std::cos(angle + k * speed) * radius;
            if (x + ol < r && x + orr > l && y + ot < b && y + ob > t) return true;
        }
    }
    for (CInstanceIterator it(obj::gasDescend, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
        if (i->bbox.left < r && i->bbox.right + 1 > l && i->bbox.bottom + 1 > t - 60 && i->bbox.top < b) return true;
    }
    return false;
}
