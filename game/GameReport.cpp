// The game's state in one line, for scripted play: which room, where the
// player stands, its hit points and the gun's charge. The play tests read it.
#include <cstdio>
#include <string>

#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "GameReport.h"
#include "GameRuntime.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// A number read without the runtime's conversion errors: anything else is 0.
double Number(const SValue& v) {
    const int32_t kind = v.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ? v.ToReal() : 0.0;
}

double GlobalNumber(int32_t slot) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &out);
    return Number(out);
}

// The first player's value (a variable id); false when there is no player.
bool PlayerValue(int32_t id, double* out) {
    SValue v;
    if (!Variable_GetOnTarget(game::object::objPlayer_n, id, ARRAY_INDEX_NONE, &v)) return false;
    *out = Number(v);
    return true;
}

}  // namespace

std::string Game_StateLine() {
    const char* room = Room_GetName(Room_CurrentIndex);
    char line[512];
    double x = 0, y = 0, napping = 0;
    const bool player = PlayerValue(Game_VariableList()[game::builtin::x]->id, &x) &&
                        PlayerValue(Game_VariableList()[game::builtin::y]->id, &y) &&
                        PlayerValue(100000 + game::var::napping, &napping);
    char where[96] = "x=none y=none napping=none";
    if (player) snprintf(where, sizeof where, "x=%.2f y=%.2f napping=%g", x, y, napping);
    snprintf(line, sizeof line, "room=%s %s hp=%g charge=%g fired=%g paused=%g area=%g level=%g noControl=%g", room ? room : "none",
             where, GlobalNumber(game::var::playerHp), GlobalNumber(game::var::ammo), GlobalNumber(game::var::pFired),
             GlobalNumber(game::var::isPaused), GlobalNumber(game::var::area), GlobalNumber(game::var::level),
             GlobalNumber(game::var::noControl));
    return line;
}

void Game_ReportState(const char* name, int64_t frame) {
    printf("report %s frame=%lld %s\n", name ? name : "", static_cast<long long>(frame), Game_StateLine().c_str());
    fflush(stdout);
}
