// White text with red above-left and black below-right: the gem colours.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrGemmyText) {
    (void)other;
    Trace trace("vnx_Script_scrGemmyText");
    result.SetReal(0);
    *I(self, var::gemmyx) = Arg(argc, argv, 0);
    *I(self, var::gemmyy) = Arg(argc, argv, 1);
    *I(self, var::gemmyText) = Arg(argc, argv, 2);
    // Unlike scrDrawStText, the text argument is stored as given, without being turned into a
    // string.
    const double x = Real(*I(self, var::gemmyx)), y = Real(*I(self, var::gemmyy));
    const SValue text = *I(self, var::gemmyText);
    // Four offset copies go under the white one. At (10, 20), red is drawn at (9, 20) and (10,
    // 19), black at (11, 20) and (10, 21), and white at (10, 20).
    SetColour(self, kRedColour);
    DrawText(self, x - 1, y, text);
    DrawText(self, x, y - 1, text);
    SetColour(self, kBlack);
    DrawText(self, x + 1, y, text);
    DrawText(self, x, y + 1, text);
    SetColour(self, kWhite);
    DrawText(self, x, y, text);
    return result;
}
