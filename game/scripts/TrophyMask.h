// The trophy bit masks (trophy i is bit i), read as 64-bit integers; a mask
// nobody has assigned is empty.
#pragma once
#include <cstdint>

#include "GameCode.h"

namespace gc {

constexpr int32_t kTrophyCount = 23;

inline int64_t TrophyMask(const SValue& v) {
    const uint32_t k = v.Kind();
    if (k == VALUE_INT64) return v.ToInt64();
    if (k != VALUE_REAL && k != VALUE_INT32 && k != VALUE_BOOL) return 0;
    const double d = v.ToReal();
    return d >= 0 && d < 9.2e18 ? int64_t(d) : 0;
}

}  // namespace gc
