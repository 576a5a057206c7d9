// Times of the records as text: minutes, seconds and hundredths, each at
// least two digits, separated by colons. The fields are left on the caller
// (gameTimeInt, gameTimeMin, gameTimeSec, gameTimeDec, timeString), where the
// record screens and the leaderboard posts read them.
#pragma once
#include <cmath>

#include "GameCode.h"

namespace gc {

struct TimeFields {
    double minutes, seconds, hundredths;
};

// `ticks` counted `perSecond` to the second; the caller's fields are set and,
// with `withText`, timeString too. The numbers come back for the score.
inline TimeFields TimeToText(CInstance* self, CInstance* other, double ticks, double perSecond, bool withText) {
    using namespace game;
    const double whole = std::floor(ticks / perSecond);
    I(self, var::gameTimeInt)->SetReal(whole);
    TimeFields f{0, whole, 0};
    if (!(ticks < perSecond * 60)) {
        f.minutes = std::floor(whole / 60);
        f.seconds = std::floor(whole - f.minutes * 60);
    }
    // Cut, not rounded: 69 frames are 1.15 s in decimal but 00:01:14 here.
    f.hundredths = std::floor((ticks / perSecond - whole) * 100);
    auto text = [&](double n) {
        const SValue digits = Call(self, other, func::string, {R(n)});
        return n < 10 ? SValue::String("0") + digits : digits;
    };
    SValue* minutes = I(self, var::gameTimeMin);
    SValue* seconds = I(self, var::gameTimeSec);
    SValue* hundredths = I(self, var::gameTimeDec);
    *minutes = ticks < perSecond * 60 ? SValue::String("00") : text(f.minutes);
    *seconds = text(f.seconds);
    *hundredths = text(f.hundredths);
    if (withText) *I(self, var::timeString) = *minutes + SValue::String(":") + *seconds + SValue::String(":") + *hundredths;
    return f;
}

// The leaderboard score of a time: hundredths of a second.
inline double TimeScore(const TimeFields& f) { return (f.minutes * 60 + f.seconds) * 100 + f.hundredths; }

}  // namespace gc
