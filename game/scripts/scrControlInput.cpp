// The desktop merge: keyboard (A, Q, D and space read directly; the arrow and
// shift keys through the controller's key events, so one frame late),
// gamepad device 0 and the touch flags, into the flags the game reads.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

// Gamepad device's flags; in menus the d-pad's up and down and the stick's
// vertical axis move the cursor too, and one stick deflection gives one press.
void Player_ReadGamepad(CInstance* self, CInstance* other, double device) {
    // Button and axis codes passed to the gamepad functions for the chosen device.
    constexpr double kFace1 = 32769, kFace2 = 32770, kPadU = 32781, kPadD = 32782, kPadL = 32783, kPadR = 32784;
    constexpr double kAxisLH = 32785, kAxisLV = 32786;
    const SValue d = R(device);
    // held, pressed and released ask about one button on this device; axis returns one stick
    // axis's value.
    auto held = [&](double b) { return Truth(Call(self, other, func::gamepad_button_check, {d, R(b)})); };
    auto pressed = [&](double b) { return Truth(Call(self, other, func::gamepad_button_check_pressed, {d, R(b)})); };
    auto released = [&](double b) { return Truth(Call(self, other, func::gamepad_button_check_released, {d, R(b)})); };
    auto axis = [&](double a) { return Real(Call(self, other, func::gamepad_axis_value, {d, R(a)})); };
    // The first face button drives jump with its held and released flags; the second gives cancel.
    GSet(var::padUp, pressed(kFace1));
    GSet(var::padUpHeld, held(kFace1));
    GSet(var::padUpRel, released(kFace1));
    GSet(var::padCancel, pressed(kFace2));
    double stick = 0;  // -1 left, 1 right
    // In menus (paused or dead) d-pad up and down count as left and right. padLeft and padRight
    // still hold last step's values here, so while a direction was held, no new press is reported.
    if (GT(var::isPaused) || GT(var::death)) {
        if (GT(var::padLeft) || GT(var::padRight)) {
            Set(self, var::padLeftPressed, 0);
            Set(self, var::padRightPressed, 0);
        } else {
            Set(self, var::padLeftPressed, pressed(kPadL) || pressed(kPadU));
            Set(self, var::padRightPressed, pressed(kPadR) || pressed(kPadD));
        }
        GSet(var::padLeft, held(kPadL) || held(kPadU));
        GSet(var::padRight, held(kPadR) || held(kPadD));
        const double h = axis(kAxisLH);
        // The horizontal axis wins; only when it reads exactly 0 does the vertical one count, and
        // analogPressed is cleared only when both are 0, so centring the stick re-arms the press.
        if (h == 0) {
            const double v = axis(kAxisLV);
            if (v == 0) Set(self, var::analogPressed, 0);
            stick = Sign(v);
        } else {
            stick = Sign(h);
        }
    } else {
        GSet(var::padLeft, held(kPadL));
        Set(self, var::padLeftPressed, pressed(kPadL));
        GSet(var::padRight, held(kPadR));
        Set(self, var::padRightPressed, pressed(kPadR));
        const double h = axis(kAxisLH);
        if (h == 0) Set(self, var::analogPressed, 0);
        stick = Sign(h);
    }
    // A deflected stick holds its direction, but analogPressed lets it raise the pressed flag only
    // on the first step of a deflection, giving one press per push rather than one per step.
    if (stick != 0) {
        GSet(stick > 0 ? var::padRight : var::padLeft, 1);
        if (!T(self, var::analogPressed)) {
            Set(self, stick > 0 ? var::padRightPressed : var::padLeftPressed, 1);
            Set(self, var::analogPressed, 1);
        }
    }
}

GAME_SCRIPT(scrControlInput) {
    Trace trace("vnx_Script_scrControlInput");
    (void)argc, (void)argv;
    result.SetReal(0);
    Player_ReadGamepad(self, other, 0);
    // Calls one keyboard function on one key code.
    auto key = [&](int32_t f, double k) { return Truth(Call(self, other, f, {R(k)})); };
    const int32_t held = func::keyboard_check, pressed = func::keyboard_check_pressed, released = func::keyboard_check_released;
    constexpr double kSpace = 32, kA = 65, kQ = 81, kD = 68;
    // Each game flag is true if any source raises it: keyboard, gamepad, touch or the controller's
    // vk event flags.
    GSet(var::dUp, key(pressed, kSpace) || GT(var::padUp) || GT(var::dTouchUp) || T(self, var::vkUpPressed));
    GSet(var::dUpHeld, key(held, kSpace) || GT(var::padUpHeld) || GT(var::dTouchUpHeld) || T(self, var::vkUpHeld));
    GSet(var::dUpRel, key(released, kSpace) || GT(var::padUpRel) || GT(var::dTouchUpRel) || T(self, var::vkUpReleased));
    GSet(var::dLeft, key(held, kA) || key(held, kQ) || GT(var::padLeft) || GT(var::dTouchLeft) || T(self, var::vkLeftHeld));
    GSet(var::dLeftPressed,
         key(pressed, kA) || key(pressed, kQ) || T(self, var::padLeftPressed) || GT(var::dTouchLeftPressed) || T(self, var::vkLeftPressed));
    GSet(var::dRight, key(held, kD) || GT(var::padRight) || GT(var::dTouchRight) || T(self, var::vkRightHeld));
    GSet(var::dRightPressed, key(pressed, kD) || T(self, var::padRightPressed) || GT(var::dTouchRightPressed) || T(self, var::vkRightPressed));
    GSet(var::anyInput, GT(var::dUp) || GT(var::dLeftPressed) || GT(var::dRightPressed));
    // The vk pressed and released flags are one-step events, so they are cleared once merged; the
    // vk held flags are kept.
    for (int32_t slot : {var::vkLeftPressed, var::vkRightPressed, var::vkUpPressed, var::vkUpReleased}) Set(self, slot, 0);
    return result;
}
