// The game's persistent controller: pause and resume, the game-wide
// bookkeeping of each step, the timed events of hit-stop and of the ending,
// the keys that become game-wide flags, the debug keys, and the drawing that
// belongs to the whole screen (the work surfaces, the HUD, the application
// surface with its 4:3 frame, the splash and the debug label).
#include "../scripts/SurfaceTarget.h"
#include "../scripts/ViewRect.h"
#include "../scripts/WithEach.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrControlBeginstepCheck);
GAME_SCRIPT(scrDrawHudInitStuff);
GAME_SCRIPT(scrShopAssignText);
GAME_SCRIPT(levelBeginCue);
GAME_SCRIPT(drawTouchButtons);
GAME_SCRIPT(drawTouchButtonsTabletFront);
GAME_SCRIPT(drawTouchButtonsTabletBack);
GAME_SCRIPT(draw_set_blend_mode);
GAME_SCRIPT(scrDrawHud);
GAME_SCRIPT(scrDrawHud4x3);
GAME_SCRIPT(scrDrawHud4x3Top);
GAME_SCRIPT(scrDrawBorderTextBlack);
GAME_SCRIPT(scrDrawBorderTextRed);
GAME_SCRIPT(surfaceClear);

namespace {

constexpr double kStartButton = 32778;  // gp_start
constexpr double kWhite = 0xFFFFFF;
constexpr int32_t kRowStride = 32000;

const int32_t kVkFlags[] = {var::vkLeftHeld, var::vkLeftPressed, var::vkRightHeld, var::vkRightPressed,
                            var::vkUpHeld,   var::vkUpPressed,   var::vkUpReleased};

// The project's own placeholder credits of the splash: a game-credit line
// before the first name, then three names, each with a handle.
constexpr const char* kCreditNames[3] = {"a game by#Placeholder One", "Placeholder Two", "Placeholder Three"};
constexpr const char* kCreditHandles[3] = {"@placeholder_one", "@placeholder_two", "@placeholder_three"};

SValue SurfaceSize(CInstance* self, CInstance* other) {
    return Call(self, other, func::surface_create, {R(160), *G(var::g_cameraHeight)});
}

// The top band with the side panels where the screen has room for them,
// else the plain HUD; Draw and Draw GUI ask the same question. A tablet held
// upright is barely wider than the play view: the panels, a hundred units out
// on each side, would fall off its screen, so it keeps the HUD in the view.
bool SidePanelHud() {
    if (Truth(*G(var::isTablet)) && !Truth(*G(var::isPC)) && Equal(*G(var::tabletOrientation), R(1))) return false;
    return (Truth(*G(var::isPC)) || Truth(*G(var::isTablet))) && Truth(*G(var::disp4x3)) && !Truth(*G(var::lowSpec)) &&
           !Truth(*G(var::isAndroid));
}

void Resume(CInstance* self, CInstance* other) {
    Call(self, other, func::instance_activate_all);
    G(var::isPaused)->SetReal(0);
    I(self, var::afterPause)->SetReal(1);
    if (Equal(*I(self, var::globalLanguageEnteringPause), *G(var::globalLanguage))) return;
    // The language changed in the pause menu: texts in the new language.
    WithEach(self, other, object::objPlayer_n, [](CInstance* player, CInstance* caller) {
        *I(player, var::emptyText) = Run(vnx_Script_langString, player, caller, {SValue::String("gunEmpty")});
    });
    WithEach(self, other, object::Shop, [](CInstance* shop, CInstance* caller) { Run(vnx_Script_scrShopAssignText, shop, caller); });
}

void Pause(CInstance* self, CInstance* other) {
    SValue* frozen = G(var::surfacePause);
    if (!Truth(Call(self, other, func::surface_exists, {*frozen}))) *frozen = SurfaceSize(self, other);
    Call(self, other, func::surface_copy, {*frozen, R(0), R(0), BuiltinGet(self, builtin::application_surface)});
    Call(self, other, func::instance_deactivate_all, {R(1)});
    *I(self, var::pauseMenu) = Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object::objPauseMenu)});
    Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxUiPress_Pause), R(90), R(0), R(1), SValue::String("UI")});
    G(var::isPaused)->SetReal(1);
    *I(self, var::globalLanguageEnteringPause) = *G(var::globalLanguage);
}

}  // namespace

void vnx_Object_objControlerN_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Create_0");
    SurfaceSetRecord().clear();  // a new game has no surface bracket open
    G(var::initTimes)->SetReal(0);
    Run(vnx_Script_scrInitialize, self, other);
    Run(vnx_Script_scrDrawHudInitStuff, self, other);
    I(self, var::slown)->SetReal(0);
    if (Truth(*G(var::isPC))) G(var::showSplash)->SetReal(1);
    I(self, var::windowResize)->SetReal(0);
    I(self, var::afterPause)->SetReal(0);
    for (int32_t slot : kVkFlags) I(self, slot)->SetReal(0);
    I(self, var::globalLanguageEnteringPause)->SetString("none");
}

// ---- steps ------------------------------------------------------------------------------

void vnx_Object_objControlerN_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Step_1");
    Run(vnx_Script_scrControlBeginstepCheck, self, other);
    SValue* pauseInput = G(var::pauseInput);
    if (Real(Call(self, other, func::gamepad_button_check_pressed, {R(0), R(kStartButton)})) > 0.5 ||
        Real(Call(self, other, func::gamepad_button_check_pressed, {R(1), R(kStartButton)})) > 0.5)
        pauseInput->SetReal(1);
    // Back from the background on the devices that report it.
    const SValue device = BuiltinGet(self, builtin::os_device);
    if (Truth(Call(self, other, func::os_is_paused)) && (Equal(device, R(3)) || Equal(device, R(4))) && !Truth(*G(var::isPaused)))
        pauseInput->SetReal(1);

    trace.Line(4);
    // Outside the play room and the surface rooms, or without control, a
    // request is dropped, not kept for later.
    if (Truth(*pauseInput) && !Truth(*G(var::noControl)) &&
        (Equal(BuiltinGet(self, builtin::room), R(room::rmMain)) || Real(Run(vnx_Script_groundRoom, self, other)) > 0.5)) {
        if (Truth(*G(var::isPaused)) || Truth(*G(var::death))) Resume(self, other);
        else Pause(self, other);
    }
    pauseInput->SetReal(0);

    trace.Line(6);
    if (Truth(*I(self, var::afterPause))) {
        G(var::dUpHeld)->SetReal(0);
        if (Truth(*G(var::dUpRel))) I(self, var::afterPause)->SetReal(0);
    }
    // While paused the alarm phase that follows takes back what is added here,
    // so alarms 0-7 stand still; alarm 8 runs on.
    if (Truth(*G(var::isPaused))) {
        SValue* i = I(self, var::i);
        for (i->SetReal(0); Real(*i) <= 7; i->SetReal(Real(*i) + 1)) {
            const int32_t k = int32_t(Real(*i));
            const double alarm = Real(BuiltinGet(self, builtin::alarm, k));
            if (alarm > 0) BuiltinSet(self, builtin::alarm, k, R(alarm + 1));
        }
    }
}

void vnx_Object_objControlerN_Step_0(CInstance* self, CInstance*) {
    (void)self;
    Trace trace("vnx_Object_objControlerN_Step_0");
    if (Less(Real(*G(var::ammo)), 0)) G(var::ammo)->SetReal(0);
}

void vnx_Object_objControlerN_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Step_2");
    for (int32_t slot : {var::surfaceFx, var::surfaceDissipate, var::surfaceButton, var::surfaceShade})
        Run(vnx_Script_surfaceClear, self, other, {*G(slot)});
}

// ---- alarms -----------------------------------------------------------------------------

void vnx_Object_objControlerN_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_Alarm_0");
    BuiltinSet(self, builtin::room_speed, ARRAY_INDEX_NONE, R(60));
    I(self, var::slown)->SetReal(0);
}

void vnx_Object_objControlerN_Alarm_1(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objControlerN_Alarm_1");
    G(var::stammoRepDelay)->SetReal(0);
}

void vnx_Object_objControlerN_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Alarm_2");
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    WithEach(self, other, object::objPlayer_n, [](CInstance* player, CInstance* caller) { Run(vnx_Script_levelBeginCue, player, caller); });
}

void vnx_Object_objControlerN_Alarm_3(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objControlerN_Alarm_3");
    G(var::wallTile)->SetReal(sprite::sprTile1);
    const SValue up = R(1);
    Variable_SetInstanceValueForTarget(object::parentCamera, var::endingCamera, ARRAY_INDEX_NONE, &up);
}

void vnx_Object_objControlerN_Alarm_4(CInstance*, CInstance*) { Trace trace("vnx_Object_objControlerN_Alarm_4"); }

void vnx_Object_objControlerN_Alarm_5(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Alarm_5");
    Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object::endingSparkle)});
    BuiltinSet(self, builtin::alarm, 3, R(180));
    BuiltinSet(self, builtin::alarm, 7, R(300));
    BuiltinSet(self, builtin::alarm, 6, R(Real(BuiltinGet(self, builtin::alarm, 7)) + 222));
}

void vnx_Object_objControlerN_Alarm_6(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Alarm_6");
    Run(vnx_Script_instance_create, self, other, {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::Credit)});
}

void vnx_Object_objControlerN_Alarm_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Alarm_7");
    G(var::bgm)->SetReal(sound::bgmCredits);
    Run(vnx_Script_soundPlayOL, self, other, {*G(var::bgm), R(100), R(0), R(1), SValue::String("music")});
}

void vnx_Object_objControlerN_Alarm_8(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Alarm_8");
    Call(self, other, func::window_center);
}

// ---- keys -------------------------------------------------------------------------------

void vnx_Object_objControlerN_KeyPress_39(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_39");
    I(self, var::vkRightHeld)->SetReal(1);
    I(self, var::vkRightPressed)->SetReal(1);
}
void vnx_Object_objControlerN_KeyPress_37(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_37");
    I(self, var::vkLeftHeld)->SetReal(1);
    I(self, var::vkLeftPressed)->SetReal(1);
}
void vnx_Object_objControlerN_KeyPress_16(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_16");
    I(self, var::vkUpHeld)->SetReal(1);
    I(self, var::vkUpPressed)->SetReal(1);
}
void vnx_Object_objControlerN_KeyRelease_39(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyRelease_39");
    I(self, var::vkRightHeld)->SetReal(0);
}
void vnx_Object_objControlerN_KeyRelease_37(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyRelease_37");
    I(self, var::vkLeftHeld)->SetReal(0);
}
void vnx_Object_objControlerN_KeyRelease_16(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyRelease_16");
    I(self, var::vkUpHeld)->SetReal(0);
    I(self, var::vkUpReleased)->SetReal(1);
}
void vnx_Object_objControlerN_KeyPress_27(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_27");
    G(var::pauseInput)->SetReal(1);
}
void vnx_Object_objControlerN_KeyPress_13(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_13");
    G(var::pauseInput)->SetReal(1);
}
void vnx_Object_objControlerN_KeyPress_8(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objControlerN_KeyPress_8");
    if (Truth(*G(var::isAndroid))) G(var::pauseInput)->SetReal(1);
}

// Z: music on or off, kept in the save file.
void vnx_Object_objControlerN_KeyPress_90(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_KeyPress_90");
    if (!Truth(*G(var::debugMode))) return;
    SValue* noBgm = G(var::noBgm);
    noBgm->SetReal(Toggled(*noBgm));
    const SValue music = At(G(var::OLchannel), 5);
    if (Equal(*noBgm, R(1))) Call(self, other, func::audio_stop_sound, {music});
    else Call(self, other, func::audio_play_sound, {music, R(100), R(1)});
    Call(self, other, func::ini_open, {SValue::String("save.ini")});
    Call(self, other, func::ini_write_real, {SValue::String("stats"), SValue::String("nobgm"), *noBgm});
    Call(self, other, func::ini_close);
}

// R: abandon the run.
void vnx_Object_objControlerN_KeyPress_82(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_KeyPress_82");
    if (!Truth(*G(var::debugMode))) return;
    Run(vnx_Script_ResetPlayer, self, other);
    Run(vnx_Script_BackToSurface, self, other);
}

// P: fullscreen.
void vnx_Object_objControlerN_KeyPress_80(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_KeyPress_80");
    if (!Truth(*G(var::debugMode))) return;
    const bool full = Truth(Call(self, other, func::window_get_fullscreen));
    Call(self, other, func::window_set_fullscreen, {R(full ? 0 : 1)});
}

// L: the 4:3 window on a PC.
void vnx_Object_objControlerN_KeyPress_76(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_KeyPress_76");
    if (!Truth(*G(var::debugMode)) || !Truth(*G(var::isPC))) return;
    SValue* disp4x3 = G(var::disp4x3);
    disp4x3->SetReal(Toggled(*disp4x3));
    const double scale = Real(*G(var::pcDispScale));
    const double displayWidth = Real(Call(self, other, func::display_get_width));
    const double displayHeight = Real(Call(self, other, func::display_get_height));
    if (Truth(*disp4x3)) {
        const double width = 380 * scale, height = Real(*G(var::g_cameraHeight)) * scale;
        Call(self, other, func::window_set_size, {R(width), R(height)});
        G(var::windowWidth)->SetReal(width);
        G(var::windowHeight)->SetReal(height);
        Call(self, other, func::window_set_position, {R(displayWidth / 2 - width / 2), R(displayHeight / 2 - height / 2)});
    } else {
        const double viewWidth = ViewGet(self, other, kViewWidth), viewHeight = ViewGet(self, other, kViewHeight);
        Call(self, other, func::window_set_size, {R(viewWidth * scale), R(viewHeight * scale)});
        // The whole view size comes off half the display: centred only at scale 2.
        Call(self, other, func::window_set_position, {R(displayWidth / 2 - viewWidth), R(displayHeight / 2 - viewHeight)});
    }
}

// G: the gun-cut toggle, with the keeper's laugh or anger.
void vnx_Object_objControlerN_KeyPress_71(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_KeyPress_71");
    if (!Truth(*G(var::debugMode))) return;
    SValue* guncut = G(var::toggleGuncut);
    guncut->SetReal(Toggled(*guncut));
    const double voice = Truth(*guncut) ? sound::sfxSkHohoho : sound::sfxSkAnger;
    Run(vnx_Script_soundPlayOL, self, other, {R(voice), R(80), R(0), R(1), SValue::String("UI")});
}

// ---- drawing ----------------------------------------------------------------------------

void vnx_Object_objControlerN_Draw_72(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Draw_72");
    if (Truth(*G(var::isTablet))) Run(vnx_Script_drawTouchButtonsTabletFront, self, other);
    else Run(vnx_Script_drawTouchButtons, self, other);
}

void vnx_Object_objControlerN_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Draw_0");
    // Light cuts effects and touch buttons: the shade surface is subtracted
    // from each that exists (a lost one is re-created below).
    const SValue shade = *G(var::surfaceShade);
    if (Truth(Call(self, other, func::surface_exists, {shade}))) {
        bool subtracting = false;
        for (int32_t slot : {var::surfaceFx, var::surfaceButton}) {
            if (!TargetSurface(self, other, *G(slot))) continue;
            if (!subtracting) Run(vnx_Script_draw_set_blend_mode, self, other, {R(3)});
            subtracting = true;
            Call(self, other, func::draw_surface, {shade, R(0), R(0)});
            if (slot == var::surfaceButton) {
                Run(vnx_Script_draw_set_blend_mode, self, other, {R(0)});
                subtracting = false;
            }
            ResetTarget(self, other);
        }
        if (subtracting) Run(vnx_Script_draw_set_blend_mode, self, other, {R(0)});
    } else {
        *G(var::surfaceShade) = SurfaceSize(self, other);
    }

    trace.Line(2);
    for (int32_t slot : {var::surfaceFx, var::surfaceDissipate, var::surfaceButton}) {
        SValue* surface = G(slot);
        if (Truth(Call(self, other, func::surface_exists, {*surface})))
            Call(self, other, func::draw_surface, {*surface, R(ViewGet(self, other, kViewX)), R(ViewGet(self, other, kViewY))});
        else *surface = SurfaceSize(self, other);
    }

    trace.Line(3);
    if (SidePanelHud()) Run(vnx_Script_scrDrawHud4x3Top, self, other);
    else Run(vnx_Script_scrDrawHud, self, other);
}

namespace {

// The phone's picture under the palette shader. The palette gives each pixel
// a colour of its texel alone, and without interpolation every screen pixel
// shows one texel of the picture: so the picture is shaded at its own size
// first and the shaded copy scaled up, with the same pixels and a quarter of
// the shader's work. The copy is written without blending, so each texel's
// alpha meets the screen's blend as the shader made it. False (nothing drawn)
// when the picture is interpolated or the copy cannot be had.
bool DrawShadedPicture(CInstance* self, CInstance* other, const SValue& application) {
    if (Truth(Call(self, other, func::gpu_get_texfilter))) return false;
    const SValue width = Call(self, other, func::surface_get_width, {application});
    const SValue height = Call(self, other, func::surface_get_height, {application});
    SValue* shaded = G(var::surfacePalette);
    if (!Truth(Call(self, other, func::surface_exists, {*shaded}))) *shaded = Call(self, other, func::surface_create, {width, height});
    else if (!Equal(Call(self, other, func::surface_get_width, {*shaded}), width) ||
             !Equal(Call(self, other, func::surface_get_height, {*shaded}), height))
        Call(self, other, func::surface_resize, {*shaded, width, height});
    if (!TargetSurface(self, other, *shaded)) return false;
    const SValue blending = Call(self, other, func::gpu_get_blendenable);
    Call(self, other, func::gpu_set_blendenable, {R(0)});
    Call(self, other, func::draw_surface, {application, R(0), R(0)});
    Call(self, other, func::gpu_set_blendenable, {blending});
    ResetTarget(self, other);
    Call(self, other, func::shader_reset);
    // The palette applies neither the draw colour nor the draw alpha, so neither does the copy.
    Call(self, other, func::draw_surface_stretched_ext, {*shaded, R(0), R(0), R(160), R(284), R(kWhite), R(1)});
    return true;
}

// The application surface under the palette shader, with the 4:3 frame.
void DrawPicture(CInstance* self, CInstance* other) {
    SValue* shaderType = G(var::shaderType);
    const double type = Real(*shaderType);
    if (Greater(type, Real(*G(var::shaderArMax))) || Less(type, 0)) {
        shaderType->SetReal(0);  // this frame shows nothing; the next uses palette 0
        return;
    }
    Call(self, other, func::shader_set, {At(G(var::shaderAr), shaderType->ToInt32() * kRowStride)});
    const bool pc = Truth(*G(var::isPC)), tablet = Truth(*G(var::isTablet)), lowSpec = Truth(*G(var::lowSpec));
    if ((pc || tablet) && Truth(*G(var::disp4x3))) {
        if (!lowSpec && !pc) Call(self, other, func::draw_sprite_stretched, {R(sprite::mask32), R(0), R(-300), R(0), R(1000), R(300)});
        const SValue border = *G(var::pcbgNum);
        if (pc && Greater(Real(border), 0)) Call(self, other, func::draw_sprite, {At(G(var::pcbg), border.ToInt32()), R(0), R(-110), R(0)});
        Call(self, other, func::draw_sprite, {R(sprite::sprTabletBorder), R(0), R(-2), R(0)});
        Call(self, other, func::draw_sprite_ext,
             {R(sprite::sprTabletBorder), R(0), R(162), R(0), R(-1), R(1), R(0), R(kWhite), R(1)});
        if (tablet) Run(vnx_Script_drawTouchButtonsTabletBack, self, other);
        if (SidePanelHud()) Run(vnx_Script_scrDrawHud4x3, self, other);
    }
    Call(self, other, func::draw_set_valign, {R(0)});
    // The runner's application surface is missing only before a display is up
    // (a headless start); there is no picture to show then.
    const SValue application = BuiltinGet(self, builtin::application_surface);
    if (Truth(Call(self, other, func::surface_exists, {application}))) {
        if (Equal(BuiltinGet(self, builtin::os_type), R(3))) {
            if (!DrawShadedPicture(self, other, application))
                Call(self, other, func::draw_surface_stretched, {application, R(0), R(0), R(160), R(284)});
        } else {
            double angle = 0, x = 0, y = 0, scale = 1;
            const SValue rotation = *G(var::tateRotation);
            const double aspect = Real(*G(var::windowWidth)) / Real(*G(var::windowHeight));
            if (Equal(rotation, R(2))) angle = 90, x = -172, y = 284, scale = aspect;
            else if (Equal(rotation, R(3))) angle = 270, x = 332, y = 0, scale = aspect;
            I(self, var::ASAngle)->SetReal(angle);
            I(self, var::ASx)->SetReal(x);
            I(self, var::ASy)->SetReal(y);
            I(self, var::ASys)->SetReal(scale);
            Call(self, other, func::draw_surface_ext, {application, R(x), R(y), R(scale), R(scale), R(angle), R(kWhite), R(1)});
        }
    }
    Call(self, other, func::shader_reset);
}

void DrawCredits(CInstance* self, CInstance* other) {
    Call(self, other, func::draw_set_halign, {R(1)});
    double xs[3], ys[3];
    if (Truth(*G(var::disp4x3))) xs[0] = 80, ys[0] = 130, xs[1] = 168, ys[1] = 200, xs[2] = -8, ys[2] = 200;
    else xs[0] = 80, ys[0] = 100, xs[1] = 80, ys[1] = 150, xs[2] = 80, ys[2] = 190;
    const int32_t xSlots[3] = {var::pelkoTextx, var::dalmoTextx, var::veskuTextx};
    const int32_t ySlots[3] = {var::pelkoTexty, var::dalmoTexty, var::veskuTexty};
    for (int i = 0; i < 3; ++i) {
        I(self, xSlots[i])->SetReal(xs[i]);
        I(self, ySlots[i])->SetReal(ys[i]);
    }
    for (int i = 0; i < 3; ++i) {
        Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(xs[i]), R(ys[i]), SValue::String(kCreditNames[i])});
        Run(vnx_Script_scrDrawBorderTextRed, self, other, {R(xs[i]), R(ys[i] + (i == 0 ? 20 : 10)), SValue::String(kCreditHandles[i])});
    }
    I(self, var::splashDithFrame)->SetReal(11);
}

void DrawSplash(CInstance* self, CInstance* other) {
    const double step = Real(*G(var::showSplash));
    Call(self, other, func::draw_set_colour, {R(0)});
    if (Less(step, 6)) Call(self, other, func::draw_rectangle, {R(-300), R(0), R(460), R(400), R(0)});
    SValue* dither = I(self, var::splashDithFrame);
    const SValue controls = R(sprite::sprControls);
    if (Equal(R(step), R(2))) {
        Call(self, other, func::draw_sprite, {R(sprite::sprQuilmaneLogo), R(0), R(80), R(140)});
    } else if (Equal(R(step), R(3))) {
        DrawCredits(self, other);
    } else if (Equal(R(step), R(4))) {
        Call(self, other, func::draw_sprite, {controls, R(0), R(80), R(140)});
        dither->SetReal(11);
    } else if (Equal(R(step), R(5))) {
        Call(self, other, func::draw_sprite, {controls, R(0), R(80), R(140)});
        Call(self, other, func::draw_sprite_tiled, {R(sprite::sprDitherFade), *dither, R(-300), R(0)});
        if (!Less(Real(*dither), 1)) dither->SetReal(Real(*dither) - 0.3);
    } else if (Equal(R(step), R(6))) {
        Call(self, other, func::draw_sprite_tiled, {R(sprite::sprDitherFade), *dither, R(-300), R(0)});
        if (!Greater(Real(*dither), 11)) dither->SetReal(Real(*dither) + 0.3);
    }
}

}  // namespace

void vnx_Object_objControlerN_Draw_64(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objControlerN_Draw_64");
    DrawPicture(self, other);
    trace.Line(2);
    if (Truth(*G(var::showSplash))) DrawSplash(self, other);
    trace.Line(3);
    if (Truth(*G(var::debugMode))) {
        const SValue height = Call(self, other, func::string, {*G(var::g_cameraHeight)});
        const SValue viewY = Call(self, other, func::string, {R(ViewGet(self, other, kViewY))});
        STextBuffer label;
        label.Append("debug#");
        label.AppendValue(height);
        label.Append(" ");
        label.AppendValue(viewY);
        Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(16), R(16), SValue::String(label.Text())});
    }
}
