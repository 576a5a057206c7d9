// What room creation code shares: every room sizes view 0's camera, and the
// surface rooms start their music and hold the player until the fade-in ends.
#pragma once
#include "../scripts/GameCode.h"

namespace gc {

// View 0's camera shows 160 pixels across and the game's camera height down.
// Before the global initialisation has measured that height (a room entered
// ahead of it) the view keeps its own size rather than failing the room.
inline void SizeCamera(CInstance* self, CInstance* other) {
    const uint32_t kind = G(game::var::g_cameraHeight)->Kind();
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return;
    const SValue camera = BuiltinGet(self, game::builtin::view_camera, 0);
    Call(self, other, game::func::camera_set_view_size, {camera, R(160), *G(game::var::g_cameraHeight)});
}

// The surface music at full gain on the music channel (an earlier well
// descent may have faded it to silence), the fade-in, and no control until
// the fade-in gives it back.
inline void SurfaceStart(CInstance* self, CInstance* other) {
    SValue* music = G(game::var::bgm);
    music->SetReal(game::sound::bgmOverworld);
    Call(self, other, game::func::audio_sound_gain, {*music, R(1), R(0)});
    Run(vnx_Script_soundPlayOL, self, other, {*music, R(100), R(1), R(1), SValue::String("music")});
    Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(game::object::ditherFade)});
    G(game::var::noControl)->SetReal(1);
}

}  // namespace gc
