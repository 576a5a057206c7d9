// A breaking piece of limbo debris sounds by its category (9: any of 0 to 8).
#include "SoundCode.h"

using namespace gc;
using namespace game;

namespace {

using namespace game::sound;
// Rows follow the category numbers 0 to 8. The glass row (2) lists four sounds, so its other five
// slots are zero-initialised and must never be offered.
constexpr int32_t kCategories[9][9] = {
    {sfxLimboCar1, sfxLimboCar2, sfxLimboCar3, sfxLimboCar4, sfxLimboCar5, sfxLimboCar6, sfxLimboCar7, sfxLimboCar8, sfxLimboCar9},
    {sfxLimboElectric1, sfxLimboElectric2, sfxLimboElectric3, sfxLimboElectric4, sfxLimboElectric5, sfxLimboElectric6,
     sfxLimboElectric7, sfxLimboElectric8, sfxLimboElectric9},
    {sfxLimboGlass1, sfxLimboGlass2, sfxLimboGlass3, sfxLimboGlass4},
    {sfxLimboMetal1, sfxLimboMetal2, sfxLimboMetal3, sfxLimboMetal4, sfxLimboMetal5, sfxLimboMetal6, sfxLimboMetal7,
     sfxLimboMetal8, sfxLimboMetal9},
    {sfxLimboCloth1, sfxLimboCloth2, sfxLimboCloth3, sfxLimboCloth4, sfxLimboCloth5, sfxLimboCloth6, sfxLimboCloth7,
     sfxLimboCloth8, sfxLimboCloth9},
    {sfxLimboPorcelain1, sfxLimboPorcelain2, sfxLimboPorcelain3, sfxLimboPorcelain4, sfxLimboPorcelain5, sfxLimboPorcelain6,
     sfxLimboPorcelain7, sfxLimboPorcelain8, sfxLimboPorcelain9},
    {sfxLimboRock1, sfxLimboRock2, sfxLimboRock3, sfxLimboRock4, sfxLimboRock5, sfxLimboRock6, sfxLimboRock7, sfxLimboRock8,
     sfxLimboRock9},
    {sfxLimboSquishy1, sfxLimboSquishy2, sfxLimboSquishy3, sfxLimboSquishy4, sfxLimboSquishy5, sfxLimboSquishy6,
     sfxLimboSquishy7, sfxLimboSquishy8, sfxLimboSquishy9},
    {sfxLimboWood1, sfxLimboWood2, sfxLimboWood3, sfxLimboWood4, sfxLimboWood5, sfxLimboWood6, sfxLimboWood7, sfxLimboWood8,
     sfxLimboWood9},
};
constexpr int kGlass = 2;

}  // namespace

GAME_SCRIPT(limboBreakSound) {
    Trace trace("vnx_Script_limboBreakSound");
    result.SetReal(0);
    SValue* type = I(self, var::limboSndType);
    *type = Arg(argc, argv, 0);
    // Starts as the first car sound, so a type that matches no category in 0 to 8 (and is not 9)
    // still plays that sound.
    SValue* chosen = I(self, var::limbobSound);
    chosen->SetReal(sfxLimboCar1);
    // Type 9 is replaced by a random category from 0 to 8 before matching, so the loop below
    // always finds a match for it.
    if (Equal(*type, R(9)))
        *type = Call(self, other, func::choose, {R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8)});
    for (int category = 0; category < 9; ++category) {
        if (!Equal(*type, R(category))) continue;
        // Only the glass row is cut to four, which keeps its zero slots out of the draw; every
        // other row offers all nine.
        const int count = category == kGlass ? 4 : 9;
        // choose is called through VM_CallBuiltin, which takes an array of pointers to its
        // arguments, so the values live in options and pointers points into it.
        SValue options[9];
        SValue* pointers[9];
        for (int k = 0; k < count; ++k) {
            options[k] = R(kCategories[category][k]);
            pointers[k] = &options[k];
        }
        SValue pick;
        VM_CallBuiltin(self, other, pick, count, Game_FunctionList()[func::choose]->index, pointers);
        *chosen = pick;
        break;
    }
    Run(vnx_Script_soundPlay, self, other, {*chosen, R(50), R(0), R(1)});
    // The gain is set after soundPlay returns, on whatever sndsnd holds at that moment.
    Call(self, other, func::audio_sound_gain, {*I(self, var::sndsnd), R(0.7), R(0)});
    return result;
}
