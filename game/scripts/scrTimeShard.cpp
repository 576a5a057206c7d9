// Three shards fly off the caller: two away from the time field it stands in
// (or along its own motion), one the opposite way.
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

// Spawns one shard at the caller's position, aimed within 45 degrees of tf2p at a speed from 1 to
// 6; tf2pf and shardSp keep the last values drawn.
void Shard(CInstance* self) {
    SValue* direction = I(self, var::tf2pf);
    direction->SetReal(Real(*I(self, var::tf2p)) + Real(Call(self, nullptr, func::random_range, {R(-45), R(45)})));
    SValue* speed = I(self, var::shardSp);
    *speed = Call(self, nullptr, func::random_range, {R(1), R(6)});
    SValue* shardId = I(self, var::myTimeShard);
    *shardId = Create(self, Real(BuiltinGet(self, builtin::x)), Real(BuiltinGet(self, builtin::y)), object::fxTimeShard);
    // The speed is split into per-step x and y components only when the new shard resolves to an
    // instance.
    if (CInstance* shard = Inst(*shardId)) {
        *I(shard, var::xsp) = Call(self, nullptr, func::lengthdir_x, {*speed, *direction});
        *I(shard, var::ysp) = Call(self, nullptr, func::lengthdir_y, {*speed, *direction});
    }
}

}  // namespace

GAME_SCRIPT(scrTimeShard) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrTimeShard");
    result.SetReal(0);
    const SValue x = BuiltinGet(self, builtin::x), y = BuiltinGet(self, builtin::y);
    const SValue field = Call(self, nullptr, func::instance_place, {x, y, R(object::parentTimeField)});
    SValue* base = I(self, var::tf2p);
    // The base direction points from the field's origin to the caller; without a field it follows
    // the caller's own xsp and ysp.
    if (CInstance* f = Inst(field)) {
        *I(self, var::myTimeField) = field;
        *base = Call(self, nullptr, func::point_direction, {BuiltinGet(f, builtin::x), BuiltinGet(f, builtin::y), x, y});
    } else {
        *base = Call(self, nullptr, func::point_direction, {R(0), R(0), R(Real(*I(self, var::xsp))), R(Real(*I(self, var::ysp)))});
    }
    Shard(self);
    Shard(self);
    // Turning the base by 180 sends the third shard back, e.g. a base of 30 becomes 210, so it
    // flies within 165 to 255.
    base->SetReal(Real(*base) + 180);
    Shard(self);
    return result;
}
