// The virtual clock of headless runs is moved by the main thread while the
// audio threads read it to pace themselves (and may wait on it): no advance
// is lost and no reader sees it go back. The sanitized half of the test script
// also runs this file under the thread sanitizer, where any unguarded access
// of the clock by two threads fails.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Timing.h"

TEST(VirtualClockThreads, AdvancesFromTwoThreadsAllCountAndReadersNeverSeeItGoBack) {
    const bool wasVirtual = Timing_IsVirtual();
    Timing_SetVirtual(true);
    const int64_t start = Timing_Time();
    constexpr int kSteps = 200000;
    std::atomic<bool> wentBack{false};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        int64_t last = Timing_Time();
        while (!done.load()) {
            const int64_t now = Timing_Time();
            if (now < last) wentBack = true;
            last = now;
        }
    });
    // A second thread waits on the clock the way a thread sleeping in a
    // headless run does: each wait moves it on.
    std::thread sleeper([] {
        for (int i = 0; i < kSteps; ++i) Timing_Sleep(1);
    });
    for (int i = 0; i < kSteps; ++i) Timing_Advance(1);
    sleeper.join();
    done = true;
    reader.join();
    EXPECT_EQ(Timing_Time() - start, 2 * kSteps);
    EXPECT_FALSE(wentBack.load());
    Timing_SetVirtual(wasVirtual);
}
