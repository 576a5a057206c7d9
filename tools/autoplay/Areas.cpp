#include "Areas.h"
#include "GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

void Areas_SetPractice(const SAreasPractice& practice) { s_practice.plan = practice; }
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
    // An orbiting sphere: its box carried along the orbit over the frames the
    // level play looks ahead (its own reading sweeps only along a speed).
    constexpr int kAhead = 12;
    for (CInstanceIterator it(obj::gasSpin, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive() || Own(i, var::active) == 0 || (i->flags & INSTANCE_BBOX_DIRTY)) continue;
        const double cx = Own(i, var::xxx), cy = Own(i, var::yyy), r = Own(i, var::circleSize);
        if (cy + r < top || cy - r > bottom) continue;
        // The box round the instance's position, carried to each place on the orbit.
        const double ol = i->bbox.left - i->x, orr = i->bbox.right + 1 - i->x, ot = i->bbox.top - i->y, ob = i->bbox.bottom + 1 - i->y;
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
