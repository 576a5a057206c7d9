// The game's one initialisation: platform and device class, display geometry,
// work surfaces, audio settings, language, the tile and music tables and the
// input flags, then the other initialisation scripts in their fixed order.
// Runs at boot from the controller and again before every new run.
#include <cmath>
#include <cstring>

#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

// The camera height every run starts from; g_cameraHeight is reset to it below, so the
// tall-display growth is applied to this base and never stacks across runs.
constexpr double kBaseHeight = 284;
// The height-to-width ratio at which the tall-display formula adds nothing: a display of ratio r
// grows the camera by kBaseHeight * (r - kBaseRatio) / kBaseRatio.
constexpr double kBaseRatio = 1.775;

// Two-letter device language code -> the game's language word.
const char* LanguageWord(const SValue& code) {
    // Rows are searched in order and the first code equal to the given value wins.
    static const char* const kTable[][2] = {{"en", "english"}, {"ja", "japanese"},   {"fr", "french"},  {"de", "german"},
                                            {"it", "italian"}, {"es", "spanish"},    {"pt", "portuguese"}, {"ru", "russian"}};
    for (const auto& row : kTable) {
        const SValue key = SValue::String(row[0]);
        if (Equal(code, key)) return row[1];
    }
    // Any code that matches no row gets english.
    return "english";
}

// The font call is not in the function list; it is looked up once by name.
void SetFont(CInstance* self, CInstance* other, int32_t font) {
    static int32_t index = -2;
    CallNamed(self, other, "draw_set_font", index, {R(font)});
}

}  // namespace

GAME_SCRIPT(scrInitialize) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrInitialize");
    result.SetReal(0);
    // initTimes counts calls; first is true only on the call that makes it 1, and it alone gates
    // the work surfaces and the application-surface resize.
    SValue* initTimes = G(var::initTimes);
    initTimes->SetReal(Real(*initTimes) + 1);
    const bool first = Equal(*initTimes, R(1));

    trace.Line(2);
    // The two view_get results, each halved, become the GUI size.
    const SValue wport = Run(vnx_Script___view_get, self, other, {R(13), R(0)});
    const SValue hport = Run(vnx_Script___view_get, self, other, {R(14), R(0)});
    Call(self, other, func::display_set_gui_size, {R(Real(wport) / 2), R(Real(hport) / 2)});
    Call(self, other, func::device_mouse_dbclick_enable, {R(0)});
    Call(self, other, func::application_surface_draw_enable, {R(0)});

    trace.Line(4);
    // The device flags are cleared on every call before the OS checks set them again, so a flag
    // from an earlier run cannot linger.
    for (int32_t slot : {var::isTablet, var::isMobile}) G(slot)->SetReal(0);
    // scrLoadSave, run below, replaces this with the stored value (and forces -1 on desktop).
    G(var::lowSpec)->SetReal(-1);
    for (int32_t slot : {var::isAndroid, var::isAndroidTablet, var::isPC, var::debugMode, var::showSplash}) G(slot)->SetReal(0);
    I(self, var::iosGamepad)->SetReal(-1);
    G(var::tabletButtonAdjustx)->SetReal(20);
    G(var::g_cameraHeight)->SetReal(kBaseHeight);

    trace.Line(5);
    const SValue osType = BuiltinGet(self, builtin::os_type);
    // In this branch the orientation is locked with 0 first; device values 2 and 3 mark a tablet
    // and relock with 1.
    if (Equal(osType, R(3))) {
        G(var::g_buttonYAdjustment)->SetReal(0);
        G(var::g_hudYAdjustment)->SetReal(0);
        G(var::isMobile)->SetReal(1);
        Call(self, other, func::os_lock_orientation, {R(0)});
        const SValue device = BuiltinGet(self, builtin::os_device);
        if (Equal(device, R(2)) || Equal(device, R(3))) {
            G(var::isTablet)->SetReal(1);
            Call(self, other, func::os_lock_orientation, {R(1)});
        } else {
            // Only these six device values relock with 1; any other device keeps the lock made
            // with 0.
            for (double phone : {0.0, 1.0, 4.0, 5.0, 6.0, -1.0}) {
                if (!Equal(device, R(phone))) continue;
                Call(self, other, func::os_lock_orientation, {R(1)});
                break;
            }
        }
        // Example: a display of ratio 2.2 adds 284 * 0.425 / 1.775 = 68, so the camera becomes 352
        // after the floor.
        const double ratio = Real(Call(self, other, func::display_get_height)) / Real(Call(self, other, func::display_get_width));
        // A ratio of exactly 2, or anything from 1.4 up to 2, keeps the base height and the zeroed
        // adjustments.
        if (ratio > 2) {
            SValue* height = G(var::g_cameraHeight);
            height->SetReal(Real(*height) + kBaseHeight * (ratio - kBaseRatio) / kBaseRatio);
            G(var::g_hudYAdjustment)->SetReal(11);
            G(var::g_buttonYAdjustment)->SetReal(-12);
            *height = Call(self, other, func::floor, {*height});
        } else if (ratio < 1.4) {
            // A display wider than 1.4 height per width counts as a tablet whatever the device
            // value said.
            G(var::isTablet)->SetReal(1);
        }
        // The window is 160 wide and as tall as the camera height just settled.
        Call(self, other, func::window_set_size, {R(160), *G(var::g_cameraHeight)});
    } else if (Equal(osType, R(4))) {
        G(var::isMobile)->SetReal(1);
        G(var::isAndroid)->SetReal(1);
        // In this branch only device value 2 marks a tablet; there is no orientation lock or
        // camera change.
        if (Equal(BuiltinGet(self, builtin::os_device), R(2))) {
            G(var::isTablet)->SetReal(1);
            G(var::isAndroidTablet)->SetReal(1);
        }
    }
    // Any os type other than the two mobile branches leaves both flags clear and so is treated as
    // desktop.
    if (!Truth(*G(var::isMobile)) && !Truth(*G(var::isTablet))) G(var::isPC)->SetReal(1);

    trace.Line(7);
    const double cameraHeight = Real(*G(var::g_cameraHeight));
    // Tablets get 1 and everything else -1; the desktop block below overrides it to 1.
    G(var::disp4x3)->SetReal(Truth(*G(var::isTablet)) ? 1 : -1);
    G(var::pcDispScale)->SetReal(1);
    G(var::windowWidth)->SetReal(380);
    G(var::windowHeight)->SetReal(cameraHeight);
    SValue* pcbg = G(var::pcbg);
    // Clearing first leaves pcbg holding exactly these four entries; pcbgMax 3 is the last index,
    // and scrLoadSave bounds the stored pcbgNum by it.
    pcbg->SetUndefined();
    const double borders[] = {-1, sprite::sprBgWell, sprite::sprBgCloud, sprite::sprBgFrogs};
    for (int32_t i = 0; i < 4; ++i) SetAt(pcbg, i, R(borders[i]));
    G(var::pcbgNum)->SetReal(0);
    G(var::pcbgMax)->SetReal(3);
    // Desktop defaults: double scale and doubled window; scrLoadSave's desktop step then reads the
    // stored values over them.
    if (Truth(*G(var::isPC))) {
        G(var::disp4x3)->SetReal(1);
        G(var::pcDispScale)->SetReal(2);
        G(var::windowWidth)->SetReal(380 * 2);
        G(var::windowHeight)->SetReal(cameraHeight * 2);
        G(var::fullscreenSet)->SetReal(-1);
        G(var::steamApi)->SetReal(0);
        G(var::pcVsync)->SetReal(-1);
    }

    trace.Line(9);
    if (first) {
        // The five work surfaces, 160 by the camera height, are made only on the first call; later
        // calls keep the ones already made.
        for (int32_t slot : {var::surfaceFx, var::surfaceShade, var::surfaceButton, var::surfaceDissipate, var::surfacePause})
            *G(slot) = Call(self, other, func::surface_create, {R(160), *G(var::g_cameraHeight)});
        G(var::surfacePalette)->SetReal(-1);  // made when the phone first shows a picture
    }

    trace.Line(10);
    // scrLoadSave must run after the device flags above, since it reads isAndroid and isPC to pick
    // defaults.
    for (auto script : {vnx_Script_steamAchInit, vnx_Script_scrControlInit, vnx_Script_scrGlobalStuff, vnx_Script_scrPlayerRecord,
                        vnx_Script_scrLoadSave, vnx_Script_scrShaderListInit, vnx_Script_unlockInit})
        Run(script, self, other);

    trace.Line(11);
    // "none" is what scrLoadSave leaves when no language was chosen; only then is the device
    // language used.
    if (Equal(*G(var::globalLanguage), SValue::String("none")))
        G(var::globalLanguage)->SetString(LanguageWord(Call(self, other, func::os_get_language)));
    SetFont(self, other, font::font0);
    Call(self, other, func::audio_sound_gain, {R(sound::sfxGunM), R(0.5), R(0)});
    // The ending fades whatever gun was in use; give that sound its gain back.
    const uint32_t faded = G(var::endGunSound)->Kind();
    // Only a set, defined, non-negative sound is restored, and it is then set to -1 so the restore
    // happens once.
    if (faded != VALUE_UNSET && faded != VALUE_UNDEFINED && Real(*G(var::endGunSound)) >= 0) {
        Call(self, other, func::audio_sound_gain, {*G(var::endGunSound), *G(var::endGunGain), R(0)});
        G(var::endGunSound)->SetReal(-1);
    }
    // After the save is read, hard mode is forced off unless it has been unlocked.
    if (!Truth(*G(var::hardUnlocked))) G(var::hardMode)->SetReal(-1);
    // 100 is the stored "never chosen" value; it becomes 1 only when the device language is "ja",
    // else 0.
    if (Equal(*G(var::languageJp), R(100))) {
        const bool japanese = Equal(Call(self, other, func::os_get_language), SValue::String("ja"));
        G(var::languageJp)->SetReal(japanese ? 1 : 0);
    }
    I(self, var::move)->SetReal(0);

    trace.Line(17);
    // These two run before all audio is stopped and the audio groups are loaded.
    Run(vnx_Script_scrUpgrades, self, other);
    Run(vnx_Script_soundInitialize, self, other);
    Call(self, other, func::audio_stop_all);
    Call(self, other, func::randomize);
    Call(self, other, func::audio_group_load, {R(1)});
    Call(self, other, func::audio_group_load, {R(2)});
    // Like the work surfaces, the application surface is resized only on the first call.
    if (first)
        Call(self, other, func::surface_resize,
             {BuiltinGet(self, builtin::application_surface), R(160), *G(var::g_cameraHeight)});
    Call(self, other, func::audio_channel_num, {R(32)});
    Call(self, other, func::gamepad_set_axis_deadzone, {R(0), R(0.65)});

    trace.Line(22);
    I(self, var::gemStreakLowNotif)->SetReal(0);
    G(var::bgm)->SetReal(sound::bgmOverworld);
    G(var::bgmOn)->SetReal(0);
    // With firstBoot 0, scrLevelPat1 gives the next first level the longer lead-in again and then
    // sets it to 2.
    G(var::firstBoot)->SetReal(0);
    Call(self, other, func::audio_sound_gain, {*G(var::bgm), R(1), R(0)});

    trace.Line(23);
    const double tiles[] = {sprite::sprTileSurface, sprite::sprTile1,  sprite::sprTileCtest,
                            sprite::sprTileAquifer1, sprite::sprTileLimbo, sprite::sprTile4};
    // levelTile holds six tile sprites at indices 0 to 5; wallTile starts as the first.
    for (int32_t i = 0; i < 6; ++i) SetAt(G(var::levelTile), i, R(tiles[i]));
    *G(var::wallTile) = At(G(var::levelTile), 0);
    const double music[] = {sound::bgmArea1, sound::bgmArea2, sound::bgmArea3, sound::bgmLimbo, sound::bgmBoss};
    // areaBgm is filled from index 1, so areas 1 to 5 map to these five tracks; index 0 is not
    // written here.
    for (int32_t i = 0; i < 5; ++i) SetAt(G(var::areaBgm), i + 1, R(music[i]));

    trace.Line(24);
    for (int32_t slot : {var::padUp, var::padUpHeld, var::padUpRel, var::padCancel, var::padLeft}) G(slot)->SetReal(0);
    I(self, var::padLeftPressed)->SetReal(0);
    G(var::padRight)->SetReal(0);
    I(self, var::padRightPressed)->SetReal(0);
    G(var::isPaused)->SetReal(0);
    // The sound list starts with -1 in its first entry and a count of 0.
    SetAt(G(var::soundPlayed), 0, R(-1));
    G(var::soundMax)->SetReal(0);
    G(var::builderPoint)->SetReal(0);

    trace.Line(25);
    // The key is "ugDesc" joined with string(0), giving "ugDesc0"; its text becomes areaName[0].
    const SValue key = SValue::String("ugDesc") + Call(self, other, func::string, {R(0)});
    SetAt(G(var::areaName), 0, Run(vnx_Script_langString, self, other, {key}));

    trace.Line(26);
    // These run last, once every global above has its value.
    for (auto script : {vnx_Script_scrPlayerGlobalStat, vnx_Script_scrPlayerLevelCurve, vnx_Script_scrTouchButtonsCreation,
                        vnx_Script_bStatInitialize})
        Run(script, self, other);
    return result;
}
