// The level's one opening cue at its first contact: the title, the end of the
// falling sound and the area's music. Nothing inside a time stop, so a later
// contact outside it still gets the cue.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(levelBeginCue) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_levelBeginCue");
    result.SetReal(0);
    if (GT(var::firstLand) || GT(var::pTimeStop)) return result;
    const double area = GV(var::area);
    SValue* bgm = G(var::bgm);
    const SValue areaBgm = At(G(var::areaBgm), int32_t(area));
    const SValue falling = R(sound::sfxFalling);
    if (Same(area, 5)) {
        GSet(var::firstLand, 1);
        if (IsPlaying(self, falling)) Call(self, other, func::audio_stop_sound, {falling});
        if (IsPlaying(self, *bgm)) Call(self, other, func::audio_stop_sound, {*bgm});
        if (!Equal(*bgm, areaBgm)) *bgm = areaBgm;
        return result;
    }
    Create(self, B(self, builtin::x), B(self, builtin::y), object::levelNumber);
    GSet(var::firstLand, 1);
    if (IsPlaying(self, falling)) Call(self, other, func::audio_stop_sound, {falling});
    if (!Equal(*bgm, areaBgm)) *bgm = areaBgm;
    if (!IsPlaying(self, *bgm)) {
        Call(self, other, func::audio_sound_gain, {*bgm, R(1), R(0)});
        PlaySoundOL(self, *bgm, 100, 1, 1, "music");
    }
    return result;
}
