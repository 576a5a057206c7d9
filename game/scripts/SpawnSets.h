// The spawn sets as tables: a set writes the spawner's cap and, for the
// level it is played at, each channel's countdown, interval, jitter, count
// range, side and weighted object list, then the last channel to run.
#pragma once
#include <initializer_list>

#include "EnemyCode.h"

namespace gc {

struct SpawnChannel {
    double first, interval, jitter, least, most, above;
    std::initializer_list<int32_t> objects;
};

// Writes one level's block in the order the spawner's variables are set:
// per channel chan, spChannel[c, 0..5], spEnemy[c, ...], enemyMax[c]; then chanMax.
inline void WriteSpawnLevel(CInstance* self, std::initializer_list<SpawnChannel> channels, double chanMax) {
    int32_t c = 0;
    for (const SpawnChannel& ch : channels) {
        Set(self, game::var::chan, c);
        const double columns[6] = {ch.first, ch.interval, ch.jitter, ch.least, ch.most, ch.above};
        for (int32_t k = 0; k < 6; ++k) SetAt(I(self, game::var::spChannel), c * 32000 + k, R(columns[k]));
        int32_t k = 0;
        for (int32_t object : ch.objects) SetAt(I(self, game::var::spEnemy), c * 32000 + k++, R(object));
        SetAt(I(self, game::var::enemyMax), c, R(k - 1));
        ++c;
    }
    Set(self, game::var::chanMax, chanMax);
}

// The global level as 1, 2 or 3 (tested in that order), else 0.
inline int SpawnLevel() {
    for (int level = 1; level <= 3; ++level)
        if (Same(GV(game::var::level), level)) return level;
    return 0;
}

}  // namespace gc
