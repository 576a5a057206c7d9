// The identifiers of the four leaderboards on each platform's game service
// (gems in one run, longest combo, fastest clear, fastest hard-mode clear),
// shared by the end-of-run save, the records screen and the desktop's boards
// screen.
#pragma once

namespace gc {

struct Boards {
    const char *gems, *combo, *time, *timeHard;
};
constexpr Boards kIosBoards = {"gemsSingleRun", "longestCombo", "fastestClearTime", "fastestClearTimeHard"};
// An Android build's own identifiers, issued by its game service.
constexpr Boards kAndroidBoards = {"boardAndroidGems00", "boardAndroidCombo0", "boardAndroidTime00", "boardAndroidHard00"};
// The desktop service's boards go by their names; their times are in thousandths.
constexpr Boards kDesktopBoards = {"Gems in One Run", "Longest Combo", "Fastest Clear", "Fastest Hard Clear"};

// The boards whose smaller score is the better one: the fastest clears of
// every platform. A board's order is part of its set-up on the service, not of
// a post; the others rank the larger score first.
constexpr const char* kLowerIsBetterBoards[] = {kIosBoards.time,     kIosBoards.timeHard,     kAndroidBoards.time,
                                                kAndroidBoards.timeHard, kDesktopBoards.time, kDesktopBoards.timeHard};

// A stored fastest time that is a real record: a time of 1 frame or less
// (the -1 of "none", a damaged 0) would post a 0 score, which a board that
// keeps the smallest time would hold for ever.
inline bool TimePostable(double frames) { return frames - 1 > 1e-05; }

}  // namespace gc
