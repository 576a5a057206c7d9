// The upgrade flags in the order the game clears them, and the flag each
// upgrade id raises (-1: the upgrade raises none).
#pragma once
#include <iterator>

#include "GameCode.h"

namespace gc {

// Each entry is a global variable id, and ClearUpgradeFlags zeroes them in this order. The list
// has 21 flags, including pugSuperBtry, which no entry of kFlagOfUpgrade names.
constexpr int32_t kUpgradeFlags[] = {
    game::var::pugExplodingKnees, game::var::pugEngineer, game::var::pugGravsuit,   game::var::pugRip,
    game::var::pugGemPowered,     game::var::pugChainReaction, game::var::pugYouth, game::var::pugCandle,
    game::var::pugLeak,           game::var::pugDrone,    game::var::pugAttractor,  game::var::pugKnifefork,
    game::var::pugLasersight,     game::var::pugMember,   game::var::pugDecoy,      game::var::pugGemPop,
    game::var::pugTime,           game::var::pugRocket,   game::var::pugSuperBtry,  game::var::pugLessResist,
    game::var::pugJet,
};

// Indexed by upgrade id 0 to 22. Ids 13, 19 and 21 hold -1, so a caller must test for -1 before
// using an entry as a global id. From id 14 on, the order differs from kUpgradeFlags: id 14 raises
// pugMember, which sits at index 13 there.
constexpr int32_t kFlagOfUpgrade[] = {
    game::var::pugExplodingKnees, game::var::pugEngineer, game::var::pugGravsuit, game::var::pugRip,
    game::var::pugGemPowered,     game::var::pugChainReaction, game::var::pugYouth, game::var::pugCandle,
    game::var::pugLeak,           game::var::pugDrone,    game::var::pugAttractor, game::var::pugKnifefork,
    game::var::pugLasersight,     -1,                     game::var::pugMember,   game::var::pugDecoy,
    game::var::pugGemPop,         game::var::pugTime,     game::var::pugRocket,   -1,
    game::var::pugLessResist,     -1,                     game::var::pugJet,
};

inline void ClearUpgradeFlags() {
    for (int32_t flag : kUpgradeFlags) G(flag)->SetReal(0);
}

}  // namespace gc
