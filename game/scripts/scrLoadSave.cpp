// Reads "save.ini" into the globals: totals and records, the chosen style,
// palette and music switch, the options with their platform defaults, and on
// desktop the window layout (size, full screen, position). Runs on the
// instance running the initialisation, whose dev* and
// firstBootAfterUpdate171002 variables it uses as scratch.
//
// The file is the player's to damage: every value is checked against what the
// game can hold (a number where one stands, finite, within its menu's values or
// its table). One that is not takes its default, says so on the console naming
// the key, and is written back corrected, so the game never keeps it. Every
// value a menu can store from a value kept here passes the check again, so no
// setting the player made is lost at the next start. The file
// is written back only then and by the desktop's one-time full-screen reset.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "PlayStyle.h"
#include "SaveFile.h"

using namespace gc;
using namespace game;

namespace {

// What a stored number may be: finite, within low..high, a whole multiple of
// `step` when it has one (1: it counts or indexes; 0: any number); also
// exactly `also` where a value outside the range means something.
struct Bounds {
    double low, high;
    double step;
    double also = std::numeric_limits<double>::quiet_NaN();
    bool Hold(double v) const {
        if (v == also) return true;
        return std::isfinite(v) && v >= low && v <= high && (step == 0 || std::fmod(v, step) == 0);
    }
};

constexpr double kNoEnd = std::numeric_limits<double>::max();
constexpr double kWhole = 1, kAny = 0;
// Flags are 1 on and -1 off; a 0 counts as off and is kept.
constexpr Bounds kFlag{-1, 1, kWhole};
// Counts and records: never negative.
constexpr Bounds kCount{0, kNoEnd, kAny};
// Times in frames, -1 for none.
constexpr Bounds kTime{-1, kNoEnd, kAny};

struct StoredStat {
    const char* key;
    int32_t global;
    double fallback;
    Bounds bounds;
};

constexpr StoredStat kStats[] = {
    {"gems", var::totalGems, 0, kCount},
    {"style", var::playStyle, 0, {0, kStyleCount - 1, kWhole}},
    {"jp", var::languageJp, 100, {0, 1, kWhole, 100}},  // 100: never chosen, the device language decides
    {"shader", var::shaderType, 0, {0, kPaletteCount - 1, kWhole}},
    {"nobgm", var::noBgm, -1, kFlag},
    {"hardUnlocked", var::hardUnlocked, -1, kFlag},
    {"recordFurthestReached", var::recordFurthestReached, 0, kCount},
    {"recordRunGem", var::recordMaxGemsSingleRun, 0, kCount},
    {"recordMaxCombo", var::recordMaxCombo, 0, kCount},
    {"recordFastestGame", var::recordFastestGame, -1, kTime},
    {"recordFastestGameHard", var::recordFastestGameHard, -1, kTime},
};

// The languages the language screen offers, and "none": never chosen.
constexpr const char* kLanguages[] = {"none",    "english", "japanese", "french",    "german",
                                      "italian", "spanish", "turkish",  "portuguese", "russian"};

void SayCorrected(const char* section, const char* key, const std::string& stored) {
    g_pDebugConsole->Output("save.ini: [%s] %s=\"%.40s\" is not a value the game can hold; its default takes its place\n", section, key,
                            stored.c_str());
}

// The stored number of a key: its default when absent; its default too, said
// on the console and written back, when it is no number or out of bounds.
SValue ReadChecked(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& fallback, const Bounds& bounds) {
    const std::string stored = IniReadText(self, other, SValue::String(section), SValue::String(key));
    if (stored == kIniAbsent) return fallback;
    // The whole text must be the number (blanks aside), as ini_read_real reads it.
    char* end = nullptr;
    const double value = strtod(stored.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end != stored.c_str() && end && *end == 0 && bounds.Hold(value)) return R(value);
    SayCorrected(section, key, stored);
    IniWriteReal(self, other, section, key, fallback);
    return fallback;
}
SValue ReadChecked(CInstance* self, CInstance* other, const char* section, const char* key, double fallback, const Bounds& bounds) {
    return ReadChecked(self, other, section, key, R(fallback), bounds);
}

// The chosen language: one of the screen's, else "none" (the device decides).
SValue ReadLanguage(CInstance* self, CInstance* other) {
    const std::string text = IniReadText(self, other, SValue::String("option"), SValue::String("globalLanguage"));
    if (text == kIniAbsent) return SValue::String("none");
    for (const char* language : kLanguages)
        if (text == language) return SValue::String(language);
    SayCorrected("option", "globalLanguage", text);
    Call(self, other, func::ini_write_string, {SValue::String("option"), SValue::String("globalLanguage"), SValue::String("none")});
    return SValue::String("none");
}

// The touch buttons' offset on Android by display shape (height / width in tenths).
double AndroidButtonOffset(double ratio) {
    const double offsets[][2] = {{17, 20}, {16, 14}, {15, 8}, {14, 2}, {13, -4}};
    for (const auto& row : offsets)
        if (Equal(R(ratio), R(row[0]))) return row[1];
    return 20;
}

void DesktopWindow(CInstance* self, CInstance* other) {
    I(self, var::firstBootAfterUpdate171002)->SetReal(Real(ReadChecked(self, other, "option", "fullscreenreset", 1, kFlag)));
    *G(var::disp4x3) = ReadChecked(self, other, "option", "disp4x3", 1, kFlag);
    // The display menu's scales (1 to 3.5 in halves: from any other its step
    // of a half would pass 3.5 without wrapping) and border pictures; the
    // four rotations.
    *G(var::pcDispScale) = ReadChecked(self, other, "option", "pcDispScale", 2, {1, 3.5, 0.5});
    *G(var::pcbgNum) = ReadChecked(self, other, "option", "pcbgNum", 0, {0, Real(*G(var::pcbgMax)), kWhole});
    *G(var::tateRotation) = ReadChecked(self, other, "option", "taterotation", 0, {0, 3, kWhole});
    *G(var::pcVsync) = ReadChecked(self, other, "option", "vsync", -1, kFlag);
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

    *G(var::fullscreenSet) = ReadChecked(self, other, "option", "fullscreenSet", -1, kFlag);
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
    for (const StoredStat& s : kStats) *G(s.global) = ReadChecked(self, other, "stats", s.key, s.fallback, s.bounds);

    trace.Line(3);
    // The volume screen steps down by a tenth and wraps to 1 only once the
    // gain is below 0 by more than the comparison's margin, so it can store a
    // remainder just under 0.
    *G(var::masterGain) = ReadChecked(self, other, "option", "masterGain", 0.6, {-g_CompareEpsilon, 1, kAny});
    Call(self, other, func::audio_master_gain, {*G(var::masterGain)});
    *G(var::globalLanguage) = ReadLanguage(self, other);
    const bool android = Truth(*G(var::isAndroid)), pc = Truth(*G(var::isPC));
    *G(var::lowSpec) = ReadChecked(self, other, "option", "lowSpec", android ? 1 : -1, kFlag);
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
    // The adjusting screen moves the buttons in steps of 2, inward only while
    // the offset is below 50 (so to 51 at most, from an odd one) and outward
    // without end: it stores every whole offset up to 51.
    *G(var::tabletButtonAdjustx) =
        ReadChecked(self, other, "option", "tabletButtonAdjustx", *G(var::tabletButtonAdjustx), {-kNoEnd, 51, kWhole});
    *G(var::hardMode) = ReadChecked(self, other, "option", "hardMode", -1, kFlag);
    *G(var::showTimer) = ReadChecked(self, other, "option", "showtimer", -1, kFlag);
    const bool desktopType = Equal(BuiltinGet(self, builtin::os_type), R(0));
    *G(var::touchButtonShow) = ReadChecked(self, other, "option", "touchShow", desktopType ? -1 : 1, kFlag);

    trace.Line(10);
    if (pc) DesktopWindow(self, other);
    IniClose(self, other);
    return result;
}
