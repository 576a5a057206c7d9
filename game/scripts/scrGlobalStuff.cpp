// The per-run defaults of options, modes and records; the save file is read
// over them afterwards.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrGlobalStuff) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrGlobalStuff");
    result.SetReal(0);
    // Each entry pairs a global slot with the real value written into it.
    struct Default {
        int32_t slot;
        double value;
    };
    // Entries are written in table order with SetReal; no slot appears in more than one table.
    static constexpr Default kFirst[] = {
        {var::tabletOrientation, 0}, {var::masterGain, 0.5},  {var::gameVolume, 1},     {var::hardSpikeActivate, 0},
        {var::voidWind, -1},         {var::fightStarted, 0},  {var::easter, 1},         {var::achNoDamage, 1},
        {var::achNoLand, 1},         {var::achNoSideroom, 1}, {var::achNoKill, 1},      {var::achNoShot, 1},
    };
    for (const Default& d : kFirst) G(d.slot)->SetReal(d.value);
    // newline holds the carriage-return character alone.
    G(var::newline)->SetString("\r");
    static constexpr Default kSecond[] = {
        {var::ugtgx, 32},        {var::ugtgy, 32},   {var::toggleGuncut, 1}, {var::deathMenuShow, 0},
        {var::hardMode, -1},     {var::hardUnlocked, 0}, {var::globalAmbience, 0}, {var::noShot, 0},
        {var::gameTime, 0},      {var::showTimer, -1}, {var::bossDead, 0},   {var::ending, 0},
        {var::playStyle, 0},
    };
    for (const Default& d : kSecond) G(d.slot)->SetReal(d.value);
    // The array is cleared first, so it ends holding exactly 8, 15 and 25 at indexes 0 to 2,
    // whatever it held before.
    G(var::comboMilestone)->SetUndefined();
    SetAt(G(var::comboMilestone), 0, R(8));
    SetAt(G(var::comboMilestone), 1, R(15));
    SetAt(G(var::comboMilestone), 2, R(25));
    // killCount and gameGem start at 0 here; scrEnemyDeath and the gem pickups add to them during
    // the run.
    static constexpr Default kThird[] = {
        {var::killCount, 0}, {var::spikeDmg, 1},    {var::wrapMode, 0},   {var::gameGem, 0},   {var::gemsBanked, 0},
        {var::noBgm, -1},    {var::shaderType, 0},  {var::gemHigh, 0},    {var::glitchMode, -1},
    };
    for (const Default& d : kThird) G(d.slot)->SetReal(d.value);
    // The on-screen buttons are off on a desktop (os_windows), on elsewhere.
    const bool desktop = Equal(BuiltinGet(self, builtin::os_type), R(0));
    G(var::touchButtonShow)->SetReal(desktop ? -1 : 1);
    static constexpr Default kLast[] = {
        {var::gCircle, 0}, {var::gCirx, 0}, {var::gCiry, 0}, {var::totalGems, 0}, {var::highCombo, 0},
    };
    // These last five entries are reset to 0 like the others; the save file read afterwards may
    // overwrite any of these values.
    for (const Default& d : kLast) G(d.slot)->SetReal(d.value);
    (void)other;
    return result;
}
