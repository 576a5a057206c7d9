// The touch buttons' layout at start-up: the phone's, or the tablet's
// landscape layout (tablets always start in landscape).
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTouchButtonsCreation) {
    Trace trace("vnx_Script_scrTouchButtonsCreation");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    // Clears the five touch-input flags so that no press carries over from before this instance
    // started.
    for (int32_t slot : {var::leftPressed, var::rightPressed, var::upHeldPressed, var::upPressed, var::upReleased}) Set(self, slot, 0);
    // The phone layout is always applied first, and it writes no button positions, so on a phone
    // leftButtonx, rightButtonx, upButtonx and buttonsy keep whatever they already held.
    Player_TouchLayout(self, kLayoutPhone);
    Set(self, var::rightEnd, 47);  // the first Begin Step sets the phone's real value
    // Runs after the override above, so a landscape tablet ends with rightEnd 64 and the 47 is
    // kept only while the phone layout stays.
    if (GT(var::isTablet) && Same(GV(var::tabletOrientation), 0)) Player_TouchLayout(self, kLayoutLandscape);
    Set(self, var::upFinger, -1);
    Set(self, var::rightFinger, -1);
    GSet(var::playerSprite, 0);
    return result;
}

// One column of the layout table; a is the player's tablet button offset.
void Player_TouchLayout(CInstance* self, int layout) {
    const double a = GV(var::tabletButtonAdjustx);
    struct Column {
        double leftEnd, rightEnd, between, ubs, vtop, vbottom, gap, leftx, upx, buttonsy;
        int32_t spriteLeft, spriteRight, spriteJump;
    };
    // Zero-filled first, and every case then assigns all thirteen fields.
    Column c{};
    switch (layout) {
        case kLayoutPhone:
            c = {47, 56, 0, 40, 160, 345, 16, 0, 0, 0, sprite::sprHudButtonLS, sprite::sprHudButtonRS, sprite::sprHudButtonS};
            break;
        case kLayoutLandscape:
            c = {-78, 64, 218, 32, 160, 250, 48, -108, 216, 222, sprite::sprHudButtonLSt, sprite::sprHudButtonRSt, sprite::sprHudButtonSt};
            break;
        case kLayoutPortrait:
            // Portrait and the default case shift the buttons by a. With a = 10, leftEnd is 18,
            // rightEnd 54, leftx -12 and upx 136, and between shrinks by a as well.
            c = {8 + a, 64 - a, 68 - a, 32, 160, 265, 48, -22 + a, 146 - a, 250, sprite::sprHudButtonLSt, sprite::sprHudButtonRSt,
                 sprite::sprHudButtonSts};
            break;
        default:  // Android tablet
            c = {8 + a, 64 - a, 36 - a, 32, 160, 280, 32, -22 + a, 146 - a, 256, sprite::sprHudButtonLSt, sprite::sprHudButtonRSt,
                 sprite::sprHudButtonSts};
            break;
    }
    Set(self, var::leftEnd, c.leftEnd);
    Set(self, var::rightEnd, c.rightEnd);
    Set(self, var::betweenRightAndUp, c.between);
    Set(self, var::ubs, c.ubs);
    Set(self, var::vtop, c.vtop);
    Set(self, var::vbottom, c.vbottom);
    Set(self, var::pauseTapGap, c.gap);
    if (layout != kLayoutPhone) {
        Set(self, var::leftButtonx, c.leftx);
        // The right button sits 2 past leftEnd instead of taking a column value: landscape gives
        // -76, and portrait with a = 10 gives 20.
        Set(self, var::rightButtonx, c.leftEnd + 2);
        Set(self, var::upButtonx, c.upx);
        Set(self, var::buttonsy, c.buttonsy);
    }
    Set(self, var::spriteLeft, c.spriteLeft);
    Set(self, var::spriteRight, c.spriteRight);
    Set(self, var::spriteJump, c.spriteJump);
}
