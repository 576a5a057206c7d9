// A bullet striking a solid sounds by the solid's material.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundBullet) {
    Trace trace("vnx_Script_soundBullet");
    result.SetReal(0);
    I(self, var::sfxIndex)->SetReal(0);
    CInstance* wall = Inst(Arg(argc, argv, 0));
    // When the argument is not an instance, material row 0 is used; sfxIndex is zeroed first and
    // ends up holding the row used for the pick.
    const int row = wall ? MaterialRow(wall) : 0;
    I(self, var::sfxIndex)->SetReal(row);
    const SValue pick = PickMaterialSound(self, var::sfxBhit, row);
    Run(vnx_Script_soundPlayOL, self, other, {pick, R(60), R(0), R(1), SValue::String("gunwall")});
    return result;
}
