// The 41 total-gem goals: goals 3, 7, 11 and 13 each unlock the next play
// style, every other goal the next colour palette.
#pragma once
#include <cstdint>

namespace gc {

constexpr int32_t kGoalCount = 41;
constexpr double kGoals[kGoalCount] = {
    1000,   2000,   3000,   4000,   5000,   7500,   10000,  12500,  15000,  17500,  20000,  25000,  30000,  35000,
    40000,  45000,  50000,  55000,  60000,  65000,  70000,  75000,  80000,  85000,  90000,  95000,  100000, 110000,
    120000, 130000, 140000, 150000, 175000, 200000, 225000, 250000, 300000, 350000, 400000, 450000, 500000,
};
// The entry after the last goal: a total no run reaches.
constexpr int64_t kGoalSentinel = 99999999999;

// The style a goal number (1 to 41) unlocks, 0 for a palette goal.
constexpr int32_t StyleOfGoal(int32_t goal) {
    return goal == 3 ? 1 : goal == 7 ? 2 : goal == 11 ? 3 : goal == 13 ? 4 : 0;
}

}  // namespace gc
