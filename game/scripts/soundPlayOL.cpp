// Plays a sound on one of the named overlap channels. Each channel remembers
// the sound last played on it; its rules decide whether that sound is cut,
// whether the same sound is stopped first, whether a caller outside the view
// is heard, and whether the water pitch applies.
#include <cstring>
#include <iterator>

#include "Code/Code_Array.h"
#include "SoundCode.h"

using namespace gc;
using namespace game;

namespace {

// In channel-number order; a name not here is channel 0.
constexpr const char* kChannelNames[] = {"footsteps", "gunshot", "gunwall", "merchant", "enemymove",
                                         "music",     "waterEnemy", "waterThings", "UI", "boss"};
constexpr int kGunshot = 1, kEnemyMove = 4, kMusic = 5, kWaterEnemy = 6, kWaterThings = 7, kBoss = 9;

// The channel of a text value, compared as the runtime compares two texts;
// the names are not made into text values for it (each would be an
// allocation and a lock on a path every shot and wall hit takes).
int ChannelOf(const SValue& name) {
    const char* text = name.Kind() == VALUE_STRING && name.pString ? name.pString->text : nullptr;
    if (!text) return 0;
    for (int n = 0; n < int(std::size(kChannelNames)); ++n)
        if (std::strcmp(text, kChannelNames[n]) == 0) return n;
    return 0;
}

}  // namespace

GAME_SCRIPT(soundPlayOL) {
    Trace trace("vnx_Script_soundPlayOL");
    result.SetReal(0);
    *I(self, var::sfxIndex) = Arg(argc, argv, 0);
    *I(self, var::soundPriority) = Arg(argc, argv, 1);
    *I(self, var::loop) = Arg(argc, argv, 2);
    *I(self, var::cutPrv) = Arg(argc, argv, 3);
    *I(self, var::OLnum) = Arg(argc, argv, 4);
    I(self, var::chanNum)->SetReal(0);
    const SValue& name = *I(self, var::OLnum);
    const int channel = ChannelOf(name);
    if (channel == kGunshot) Run(vnx_Script_bgmDuck, self, other, {R(200), *G(var::pBulSp3)});
    I(self, var::chanNum)->SetReal(channel);
    I(self, var::doNotPlay)->SetReal(0);
    const SValue sound = *I(self, var::sfxIndex);
    if (channel == kEnemyMove || channel == kWaterEnemy) {
        const double y = Real(BuiltinGet(self, builtin::y));
        const double top = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
        const double height = Real(Run(vnx_Script___view_get, self, other, {R(3), R(0)}));
        if (Greater(y, top + height) || Less(y, top)) I(self, var::doNotPlay)->SetReal(1);
        I(self, var::cutPrv)->SetReal(0);
        if (AudioPlaying(self, sound)) AudioStop(self, sound);
    }
    if (channel >= kWaterThings) {
        I(self, var::cutPrv)->SetReal(0);
        if (AudioPlaying(self, sound)) AudioStop(self, sound);
    }
    if (Truth(*I(self, var::doNotPlay))) return result;

    SValue* table = G(var::OLchannel);
    if (Truth(*I(self, var::cutPrv))) {
        const SValue previous = At(table, channel);
        if (AudioPlaying(self, previous)) AudioStop(self, previous);
    }
    SetAt(table, channel, sound);
    StartVoice(self);
    const SValue voice = *I(self, var::sndsnd);
    const bool pitched = Truth(*G(var::gInWater)) && (channel < kMusic || channel >= kBoss);
    Call(self, other, func::audio_sound_pitch, {voice, R(pitched ? 0.55 : 1)});
    if (channel == kMusic && Truth(*G(var::noBgm))) AudioStop(self, sound);
    result = AudioPlaying(self, voice) ? voice : R(-1);
    return result;
}
