// The identifiers of the four leaderboards on each phone platform's game
// service (gems in one run, longest combo, fastest clear, fastest hard-mode
// clear), shared by the end-of-run save and the records screen.
#pragma once

namespace gc {

struct Boards {
    const char *gems, *combo, *time, *timeHard;
};
constexpr Boards kIosBoards = {"gemsSingleRun", "longestCombo", "fastestClearTime", "fastestClearTimeHard"};
// An Android build's own identifiers, issued by its game service.
constexpr Boards kAndroidBoards = {"boardAndroidGems00", "boardAndroidCombo0", "boardAndroidTime00", "boardAndroidHard00"};

}  // namespace gc
