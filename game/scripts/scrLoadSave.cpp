// Reads "save.ini" into the globals: totals and records, the chosen style,
// palette and music switch, the options with their platform defaults, and on
// desktop the window layout (size, full screen, position). The file is written
// back only by the desktop's one-time full-screen reset. Runs on the instance
// running the initialisation, whose dev* and firstBootAfterUpdate171002
// variables it uses as scratch.
#include <cmath>

#include "SaveFile.h"

using namespace gc;
using namespace game;

namespace {

struct StoredStat {
    const char* key;
    int32_t global;
    double fallback;
};

constexpr StoredStat kStats[] = {
    {"gems", var::totalGems, 0},
    {"style", var::playStyle, 0},
    {"jp", var::languageJp, 100},  // 100: never chosen, the device language decides
    {"shader", var::shaderType, 0},
    {"nobgm", var::noBgm, -1},
    {"hardUnlocked", var::hardUnlocked, -1},
    {"recordFurthestReached", var::recordFurthestReached, 0},
    {"recordRunGem", var::recordMaxGemsSingleRun, 0},
    {"recordMaxCombo", var::recordMaxCombo, 0},
    {"recordFastestGame", var::recordFastestGame, -1},
    {"recordFastestGameHard", var::recordFastestGameHard, -1},
};

// The touch buttons' offset on Android by display shape (height / width in tenths).
double AndroidButtonOffset(double ratio) {
    const double offsets[][2] = {{17, 20}, {16, 14}, {15, 8}, {14, 2}, {13, -4}};
    for (const auto& row : offsets)
        if (Equal(R(ratio), R(row[0]))) return row[1];
    return 20;
}

void DesktopWindow(CInstance* self, CInstance* other) {
    I(self, var::firstBootAfterUpdate171002)->SetReal(Real(IniReadReal(self, other, "option", "fullscreenreset", 1)));
    *G(var::disp4x3) = IniReadReal(self, other, "option", "disp4x3", 1);
    *G(var::pcDispScale) = IniReadReal(self, other, "option", "pcDispScale", 2);
    *G(var::pcbgNum) = IniReadReal(self, other, "option", "pcbgNum", 0);
    *G(var::tateRotation) = IniReadReal(self, other, "option", "taterotation", 0);
    *G(var::pcVsync) = IniReadReal(self, other, "option", "vsync", -1);
    G(var::touchButtonShow)->SetReal(0);

    const double scale = Real(*G(var::pcDispScale));
    const SValue rotation = *G(var::tateRotation);
    double flag = 0, width = 0, height = 0;
    bool known = true;
    if (Equal(rotation, R(0))) flag = 1, width = 380, height = 284;
    else if (Equal(rotation, R(1))) flag = -1, width = 160, height = 284;
    else if (Equal(rotation, R(2)) || Equal(rotation, R(3))) flag = -1, width = 284, height = 160;
    else known = false;  // an unknown rotation keeps the layout as it was
    if (known) {
        G(var::disp4x3)->SetReal(flag);
        G(var::windowWidth)->SetReal(width * scale);
        G(var::windowHeight)->SetReal(height * scale);
    }
    const SValue windowWidth = *G(var::windowWidth), windowHeight = *G(var::windowHeight);
    Call(self, other, func::window_set_size, {windowWidth, windowHeight});
    // The controller centres the window two steps later (its alarm 8).
    const SValue two = R(2);
    Variable_SetValueForTarget(object::objControlerN, Game_VariableList()[builtin::alarm]->id, 8, &two);

    *G(var::fullscreenSet) = IniReadReal(self, other, "option", "fullscreenSet", -1);
    if (Truth(*I(self, var::firstBootAfterUpdate171002))) {
        // The first start of this version leaves full screen once, for good.
        G(var::fullscreenSet)->SetReal(-1);
        IniWriteReal(self, other, "option", "fullscreenreset", R(-1));
        IniWriteReal(self, other, "option", "fullscreenSet", R(-1));
    }
    if (Truth(*G(var::fullscreenSet))) Call(self, other, func::window_set_fullscreen, {R(1)});
    const double displayWidth = Real(Call(self, other, func::display_get_width));
    const double displayHeight = Real(Call(self, other, func::display_get_height));
    Call(self, other, func::window_set_position,
         {R(displayWidth / 2 - Real(windowWidth) / 2), R(displayHeight / 2 - Real(windowHeight) / 2)});
    if (Equal(*G(var::initTimes), R(1))) Call(self, other, func::display_reset, {R(0), *G(var::pcVsync)});
}

}  // namespace

GAME_SCRIPT(scrLoadSave) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrLoadSave");
    result.SetReal(0);
    IniOpen(self, other, "save.ini");
    for (const StoredStat& s : kStats) *G(s.global) = IniReadReal(self, other, "stats", s.key, s.fallback);

    trace.Line(3);
    *G(var::masterGain) = IniReadReal(self, other, "option", "masterGain", 0.6);
    Call(self, other, func::audio_master_gain, {*G(var::masterGain)});
    *G(var::globalLanguage) =
        Call(self, other, func::ini_read_string, {SValue::String("option"), SValue::String("globalLanguage"), SValue::String("none")});
    const bool android = Truth(*G(var::isAndroid)), pc = Truth(*G(var::isPC));
    *G(var::lowSpec) = IniReadReal(self, other, "option", "lowSpec", android ? 1 : -1);
    if (pc) G(var::lowSpec)->SetReal(-1);

    trace.Line(6);
    if (android) {
        SValue* width = I(self, var::devWidth);
        SValue* height = I(self, var::devHeight);
        *width = Call(self, other, func::display_get_width);
        *height = Call(self, other, func::display_get_height);
        const double ratio = Real(*width) != 0 ? std::floor(Real(*height) / Real(*width) * 10) : 0;
        I(self, var::devRatio)->SetReal(ratio);
        G(var::tabletButtonAdjustx)->SetReal(AndroidButtonOffset(ratio));
    }
    *G(var::tabletButtonAdjustx) = IniReadReal(self, other, "option", "tabletButtonAdjustx", *G(var::tabletButtonAdjustx));
    *G(var::hardMode) = IniReadReal(self, other, "option", "hardMode", -1);
    *G(var::showTimer) = IniReadReal(self, other, "option", "showtimer", -1);
    const bool desktopType = Equal(BuiltinGet(self, builtin::os_type), R(0));
    *G(var::touchButtonShow) = IniReadReal(self, other, "option", "touchShow", desktopType ? -1 : 1);

    trace.Line(10);
    if (pc) DesktopWindow(self, other);
    IniClose(self, other);
    return result;
}
