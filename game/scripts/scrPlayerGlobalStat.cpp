// The start values of everything about the player that outlasts a level: run
// state, resources, the flags other objects read, and the position mirror
// seeded from the caller. Runs at start-up and at every run reset.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerGlobalStat) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPlayerGlobalStat");
    result.SetReal(0);
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    struct Start {
        int32_t slot;
        double value;
    };
    // Table order; stammo copies ammo and oxygen copies oxygenMax as they are set.
    static const Start kStart[] = {
        {var::firstLand, 0},    {var::gInWater, 0},     {var::grav, 0.2},          {var::maxgrav, 7},
        {var::currency, 0},     {var::currencyText, 0}, {var::currencyStreak, 0},  {var::ammo, 8},
        {var::stammo, -1},      {var::pGunType, 2},     {var::pGunLevel, 0},       {var::pCamFocus, -1},
        {var::oxygenMax, 100},  {var::oxygen, -1},      {var::oxygenDepRate, 13},  {var::gemStreak, 0},
        {var::gemStreakTimer, 0}, {var::gemStreakTimerStart, 300}, {var::gemStreakThreshold, 100},
        {var::interactable, 0}, {var::puDepletionRate, 0.1}, {var::gunbootLevel, 0}, {var::gunbootExp, 0},
        {var::falldepth, 0},    {var::pFired, 0},       {var::pHit, 0},            {var::stammoRepDelay, 0},
        {var::rechargeAmount, 100}, {var::pTimeStop, 0}, {var::gemGet, 0},         {var::ballooning, 0},
        {var::playerDamaged, 0}, {var::playerHpMax, 4}, {var::playerHp, 4},        {var::heartPiece, 0},
        {var::heartPieceMax, 4}, {var::plx, -1},        {var::ply, -1},            {var::eplx, -1},
        {var::eply, -1},        {var::plxDir, 1},       {var::playerExp, 0},       {var::playerLevel, 1},
        {var::nextLevel, 0},    {var::heartGoal, 0},    {var::levelUp, 0},         {var::comboCount, 0},
        {var::gemTimerMax, 150}, {var::area, 0},        {var::level, 0},           {var::inDebt, 0},
        {var::death, 0},        {var::ammoConRate, 0},  {var::droneNum, 0},        {var::noControl, 0},
        {var::criminal, 0},     {var::bodiesEaten, 0},  {var::spinJumping, 0},     {var::yayJumping, 0},
    };
    for (const Start& s : kStart) {
        double v = s.value;
        if (s.slot == var::stammo) v = GV(var::ammo);
        else if (s.slot == var::oxygen) v = GV(var::oxygenMax);
        else if (s.slot == var::plx || s.slot == var::eplx) v = x;
        else if (s.slot == var::ply || s.slot == var::eply) v = y;
        G(s.slot)->SetUndefined();  // an array left from a run is replaced whole
        GSet(s.slot, v);
    }
    return result;
}
