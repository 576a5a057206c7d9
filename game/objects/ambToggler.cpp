// Each use in the menu room steps the ambience mode and shows its name
// rising from the player; elsewhere it does nothing.
#include "TalkCode.h"

using namespace talk;

// Declares scrRisingText so the Step can run it.
GAME_SCRIPT(scrRisingText);

void vnx_Object_ambToggler_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ambToggler_Create_0");
    // The talk text starts out empty.
    TextCreate(self, other, S(""), true);
}
void vnx_Object_ambToggler_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }
void vnx_Object_ambToggler_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ambToggler_Step_0");
    // The callback runs on each use and only acts in the menu room.
    TalkStep(self, other, true, true, [&] {
        if (Real(BuiltinGet(self, builtin::room)) != room::rmMenu) return;
        static const char* const kModes[] = {"many#sounds", "constant#scary#sounds", "unplugged",
                                             "randomizing#between#3 tracks"};
        SValue* mode = G(var::globalAmbience);
        // The mode cycles 0, 1, 2, 3 and back to 0: a mode of 3 becomes 4 and wraps to 0.
        double value = Real(*mode) + 1;
        if (value > 3) value = 0;
        mode->SetReal(value);
        // A value outside 0 to 3, such as a negative one left in the global, falls back to the
        // first name.
        const int index = value >= 0 && value <= 3 ? int(value) : 0;
        *I(self, var::amtxt) = S(kModes[index]);
        *I(self, var::amtxt) = Join(S("amb:#"), *I(self, var::amtxt));
        // The name rises from the player's position plx, ply.
        Run(vnx_Script_scrRisingText, self, other, {*G(var::plx), *G(var::ply), *I(self, var::amtxt)});
    });
}
void vnx_Object_ambToggler_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
