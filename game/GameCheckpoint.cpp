#include "GameCheckpoint.h"

#include <cstdio>

#include "Base/OutputFile.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Devize/Vornic.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Iterator.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// Written as the run goes, flushed at every checkpoint: a run that stops
// midway keeps the checkpoints it reached.
COutputFile s_file("checkpoints");
int32_t s_lastRoom = -1;
int64_t s_lastFrame = 0;
// The last runtime error seen, held so that a new error cannot take its address.
SRefString* s_seenError = nullptr;

// The globals a checkpoint holds, by name: progress, the player, the gun, the
// run's counts, the modes and states that decide what happens next, and the
// saved records.
struct SListed {
    const char* name;
    int32_t slot;
};
#define VN_LISTED(name) SListed{#name, game::var::name}
const SListed kGlobals[] = {
    VN_LISTED(area),         VN_LISTED(level),         VN_LISTED(hardMode),     VN_LISTED(playStyle),
    VN_LISTED(playerHp),     VN_LISTED(playerHpMax),   VN_LISTED(ammo),         VN_LISTED(stammo),
    VN_LISTED(heartPiece),   VN_LISTED(pGunType),      VN_LISTED(pGunLevel),    VN_LISTED(currency),
    VN_LISTED(gameGem),
    VN_LISTED(gameTime),     VN_LISTED(comboCount),    VN_LISTED(highCombo),    VN_LISTED(killCount),
    VN_LISTED(gemStreak),    VN_LISTED(gemHigh),       VN_LISTED(oxygen),       VN_LISTED(pTimeStop),
    VN_LISTED(noControl),    VN_LISTED(isPaused),      VN_LISTED(death),        VN_LISTED(bossDead),
    VN_LISTED(ending),       VN_LISTED(totalGems),     VN_LISTED(recordFastestGame), VN_LISTED(recordFurthestReached),
    VN_LISTED(recordMaxCombo), VN_LISTED(recordMaxGemsSingleRun), VN_LISTED(recordFastestGameHard),
    VN_LISTED(hardUnlocked), VN_LISTED(ugHave), VN_LISTED(ugOrder),
    // The upgrade flags, in the order the game clears them.
    VN_LISTED(pugExplodingKnees), VN_LISTED(pugEngineer), VN_LISTED(pugGravsuit), VN_LISTED(pugRip),
    VN_LISTED(pugGemPowered), VN_LISTED(pugChainReaction), VN_LISTED(pugYouth), VN_LISTED(pugCandle),
    VN_LISTED(pugLeak), VN_LISTED(pugDrone), VN_LISTED(pugAttractor), VN_LISTED(pugKnifefork),
    VN_LISTED(pugLasersight), VN_LISTED(pugMember), VN_LISTED(pugDecoy), VN_LISTED(pugGemPop),
    VN_LISTED(pugTime), VN_LISTED(pugRocket), VN_LISTED(pugSuperBtry), VN_LISTED(pugLessResist),
    VN_LISTED(pugJet),
};
#undef VN_LISTED

void AppendValue(std::string* out, const SValue& v) {
    char text[64];
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: snprintf(text, sizeof text, "%.6f", v.ToReal()); *out += text; return;
        case VALUE_STRING:
            *out += '"';
            *out += v.pString && v.pString->text ? v.pString->text : "";
            *out += '"';
            return;
        case VALUE_UNDEFINED: *out += "undefined"; return;
        default: snprintf(text, sizeof text, "kind%d", int(v.Kind())); *out += text; return;
    }
}

bool Global(int32_t slot, int32_t index, SValue* out) { return Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, out); }

}  // namespace

std::string Game_CheckpointDump(int64_t frame) {
    std::string out = "frame " + std::to_string(frame) + " room ";
    const char* room = Room_GetName(Room_CurrentIndex);
    out += room ? room : "none";
    out += '\n';
    for (const SListed& g : kGlobals) {
        SValue v;
        out += g.name;
        out += ' ';
        if (Global(g.slot, ARRAY_INDEX_NONE, &v)) AppendValue(&out, v);
        else out += "unset";
        out += '\n';
    }
    // The upgrade table's second column (whether each is held), row by row.
    for (int32_t row = 0; row < 64; ++row) {
        SValue v;
        if (!Global(game::var::ug, row * 32000 + 1, &v)) break;
        out += "ug " + std::to_string(row) + ' ';
        AppendValue(&out, v);
        out += '\n';
    }
    const int32_t ehp = 100000 + game::var::ehp;
    for (CInstanceIterator it(-3, nullptr, nullptr); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive()) continue;
        const char* name = Object_GetName(i->objectIndex);
        char line[192];
        snprintf(line, sizeof line, "instance %s %.0f %.0f", name ? name : "?", double(i->x), double(i->y));
        out += line;
        SValue hp;
        if (Variable_GetOnInstance(i, ehp, ARRAY_INDEX_NONE, &hp) && hp.Kind() != VALUE_UNDEFINED) {
            out += " ehp ";
            AppendValue(&out, hp);
        }
        out += '\n';
    }
    return out;
}

bool Game_CheckpointsOpen(const std::string& path, int64_t lastFrame) {
    s_file.Open(path, "w");
    s_lastRoom = -1;
    s_lastFrame = lastFrame;
    if (s_seenError) s_seenError->Release();
    s_seenError = Code_Error_LastError();
    if (s_seenError) s_seenError->AddRef();
    return s_file.IsOpen();
}

bool Game_CheckpointsClose() { return s_file.Close(); }

void Game_CheckpointFrame(int64_t frame) {
    if (!s_file.IsOpen()) return;
    // A runtime error of this frame, on one line: a replay fails on it with
    // where it happened, whether or not the game went on.
    if (SRefString* error = Code_Error_LastError(); error && error != s_seenError) {
        if (s_seenError) s_seenError->Release();
        s_seenError = error;
        error->AddRef();
        std::string message = Code_Error_LastText();
        if (message.empty() && error->Text()) message = error->Text();
        for (char& c : message)
            if (c == '\n' || c == '\r') c = ' ';
        const char* room = Room_GetName(Room_CurrentIndex);
        s_file.Print("error frame %lld room %s: %s\n", static_cast<long long>(frame), room ? room : "none",
                message.c_str());
    }
    const bool newRoom = Room_CurrentIndex != s_lastRoom;
    s_lastRoom = Room_CurrentIndex;
    // A run the game ended itself (game_end, a fatal error) ends here, before
    // its last frame was known: its state is written as the last.
    const bool ended = !Runner_GameRunning();
    if (!newRoom && frame % 600 != 0 && frame != s_lastFrame && !ended) return;
    const std::string dump = Game_CheckpointDump(frame);
    s_file.Write("checkpoint\n" + dump + "end\n");
    s_file.Flush();
}
