// Draws the notice of every trophy notifier that is announcing a trophy: the
// framed picture sliding in at the top (turned with the screen on rotated
// desktop layouts), first as the hidden picture, then the trophy itself, with
// a short flash around the change.
#include "GameCode.h"
#include "WithEach.h"

using namespace gc;
using namespace game;

namespace {

constexpr double kScale = 1.775;

void DrawNotice(CInstance* notifier, CInstance* caller) {
    const double trophy = Real(*I(notifier, var::m_showingTrophy));
    if (trophy < 0) return;
    const double timer = Real(BuiltinGet(notifier, builtin::alarm, 0));
    const double frame = timer >= 120 ? 23 : trophy;
    const double y = Real(*I(notifier, var::m_notificationY));
    double px = 80, py = y - 4, scale = 1, angle = 0;
    const SValue rotation = *G(var::tateRotation);
    if (Truth(*G(var::disp4x3)) || Equal(rotation, R(1))) {
        Call(notifier, caller, func::draw_sprite, {R(sprite::sprTrophiesBorder), R(0), R(px), R(py)});
        Call(notifier, caller, func::draw_sprite, {R(sprite::sprTrophies), R(frame), R(px), R(py)});
    } else {
        scale = kScale, py = 142;
        if (Equal(rotation, R(3))) px = 338.1 - y * kScale, angle = -90;
        else px = y * kScale - 0.1 - 178, angle = 90;
        for (const double f : {-1.0, frame}) {
            const double sprite = f < 0 ? sprite::sprTrophiesBorder : sprite::sprTrophies;
            Call(notifier, caller, func::draw_sprite_ext,
                 {R(sprite), R(f < 0 ? 0 : f), R(px), R(py), R(scale), R(scale), R(angle), R(0xFFFFFF), R(1)});
        }
    }
    // The flash: frames 24 to 29 forward before the change, backward after.
    double flash = -1, flashAngle = 0;
    if (timer >= 120 && timer <= 125) flash = (125 - timer) + 24, flashAngle = 90;
    else if (timer >= 114 && timer <= 119) flash = (timer - 114) + 24;
    if (flash >= 0)
        Call(notifier, caller, func::draw_sprite_ext,
             {R(sprite::sprTrophies), R(flash), R(px), R(py), R(scale), R(scale), R(flashAngle), R(0xFFFFFF), R(1)});
}

}  // namespace

GAME_SCRIPT(scrDrawTrophyNotification) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDrawTrophyNotification");
    result.SetReal(0);
    WithEach(self, other, object::objTrophy, DrawNotice);
    return result;
}
