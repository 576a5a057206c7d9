#include "Areas.h"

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

// The game's own script that gives the player a gun's statistics.
SValue& vnx_Script_bStatUpdate(CInstance* self, CInstance* other, SValue& result, int argc, SValue** argv);

namespace {

namespace var = game::var;
namespace obj = game::object;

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
CInstance* First(int32_t object) {
    for (CInstanceIterator it(object, nullptr, nullptr); CInstance* i = it.Current(); it.Next())
        if (i->IsActive()) return i;
    return nullptr;
}
void Builtin(const char* name, std::vector<SValue> arguments) {
    int index = -1;
    if (!Function_Find(name, &index) || index < 0) return;
    std::vector<SValue*> pointers;
    for (SValue& a : arguments) pointers.push_back(&a);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(arguments.size()), index, pointers.data());
}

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
                SetGlobal(var::pGunType, s_practice.plan.gun);
                SValue type = SValue::Real(s_practice.plan.gun), level = SValue::Real(Global(var::pGunLevel)), result;
                SValue* arguments[] = {&type, &level};
                vnx_Script_bStatUpdate(player, nullptr, result, 2, arguments);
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
