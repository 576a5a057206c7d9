// The ambience of the void: 80 pixels in from the nearer side of the room it
// controls one looping sound that rises while time is stopped near it. Only
// in the final area with the secret flag does it have one (the secret music);
// elsewhere its id is -1 and its gain and stop calls do nothing.
#include "LevelObjectCode.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

void vnx_Object_voidAmbience_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_voidAmbience_Create_0");
    Set(self, var::voidAmb, 0);
    Set(self, var::tomato, 0);
    if (Same(GV(var::area), 5) && GT(var::easter)) Set(self, var::tomato, 1);
    SValue* amb = I(self, var::amb);
    if (T(self, var::tomato)) {
        Set(self, var::ambCycle, sound::bgmSecret);
        *amb = Call(self, other, func::audio_play_sound, {*I(self, var::ambCycle), R(100), R(1)});
        Call(self, other, func::audio_sound_gain, {*amb, R(0), R(0)});
        Call(self, other, func::audio_pause_sound, {*amb});
    } else {
        amb->SetReal(-1);
    }
    const double width = B(self, builtin::room_width);
    BSet(self, builtin::x, AtLeast(width / 2, XOf(self)) ? 80 : width - 80);
}

void vnx_Object_voidAmbience_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_voidAmbience_Step_0");
    SValue* amb = I(self, var::amb);
    if (!GT(var::pTimeStop)) {
        if (T(self, var::voidAmb)) {
            Call(self, other, func::audio_sound_gain, {*amb, R(0), R(0)});
            Set(self, var::voidAmb, 0);
        }
        return;
    }
    if (GT(var::death)) return;
    if (!T(self, var::voidAmb) &&
        Less(Real(Call(self, other, func::point_distance, {R(XOf(self)), R(YOf(self)), *G(var::plx), *G(var::ply)})), 160))
        Set(self, var::voidAmb, 1);
    if (T(self, var::voidAmb)) {
        const bool seen = Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}));
        Call(self, other, func::audio_sound_gain, {*amb, R(seen ? 1 : 0.3), R(100)});
    }
    if (T(self, var::tomato)) {
        if (Truth(Call(self, other, func::audio_is_paused, {*amb}))) Call(self, other, func::audio_resume_sound, {*amb});
        if (GT(var::noBgm)) Call(self, other, func::audio_sound_gain, {*amb, R(0), R(100)});
    }
}

void vnx_Object_voidAmbience_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_voidAmbience_Step_2");
    const double top = ViewGet(self, other, kViewY), y = YOf(self);
    if ((Less(y, top - 320) || Greater(y, top + 3000)) && Same(B(self, builtin::room), room::rmMain)) {
        DestroySelf(self, other);
        Call(self, other, func::audio_stop_sound, {*I(self, var::amb)});
    }
}

void vnx_Object_voidAmbience_Other_5(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_voidAmbience_Other_5");
    Call(self, other, func::audio_stop_sound, {*I(self, var::amb)});
}
