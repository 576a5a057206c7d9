// Heals the player; healing beyond the maximum fills heart pieces, and every
// full set of pieces raises the maximum by one and fills it.
#include <algorithm>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrRisingText);

GAME_SCRIPT(gainHp) {
    Trace trace("vnx_Script_gainHp");
    result.SetReal(0);
    SValue* gain = I(self, var::hpGain);
    *gain = Arg(argc, argv, 0);
    Run(vnx_Script_soundPlay, self, other, {R(sound::sndHpGain), R(90), R(0), R(1)});
    SValue* hp = G(var::playerHp);
    SValue* hpMax = G(var::playerHpMax);
    if (Real(*hp) + Real(*gain) <= Real(*hpMax)) {
        hp->SetReal(Real(*hp) + Real(*gain));
        return result;
    }
    trace.Line(6);
    SValue* difference = I(self, var::maxDif);
    difference->SetReal(Real(*hpMax) - Real(*hp));
    *hp = *hpMax;
    gain->SetReal(Real(*gain) - Real(*difference));
    SValue* pieces = G(var::heartPiece);
    pieces->SetReal(Real(*pieces) + Real(*gain));
    // A set of fewer than one piece would never be used up.
    SValue* piecesMax = G(var::heartPieceMax);
    if (Real(*piecesMax) < 1) piecesMax->SetReal(1);
    while (Real(*pieces) >= Real(*piecesMax)) {
        hpMax->SetReal(Real(*hpMax) + 1);
        *hp = *hpMax;
        Run(vnx_Script_scrRisingText, self, other, {*G(var::plx), R(Real(*G(var::ply)) - 8), SValue::String("max HP up!")});
        pieces->SetReal(Real(*pieces) - Real(*piecesMax));
    }
    return result;
}
