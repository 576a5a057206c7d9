/*
 * Tests the platform clock and its sleeps, the frame timer in its fixed-rate and measuring modes,
 * and the support helpers for powers of two, environment copies and threads. Each timing test
 * calls Timing_Init first, because the clock counts from that call. Times are in microseconds, as
 * the frame timer's 1000000 / frameTime rate shows.
 */
#include "Platform/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/Support.h"
#include "Platform/Thread.h"

TEST(Timing, ClockStartsAtInitAndSleepsAtLeastTheDuration) {
    Timing_Init();
    int64_t start = Timing_Time();
    // Init restarts the clock, so the first reading lies between zero and one second.
    EXPECT_GE(start, 0);
    EXPECT_LT(start, 1000000);

    // A sleep may overshoot but must never come up short, so only the lower bound is checked.
    Timing_Sleep(3000);
    int64_t slept = Timing_Time();
    EXPECT_GE(slept - start, 3000);

    Timing_SpinWait(2000);
    EXPECT_GE(Timing_Time() - slept, 2000);
}

TEST(Timing, NonPositiveSleepsReturnAtOnce) {
    Timing_Init();
    int64_t start = Timing_Time();
    Timing_Sleep(0);
    Timing_Sleep(-500000);
    Timing_SpinWait(-500000);
    // A generous bound: what matters is that half a second was not slept.
    EXPECT_LT(Timing_Time() - start, 100000);
}

TEST(FrameTimer, FixedRateStepsIgnoreTheClock) {
    Timing_Init();
    SFrameTimer timer;
    // A positive rate fixes the step at 1000000 / 60, truncated to 16666 microseconds per tick,
    // whatever real time passed.
    timer.Init(60.0);
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 60.0);
    int64_t last = timer.lastTime;
    for (int i = 0; i < 3; ++i) {
        Timing_Sleep(1000);
        timer.Tick();
        EXPECT_EQ(timer.frameTime, 16666);
    }
    EXPECT_EQ(timer.elapsedTime, 3 * 16666);
    EXPECT_EQ(timer.lastTime, last + 3 * 16666);
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 60.0);

    // A paused tick still moves lastTime on by one step but adds nothing to elapsedTime.
    timer.paused = true;
    timer.Tick();
    EXPECT_EQ(timer.elapsedTime, 3 * 16666);
    EXPECT_EQ(timer.lastTime, last + 4 * 16666);

    // Reset clears the elapsed time and the pause but keeps the target rate.
    timer.Reset();
    EXPECT_EQ(timer.elapsedTime, 0);
    EXPECT_FALSE(timer.paused);
    EXPECT_DOUBLE_EQ(timer.targetRate, 60.0);
}

TEST(FrameTimer, MeasuringTimerStartsAtInit) {
    Timing_Init();
    // Time spent before the timer exists is not its first frame.
    Timing_Sleep(100000);
    SFrameTimer timer;
    // A rate of 0 makes the timer measure real frame times instead of stepping.
    timer.Init(0.0);
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 30.0);  // nothing measured yet
    timer.Tick();
    // Init takes the current time as lastTime, so the 100 ms slept earlier is not counted.
    EXPECT_LT(timer.frameTime, 100000);

    Timing_Sleep(5000);
    timer.Tick();
    EXPECT_GE(timer.frameTime, 5000);
    // The measured rate is the reciprocal of the last frame's length in microseconds.
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 1000000.0 / static_cast<double>(timer.frameTime));
    EXPECT_GE(timer.elapsedTime, 5000);
}

TEST(Support, NextPowerOfTwo) {
    struct Case {
        uint32_t n, expected;
    };
    // A power of two maps to itself and 0 maps to 0. Anything above 2^31 has no 32-bit power to
    // round up to and gives 0.
    const Case cases[] = {{0, 0},         {1, 1},           {2, 2},           {3, 4},          {5, 8},
                          {4096, 4096},   {4097, 8192},     {0x40000001u, 0x80000000u},
                          {0x80000000u, 0x80000000u},       {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(Support, GetEnvGivesATrackedCopy) {
    setenv("VN_PLATFORM_TEST", "some value", 1);
    char* copy = Platform_GetEnv("VN_PLATFORM_TEST");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "some value");
    // The result is a separate copy from the environment's own string, and it is released with
    // MemoryManager::Free.
    EXPECT_NE(copy, getenv("VN_PLATFORM_TEST"));
    MemoryManager::Free(copy);

    unsetenv("VN_PLATFORM_TEST");
    // An unset variable gives null, not an empty copy.
    EXPECT_EQ(Platform_GetEnv("VN_PLATFORM_TEST"), nullptr);
    EXPECT_FALSE(Support_ReturnFalse());
}

TEST(Thread, RunsTheEntryAndClearsRunningAtItsEnd) {
    struct Work {
        std::atomic<int> calls{0};
        CThread* seen = nullptr;
    } work;
    CThread thread;
    // The entry receives the CThread itself, and the work pointer comes back through UserData.
    ASSERT_TRUE(thread.Start(
        [](CThread* self) {
            auto* w = static_cast<Work*>(self->UserData());
            w->seen = self;
            ++w->calls;
        },
        &work, "TestThread"));
    thread.Join();
    EXPECT_EQ(work.calls.load(), 1);
    EXPECT_EQ(work.seen, &thread);
    // After Join the thread reports that it is not running, and CreationError reads 0.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.CreationError(), 0);
    thread.Join();  // a second join does nothing
}

TEST(Thread, RunsUntilAskedToStop) {
    std::atomic<int> loops{0};
    CThread thread;
    ASSERT_TRUE(thread.Start(
        [](CThread* self) {
            auto* n = static_cast<std::atomic<int>*>(self->UserData());
            // The entry loops until StopRequested turns true after RequestStop, and Join then
            // waits for it to return.
            while (!self->StopRequested()) {
                ++*n;
                Thread_Sleep(1);
            }
        },
        &loops, "TestThread"));
    while (loops.load() < 3) Thread_Sleep(1);
    EXPECT_TRUE(thread.IsRunning());
    thread.RequestStop();
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());

    // Joining a thread that was never started returns at once.
    CThread neverStarted;
    neverStarted.Join();  // does nothing
    EXPECT_FALSE(neverStarted.IsRunning());
}
