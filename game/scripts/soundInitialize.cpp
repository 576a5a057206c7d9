// Sets the sound layer up: the material tables, a new gunshot emitter and
// cleared overlap channels. Runs again at every run reset.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(initSfxFs);
GAME_SCRIPT(initSfxJl);
GAME_SCRIPT(initSfxBhit);

GAME_SCRIPT(soundInitialize) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_soundInitialize");
    result.SetReal(0);
    Run(vnx_Script_initSfxFs, self, other);
    Run(vnx_Script_initSfxJl, self, other);
    Run(vnx_Script_initSfxBhit, self, other);
    // Every run reset makes a new emitter: the one made before is freed first,
    // or each run would leave one more behind.
    static int32_t exists = -2, release = -2;
    SValue* emitter = G(var::emitterGunshot);
    const uint32_t kind = emitter->Kind();
    if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET &&
        Truth(CallNamed(self, other, "audio_emitter_exists", exists, {*emitter})))
        CallNamed(self, other, "audio_emitter_free", release, {*emitter});
    *emitter = Call(self, other, func::audio_emitter_create);
    SValue* table = G(var::OLchannel);
    for (int channel = 0; channel <= 10; ++channel) SetAt(table, channel, R(0));
    return result;
}
