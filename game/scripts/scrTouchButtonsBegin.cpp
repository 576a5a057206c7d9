// Up to nine fingers resolved into the touch flags each frame: left, right
// and jump zones in the button band, a pause tap above it, the jump finger
// held until it lifts (and never counting as left or right), and on tablets
// the layout of the current orientation.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

// Device indices 0 to 8 are polled each frame; a finger on any higher index is never seen.
constexpr int kTouchDevices = 9;

}  // namespace

GAME_SCRIPT(scrTouchButtonsBegin) {
    Trace trace("vnx_Script_scrTouchButtonsBegin");
    (void)argc, (void)argv;
    result.SetReal(0);
    // Non-Android tablets relayout only when the reported orientation changes (0 or 2 landscape, 1
    // portrait, any other value ignored); Android tablets apply their own layout every frame.
    if (GT(var::isTablet)) {
        if (!GT(var::isAndroidTablet)) {
            Set(self, var::updateOrientation, 0);
            const double o = Real(Call(self, other, func::display_get_orientation));
            if ((o == 0 || o == 2) && !Same(GV(var::tabletOrientation), 0)) {
                GSet(var::tabletOrientation, 0);
                Set(self, var::updateOrientation, 1);
            } else if (o == 1 && !Same(GV(var::tabletOrientation), 1)) {
                GSet(var::tabletOrientation, 1);
                Set(self, var::updateOrientation, 1);
            }
            if (T(self, var::updateOrientation))
                Player_TouchLayout(self, Same(GV(var::tabletOrientation), 0) ? kLayoutLandscape : kLayoutPortrait);
        } else {
            Player_TouchLayout(self, kLayoutAndroidTablet);
        }
    }
    // All seven counters restart at 0 each frame, so only fingers seen in this pass can keep a
    // flag raised.
    for (int32_t slot : {var::leftHeld, var::rightHeld, var::leftPressed, var::rightPressed, var::upHeldPressed, var::upPressed, var::upReleased})
        Set(self, slot, 0);
    // On phones the right zone narrows from 56 to 46 while dLeft is set.
    if (!GT(var::isTablet)) Set(self, var::rightEnd, GT(var::dLeft) ? 46 : 56);

    // Zones along x: left below leftEnd, right up to leftEnd plus rightEnd, a gap of
    // betweenRightAndUp, then jump; e.g. 40, 56 and 10 give right up to 96 and jump beyond 106.
    const double leftEnd = V(self, var::leftEnd), rightEdge = leftEnd + V(self, var::rightEnd);
    const double jumpEdge = rightEdge + V(self, var::betweenRightAndUp);
    const double vtop = V(self, var::vtop), vbottom = V(self, var::vbottom);
    // Held fingers count only left of 160 minus ubs; a press above pauseLine, pauseTapGap over the
    // band's top, asks for a pause unless already paused.
    const double heldLimit = 160 - V(self, var::ubs), pauseLine = vtop - V(self, var::pauseTapGap);
    auto bump = [&](int32_t slot) { Set(self, slot, V(self, slot) + 1); };
    for (int i = 0; i < kTouchDevices; ++i) {
        Set(self, var::i, i);
        const SValue device = R(i), any = R(-1);
        const double mx = Real(Call(self, other, func::device_mouse_x_to_gui, {device}));
        const double my = Real(Call(self, other, func::device_mouse_y_to_gui, {device}));
        Set(self, var::mousex, mx);
        Set(self, var::mousey, my);
        // A held finger counts only inside the band and when it is not the jump finger; only the
        // first one in the right zone is counted, and its index goes to rightFinger.
        if (Truth(Call(self, other, func::device_mouse_check_button, {device, any})) && mx < heldLimit && vtop < my && my < vbottom &&
            !Same(V(self, var::upFinger), i)) {
            if (mx < leftEnd) {
                GSet(var::dTouchLeft, 1);
                bump(var::leftHeld);
            } else if (mx <= rightEdge && Same(V(self, var::rightHeld), 0)) {
                GSet(var::dTouchRight, 1);
                bump(var::rightHeld);
                Set(self, var::rightFinger, i);
            }
        }
        // A press at or above vtop can only pause; inside the band it picks a zone, and a press in
        // the gap between right and jump does nothing.
        if (Truth(Call(self, other, func::device_mouse_check_button_pressed, {device, any}))) {
            if (my <= vtop) {
                if (my < pauseLine && !GT(var::isPaused)) GSet(var::pauseInput, 1);
            } else if (my < vbottom) {
                if (mx < leftEnd) {
                    GSet(var::dTouchLeftPressed, 1);
                    bump(var::leftPressed);
                } else if (mx <= rightEdge) {
                    if (Same(V(self, var::rightPressed), 0)) {
                        GSet(var::dTouchRightPressed, 1);
                        bump(var::rightPressed);
                    }
                    // Another finger already holds right: this one jumps.
                    if (GT(var::dTouchRight) && !Same(V(self, var::rightFinger), i)) {
                        GSet(var::dTouchUp, 1);
                        bump(var::upPressed);
                        Set(self, var::upFinger, i);
                    }
                } else if (mx > jumpEdge) {
                    GSet(var::dTouchUp, 1);
                    bump(var::upPressed);
                    Set(self, var::upFinger, i);
                }
            }
        }
        // Lifting the jump finger sends one release and resets upFinger to -1; lifting the right
        // finger frees rightFinger.
        if (Truth(Call(self, other, func::device_mouse_check_button_released, {device, any}))) {
            if (Same(V(self, var::upFinger), i)) {
                GSet(var::dTouchUpRel, 1);
                bump(var::upReleased);
                Set(self, var::upFinger, -1);
            }
            if (Same(V(self, var::rightFinger), i)) Set(self, var::rightFinger, -1);
        }
    }
    // The jump stays held every frame until its finger lifts, wherever that finger has moved.
    if (V(self, var::upFinger) > -1) {
        GSet(var::dTouchUpHeld, 1);
        bump(var::upHeldPressed);
    }
    // Each global flag is paired with its counter and cleared when the counter stayed 0; flags
    // raised during this pass are left set.
    const int32_t counted[][2] = {{var::dTouchLeftPressed, var::leftPressed}, {var::dTouchRightPressed, var::rightPressed},
                                  {var::dTouchLeft, var::leftHeld},           {var::dTouchRight, var::rightHeld},
                                  {var::dTouchUpHeld, var::upHeldPressed},    {var::dTouchUp, var::upPressed},
                                  {var::dTouchUpRel, var::upReleased}};
    for (const auto& c : counted)
        if (Same(V(self, c[1]), 0)) GSet(c[0], 0);
    return result;
}
